// The SCORM reader of the plug-in's units: manifests and page documents
// read from assets over bytes, the records they give, the resolution of
// hrefs and the classification of paths, the names of elements and
// attributes, and the chunked feeding of large documents.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "AssetLeadingBytes.h"
#include "CXString.h"
#include "ScormInfo.h"
#include "ScormParserInfo.h"
#include "ScormReader.h"
#include "ScormTestSupport.h"
#include "TestStreams.h"

namespace scorm_reader_test {
namespace {

using scorm_test::kCourseResource;
using scorm_test::manifestXml;

// A stream that keeps the size of every read, and fails the reads from
// the `failFromRead`th on (counted from 1; 0 for none).
class CountingStream final : public MemoryStream {
 public:
  // Failing reads are counted too, and they leave the buffer and the stream's position as they
  // were, since the base class's read is never reached.
  int32 read(void* buffer, u64 count) override {
    // The size is kept before the check below, so `reads.size()` is the number of the read in
    // progress. With failFromRead = 2 the first read succeeds, and the second and later ones fail.
    reads.push_back(count);
    if (failFromRead && reads.size() >= failFromRead) return int32(0x80000008);
    return MemoryStream::read(buffer, count);
  }
  // Holds the counts the reader asked for, in order, over the stream's whole life. Opening the
  // asset again doesn't empty it.
  std::vector<u64> reads;
  size_t failFromRead = 0;
};

// A document asset over bytes, which holds other documents by name as a
// folder does. Lives on the test's stack.
class CDocumentAsset final : public CAssetAccessStub {
 public:
  // Without an argument the asset still has a stream, one of no bytes. An asset with no stream at
  // all needs `withStream` set to false.
  explicit CDocumentAsset(std::string bytes = std::string()) { stream.bytes = std::move(bytes); }

  // No reference is added for the caller, because the counts below are constants.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // Constant counts keep a Release from destroying an object that lives on the stack. In return,
  // the asset must outlive every pointer handed out to it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return withStream ? 0 : 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = nullptr;
    if (!withStream) return kcomFailure;
    // Every opening hands out the same stream, so it is rewound here. Without this a second parse
    // of one asset would start where the first one stopped. It also moves the position under
    // anyone who still holds the stream.
    stream.setPos(0);
    *out = &stream;
    return kcomSuccess;
  }
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess*, IAssetAccess** out) override {
    *out = nullptr;
    // The name is looked up as UTF-8 and must match a key exactly, case included.
    const auto found = children.find(CXString(name).getUTF8String());
    // Only the "contains" relation is answered. The test for a missing name has to come before
    // `found` is dereferenced, and a failure leaves `*out` null.
    if (!(relation == ID_AssetRelationContains) || found == children.end()) return kcomFailure;
    *out = found->second;
    return kcomSuccess;
  }

  CountingStream stream;
  bool withStream = true;
  std::map<std::string, IAssetAccess*> children;
};

// The string library is started before each test body and stopped after it, so the strings a test
// makes must be locals of its body, which are gone by TearDown.
class ScormReader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, xStringInit()); }
  void TearDown() override { xStringExit(); }
};

std::string text(const CXString& value) { return value.getUTF8String(); }

std::vector<std::string> texts(const std::vector<CXString>& values) {
  std::vector<std::string> out;
  for (const CXString& value : values) out.push_back(text(value));
  return out;
}

// "path:kind" of each resource.
std::vector<std::string> pathsAndKinds(const CSCORMInfo& info) {
  // The kind is written as the number of its enumerator, so the expectations ending in ":10" and
  // ":70" change if the enumeration is renumbered.
  std::vector<std::string> out;
  for (const CSCORMResource& resource : info.resources)
    out.push_back(text(resource.path) + ":" + std::to_string(resource.type));
  return out;
}

// All rows must give the same record. index.html is named by the resource's href and again by a
// file element, yet it is listed once. After a dependency or nested metadata the reader has to be
// back in the resource, or img/a.png would be lost.
TEST_F(ScormReader, AManifestGivesItsResourcesWithTheirFilesEachOnceInDocumentOrder) {
  const struct {
    const char* name;
    std::string resource;
  } rows[] = {
      {"plain", kCourseResource},
      {"dependency between the files",
       "<resource identifier=\"R1\" type=\"webcontent\" adlcp:scormtype=\"sco\" href=\"index.html\">"
       "<file href=\"index.html\"/><dependency identifierref=\"R0\"/><file href=\"img/a.png\"/></resource>"},
      {"metadata inside the resource",
       "<resource identifier=\"R1\" type=\"webcontent\" adlcp:scormtype=\"sco\" href=\"index.html\">"
       "<metadata><lom><general/></lom></metadata>"
       "<file href=\"index.html\"/><file href=\"img/a.png\"/></resource>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDocumentAsset manifest(manifestXml(row.resource));
    CSCORMInfo info;
    ASSERT_EQ(1, getSCORMInfo(&manifest, CXString(), 1, &info));
    EXPECT_EQ(scormTypePackage, info.type);
    EXPECT_EQ("M1", text(info.identifier));
    // This is the version attribute of the manifest element, from the default of manifestXml, and
    // not the 1.0 of the XML declaration.
    EXPECT_EQ("1.3", text(info.version));
    ASSERT_EQ(1u, info.resources.size());
    const CSCORMResource& resource = info.resources[0];
    EXPECT_EQ(scormTypeResource, resource.type);
    EXPECT_EQ("R1", text(resource.identifier));
    EXPECT_EQ("webcontent", text(resource.resourceType));
    EXPECT_EQ("sco", text(resource.scormType));
    EXPECT_EQ((std::vector<std::string>{"index.html", "img/a.png"}), texts(resource.files));
  }
}

// Resources under metadata or organizations are skipped, and so is "Loose", which stands outside
// any resources element. An unknown element such as wrapper doesn't hide what it holds, so
// "Wrapped" is read. stray.html stands in no resource and ends up in no list.
TEST_F(ScormReader, OnlyResourcesInsideResourcesBelowTheManifestAreRead) {
  CDocumentAsset manifest(
      "<manifest identifier=\"M2\"><metadata><schema>ADL SCORM</schema>"
      "<resources><resource identifier=\"InMetadata\" href=\"no.html\"/></resources></metadata>"
      "<organizations><organization><item identifier=\"I1\" identifierref=\"R9\"/>"
      "<resources><resource identifier=\"InOrganizations\"/></resources></organization></organizations>"
      "<resource identifier=\"Loose\" href=\"loose.html\"/>"
      "<wrapper><resources><file href=\"stray.html\"/><resource identifier=\"Wrapped\" href=\"w.html\"/>"
      "</resources></wrapper>"
      "<resources><resource identifier=\"R2\"><file href=\"b.html\"/></resource></resources></manifest>");
  CSCORMInfo info;
  ASSERT_EQ(1, getSCORMInfo(&manifest, CXString(), 1, &info));
  ASSERT_EQ(2u, info.resources.size());
  EXPECT_EQ("Wrapped", text(info.resources[0].identifier));
  // An href alone is enough to list a file, while R2 below has no href and gets its list from its
  // file element alone.
  EXPECT_EQ((std::vector<std::string>{"w.html"}), texts(info.resources[0].files));
  EXPECT_EQ("R2", text(info.resources[1].identifier));
  EXPECT_EQ((std::vector<std::string>{"b.html"}), texts(info.resources[1].files));
  EXPECT_TRUE(info.version.isEmpty());
}

TEST_F(ScormReader, HrefsResolveFromTheDocumentsFolder) {
  CDocumentAsset manifest(manifestXml(
      "<resource identifier=\"R1\" href=\"../shared/a%20b.html\"><file href=\"img/x%2520y.png\"/></resource>"));
  CSCORMInfo info;
  // The second argument is the document's own path, whose last part is dropped before an href is
  // joined. From "course/", "../shared/a%20b.html" climbs to "shared/a b.html". The escape %20 is
  // decoded, while %2520 stays as written.
  ASSERT_EQ(1, getSCORMInfo(&manifest, CXString("course/imsmanifest.xml"), 1, &info));
  ASSERT_EQ(1u, info.resources.size());
  EXPECT_EQ((std::vector<std::string>{"shared/a b.html", "course/img/x%2520y.png"}), texts(info.resources[0].files));
}

TEST_F(ScormReader, TheManifestOfAFolderIsFoundByItsNameAndTheFolderNeedsNoDirectParse) {
  CDocumentAsset manifest(manifestXml(kCourseResource));
  CDocumentAsset package;
  package.withStream = false;
  package.children["imsmanifest.xml"] = &manifest;
  CSCORMInfo info;
  // The folder has no stream and the direct parse is off (0), so the record can only come from the
  // child found by name.
  ASSERT_EQ(1, getSCORMInfo(&package, CXString(), 0, &info));
  EXPECT_EQ(scormTypePackage, info.type);
  EXPECT_EQ(1u, info.resources.size());
  // The manifest itself is a manifest only when a direct parse is allowed.
  EXPECT_EQ(0, getSCORMInfo(&manifest, CXString(), 0, &info));
}

TEST_F(ScormReader, DocumentsOfOtherKindsFailAndLeaveTheCallersRecordAlone) {
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"IMS metadata record", "<lom xmlns=\"http://ltsc.ieee.org/xsd/LOM\"><general/></lom>"},
      {"empty document", ""},
      {"syntax error", "<manifest identifier=\"M1\"><resources>"},
      {"prefixed with a colon", "<:manifest identifier=\"M1\"/>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDocumentAsset document(row.bytes);
    CSCORMInfo info;
    // A marker value: if a failed call wrote to the caller's record, even in part, it would be
    // overwritten.
    info.identifier = "untouched";
    EXPECT_EQ(0, getSCORMInfo(&document, CXString(), 1, &info));
    EXPECT_EQ("untouched", text(info.identifier));
    EXPECT_EQ(scormTypeNone, info.type);
  }
  // The two entry points differ on an empty document. ParseScormXML counts it as parsed and leaves
  // the type at none, while getSCORMInfo answers 0 for the same bytes in the table above.
  CDocumentAsset empty("");
  CSCORMInfo parsed;
  EXPECT_EQ(1, ParseScormXML(&empty, scormTypePackage, &parsed));
  EXPECT_EQ(scormTypeNone, parsed.type);
}

TEST_F(ScormReader, ABrokenDocumentKeepsWhatWasReadBeforeTheError) {
  // The error comes after the closing manifest tag, so the whole manifest has been read by then.
  // ParseScormXML fills the record as it goes and doesn't take it back on failure, unlike
  // getSCORMInfo.
  CDocumentAsset broken(manifestXml(kCourseResource) + "<trailing");
  CSCORMInfo info;
  EXPECT_EQ(0, ParseScormXML(&broken, scormTypePackage, &info));
  EXPECT_EQ(scormTypePackage, info.type);
  EXPECT_EQ(1u, info.resources.size());
  CDocumentAsset noStream;
  noStream.withStream = false;
  EXPECT_EQ(0, ParseScormXML(&noStream, scormTypePackage, &info));
  EXPECT_EQ(0, ParseScormXML(&broken, scormTypeResource, &info));
  EXPECT_EQ(0, ParseScormXML(nullptr, scormTypePackage, &info));
}

TEST_F(ScormReader, APagesGroupListsItsPagesResolvedFromItsPath) {
  CDocumentAsset group(
      "<pagesGroup><page href=\"p1.xml\" title=\"One\" id=\"1\"><note src=\"ignored.png\"/></page>"
      "<page href=\"../p2.xml\"/></pagesGroup>");
  CSCORMInfo info;
  // A pages group is recognised with the direct parse off (0), where a manifest given directly is
  // refused. The note inside the first page adds nothing, though it has a src.
  ASSERT_EQ(1, getSCORMInfo(&group, CXString("pages/group.xml"), 0, &info));
  EXPECT_EQ(scormTypePagesGroup, info.type);
  EXPECT_EQ("pages/group.xml", text(info.path));
  ASSERT_EQ(2u, info.resources.size());
  EXPECT_EQ(scormTypePage, info.resources[0].type);
  EXPECT_EQ("pages/p1.xml", text(info.resources[0].path));
  EXPECT_EQ("One", text(info.resources[0].title));
  EXPECT_EQ("1", text(info.resources[0].identifier));
  EXPECT_EQ("p2.xml", text(info.resources[1].path));
}

TEST_F(ScormReader, APageListsTheFilesItsElementsNameBySrcButNotItsOwn) {
  CDocumentAsset page(
      "<page width=\"800\" height=\"600\" src=\"own.png\"><layer><image src=\"../media/x.jpg\"/></layer>"
      "<video src=\"clip.flv\"/><text>no source</text></page>");
  CSCORMInfo info;
  // Elements at any depth below the page count, so the image inside the layer is listed, and an
  // element without src adds nothing. From "pages/", "../media/x.jpg" becomes "media/x.jpg". Both
  // files get the same kind whatever their extension.
  ASSERT_EQ(1, getSCORMInfo(&page, CXString("pages/p1.xml"), 0, &info));
  EXPECT_EQ(scormTypePage, info.type);
  EXPECT_EQ(800.0, info.width);
  EXPECT_EQ(600.0, info.height);
  EXPECT_EQ((std::vector<std::string>{"media/x.jpg:10", "pages/clip.flv:10"}), pathsAndKinds(info));
}

// Reading stops at the first character that is no digit, so "640px" gives 640, and a value without
// digits gives 0. A number too large is held at 2147483647, the largest signed 32-bit value,
// instead of wrapping.
TEST_F(ScormReader, PageSizesAreReadAsLeadingDecimals) {
  const struct {
    const char* value;
    double expected;
  } rows[] = {
      {"800", 800}, {"-12", -12}, {"640px", 640}, {"abc", 0}, {"", 0}, {"-", 0}, {"99999999999999", 2147483647}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    CDocumentAsset page(std::string("<page width=\"") + row.value + "\" height=\"" + row.value + "\"/>");
    CSCORMInfo info;
    ASSERT_EQ(1, getSCORMInfo(&page, CXString(), 0, &info));
    EXPECT_EQ(row.expected, info.width);
    EXPECT_EQ(row.expected, info.height);
  }
}

TEST_F(ScormReader, DocumentsInUTF16AreReadByTheirOwnEncoding) {
  const std::u16string xml =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><pagesGroup><page href=\"\u00E9t\u00E9.xml\"/></pagesGroup>";
  // The byte order mark for little-endian UTF-16. The loop below writes the low byte of each unit
  // first to agree with it, whatever the byte order of the machine.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : xml) {
    bytes += char(unit & 0xFF);
    bytes += char(unit >> 8);
  }
  CDocumentAsset group(bytes);
  CSCORMInfo info;
  ASSERT_EQ(1, getSCORMInfo(&group, CXString(), 0, &info));
  ASSERT_EQ(1u, info.resources.size());
  // The record holds the name re-encoded: U+00E9 is the two bytes C3 A9 in UTF-8.
  EXPECT_EQ("\xC3\xA9t\xC3\xA9.xml", text(info.resources[0].path));
}

TEST_F(ScormReader, ALargeDocumentIsFedInChunks) {
  std::string resources;
  // The resources alone outgrow the first read and one full chunk by at least 1000 bytes, so a
  // third read is needed.
  for (int i = 0; resources.size() < kAssetLeadingBytesKept + kScormReadChunk + 1000; ++i) {
    resources += "<resource identifier=\"R" + std::to_string(i) + "\" href=\"f" + std::to_string(i) + ".html\"/>";
  }
  const std::string xml = manifestXml(resources);
  CDocumentAsset manifest(xml);
  CSCORMInfo info;
  ASSERT_EQ(1, ParseScormXML(&manifest, scormTypePackage, &info));
  // The last read asks for just the bytes that remain, not for a full chunk.
  EXPECT_EQ((std::vector<u64>{kAssetLeadingBytesKept, kScormReadChunk, xml.size() - kAssetLeadingBytesKept - kScormReadChunk}),
            manifest.stream.reads);
  ASSERT_FALSE(info.resources.empty());
  // Identifiers count from R0, so the last one matches the size of the list only if no resource
  // was lost or doubled where a chunk boundary cut through the XML.
  EXPECT_EQ("R" + std::to_string(info.resources.size() - 1), text(info.resources.back().identifier));

  // A read that fails ends the feed: the part parsed before stays in the
  // record, but the document was not read whole.
  CDocumentAsset failing(xml);
  // The first read still succeeds and brings the manifest's start tag, which is why the type is
  // set below although the parse fails.
  failing.stream.failFromRead = 2;
  CSCORMInfo partial;
  EXPECT_EQ(0, ParseScormXML(&failing, scormTypePackage, &partial));
  EXPECT_EQ(scormTypePackage, partial.type);
  // `reads` already holds two entries from the parse above, so this time even the first read
  // fails.
  EXPECT_EQ(0, getSCORMInfo(&failing, CXString(), 1, &partial));
}

// `piece` repeated to at least `size` bytes.
std::string textOf(const std::string& piece, u64 size) {
  // The result is made of whole pieces and may pass `size` by up to one piece less a byte. `piece`
  // must not be empty, or the loop would never end.
  std::string text;
  while (text.size() < size) text += piece;
  return text;
}

// Most files asked about are no XML: their first bytes end the parse
// before a chunk is read, while a document no longer than those bytes is
// read with them alone.
TEST_F(ScormReader, TheFirstBytesSettleAFileThatIsNoXmlAndAShortDocument) {
  const std::string page = "<page width=\"800\"/>";
  // Padding that brings the page to exactly the size of the first read. The subtraction is
  // unsigned, so the page has to be shorter than kAssetLeadingBytesKept.
  const u64 spaces = kAssetLeadingBytesKept - page.size();
  const struct {
    const char* name;
    std::string bytes;
    int parsed;
    std::vector<u64> reads;
  } rows[] = {
      {"a JPEG", "\xFF\xD8\xFF\xE0" + std::string(kScormReadChunk + 1000, '\x11'), 0, {kAssetLeadingBytesKept}},
      {"text", textOf("plain words, ", 2 * kAssetLeadingBytesKept), 0, {kAssetLeadingBytesKept}},
      {"a short page", page, 1, {page.size()}},
      {"a page as long as the first bytes", page + std::string(spaces, ' '), 1, {kAssetLeadingBytesKept}},
      {"a page one byte longer", page + std::string(spaces + 1, ' '), 1, {kAssetLeadingBytesKept, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDocumentAsset asset(row.bytes);
    CSCORMInfo info;
    EXPECT_EQ(row.parsed, ParseScormXML(&asset, scormTypePage, &info));
    // The list of reads is the point here: the JPEG and the text are longer than the first read,
    // so a reader that went on after the parse error would show a second entry. One byte too many
    // costs a read of 1.
    EXPECT_EQ(row.reads, asset.stream.reads);
    EXPECT_EQ(row.parsed ? 800.0 : 0.0, info.width);
  }
}

TEST_F(ScormReader, ElementsNestedBeyondTheCountOfAnEntryStillEndWhereTheyBegan) {
  // Deeper than 65535, the most a 16-bit count holds. A count that wrapped would stand at 70000 -
  // 65536 = 4464, and the resource would seem to end among the closing x tags.
  const int depth = 70000;
  std::string nested;
  for (int i = 0; i < depth; ++i) nested += "<x>";
  for (int i = 0; i < depth; ++i) nested += "</x>";
  CDocumentAsset manifest(manifestXml("<resource identifier=\"Deep\" href=\"a.html\">" + nested +
                                      "<file href=\"b.html\"/></resource><resource identifier=\"After\"/>"));
  CSCORMInfo info;
  ASSERT_EQ(1, ParseScormXML(&manifest, scormTypePackage, &info));
  ASSERT_EQ(2u, info.resources.size());
  // b.html follows the nested elements, so it is listed only if the reader is back in the same
  // resource after them.
  EXPECT_EQ((std::vector<std::string>{"a.html", "b.html"}), texts(info.resources[0].files));
  EXPECT_EQ("After", text(info.resources[1].identifier));
}

TEST_F(ScormReader, TheNodeStackCountsUnrecognisedElementsInsideTheTopEntry) {
  CSCORMInfo info;
  CParserInfo state;
  state.init(&info);
  EXPECT_EQ(0u, state.getLastNode());
  // The first unrecognised element gets an entry of its own with a count of 0. The next one only
  // raises that count to 1, so deep nesting doesn't grow the stack. Removal undoes this in
  // reverse: the count first, then the entry.
  state.appendNode(kScormStateUnrecognised);
  EXPECT_EQ(kScormStateUnrecognised, state.lastState());
  state.appendNode(kScormStateUnrecognised);
  EXPECT_EQ(1u, state.lastCount());
  state.removeNode();
  EXPECT_EQ(0u, state.lastCount());
  state.removeNode();
  EXPECT_EQ(0u, state.getLastNode());
  // Removing from an empty stack is allowed and changes nothing.
  state.removeNode();
  EXPECT_EQ(0u, state.getLastNode());
}

// A name matches as a whole, or by what follows its first colon when something stands before that
// colon. So "a:b:scormtype" is compared as "b:scormtype" and fails, ":scormtype" has no prefix to
// drop, and "x:" leaves an empty name. Case counts.
TEST_F(ScormReader, NamesMatchWholeOrBehindTheirFirstPrefix) {
  const struct {
    const char16_t* name;
    const char* wanted;
    int matches;
  } rows[] = {
      {u"scormtype", "scormtype", 1},
      {u"adlcp:scormtype", "scormtype", 1},
      {u"scormType", "scormtype", 0},
      {u"identifierref", "identifier", 0},
      {u":scormtype", "scormtype", 0},
      {u"a:b:scormtype", "scormtype", 0},
      {u"a:b", "a:b", 1},
      {u"x:", "", 1},
      {u"", "", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.wanted);
    EXPECT_EQ(row.matches, isNodeName(reinterpret_cast<const unsigned short*>(row.name), row.wanted));
  }
  // Names and values alternate, and a null pointer ends the list.
  const unsigned short* attributes[] = {
      reinterpret_cast<const unsigned short*>(u"adlcp:type"), reinterpret_cast<const unsigned short*>(u"first"),
      reinterpret_cast<const unsigned short*>(u"type"), reinterpret_cast<const unsigned short*>(u"second"), nullptr};
  const unsigned short* value = nullptr;
  // The first match in list order wins: "adlcp:type" matches behind its prefix and comes before
  // the exact "type", so the value is "first".
  ASSERT_EQ(1, GetAttributeTextPointer(attributes, "type", &value));
  EXPECT_EQ("first", CXString(value).getUTF8String());
  EXPECT_EQ(0, GetAttributeTextPointer(attributes, "href", &value));
  EXPECT_EQ(0, GetAttributeTextPointer(attributes, nullptr, &value));
}

// The base loses its last part, and each leading ".." takes one folder more. Steps beyond the top
// are kept, so "../../../x.html" from "a/b/c.xml" gives "../x.html". A "./" is not removed, and a
// base directly under "/" gives a path without the slash.
TEST_F(ScormReader, PathsResolveFromTheBasesFolder) {
  const struct {
    const char* base;
    const char* relative;
    const char* expected;
  } rows[] = {
      {"course/imsmanifest.xml", "../shared/a%20b.html", "shared/a b.html"},
      {"", "index.html", "index.html"},
      {"imsmanifest.xml", "index.html", "index.html"},
      {"/top.xml", "a.html", "a.html"},
      {"a/b/c.xml", "../../x.html", "x.html"},
      {"a/b/c.xml", "../../../x.html", "../x.html"},
      {"a/c.xml", "./x.html", "a/./x.html"},
      {"a/c.xml", "x%2541.html", "a/x%2541.html"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.base) + " + " + row.relative);
    CXString path(row.base);
    appendPath(&path, CXString(row.relative));
    EXPECT_EQ(row.expected, text(path));
  }
  // A null path is accepted and ignored; the check is that the call returns.
  appendPath(nullptr, CXString("x"));
}

// The extension is what follows the last dot, so "a.tar.gif" is an image. The comparison is
// case-sensitive, which leaves "photo.JPG" a plain file, and ".png" stays one too because nothing
// stands before its dot.
TEST_F(ScormReader, PathsAreClassifiedByTheirExactExtension) {
  const struct {
    const char* path;
    tSCORMType expected;
  } rows[] = {
      {"photo.JPG", scormTypeFile}, {".png", scormTypeFile},        {"a/b.tiff", scormTypeImage},
      {"clip.flv", scormTypeMedia}, {"x.jpeg", scormTypeImage},     {"movie.mov", scormTypeMedia},
      {"page.html", scormTypeFile}, {"noextension", scormTypeFile}, {"a.tar.gif", scormTypeImage},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    CSCORMInfo info;
    // The starting kind is set by hand, and paths with an unknown extension or none keep it.
    info.type = scormTypeFile;
    info.path = row.path;
    info.updateType();
    EXPECT_EQ(row.expected, info.type);
  }
}

TEST_F(ScormReader, ARecordMadeFromAResourceListsItsFilesAsChildren) {
  CSCORMResource resource(CXString("p.xml"), scormTypeResource);
  resource.identifier = "R1";
  resource.title = "dropped";
  resource.addFile(CXString("a.html"));
  resource.addFile(CXString("b.png"));
  // A repeated file is not added again, so the record below has two children.
  resource.addFile(CXString("a.html"));
  CSCORMInfo info;
  // Leftovers of an earlier use, which the assignment from a resource must reset, since version
  // and width are expected empty and 0 afterwards.
  info.version = "old";
  info.width = 3;
  info = resource;
  EXPECT_EQ(scormTypeResource, info.type);
  EXPECT_EQ("R1", text(info.identifier));
  EXPECT_EQ("p.xml", text(info.path));
  EXPECT_TRUE(info.version.isEmpty());
  EXPECT_EQ(0.0, info.width);
  // The children keep the order in which they were added, and b.png gets the same kind as a.html:
  // the extension is not looked at here.
  EXPECT_EQ((std::vector<std::string>{"a.html:70", "b.png:70"}), pathsAndKinds(info));
}

}  // namespace
}  // namespace scorm_reader_test
