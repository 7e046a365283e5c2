// The TAR store component made by class ID through the component registry,
// driven as the asset-store manager drives it: its identity and fields,
// archives of each format listed as assets, an entry's bytes, names and
// dates, descriptions and categories, references saved and resolved, and
// broken or hostile archives, plain and gzip- or bzip2-compressed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CutShortAsset.h"
#include "DecodedStreamPool.h"
#include "FieldIdentifiers.h"
#include "IAssetRef.h"
#include "IFieldSupport.h"
#include "RecordingZipInformation.h"
#include "IPlugInModule.h"
#include "TarFilter.h"
#include "TarStore.h"
#include "TarStoreTestSupport.h"
#include "uStringUtils.h"

namespace tar_store_test {

typedef std::vector<std::string> tPaths;

class TarStoreComponent : public TarStoreTest {
 protected:
  // The folder "tree": a nested folder, a hidden file, an empty file and a
  // link.
  bool makeTree() {
    if (!runIn(folder, "mkdir -p tree/img/2009")) return false;
    folder.writeFile("tree/a.txt", "alpha");
    folder.writeFile("tree/img/2009/x.jpg", "jpeg bytes");
    folder.writeFile("tree/.hidden", "h");
    folder.writeFile("tree/empty.dat", "");
    return runIn(folder, "ln -s a.txt tree/link.txt");
  }
  std::string name(IAssetAccess* access) {
    unsigned short* units = nullptr;
    EXPECT_EQ(kcomSuccess, access->getNameInContainer(&units));
    return takeText(units);
  }
  // About 300 KB of lines that compress to several decoder pieces.
  static std::string bigText() {
    std::string big;
    for (int line = 0; big.size() < 300000; ++line) big += "line " + std::to_string(line * 7919 % 10007) + "\n";
    return big;
  }
  static CInterfacePtr<IFilter1> tarFilter() {
    CInterfacePtr<IFilter1> filter;
    EXPECT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CTarFilter::guid, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    return filter;
  }
  std::string extension(IAssetAccess* access) {
    unsigned short* units = nullptr;
    EXPECT_EQ(kcomSuccess, access->getFileNameExtension(&units));
    return takeText(units);
  }
};

TEST_F(TarStoreComponent, AnswersItsNameAndFields) {
  unsigned short* uiName = nullptr;
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(1, &uiName));
  EXPECT_EQ("TAR Store", takeText(uiName));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, as<IFieldSupport>(IID_IFieldSupport)->countFields(&count));
  EXPECT_EQ(8u, count);
  EXPECT_EQ(kcomNotImplemented, plugIn->showSetupDialog(nullptr));
}

// Every format GNU tar writes, each listing the regular files only, in
// archive order (GNU tar sorts the names it walks); packed as "./..." paths
// the way `tar -C tree .` writes them, "./" is taken off. (A V7 archive
// that begins with the folder "./" is no archive by its first header.)
TEST_F(TarStoreComponent, ListsTheRegularFilesOfEveryFormat) {
  ASSERT_TRUE(makeTree());
  const tPaths expected = {"a.txt", "empty.dat", "img/2009/x.jpg"};
  for (const char* format : {"ustar", "gnu", "pax", "v7", "oldgnu"}) {
    const std::string archive = std::string(format) + ".tar";
    ASSERT_TRUE(runIn(folder, std::string("tar --sort=name --format=") + format + " -cf " + archive +
                                  " -C tree .hidden a.txt empty.dat img link.txt"));
    EXPECT_EQ(expected, paths(archive)) << format;
  }
  ASSERT_TRUE(runIn(folder, "tar --sort=name -cf dot.tar -C tree ."));
  EXPECT_EQ(expected, paths("dot.tar"));
}

TEST_F(TarStoreComponent, ReadsLongPathsOfUstarGnuAndPax) {
  const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e');
  const std::string longName = std::string(150, 'n') + ".txt";
  ASSERT_TRUE(python("ustar.tar", "USTAR_FORMAT", "add('" + deep + "/a.txt', b'u')\n"));
  ASSERT_TRUE(python("gnu.tar", "GNU_FORMAT", "add('" + longName + "', b'g')\n"));
  ASSERT_TRUE(python("pax.tar", "PAX_FORMAT", "add('" + longName + "', b'p')\nadd('caf\\u00e9.txt', b'c')\n"));
  EXPECT_EQ(tPaths{deep + "/a.txt"}, paths("ustar.tar"));
  EXPECT_EQ(tPaths{longName}, paths("gnu.tar"));
  EXPECT_EQ((tPaths{longName, "caf\xC3\xA9.txt"}), paths("pax.tar"));
  EXPECT_EQ("g", data(entry("gnu.tar", longName)));
  EXPECT_EQ("caf\xC3\xA9.txt", name(entry("pax.tar", "caf\xC3\xA9.txt")));
}

TEST_F(TarStoreComponent, GivesAnEntrysBytesNamesAndDates) {
  ASSERT_TRUE(makeTree());
  ASSERT_TRUE(runIn(folder, "tar --mtime=@1234567890 -cf photos.tar -C tree a.txt empty.dat img/2009/x.jpg"));
  const tAccessRef jpeg = entry("photos.tar", "img/2009/x.jpg");
  ASSERT_TRUE(jpeg);
  EXPECT_EQ("jpeg bytes", data(jpeg));
  EXPECT_EQ("x.jpg", name(jpeg));
  EXPECT_EQ("jpg", extension(jpeg));
  for (const auto& [path, folder] : {std::pair{"img/2009/x.jpg", "img/2009"}, std::pair{"a.txt", ""}}) {
    unsigned short* units = nullptr;
    CInterfacePtr<IAssetFolderInAsset> place;
    const tAccessRef member = entry("photos.tar", path);
    ASSERT_EQ(kcomSuccess, member->QueryInterface(IID_IAssetFolderInAsset, reinterpret_cast<void**>(&place)));
    ASSERT_EQ(kcomSuccess, place->getFolderInHost(&units));
    EXPECT_EQ(folder, CXString(units).getUTF8String()) << path;
    uStringDispose(units);
  }
  EXPECT_EQ("", data(entry("photos.tar", "empty.dat")));
  EXPECT_EQ("dat", extension(entry("photos.tar", "empty.dat")));
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomNotImplemented, jpeg->getDataStream(1, &stream));
  EXPECT_FALSE(stream);

  unsigned hostCreated = 0, hostModified = 0, created = 0, modified = 0;
  ASSERT_EQ(kcomSuccess, host("photos.tar")->getAssetDates(&hostCreated, &hostModified));
  ASSERT_EQ(kcomSuccess, jpeg->getAssetDates(&created, &modified));
  EXPECT_EQ(hostCreated, created);
  EXPECT_EQ(1234567890u, modified);
  // A zero time in the header leaves the archive's own.
  ASSERT_TRUE(runIn(folder, "tar --mtime=@0 -cf zero.tar -C tree a.txt"));
  ASSERT_EQ(kcomSuccess, host("zero.tar")->getAssetDates(&hostCreated, &hostModified));
  ASSERT_EQ(kcomSuccess, entry("zero.tar", "a.txt")->getAssetDates(&created, &modified));
  EXPECT_EQ(hostModified, modified);
}

TEST_F(TarStoreComponent, KnowsTheSameEntryInTheSameArchive) {
  ASSERT_TRUE(makeTree());
  ASSERT_TRUE(runIn(folder, "tar -cf one.tar -C tree a.txt empty.dat && cp one.tar two.tar"));
  int same = -1;
  ASSERT_EQ(kcomSuccess, entry("one.tar", "a.txt")->isSameAsset(entry("one.tar", "a.txt"), &same));
  EXPECT_EQ(1, same);
  ASSERT_EQ(kcomSuccess, entry("one.tar", "a.txt")->isSameAsset(entry("one.tar", "empty.dat"), &same));
  EXPECT_EQ(0, same);
  ASSERT_EQ(kcomSuccess, entry("one.tar", "a.txt")->isSameAsset(entry("two.tar", "a.txt"), &same));
  EXPECT_EQ(0, same);
  ASSERT_EQ(kcomSuccess, entry("one.tar", "a.txt")->isSameAsset(host("one.tar"), &same));
  EXPECT_EQ(0, same);
}

TEST_F(TarStoreComponent, DescribesEntriesAndFilesThemUnderTheArchivesFolders) {
  ASSERT_TRUE(makeTree());
  ASSERT_TRUE(runIn(folder, "tar --mtime=@1234567890 -cf photos.tar -C tree a.txt img/2009/x.jpg"));
  const CInterfacePtr<IAssetStore> store = as<IAssetStore>(IID_IAssetStore);
  RecordingZipInformation jpeg;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(entry("photos.tar", "img/2009/x.jpg"), &jpeg));
  EXPECT_EQ("text x.jpg", jpeg.value(g_fidAssetName));
  EXPECT_EQ("int 10", jpeg.value(g_fidAssetDataSize));
  EXPECT_EQ("int64 10", jpeg.value(g_fidAssetDataSize64Bit));
  EXPECT_EQ("date 1234567890", jpeg.value(g_fidAssetModificationDate));
  EXPECT_EQ("TAR Archive:photos.tar:img:2009", jpeg.category());
  EXPECT_EQ("int " + std::to_string(tarPathHash("img/2009/x.jpg")), jpeg.value(g_fidAlmostUniqueAssetID));

  RecordingZipInformation top;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(entry("photos.tar", "a.txt"), &top));
  EXPECT_EQ("TAR Archive:photos.tar", top.category());
  // The archive file itself: its category only, the one its entries share.
  RecordingZipInformation archive;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(host("photos.tar"), &archive));
  EXPECT_EQ("TAR Archive:photos.tar", archive.category());
  EXPECT_FALSE(archive.has(g_fidAssetName));
  // Any other file: nothing.
  folder.writeFile("plain.txt", std::string(2000, 'p'));
  RecordingZipInformation plain;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(host("plain.txt"), &plain));
  EXPECT_TRUE(plain.values.empty());
}

// The path hash keeps to 32-bit arithmetic: the product wraps and the
// remainder keeps the dividend's sign (values worked out by hand and by a
// 32-bit two's-complement model in Python).
TEST(TarPathHash, KeepsTo32BitArithmetic) {
  const struct {
    std::string path;
    int32 hash;
  } cases[] = {
      {"", 1},
      {"a", 149},
      {"ab", 7846},
      {"\xFF", 51},
      {"abcdefgh", -1399268108},
      {"img/2009/x.jpg", -1039762361},
  };
  for (const auto& c : cases) EXPECT_EQ(c.hash, tarPathHash(c.path)) << c.path;
}

TEST_F(TarStoreComponent, ReferencesFindTheirEntryAgain) {
  ASSERT_TRUE(makeTree());
  ASSERT_TRUE(runIn(folder, "tar -cf photos.tar -C tree a.txt img/2009/x.jpg"));
  const tAccessRef jpeg = entry("photos.tar", "img/2009/x.jpg");
  CInterfacePtr<IAssetRef> ref;
  tAccessRef above;
  ASSERT_EQ(kcomSuccess, as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->createAssetRef(jpeg, &ref, &above));
  int same = 0;
  ASSERT_EQ(kcomSuccess, above->isSameAsset(host("photos.tar"), &same));
  EXPECT_EQ(1, same);
  _GUID store = {};
  ASSERT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&store));
  EXPECT_EQ(CLSID_TarStore, store);

  const CInterfacePtr<IDataStream> saved = memoryStream("");
  ASSERT_EQ(kcomSuccess, ref->saveToStream(saved));
  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, as<IAssetStore>(IID_IAssetStore)->createAssetRefFromStream(saved, &loaded));
  unsigned short* kind = nullptr;
  unsigned short* shown = nullptr;
  ASSERT_EQ(kcomSuccess, loaded->getDisplayString(&kind, &shown));
  EXPECT_EQ("TAR Archive", takeText(kind));
  EXPECT_EQ("img/2009/x.jpg", takeText(shown));
  tAccessRef found;
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, host("photos.tar"), &found));
  EXPECT_EQ("jpeg bytes", data(found));
  // The entry gone from a rewritten archive: nothing is found.
  ASSERT_TRUE(runIn(folder, "tar -cf photos.tar -C tree a.txt"));
  found = nullptr;
  EXPECT_EQ(kcomFailure, loaded->getAccess(0, host("photos.tar"), &found));
  EXPECT_FALSE(found);
  // Only entries of TAR archives get references.
  ref = nullptr;
  above = nullptr;
  EXPECT_EQ(kcomFailure,
            as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->createAssetRef(host("photos.tar"), &ref, &above));
}

// The one file of a compressed file is found again by its name, and decoded
// only when it is read: a reference to it finds it in the file cut short
// since (the duplicate checks of cataloging resolve the references of
// every record of the same name), and the read then fails, with the size.
TEST_F(TarStoreComponent, ReferencesFindACompressedFilesOneFileByItsName) {
  const std::string big = bigText();
  folder.writeFile("notes.txt", big);
  ASSERT_TRUE(runIn(folder, "gzip -k notes.txt && bzip2 -k notes.txt"));
  for (const char* file : {"notes.txt.gz", "notes.txt.bz2"}) {
    CInterfacePtr<IAssetRef> ref;
    tAccessRef above;
    ASSERT_EQ(kcomSuccess,
              as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->createAssetRef(entry(file, "notes.txt"), &ref, &above));
    tAccessRef found;
    ASSERT_EQ(kcomSuccess, ref->getAccess(0, host(file), &found)) << file;
    EXPECT_EQ(big, data(found)) << file;
    const CInterfacePtr<ITarAssetAccess> sized = part<ITarAssetAccess>(found, IID_ITarAssetAccess);
    u64 size = 0;
    ASSERT_EQ(kcomSuccess, sized->getStreamSize(&size)) << file;
    EXPECT_EQ(big.size(), size) << file;

    folder.writeFile(file, readFile(file).substr(0, readFile(file).size() / 2));
    found = nullptr;
    ASSERT_EQ(kcomSuccess, ref->getAccess(0, host(file), &found)) << file;
    EXPECT_EQ("<no data>", data(found)) << file;
    EXPECT_NE(kcomSuccess, part<ITarAssetAccess>(found, IID_ITarAssetAccess)->getStreamSize(&size)) << file;
    uerResetError();
  }
}

// A reference to a compressed file's one file, resolved again once the
// pool has let the file's stream go (as the duplicate check resolves the
// reference of every record of a name), tells it from an archive without
// decoding its first block again: it reads fewer compressed bytes than the
// first resolution of a copy of the same bytes. An archive's member is
// found by decoding, as before.
TEST_F(TarStoreComponent, ReferencesResolvedAgainNeedNoDecodingToTellTheirKind) {
  ASSERT_TRUE(makeTree());
  folder.writeFile("tree/big.txt", bigText());
  ASSERT_TRUE(runIn(folder,
                    "tar -czf big.tar.gz -C tree big.txt a.txt && cp tree/big.txt big && "
                    "gzip -k big && bzip2 -k big && mkdir copy && cp big.gz big.bz2 big.tar.gz copy/"));
  std::vector<std::string> others;
  for (size_t n = 0; n <= CDecodedStreamPool::kMostKept; ++n) {
    others.push_back("other" + std::to_string(n));
    folder.writeFile(others.back(), "other " + std::to_string(n));
    ASSERT_TRUE(runIn(folder, "gzip " + others.back()));
  }
  // The plug-in's pool lets go of every stream it kept before.
  const auto fillPool = [&] {
    for (const std::string& other : others) EXPECT_EQ(1u, paths(other + ".gz").size()) << other;
  };
  const struct {
    const char* file;
    const char* path;
    bool oneFile;
  } cases[] = {{"big.gz", "big", true}, {"big.bz2", "big", true}, {"big.tar.gz", "a.txt", false}};
  for (const auto& c : cases) {
    CInterfacePtr<IAssetRef> ref;
    tAccessRef above;
    ASSERT_EQ(kcomSuccess,
              as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->createAssetRef(entry(c.file, c.path), &ref, &above));
    const auto bytesResolving = [&](const std::string& file) -> u64 {
      fillPool();
      CCutShortAsset asset(host(file), kUnboundedReads, true);
      {
        tAccessRef found;
        EXPECT_EQ(kcomSuccess, ref->getAccess(0, &asset, &found)) << file;
        EXPECT_EQ(c.path, found ? pathOf(found) : "") << file;
      }
      const u64 read = asset.bytesRead();
      // The streams kept over the asset's go before it does.
      fillPool();
      return read;
    };
    const u64 answered = bytesResolving(c.file);
    const u64 decoded = bytesResolving("copy/" + std::string(c.file));
    EXPECT_EQ(c.oneFile, answered < decoded) << c.file << ": " << answered << " and " << decoded;
  }
}

// Broken and hostile archives, written byte by byte: what is listed, or
// "<refused>" when the file is not opened as an archive.
TEST_F(TarStoreComponent, ListsWhatIsSoundInBrokenArchives) {
  ASSERT_TRUE(python("good.tar", "GNU_FORMAT", "add('one.txt', b'1' * 700)\nadd('two.txt', b'2')\n"));
  const std::string good = readFile("good.tar");
  const auto patched = [&](size_t at, const std::string& bytes, bool fixChecksum) {
    std::string archive = good;
    archive.replace(at, bytes.size(), bytes);
    if (fixChecksum) {
      const size_t block = at / 512 * 512;
      unsigned sum = 256;
      for (size_t i = block; i < block + 512; ++i)
        if (i < block + 148 || i >= block + 156) sum += static_cast<unsigned char>(archive[i]);
      char field[8];
      std::snprintf(field, sizeof field, "%06o", sum);
      archive.replace(block + 148, 8, std::string(field, 7) + " ");
    }
    return archive;
  };
  const size_t second = 512 + 1024;  // the header of two.txt
  const struct {
    const char* what;
    std::string bytes;
    tPaths listed;
  } cases[] = {
      {"sound", good, {"one.txt", "two.txt"}},
      {"512 bytes only", good.substr(0, 512), {"<refused>"}},
      {"first checksum wrong", patched(148, "0000001", false), {"<refused>"}},
      {"second checksum wrong", patched(second + 148, "0000001", false), {"one.txt"}},
      {"second size past the end", patched(second + 124, "77777777777", true), {"one.txt"}},
      {"negative base-256 size", patched(second + 124, "\xFF\xFF\xFF\xFF", true), {"one.txt"}},
      {"base-256 size", patched(second + 124, std::string("\x80\0\0\0\0\0\0\0\0\0\0\x01", 12), true),
       {"one.txt", "two.txt"}},
      {"cut inside the first entry's data", good.substr(0, 1000), {}},
      {"cut inside the second header", good.substr(0, second + 200), {"one.txt"}},
      {"dot-dot component", patched(second, std::string("a/../../two.txt\0", 16), true), {"one.txt"}},
      {"absolute path", patched(second, std::string("/etc/two.txt\0", 13), true), {"one.txt", "etc/two.txt"}},
      {"GNU access time where ustar has its prefix", patched(second + 345, "14513312341", true),
       {"one.txt", "two.txt"}},
      {"folder entry", patched(second + 156, "5", true), {"one.txt"}},
      {"symbolic link", patched(second + 156, "2", true), {"one.txt"}},
      {"zero blocks between", patched(second, std::string(512, '\0'), false), {"one.txt"}},
  };
  for (const auto& c : cases) {
    folder.writeFile("broken.tar", c.bytes);
    EXPECT_EQ(c.listed, paths("broken.tar")) << c.what;
  }
}

TEST_F(TarStoreComponent, RecognisesArchivesByTheirFirstHeader) {
  // V7 headers have no magic: a file type flag other than a plain file's
  // makes the block no archive, NUL makes it one.
  ASSERT_TRUE(python("v7.tar", "GNU_FORMAT", "add('a.txt', b'a')\n"));
  std::string v7 = readFile("v7.tar");
  v7.replace(257, 8, std::string(8, '\0'));
  const auto withType = [&](char type) {
    std::string archive = v7;
    archive[156] = type;
    unsigned sum = 256;
    for (size_t i = 0; i < 512; ++i)
      if (i < 148 || i >= 156) sum += static_cast<unsigned char>(archive[i]);
    char field[8];
    std::snprintf(field, sizeof field, "%06o", sum);
    archive.replace(148, 8, std::string(field, 7) + " ");
    return archive;
  };
  folder.writeFile("nul.tar", withType('\0'));
  folder.writeFile("folder.tar", withType('5'));
  EXPECT_EQ(tPaths{"a.txt"}, paths("nul.tar"));
  EXPECT_EQ(tPaths{"<refused>"}, paths("folder.tar"));
  // Compressed, the first header is that of the decoded archive; compressed
  // bytes that are no archive are one file, named as gzip kept the name or
  // after the compressed file.
  ASSERT_TRUE(runIn(folder, "cp v7.tar plain.tar && gzip -k plain.tar && bzip2 -k -9 plain.tar && xz -k plain.tar"));
  EXPECT_EQ(tPaths{"a.txt"}, paths("plain.tar.gz"));
  EXPECT_EQ(tPaths{"a.txt"}, paths("plain.tar.bz2"));
  EXPECT_EQ(tPaths{"a.txt"}, paths("plain.tar.xz"));
  ASSERT_TRUE(runIn(folder, "cp folder.tar other.tar && gzip other.tar && head -c 4000 /dev/zero | bzip2 > zero.bz2"));
  EXPECT_EQ(tPaths{"other.tar"}, paths("other.tar.gz"));
  EXPECT_EQ(tPaths{"zero"}, paths("zero.bz2"));
  EXPECT_EQ(std::string(4000, '\0'), data(entry("zero.bz2", "zero")));
}

// A gzip, bzip2 or xz file that holds no archive holds one file: its decoded
// bytes, named after the name gzip keeps (never a path out of the folder),
// else after the compressed file; damaged or cut short, it holds none.
TEST_F(TarStoreComponent, ListsTheOneFileOfACompressedFile) {
  folder.writeFile("notes.txt", "the notes");
  ASSERT_TRUE(runIn(folder, "gzip -k notes.txt && mv notes.txt.gz kept.gz && gzip -n -k notes.txt && "
                            "bzip2 -k notes.txt && xz -k notes.txt"));
  const struct {
    const char* file;
    tPaths listed;
  } cases[] = {{"kept.gz", {"notes.txt"}},
               {"notes.txt.gz", {"notes.txt"}},
               {"notes.txt.bz2", {"notes.txt"}},
               {"notes.txt.xz", {"notes.txt"}}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.listed, paths(c.file)) << c.file;
    EXPECT_EQ("the notes", data(entry(c.file, c.listed.front()))) << c.file;
  }
  // A stored name with folders counts by its last part.
  ASSERT_TRUE(runIn(folder, "python3 -c \"import gzip; f = open('up.gz', 'wb'); "
                            "g = gzip.GzipFile('../../etc/passwd', 'wb', fileobj=f); g.write(b'x'); g.close(); f.close()\""));
  EXPECT_EQ(tPaths{"passwd"}, paths("up.gz"));
  for (const char* file : {"notes.txt.gz", "notes.txt.xz"}) {
    const std::string cut = std::string("cut-") + file;
    folder.writeFile(cut, readFile(file).substr(0, readFile(file).size() - 6));
    EXPECT_EQ(tPaths{"<refused>"}, paths(cut)) << file;
  }
}

// A member shorter than a block is followed in its archive by the next
// member's header, which a window of the member's window would read: no
// such member is an archive to the filter, plain or compressed outside.
TEST_F(TarStoreComponent, MembersShorterThanABlockAreNoArchives) {
  ASSERT_TRUE(makeTree());
  ASSERT_TRUE(runIn(folder, "tar -cf plain.tar -C tree a.txt empty.dat img && gzip -k plain.tar"));
  const CInterfacePtr<IFilter1> filter = tarFilter();
  ASSERT_TRUE(filter);
  for (const char* archive : {"plain.tar", "plain.tar.gz"}) {
    std::vector<tAccessRef> members;
    ASSERT_EQ(kcomSuccess, entries(archive, &members)) << archive;
    ASSERT_EQ(3u, members.size()) << archive;
    for (const tAccessRef& member : members) {
      for (unsigned format = 0; format < CTarFilter::kFormatCount; ++format) {
        RecordingZipInformation information;
        EXPECT_NE(kcomSuccess, filter->readAssetInformation(member, format, &information))
            << archive << ": " << name(member) << " as " << format;
        uerResetError();
      }
    }
  }
}

// The filter beside the store: each format by its bytes alone, whatever the
// name says, the number of files and their decoded size, and a read problem
// for an archive cut short.
TEST_F(TarStoreComponent, TheFilterTellsEachFormatItsFilesAndSize) {
  ASSERT_TRUE(makeTree());
  ASSERT_TRUE(runIn(folder, "tar -cf plain.tar -C tree a.txt img && cp plain.tar x && gzip -k x && mv x.gz gz.tar && "
                            "bzip2 -k x && mv x.bz2 bz.tar && xz -k x && mv x.xz xz.tar && "
                            "printf 'some text' > t && gzip -k t && bzip2 -k t && xz -k t"));
  folder.writeFile("cut.tar", readFile("plain.tar").substr(0, 1300));
  folder.writeFile("other.tar", "not an archive at all, though named as one");
  const CInterfacePtr<IFilter1> filter = tarFilter();
  ASSERT_TRUE(filter);
  const struct {
    const char* file;
    unsigned format;
    const char* entries;
    const char* size;
    bool problem;
  } cases[] = {
      {"plain.tar", CTarFilter::kTar, "int 2", "int64 15", false},
      {"gz.tar", CTarFilter::kTarGZip, "int 2", "int64 15", false},
      {"bz.tar", CTarFilter::kTarBZip2, "int 2", "int64 15", false},
      {"xz.tar", CTarFilter::kTarXZ, "int 2", "int64 15", false},
      {"t.gz", CTarFilter::kGZip, "int 1", "int64 9", false},
      {"t.bz2", CTarFilter::kBZip2, "int 1", "int64 9", false},
      {"t.xz", CTarFilter::kXZ, "int 1", "int64 9", false},
      // Cut inside the second header: a.txt is whole, the rest is lost.
      {"cut.tar", CTarFilter::kTar, "int 1", "int64 5", true},
      {"other.tar", CTarFilter::kFormatCount, "<unset>", "<unset>", false},
  };
  for (const auto& c : cases) {
    for (unsigned format = 0; format < CTarFilter::kFormatCount; ++format) {
      RecordingZipInformation information;
      const tResultCode result = filter->readAssetInformation(host(c.file), format, &information);
      uerResetError();
      if (format != c.format) {
        EXPECT_NE(kcomSuccess, result) << c.file << " as " << format;
        continue;
      }
      ASSERT_EQ(kcomSuccess, result) << c.file;
      EXPECT_TRUE(information.has(g_fidFileFormat)) << c.file;
      EXPECT_EQ(c.entries, information.value(g_fidNumberOfEntries)) << c.file;
      EXPECT_EQ(c.size, information.value(g_fidAssetSizeDecompressed)) << c.file;
      EXPECT_EQ(c.problem, information.has(g_fidReadProblems)) << c.file;
    }
  }
}

// Archives written by tar's gzip and bzip2 options list and read like plain
// ones, a file of many decoded blocks included; cut short or damaged, they
// are refused rather than listed in part.
TEST_F(TarStoreComponent, ListsAndReadsCompressedArchives) {
  ASSERT_TRUE(makeTree());
  const std::string big = bigText();
  folder.writeFile("tree/big.txt", big);
  const tPaths expected = {"a.txt", "big.txt", "empty.dat", "img/2009/x.jpg"};
  for (const char* options : {"czf", "cjf", "cJf"}) {
    const std::string archive = std::string(options) + ".tar";
    ASSERT_TRUE(runIn(folder, std::string("tar --sort=name -") + options + " " + archive +
                                  " -C tree .hidden a.txt big.txt empty.dat img link.txt"));
    EXPECT_EQ(expected, paths(archive)) << options;
    EXPECT_EQ("jpeg bytes", data(entry(archive, "img/2009/x.jpg"))) << options;
    EXPECT_EQ(big, data(entry(archive, "big.txt"))) << options;
    EXPECT_EQ("", data(entry(archive, "empty.dat"))) << options;
    RecordingZipInformation information;
    ASSERT_EQ(kcomSuccess, as<IAssetStore>(IID_IAssetStore)->readAssetInformation(host(archive), &information));
    EXPECT_EQ("TAR Archive:" + archive, information.category()) << options;
    // A saved reference finds its entry in the compressed archive again.
    CInterfacePtr<IAssetRef> ref;
    tAccessRef above;
    ASSERT_EQ(kcomSuccess,
              as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->createAssetRef(entry(archive, "big.txt"), &ref, &above));
    const CInterfacePtr<IDataStream> saved = memoryStream("");
    ASSERT_EQ(kcomSuccess, ref->saveToStream(saved));
    CInterfacePtr<IAssetRef> loaded;
    ASSERT_EQ(kcomSuccess, as<IAssetStore>(IID_IAssetStore)->createAssetRefFromStream(saved, &loaded));
    tAccessRef found;
    ASSERT_EQ(kcomSuccess, loaded->getAccess(0, host(archive), &found));
    EXPECT_EQ(big, data(found)) << options;

    const std::string cut = std::string("cut-") + archive;
    folder.writeFile(cut, readFile(archive).substr(0, readFile(archive).size() / 2));
    EXPECT_EQ(tPaths{"<refused>"}, paths(cut)) << options;
    // Behind the signatures, bytes the decoders reject (a deflate block of
    // the reserved type, a bzip2 block whose check fails); and bytes in the
    // middle that decode to others, which the gzip trailer's or the bzip2
    // block's check finds.
    std::string damaged = readFile(archive);
    damaged.replace(10, 64, std::string(64, '\xFF'));
    folder.writeFile("damaged-" + archive, damaged);
    EXPECT_EQ(tPaths{"<refused>"}, paths("damaged-" + archive)) << options;
    std::string flipped = readFile(archive);
    for (size_t at = flipped.size() / 3; at < flipped.size() / 3 + 64; ++at) flipped[at] = char(~flipped[at]);
    folder.writeFile("flipped-" + archive, flipped);
    EXPECT_EQ(tPaths{"<refused>"}, paths("flipped-" + archive)) << options;
  }
}

// A compressed file or archive is decoded once for all the manager asks of
// it in a row: the filter asked about every format of its table, then the
// store's listing with the reads of the files it holds. Three of those
// reads look at the compressed bytes (the two formats the compression
// allows, and the listing), each reading them whole to know them, and one
// decodes them; decoding them in each would read them six times. A file
// known by its path is known without a read: only the decoder reads it
// whole. Beside that only header bytes are read again (signatures, a gzip
// header's length once and its name twice, through windows of 4 KiB).
TEST_F(TarStoreComponent, DecodesACompressedFileOnceForAllAskedOfIt) {
  ASSERT_TRUE(makeTree());
  const std::string big = bigText();
  folder.writeFile("tree/big.txt", big);
  ASSERT_TRUE(runIn(folder, "tar -cf big.tar -C tree big.txt a.txt && cp tree/big.txt big && "
                            "for f in big big.tar; do gzip -k $f && bzip2 -k $f && xz -k $f; done"));
  const struct {
    const char* file;
    unsigned format;
    tPaths paths;
    // Known by its file's path: found again without a read, so its bytes
    // are read whole once, by the decoder.
    bool asFile;
  } cases[] = {
      {"big.gz", CTarFilter::kGZip, {"big"}, false},
      {"big.bz2", CTarFilter::kBZip2, {"big"}, false},
      {"big.xz", CTarFilter::kXZ, {"big"}, false},
      {"big.tar.gz", CTarFilter::kTarGZip, {"big.txt", "a.txt"}, false},
      {"big.tar.bz2", CTarFilter::kTarBZip2, {"big.txt", "a.txt"}, false},
      {"big.tar.xz", CTarFilter::kTarXZ, {"big.txt", "a.txt"}, false},
      {"big.bz2", CTarFilter::kBZip2, {"big"}, true},
      {"big.tar.gz", CTarFilter::kTarGZip, {"big.txt", "a.txt"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asFile ? "as a file" : "by its bytes");
    CCutShortAsset asset(host(c.file), kUnboundedReads, c.asFile);
    // Released first, the filter lets go of the streams it decoded, which
    // read the asset's streams.
    const CInterfacePtr<IFilter1> filter = tarFilter();
    ASSERT_TRUE(filter);
    for (unsigned format = 0; format < CTarFilter::kFormatCount; ++format) {
      RecordingZipInformation information;
      const tResultCode result = filter->readAssetInformation(&asset, format, &information);
      uerResetError();
      EXPECT_EQ(format == c.format, result == kcomSuccess) << c.file << " as " << format;
      if (format == c.format) {
        EXPECT_EQ("int " + std::to_string(c.paths.size()), information.value(g_fidNumberOfEntries)) << c.file;
      }
    }
    CInterfacePtr<IAssetParser> parser;
    ASSERT_EQ(kcomSuccess, as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->openAssetParser(&asset, &parser));
    tPaths paths;
    tAccessRef entry;
    _GUID relation = {};
    while (parser->getNextRelatedAsset(&entry, &relation) == kcomSuccess) {
      paths.push_back(pathOf(entry));
      EXPECT_EQ(paths.back() == "a.txt" ? std::string("alpha") : big, data(entry)) << c.file;
      entry = nullptr;
    }
    parser = nullptr;
    EXPECT_EQ(c.paths, paths) << c.file;
    EXPECT_LE(asset.bytesRead(), (c.asFile ? 1 : 4) * readFile(c.file).size() + 3 * 4096 + 256) << c.file;
  }
}

// The pool finds a stream for the same bytes only, as often as it is
// asked, and keeps the latest few, those found lately among them.
TEST(DecodedStreamPool, FindsAStreamForTheSameBytesAndKeepsTheLatest) {
  CDecodedStreamPool pool;
  const auto keyOf = [](const std::string& bytes) {
    CDecodedStreamPool::tKey key;
    EXPECT_TRUE(CDecodedStreamPool::keyOf(nullptr, memoryStream(bytes), &key));
    return key;
  };
  const auto same = [](const CInterfacePtr<IDataStream>& found, const CInterfacePtr<IDataStream>& kept) {
    return found.operator IDataStream*() == kept.operator IDataStream*();
  };
  const std::string bytes(100000, 'x');
  std::string middle = bytes;
  middle[50000] = 'y';
  const CInterfacePtr<IDataStream> decoded = memoryStream("decoded");
  pool.keep(keyOf(bytes), decoded);
  EXPECT_FALSE(pool.find(keyOf(middle)));
  EXPECT_FALSE(pool.find(keyOf(bytes + "x")));
  EXPECT_TRUE(same(pool.find(keyOf(bytes)), decoded));
  EXPECT_TRUE(same(pool.find(keyOf(bytes)), decoded));

  // Filled up with other streams, the one found lately stays longest.
  std::vector<CInterfacePtr<IDataStream>> kept;
  for (size_t n = 0; n < CDecodedStreamPool::kMostKept; ++n) {
    kept.push_back(memoryStream(std::to_string(n)));
    pool.keep(keyOf(std::to_string(n)), kept.back());
    if (n == 0) {
      EXPECT_TRUE(same(pool.find(keyOf(bytes)), decoded));
    }
  }
  EXPECT_FALSE(pool.find(keyOf("0")));
  EXPECT_TRUE(same(pool.find(keyOf(bytes)), decoded));
  EXPECT_TRUE(same(pool.find(keyOf("1")), kept[1]));
  pool.clear();
  EXPECT_FALSE(pool.find(keyOf(bytes)));
}

// What one file decoded serves another only when their compressed bytes
// are the same: a copy of an archive damaged in its middle (of the same
// size, start and trailer) read right after the archive is decoded anew,
// and refused as before.
TEST_F(TarStoreComponent, DecodesADamagedCopyAnewAfterItsOriginal) {
  ASSERT_TRUE(makeTree());
  folder.writeFile("tree/big.txt", bigText());
  const CInterfacePtr<IFilter1> filter = tarFilter();
  ASSERT_TRUE(filter);
  for (const char* options : {"czf", "cjf"}) {
    const std::string archive = std::string(options) + ".tar";
    ASSERT_TRUE(runIn(folder, std::string("tar -") + options + " " + archive + " -C tree a.txt big.txt"));
    std::string flipped = readFile(archive);
    for (size_t at = flipped.size() / 3; at < flipped.size() / 3 + 64; ++at) flipped[at] = char(~flipped[at]);
    folder.writeFile("flipped-" + archive, flipped);
    const unsigned format = options == std::string("czf") ? CTarFilter::kTarGZip : CTarFilter::kTarBZip2;
    RecordingZipInformation sound;
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(host(archive), format, &sound)) << options;
    EXPECT_FALSE(sound.has(g_fidReadProblems)) << options;
    EXPECT_EQ(tPaths{"<refused>"}, paths("flipped-" + archive)) << options;
    // The filter's read of the copy, after the archive's again: not of the
    // format (a bzip2 block whose check fails hides the first header), or
    // a read problem.
    RecordingZipInformation again, damaged;
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(host(archive), format, &again)) << options;
    const tResultCode result = filter->readAssetInformation(host("flipped-" + archive), format, &damaged);
    uerResetError();
    EXPECT_TRUE(result != kcomSuccess || damaged.has(g_fidReadProblems)) << options;
  }
}

// A file known by its identity is another file once rewritten: rewritten
// in place to the same size (a later modification time its only other
// mark), it is decoded anew, not served what the old bytes decoded to.
TEST_F(TarStoreComponent, DecodesAFileRewrittenInPlaceAnew) {
  folder.writeFile("a", std::string(5000, 'a'));
  folder.writeFile("b", std::string(5000, 'b'));
  ASSERT_TRUE(runIn(folder, "gzip -n a b"));
  ASSERT_EQ(readFile("a.gz").size(), readFile("b.gz").size());
  const CInterfacePtr<IFilter1> filter = tarFilter();
  ASSERT_TRUE(filter);
  for (const char* text : {"a", "b"}) {
    SCOPED_TRACE(text);
    folder.writeFile("text.gz", readFile(std::string(text) + ".gz"));
    const std::string when = text == std::string("a") ? "@1700000000" : "@1700000060";
    ASSERT_TRUE(runIn(folder, "touch -d " + when + " text.gz"));
    RecordingZipInformation information;
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(host("text.gz"), CTarFilter::kGZip, &information));
    std::vector<tAccessRef> found;
    ASSERT_EQ(kcomSuccess, entries("text.gz", &found));
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(std::string(5000, *text), data(found[0]));
  }
}

TEST_F(TarStoreComponent, DecodesPathsWithTheConfiguredEncoding) {
  ASSERT_TRUE(python("latin.tar", "GNU_FORMAT", "t.encoding = 'latin-1'\nadd('caf\\u00e9.txt', b'c')\n"));
  options.setInteger(ktarOptionEncoding, 20001);  // ISO-8859-1
  EXPECT_EQ("caf\xC3\xA9.txt", name(entry("latin.tar", "caf\xE9.txt")));
  // An encoding the system does not know names nothing, rather than
  // giving empty names.
  options.setInteger(ktarOptionEncoding, 4242);
  const tAccessRef unknown = entry("latin.tar", "caf\xE9.txt");
  unsigned short* units = nullptr;
  EXPECT_EQ(kcomFailure, unknown->getNameInContainer(&units));
  EXPECT_EQ(nullptr, units);
  RecordingZipInformation information;
  ASSERT_EQ(kcomSuccess, as<IAssetStore>(IID_IAssetStore)->readAssetInformation(unknown, &information));
  EXPECT_FALSE(information.has(g_fidAssetName));
}

}  // namespace tar_store_test
