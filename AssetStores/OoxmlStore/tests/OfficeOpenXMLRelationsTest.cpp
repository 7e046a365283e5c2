/*
 * Checks how CRelations turns a relationships part into a list of entries and answers questions
 * about it. XML built in memory goes through init together with the name of the part that owns it,
 * and the tests then read the entries directly or through the lookups by type and id. Internal
 * targets are kept as written apart from a leading slash, and become package paths only when a
 * lookup resolves them against the folder of the owning part. Names and ignore flags set on an
 * entry after init are carried into later lookups and into the media list that several pages
 * share. The last test covers input that has to fail, and what the object holds afterwards.
 */
#include "OfficeOpenXMLRelations.h"

#include <gtest/gtest.h>

#include <string>

#include "OfficeOpenXMLTestSupport.h"

namespace {

// Wraps the entries in a whole relationships part before init. The default source matters to the
// expected paths: from ppt/slides/slide1.xml, "../media/image1.png" becomes ppt/media/image1.png.
// A failed init is recorded but doesn't stop the calling test.
void parse(CRelations* relations, const std::string& entries, const char* source = "ppt/slides/slide1.xml") {
  EXPECT_EQ(1, relations->init(memoryStream(relationships(entries)), CXString(source)));
}

// buildAbsolutePath rewrites its second argument in place, so the target is copied into a local
// text first and that text is the answer.
std::string resolved(const char* source, const char* target) {
  CXString text(target);
  buildAbsolutePath(CXString(source), &text);
  return utf8(text);
}

using OfficeOpenXMLRelations = OfficeOpenXMLTest;

TEST_F(OfficeOpenXMLRelations, TargetsAreNormalisedByTheirMode) {
  const struct {
    const char* target;
    bool external;
    const char* normalised;
  } cases[] = {
      {"/word/document.xml", false, "word/document.xml"},
      {"media/a%20b.png", false, "media/a%20b.png"},
      {"file:///Volumes/Pics/a%20b.jpg", true, "Volumes/Pics/a b.jpg"},
      {"file://localhost/Users/x.jpg", true, "/Users/x.jpg"},  // 16 characters go
      {"file://server/share/x.jpg", true, "file://server/share/x.jpg"},
      {"http://example.org/a%20b%20c", true, "http://example.org/a b c"},
      {"/absolute/x.jpg", true, "absolute/x.jpg"},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    CRelations relations;
    // The source is empty here, so the table shows what init alone does to a target, with no
    // folder mixed in.
    ASSERT_EQ(1, relations.init(memoryStream(relationships(relationship("r1", "image", c.target, c.external))),
                                CXString()));
    ASSERT_EQ(1u, relations.relations().size()) << c.target;
    const CRel& relation = relations.relations()[0];
    // The first operand is a C string and the second a std::string, so the characters are
    // compared, not the pointers.
    EXPECT_EQ(c.normalised, utf8(relation.target)) << c.target;
    EXPECT_EQ(c.external, relation.external == 1) << c.target;
    EXPECT_EQ("image", utf8(relation.type));
    EXPECT_EQ(0, relation.ignore);
  }
}

// Four elements give three entries. The prefixed r:Relationship counts because its name ends in
// Relationship, while RelationshipX doesn't. The attribute xId is passed over, so the second entry
// gets its id "c" from Id.
TEST_F(OfficeOpenXMLRelations, AttributesAreTakenByTheirExactNamesAndElementsByTheEndOfTheirName) {
  CRelations relations;
  parse(&relations, 
      "<r:Relationship Id=\"a\" Type=\"noslash\" Target=\"t1\" TargetMode=\"external\"/>"
      "<Relationship xId=\"b\" Id=\"c\" Type=\"http://x/y/\" Target=\"t2\"/>"
      "<RelationshipX Id=\"d\" Target=\"t3\"/>"
      "<Relationship Id=\"e\" Type=\"http://x/slideLayout\" Target=\"t4\" TargetMode=\"External\"/>",
      "");
  ASSERT_EQ(3u, relations.relations().size());
  EXPECT_EQ("a", utf8(relations.relations()[0].id));
  EXPECT_EQ("noslash", utf8(relations.relations()[0].type));
  // The attribute says "external" in lower case, which leaves the entry internal; only the
  // spelling "External" of the fourth element sets the flag.
  EXPECT_EQ(0, relations.relations()[0].external);  // the mode is compared exactly
  EXPECT_EQ("c", utf8(relations.relations()[1].id));
  EXPECT_EQ("", utf8(relations.relations()[1].type));
  EXPECT_EQ("slideLayout", utf8(relations.relations()[2].type));
  EXPECT_EQ(1, relations.relations()[2].external);
}

// The second argument of getTarget chooses what the key is compared with: 1 for the type, 0 for
// the id. Two images are present, so a lookup by type also shows that the first in the document
// wins.
TEST_F(OfficeOpenXMLRelations, TargetsAreFoundByTypeOrIdFirstInDocumentOrder) {
  CRelations relations;
  parse(&relations, relationship("rId1", "image", "../media/image1.png") +
                                relationship("rId2", "image", "../media/image2.png") +
                                relationship("rId3", "hyperlink", "http://example.org/", true) +
                                relationship("rId4", "slideLayout", "/ppt/slideLayouts/slideLayout1.xml"));
  // The name is set by id but read back below through the type "image", which shows that both ways
  // lead to the same entry.
  relations.setTargetName(CXString("rId1"), CXString("first"));
  const struct {
    const char* key;
    int byType;
    int found;
    const char* target;
    const char* name;
  } cases[] = {
      {"image", 1, 1, "ppt/media/image1.png", "first"},
      {"rId2", 0, 1, "ppt/media/image2.png", ""},
      {"hyperlink", 1, 1, "http://example.org/", ""},  // external: not resolved
      {"slideLayout", 1, 1, "ppt/slideLayouts/slideLayout1.xml", ""},
      {"rId1", 1, 0, "kept", "kept"},
      {"image", 0, 0, "kept", "kept"},
      {"Image", 1, 0, "kept", "kept"},
  };
  for (const auto& c : cases) {
    // Both texts start as "kept", so a lookup that finds nothing is also shown to leave the
    // caller's values alone. That covers an id asked for as a type, a type asked for as an id, and
    // "Image" with the wrong case.
    CXString target("kept"), name("kept");
    EXPECT_EQ(c.found, relations.getTarget(CXString(c.key), c.byType, &target, &name)) << c.key;
    EXPECT_EQ(c.target, utf8(target)) << c.key;
    EXPECT_EQ(c.name, utf8(name)) << c.key;
  }
  // With nowhere to put an answer the call gives 0, even though an image exists. The name alone
  // may be left out, as the next call shows.
  EXPECT_EQ(0, relations.getTarget(CXString("image"), 1, nullptr, nullptr));
  CXString target;
  EXPECT_EQ(1, relations.getTarget(CXString("image"), 1, &target, nullptr));

  // Unlike getTarget, this collects all matches, already resolved against the source part and in
  // document order.
  CListOf<CXString> images;
  ASSERT_EQ(1, relations.getInternalTargets(CXString("image"), &images));
  ASSERT_EQ(2u, images.count);
  EXPECT_EQ("ppt/media/image1.png", utf8(images.elements[0]));
  EXPECT_EQ("ppt/media/image2.png", utf8(images.elements[1]));
  CListOf<CXString> links;
  // External entries are left out of the list, and finding none is still a success: the answer is
  // 1 with a count of 0.
  ASSERT_EQ(1, relations.getInternalTargets(CXString("hyperlink"), &links));
  EXPECT_EQ(0u, links.count);
}

// Ids should be unique in a part, but here rId1 occurs twice, and the setters change only the
// first of the two. The third entry has an empty id to show that an empty key matches nothing, not
// even that entry.
TEST_F(OfficeOpenXMLRelations, NamesAndIgnoreFlagsChangeTheFirstRelationshipOfAnId) {
  CRelations relations;
  parse(&relations, relationship("rId1", "image", "a.png") + relationship("rId1", "image", "b.png") +
                                relationship("", "image", "c.png"));
  relations.setTargetName(CXString("rId1"), CXString("named"));
  relations.setToIgnore(CXString("rId1"), 1);
  relations.setTargetName(CXString(), CXString("empty id"));
  relations.setToIgnore(CXString(), 1);
  // No entry has this id. The call must change nothing, and the empty names of the second and
  // third entries below confirm it.
  relations.setTargetName(CXString("rId9"), CXString("none"));
  const std::vector<CRel>& all = relations.relations();
  EXPECT_EQ("named", utf8(all[0].name));
  EXPECT_EQ(1, all[0].ignore);
  EXPECT_EQ("", utf8(all[1].name));
  EXPECT_EQ(0, all[1].ignore);
  EXPECT_EQ("", utf8(all[2].name));
  EXPECT_EQ(0, all[2].ignore);
}

// The last segment of the source is dropped and the target is applied to the folder that remains.
// From ppt/slides, "../media/image1.png" climbs once to ppt. "../../../x.png" climbs one level
// more than there is, and the extra step is ignored, which gives x.png.
TEST_F(OfficeOpenXMLRelations, TargetsResolveAgainstTheFolderOfTheirPart) {
  const struct {
    const char* source;
    const char* target;
    const char* path;
  } cases[] = {
      {"ppt/slides/slide1.xml", "../media/image1.png", "ppt/media/image1.png"},
      {"ppt/slides/slide1.xml", "/ppt/media/image2.png", "ppt/media/image2.png"},
      {"ppt/slides/slide1.xml", "image3.png", "ppt/slides/image3.png"},
      {"ppt/slides/slide1.xml", "../../../x.png", "x.png"},
      {"ppt/presentation.xml", "slides/slide1.xml", "ppt/slides/slide1.xml"},
      {"FixedDocSeq.fdseq", "Documents/1/FixedDoc.fdoc", "Documents/1/FixedDoc.fdoc"},
      {"/root.xml", "a.png", "a.png"},  // no "/" after the first character
      {"", "../a.png", "../a.png"},     // no source: unchanged
      {"", "/a.png", "/a.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path, resolved(c.source, c.target)) << c.source << " " << c.target;
}

// The rels part lies in a _rels folder beside its part and adds .rels to the full file name,
// extension included. The empty name stands for the package itself and gives _rels/.rels.
TEST_F(OfficeOpenXMLRelations, ThePartOfTheRelationshipsOfAPartLiesInItsRelsFolder) {
  const struct {
    const char* part;
    const char* rels;
  } cases[] = {
      {"ppt/slides/slide2.xml", "ppt/slides/_rels/slide2.xml.rels"},
      {"word/document.xml", "word/_rels/document.xml.rels"},
      {"FixedDocSeq.fdseq", "_rels/FixedDocSeq.fdseq.rels"},
      {"", "_rels/.rels"},
  };
  for (const auto& c : cases) {
    unsigned short* path = nullptr;
    ASSERT_EQ(1, getRelationsUPath(CXString(c.part), &path)) << c.part;
    EXPECT_EQ(c.rels, takeText(path)) << c.part;
  }
}

// Two pages add to one media list, and each fills its own list of indexes into it. Of the seven
// entries of the first page, the layout is no media, rId6 resolves to the same path as rId1, and
// rId7 is ignored, so four remain.
TEST_F(OfficeOpenXMLRelations, MediaAreListedOnceWithTheirTypesAndEachPageIndexOnce) {
  CRelations first;
  parse(&first, relationship("rId1", "image", "../media/image1.png") +
                            relationship("rId2", "video", "../media/clip.mp4") +
                            relationship("rId3", "audio", "../media/sound.wav") +
                            relationship("rId4", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                            relationship("rId5", "hyperlink", "http://example.org/", true) +
                            relationship("rId6", "image", "/ppt/media/image1.png") +
                            relationship("rId7", "image", "../media/skipped.png"));
  // The flag has to be set before addResourcesToList, which leaves out flagged entries.
  first.setToIgnore(CXString("rId7"), 1);
  CRelations second;
  parse(&second, relationship("rId1", "image", "../media/image9.png") +
                                 relationship("rId2", "image", "../media/image1.png"),
                             "ppt/slides/slide2.xml");
  // The first page added image1.png without a name. This name arrives with the second page and is
  // filled into the resource already listed, so a repeated path can still change the list.
  second.setTargetName(CXString("rId2"), CXString("Picture 2"));

  CListOf<COpenXMLResource> media;
  CListOf<u32> page1, page2;
  first.addResourcesToList(&media, &page1);
  second.addResourcesToList(&media, &page2);
  const struct {
    const char* path;
    const char* name;
    tOXMLMediaType type;
    int external;
  } expected[] = {
      {"ppt/media/image1.png", "Picture 2", kOXMLMediaImage, 0},  // named by a later entry
      {"ppt/media/clip.mp4", "", kOXMLMediaVideo, 0},
      {"ppt/media/sound.wav", "", kOXMLMediaAudio, 0},
      {"http://example.org/", "", kOXMLMediaLinked, 1},
      {"ppt/media/image9.png", "", kOXMLMediaImage, 0},
  };
  ASSERT_EQ(std::size(expected), media.count);
  for (u32 i = 0; i < media.count; ++i) {
    EXPECT_EQ(expected[i].path, utf8(media.elements[i].path)) << i;
    EXPECT_EQ(expected[i].name, utf8(media.elements[i].name)) << i;
    EXPECT_EQ(expected[i].type, media.elements[i].type) << i;
    EXPECT_EQ(expected[i].external, media.elements[i].external) << i;
  }
  // The indexes point into the shared list. Page two adds image9.png as the fifth resource, index
  // 4, and then meets image1.png again at index 0, so its list is 4, 0 in the order of its own
  // entries.
  EXPECT_EQ((std::vector<u32>{0, 1, 2, 3}), std::vector<u32>(page1.elements, page1.elements + page1.count));
  EXPECT_EQ((std::vector<u32>{4, 0}), std::vector<u32>(page2.elements, page2.elements + page2.count));
}

// Parsing stops at the first error and init answers 0, but the entries read up to there stay in
// the list. Callers therefore can't take a filled list as a sign of success.
TEST_F(OfficeOpenXMLRelations, AMalformedOrHostilePartFailsAndKeepsWhatCameBefore) {
  // The entities b to g each refer sixteen times to the one before, so "&g;" would stand for 16 to
  // the sixth power, over 16 million, copies of a. The parser has to give up at r2, with r1
  // already kept.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
      "<Relationships><Relationship Id=\"r1\" Target=\"x\"/><Relationship Id=\"r2\" Target=\"&g;\"/></Relationships>";
  const std::string whole = relationships(relationship("r1", "image", "a.png"));
  // The closing tag is cut away and a second element is begun but not ended, so only r1 is
  // complete.
  const std::string cutOff = whole.substr(0, whole.find("</Relationships>")) + "<Relationship Id=\"r2\"";
  const struct {
    const char* what;
    std::string bytes;
    size_t kept;
  } cases[] = {
      {"cut off", cutOff, 1},
      {"not XML", "Relationship", 0},
      {"entity expansion", laughs, 1},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"/etc/hostname\">]>"
       "<Relationships><Relationship Id=\"r1\" Target=\"x\"/><Relationship Id=\"r2\" Target=\"y\"/>&x;"
       "</Relationships>",
       2},
  };
  for (const auto& c : cases) {
    CRelations relations;
    // The object is filled first, so the counts below also show that init drops the old entries
    // even when it fails: "not XML" must leave 0, not 1.
    parse(&relations, relationship("old", "image", "old.png"));
    EXPECT_EQ(0, relations.init(memoryStream(c.bytes), CXString("word/document.xml"))) << c.what;
    EXPECT_EQ(c.kept, relations.relations().size()) << c.what;
    // The source part is taken over although the parse failed.
    EXPECT_EQ("word/document.xml", utf8(relations.sourcePart())) << c.what;
  }
  // A part of no bytes has no relationships.
  CRelations relations;
  parse(&relations, relationship("old", "image", "old.png"));
  EXPECT_EQ(1, relations.init(memoryStream(""), CXString()));
  EXPECT_TRUE(relations.relations().empty());
  // The casts choose between the stream and the asset access forms of init. A null of either kind
  // fails, whereas the stream without bytes above succeeds.
  EXPECT_EQ(0, relations.init(static_cast<IDataStream*>(nullptr), CXString()));
  EXPECT_EQ(0, relations.init(static_cast<IAssetAccess*>(nullptr), CXString()));
}

}  // namespace
