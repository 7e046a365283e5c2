// What the store tells of a file beyond its access: the file-system fields
// of its record, the folder categories made from its path, references for
// clients that name it by a share path, and files a server keeps in its
// assets folder. The shares come from a private file-sharing configuration;
// the record is a recording information object.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPackUtils.h"
#include "EtherShareBuilder.h"
#include "FieldIdentifiers.h"
#include "FileSharingTestSupport.h"
#include "FolderCategories.h"
#include "FourCharCode.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IRemoteHandler.h"
#include "RecordingAssetInformation.h"
#include "RemotePathRequests.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "UnixFileAssetRef.h"
#include "UnixFileMacInfo.h"
#include "UnixFileTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "ospAppFolders.h"
#include "updProductInfo.h"

namespace posix_file_store_fields_test {

std::string systemHostName() {
  char host[1024] = {};
  // The last byte stays zero, so the name is terminated even if it fills the buffer.
  gethostname(host, sizeof host - 1);
  return host;
}

// The first four bytes of the path's digest as md5sum prints them.
int md5sumID(const std::string& path) {
  // printf adds no line end, which would otherwise become part of the digested text.
  const std::string command = "printf '%s' '" + path + "' | md5sum";
  FILE* pipe = popen(command.c_str(), "r");
  char hex[9] = {};
  EXPECT_EQ(1u, fread(hex, 8, 1, pipe));
  pclose(pipe);
  // Going through u32 lets digests from 80000000 up become negative numbers, as in the integer
  // field: "ffffffff" gives -1.
  return int(u32(std::stoul(hex, nullptr, 16)));
}

// The expected text is worked out in the machine's own time zone, so the tests hold in whichever
// zone they run.
std::string localTimeText(time_t seconds) {
  char text[32];
  std::tm parts;
  localtime_r(&seconds, &parts);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// The store from the built module, over shares of the test's own.
class PosixStoreFields : public FileSharingTest {
 protected:
  // The base class prepares the folder and the sharing platform first. The configuration then
  // gives one folder two names, the Macintosh volume "Pictures" and the Windows share "pub", both
  // on srv1, so tests can tell which of the two a result came from.
  void SetUp() override {
    FileSharingTest::SetUp();
    // This path names a file that is not created here, which keeps the machine's own mounts out of
    // the results.
    platform().mountTablePath = folder.path("no-mounts");
    share = folder.makeFolder("share");
    outside = folder.makeFolder("outside");
    folder.writeFile("FileSharing.info", "[Macintosh]\nServer Name = srv1\nVolume Name = Pictures\nVolume Path = " +
                                             share + "\n[Windows]\nServer Name = srv1\nVolume Name = pub\n" +
                                             "Volume Path = " + share + "\n");
    const osFileSpec module(POSIX_FILE_STORE_MODULE);
    // The module has to be registered before the framework is asked for its class.
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
  }

  static tFileSharingPlatform& platform() { return osFileSharingPlatform(); }

  // The access is created through one interface and given its path through another of the same
  // object. setPathname takes writable text, hence the copy.
  tAccessRef storeAccess(const std::string& path) {
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, store->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    CInterfacePtr<IUnixFileAssetAccess2> file;
    EXPECT_EQ(kcomSuccess, access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)));
    std::string copy = path;
    EXPECT_EQ(kcomSuccess, file->setPathname(copy.data()));
    return access;
  }

  // Sets the access and the modification time alike. Call it after the file's contents are
  // written, since writing sets the modification time anew.
  static void setModified(const std::string& path, time_t seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(0, utimes(path.c_str(), times));
  }

  std::string share, outside;
  CInterfacePtr<IAssetStore> store;
};

TEST_F(PosixStoreFields, AFileInAShareGetsItsShareItsCompanionsAndItsDigest) {
  const std::string path = folder.writeFile("share/a.jpg", "jpeg bytes");
  folder.makeFolder("share/.rsrc");
  tTestEtherShareFile companion;
  companion.created = 1000000000;
  companion.type = "JPEG";
  companion.creator = "8BIM";
  // The builder writes this length and the comment independently, so the two must agree: "hello"
  // has 5 bytes.
  companion.commentLength = 5;
  companion.comment = "hello";
  folder.writeFile("share/.rsrc/a.jpg", etherShareBytes(companion));
  setModified(path, 1234567890);

  RecordingAssetInformation record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(storeAccess(path), &record));
  // The ID comes from the companion's creation date with the whole hours of its day taken off.
  // 1000000000 is 6400 seconds into its day, which holds one whole hour, so 3600 come off and
  // 999996400 remains.
  EXPECT_EQ(999996400, record.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(md5sumID(path), record.integer(g_fidUnixFileID));
  EXPECT_EQ(localTimeText(1234567890), record.string(g_fidAssetModificationID));
  EXPECT_EQ(1000000000u, record.date(g_fidAssetCreationDate));
  EXPECT_EQ(1234567890u, record.date(g_fidAssetModificationDate));
  // "jpeg bytes" is 10 bytes long; a small size appears alike in the 32-bit and the 64-bit field.
  EXPECT_EQ(10, record.integer(g_fidAssetDataSize));
  EXPECT_EQ(10, record.wide(g_fidAssetDataSize64Bit));
  EXPECT_EQ(share, record.string(g_fidFolderName));
  EXPECT_EQ("a.jpg", record.string(g_fidAssetName));
  EXPECT_EQ("srv1", record.string(g_fidServerName));
  EXPECT_EQ("Pictures", record.string(g_fidVolumeName));
  EXPECT_EQ("JPEG", record.string(g_fidMacFileType));
  EXPECT_EQ("8BIM", record.string(g_fidMacFileCreator));
  EXPECT_EQ("hello", record.string(g_fidFinderComment));
  // The categories follow the Windows form of the path: \\srv1\pub.
  const auto categories = record.categories();
  // The file lies directly in the share, so the chain ends at the volume: one category for the
  // server under the root, one for the share, and the file is assigned to the innermost.
  ASSERT_EQ(2u, categories.size());
  EXPECT_EQ("//srv1", categories[0].key);
  EXPECT_EQ(0, categories[0].parent);
  EXPECT_EQ("pub", categories[1].name);
  EXPECT_EQ(categories[1].id, record.integer(g_fidCategories));
}

TEST_F(PosixStoreFields, AFileOutsideTheSharesUsesItsModificationTimeAndThisMachine) {
  const std::string path = folder.writeFile("outside/b.txt", "text");
  setModified(path, 1300000000);
  RecordingAssetInformation record;
  record.offersCategories = false;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(storeAccess(path), &record));
  // The file system's birth time where it keeps one, else the modification
  // time: 1300000000 is 07:06:40 into its day, and seven hours come off.
  struct statx status;
  ASSERT_EQ(0, statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status));
  const u32 created = (status.stx_mask & STATX_BTIME) ? u32(status.stx_btime.tv_sec) : 1300000000;
  // The operators run from left to right, so the division drops the part hour before the
  // multiplication. For 1300000000 the remainder is 25600, which gives 7 hours or 25200 seconds,
  // and the ID is 1299974800.
  EXPECT_EQ(int(created - created % 86400 / 3600 * 3600), record.integer(g_fidAlmostUniqueAssetID));
  // Without a share there is no configured server name, so the host's name stands in, and the
  // volume is left unset.
  EXPECT_EQ(systemHostName(), record.string(g_fidServerName));
  EXPECT_FALSE(record.has(g_fidVolumeName));
  EXPECT_FALSE(record.has(g_fidFinderComment));
  EXPECT_FALSE(record.has(g_fidCategories));
}

TEST_F(PosixStoreFields, SizesBeyondFourGigabytesAreKeptWholeWhereTheRecordTakesThem) {
  const std::string path = folder.path("outside/big.bin");
  folder.writeFile("outside/big.bin", "");
  // Resizing sets the length without writing 5 GiB of data.
  std::filesystem::resize_file(path, 5ull << 30);
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    RecordingAssetInformation record(wide);
    ASSERT_EQ(kcomSuccess, store->readAssetInformation(storeAccess(path), &record));
    // 5 GiB is 5368709120. Its low 32 bits are 1073741824, and the 32-bit field gets these whether
    // or not the record takes the wide one.
    EXPECT_EQ(1073741824, record.integer(g_fidAssetDataSize));
    EXPECT_EQ(wide ? 5368709120ll : 0, record.wide(g_fidAssetDataSize64Bit));
  }
}

TEST_F(PosixStoreFields, AFileThatIsGoneSetsNothingAndTheReadStillSucceeds) {
  const std::string path = folder.writeFile("outside/gone.jpg", "x");
  // The access is made while the file still exists; removing it afterwards makes the read itself
  // meet the missing file.
  const tAccessRef access = storeAccess(path);
  ASSERT_EQ(0, unlink(path.c_str()));
  RecordingAssetInformation record;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(access, &record));
  EXPECT_EQ(0u, record.countValues());
}

TEST_F(PosixStoreFields, RefusedFieldsAreLeftAlone) {
  const std::string path = folder.writeFile("share/c.jpg", "c");
  RecordingAssetInformation record;
  for (const _GUID* field : {&g_fidFolderName, &g_fidServerName, &g_fidCategories}) {
    // The record's refusals are keyed by the text form of the field identifier.
    record.refused.insert(CXString(*field).getCharBuf());
  }
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(storeAccess(path), &record));
  EXPECT_FALSE(record.has(g_fidFolderName));
  EXPECT_FALSE(record.has(g_fidServerName));
  // One refused field must not keep the others from being set: the volume name still arrives
  // between refused ones.
  EXPECT_TRUE(record.has(g_fidVolumeName));
  // Refusing the category field also means that no categories are made for the file.
  EXPECT_TRUE(record.categories().empty());
}

// Eight threads cataloging the files of one new folder chain at once.
TEST_F(PosixStoreFields, ThreadsOnOneNewFolderMakeEachCategoryOnce) {
  folder.makeFolder("outside/x");
  folder.makeFolder("outside/x/y");
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) paths.push_back(folder.writeFile("outside/x/y/" + std::to_string(i), "f"));
  RecordingAssetInformation record;
  std::vector<std::thread> threads;
  for (const std::string& path : paths) {
    // Each thread keeps its own copy of its path and makes its own access; the record is the one
    // object they share. It outlives them because they are joined below.
    threads.emplace_back([&, path] { store->readAssetInformation(storeAccess(path), &record); });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> keys;
  // insert reports false for a key already present, so a folder that two threads both added would
  // fail here.
  for (const auto& category : record.categories()) EXPECT_TRUE(keys.insert(category.key).second) << category.key;
  // The deepest folder must be there too, since an empty list would pass the check for duplicates.
  EXPECT_TRUE(keys.count(outside + "/x/y"));
}

// ---- Folder categories over the category list alone

class FolderCategoryChain : public testing::Test {
 protected:
  // The assigned category's name, "" for none; *made the keys made.
  std::string assign(const std::string& path, std::vector<std::string>* made = nullptr) {
    CCthSimpleLock lock;
    // New categories are appended, so those from this count on were made by the call below.
    const size_t before = record.categories().size();
    // A failed chain and a chain that assigned nothing both give "", whereas an assigned root
    // gives "<root>".
    if (!AddDirNamesAsCategories(CXString(path.c_str()), &record, &lock) || !record.has(g_fidCategories)) return "";
    const auto categories = record.categories();
    for (size_t i = before; made && i < categories.size(); ++i) made->push_back(categories[i].key);
    const int id = record.integer(g_fidCategories);
    // The record numbers categories from 1 in the order they were added, so ID 1 is entry 0; ID 0
    // is the root and has no entry.
    return id == 0 ? "<root>" : categories[size_t(id) - 1].name;
  }

  RecordingAssetInformation record;
};

TEST_F(FolderCategoryChain, ThePathMakesOneCategoryPerFolderFromTheTopDown) {
  std::vector<std::string> made;
  EXPECT_EQ("2010", assign("/Volumes/Pictures/2010/img.jpg", &made));
  // The file name takes no part: three folders make three categories, each keyed by its full path.
  EXPECT_EQ((std::vector<std::string>{"/Volumes", "/Volumes/Pictures", "/Volumes/Pictures/2010"}), made);
  const auto categories = record.categories();
  EXPECT_EQ(0, categories[0].parent);
  EXPECT_EQ(categories[0].id, categories[1].parent);
  // A second file of the folder finds the chain.
  made.clear();
  EXPECT_EQ("2010", assign("/Volumes/Pictures/2010/other.jpg", &made));
  EXPECT_TRUE(made.empty());
}

TEST_F(FolderCategoryChain, AUNCPathStartsWithItsServerUnderTheRoot) {
  std::vector<std::string> made;
  // The path is \\srv\pub\dir\a.jpg. Its backslashes become slashes in the keys, and the server,
  // not an empty first part, is the top category.
  EXPECT_EQ("dir", assign("\\\\srv\\pub\\dir\\a.jpg", &made));
  EXPECT_EQ((std::vector<std::string>{"//srv", "//srv/pub", "//srv/pub/dir"}), made);
  EXPECT_EQ(0, record.categories()[0].parent);
  EXPECT_EQ("srv", record.categories()[0].name);
}

TEST_F(FolderCategoryChain, EscapedFolderNamesAreShownDecoded) {
  // An escape is "^" and two hexadecimal digits in either case. Decoding goes once through the
  // name: in "a^5e2fb" the "^5e" becomes "^", and the "2fb" after it stays plain text. "^zz" has
  // no such digits and is kept.
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {{"a^2fb", "a/b"},     {"a^5e2fb", "a^2fb"}, {"q^3F^22^2A", "q?\"*"},
               {"^3c^3e^5c", "<>\\"}, {"a^zz", "a^zz"},     {"plain", "plain"}};
  for (const auto& c : cases) EXPECT_EQ(c.shown, decodeFolderName(CXString(c.name)).getUTF8String()) << c.name;
  EXPECT_EQ("a/b", assign(std::string("/top/a^2fb/f.jpg")));
}

TEST_F(FolderCategoryChain, KeepingCategoriesUniqueTakesARootCategoryOfTheFolderName) {
  // With the option on, a root category that already has the folder's name is taken in place of a
  // chain, so not even "/Volumes" is made.
  record.optionValue = 1;
  const int existing = record.addCategory("2010", 0, 0);
  std::vector<std::string> made;
  EXPECT_EQ("2010", assign("/Volumes/Pictures/2010/img.jpg", &made));
  EXPECT_EQ(existing, record.integer(g_fidCategories));
  EXPECT_TRUE(made.empty());
}

TEST_F(FolderCategoryChain, AParentThatIsNoFolderCategoryFailsTheChain) {
  // This category has the key of the chain's first folder but was not made as a folder category.
  // The chain must stop there, adding nothing below it and assigning nothing.
  record.addCategory("Volumes", 0, 0, "/Volumes");
  EXPECT_EQ("", assign("/Volumes/Pictures/img.jpg"));
  EXPECT_FALSE(record.has(g_fidCategories));
  EXPECT_EQ(1u, record.categories().size());
}

TEST_F(FolderCategoryChain, AFileAtTheTopGetsTheRootAndNoCategory) {
  // No folder lies between the root and the file, so ID 0 itself is assigned and the list stays
  // empty.
  EXPECT_EQ("<root>", assign("/img.jpg"));
  EXPECT_TRUE(record.categories().empty());
}

TEST_F(FolderCategoryChain, WithoutACategoryListNothingIsAssigned) {
  record.offersCategories = false;
  EXPECT_EQ("", assign("/a/b.jpg"));
}

// ---- Remote path requests

class RemotePaths : public PosixStoreFields {
 protected:
  // The request pack of `items` (key, text) in stream order.
  static std::string request(const std::vector<std::pair<const char*, std::string>>& items) {
    // The pack is only a means to the bytes: it is written to a stream and disposed of, and the
    // caller gets the stream's contents.
    unsigned char** pack = nullptr;
    EXPECT_EQ(1, upkNewRec(&pack));
    for (const auto& [key, text] : items) {
      EXPECT_EQ(1, upkRecPutCXString(pack, fourCharCode(key), CXString(text.c_str())));
    }
    MemoryStream stream;
    EXPECT_EQ(1, CPackUtils::writePackToDataStream(pack, &stream));
    upkDispose(pack);
    return stream.bytes;
  }
  static u32 fourCharCode(const char* key) {
    // The first character goes into the highest byte, so "User" is 0x55736572. Each character
    // passes through u8 so that one above 127 does not spread its sign into the other bytes. The
    // key needs at least four characters.
    return u32(u8(key[0])) << 24 | u32(u8(key[1])) << 16 | u32(u8(key[2])) << 8 | u32(u8(key[3]));
  }
  tResultCode ask(const std::string& bytes, MemoryStream* answer) {
    CInterfacePtr<IRemoteHandler> handler;
    EXPECT_EQ(kcomSuccess, store->QueryInterface(IID_IRemoteHandler, reinterpret_cast<void**>(&handler)));
    MemoryStream in;
    in.bytes = bytes;
    // The old content lets a test see that a failing request empties the answer and does not
    // merely leave it untouched.
    answer->bytes = "stale";
    return handler->handleMessage(IID_IUnknown, nullptr, &in, answer);
  }
};

TEST_F(RemotePaths, ASharePathBecomesAReferenceThatResolvesToTheFile) {
  const std::string path = folder.writeFile("share/a.jpg", "jpeg");
  // The same file is asked for in both forms, once by a whole Windows path and once by Macintosh
  // server, volume and path. SetUp maps both to one folder, so both must resolve to the same file.
  for (const auto& items : {std::vector<std::pair<const char*, std::string>>{{"User", "ann"},
                                                                             {"WPth", "\\\\srv1\\pub\\a.jpg"}},
                            std::vector<std::pair<const char*, std::string>>{
                                {"User", "ann"}, {"MSrv", "srv1"}, {"MVol", "Pictures"}, {"MPat", "a.jpg"}}}) {
    MemoryStream answer;
    ASSERT_EQ(kcomSuccess, ask(request(items), &answer));
    unsigned char** reply = nullptr;
    ASSERT_EQ(1, CPackUtils::readPackFromDataStream(&answer, &reply));
    std::vector<std::string> keys;
    u32 count = 0;
    upkCountItems(reply, &count);
    for (u32 i = 0; i < count; ++i) {
      u32 key = 0;
      upkRecGetIndKey(reply, i, &key);
      // Takes the key apart again, highest byte first, the reverse of fourCharCode above.
      keys.push_back({char(key >> 24), char(key >> 16), char(key >> 8), char(key)});
    }
    // The comparison covers the order of the keys as well as their presence.
    EXPECT_EQ((std::vector<std::string>{"Srvr", "User", "Unix", "Locl"}), keys);
    CXString user;
    EXPECT_EQ(1, upkRecGetCXString(reply, "User"_4cc, &user));
    EXPECT_EQ("ann", user.getUTF8String());
    upkDispose(reply);

    CInterfacePtr<IAssetRef> ref;
    // The reference is read from the same stream with no repositioning in between, so the pack has
    // to be read first.
    ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(&answer, &ref));
    tAccessRef resolved;
    ASSERT_EQ(kcomSuccess, ref->getAccess(0, nullptr, &resolved));
    EXPECT_EQ(path, pathOf(resolved));
  }
}

TEST_F(RemotePaths, RequestsThatDoNotMapFailWithNothingAnswered) {
  folder.writeFile("share/a.jpg", "jpeg");
  const std::vector<std::pair<const char*, std::string>> requests[] = {
      {{"User", "ann"}, {"MSrv", "srv1"}},                      // a Macintosh request without its volume
      {{"User", "ann"}, {"Path", "\\\\srv1\\pub\\a.jpg"}},      // no "WPth": taken as Macintosh
      {{"User", "ann"}, {"WPth", "\\\\srv1\\other\\a.jpg"}},    // no such share
      {{"WPth", "\\\\srv1\\pub\\a.jpg"}},                       // no user
      {{"User", "ann"}, {"WPth", "\\\\srv1\\pub\\..\\x.jpg"}},  // out of the share
  };
  for (const auto& items : requests) {
    MemoryStream answer;
    // The last item's text labels a failure, as it tells the requests apart.
    EXPECT_EQ(kcomFailure, ask(request(items), &answer)) << items.back().second;
    EXPECT_TRUE(answer.bytes.empty());
  }
  MemoryStream answer;
  // Bytes that cannot be read as a pack must fail in the same way as a request that does not map.
  EXPECT_EQ(kcomFailure, ask("not a pack", &answer));
  EXPECT_TRUE(answer.bytes.empty());
}

// ---- Server assets

// A reference marked as a server asset whose file has gone is looked for
// in the assets folder, in a server only.
class ServerAssets : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    CXString assets;
    ASSERT_EQ(1, ospGetAssetsDir(&assets));
    assetsFolder = assets.getUTF8String();
    std::filesystem::create_directories(assetsFolder);
    // The assets folder is the application's own and not a private one, so the process ID keeps
    // test runs at the same time from sharing a file.
    name = "server-asset-" + std::to_string(getpid()) + ".jpg";
    kept = assetsFolder + "/" + name;
    // The unnamed stream closes at the end of the statement, so the file is complete before a test
    // looks for it.
    std::ofstream(kept, std::ios::binary) << "kept";
    ref = new CUnixFileAssetRef(nullptr, nullptr);
  }
  void TearDown() override {
    ref->ExternalRelease();
    std::filesystem::remove(kept);
    // The product information outlives the test, so it is set back to a non-server for those that
    // follow.
    tProductInfo client = {};
    updSetInfo(&client);
  }

  // A reference to `path` with "IsSA" set to `marked`.
  void refer(const std::string& path, bool marked) {
    // The mark is put in through the saved form: the reference is saved, its pack read back, the
    // flag added, and the result loaded into the same reference.
    ASSERT_EQ(kcomSuccess, ref->setPathname(path.c_str()));
    MemoryStream stream;
    ASSERT_EQ(kcomSuccess, ref->saveToStream(&stream));
    unsigned char** pack = nullptr;
    ASSERT_EQ(1, CPackUtils::readPackFromDataStream(&stream, &pack));
    // The flag is stored as a single byte, 1 or 0, under the type "Bool".
    const unsigned char flag = marked;
    ASSERT_EQ(1, upkRecPutPtr(pack, "IsSA"_4cc, "Bool"_4cc, &flag, 1));
    ASSERT_EQ(1, CPackUtils::writePackToDataStream(pack, &stream));
    upkDispose(pack);
    ASSERT_EQ(kcomSuccess, ref->loadFromStream(&stream));
  }
  static void runAs(bool server) {
    tProductInfo info = {};
    info.isServer = server;
    updSetInfo(&info);
  }
  std::string resolved() {
    IAssetAccess* access = nullptr;
    if (ref->getAccess(&access) != kcomSuccess) return "";
    // The path is taken before the access is released, as it may not be used afterwards.
    const std::string path = pathOf(access);
    access->Release();
    return path;
  }

  TestFolder folder;
  std::string assetsFolder, name, kept;
  CUnixFileAssetRef* ref = nullptr;
};

TEST_F(ServerAssets, AMarkedReferenceFindsItsFileInTheAssetsFolderOfAServer) {
  // Same file name as the kept file, but in the test's own folder, where it is not created. A
  // search by name in the assets folder can therefore find it.
  const std::string gone = folder.path(name);
  const struct {
    bool server, marked;
    std::string path, expected;
  } cases[] = {
      {true, true, gone, kept},  {false, true, gone, ""},      {true, false, gone, ""},
      {true, true, folder.path("gone/.."), ""},  // a name that would leave the folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + (c.server ? " server" : " client") + (c.marked ? " marked" : ""));
    // The role is set before the reference is loaded and resolved, so each case runs wholly as a
    // server or as a client.
    runAs(c.server);
    refer(c.path, c.marked);
    EXPECT_EQ(c.expected, resolved());
  }
}

}  // namespace posix_file_store_fields_test
