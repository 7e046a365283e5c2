// The Mac OS file-reference store from its built module: its interfaces,
// constant answers and field tables, its references made from POSIX file
// accesses on volumes of each naming mode, shown and resolved through a
// private file-sharing configuration, and its answers to clients'
// requests.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "AssetAccessStub.h"
#include "FileRefStoreTestSupport.h"
#include "MacFileRefPack.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace mac_file_store_test {

unsigned inodeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(0, stat(path.c_str(), &status)) << path;
  return unsigned(status.st_ino);
}

// An access that tells its path and nothing of Macintosh file IDs.
class PathOnlyAccess : public CAssetAccessStub {
 public:
  explicit PathOnlyAccess(std::string path) : m_path(std::move(path)) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnixFileAssetAccess2 ? static_cast<void*>(&m_file)
           : iid == IID_IAssetAccess        ? static_cast<void*>(this)
                                            : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }

 private:
  class Path : public IUnixFileAssetAccess2 {
   public:
    explicit Path(PathOnlyAccess* access) : m_access(access) {}
    tResultCode QueryInterface(const _GUID& iid, void** out) override { return m_access->QueryInterface(iid, out); }
    u32 AddRef() override { return 1; }
    u32 Release() override { return 1; }
    tResultCode getPathname(char* buffer, unsigned int size) override {
      if (m_access->m_path.size() >= size) return kcomFailure;
      m_access->m_path.copy(buffer, size);
      buffer[m_access->m_path.size()] = 0;
      return kcomSuccess;
    }
    tResultCode setPathname(char*) override { return kcomNotImplemented; }

   private:
    PathOnlyAccess* m_access;
  };

  std::string m_path;
  Path m_file{this};
};

class MacFileStore : public FileRefStoreTest {
 protected:
  void SetUp() override {
    FileRefStoreTest::SetUp();
    openStore(MAC_FILE_STORE_MODULE, CLSID_MacFileStore);
    folder.makeFolder("shared/dir");
    file = folder.writeFile("shared/dir/a.jpg", "jpeg");
  }

  CInterfacePtr<IAssetRef> refOf(IAssetAccess* access) {
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kcomSuccess, store->createAssetRef(access, &ref));
    return ref;
  }
  CInterfacePtr<IAssetRef> refOf(const std::string& path) { return refOf(accessOf(path)); }
  // The pack a reference saves, owned by the caller.
  static unsigned char** savedPack(IAssetRef* ref) {
    MemoryStream stream;
    EXPECT_EQ(kcomSuccess, ref->saveToStream(&stream));
    return packOf(stream);
  }
  // A reference loaded from a record of `items`.
  CInterfacePtr<IAssetRef> loadedRef(const std::vector<tRequestItem>& items) {
    MemoryStream stream = requestOf(items);
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kcomSuccess, store->createAssetRefFromStream(&stream, &ref));
    return ref;
  }

  std::string file;
};

TEST_F(MacFileStore, InterfacesConstantsAndFieldTables) {
  expectInterfaces({IID_IPlugInModule, IID_IFieldSupport, IID_ICategoryFieldSupport, IID_IAssetStore, IID_IAssetStore3,
                    IID_IRemoteHandler, IID_IFieldSupport2, IID_IFieldSupport3, IID_IFieldSupport4});
  CInterfacePtr<IUnknown> second;
  EXPECT_EQ(kcomNoInterface, store->QueryInterface(IID_IAssetStore2, reinterpret_cast<void**>(&second)));
  expectConstantAnswers();
  expectFieldTables({
      {&g_fidCategories, 0, 0x55, 0},
      {&g_fidMacFileType, 0, 0x28, 0},
      {&g_fidMacFileCreator, 0, 0x28, 0},
      {&g_fidMacFileServerName, 0, 0x28, 0},
      {&g_fidMacVolumeName, 0, 0x28, 0},
      {&g_fidMacFolderName, 0, 0x28, 0},
      {&g_fidMacFileName, 0, 0x28, 0},
      {&g_fidFinderComment, 0, 0x28, 0},
  });
  EXPECT_EQ("Mac OS File Store", uiName(1));
}

// The store reaches its server halves through the host's remote module.
TEST_F(MacFileStore, InitialisingNeedsTheManagerAndTheRemoteModule) {
  host.answersManager = false;
  EXPECT_EQ(kcomFailure, plugIn()->initialize(&host, nullptr));
  host.answersManager = true;
  host.answersRemoteModule = false;
  EXPECT_EQ(kcomFailure, plugIn()->initialize(&host, nullptr));
  host.answersRemoteModule = true;
  EXPECT_EQ(kcomSuccess, plugIn()->initialize(&host, nullptr));
}

TEST_F(MacFileStore, AReferenceOfAnAccessNamesServerVolumeFolderFileAndIDs) {
  host.alternate = "10.0.0.5";
  const CInterfacePtr<IAssetRef> ref = refOf(file);
  ASSERT_TRUE(ref);
  _GUID storeID = NULL_GUID;
  EXPECT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&storeID));
  EXPECT_TRUE(storeID == CLSID_MacFileStore);
  CPackOwner pack(savedPack(ref));
  ASSERT_TRUE(pack.pack);
  EXPECT_EQ((std::vector<std::string>{"ZONE", "SERV", "ASRV", "VNAM", "FOLD", "FNAM", "USER", "ID  ", "PDID"}),
            keysOf(pack.pack));
  EXPECT_EQ("Zone1|srv1|10.0.0.5|Pictures|dir|a.jpg|",
            textOf(pack.pack, kMacRefZoneKey) + "|" + textOf(pack.pack, kMacRefServerKey) + "|" +
                textOf(pack.pack, kMacRefAlternateKey) + "|" + textOf(pack.pack, kMacRefVolumeKey) + "|" +
                textOf(pack.pack, kMacRefFolderKey) + "|" + textOf(pack.pack, kMacRefFileKey) + "|" +
                textOf(pack.pack, kMacRefUserKey));
  int32 id = 0, parent = 0;
  EXPECT_EQ(1, upkRecGetLong(pack.pack, kMacRefFileIDKey, &id));
  EXPECT_EQ(1, upkRecGetLong(pack.pack, kMacRefParentIDKey, &parent));
  EXPECT_EQ(inodeOf(file), unsigned(id));
  EXPECT_EQ(inodeOf(shared + "/dir"), unsigned(parent));

  unsigned short* label = nullptr;
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, ref->getDisplayString(&label, &text));
  EXPECT_EQ("Mac OS File", std::string(CXString(label).getCharBuf()));
  EXPECT_EQ("Zone1:srv1:Pictures:dir:a.jpg", std::string(CXString(text).getCharBuf()));
  uStringDispose(label);
  uStringDispose(text);
  EXPECT_EQ(file, resolvedOf(ref));

  // Without an alternate address, and from an access that tells no IDs.
  host.alternate.clear();
  PathOnlyAccess plain(file);
  pack.reset(savedPack(refOf(&plain)));
  EXPECT_EQ((std::vector<std::string>{"ZONE", "SERV", "VNAM", "FOLD", "FNAM", "USER"}), keysOf(pack.pack));
}

// Each volume shows local names the way its clients write them, and the
// reference resolves back to the local file.
TEST_F(MacFileStore, NamesFollowTheVolumesNamingMode) {
  folder.makeFolder("vol/Plain/sub");
  const struct {
    std::string local;
    std::string display;
  } cases[] = {
      {folder.writeFile("shared/dir/a:b.jpg", ""), "Zone1:srv1:Pictures:dir:a/b.jpg"},
      {folder.writeFile("caret/c^2fd.jpg", ""), "testhost:Caret:c/d.jpg"},
      {folder.writeFile("vol/Plain/sub/e.jpg", ""), "testhost:Plain:sub:e.jpg"},
      {folder.writeFile("vol/Plain/top.jpg", ""), "testhost:Plain:top.jpg"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.local);
    const CInterfacePtr<IAssetRef> ref = refOf(item.local);
    ASSERT_TRUE(ref);
    EXPECT_EQ(item.display, displayOf(ref));
    EXPECT_EQ(item.local, resolvedOf(ref));
  }
  CPackOwner top(savedPack(refOf(cases[3].local)));
  EXPECT_EQ("", textOf(top.pack, kMacRefFolderKey));
  EXPECT_EQ("", textOf(top.pack, kMacRefZoneKey));
}

TEST_F(MacFileStore, ResolvingTriesTheAlternateAddressAndNeedsAWholeLocation) {
  const std::vector<tRequestItem> location = {{"VNAM", "Pictures"}, {"FOLD", "dir"}, {"FNAM", "a.jpg"}};
  const auto with = [&](std::vector<tRequestItem> items) {
    items.insert(items.end(), location.begin(), location.end());
    return items;
  };
  const struct {
    const char* name;
    std::vector<tRequestItem> items;
    std::string resolved;
  } cases[] = {
      {"server", with({{"SERV", "srv1"}}), file},
      {"alternate of the same server", with({{"SERV", "SRV1"}, {"ASRV", "srv1"}}), file},
      {"unknown server, known alternate", with({{"SERV", "old-name"}, {"ASRV", "srv1"}}), file},
      {"unknown server and alternate", with({{"SERV", "old-name"}, {"ASRV", "OLD-NAME"}}), kNotResolvedText},
      {"no server", location, kNotResolvedText},
      {"empty server", with({{"SERV", ""}}), kNotResolvedText},
      {"file at the top", {{"SERV", "srv1"}, {"VNAM", "Pictures"}, {"FNAM", "dir"}}, shared + "/dir"},
      {"no volume", {{"SERV", "srv1"}, {"FOLD", "dir"}, {"FNAM", "a.jpg"}}, kNotResolvedText},
      {"no file", {{"SERV", "srv1"}, {"VNAM", "Pictures"}, {"FOLD", "dir"}}, kNotResolvedText},
      {"unknown volume", {{"SERV", "srv1"}, {"VNAM", "Elsewhere"}, {"FNAM", "a.jpg"}}, kNotResolvedText},
      {"alias without volume",
       {{"SERV", "srv1"}, {"FNAM", "a.jpg"}, {"ALIS", "alias record", "alis"}},
       kNotResolvedText},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    const CInterfacePtr<IAssetRef> ref = loadedRef(item.items);
    ASSERT_TRUE(ref);
    EXPECT_EQ(item.resolved, resolvedOf(ref));
  }
}

TEST_F(MacFileStore, FailuresHandOutNothingAndSayWhy) { expectFailuresSayWhy(file); }

TEST_F(MacFileStore, RequestsAnswerTheReferenceOfTheFileTheyName) {
  host.alternate = "10.0.0.5";
  const std::vector<std::string> fromAccess = {"ZONE", "SERV", "ASRV", "VNAM", "FOLD", "FNAM", "USER", "ID  ", "PDID"};
  const std::vector<std::string> fromPath = {"ZONE", "SERV", "ASRV", "USER", "VNAM", "FOLD", "FNAM"};
  const struct {
    const char* name;
    std::vector<tRequestItem> items;
    std::vector<std::string> keys;  // empty: no answer
    std::string user;
  } cases[] = {
      {"share path", {{"UNC ", "\\\\srv1\\pub\\dir\\a.jpg"}, {"USER", "ann"}}, fromAccess, "ann"},
      {"share path in bytes",
       {{"UNC ", "\\\\srv1\\pub\\dir\\a.jpg", "text"}, {"USER", "ann", "text"}},
       fromAccess,
       "ann"},
      {"share path without user", {{"UNC ", "\\\\srv1\\pub\\dir\\a.jpg"}, {"uLcP", file}}, fromPath, ""},
      {"unknown share, raw path",
       {{"UNC ", "\\\\srv1\\nope\\a.jpg"}, {"USER", "ann"}, {"ULcP", file, "Byte"}},
       fromPath,
       "ann"},
      {"raw path without NUL", {{"ULcP", file, "text"}, {"USER", "bob"}}, fromPath, "bob"},
      {"user ends at a NUL", {{"uLcP", file}, {"USER", std::string("carl\0junk", 9), "text"}}, fromPath, "carl"},
      {"text path in bytes", {{"uLcP", file + std::string(1, '\0') + "junk", "text"}}, fromPath, ""},
      {"share path alone", {{"UNC ", "\\\\srv1\\pub\\dir\\a.jpg"}}, {}, ""},
      {"path on no volume", {{"uLcP", outside}}, {}, ""},
      {"no items", {}, {}, ""},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    CPackOwner reply(replyTo(requestOf(item.items)));
    if (item.keys.empty()) {
      EXPECT_FALSE(reply.pack);
      continue;
    }
    ASSERT_TRUE(reply.pack);
    EXPECT_EQ(item.keys, keysOf(reply.pack));
    EXPECT_EQ(item.user, textOf(reply.pack, kMacRefUserKey));
    EXPECT_EQ("srv1:Pictures:dir:a.jpg",
              textOf(reply.pack, kMacRefServerKey) + ":" + textOf(reply.pack, kMacRefVolumeKey) + ":" +
                  textOf(reply.pack, kMacRefFolderKey) + ":" + textOf(reply.pack, kMacRefFileKey));
  }
  MemoryStream unreadable;
  unreadable.bytes = "junk";
  EXPECT_FALSE(replyTo(unreadable));
}

TEST_F(MacFileStore, ReferencesServeEightThreadsAtOnce) {
  const std::string other = folder.writeFile("caret/c^2fd.jpg", "");
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  for (unsigned index = 0; index < failures.size(); ++index) {
    threads.emplace_back([&, index] {
      const std::string& mine = index % 2 ? file : other;
      for (int round = 0; round < 20; ++round) {
        const CInterfacePtr<IAssetRef> ref = refOf(mine);
        MemoryStream stream;
        CInterfacePtr<IAssetRef> loaded;
        if (!ref || ref->saveToStream(&stream) != kcomSuccess ||
            store->createAssetRefFromStream(&stream, &loaded) != kcomSuccess || resolvedOf(loaded) != mine) {
          failures[index] = "round " + std::to_string(round);
          return;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ("", failure);
}

TEST_F(MacFileStore, AReferenceKeepsTheModuleLoaded) {
  EXPECT_EXIT(std::_Exit(liveReferenceFailure(MAC_FILE_STORE_MODULE, store, refOf(file))), testing::ExitedWithCode(0),
              "");
}

}  // namespace mac_file_store_test
