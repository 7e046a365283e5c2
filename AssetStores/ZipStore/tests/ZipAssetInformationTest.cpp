// The ZIP store's description of entries and archive files through the
// registry-made store's readAssetInformation: the fields of an entry, the
// compression rate, the guarded setter and steps that fail, the categories
// that mirror archives and folders, archive files that are packages, and
// bad input. Archives come from zip, Python's zipfile and a small writer of
// raw records (for sizes no compressor would give); the record is a
// recording double.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AssetAccessStub.h"
#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "RecordingZipInformation.h"
#include "TestStreams.h"
#include "ZipStoreComponentSupport.h"

namespace zip_asset_information_test {

// The almost unique ID as the formula gives it: h from 1, for each byte b
// (signed) t = h * 52 + b in 32-bit wrap-around arithmetic, h = t minus
// 1800000271 times t / 1800000271 truncated.
int referenceHash(const std::string& path) {
  int32_t h = 1;
  for (const char c : path) {
    const int32_t t = int32_t(uint32_t(h) * 52u + uint32_t(int32_t(static_cast<signed char>(c))));
    h = int32_t(int64_t(t) - int64_t(1800000271) * (t / 1800000271));
  }
  return h;
}

// A Python function that writes raw ZIP records: entries (path, method,
// stored size, size, flags, comment) with zero data, no compressor
// involved, dated 1 January 2020.
constexpr char kRawWriter[] =
    "def raw(name, entries):\n"
    "  local = b''; central = b''\n"
    "  for path, method, csize, usize, flags, comment in entries:\n"
    "    off = len(local); p = path.encode(); c = comment.encode()\n"
    "    local += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, flags, method, 0, 0x5021, 0, csize, usize, len(p), 0)"
    " + p + b'\\0' * csize\n"
    "    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, flags, method, 0, 0x5021, 0, csize, usize,"
    " len(p), 0, len(c), 0, 0, 0, off) + p + c\n"
    "  eocd = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries), len(central), len(local), 0)\n"
    "  open(name, 'wb').write(local + central + eocd)\n";

// A host over a copy of an archive file whose reads below the central
// directory fail once `failing` is set: entries are listed, but nothing
// that needs their local headers can be read.
class FailingHost final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit FailingHost(const std::string& bytes) : CTestCounted(IID_IAssetAccess) {
    stream.bytes = bytes;
    stream.directoryAt = bytes.find("PK\x01\x02");
  }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = &stream;
    return kcomSuccess;
  }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString("failing.zip").getNewUString(name) ? kcomSuccess : kcomFailure;
  }

  class Stream final : public MemoryStream {
   public:
    int32 read(void* buffer, u64 count) override {
      u64 at = 0;
      getPos(&at);
      if (failing && at < directoryAt) return int32(kcomFailure);
      return count == 0 ? int32(kcomSuccess) : MemoryStream::read(buffer, count);
    }
    size_t directoryAt = 0;
    bool failing = false;
  } stream;

 private:
  void released(u32) override {}
};

// A host that answers IAssetAccess2 with an original name other than its
// name in its container.
class RenamedHost final : public CAssetAccessStub, public IAssetAccess2 {
 public:
  explicit RenamedHost(IAssetAccess* file) : m_file(file) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IAssetAccess2) *out = static_cast<IAssetAccess2*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int mode, IDataStream** out) override { return m_file->getDataStream(mode, out); }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString("renamed.zip").getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode moveFrom(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode getAssetOriginalName(unsigned short** name) override {
    return CXString("Original.zip").getNewUString(name) ? kcomSuccess : kcomFailure;
  }

 private:
  CInterfacePtr<IAssetAccess> m_file;
};

class ZipAssetInformation : public ZipStoreComponentTest {
 protected:
  tResultCode describe(IAssetAccess* access, RecordingZipInformation* record) {
    return as<IAssetStore>(IID_IAssetStore)->readAssetInformation(access, record);
  }
  // The record of the entry `name` of the archive file `file`.
  void describeEntry(const std::string& file, const std::string& name, RecordingZipInformation* record) {
    const tAccessRef access = entry(file, name);
    ASSERT_TRUE(access) << name;
    EXPECT_EQ(kcomSuccess, describe(access, record)) << name;
  }
  bool raw(const std::string& script) { return pythonIn(folder, std::string(kRawWriter) + script); }
  static std::string sizeText(u64 bytes) {
    CXString text;
    EXPECT_EQ(1, CStringUtils::formatDataSize(nullptr, bytes, &text));
    return "text " + text.getUTF8String();
  }
};

TEST_F(ZipAssetInformation, FieldsOfAnEntry) {
  const std::string longPath = "a/rather/long/folder/path/that/goes/on/and/on/to/the/file.txt";
  ASSERT_TRUE(python("pack.zip",
                     "i = zipfile.ZipInfo('docs/img/a.png', (2021, 6, 7, 8, 9, 10))\n"
                     "i.comment = b'a comment'\n"
                     "i.compress_type = zipfile.ZIP_DEFLATED\n"
                     "z.writestr(i, 'x' * 4000)\n"
                     "z.writestr(zipfile.ZipInfo('abc', (2021, 1, 1, 0, 0, 0)), '')\n"
                     "z.writestr('" +
                         longPath + "', 'long')\n"));
  RecordingZipInformation record;
  describeEntry("pack.zip", "docs/img/a.png", &record);
  const tAccessRef access = entry("pack.zip", "docs/img/a.png");
  u32 created = 0, modified = 0;
  ASSERT_EQ(kcomSuccess, access->getAssetDates(&created, &modified));
  u64 compressed = 0, uncompressed = 0;
  ASSERT_EQ(kcomSuccess, part<IZipAssetAccess>(access, IID_IZipAssetAccess)->getSizes(&compressed, &uncompressed));
  ASSERT_LT(compressed, 1024u);
  struct Case {
    const _GUID& field;
    std::string value;
  } cases[] = {
      {g_fidAssetName, "text a.png"},
      {g_fidAlmostUniqueAssetID, "int " + std::to_string(referenceHash("docs/img/a.png"))},
      {g_fidAssetModificationID, "text " + CXString(unsigned(modified)).getUTF8String()},
      {g_fidAssetCreationDate, "date " + std::to_string(created)},
      {g_fidAssetModificationDate, "date " + std::to_string(modified)},
      {g_fidAssetDataSize64Bit, "int64 4000"},
      {g_fidAssetDataSize, "int 4000"},
      {g_fidAssetSizeCompressed, sizeText(compressed)},
      {g_fidComments, "text a comment"},
      {g_fidPasswordProtected, "bool 0"},
      {g_fidCategories, "int 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, record.value(c.field)) << CXString(c.field).getUTF8String();
  EXPECT_EQ(sizeText(1), sizeText(compressed));
  EXPECT_NE(std::string::npos, record.value(g_fidAssetModificationID).find("2021"));

  // An empty comment is set as empty text; the hash of "abc" is fixed, and
  // a long path's wraps into a negative value.
  RecordingZipInformation top, longOne;
  describeEntry("pack.zip", "abc", &top);
  EXPECT_EQ("text ", top.value(g_fidComments));
  EXPECT_EQ("int 408091", top.value(g_fidAlmostUniqueAssetID));
  EXPECT_EQ("real 100.00", top.value(g_fidAssetCompressionRate));
  describeEntry("pack.zip", longPath, &longOne);
  EXPECT_LT(referenceHash(longPath), 0);
  EXPECT_EQ("int " + std::to_string(referenceHash(longPath)), longOne.value(g_fidAlmostUniqueAssetID));
}

TEST_F(ZipAssetInformation, CompressionRate) {
  ASSERT_TRUE(
      raw("raw('rates.zip', [('quarter', 8, 25, 100, 0, ''), ('third', 8, 100, 300, 0, ''),"
          " ('empty', 0, 0, 0, 0, ''), ('grown', 8, 120, 100, 0, ''), ('half', 8, 50, 100, 0, '')])\n"));
  folder.writeFile("secret.txt", "the secret text of the stored entry");
  ASSERT_TRUE(runIn(folder, "zip -q -0 -P secret crypt.zip secret.txt"));
  struct Case {
    const char* file;
    const char* name;
    const char* rate;
  } cases[] = {
      {"rates.zip", "quarter", "real 75.00"}, {"rates.zip", "third", "real 66.67"},
      {"rates.zip", "empty", "real 100.00"},  {"rates.zip", "grown", "real 0.00"},
      {"rates.zip", "half", "real 50.00"},    {"crypt.zip", "secret.txt", "real 0.00"},
  };
  for (const Case& c : cases) {
    RecordingZipInformation record;
    describeEntry(c.file, c.name, &record);
    EXPECT_EQ(c.rate, record.value(g_fidAssetCompressionRate)) << c.name;
  }
  RecordingZipInformation crypted;
  describeEntry("crypt.zip", "secret.txt", &crypted);
  EXPECT_EQ("bool 1", crypted.value(g_fidPasswordProtected));
}

TEST_F(ZipAssetInformation, BigEntryGivesTheLowBitsInTheNarrowSize) {
  // A stored 5 GB entry as a sparse file: local header, a 5 GB hole, the
  // central record with its ZIP64 sizes and the ZIP64 end records.
  ASSERT_TRUE(
      pythonIn(folder,
               "size = 5 * 1024 ** 3\n"
               "p = b'big.bin'\n"
               "local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 0, 0, 0x5021, 0, 0xFFFFFFFF, 0xFFFFFFFF,"
               " len(p), 20) + p + struct.pack('<HHQQ', 1, 16, size, size)\n"
               "central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 0, 0, 0x5021, 0,"
               " 0xFFFFFFFF, 0xFFFFFFFF, len(p), 20, 0, 0, 0, 0, 0) + p + struct.pack('<HHQQ', 1, 16, size, size)\n"
               "f = open('big.zip', 'wb')\nf.write(local)\nf.seek(len(local) + size)\n"
               "at = f.tell()\nf.write(central)\nend = f.tell()\n"
               "f.write(struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, 1, 1, len(central), at))\n"
               "f.write(struct.pack('<IIQI', 0x07064b50, 0, end, 1))\n"
               "f.write(struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central), 0xFFFFFFFF, 0))\n"
               "f.close()\n"));
  RecordingZipInformation record, narrow(false);
  describeEntry("big.zip", "big.bin", &record);
  describeEntry("big.zip", "big.bin", &narrow);
  EXPECT_EQ("int64 5368709120", record.value(g_fidAssetDataSize64Bit));
  EXPECT_EQ("int 1073741824", record.value(g_fidAssetDataSize));
  EXPECT_EQ("real 0.00", record.value(g_fidAssetCompressionRate));
  // A record without IAssetInformation4 gets the 32-bit size only.
  EXPECT_FALSE(narrow.has(g_fidAssetDataSize64Bit));
  EXPECT_EQ("int 1073741824", narrow.value(g_fidAssetDataSize));
}

TEST_F(ZipAssetInformation, RefusedFieldsAndFailingStepsArePassedOver) {
  ASSERT_TRUE(python("pack.zip", "z.writestr('folder1/a.txt', 'alpha')\n"));
  RecordingZipInformation record;
  for (const _GUID& field : {g_fidAssetName, g_fidAssetModificationID, g_fidAssetSizeCompressed, g_fidComments})
    record.refuse(field);
  describeEntry("pack.zip", "folder1/a.txt", &record);
  for (const _GUID& field : {g_fidAssetName, g_fidAssetModificationID, g_fidAssetSizeCompressed, g_fidComments})
    EXPECT_FALSE(record.has(field)) << CXString(field).getUTF8String();
  for (const _GUID& field :
       {g_fidAlmostUniqueAssetID, g_fidAssetCreationDate, g_fidAssetModificationDate, g_fidAssetDataSize,
        g_fidAssetDataSize64Bit, g_fidAssetCompressionRate, g_fidPasswordProtected, g_fidCategories})
    EXPECT_TRUE(record.has(field)) << CXString(field).getUTF8String();

  // The host's stream fails below the directory once the entry is handed
  // out: dates, sizes and comment cannot be read, the rest still is.
  FailingHost failing(TestFolder::read(folder.path("pack.zip")));
  tAccessRef archive, access;
  ASSERT_EQ(kcomSuccess, createArchiveAccess(&store, &failing, &archive));
  ASSERT_EQ(kcomSuccess, archiveOf(archive)->getAccessByName(0, CXString("folder1/a.txt"), &access));
  failing.stream.failing = true;
  RecordingZipInformation partial;
  EXPECT_EQ(kcomSuccess, describe(access, &partial));
  uerResetError();
  for (const _GUID& field :
       {g_fidAssetModificationID, g_fidAssetCreationDate, g_fidAssetModificationDate, g_fidAssetDataSize,
        g_fidAssetDataSize64Bit, g_fidAssetCompressionRate, g_fidAssetSizeCompressed, g_fidComments})
    EXPECT_FALSE(partial.has(field)) << CXString(field).getUTF8String();
  EXPECT_EQ("text a.txt", partial.value(g_fidAssetName));
  EXPECT_EQ("int " + std::to_string(referenceHash("folder1/a.txt")), partial.value(g_fidAlmostUniqueAssetID));
  EXPECT_EQ("bool 0", partial.value(g_fidPasswordProtected));
  EXPECT_EQ("ZIP Archive:failing.zip:folder1", partial.category());
}

TEST_F(ZipAssetInformation, CategoriesMirrorArchivesAndFolders) {
  ASSERT_TRUE(python("inner.zip", "z.writestr('x/y.txt', 'inside')\n"));
  ASSERT_TRUE(python("outer.zip", "z.write('inner.zip', 'sub/inner.zip')\n"));
  ASSERT_TRUE(python("pack.zip",
                     "z.writestr('docs/img/a.png', 'picture')\nz.writestr('top.txt', 'top')\n"
                     "z.writestr('folder1/a.txt', 'a')\nz.writestr('folder1/b.txt', 'b')\n"));
  RecordingZipInformation record;
  const std::string root = "ZIP Archive";
  describeEntry("pack.zip", "docs/img/a.png", &record);
  EXPECT_EQ(root + ":pack.zip:docs:img", record.category());
  describeEntry("pack.zip", "top.txt", &record);
  EXPECT_EQ(root + ":pack.zip", record.category());
  ASSERT_EQ(kcomSuccess, describe(host("pack.zip"), &record));
  EXPECT_EQ(root + ":pack.zip", record.category());

  // An archive inside an archive: its whole path comes between the outer
  // archive's name and the entry's folders.
  const tAccessRef innerFile = entry("outer.zip", "sub/inner.zip");
  tAccessRef innerArchive, nested;
  ASSERT_EQ(kcomSuccess, createArchiveAccess(&store, innerFile, &innerArchive));
  ASSERT_EQ(kcomSuccess, archiveOf(innerArchive)->getAccessByName(0, CXString("x/y.txt"), &nested));
  ASSERT_EQ(kcomSuccess, describe(nested, &record));
  EXPECT_EQ(root + ":outer.zip:sub:inner.zip:x", record.category());

  // Two entries of one folder: the first adds the category, the second
  // finds it.
  RecordingZipInformation shared;
  describeEntry("pack.zip", "folder1/a.txt", &shared);
  describeEntry("pack.zip", "folder1/b.txt", &shared);
  EXPECT_EQ(std::vector<std::string>{root + ":pack.zip:folder1"}, shared.categories);
  EXPECT_EQ(1, shared.adds);
  EXPECT_EQ(2, shared.finds);

  // A record that cannot take categories gets every other field.
  RecordingZipInformation refusing, withoutList(true, false);
  refusing.refuse(g_fidCategories);
  for (RecordingZipInformation* without : {&refusing, &withoutList}) {
    describeEntry("pack.zip", "docs/img/a.png", without);
    EXPECT_EQ("<none>", without->category());
    EXPECT_EQ(0, without->adds + without->finds);
    EXPECT_EQ("text a.png", without->value(g_fidAssetName));
    EXPECT_TRUE(without->has(g_fidAssetDataSize));
  }

  // The host's original name, where it offers one.
  RenamedHost renamed(host("pack.zip"));
  tAccessRef renamedArchive, renamedEntry;
  ASSERT_EQ(kcomSuccess, createArchiveAccess(&store, &renamed, &renamedArchive));
  ASSERT_EQ(kcomSuccess, archiveOf(renamedArchive)->getAccessByName(0, CXString("top.txt"), &renamedEntry));
  RecordingZipInformation original;
  ASSERT_EQ(kcomSuccess, describe(renamedEntry, &original));
  EXPECT_EQ(root + ":Original.zip", original.category());
  RecordingZipInformation originalArchive;
  ASSERT_EQ(kcomSuccess, describe(&renamed, &originalArchive));
  EXPECT_EQ(root + ":Original.zip", originalArchive.category());
}

TEST_F(ZipAssetInformation, ArchiveFilesOfPackagesAndOtherAssets) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool categorised;
  } cases[] = {
      {"OpenDocument", {"mimetype", "META-INF/manifest.xml", "content.xml"}, false},
      {"OPC", {"[Content_Types].xml", "_rels/.rels", "word/document.xml"}, false},
      {"SCORM", {"imsmanifest.xml", "ims_xml.xsd"}, false},
      {"content types alone", {"[Content_Types].xml"}, true},
      {"imsmanifest.xml alone", {"imsmanifest.xml"}, true},
      {"CorelDRAW", {"content/riffData.cdr"}, true},
      {"Java archive", {"META-INF/MANIFEST.MF", "a/B.class"}, true},
      {"iWork document", {"buildVersionHistory.plist", "index.xml"}, true},
  };
  for (const Case& c : cases) {
    std::string body;
    for (const std::string& name : c.names) body += "z.writestr('" + name + "', 'x')\n";
    ASSERT_TRUE(python("package.zip", body));
    RecordingZipInformation record;
    EXPECT_EQ(kcomSuccess, describe(host("package.zip"), &record)) << c.what;
    EXPECT_EQ(c.categorised ? "ZIP Archive:package.zip" : "<none>", record.category()) << c.what;
    EXPECT_EQ(c.categorised ? 1u : 0u, record.values.size()) << c.what;
  }
  folder.writeFile("plain.txt", "just text");
  RecordingZipInformation nothing;
  EXPECT_EQ(kcomSuccess, describe(host("plain.txt"), &nothing));
  EXPECT_TRUE(nothing.values.empty());
  EXPECT_EQ(0, nothing.adds + nothing.finds);
  EXPECT_EQ(0u, lastError());
}

TEST_F(ZipAssetInformation, ArchiveWhoseDirectoryCannotBeReadGetsNothing) {
  ASSERT_TRUE(python("good.zip", "z.writestr('a.txt', 'alpha')\n"));
  const std::string good = TestFolder::read(folder.path("good.zip"));
  // The end record's directory offset points past the file.
  folder.writeFile("bad.zip", good.substr(0, good.size() - 6) + std::string("\xff\xff\xff\x7f\0\0", 6));
  RecordingZipInformation record;
  EXPECT_EQ(kcomSuccess, describe(host("bad.zip"), &record));
  EXPECT_TRUE(record.values.empty());
  EXPECT_EQ(0, record.adds + record.finds);
  uerResetError();
}

TEST_F(ZipAssetInformation, DamagedCentralRecordsLeaveTheArchiveUndescribed) {
  // Raw records with a damaged central record after a sound one: a name
  // length past the end of the directory, and ZIP64 sizes whose extra
  // block is cut short.
  ASSERT_TRUE(
      raw("raw('long.zip', [('sound.txt', 0, 4, 4, 0, ''), ('cut.txt', 0, 4, 4, 0, '')])\n"
          "b = bytearray(open('long.zip', 'rb').read())\n"
          "i = b.rfind(b'PK\\x01\\x02')\n"
          "struct.pack_into('<H', b, i + 28, 0x7000)\n"
          "open('long.zip', 'wb').write(b)\n"
          "raw('short64.zip', [('sound.txt', 0, 4, 4, 0, ''), ('big.txt', 0, 4, 4, 0, '')])\n"
          "b = bytearray(open('short64.zip', 'rb').read())\n"
          "i = b.rfind(b'PK\\x01\\x02')\n"
          "struct.pack_into('<II', b, i + 20, 0xFFFFFFFF, 0xFFFFFFFF)\n"
          "struct.pack_into('<H', b, i + 30, 8)\n"
          "n = struct.unpack_from('<H', b, i + 28)[0]\n"
          "b[i + 46 + n:i + 46 + n] = struct.pack('<HHI', 1, 8, 4)\n"
          "e = b.rfind(b'PK\\x05\\x06')\n"
          "struct.pack_into('<I', b, e + 12, struct.unpack_from('<I', b, e + 12)[0] + 8)\n"
          "open('short64.zip', 'wb').write(b)\n"));
  // The reader refuses such a directory as a whole, so no entry of it is
  // listed, and the archive file gets neither fields nor a category.
  for (const char* file : {"long.zip", "short64.zip"}) {
    tAccessRef archive;
    EXPECT_EQ(kcomFailure, createArchiveAccess(&store, host(file), &archive)) << file;
    RecordingZipInformation record;
    EXPECT_EQ(kcomSuccess, describe(host(file), &record)) << file;
    EXPECT_TRUE(record.values.empty()) << file;
    EXPECT_EQ(0, record.adds + record.finds) << file;
    uerResetError();
  }
}

TEST_F(ZipAssetInformation, ThreadsDescribingOneFolderAddItsCategoryOnce) {
  ASSERT_TRUE(python("many.zip", "for i in range(200):\n  z.writestr('shared/f%03d.txt' % i, 'x')\n"));
  constexpr int kThreads = 8;
  // Each thread describes its own entries through an archive object of its
  // own; the store and the record are shared.
  std::vector<std::vector<tAccessRef>> entries(kThreads);
  std::vector<tAccessRef> archives(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(kcomSuccess, createArchiveAccess(&store, host("many.zip"), &archives[t]));
    for (int i = t; i < 200; i += kThreads) {
      char name[32];
      std::snprintf(name, sizeof name, "shared/f%03d.txt", i);
      entries[t].emplace_back();
      ASSERT_EQ(kcomSuccess, archiveOf(archives[t])->getAccessByName(0, CXString(name), &entries[t].back()));
    }
  }
  RecordingZipInformation record;
  const CInterfacePtr<IAssetStore> zip = as<IAssetStore>(IID_IAssetStore);
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (const tAccessRef& access : entries[t])
        if (zip->readAssetInformation(access, &record) != kcomSuccess) ++failures;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(std::vector<std::string>{"ZIP Archive:many.zip:shared"}, record.categories);
  EXPECT_EQ(1, record.adds);
  EXPECT_EQ(200, record.finds);
}

}  // namespace zip_asset_information_test
