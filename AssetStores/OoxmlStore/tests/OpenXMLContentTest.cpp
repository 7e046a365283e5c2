/*
 * Checks COpenXMLContent, a list of part records that each hold a path, a content type, a default
 * flag and up to two streams, one for the data and one for the relationships. The list is filled
 * from a content types part or record by record, gets its streams from a zipped package, and can
 * be written back as a content types part. Renaming and deleting have to follow the relationships
 * between records, so many tests compare the whole list of paths and then look into the
 * relationship streams. Streams are made in memory, except where a test needs the entry list of a
 * real ZIP file.
 */
#include "OpenXMLContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OfficeOpenXMLTestSupport.h"
#include "OpenXMLRelationWalks.h"
#include "ZipUtils.h"

namespace {

constexpr char kSlideType[] = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";

// Keeps the order of the list, so comparing the result checks order, count and names at once.
std::vector<std::string> paths(const COpenXMLContent& content) {
  std::vector<std::string> out;
  for (u32 i = 0; i < content.count; ++i) out.push_back(utf8(content.elements[i].path));
  return out;
}

// A record over fresh memory streams of the bytes (none for empty bytes).
COpenXMLPart record(const char* path, const char* type, const std::string& data = "", const std::string& rels = "",
                    int isDefault = 0) {
  // An empty string leaves the pointer null and doesn't make a stream of no bytes. That is how
  // these tests express a part whose data hasn't been loaded.
  CInterfacePtr<IDataStream> dataStream;
  CInterfacePtr<IDataStream> relationsStream;
  if (!data.empty()) dataStream = memoryStream(data);
  if (!rels.empty()) relationsStream = memoryStream(rels);
  return COpenXMLPart(dataStream, relationsStream, CXString(path), CXString(type), isDefault);
}

class OpenXMLContentTest : public OfficeOpenXMLTest {
 protected:
  // The layout zipped by zip into `name`, as the entry list of its file.
  bool zipList(const PackageLayout& layout, const std::string& name, CZipEntryList* entries) {
    writeLayout(layout, name);
    // zip runs inside the folder, so the entry names start at the package root, as in
    // ppt/slides/slide1.xml, and match the record paths.
    if (!runIn(folder, "cd '" + name + "' && zip -q -r -X ../" + name + ".zip .")) return false;
    return entries->initFromStream(fileStream(folder.path(name + ".zip")), 20200) == 1;
  }
};

// The first two records, rels and xml, come from the defaults that contentTypes puts in front. The
// Override without a type and the unknown element give no record, and a part name loses its
// leading slash.
TEST_F(OpenXMLContentTest, TheContentTypesPartGivesOneRecordPerTypedEntry) {
  COpenXMLContent content;
  const std::string part = contentTypes(overrideEntry("/ppt/presentation.xml", kPresentationMainType) +
                                        "<Override PartName=\"/untyped.xml\"/>" + "<Other ContentType=\"x\"/>" +
                                        defaultEntry("png", "image/png"));
  ASSERT_EQ(1, content.initPaths(memoryStream(part)));
  EXPECT_EQ((std::vector<std::string>{"rels", "xml", "ppt/presentation.xml", "png"}), paths(content));
  EXPECT_EQ(1, content.elements[1].isDefault);
  EXPECT_EQ("application/xml", utf8(content.elements[1].contentType));
  EXPECT_EQ(0, content.elements[2].isDefault);
  // The content types part only names parts, so the records have no streams until something loads
  // them.
  EXPECT_EQ(nullptr, static_cast<IDataStream*>(content.elements[2].dataStream));
  // Bad parts leave the list empty or fail.
  for (const std::string& bad : {std::string("no xml"), relationships("")}) {
    // The same object is used again after holding four records, so the count of 0 also shows that
    // a failed initPaths leaves none of the old ones. The second input is well-formed XML of
    // another kind, and it fails too.
    EXPECT_EQ(0, content.initPaths(memoryStream(bad)));
    EXPECT_EQ(0u, content.count);
  }
  // An Override by itself isn't enough: without a Default entry the part is refused.
  const std::string noDefaults = "<?xml version=\"1.0\"?><Types xmlns=\"urn:t\">" +
                                 overrideEntry("/ppt/presentation.xml", kPresentationMainType) + "</Types>";
  EXPECT_EQ(0, content.initPaths(memoryStream(noDefaults)));
}

// A default record may hold a bare extension or a whole path, of which only the extension is
// written. Both jpeg records therefore compete for one Default entry, and the first wins:
// image/jpeg is written and image/other is dropped.
TEST_F(OpenXMLContentTest, ExportWritesOneDefaultPerExtensionAndReadsBack) {
  COpenXMLContent content;
  content.append(record("xml", "application/xml", "", "", 1));
  content.append(record("ppt/media/a.jpeg", "image/jpeg", "", "", 1));
  content.append(record("ppt/media/b.jpeg", "image/other", "", "", 1));
  content.append(record("ppt/presentation.xml", kPresentationMainType));
  // The stream starts with other content, so finding the XML declaration at position 0 shows that
  // the export replaces what was there and doesn't append to it.
  CInterfacePtr<IDataStream> stream = memoryStream("old bytes that go");
  ASSERT_EQ(1, content.exportContentStream(stream));
  const std::string written = streamBytes(stream);
  EXPECT_EQ(0u, written.find("<?xml version=\"1.0\" encoding=\"UTF-8\"")) << written;
  EXPECT_NE(std::string::npos, written.find("Extension=\"xml\""));
  EXPECT_NE(std::string::npos, written.find("PartName=\"/ppt/presentation.xml\""));
  EXPECT_EQ(std::string::npos, written.find("image/other"));
  COpenXMLContent back;
  // Reading back from the same stream closes the circle. The path ppt/media/a.jpeg has become
  // plain jpeg, so a round trip doesn't preserve the paths of default records.
  ASSERT_EQ(1, back.initPaths(stream));
  EXPECT_EQ((std::vector<std::string>{"xml", "jpeg", "ppt/presentation.xml"}), paths(back));
  EXPECT_EQ("image/jpeg", utf8(back.elements[1].contentType));
  EXPECT_EQ(0, content.exportContentStream(nullptr));
}

// Two records have a main type, a.xml and c.xml, with a slide between them. Only the last main
// one, c.xml, may change; a.xml is checked to stay as it was.
TEST_F(OpenXMLContentTest, TheFormatSetsTheTypeOfTheLastMainPart) {
  COpenXMLContent empty;
  // A list without a main part gives 0 for format 0 as well, which is accepted below once such a
  // part exists.
  EXPECT_EQ(0, empty.setFormat(0));
  COpenXMLContent content;
  content.append(record("a.xml", kPresentationMainType));
  content.append(record("b.xml", kSlideType));
  content.append(record("c.xml", kTemplateMainType));
  EXPECT_EQ(0, content.setFormat(4));
  EXPECT_EQ(1, content.setFormat(0));
  ASSERT_EQ(1, content.setFormat(2));
  EXPECT_EQ(kPresentationMainType, utf8(content.elements[0].contentType));
  EXPECT_EQ(kSlideShowMainType, utf8(content.elements[2].contentType));
  // Format 2 has just made c.xml a slide show. It must still count as a main part, or this second
  // change would miss it.
  ASSERT_EQ(1, content.setFormat(1));
  EXPECT_EQ(kPresentationMainType, utf8(content.elements[2].contentType));
  COpenXMLContent slides;
  slides.append(record("b.xml", kSlideType));
  EXPECT_EQ(0, slides.setFormat(1));
}

// Three records share the slide type, but only the first two have data. That separates the
// lookups, which take the first match, from the count and the path list, which include s3.xml as
// well.
TEST_F(OpenXMLContentTest, LookupsAnswerTheFirstMatch) {
  COpenXMLContent content;
  content.append(record("s1.xml", kSlideType, "<a/>"));
  content.append(record("s2.xml", kSlideType, "<b/>"));
  content.append(record("s3.xml", kSlideType));
  content.append(record("png", "image/png", "", "", 1));
  COpenXMLPart found;
  // Starts at a value that is no valid index here, so the 0 expected below must have been written
  // by the call.
  unsigned index = 9;
  ASSERT_EQ(1, content.getByType(CXString(kSlideType), &found, &index));
  EXPECT_EQ("s1.xml", utf8(found.path));
  EXPECT_EQ(0u, index);
  // The stream passed in is a new object, so the match is made on the bytes and not on the
  // pointer.
  ASSERT_EQ(1, content.getByStream(memoryStream("<b/>"), &found, &index));
  EXPECT_EQ(1u, index);
  // The outputs may be null when only the answer matters. A null stream and an empty path match
  // nothing.
  EXPECT_EQ(0, content.getByStream(memoryStream("<c/>"), nullptr, nullptr));
  EXPECT_EQ(0, content.getByStream(nullptr, nullptr, nullptr));
  EXPECT_EQ(0, content.getByPath(CXString(), nullptr, nullptr));
  CXString type;
  ASSERT_EQ(1, content.getType(CXString("png"), &type));
  EXPECT_EQ("image/png", utf8(type));
  unsigned slides = 0;
  ASSERT_EQ(1, content.getNumberOfElementsByType(CXString(kSlideType), &slides));
  EXPECT_EQ(3u, slides);
  CListOf<CXString> slidePaths;
  ASSERT_EQ(1, content.getPathsByType(CXString(kSlideType), &slidePaths));
  EXPECT_EQ(3u, slidePaths.count);
  // Removes the records without a data stream: s3.xml, and also the png default, which never has
  // data of its own. Calling this before an export would lose such defaults.
  ASSERT_EQ(1, content.deleteEmptyParts());
  EXPECT_EQ((std::vector<std::string>{"s1.xml", "s2.xml"}), paths(content));
}

// The master looked for has no layout list while slideMaster1.xml has one, and they must still
// match. The other master comes first and differs by an extra element, so index 1 shows that the
// rest of the content is compared.
TEST_F(OpenXMLContentTest, MastersMatchApartFromTheirLayoutLists) {
  const std::string head = "<?xml version=\"1.0\"?><p:sldMaster xmlns:p=\"urn:p\"><p:cSld/>";
  const std::string layouts = "<p:sldLayoutIdLst><p:sldLayoutId id=\"1\"/></p:sldLayoutIdLst>";
  COpenXMLContent content;
  content.append(record("ppt/slideMasters/other.xml", kSlideMasterType, head + "<p:extra/></p:sldMaster>"));
  content.append(record("ppt/slideMasters/slideMaster1.xml", kSlideMasterType, head + layouts + "</p:sldMaster>"));
  unsigned index = 0;
  ASSERT_EQ(1, content.getMasterByStream(memoryStream(head + "</p:sldMaster>"), nullptr, &index));
  EXPECT_EQ(1u, index);
  EXPECT_EQ(0, content.getMasterByStream(memoryStream(head + "<p:more/></p:sldMaster>"), nullptr, nullptr));
  // Well-formed XML that isn't a slide master matches none of the records.
  EXPECT_EQ(0, content.getMasterByStream(memoryStream("<?xml version=\"1.0\"?><x/>"), nullptr, nullptr));
}

// The two parts that use the image lie in different folders, so the new target has to be written
// relative to each: "../media/image7.png" from ppt/slides and "media/image7.png" from ppt. The
// external link contains the same path but must stay, as it doesn't point into the package.
TEST_F(OpenXMLContentTest, RenamingAPartPointsEveryRelationshipAtTheNewName) {
  COpenXMLContent content;
  content.append(record("ppt/media/image1.png", "image/png", "png"));
  content.append(record("ppt/slides/slide1.xml", kSlideType, "<s/>",
                        relationships(relationship("a", "image", "../media/image1.png") +
                                      relationship("b", "image", "http://x/ppt/media/image1.png", true))));
  content.append(record("ppt/presentation.xml", kPresentationMainType, "<p/>",
                        relationships(relationship("c", "image", "media/image1.png"))));
  ASSERT_EQ(1, content.renamePart(CXString("ppt/media/image1.png"), CXString("ppt/media/image7.png")));
  EXPECT_EQ("ppt/media/image7.png", utf8(content.elements[0].path));
  EXPECT_NE(std::string::npos, streamBytes(content.elements[1].relationsStream).find("\"../media/image7.png\""));
  EXPECT_NE(std::string::npos, streamBytes(content.elements[1].relationsStream).find("http://x/ppt/media/image1.png"));
  EXPECT_NE(std::string::npos, streamBytes(content.elements[2].relationsStream).find("\"media/image7.png\""));
  EXPECT_EQ(0, content.renamePart(CXString(), CXString("x")));
  // This record doesn't refer to the image at all, yet its unreadable relationships make the whole
  // rename fail. A rename depends on being able to read the relationships of the other records.
  content.append(record("bad.xml", kSlideType, "<s/>", "no xml"));
  EXPECT_EQ(0, content.renamePart(CXString("ppt/media/image7.png"), CXString("ppt/media/image8.png")));
}

// Deleting slide1.xml follows its relationships. own.png has no other user and goes, and then
// deeper.xml, which only own.png used, goes as well. shared.png stays because slide2.xml refers to
// it.
TEST_F(OpenXMLContentTest, DeletingWithRelationsRemovesWhatOnlyTheDeletedUsed) {
  COpenXMLContent content;
  content.append(
      record("ppt/slides/slide1.xml", kSlideType, "<s/>",
             relationships(relationship("a", "image", "../media/shared.png") +
                           relationship("b", "image", "../media/own.png") + relationship("c", "x", "../loop/a.xml"))));
  content.append(record("ppt/slides/slide2.xml", kSlideType, "<s/>",
                        relationships(relationship("a", "image", "../media/shared.png"))));
  content.append(record("ppt/media/shared.png", "image/png", "1"));
  content.append(record("ppt/media/own.png", "image/png", "2", relationships(relationship("d", "x", "deeper.xml"))));
  content.append(record("ppt/media/deeper.xml", "application/xml", "3"));
  // The two loop parts refer to each other, so following the relationships must not run round in a
  // circle.
  content.append(record("ppt/loop/a.xml", "application/xml", "4", relationships(relationship("e", "x", "b.xml"))));
  content.append(record("ppt/loop/b.xml", "application/xml", "5", relationships(relationship("f", "x", "a.xml"))));
  CListOf<CXString> remove;
  remove.append(CXString("ppt/slides/slide1.xml"));
  ASSERT_EQ(1, content.deletePartsWithRelations(remove));
  // The loop's parts refer to each other, so each is still used.
  EXPECT_EQ(
      (std::vector<std::string>{"ppt/slides/slide2.xml", "ppt/media/shared.png", "ppt/loop/a.xml", "ppt/loop/b.xml"}),
      paths(content));
  EXPECT_EQ(1, content.isUsed(CXString("ppt/media/shared.png")));
  // No part refers to slide2.xml, so it counts as unused, and yet the deletion left it alone.
  // Being unused isn't enough to be removed; a part must also be reached from a deleted one.
  EXPECT_EQ(0, content.isUsed(CXString("ppt/slides/slide2.xml")));
  remove.removeAll();
  remove.append(CXString("ppt/loop/a.xml"));
  // Naming a.xml outright breaks the loop: it goes although b.xml uses it, and b.xml then has no
  // user left and follows.
  ASSERT_EQ(1, content.deletePartsWithRelations(remove));
  EXPECT_EQ((std::vector<std::string>{"ppt/slides/slide2.xml", "ppt/media/shared.png"}), paths(content));
}

TEST_F(OpenXMLContentTest, CollidingPartsTakeTheFirstFreeNumber) {
  PackageLayout layout;
  for (const char* name :
       {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml", "ppt/slides/slide3.xml", "ppt/slides/slide4.xml",
        "ppt/media/image1.png", "ppt/media/image2.png", "ppt/media/image3.png", "ppt/media/image10.png", "README"}) {
    layout.members[name] = "x";
  }
  CZipEntryList entries;
  ASSERT_TRUE(zipList(layout, "target", &entries));
  COpenXMLContent content;
  content.append(record("ppt/slides/slide2.xml", kSlideType, "<s/>",
                        relationships(relationship("a", "image", "../media/image10.png"))));
  content.append(record("ppt/media/image10.png", "image/png", "png"));
  content.append(record("ppt/slides/slide9.xml", kSlideType, "<s/>"));
  content.append(record("README", "text/plain", "r"));
  ASSERT_EQ(1, content.renamePaths(&entries));
  EXPECT_EQ(
      (std::vector<std::string>{"ppt/slides/slide5.xml", "ppt/media/image4.png", "ppt/slides/slide9.xml", "README1"}),
      paths(content));
  // The rename reaches the slide's relationships too, or the slide would point at the image of the
  // same name in the other package.
  EXPECT_NE(std::string::npos, streamBytes(content.elements[0].relationsStream).find("\"../media/image4.png\""));
}

// The names are listed in another order than the records, to show which one decides. The slides
// swap places to follow the names, and i.png, which had no record, is appended and takes its type
// from the png default.
TEST_F(OpenXMLContentTest, LoadedPartsStandInTheOrderOfTheNamesAndTypedByExtensionAfterThem) {
  PackageLayout layout;
  layout.members["ppt/slides/slide1.xml"] = "<s1/>";
  layout.members["ppt/slides/slide2.xml"] = "<s2/>";
  layout.members["ppt/slides/_rels/slide2.xml.rels"] = relationships(relationship("a", "image", "../media/i.png"));
  // The length is given because the bytes contain a zero; without it the string would end after
  // four bytes instead of six.
  layout.members["ppt/media/i.png"] = std::string("\x89PNG\0\1", 6);
  layout.members["ppt/media/j.bin"] = "bin";
  CZipEntryList entries;
  ASSERT_TRUE(zipList(layout, "source", &entries));
  COpenXMLContent content;
  content.append(record("png", "image/png", "", "", 1));
  content.append(record("ppt/slides/slide1.xml", kSlideType));
  content.append(record("ppt/slides/slide2.xml", kSlideType));
  CListOf<CXString> names;
  for (const char* name : {"ppt/media/i.png", "ppt/slides/slide2.xml", "ppt/slides/slide1.xml"}) {
    names.append(CXString(name));
  }
  // With slide2.xml as name 1, its record moves from index 2 to index 1 and slide1.xml slides to
  // 2, which is also its place among the names.
  ASSERT_EQ(1, content.loadStreams(&entries, names));
  // A known record moves to the index of its name; a new one goes last.
  EXPECT_EQ((std::vector<std::string>{"png", "ppt/slides/slide2.xml", "ppt/slides/slide1.xml", "ppt/media/i.png"}),
            paths(content));
  EXPECT_EQ("<s2/>", streamBytes(content.elements[1].dataStream));
  ASSERT_TRUE(content.elements[1].relationsStream);
  EXPECT_NE(std::string::npos, streamBytes(content.elements[1].relationsStream).find("../media/i.png"));
  // The package has no rels part for slide1.xml. That isn't an error, and the stream stays null.
  EXPECT_EQ(nullptr, static_cast<IDataStream*>(content.elements[2].relationsStream));
  EXPECT_EQ(std::string("\x89PNG\0\1", 6), streamBytes(content.elements[3].dataStream));
  EXPECT_EQ(1, content.elements[3].isDefault);
  // Loading needs both a type and an entry: j.bin is in the package but no record gives a type for
  // bin, while missing.png has a type but no entry. The name .png must fail as well.
  const struct { const char* name; } failing[] = {{"ppt/media/j.bin"}, {"ppt/media/missing.png"}, {".png"}};
  for (const auto& c : failing) {
    CListOf<CXString> one;
    one.append(CXString(c.name));
    EXPECT_EQ(0, content.loadStreams(&entries, one)) << c.name;
  }
}

}  // namespace
