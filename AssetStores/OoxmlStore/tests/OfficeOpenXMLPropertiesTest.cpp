#include "OfficeOpenXMLProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OfficeOpenXMLTestSupport.h"

namespace {

COpenXMLResource resource(const char* path) {
  COpenXMLResource made;
  made.path = path;
  made.type = kOXMLMediaImage;
  return made;
}

COpenXMLPageProperties page(const char* id, double width, std::vector<u32> media) {
  COpenXMLPageProperties made;
  made.id = id;
  made.width = width;
  made.height = width / 2;
  made.text = CXString((std::string("text of ") + id).c_str());
  for (const u32 index : media) made.mediaIndices.append(index);
  made.fonts.append(CXString("Calibri"));
  return made;
}

// A presentation of three slides over four media files.
void fillPresentation(COpenXMLProperties* document) {
  document->kind = kOXMLKindPresentation;
  document->title = "Deck";
  document->subject = "not copied";
  document->author = "Ann";
  document->keywords = "a\rb";
  document->category = "c";
  document->contentStatus = "Final";
  document->thumbnailPath = "docProps/thumbnail.jpeg";
  document->created = 100;
  document->modified = 200;
  document->printed = 300;
  document->revision = 4;
  document->width = 10;
  document->height = 7.5;
  document->pages = 3;
  document->paragraphs = 9;
  document->words = 99;
  document->characters = 999;
  document->application = "not copied";
  for (const char* path : {"ppt/media/a.png", "ppt/media/b.png", "ppt/media/c.png", "ppt/media/d.png"}) {
    document->media.append(resource(path));
  }
  document->pageList.append(page("256", 10, {0, 1}));
  document->pageList.append(page("257", 8, {3, 1}));
  document->pageList.append(page("-3", 6, {}));
}

std::vector<std::string> mediaPaths(const COpenXMLProperties& properties) {
  std::vector<std::string> paths;
  for (u32 i = 0; i < properties.media.count; ++i) paths.push_back(utf8(properties.media.elements[i].path));
  return paths;
}

TEST(OfficeOpenXMLProperties, APageViewHoldsTheDocumentsFieldsAndThePagesOwnMedia) {
  COpenXMLProperties document;
  fillPresentation(&document);
  COpenXMLProperties view;
  view.subject = "stale";
  ASSERT_EQ(1, view.loadPageProps(1, document));
  EXPECT_EQ(kOXMLKindSlide, view.kind);
  EXPECT_EQ("Deck", utf8(view.title));
  EXPECT_EQ("Ann", utf8(view.author));
  EXPECT_EQ("a\rb", utf8(view.keywords));
  EXPECT_EQ("c", utf8(view.category));
  EXPECT_EQ("Final", utf8(view.contentStatus));
  EXPECT_EQ("docProps/thumbnail.jpeg", utf8(view.thumbnailPath));
  EXPECT_EQ(100u, view.created);
  EXPECT_EQ(200u, view.modified);
  EXPECT_EQ(300u, view.printed);
  EXPECT_EQ(4u, view.revision);
  EXPECT_TRUE(view.subject.isEmpty());
  EXPECT_TRUE(view.application.isEmpty());
  EXPECT_EQ(1u, view.pages);
  EXPECT_EQ(0u, view.paragraphs + view.words + view.characters);
  EXPECT_EQ(8, view.width);
  EXPECT_EQ(4, view.height);
  EXPECT_EQ((std::vector<std::string>{"ppt/media/d.png", "ppt/media/b.png"}), mediaPaths(view));
  ASSERT_EQ(1u, view.pageList.count);
  EXPECT_EQ("257", utf8(view.pageList.elements[0].id));
  EXPECT_EQ("text of 257", utf8(view.pageList.elements[0].text));
  EXPECT_EQ(2u, view.pageList.elements[0].mediaIndices.count);
  EXPECT_EQ(1u, view.pageList.elements[0].fonts.count);

  // A view of the view keeps its kind and its media whole.
  COpenXMLProperties again;
  ASSERT_EQ(1, again.loadPageProps(0, view));
  EXPECT_EQ(kOXMLKindSlide, again.kind);
  EXPECT_EQ(mediaPaths(view), mediaPaths(again));
  EXPECT_EQ(1u, again.pageList.count);
  EXPECT_EQ(0, again.loadPageProps(1, view));
}

TEST(OfficeOpenXMLProperties, EachDocumentKindGivesItsPageKind) {
  const struct {
    int document;
    int page;
  } cases[] = {
      {kOXMLKindWordDocument, kOXMLKindWordDocument},
      {kOXMLKindWordTemplate, kOXMLKindWordTemplate},
      {kOXMLKindWorkbook, kOXMLKindSheet},
      {kOXMLKindWorkbookTemplate, kOXMLKindSheet},
      {kOXMLKindPresentation, kOXMLKindSlide},
      {kOXMLKindPresentationTemplate, kOXMLKindSlide},
      {kOXMLKindSlideShow, kOXMLKindSlide},
      {kOXMLKindXPSDocument, kOXMLKindXPSPage},
      {kOXMLKindSheet, kOXMLKindSheet},
      {kOXMLKindXPSPage, kOXMLKindXPSPage},
      {kOXMLKindUnknown, kOXMLKindUnknown},
  };
  for (const auto& c : cases) {
    COpenXMLProperties document;
    document.kind = c.document;
    document.pages = 1;
    COpenXMLProperties view;
    ASSERT_EQ(1, view.loadPageProps(0, document)) << c.document;
    EXPECT_EQ(c.page, view.kind) << c.document;
    EXPECT_EQ(0u, view.pageList.count) << c.document;  // a count without records
  }
}

TEST(OfficeOpenXMLProperties, AnIndexNotBelowThePagesCountLeavesTheRecord) {
  COpenXMLProperties document;
  fillPresentation(&document);
  for (const u32 index : {3u, 4u, 0xFFFFFFFFu}) {
    COpenXMLProperties view;
    view.title = "kept";
    EXPECT_EQ(0, view.loadPageProps(index, document)) << index;
    EXPECT_EQ("kept", utf8(view.title)) << index;
    EXPECT_EQ(kOXMLKindUnknown, view.kind) << index;
  }
  EXPECT_EQ(0, document.loadPageProps(0, document));
  EXPECT_EQ(3u, document.pageList.count);
  // Media indices that name no resource of the document are passed over.
  document.pageList.elements[2].mediaIndices.append(17);
  document.pageList.elements[2].mediaIndices.append(2);
  COpenXMLProperties view;
  ASSERT_EQ(1, view.loadPageProps(2, document));
  EXPECT_EQ((std::vector<std::string>{"ppt/media/c.png"}), mediaPaths(view));
}

TEST(OfficeOpenXMLProperties, PagesAreFoundByTheirIdReadAsASignedDecimal) {
  COpenXMLProperties document;
  fillPresentation(&document);
  document.pageList.append(page("", 1, {}));
  document.pageList.append(page("12abc", 1, {}));
  document.pageList.append(page("+9", 1, {}));
  document.pageList.append(page("2147483648", 1, {}));
  const struct {
    int id;
    int found;
    unsigned index;
  } cases[] = {{256, 1, 0}, {257, 1, 1}, {-3, 1, 2}, {9, 1, 5}, {12, 0, 77}, {0, 0, 77}, {258, 0, 77},
               {-2147483647 - 1, 0, 77}};
  for (const auto& c : cases) {
    unsigned index = 77;
    EXPECT_EQ(c.found, getPageIndexByID(&document, c.id, &index)) << c.id;
    EXPECT_EQ(c.index, index) << c.id;
  }
  EXPECT_EQ(0, getPageIndexByID(&document, 256, nullptr));
  unsigned index = 77;
  EXPECT_EQ(0, getPageIndexByID(nullptr, 256, &index));
}

TEST(OfficeOpenXMLProperties, AResourceIsListedOnceAndNamedByTheFirstEntryWithAName) {
  CListOf<COpenXMLResource> media;
  EXPECT_EQ(0, getResourceId(&media, CXString("a.png"), CXString(), kOXMLMediaImage, 0));
  EXPECT_EQ(1, getResourceId(&media, CXString("b.mp4"), CXString("Clip"), kOXMLMediaVideo, 0));
  EXPECT_EQ(0, getResourceId(&media, CXString("a.png"), CXString("Picture"), kOXMLMediaAudio, 1));
  EXPECT_EQ(0, getResourceId(&media, CXString("a.png"), CXString("Later"), kOXMLMediaImage, 0));
  EXPECT_EQ(2, getResourceId(&media, CXString("A.png"), CXString(), kOXMLMediaImage, 0));
  ASSERT_EQ(3u, media.count);
  EXPECT_EQ("Picture", utf8(media.elements[0].name));
  EXPECT_EQ(kOXMLMediaImage, media.elements[0].type);  // the first entry's type and mode stay
  EXPECT_EQ(0, media.elements[0].external);
  EXPECT_EQ("Clip", utf8(media.elements[1].name));
}

TEST(OfficeOpenXMLProperties, ResetEmptiesEveryField) {
  COpenXMLProperties document;
  fillPresentation(&document);
  document.reset();
  EXPECT_EQ(kOXMLKindUnknown, document.kind);
  EXPECT_TRUE(document.title.isEmpty() && document.author.isEmpty() && document.thumbnailPath.isEmpty());
  EXPECT_EQ(0u, document.created + document.pages + document.words + document.revision);
  EXPECT_EQ(0, document.width);
  EXPECT_EQ(0u, document.media.count);
  EXPECT_EQ(0u, document.pageList.count);
}

}  // namespace
