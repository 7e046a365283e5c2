// The assets the page and media stores make of a document: the parsers'
// pages and media, the page and media accesses and the two references,
// all made by the stores of the built OoxmlStore plug-in over documents
// zipped into the test folder. A slide's data is checked with Python's
// zipfile, an independent reader of the package it writes.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IArchiveAssetStore.h"
#include "IMultiPageAssetAccess.h"
#include "IOfficeOpenXMLMediaAssetAccess.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "ModuleAssetTypes.h"
#include "OfficeOpenXMLAssetParser.h"
#include "OoxmlStoreTestSupport.h"
#include "OpenXMLPresentationLayout.h"
#include "OpenXMLWorker.h"
#include "StoredPackTestSupport.h"
#include "upkPack.h"

namespace ooxml_store_test {
namespace {

// Value types of the items in a reference's pack: kLong goes with the four bytes of longItem,
// kUChr with the text of textItem.
constexpr u32 kLong = "Long"_4cc, kUChr = "UChr"_4cc;

// The check does not end the test. If the call fails, the id stays 0 unless the call wrote it, and
// the caller's comparison reports it too.
unsigned pageIdOf(IAssetAccess* page) {
  unsigned id = 0;
  EXPECT_EQ(kcomSuccess,
            interfaceOf<IOfficeOpenXMLPageAssetAccess>(page, IID_IOfficeOpenXMLPageAssetAccess)->getPageId(&id));
  return id;
}

// The integer's four bytes as they lie in memory, so the order is that of the machine running the
// test.
std::string longItem(int32 value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
// Puts a zero byte after each character, which makes little-endian UTF-16 as long as the text is
// ASCII. "x" becomes 78 00, and no terminator is added.
std::string textItem(const std::string& ascii) {
  std::string units;
  // The braces matter: they make a string of these two characters, whereas parentheses would make
  // one of c zero bytes.
  for (char c : ascii) units += std::string{c, '\0'};
  return units;
}

// Gives the two display texts as one pair, kind first, so that a test can compare them in a single
// check.
std::pair<std::string, std::string> displayOf(IAssetRef* ref) {
  unsigned short *kind = nullptr, *detail = nullptr;
  EXPECT_EQ(kcomSuccess, ref->getDisplayString(&kind, &detail));
  return {utf8Of(kind), utf8Of(detail)};
}

// The fixture for the assets themselves. Tests zip a package into the test folder, open it as a
// document and walk from there to pages and media through the stores' parsers, `pages` and
// `media`. Each call of deck or pageOf makes new accesses, so two of them for the same slide are
// separate objects.
class OfficeOpenXMLAssets : public OoxmlStoreTest {
 protected:
  // The package reader's word-processing document with the pictures of
  // its header and body as members.
  static PackageLayout letter() {
    PackageLayout layout = PackageLayout::wordDocument();
    layout.members["word/media/photo.png"] = "photo bytes";
    layout.members["word/media/logo.png"] = "logo bytes";
    return layout;
  }
  // A presentation of five slides (ids 256 to 260): slides 1 and 3 show a
  // shared picture, slide 3 one of its own, and each links a web page.
  tAccessRef deck(const std::string& name = "deck.pptx") { return document(presentationPackage(), name); }
  // The page access of `index` from the page store's parser.
  tAccessRef pageOf(IAssetAccess* documentAsset, size_t index) {
    const std::vector<tAccessRef> found = assetsIn(pages, documentAsset);
    // An index past the end gives an empty reference and not a crash. Tests that depend on the
    // page check it with ASSERT_TRUE.
    return index < found.size() ? found[index] : tAccessRef();
  }
  // The entry names of the package, and the ids of its presentation's
  // slide list, read by Python's zipfile from the bytes.
  std::string pythonListing(const std::string& bytes) {
    const std::string path = folder.writeFile("slide.pptx", bytes);
    // testzip reads each member and checks its CRC, and a failed assertion makes Python exit with
    // an error. Relationship parts and names beginning with a bracket are left out. The result is
    // one line, the sorted names, a bar and the slide ids, for instance "... ppt/theme/theme1.xml
    // | 258".
    const std::string script = folder.writeFile(
        "list.py",
        "import sys, zipfile, re\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "names = sorted(n for n in z.namelist() if not n.endswith('.rels') and not n.startswith('['))\n"
        "ids = re.findall(r'<(?:\\w+:)?sldId\\b[^>]*\\bid=\"(\\d+)\"', z.read('ppt/presentation.xml').decode())\n"
        "print(' '.join(names) + ' | ' + ' '.join(ids))\n");
    const std::string out = folder.path("listing.txt");
    // Needs python3 on the path. Anything but 0 means that the script failed or could not be
    // started.
    EXPECT_EQ(0, std::system(("python3 '" + script + "' '" + path + "' > '" + out + "'").c_str()));
    std::string listing = TestFolder::read(folder.path("listing.txt"));
    while (!listing.empty() && listing.back() == '\n') listing.pop_back();
    return listing;
  }
};

// Walks through the pairs of store and asset: which give a parser, what it yields and in what
// order, and which are turned down as not implemented with no parser handed out.
TEST_F(OfficeOpenXMLAssets, TheParsersYieldPagesOfDocumentsAndMediaOfWordDocumentsAndPages) {
  const tAccessRef workbook = document(PackageLayout::workbook(), "book.xlsx");
  const std::vector<tAccessRef> sheets = assetsIn(pages, workbook);
  ASSERT_EQ(3u, sheets.size());
  // A page's own name is its index from 0, as text; the readable name is its original name.
  for (size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(std::to_string(i), nameOf(sheets[i]));

  const tAccessRef word = document(letter(), "letter.docx");
  CInterfacePtr<IAssetParser> none;
  EXPECT_EQ(kcomNotImplemented, pages->openAssetParser(word, &none));
  EXPECT_FALSE(none);
  std::vector<std::string> pictures;
  for (const tAccessRef& picture : assetsIn(media, word)) pictures.push_back(nameOf(picture));
  EXPECT_EQ((std::vector<std::string>{"word/media/logo.png", "word/media/photo.png"}), pictures)
      << "the header's picture first; the embedded object's picture is no member";

  // A slide's media are those its record names: its own pictures and its
  // layout's and master's; its web link is passed over.
  const tAccessRef presentation = deck();
  // `slide` is an index, so 1 is the second slide, which shows only its master's picture. Shared
  // picture, master's picture and slide 3's own have places 0, 2 and 3 in the document's list,
  // which leaves 1 to the web link.
  const struct {
    unsigned slide;
    std::vector<std::string> media;
    std::vector<unsigned> indices;  // in the document's media list, where the web link counts
  } slides[] = {
      {1, {"ppt/media/master.png"}, {2}},
      {2, {"ppt/media/shared.png", "ppt/media/only3.png", "ppt/media/master.png"}, {0, 3, 2}},
  };
  for (const auto& c : slides) {
    SCOPED_TRACE(c.slide);
    std::vector<std::string> names;
    std::vector<unsigned> indices;
    for (const tAccessRef& item : assetsIn(media, pageOf(presentation, c.slide))) {
      names.push_back(nameOf(item));
      const CInterfacePtr<IOfficeOpenXMLMediaAssetAccess> stored =
          interfaceOf<IOfficeOpenXMLMediaAssetAccess>(item, IID_IOfficeOpenXMLMediaAssetAccess);
      // Starts at a value that is no index in the table, so a call that leaves it alone is
      // noticed.
      unsigned index = 99;
      int format = 0;
      EXPECT_EQ(kcomSuccess, stored->getIndex(&index));
      indices.push_back(index);
      EXPECT_EQ(kcomSuccess, stored->getHostFormat(&format));
      EXPECT_EQ(kOXMLKindSlide, format);
    }
    EXPECT_EQ(c.media, names);
    EXPECT_EQ(c.indices, indices);
  }
  const tAccessRef slide3 = pageOf(presentation, 2);
  EXPECT_EQ(kcomNotImplemented, pages->openAssetParser(slide3, &none)) << "a page has no pages";
  EXPECT_EQ(kcomNotImplemented, media->openAssetParser(presentation, &none)) << "media of pages only";
}

// Creation does not look at the type: 7 is accepted, and the refusal comes only with the first
// request for an asset.
TEST_F(OfficeOpenXMLAssets, AParserOfNoTypeYieldsNothingAndSaysSo) {
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(1, COfficeOpenXMLAssetParser::createInstance(nullptr, nullptr, deck(), tOXMLParserType(7), &parser));
  tAccessRef asset;
  _GUID relation = {};
  EXPECT_EQ(kRefused, parser->getNextRelatedAsset(&asset, &relation));
  EXPECT_FALSE(asset);
}

// Compares extension, readable name, page id and container for one page of each paged kind, and
// then the dates, which a page takes from the core properties of its document.
TEST_F(OfficeOpenXMLAssets, PagesAreNamedByIndexAndKindAndDatedByTheirDocument) {
  PackageLayout book = PackageLayout::workbook();
  // The core properties part is reached through the package's relationships, so adding the member
  // alone would not give the workbook its dates.
  book.members["_rels/.rels"] = relationships(relationship("rId1", "officeDocument", "xl/workbook.xml") +
                                              relationship("rId2", "metadata/core-properties", "docProps/core.xml"));
  book.members["docProps/core.xml"] = coreProperties(
      "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-03-01T08:00:00Z</dcterms:created>"
      "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-03-02T10:25:30Z</dcterms:modified>");
  // The ids come from different places: sheet 2 has 4, which is not its position, slide 3 has 258
  // from the slide list, and the XPS page has its page number.
  const struct {
    const char* what;
    tAccessRef page;
    const char* extension;
    const char* original;
    unsigned id;
  } cases[] = {
      {"sheet 2", pageOf(document(book, "book.xlsx"), 1), "xlsx", "Page 2 of book.xlsx", 4},
      {"slide 3", pageOf(deck(), 2), "pptx", "Slide 3 of deck.pptx", 258},
      {"XPS page 1", pageOf(document(PackageLayout::xps(), "doc.xps"), 0), "xps", "Page 1 of doc.xps", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.page);
    unsigned short* extension = nullptr;
    ASSERT_EQ(kcomSuccess, c.page->getFileNameExtension(&extension));
    EXPECT_EQ(c.extension, utf8Of(extension));
    EXPECT_EQ(c.original, originalName(c.page));
    EXPECT_EQ(c.id, pageIdOf(c.page));
    tAccessRef container;
    ASSERT_EQ(kcomSuccess, c.page->getContainer(&container));
    // The last word of the expected name is the document's file name: "Page 2 of book.xlsx" gives
    // "book.xlsx". This works only while the file names in the table have no spaces.
    EXPECT_EQ(std::string(c.original).substr(std::string(c.original).rfind(' ') + 1), nameOf(container));
  }
  // Both start at 1, because the second half expects zeros and has to tell a written 0 from an
  // untouched variable.
  unsigned created = 1, modified = 1;
  ASSERT_EQ(kcomSuccess, cases[0].page->getAssetDates(&created, &modified));
  // 08:00:00 on 1 March 2024 in seconds since 1970; the next value is 10:25:30 on 2 March.
  EXPECT_EQ(1709280000u, created);
  EXPECT_EQ(1709375130u, modified);
  ASSERT_EQ(kcomSuccess, cases[1].page->getAssetDates(&created, &modified));
  EXPECT_EQ(0u, created) << "no core dates";
  EXPECT_EQ(0u, modified);
}

// A page also answers the multi-page interface, for its index, text and fonts, and hands out a
// view of the document's properties cut down to itself.
TEST_F(OfficeOpenXMLAssets, PagesAnswerAsPagesOfTheirDocumentWithTheirTextAndFonts) {
  const tAccessRef sheet = pageOf(document(PackageLayout::workbook(), "book.xlsx"), 0);
  const CInterfacePtr<IMultiPageAssetAccess> page = interfaceOf<IMultiPageAssetAccess>(sheet, IID_IMultiPageAssetAccess);
  ASSERT_TRUE(page);
  unsigned index = 9;
  ASSERT_EQ(kcomSuccess, page->getPageIndex(&index));
  EXPECT_EQ(0u, index);
  unsigned short *text = nullptr, *fonts = nullptr;
  ASSERT_EQ(kcomSuccess, page->getDocumentText(&text));
  EXPECT_EQ("x\r\t\t5", utf8Of(text));
  ASSERT_EQ(kcomSuccess, page->getFontNames(&fonts));
  // A carriage return follows each font name, the last one included.
  EXPECT_EQ("Calibri\rArial\r", utf8Of(fonts));
  COpenXMLProperties view;
  ASSERT_EQ(kcomSuccess,
            interfaceOf<IOfficeOpenXMLPageAssetAccess>(sheet, IID_IOfficeOpenXMLPageAssetAccess)->getProperties(&view));
  EXPECT_EQ(kOXMLKindSheet, view.kind);
  // The workbook has three sheets, but the view a sheet gives lists that one alone.
  ASSERT_EQ(1u, view.pageList.count);
  EXPECT_EQ("First", view.pageList.elements[0].name.getUTF8String());
}

// A slide's data is a whole presentation with that one slide in it. The test reads part of one
// stream before it opens a second, then has Python list what the package holds.
TEST_F(OfficeOpenXMLAssets, OnlyASlideHasDataAPresentationOfItselfReadFromTheStartByEachReader) {
  const tAccessRef presentation = deck();
  const tAccessRef slide3 = pageOf(presentation, 2);
  CInterfacePtr<IDataStream> first, second;
  ASSERT_EQ(kcomSuccess, slide3->getDataStream(0, &first));
  std::string head(4, '\0');
  // Moves the first reader off the start. If both calls shared one position, the second reader
  // would begin at 4.
  ASSERT_EQ(kcomSuccess, first->read(head.data(), 4));
  ASSERT_EQ(kcomSuccess, slide3->getDataStream(0, &second));
  u64 position = 9;
  ASSERT_EQ(kcomSuccess, second->getPos(&position));
  EXPECT_EQ(0u, position) << "a reader of its own";
  const std::string bytes = bytesOf(second);
  // The signature of a ZIP local file header, so the data begin with a member at offset 0.
  EXPECT_EQ("PK\x03\x04", bytes.substr(0, 4));
  // The masters and their layouts stay: the presentation lists them.
  EXPECT_EQ(
      "docProps/app.xml docProps/core.xml ppt/media/master.png ppt/media/only3.png ppt/media/shared.png "
      "ppt/notesMasters/notesMaster1.xml ppt/notesSlides/notesSlide3.xml ppt/presentation.xml "
      "ppt/slideLayouts/slideLayout1.xml ppt/slideLayouts/slideLayout2.xml ppt/slideLayouts/slideLayout3.xml "
      "ppt/slideMasters/slideMaster1.xml ppt/slideMasters/slideMaster2.xml ppt/slides/slide3.xml "
      "ppt/theme/theme1.xml | 258",
      pythonListing(bytes));
  // The first slide of the same document gives a package of its own, though slide 3's was made
  // before it.
  CInterfacePtr<IDataStream> firstSlide;
  ASSERT_EQ(kcomSuccess, pageOf(presentation, 0)->getDataStream(0, &firstSlide));
  EXPECT_NE(std::string::npos, pythonListing(bytesOf(firstSlide)).find("ppt/slides/slide1.xml"));

  CInterfacePtr<IDataStream> none;
  EXPECT_EQ(kcomNotImplemented, slide3->getDataStream(1, &none)) << "no resource fork";
  EXPECT_EQ(kcomNotImplemented, pageOf(document(PackageLayout::workbook(), "book.xlsx"), 0)->getDataStream(0, &none));
  EXPECT_FALSE(none);
}

// A slide's package is made when its data are first asked for, from the document's file. With the
// file gone that fails, and the access remembers the failure even after the file is back; a new
// access would be needed to try again.
TEST_F(OfficeOpenXMLAssets, ASlideWhoseDataCannotBeMadeSaysSoFromThenOn) {
  const std::string path = zipped(presentationPackage(), "gone.pptx");
  const tAccessRef slide = pageOf(fileOf(path), 1);
  // The slide has to exist before the file is removed, or the test would fail for want of a page
  // and not of data.
  ASSERT_TRUE(slide);
  const std::string bytes = TestFolder::read(path);
  std::filesystem::remove(path);
  CInterfacePtr<IDataStream> data;
  EXPECT_EQ(kcomNotImplemented, slide->getDataStream(0, &data));
  folder.writeFile("gone.pptx", bytes);
  EXPECT_EQ(kcomNotImplemented, slide->getDataStream(0, &data)) << "not tried again";
  EXPECT_FALSE(data);
}

// Expects an environment without a presentation application to open the file, so a slide reports
// failure, while a sheet reports that showing is not implemented for it.
TEST_F(OfficeOpenXMLAssets, ShowingASlideFailsWithoutAPresentationApplicationAndOtherPagesCannot) {
  EXPECT_EQ(kRefused, pageOf(deck(), 0)->showInContainer());
  EXPECT_EQ(kcomNotImplemented, pageOf(document(PackageLayout::workbook(), "book.xlsx"), 0)->showInContainer());
  EXPECT_EQ(0u, host.temporaryAssets()) << "a file is shown as it is";
}

TEST_F(OfficeOpenXMLAssets, PagesAreTheSameByDocumentAndPageId) {
  const tAccessRef one = deck("one.pptx"), other = deck("other.pptx");
  const tAccessRef slide = pageOf(one, 1);
  int same = 0;
  ASSERT_EQ(kcomSuccess, slide->isSameAsset(pageOf(one, 1), &same));
  EXPECT_EQ(1, same);
  ASSERT_EQ(kcomSuccess, slide->isSameAsset(pageOf(one, 2), &same));
  EXPECT_EQ(0, same);
  ASSERT_EQ(kcomSuccess, slide->isSameAsset(pageOf(other, 1), &same));
  EXPECT_EQ(0, same);
  // A document gets an error and not the answer 0, so callers have to check the result before they
  // read `same`.
  EXPECT_EQ(kRefused, slide->isSameAsset(one, &same)) << "a document is no page";
}

// Covers names, data, extension and dates of media, and how two of them compare.
TEST_F(OfficeOpenXMLAssets, MediaAreNamedWithoutExtensionOrByTheirWordAndNumberAndAreTheirMembersFiles) {
  const tAccessRef presentation = deck();
  const std::vector<tAccessRef> onSlide = assetsIn(media, pageOf(presentation, 2));
  ASSERT_EQ(3u, onSlide.size());
  // Slide parts name no pictures: each is called by its number.
  EXPECT_EQ("Image 1", originalName(onSlide[0]));
  EXPECT_EQ("Image 4", originalName(onSlide[1]));
  EXPECT_EQ("picture of slide three", bytesOf([&] {
              CInterfacePtr<IDataStream> data;
              EXPECT_EQ(kcomSuccess, onSlide[1]->getDataStream(0, &data));
              return data;
            }()));
  unsigned short* extension = nullptr;
  ASSERT_EQ(kcomSuccess, onSlide[1]->getFileNameExtension(&extension));
  EXPECT_EQ("png", utf8Of(extension));
  unsigned created = 0, modified = 0;
  EXPECT_EQ(kcomSuccess, onSlide[1]->getAssetDates(&created, &modified));
  EXPECT_NE(0u, modified) << "the member's date";

  const std::vector<tAccessRef> pictures = assetsIn(media, document(letter(), "letter.docx"));
  ASSERT_EQ(2u, pictures.size());
  // The header's logo comes first in the list, so the photo is at 1.
  EXPECT_EQ("photo", originalName(pictures[1])) << "the picture's name less its extension";

  int same = 0;
  ASSERT_EQ(kcomSuccess, onSlide[0]->isSameAsset(assetsIn(media, pageOf(presentation, 2))[0], &same));
  EXPECT_EQ(1, same);
  // Two kinds of "different" have to be kept apart: another member gives an error, while the same
  // member reached through another slide gives success with 0.
  EXPECT_EQ(kRefused, onSlide[0]->isSameAsset(onSlide[1], &same)) << "another member";
  ASSERT_EQ(kcomSuccess, onSlide[0]->isSameAsset(assetsIn(media, pageOf(presentation, 0))[0], &same));
  EXPECT_EQ(0, same) << "the shared picture on another slide";
}

// Takes a slide's and a picture's reference through a full round: make, save, load, save again,
// and resolve to the asset it came from.
TEST_F(OfficeOpenXMLAssets, ReferencesStoreTheirPacksAndFindTheirAssetsAgain) {
  const tAccessRef presentation = deck();
  const tAccessRef slide3 = pageOf(presentation, 2);
  const tAccessRef picture = assetsIn(media, slide3)[1];
  const struct {
    const char* what;
    IAssetStoreInAsset* store;
    // A reference is made by the store's in-asset interface but loaded by its plain store
    // interface, so each row carries both.
    IAssetStore* loader;
    IAssetAccess* asset;
    IAssetAccess* host;
    std::vector<std::string> keys;
    _GUID storeID, type;
    std::pair<std::string, std::string> display;
  } cases[] = {
      {"slide", pages, pageStore, slide3, presentation, {"OXPI", "OXID", "OXFM"},
       CLSID_OfficeOpenXMLPageAssetStore, guidAssetTypePage, {"Presentation", "Slide 3"}},
      {"picture", media, mediaStore, picture, slide3, {"OXUP", "OXON", "OXID", "OXMT", "OXFM"},
       CLSID_OfficeOpenXMLMediaAssetStore, guidAssetTypeEmbeddedMedia,
       {"Presentation Image", "ppt/media/only3.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = saved(referenceOf(c.store, c.asset));
    // The order counts as well: the packs are compared as lists of keys.
    EXPECT_EQ(c.keys, keysOf(bytes));
    const CInterfacePtr<IAssetRef> again = loaded(c.loader, bytes);
    ASSERT_TRUE(again);
    // Saving the loaded reference must give the same bytes, so nothing is lost or reordered on the
    // way in.
    EXPECT_EQ(bytes, saved(again));
    _GUID storeID = {}, type = {};
    ASSERT_EQ(kcomSuccess, again->getAssetStoreCLSID(&storeID));
    EXPECT_TRUE(storeID == c.storeID);
    ASSERT_EQ(kcomSuccess, interfaceOf<IAssetRef4>(again, IID_IAssetRef4)->getAssetType(&type));
    EXPECT_TRUE(type == c.type);
    EXPECT_EQ(c.display, displayOf(again));
    int same = 0;
    EXPECT_EQ(kcomNotImplemented, again->isSameAsset(again, tAssetResolvingMode(0), &same));
    tAccessRef resolved;
    // The reference does not find its container by itself. A slide is resolved inside its
    // presentation and a picture inside its slide.
    ASSERT_EQ(kcomSuccess, again->getAccess(0, c.host, &resolved));
    ASSERT_EQ(kcomSuccess, resolved->isSameAsset(c.asset, &same));
    EXPECT_EQ(1, same);
  }
  // A pack built by hand, since the test packages contain no video. It shows that a video has no
  // asset type of its own, and that the display names its host's kind and its path even when the
  // stored name is empty.
  const CInterfacePtr<IAssetRef> video = loaded(
      mediaStore, packOf({{"OXUP"_4cc, {kUChr, textItem("ppt/media/a.mp4")}}, {"OXON"_4cc, {kUChr, textItem("")}},
                          {"OXID"_4cc, {kLong, longItem(0)}}, {"OXMT"_4cc, {kLong, longItem(kOXMLMediaVideo)}},
                          {"OXFM"_4cc, {kLong, longItem(kOXMLKindWordDocument)}}}));
  ASSERT_TRUE(video);
  _GUID type = {};
  ASSERT_EQ(kcomSuccess, interfaceOf<IAssetRef4>(video, IID_IAssetRef4)->getAssetType(&type));
  EXPECT_TRUE(type == NULL_GUID);
  EXPECT_EQ(std::make_pair(std::string("Word Document Video"), std::string("ppt/media/a.mp4")), displayOf(video));
}

// The reference is saved once, with index 2 and id 258, and resolved against the file as it
// shrinks.
TEST_F(OfficeOpenXMLAssets, ASlideReferenceFollowsItsSlideIdThroughDeletionsInFrontAndNotPastItsOwn) {
  const std::string path = zipped(presentationPackage(), "deck.pptx");
  const std::string bytes = saved(referenceOf(pages, pageOf(fileOf(path), 2)));
  // Slides 1 and 2 deleted: slide id 258 is now the first slide.
  auto rewrite = [&](unsigned first, int last) {
    COpenXMLWorker worker;
    ASSERT_EQ(1, worker.init(fileOf(path), CXString()));
    ASSERT_EQ(1, worker.presDeleteSlides(first, last));
    MemoryStream out;
    ASSERT_EQ(1, worker.writeToStream(&out, 0));
    folder.writeFile("deck.pptx", out.bytes);
  };
  rewrite(0, 1);
  tAccessRef resolved;
  // Index 2 now belongs to another slide; the id leads to 258 at index 0.
  ASSERT_EQ(kcomSuccess, loaded(pageStore, bytes)->getAccess(0, fileOf(path), &resolved));
  EXPECT_EQ("0", nameOf(resolved));
  EXPECT_EQ(258u, pageIdOf(resolved));
  // Deletes slide 258 itself. Two slides are left, yet the reference must not settle for one of
  // them.
  rewrite(0, 0);
  EXPECT_EQ(kRefused, loaded(pageStore, bytes)->getAccess(0, fileOf(path), &resolved));
  // `resolved` held the earlier page, so this also shows that nothing old is left in it after a
  // refusal.
  EXPECT_FALSE(resolved);
}

// Each bad pack is tried in two ways: a new reference must not come into being, and one that
// already holds good data must refuse the pack and still save the same bytes. A load therefore has
// to read the whole pack before it changes anything.
TEST_F(OfficeOpenXMLAssets, BadReferencesAreRefusedAndKeepWhatTheyHad) {
  const tAccessRef presentation = deck();
  const tAccessRef slide = pageOf(presentation, 0);
  const std::string page = saved(referenceOf(pages, slide));
  const std::string picture = saved(referenceOf(media, assetsIn(media, slide)[0]));
  // The smallest set of items a media reference loads from. The last check of this test loads it
  // as it is, so each failure below is due to the one item taken out.
  const tStoredPackItems mediaItems = {{"OXUP"_4cc, {kUChr, textItem("ppt/media/shared.png")}},
                             {"OXON"_4cc, {kUChr, textItem("x")}},
                             {"OXID"_4cc, {kLong, longItem(0)}},
                             {"OXMT"_4cc, {kLong, longItem(1)}}};
  // Packs the items without the one at this position; the copy leaves the full set for the next
  // call.
  auto without = [&](size_t item) {
    tStoredPackItems items = mediaItems;
    items.erase(items.begin() + long(item));
    return packOf(items);
  };
  const struct {
    const char* what;
    IAssetStore* store;
    std::string bytes;
    std::string kept;
  } cases[] = {
      {"no bytes", pageStore, "", page},
      {"no pack", pageStore, "reco", page},
      {"a page pack without index", pageStore, packOf({{"OXID"_4cc, {kLong, longItem(256)}}}), page},
      {"a page index of text", pageStore, packOf({{"OXPI"_4cc, {kUChr, textItem("1")}}}), page},
      {"a page id of text", pageStore,
       packOf({{"OXPI"_4cc, {kLong, longItem(0)}}, {"OXID"_4cc, {kUChr, textItem("256")}}}), page},
      {"a media pack without path", mediaStore, without(0), picture},
      {"a media pack without name", mediaStore, without(1), picture},
      {"a media pack without index", mediaStore, without(2), picture},
      {"a media pack without type", mediaStore, without(3), picture},
      {"a media path of numbers", mediaStore,
       packOf({{"OXUP"_4cc, {kLong, longItem(3)}}, {"OXON"_4cc, {kUChr, textItem("x")}},
               {"OXID"_4cc, {kLong, longItem(0)}}, {"OXMT"_4cc, {kLong, longItem(1)}}}),
       picture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(loaded(c.store, c.bytes, kRefused));
    // A fresh good reference for each row, so one row cannot affect the next.
    const CInterfacePtr<IAssetRef> held = loaded(c.store, c.kept);
    ASSERT_TRUE(held);
    MemoryStream stream;
    stream.bytes = c.bytes;
    EXPECT_EQ(kRefused, held->loadFromStream(&stream));
    EXPECT_EQ(c.kept, saved(held));
  }
  EXPECT_TRUE(loaded(mediaStore, packOf(mediaItems))) << "the host format may be missing";
}

// These packs are well formed and load; the refusal comes only when they are resolved. That is why
// loading is asserted first in the loop.
TEST_F(OfficeOpenXMLAssets, ReferencesThatFindNothingSaySo) {
  const std::string path = zipped(presentationPackage(), "deck.pptx");
  const tAccessRef presentation = fileOf(path);
  const tAccessRef slide = pageOf(presentation, 0);
  const tAccessRef plainText = fileOf(folder.writeFile("plain.txt", "text"));
  PackageLayout odd = PackageLayout::workbook();
  // The sheet's id is "x", which cannot be read as a number. The page then reports its page
  // number, 1, as its id, but a reference saved from it does not find the sheet again.
  odd.members["xl/workbook.xml"] = "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"A\" sheetId=\"x\" r:id=\"rId1\"/>"
                                   "</sheets></workbook>";
  const tAccessRef oddBook = document(odd, "odd.xlsx");
  const tAccessRef oddSheet = pageOf(oddBook, 0);
  ASSERT_TRUE(oddSheet);
  EXPECT_EQ(1u, pageIdOf(oddSheet)) << "a sheet id that is no number gives the page number";
  const std::string oddBytes = saved(referenceOf(pages, oddSheet));
  const struct {
    const char* what;
    IAssetStore* store;
    std::string bytes;
    IAssetAccess* host;
  } cases[] = {
      {"a member path that names no entry", mediaStore,
       packOf({{"OXUP"_4cc, {kUChr, textItem("ppt/media/none.png")}}, {"OXON"_4cc, {kUChr, textItem("x")}},
               {"OXID"_4cc, {kLong, longItem(0)}}, {"OXMT"_4cc, {kLong, longItem(1)}}}),
       slide},
      {"media without host", mediaStore, saved(referenceOf(media, assetsIn(media, slide)[0])), nullptr},
      {"a page index past the end", pageStore, packOf({{"OXPI"_4cc, {kLong, longItem(5)}}}), presentation},
      {"a page id of no page", pageStore,
       packOf({{"OXPI"_4cc, {kLong, longItem(0)}}, {"OXID"_4cc, {kLong, longItem(999)}}}), presentation},
      {"a sheet whose id is no number", pageStore, oddBytes, oddBook},
      {"a document that is no package", pageStore, packOf({{"OXPI"_4cc, {kLong, longItem(0)}}}),
       plainText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CInterfacePtr<IAssetRef> ref = loaded(c.store, c.bytes);
    ASSERT_TRUE(ref);
    tAccessRef resolved;
    EXPECT_EQ(kRefused, ref->getAccess(0, c.host, &resolved));
    EXPECT_FALSE(resolved);
  }
  // The file goes only after the reference is loaded. The presentation's access is still held, so
  // the refusal comes from opening the package and not from a missing host.
  const CInterfacePtr<IAssetRef> first = loaded(pageStore, saved(referenceOf(pages, slide)));
  std::filesystem::remove(path);
  tAccessRef resolved;
  EXPECT_EQ(kRefused, first->getAccess(0, presentation, &resolved)) << "a package that no longer opens";
}

}  // namespace
}  // namespace ooxml_store_test
