#include "OpenXMLRelationWalks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OfficeOpenXMLTestSupport.h"
#include "xmlRead.h"

namespace {

constexpr char kSlide[] = "ppt/slides/slide1.xml";

std::vector<std::string> texts(const CListOf<CXString>& list) {
  std::vector<std::string> out;
  for (u32 i = 0; i < list.count; ++i) out.push_back(utf8(list.elements[i]));
  return out;
}

CListOf<CXString>* fill(CListOf<CXString>* list, std::initializer_list<const char*> items) {
  for (const char* item : items) list->append(CXString(item));
  return list;
}

// A slide's relationships: a layout, two images (one twice), a link, a
// notes slide and two relationships without target.
const std::string kSlideRelations = relationships(
    relationship("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml") +
    relationship("rId2", "image", "../media/image1.png") + relationship("rId3", "image", "../media/image1.png") +
    relationship("rId4", "hyperlink", "http://example.org/", true) +
    relationship("rId5", "notesSlide", "../notesSlides/notesSlide1.xml") + "<Relationship Id=\"rId6\" Type=\"" +
    kRelationTypes + "image\"/>" +
    // A Target of another namespace is not the relationship's.
    "<Relationship xmlns:x=\"urn:x\" Id=\"rId8\" Type=\"" + kRelationTypes + "image\" x:Target=\"../x.png\"/>" +
    relationship("rId7", "image", "../media/image2.png"));

using OpenXMLRelationWalks = OfficeOpenXMLTest;

TEST_F(OpenXMLRelationWalks, EveryReaderRefusesWhatIsNoRelationshipsPart) {
  const std::string bad[] = {
      "not xml at all",
      "",
      "<?xml version=\"1.0\"?><Types><Relationship Id=\"a\" Target=\"x\"/></Types>",
      "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"a\" Target=\"x\">",
  };
  CListOf<CXString> ids;
  fill(&ids, {"a"});
  for (const std::string& bytes : bad) {
    CListOf<CXString> targets;
    CXString main;
    int changed = 7;
    EXPECT_EQ(0, parseMainRelations(memoryStream(bytes), &main, nullptr, nullptr)) << bytes;
    EXPECT_EQ(0, relationsGetAllTargets(memoryStream(bytes), CXString(kSlide), &targets)) << bytes;
    EXPECT_EQ(0, relationsGetTargetsByType(memoryStream(bytes), CXString(kSlide), ~0u, &targets)) << bytes;
    EXPECT_EQ(0, relationsGetTargetsById(memoryStream(bytes), CXString(kSlide), ids, &targets)) << bytes;
    EXPECT_EQ(0, relationsGetTargetsByIdInOrder(memoryStream(bytes), CXString(kSlide), ids, &targets)) << bytes;
    EXPECT_EQ(
        0, relationsReplaceTargetByType(memoryStream(bytes), CXString(kSlide), CXString("t"), CXString("x"), &changed))
        << bytes;
    EXPECT_EQ(0u, targets.count);
  }
  CListOf<CXString> targets;
  EXPECT_EQ(0, relationsGetAllTargets(nullptr, CXString(kSlide), &targets));
}

TEST_F(OpenXMLRelationWalks, AllTargetsAreTheInternalOnesResolvedOnce) {
  CListOf<CXString> targets;
  ASSERT_EQ(1, relationsGetAllTargets(memoryStream(kSlideRelations), CXString(kSlide), &targets));
  EXPECT_EQ((std::vector<std::string>{"ppt/slideLayouts/slideLayout2.xml", "ppt/media/image1.png",
                                      "ppt/notesSlides/notesSlide1.xml", "ppt/media/image2.png"}),
            texts(targets));
}

TEST_F(OpenXMLRelationWalks, ATargetThatClimbsAboveThePackageEndsTheWalk) {
  CListOf<CXString> targets;
  const std::string part =
      relationships(relationship("a", "image", "../media/a.png") + relationship("b", "image", "../../../etc/passwd") +
                    relationship("c", "image", "../media/c.png"));
  EXPECT_EQ(0, relationsGetAllTargets(memoryStream(part), CXString(kSlide), &targets));
  EXPECT_EQ((std::vector<std::string>{"ppt/media/a.png"}), texts(targets));
}

TEST_F(OpenXMLRelationWalks, TheTypeMaskSelectsByBitsAndInverts) {
  const std::string part = relationships(
      relationship("s", "slide", "slides/slide1.xml") + relationship("m", "slideMaster", "slideMasters/m1.xml") +
      relationship("l", "slideLayout", "slideLayouts/l1.xml") + relationship("t", "theme", "theme/theme1.xml") +
      relationship("n", "notesSlide", "notesSlides/n1.xml") + relationship("nm", "notesMaster", "notesMasters/nm.xml") +
      relationship("i", "image", "media/i.png") + relationship("x", "slide", "http://e/", true) +
      "<Relationship Id=\"u\" Target=\"untyped.xml\"/>");
  const struct {
    unsigned mask;
    std::vector<std::string> targets;
  } cases[] = {
      {kRelationSlide, {"ppt/slides/slide1.xml"}},
      {kRelationSlideMaster, {"ppt/slideMasters/m1.xml"}},
      {kRelationSlideLayout, {"ppt/slideLayouts/l1.xml"}},
      {kRelationTheme, {"ppt/theme/theme1.xml"}},
      {kRelationNotesSlide, {"ppt/notesSlides/n1.xml"}},
      {kRelationNotesMaster, {"ppt/notesMasters/nm.xml"}},
      {kRelationSlide | kRelationTheme, {"ppt/slides/slide1.xml", "ppt/theme/theme1.xml"}},
      {0, {}},
      {kRelationInvert | kRelationSlide | kRelationSlideMaster | kRelationSlideLayout | kRelationNotesSlide |
           kRelationNotesMaster,
       {"ppt/theme/theme1.xml", "ppt/media/i.png"}},
      {kRelationInvert,
       {"ppt/slides/slide1.xml", "ppt/slideMasters/m1.xml", "ppt/slideLayouts/l1.xml", "ppt/theme/theme1.xml",
        "ppt/notesSlides/n1.xml", "ppt/notesMasters/nm.xml", "ppt/media/i.png"}},
  };
  for (const auto& c : cases) {
    CListOf<CXString> targets;
    EXPECT_EQ(1, relationsGetTargetsByType(memoryStream(part), CXString("ppt/presentation.xml"), c.mask, &targets));
    EXPECT_EQ(c.targets, texts(targets)) << std::hex << c.mask;
  }
}

TEST_F(OpenXMLRelationWalks, TargetsByIdComeInPartOrderOrInTheOrderAsked) {
  CListOf<CXString> ids;
  fill(&ids, {"rId7", "rId4", "rId1", "rId3", "rId2", "rId9"});
  CListOf<CXString> inPart;
  ASSERT_EQ(1, relationsGetTargetsById(memoryStream(kSlideRelations), CXString(kSlide), ids, &inPart));
  EXPECT_EQ((std::vector<std::string>{"ppt/slideLayouts/slideLayout2.xml", "ppt/media/image1.png",
                                      "http://example.org/", "ppt/media/image2.png"}),
            texts(inPart));
  CListOf<CXString> inOrder;
  ASSERT_EQ(1, relationsGetTargetsByIdInOrder(memoryStream(kSlideRelations), CXString(kSlide), ids, &inOrder));
  EXPECT_EQ((std::vector<std::string>{"ppt/media/image2.png", "http://example.org/",
                                      "ppt/slideLayouts/slideLayout2.xml", "ppt/media/image1.png"}),
            texts(inOrder));
}

TEST_F(OpenXMLRelationWalks, ARelationshipWithoutIdFailsOnlyTheWalkInOrder) {
  const std::string part =
      relationships(relationship("a", "image", "a.png") + "<Relationship Type=\"t\" Target=\"b.png\"/>" +
                    relationship("c", "image", "c.png"));
  CListOf<CXString> ids;
  fill(&ids, {"c", "a"});
  CListOf<CXString> byId;
  EXPECT_EQ(1, relationsGetTargetsById(memoryStream(part), CXString(kSlide), ids, &byId));
  EXPECT_EQ((std::vector<std::string>{"ppt/slides/a.png", "ppt/slides/c.png"}), texts(byId));
  CListOf<CXString> inOrder;
  EXPECT_EQ(0, relationsGetTargetsByIdInOrder(memoryStream(part), CXString(kSlide), ids, &inOrder));
  // White space between the relationships is no relationship without Id.
  const std::string spaced =
      relationships("\n  " + relationship("a", "image", "a.png") + "\n  " + relationship("c", "image", "c.png") + "\n");
  CListOf<CXString> spacedOrder;
  EXPECT_EQ(1, relationsGetTargetsByIdInOrder(memoryStream(spaced), CXString(kSlide), ids, &spacedOrder));
  EXPECT_EQ((std::vector<std::string>{"ppt/slides/c.png", "ppt/slides/a.png"}), texts(spacedOrder));
}

TEST_F(OpenXMLRelationWalks, TheMainRelationsFillOnlyTheTextsAsked) {
  const std::string part = relationships(relationship("rId1", "officeDocument", "ppt/presentation.xml") +
                                         relationship("rId2", "metadata/core-properties", "docProps/core.xml") +
                                         relationship("rId3", "extended-properties", "docProps/app.xml"));
  CXString main("keep");
  CXString extended("keep");
  ASSERT_EQ(1, parseMainRelations(memoryStream(part), &main, nullptr, &extended));
  EXPECT_EQ("ppt/presentation.xml", utf8(main));
  EXPECT_EQ("docProps/app.xml", utf8(extended));
  // The core-properties type is that of the packaging conventions.
  const std::string core = relationships(
      "<Relationship Id=\"c\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
      "core-properties\" Target=\"docProps/core.xml\"/>");
  CXString coreTarget;
  CXString absent("absent");
  ASSERT_EQ(1, parseMainRelations(memoryStream(core), &absent, &coreTarget, nullptr));
  EXPECT_EQ("docProps/core.xml", utf8(coreTarget));
  EXPECT_EQ("absent", utf8(absent));
  const std::string noTarget =
      relationships("<Relationship Id=\"a\" Type=\"" + std::string(kRelationTypes) + "officeDocument\"/>");
  EXPECT_EQ(0, parseMainRelations(memoryStream(noTarget), &main, nullptr, nullptr));
  EXPECT_EQ(1, parseMainRelations(memoryStream(noTarget), nullptr, nullptr, &extended));
}

TEST_F(OpenXMLRelationWalks, ReplacingByTypeRewritesOnlyWhenATargetChanged) {
  const std::string part = relationships(relationship("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml") +
                                         relationship("rId2", "image", "../media/image1.png"));
  const CXString layoutType = officeRelationType("slideLayout");
  CInterfacePtr<IDataStream> stream = memoryStream(part);
  int changed = 7;
  ASSERT_EQ(1, relationsReplaceTargetByType(stream, CXString(kSlide), layoutType,
                                            CXString("ppt/slideLayouts/slideLayout2.xml"), &changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(part, streamBytes(stream));
  ASSERT_EQ(1, relationsReplaceTargetByType(stream, CXString(kSlide), layoutType,
                                            CXString("ppt/slideLayouts/slideLayout7.xml"), &changed));
  EXPECT_EQ(1, changed);
  CListOf<CXString> targets;
  ASSERT_EQ(1, relationsGetAllTargets(stream, CXString(kSlide), &targets));
  EXPECT_EQ((std::vector<std::string>{"ppt/slideLayouts/slideLayout7.xml", "ppt/media/image1.png"}), texts(targets));
  EXPECT_NE(std::string::npos, streamBytes(stream).find("Target=\"../slideLayouts/slideLayout7.xml\""));
  EXPECT_EQ(1, relationsReplaceTargetByType(stream, CXString(kSlide), layoutType, CXString("x.xml"), nullptr));
}

TEST_F(OpenXMLRelationWalks, AttributesAndChildrenAreFoundByName) {
  const std::string xml =
      "<?xml version=\"1.0\"?><root xmlns:a=\"urn:a\" a:x=\"ns\" y=\"plain\"><first/><second k=\"v\"/></root>";
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  ASSERT_EQ(1, openXMLPart(memoryStream(xml), "root", &document, &root));
  const struct {
    const char* name;
    const char* uri;
    int match;
    int found;
    const char* value;
  } cases[] = {
      {"x", "urn:a", 1, 1, "ns"}, {"x", "", 1, 0, ""},      {"x", "", 0, 1, "ns"},
      {"y", "", 1, 1, "plain"},   {"y", "urn:a", 1, 0, ""}, {"z", "", 0, 0, ""},
  };
  for (const auto& c : cases) {
    CXString value;
    EXPECT_EQ(c.found, getAttributeValue(root, c.name, c.uri, c.match, &value)) << c.name << c.uri;
    EXPECT_EQ(c.value, utf8(value)) << c.name;
  }
  CInterfacePtr<IDOMNode> child;
  ASSERT_EQ(1, getChildNodeByName(root, "second", &child));
  CXString value;
  EXPECT_EQ(1, getAttributeValue(child, "k", "", 0, &value));
  EXPECT_EQ("v", utf8(value));
  CInterfacePtr<IDOMNode> none;
  EXPECT_EQ(0, getChildNodeByName(root, "Second", &none));
  EXPECT_EQ(0, openXMLPart(memoryStream(xml), "Root", &document, &root));
}

}  // namespace
