// The ZIP store's package detection and typed package openers over
// packages laid down by Python's zipfile with the member names that mark
// them (and near misses), real documents of python3-docx and
// python3-openpyxl, and a Java archive made by zip.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "TestStreams.h"
#include "ZipStoreComponentSupport.h"

namespace zip_packages_test {

// A host whose data stream is a memory copy of a file that records the
// reads covering the first central directory record.
class RecordingHost final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit RecordingHost(const std::string& bytes) : CTestCounted(IID_IAssetAccess) {
    stream.bytes = bytes;
    // Finds the signature of the first central directory record. The position stays npos when
    // there is none, and then no read is counted.
    stream.directoryAt = bytes.find("PK\x01\x02");
  }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    *out = mode == 0 ? &stream : nullptr;
    // Mode 0 is the one mode served. The stream is a member of the host, so repeated calls hand
    // out the same stream with one shared position and one shared count.
    return mode == 0 ? kcomSuccess : kcomFailure;
  }

  class DirectoryReads final : public MemoryStream {
   public:
    int32 read(void* buffer, u64 count) override {
      if (count == 0) return kcomSuccess;
      u64 at = 0;
      getPos(&at);
      // Counts a read whose range [at, at + count) contains the record's first byte. With the
      // record at 100, 50 bytes read from 80 count, but 20 bytes from 80 end just before it and do
      // not. The position has to be fetched before the base class reads, as reading moves it.
      if (at <= directoryAt && directoryAt < at + count) ++reads;
      return MemoryStream::read(buffer, count);
    }
    size_t directoryAt = 0;
    // Grows over the stream's whole life and is not reset, so tests compare it with an earlier
    // value.
    int reads = 0;
  } stream;

 private:
  // The host lives on the test's stack, so losing its last reference must not delete it.
  void released(u32) override {}
};

class ZipPackages : public ZipStoreComponentTest {
 protected:
  // An archive holding an entry of each name, its text the name.
  void package(const std::string& file, const std::vector<std::string>& names) {
    std::string body;
    // The names are pasted into single-quoted Python strings and must hold no quote or backslash.
    // As each entry's data contains its own name, reading the wrong member shows up in the text.
    for (const std::string& name : names) body += "z.writestr('" + name + "', 'bytes of " + name + "')\n";
    // An empty list still gives an archive with one entry.
    ASSERT_TRUE(python(file, body.empty() ? "z.writestr('only.txt', 'x')\n" : body));
  }
  std::string memberText(tResultCode result, IAssetAccess* member) {
    // The failure text carries the result code, so a failed comparison shows why the member was
    // missing. Success with a null member counts as failure too.
    return result == kcomSuccess && member ? data(member) : "<failed " + std::to_string(result) + ">";
  }
  // The text's UTF-16 units, as the typed interfaces take names.
  static unsigned short* units(const CXString& text) {
    // The cast is there because the interfaces take a non-const pointer. The units belong to
    // `text`, which must stay alive and unchanged for as long as the pointer is in use.
    return const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated());
  }
  // The bytes that `unzip -p` gives of the member.
  std::string unzipped(const std::string& file, const std::string& name) {
    // unzip serves as an independent reader to compare the store with. It treats brackets, * and ?
    // in a member name as a pattern, so this helper suits plain names only. The output file is
    // overwritten by each call.
    if (!runIn(folder, "unzip -p '" + file + "' '" + name + "' > member.out")) return "<unzip failed>";
    return TestFolder::read(folder.path("member.out"));
  }
};

// A marker counts only with its exact case and at the archive's root, and the iWork document and
// SCORM kinds need both of their two names. The near misses take one of these conditions away and
// must be listed like ordinary archives.
TEST_F(ZipPackages, PackagesAreDeclinedAndNearMissesListed) {
  struct Case {
    const char* what;
    // Also the expected listing, in this order, when the archive is not declined.
    std::vector<std::string> names;
    int openJavaArchives;  // -1: not set
    bool declined;
  } cases[] = {
      {"Java archive, default option", {"META-INF/MANIFEST.MF", "a/B.class"}, -1, false},
      {"Java archive, option 1", {"META-INF/MANIFEST.MF", "a/B.class"}, 1, false},
      {"Java archive, option 0", {"META-INF/MANIFEST.MF", "a/B.class"}, 0, true},
      {"OpenDocument", {"mimetype", "META-INF/manifest.xml", "content.xml"}, -1, true},
      {"OPC", {"[Content_Types].xml", "word/document.xml"}, -1, true},
      {"CorelDRAW", {"content/riffData.cdr"}, -1, true},
      {"iWork presentation", {"index.apxl"}, -1, true},
      {"iWork document", {"buildVersionHistory.plist", "index.xml"}, -1, true},
      {"SCORM", {"imsmanifest.xml", "ims_xml.xsd"}, -1, true},
      {"index.xml alone", {"index.xml", "a.txt"}, -1, false},
      {"version history alone", {"buildVersionHistory.plist"}, -1, false},
      {"imsmanifest.xml alone", {"imsmanifest.xml", "a.txt"}, -1, false},
      {"manifest in lower case", {"meta-inf/manifest.xml"}, -1, false},
      {"marker inside a folder", {"sub/[Content_Types].xml"}, -1, false},
      {"plain archive", {"a.txt", "b/c.txt"}, -1, false},
  };
  for (const Case& c : cases) {
    package("p.zip", c.names);
    // The first case must stay first: it is the one that runs before the option has been set at
    // all. Later cases marked -1 run with the value 1 left by the end of the loop.
    if (c.openJavaArchives >= 0) options.setInteger(kzipOptionOpenJavaArchives, c.openJavaArchives);
    std::vector<std::string> listed;
    const tResultCode result = openParser("p.zip", &listed);
    if (c.declined) {
      EXPECT_EQ(kcomFailure, result) << c.what;
      CInterfacePtr<IAssetParser> parser;
      // openParser keeps its parser to itself, so the call is repeated here to see that a declined
      // archive leaves the out pointer null.
      as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->openAssetParser(host("p.zip"), &parser);
      EXPECT_FALSE(parser) << c.what;
    } else {
      EXPECT_EQ(kcomSuccess, result) << c.what;
      EXPECT_EQ(c.names, listed) << c.what;
    }
    // Undoes option 0, which would otherwise carry over into the cases that follow.
    options.setInteger(kzipOptionOpenJavaArchives, 1);
  }
}

TEST_F(ZipPackages, JarMadeByZipIsListedUnlessTheOptionSaysNo) {
  // The files are named one by one to fix their order in the archive, and -D keeps out directory
  // entries, so the listing is exactly these two paths.
  ASSERT_TRUE(
      runIn(folder,
            "mkdir META-INF app && echo 'Manifest-Version: 1.0' > META-INF/MANIFEST.MF && "
            "printf '\\312\\376\\272\\276' > app/Main.class && zip -q -D app.jar META-INF/MANIFEST.MF app/Main.class"));
  std::vector<std::string> listed;
  EXPECT_EQ(kcomSuccess, openParser("app.jar", &listed));
  EXPECT_EQ((std::vector<std::string>{"META-INF/MANIFEST.MF", "app/Main.class"}), listed);
  options.setInteger(kzipOptionOpenJavaArchives, 0);
  EXPECT_EQ(kcomFailure, openParser("app.jar"));
}

TEST_F(ZipPackages, OfficeDocumentsAreDeclinedWhileTheirPartsAreRead) {
  ASSERT_TRUE(pythonIn(folder,
                       "import docx, openpyxl\n"
                       "d = docx.Document()\nd.add_paragraph('Hello from a ZIP package')\nd.save('letter.docx')\n"
                       "w = openpyxl.Workbook()\nw.active['A1'] = 'cell'\nw.save('sheet.xlsx')\n"));
  const CInterfacePtr<IArchiveAssetStore> archives = as<IArchiveAssetStore>(IID_IArchiveAssetStore);
  struct Case {
    const char* file;
    const char* part;
  } cases[] = {{"letter.docx", "word/document.xml"}, {"sheet.xlsx", "xl/workbook.xml"}};
  for (const Case& c : cases) {
    // Declining concerns only the listing of the document as a folder of entries. The same file's
    // parts stay reachable by name through IArchiveAssetStore just below.
    EXPECT_EQ(kcomFailure, openParser(c.file)) << c.file;
    tAccessRef member;
    const CXString part(c.part);
    const tResultCode result = archives->getContainedAsset(host(c.file), units(part), &member);
    const std::string expected = unzipped(c.file, c.part);
    // Both parts are XML and so contain a "<". Without this check an empty output from unzip would
    // equal an empty member and prove nothing.
    EXPECT_NE(std::string::npos, expected.find("<")) << c.file;
    EXPECT_EQ(expected, memberText(result, member)) << c.file;
  }
}

TEST_F(ZipPackages, EachFixedMemberHasItsOperation) {
  // Must hold every name in the operations table further down; a name missing here makes its
  // operation fail on all.zip.
  const std::vector<std::string> fixed = {"content.xml",
                                          "styles.xml",
                                          "meta.xml",
                                          "META-INF/manifest.xml",
                                          "Thumbnails/thumbnail.png",
                                          "[Content_Types].xml",
                                          "_rels/.rels",
                                          "content/riffData.cdr",
                                          "metadata/thumbnails/thumbnail.bmp",
                                          "metadata/metadata.xml"};
  package("all.zip", fixed);
  const CInterfacePtr<IODFAssetStore> odf = as<IODFAssetStore>(IID_IODFAssetStore);
  const CInterfacePtr<IOPCAssetStore> opc = as<IOPCAssetStore>(IID_IOPCAssetStore);
  const CInterfacePtr<ICDRAssetStore> cdr = as<ICDRAssetStore>(IID_ICDRAssetStore);
  // One signature for methods of three different interfaces, so that a single loop can try them
  // all. The lambdas capture the interface pointers by reference, so the table must not outlive
  // them.
  typedef std::function<tResultCode(IAssetAccess*, IAssetAccess**)> tOperation;
  const std::vector<std::pair<const char*, tOperation>> operations = {
      {"content.xml", [&](IAssetAccess* h, IAssetAccess** m) { return odf->getContentAsset(h, m); }},
      {"styles.xml", [&](IAssetAccess* h, IAssetAccess** m) { return odf->getStylesAsset(h, m); }},
      {"meta.xml", [&](IAssetAccess* h, IAssetAccess** m) { return odf->getMetaAsset(h, m); }},
      {"META-INF/manifest.xml", [&](IAssetAccess* h, IAssetAccess** m) { return odf->getManifestAsset(h, m); }},
      {"Thumbnails/thumbnail.png", [&](IAssetAccess* h, IAssetAccess** m) { return odf->getThumbnailAsset(h, m); }},
      {"[Content_Types].xml", [&](IAssetAccess* h, IAssetAccess** m) { return opc->getContentTypesAsset(h, m); }},
      {"_rels/.rels", [&](IAssetAccess* h, IAssetAccess** m) { return opc->getRelationsAsset(h, m); }},
      {"content/riffData.cdr", [&](IAssetAccess* h, IAssetAccess** m) { return cdr->getContentAsset(h, m); }},
      {"metadata/thumbnails/thumbnail.bmp",
       [&](IAssetAccess* h, IAssetAccess** m) { return cdr->getThumbnailAsset(h, m); }},
      {"metadata/metadata.xml", [&](IAssetAccess* h, IAssetAccess** m) { return cdr->getMetadataAsset(h, m); }},
  };
  package("none.zip", {"other.txt"});
  folder.writeFile("text.zip", "not an archive at all, only text");
  for (const auto& [name, operation] : operations) {
    tAccessRef member;
    const tResultCode found = operation(host("all.zip"), &member);
    EXPECT_EQ("bytes of " + std::string(name), memberText(found, member)) << name;
    // Two ways to have no such member: a valid archive without it, and a file that is no archive.
    // Callers see the same kcomFailure and a null access for both.
    for (const char* missing : {"none.zip", "text.zip"}) {
      tAccessRef absent;
      EXPECT_EQ(kcomFailure, operation(host(missing), &absent)) << name << " in " << missing;
      EXPECT_FALSE(absent) << name << " in " << missing;
    }
  }
}

TEST_F(ZipPackages, ContainedAssetByEveryInterface) {
  package("pics.zip", {"Pictures/one.png", "mimetype"});
  folder.writeFile("text.zip", "not an archive at all, only text");
  const CInterfacePtr<IODFAssetStore> odf = as<IODFAssetStore>(IID_IODFAssetStore);
  const CInterfacePtr<IOPCAssetStore> opc = as<IOPCAssetStore>(IID_IOPCAssetStore);
  const CInterfacePtr<ICDRAssetStore> cdr = as<ICDRAssetStore>(IID_ICDRAssetStore);
  const CInterfacePtr<IArchiveAssetStore> archives = as<IArchiveAssetStore>(IID_IArchiveAssetStore);
  typedef std::function<tResultCode(IAssetAccess*, unsigned short*, IAssetAccess**)> tOperation;
  // All four interfaces offer the same lookup by path, and the loop holds them to the same
  // answers, so a change to one of them alone is noticed.
  const std::vector<std::pair<const char*, tOperation>> operations = {
      {"IODFAssetStore", [&](auto h, auto n, auto m) { return odf->getContainedAsset(h, n, m); }},
      {"IOPCAssetStore", [&](auto h, auto n, auto m) { return opc->getContainedAsset(h, n, m); }},
      {"ICDRAssetStore", [&](auto h, auto n, auto m) { return cdr->getContainedAsset(h, n, m); }},
      {"IArchiveAssetStore", [&](auto h, auto n, auto m) { return archives->getContainedAsset(h, n, m); }},
  };
  CXString picture("Pictures/one.png"), upper("PICTURES/ONE.PNG");
  for (const auto& [name, operation] : operations) {
    // Three separate references, so a member left from the successful call cannot be mistaken for
    // the result of a refused one.
    tAccessRef member, wrongCase, inText;
    const tResultCode found = operation(host("pics.zip"), units(picture), &member);
    EXPECT_EQ("bytes of Pictures/one.png", memberText(found, member)) << name;
    // Names are matched with their case: PICTURES/ONE.PNG does not find Pictures/one.png.
    EXPECT_EQ(kcomFailure, operation(host("pics.zip"), units(upper), &wrongCase)) << name;
    EXPECT_EQ(kcomFailure, operation(host("text.zip"), units(picture), &inText)) << name;
  }
  tAccessRef archive;
  // Opening the archive as a whole and opening it as an OpenDocument refuse plain text as well,
  // not just the lookups of single members.
  EXPECT_EQ(kcomFailure, archives->getArchiveAccess(host("text.zip"), &archive));
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kcomFailure, odf->openAssetParser(host("text.zip"), &parser));
}

// Each incomplete case leaves out one of the three required members, so a check that forgot one of
// them would let its case through.
TEST_F(ZipPackages, OpenDocumentParserNeedsManifestContentAndMeta) {
  const CInterfacePtr<IODFAssetStore> odf = as<IODFAssetStore>(IID_IODFAssetStore);
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool parsed;
  } cases[] = {
      {"complete", {"mimetype", "META-INF/manifest.xml", "content.xml", "meta.xml"}, true},
      {"without meta.xml", {"mimetype", "META-INF/manifest.xml", "content.xml"}, false},
      {"without content.xml", {"META-INF/manifest.xml", "meta.xml"}, false},
      {"without the manifest", {"content.xml", "meta.xml"}, false},
  };
  for (const Case& c : cases) {
    package("doc.odt", c.names);
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(c.parsed ? kcomSuccess : kcomFailure, odf->openAssetParser(host("doc.odt"), &parser)) << c.what;
    // The parser pointer is set exactly when the call succeeds.
    EXPECT_EQ(c.parsed, bool(parser)) << c.what;
    if (parser) {
      tAccessRef first;
      _GUID relation;
      // A parser that is handed out must also deliver at least one entry.
      EXPECT_EQ(kcomSuccess, parser->getNextRelatedAsset(&first, &relation)) << c.what;
    }
  }
  package("doc.odt", {"mimetype", "META-INF/manifest.xml", "content.xml"});
  // Without meta.xml the typed opener refuses this document, as the table showed, and the general
  // parser still declines it as OpenDocument. It does not fall back to listing it as a plain
  // archive.
  EXPECT_EQ(kcomFailure, openParser("doc.odt"));
}

TEST_F(ZipPackages, ArchiveAccessReadsTheDirectoryOnceForManyMembers) {
  package("three.zip", {"one.txt", "two.txt", "three.txt"});
  const CInterfacePtr<IArchiveAssetStore> archives = as<IArchiveAssetStore>(IID_IArchiveAssetStore);
  // Declared before the references to the archive, so it is destroyed after them; they may still
  // use the host while they are released.
  RecordingHost kept(TestFolder::read(folder.path("three.zip")));
  ASSERT_NE(std::string::npos, kept.stream.directoryAt);
  tAccessRef archive;
  ASSERT_EQ(kcomSuccess, archives->getArchiveAccess(&kept, &archive));
  const CInterfacePtr<IArchive> opened = archiveOf(archive);
  ASSERT_TRUE(opened);
  // Opening may touch the first record more than once, so the number is measured instead of
  // assumed, and the checks below are relative to it.
  const int onOpening = kept.stream.reads;
  EXPECT_GE(onOpening, 1);
  for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
    tAccessRef member;
    ASSERT_EQ(kcomSuccess, opened->getAccessByName(0, CXString(name), &member)) << name;
    EXPECT_EQ("bytes of " + std::string(name), data(member)) << name;
  }
  // Three members have been found and read by now, and none of it went back to the directory.
  EXPECT_EQ(onOpening, kept.stream.reads);

  // Without the kept archive, every member costs a directory read of its
  // own.
  RecordingHost each(TestFolder::read(folder.path("three.zip")));
  for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
    tAccessRef member;
    CXString text(name);
    ASSERT_EQ(kcomSuccess, archives->getContainedAsset(&each, units(text), &member));
  }
  // If opening costs 2 reads, the kept archive stays at 2 for all three members, while three
  // separate lookups cost 6. An equal count here also shows that getContainedAsset keeps nothing
  // from one call to the next.
  EXPECT_EQ(3 * onOpening, each.stream.reads);
}

}  // namespace zip_packages_test
