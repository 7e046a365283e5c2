// The multi-platform file store from its built module over the real
// asset-store manager, which loads the POSIX, Windows and Mac OS file
// stores beside it, and a private file-sharing configuration
// (FileRefStoreTestSupport.h): the folder "shared" is both a Windows share
// and a Macintosh volume, "maconly" only a Macintosh volume. Its references
// and the saver run through the module; the accesses are also made by the
// module's units linked in, so that the date tree follows the test's clock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "FolderParameter.h"
#include "CAssetAccessCollections.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "FileRefStoreTestSupport.h"
#include "IAssetAction.h"
#include "IAssetStore4.h"
#include "IMacFileAssetAccess2.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "NativeFileAssetAccess.h"
#include "NativeFileAssetRef.h"
#include "NativeFileClock.h"
#include "TestPaths.h"
#include "assetrefs/ActionsWorld.h"
#include "assetrefs/AssetStoresWorld.h"
#include "support/PackObjects.h"

namespace multi_platform_file_store_test {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with non-empty text also
// proves that the file exists.
std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files of a folder, by name.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  // A missing folder counts as an empty one, since directory_iterator would throw on it.
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // The order of directory_iterator is unspecified, so the names are sorted before they are
  // compared with a fixed list. By byte value "one.jpg" comes before "one1.jpg", as '.' is less
  // than '1'.
  std::sort(names.begin(), names.end());
  return names;
}

template <class Interface>
CInterfacePtr<Interface> queried(IUnknown* object, const _GUID& iid) {
  // The answer is an empty pointer when `object` is null or does not have the interface, so a
  // failed lookup can be passed straight in and tested once at the end.
  CInterfacePtr<Interface> answer;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&answer));
  return answer;
}

// A source of the saver over a real file whose data cannot be opened when
// `broken` is set.
class SourceAccess : public CAssetAccessStub {
 public:
  SourceAccess(IAssetAccess* file, bool broken) : m_file(file), m_broken(broken) {}
  // Only IAssetAccess and IUnknown are answered, none of the further interfaces of the file behind
  // it. To a store that looks for its own kind of access this is therefore a stranger, even over a
  // POSIX file.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IAssetAccess || iid == IID_IUnknown ? static_cast<IAssetAccess*>(this) : nullptr;
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  // Release does not delete, so the object belongs to the stack or to a unique_ptr and has to
  // outlive the collections and accesses that refer to it.
  u32 Release() override { return --m_count; }
  int hasDataStream() override { return m_file->hasDataStream(); }
  tResultCode getNameInContainer(unsigned short** name) override { return m_file->getNameInContainer(name); }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return m_file->getFileNameExtension(extension);
  }
  tResultCode getDataStream(int mode, IDataStream** stream) override {
    // Only opening the data fails for a broken source; its name and extension still answer. The
    // failure thus comes while copying, after the target's name could already be chosen.
    return m_broken ? kcomFailure : m_file->getDataStream(mode, stream);
  }

 private:
  CInterfacePtr<IAssetAccess> m_file;
  const bool m_broken;
  u32 m_count = 1;
};

// A multi-platform source whose own data cannot be opened, while its file
// access's can.
class WrappedSource : public SourceAccess, public INativeFileAssetAccess {
 public:
  // The base is told to be broken, so its own getDataStream fails. The file is kept a second time
  // because the base's pointer to it is private.
  explicit WrappedSource(IAssetAccess* file) : SourceAccess(file, true), m_inner(file) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (!(iid == IID_INativeFileAssetAccess)) return SourceAccess::QueryInterface(iid, out);
    *out = static_cast<INativeFileAssetAccess*>(this);
    return kcomSuccess;
  }
  // Both bases declare AddRef and Release. These overrides serve both and lead to the one count in
  // SourceAccess.
  u32 AddRef() override { return SourceAccess::AddRef(); }
  u32 Release() override { return SourceAccess::Release(); }
  // A temporary copy of the pointer is detached, which hands the caller a reference of its own
  // while `m_inner` keeps its hold.
  tResultCode getFileAssetAccess(IAssetAccess** out) override {
    *out = CInterfacePtr<IAssetAccess>(m_inner).detach();
    return kcomSuccess;
  }
  tResultCode getFolderStructure(tFolderStructure* structure) override {
    *structure = 0;
    return kcomSuccess;
  }

 private:
  CInterfacePtr<IAssetAccess> m_inner;
};

// The cataloging action handed to the saver: it records what it got and
// fails.
class RecordingAction : public IAssetAction {
 public:
  // References are not counted, neither here nor in AddRef and Release. The action lives on the
  // test's stack and must outlast the call it is passed to.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IAssetAction || iid == IID_IUnknown ? static_cast<IAssetAction*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int, IAssetAccessCollection2*) override {
    ++calls;
    // `count` keeps its starting -1 when no collection is passed, which tells that case apart from
    // an empty collection.
    if (assets) assets->getCount(&count);
    unsigned short* text = nullptr;
    // The parameters may be null or lack 'CatN', and then the name stays empty. The text that
    // getString returns belongs to the caller, so it is copied and then disposed of.
    if (parameters && parameters->getString("CatN"_4cc, &text) == kcomSuccess) {
      catalogName = CXString(text).getCharBuf();
      uStringDispose(text);
    }
    // The tests expect the saver to succeed all the same, so a failure of cataloging must not turn
    // finished copies into a failed save.
    return kcomFailure;
  }

  int calls = 0;
  int count = -1;
  std::string catalogName;
};

class MultiPlatformFileStore : public FileRefStoreTest {
 protected:
  // The configuration and the modules are put in place before a world is started, as the manager
  // loads the stores from what is registered. `file` is reachable by share and by volume,
  // `volumeOnly` only by the volume "Private".
  void SetUp() override {
    FileRefStoreTest::SetUp();
    folder.makeFolder("shared/dir");
    file = folder.writeFile("shared/dir/a.jpg", "jpeg");
    // A second Macintosh volume, which no Windows share maps.
    const std::string macOnly = folder.makeFolder("maconly");
    volumeOnly = folder.writeFile("maconly/b.jpg", "mac only");
    folder.writeFile("FileSharing.info", "[Windows]\nServer Name = srv1\nVolume Name = pub\nVolume Path = " + shared +
                                             "\n[Macintosh]\nZone Name = Zone1\nServer Name = srv1\n"
                                             "Volume Name = Pictures\nVolume Path = " +
                                             shared + "\nVolume Name = Private\nVolume Path = " + macOnly + "\n");
    for (const char* path : {WINDOWS_FILE_STORE_MODULE, MAC_FILE_STORE_MODULE, MULTI_PLATFORM_FILE_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module));
    }
  }

  // Runs `body` over the world's manager, with the multi-platform store.
  void inWorld(const std::function<void()>& body) {
    // An ASSERT inside the lambda leaves only the lambda, not the test around it. A store that
    // cannot be found thus skips `body` but has already recorded the failure.
    inAssetStoresWorld([&](AssetStoresWorld& world) {
      manager = world.env->assetStoreMgr;
      multi = storeOf(CLSID_MultiPlatformFileStore);
      ASSERT_TRUE(multi);
      body();
      // The fixture outlives the world, so the store is let go here while its manager and module
      // still exist.
      multi = nullptr;
    });
  }

  // Two steps lead to a store: the manager gives the plug-in module of the class, and the module
  // is then asked for IAssetStore. The result is empty if either step fails.
  CInterfacePtr<IAssetStore> storeOf(const _GUID& classID) {
    CInterfacePtr<IPlugInModule> module;
    EXPECT_EQ(kcomSuccess, manager->getModule(classID, &module));
    return queried<IAssetStore>(module, IID_IAssetStore);
  }
  // The manager's POSIX access of `path`.
  CInterfacePtr<IAssetAccess> posixOf(const std::string& path) {
    osFileSpec location(path.c_str());
    CInterfacePtr<IAssetAccess> access;
    EXPECT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&location, &access)) << path;
    return access;
  }
  // A multi-platform access of `path` with `structure`.
  CInterfacePtr<IAssetAccess> nativeOf(const std::string& path, tFolderStructure structure) {
    // Wraps the POSIX access of `path` with the units linked into the test, not through the
    // module. In the tests below structure 0 adds no levels, 1 is the GUID tree, 2 the date tree,
    // and 3 is known to none of the calls that need a structure.
    CInterfacePtr<IAssetAccess> access;
    EXPECT_TRUE(CNativeFileAssetAccess::newObject(posixOf(path), structure, manager, &access));
    return access;
  }
  static tFolderStructure structureOf(IAssetAccess* access) {
    // -1 remains when the access is not a multi-platform one, a value distinct from the structures
    // used here.
    tFolderStructure structure = -1;
    const CInterfacePtr<INativeFileAssetAccess> native = queried<INativeFileAssetAccess>(access, IID_INativeFileAssetAccess);
    if (native) native->getFolderStructure(&structure);
    return structure;
  }
  // The path of a multi-platform access's file.
  static std::string nativePathOf(IAssetAccess* access) {
    const CInterfacePtr<INativeFileAssetAccess> native = queried<INativeFileAssetAccess>(access, IID_INativeFileAssetAccess);
    CInterfacePtr<IAssetAccess> file;
    if (!native || native->getFileAssetAccess(&file) != kcomSuccess) return "";
    return pathOf(file);
  }
  // What `store`'s own reference of `path` writes.
  std::string ownBytes(const _GUID& store, const std::string& path) {
    // These bytes are the yardstick for the parts of a multi-platform reference. If the store
    // cannot make a reference, the failed expectation is recorded and the result is empty.
    CInterfacePtr<IAssetRef> ref;
    MemoryStream stream;
    EXPECT_EQ(kcomSuccess, storeOf(store)->createAssetRef(posixOf(path), &ref));
    if (ref) {
      EXPECT_EQ(kcomSuccess, ref->saveToStream(&stream));
    }
    return stream.bytes;
  }
  static std::string itemBytes(unsigned char** pack, const char* key, u32* type) {
    // The first call gives the type and size, the second fills a buffer of that size. A missing
    // item gives "-", which keeps it apart from an item that is there but empty.
    u32 size = 0;
    if (!upkRecGetItemInfo(pack, codeOf(key), type, &size)) return "-";
    std::string bytes(size, '\0');
    EXPECT_EQ(1, upkRecGetPtr(pack, codeOf(key), type, bytes.data(), &size));
    return bytes;
  }
  // The multi-platform reference of `pack`, which is freed.
  CInterfacePtr<IAssetRef> loaded(unsigned char** pack) {
    MemoryStream stream = streamOf(pack);
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kcomSuccess, multi->createAssetRefFromStream(&stream, &ref));
    return ref;
  }

  std::string file;
  std::string volumeOnly;
  // Borrowed from the world's environment and valid only while inWorld runs its body; no reference
  // is held here.
  IAssetStoreMgr* manager = nullptr;
  CInterfacePtr<IAssetStore> multi;
};

// ---- References

TEST_F(MultiPlatformFileStore, ReferencesHoldTheStoresOwnPartsAndRoundTrip) {
  inWorld([&] {
    const struct {
      const char* name;
      std::string path;
      int allPlatforms;
      // The items expected in the pack, in order. 'Unix' and 'FldS' are in each row. 'Win ' needs
      // a share that covers the path, which "maconly" lacks, and without the flag the parts of the
      // other platforms are left out although the file could have them.
      std::vector<std::string> keys;
    } cases[] = {
        {"share and volume", file, 1, {"Unix", "Win ", "Mac ", "FldS"}},
        {"volume only", volumeOnly, 1, {"Unix", "Mac ", "FldS"}},
        {"without the flag", file, 0, {"Unix", "FldS"}},
    };
    // IAssetStore3 has the form of createAssetRef that takes the flag for all platforms, which the
    // last case sets to 0.
    const CInterfacePtr<IAssetStore3> third = queried<IAssetStore3>(multi, IID_IAssetStore3);
    for (const auto& item : cases) {
      SCOPED_TRACE(item.name);
      CInterfacePtr<IAssetRef> ref;
      // Structure 2 is used because a reference without 'FldS' resolves with 1, so a structure
      // lost on the way could not pass as the right one.
      ASSERT_EQ(kcomSuccess, third->createAssetRef(nativeOf(item.path, 2), item.allPlatforms, &ref));
      MemoryStream saved;
      ASSERT_EQ(kcomSuccess, ref->saveToStream(&saved));
      CPackOwner pack(packOf(saved));
      ASSERT_TRUE(pack.pack);
      EXPECT_EQ(item.keys, keysOf(pack.pack));
      const std::pair<const char*, _GUID> parts[] = {
          {"Unix", CLSID_PosixFileStore}, {"Win ", CLSID_WindowsFileStore}, {"Mac ", CLSID_MacFileStore}};
      for (const auto& [key, store] : parts) {
        u32 type = 0;
        const std::string bytes = itemBytes(pack.pack, key, &type);
        // Which parts must be there has been settled by the list of keys; here only the parts that
        // exist are compared.
        if (bytes == "-") continue;
        // A part holds exactly the bytes that the platform's own store writes for the same file,
        // under the type 'Byte', so that store can read the part by itself.
        EXPECT_EQ(ownBytes(store, item.path), bytes) << key;
        EXPECT_EQ("Byte"_4cc, type) << key;
      }
      int32 structure = 0;
      u32 type = 0;
      // The type is checked on its own before the value is read, since the stored form matters to
      // other readers of the pack. The size is not wanted, so null is passed for it.
      EXPECT_EQ(1, upkRecGetItemInfo(pack.pack, "FldS"_4cc, &type, nullptr));
      EXPECT_EQ("Long"_4cc, type);
      EXPECT_EQ(1, upkRecGetLong(pack.pack, "FldS"_4cc, &structure));
      EXPECT_EQ(2, structure);

      // The stream form round-trips, and resolves with the structure kept.
      CInterfacePtr<IAssetRef> again;
      ASSERT_EQ(kcomSuccess, multi->createAssetRefFromStream(&saved, &again));
      MemoryStream resaved;
      ASSERT_EQ(kcomSuccess, again->saveToStream(&resaved));
      // Loading and saving again must give the same bytes, including the parts that were not
      // needed for resolving.
      EXPECT_EQ(saved.bytes, resaved.bytes);
      _GUID storeID = NULL_GUID;
      EXPECT_EQ(kcomSuccess, again->getAssetStoreCLSID(&storeID));
      EXPECT_TRUE(storeID == CLSID_MultiPlatformFileStore);
      CInterfacePtr<IAssetAccess> resolved;
      ASSERT_EQ(kcomSuccess, again->getAccess(0, nullptr, &resolved));
      // The resolved access is again a multi-platform one, so the path comes from the file access
      // inside it.
      EXPECT_EQ(item.path, nativePathOf(resolved));
      EXPECT_EQ(2, structureOf(resolved));
    }
  });
}

TEST_F(MultiPlatformFileStore, PartsResolveAndShowInPlatformOrder) {
  inWorld([&] {
    // The expected text is what the platform's own store shows for its reference of the same file,
    // so the test tells by the text which part was chosen.
    const auto shownBy = [&](const _GUID& store) {
      CInterfacePtr<IAssetRef> ref;
      EXPECT_EQ(kcomSuccess, storeOf(store)->createAssetRef(posixOf(file), &ref));
      return ref ? displayOf(ref) : "-";
    };
    const std::string unixBytes = ownBytes(CLSID_PosixFileStore, file);
    const std::string macBytes = ownBytes(CLSID_MacFileStore, file);
    const std::string winBytes = ownBytes(CLSID_WindowsFileStore, file);
    // The parts go into the pack in an order other than that of preference, which is Unix, then
    // Windows, then Mac OS. With 'Mac ' stored before 'Win ' the Windows text is still the one
    // shown. A part that cannot be read is passed over, so "junk" under 'Unix' leads to the Mac OS
    // part.
    const struct {
      const char* name;
      std::vector<std::pair<const char*, std::string>> parts;
      std::string shown;
      tFolderStructure structure;  // -1: does not resolve
    } cases[] = {
        {"every part", {{"Mac ", macBytes}, {"Win ", winBytes}, {"Unix", unixBytes}}, shownBy(CLSID_PosixFileStore), 0},
        {"Mac OS part only", {{"Mac ", macBytes}}, shownBy(CLSID_MacFileStore), 0},
        {"Windows before Mac OS", {{"Mac ", macBytes}, {"Win ", winBytes}}, shownBy(CLSID_WindowsFileStore), 0},
        {"unreadable Unix before the Mac OS part", {{"Unix", "junk"}, {"Mac ", macBytes}}, shownBy(CLSID_MacFileStore), 0},
        {"no structure", {{"Unix", unixBytes}}, shownBy(CLSID_PosixFileStore), 1},
        {"no part", {}, "-", -1},
    };
    for (const auto& item : cases) {
      SCOPED_TRACE(item.name);
      unsigned char** pack = nullptr;
      ASSERT_EQ(1, upkNewRec(&pack));
      for (const auto& [key, bytes] : item.parts)
        EXPECT_EQ(1, upkRecPutPtr(pack, codeOf(key), "Byte"_4cc, bytes.data(), u32(bytes.size())));
      // The expected structure also steers the input: 1 marks the case without 'FldS', which must
      // resolve to 1 by default, while the other cases store 0.
      if (item.structure != 1) {
        EXPECT_EQ(1, upkRecPutLong(pack, "FldS"_4cc, 0));
      }
      // A pack without any part still loads as a reference and shows "-". It fails only when an
      // access is asked of it.
      const CInterfacePtr<IAssetRef> ref = loaded(pack);
      ASSERT_TRUE(ref);
      EXPECT_EQ(item.shown, displayOf(ref));
      CInterfacePtr<IAssetAccess> resolved;
      const tResultCode result = ref->getAccess(0, nullptr, &resolved);
      if (item.structure < 0) {
        EXPECT_EQ(kcomFailure, result);
        // No access was made, so there is no path or structure to compare for this case.
        continue;
      }
      ASSERT_EQ(kcomSuccess, result);
      EXPECT_EQ(file, nativePathOf(resolved));
      EXPECT_EQ(item.structure, structureOf(resolved));
    }
  });
}

TEST_F(MultiPlatformFileStore, ReferencesFailWithoutTheirPosixPartOrAKnownSource) {
  inWorld([&] {
    // A file access the POSIX store cannot name: its part, and the
    // reference, cannot be made.
    SourceAccess stranger(posixOf(file), false);
    CInterfacePtr<IAssetAccess> wrapped;
    // Wrapping the stranger succeeds, as creating an access does not ask the POSIX store. The
    // failure comes from createAssetRef, which needs the 'Unix' part.
    ASSERT_TRUE(CNativeFileAssetAccess::newObject(&stranger, 0, manager, &wrapped));
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kcomFailure, multi->createAssetRef(wrapped, &ref));
    EXPECT_FALSE(ref);
    // A plain POSIX access is no multi-platform access.
    EXPECT_EQ(kcomFailure, multi->createAssetRef(posixOf(file), &ref));
    // Clears what the failed calls above left behind, so that the code read below comes from
    // newObject alone.
    takeError();
    EXPECT_FALSE(CNativeFileAssetRef::newObject(&stranger, 1, manager, &ref));
    EXPECT_EQ(unsigned(kNativeFileError), takeError());
    // Bytes that are no pack are refused at loading, unlike a readable pack with an unreadable
    // part, which loads and falls back to another part.
    MemoryStream junk;
    junk.bytes = "junk";
    EXPECT_EQ(kcomFailure, multi->createAssetRefFromStream(&junk, &ref));
    EXPECT_FALSE(ref);
  });
}

// ---- Accesses

TEST_F(MultiPlatformFileStore, AGUIDTreeSpellsANewGUIDBelowTheFolder) {
  std::string spelled;
  // Joining the levels shows that a GUID gives sixteen of them, one for each byte, written as two
  // lower-case hex digits after a slash. A known GUID is used because the one made below is new
  // and cannot be predicted.
  for (const std::string& level : nfaGUIDLevels(CLSID_MultiPlatformFileStore)) spelled += level;
  EXPECT_EQ("/e1/87/fb/27/63/5d/46/fe/b6/01/51/0c/72/26/ab/db", spelled);
  inWorld([&] {
    const std::string data = folder.makeFolder("data");
    const CInterfacePtr<IAssetAccess> below = nativeOf(data, 1);
    CInterfacePtr<IAssetAccess> made;
    // The source is a plain POSIX access. Its file is placed below a new tree in the folder and
    // keeps the name "a.jpg".
    ASSERT_EQ(kcomSuccess, below->createRelatedAsset(ID_AssetRelationContains, 0, posixOf(file), &made));
    const std::string path = nativePathOf(made);
    const std::string prefix = data + "/";
    ASSERT_EQ(prefix, path.substr(0, prefix.size()));
    // Only the shape can be checked: sixteen folders of two hex digits, 48 characters with their
    // slashes, and then the file name.
    EXPECT_TRUE(std::regex_match(path.substr(prefix.size()), std::regex("([0-9a-f]{2}/){16}a\\.jpg"))) << path;
    EXPECT_EQ(1, structureOf(made));
    CInterfacePtr<IAssetAccess> container;
    // The container is the folder above the whole tree, not the one directly holding the file. For
    // sixteen levels that is seventeen steps up from the file, and the structure goes along with
    // it.
    ASSERT_EQ(kcomSuccess, made->getContainer(&container));
    EXPECT_EQ(data, nativePathOf(container));
    EXPECT_EQ(1, structureOf(container));
  });
}

TEST_F(MultiPlatformFileStore, ADateTreeFollowsTheLocalDate) {
  inWorld([&] {
    struct tm day {};
    // tm_year counts from 1900 and tm_mon from 0, so 108, 2 and 5 stand for 5 March 2008. mktime
    // takes them as local time, and noon keeps the date the same if daylight saving moves the
    // hour.
    day.tm_year = 108;
    day.tm_mon = 2;
    day.tm_mday = 5;
    day.tm_hour = 12;
    // A lambda without captures can be used as a plain function, and it can read a static but not
    // a local variable. The value is assigned in a separate statement so that it is set on each
    // run.
    static unsigned fixed = 0;
    fixed = unsigned(mktime(&day));
    nfaSetClock([] { return fixed; });
    const std::string data = folder.makeFolder("data");
    CInterfacePtr<IAssetAccess> made;
    ASSERT_EQ(kcomSuccess, nativeOf(data, 2)->createRelatedAsset(ID_AssetRelationContains, 0, posixOf(file), &made));
    EXPECT_EQ(data + "/2008/03/05/a.jpg", nativePathOf(made));
    CInterfacePtr<IAssetAccess> sideCars, container;
    // The side-cars belong beside the file, so their container is the day's folder itself. Its
    // structure is 0, as another tree must not be started below it.
    ASSERT_EQ(kcomSuccess, queried<IAssetAccess4>(made, IID_IAssetAccess4)->getExternalMetadataContainer(&sideCars));
    EXPECT_EQ(data + "/2008/03/05", nativePathOf(sideCars));
    EXPECT_EQ(0, structureOf(sideCars));
    // The container of the asset, in contrast, lies above the three levels for year, month and
    // day.
    ASSERT_EQ(kcomSuccess, made->getContainer(&container));
    EXPECT_EQ(data, nativePathOf(container));

    // A level that cannot be made fails the asset; the levels before stay.
    folder.makeFolder("blocked");
    folder.writeFile("blocked/2008", "a file, not a folder");
    // Emptied first, so that the check after the two failures shows that neither call has handed
    // out an access.
    made = nullptr;
    EXPECT_EQ(kcomFailure,
              nativeOf(folder.path("blocked"), 2)->createRelatedAsset(ID_AssetRelationContains, 0, posixOf(file), &made));
    folder.makeFolder("half");
    folder.makeFolder("half/2008");
    // Here the year's folder can be used and the failure comes one level later, at "03", which is
    // a file. The year's folder must not be removed on the way out.
    folder.writeFile("half/2008/03", "");
    EXPECT_EQ(kcomFailure,
              nativeOf(folder.path("half"), 2)->createRelatedAsset(ID_AssetRelationContains, 0, posixOf(file), &made));
    EXPECT_FALSE(made);
    EXPECT_TRUE(fs::is_directory(folder.path("half/2008")));
    // The clock is shared by the linked units, so the fixed one is taken out before it can reach
    // later code.
    nfaSetClock(nullptr);
  });
}

TEST_F(MultiPlatformFileStore, ContainersNeedEveryLevelAndAKnownStructure) {
  inWorld([&] {
    CInterfacePtr<IAssetAccess> container;
    // The top of the file system has no container.
    EXPECT_EQ(kcomFailure, nativeOf("/", 0)->getContainer(&container));
    // Two levels above the file there is no tree of 16.
    EXPECT_EQ(kcomFailure, nativeOf(file, 1)->getContainer(&container));
    takeError();
    // An access with an unknown structure can be made; it is refused only by the calls that have
    // to walk or build a tree. Resolving an asset therefore does not yet prove its structure
    // valid.
    const CInterfacePtr<IAssetAccess> unknown = nativeOf(file, 3);
    EXPECT_EQ(kcomFailure, unknown->getContainer(&container));
    EXPECT_EQ(unsigned(kNativeFileError), takeError());
    // The null source plays no part in this failure, which reports the same error as getContainer
    // does for the structure.
    EXPECT_EQ(kcomFailure, unknown->createRelatedAsset(ID_AssetRelationContains, 0, nullptr, &container));
    EXPECT_EQ(unsigned(kNativeFileError), takeError());
    EXPECT_FALSE(container);
    EXPECT_FALSE(CNativeFileAssetAccess::newObject(nullptr, 0, manager, &container));
    EXPECT_EQ(unsigned(kNativeFileError), takeError());
  });
}

TEST_F(MultiPlatformFileStore, TheFileAccessAnswersItsOwnInterfacesAndCopies) {
  inWorld([&] {
    const CInterfacePtr<IAssetAccess> posix = posixOf(file);
    CInterfacePtr<IAssetAccess> native;
    ASSERT_TRUE(CNativeFileAssetAccess::newObject(posix, 0, manager, &native));
    // Interfaces that belong to the file are handed out by the file access itself.
    for (const _GUID* iid : {&IID_IMacFileAssetAccess2, &IID_IAssetAccess2}) {
      const CInterfacePtr<IUnknown> own = queried<IUnknown>(posix, *iid);
      ASSERT_TRUE(own);
      // Equal pointers prove that the query was passed on, not answered by a wrapper around the
      // file. Both temporaries live until the end of the statement, so the addresses can be
      // compared.
      EXPECT_EQ(static_cast<IUnknown*>(own), static_cast<IUnknown*>(queried<IUnknown>(native, *iid)));
    }
    // IAssetAccess's copy takes the file behind a multi-platform source,
    // IAssetAccess4's the source as it is.
    const std::string source = folder.writeFile("source.jpg", "source bytes");
    // Its own data cannot be opened but its inner file's can, so the result of a copy tells which
    // of the two was read.
    WrappedSource wrapped(posixOf(source));
    const CInterfacePtr<IAssetAccess> target = nativeOf(folder.writeFile("target.jpg", "old"), 0);
    // The copy that must fail runs first, and the one that must succeed then has to replace
    // whatever the target holds at that point.
    EXPECT_EQ(kcomFailure, queried<IAssetAccess4>(target, IID_IAssetAccess4)->copyFrom(&wrapped, 1));
    EXPECT_EQ(kcomSuccess, target->copyFrom(&wrapped));
    EXPECT_EQ("source bytes", contentOf(folder.path("target.jpg")));
  });
}

// ---- The store

TEST_F(MultiPlatformFileStore, ConstantsForwardingAndInformation) {
  inWorld([&] {
    // The outputs start at 9, a value that no call here is expected to give, so an answer of 0
    // must really have been written.
    unsigned count = 9;
    int flag = 9;
    _GUID relation = NULL_GUID;
    EXPECT_EQ(kcomSuccess, multi->countSupportedRelations(&count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(kcomNotImplemented, multi->getIndSupportedRelation(0, &relation));
    EXPECT_EQ(kcomNotImplemented, multi->getRelationNames(relation, 0, nullptr, nullptr));
    EXPECT_EQ(kcomNotImplemented, multi->createAssetAccess(IID_IUnixFileAssetAccess, 0, nullptr));
    EXPECT_EQ(kcomNotImplemented, multi->browseForAsset(0, nullptr, nullptr));
    EXPECT_EQ(kcomNotImplemented, multi->browseForMultipleAssets(0, nullptr, nullptr));
    EXPECT_EQ(kcomNotImplemented, multi->createTempAssetAccess(nullptr, IID_IUnixFileAssetAccess, nullptr));
    EXPECT_EQ(kcomNotImplemented, multi->convertToAssetAccessCollection(nullptr, nullptr));
    EXPECT_EQ(1, multi->canBrowseForAsset(0));
    EXPECT_EQ(1, multi->canBrowseForMultipleAssets(0));
    EXPECT_EQ(kcomSuccess, multi->canCreateAssetRef());
    EXPECT_EQ(kcomSuccess, multi->canConvertToAssetAccessCollection(nullptr, &flag));
    EXPECT_EQ(0, flag);
    const CInterfacePtr<IPlugInModule> plugIn = queried<IPlugInModule>(multi, IID_IPlugInModule);
    EXPECT_EQ(1, plugIn->hasSetup());
    EXPECT_EQ(kcomNotImplemented, plugIn->showSetupDialog(&flag));
    const CInterfacePtr<IAssetStore4> fourth = queried<IAssetStore4>(multi, IID_IAssetStore4);
    int valid = 9, exclusive = 9;
    EXPECT_EQ(kcomNotImplemented, fourth->browseForAsset(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(kcomSuccess, fourth->validateExclusiveAssetReference(nullptr, nullptr, &valid, &exclusive));
    EXPECT_EQ(0, valid + exclusive);
    // The same call with null for both answers has to succeed too, so the outputs are optional.
    EXPECT_EQ(kcomSuccess, fourth->validateExclusiveAssetReference(nullptr, nullptr, nullptr, nullptr));
    flag = 9;
    EXPECT_EQ(kcomSuccess, queried<IParametersDialog>(multi, IID_IParametersDialog)->hasParametersDialog(&flag));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(kcomNotImplemented,
              queried<IParametersDialog>(multi, IID_IParametersDialog)->showParametersDialog(nullptr, nullptr));
    EXPECT_EQ(kcomNotImplemented, queried<IParametersDialog2>(multi, IID_IParametersDialog2)
                                      ->showPlatformDependingParametersDialog(nullptr, nullptr));
    EXPECT_EQ(kcomNotImplemented, queried<IParametersDialogCataloger>(multi, IID_IParametersDialogCataloger)
                                      ->showParametersDialog(nullptr, nullptr, nullptr));
    EXPECT_TRUE(queried<IAssetActionCataloger>(multi, IID_IAssetActionCataloger));

    // The POSIX store's version and fields are the store's.
    const CInterfacePtr<IPlugInModule> posixModule = queried<IPlugInModule>(storeOf(CLSID_PosixFileStore), IID_IPlugInModule);
    // The two versions start out different, so they cannot compare equal merely because both calls
    // left them alone.
    unsigned version = 0, posixVersion = 1;
    EXPECT_EQ(kcomSuccess, plugIn->getVersion(&version));
    EXPECT_EQ(kcomSuccess, posixModule->getVersion(&posixVersion));
    EXPECT_EQ(posixVersion, version);
    for (const _GUID* iid : {&IID_IFieldSupport, &IID_IFieldSupport2, &IID_IFieldSupport4}) {
      // The same address from both stores shows that the field support is the POSIX store's own
      // object. A change to that store's fields thus shows here as well.
      EXPECT_EQ(static_cast<IUnknown*>(queried<IUnknown>(posixModule, *iid)),
                static_cast<IUnknown*>(queried<IUnknown>(multi, *iid)));
    }
    // IAssetStore3 and IAssetStore4 are answered but IAssetStore2 is not, so a caller cannot
    // conclude from a higher number that the lower ones exist.
    EXPECT_FALSE(queried<IUnknown>(multi, IID_IAssetStore2));
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, plugIn->getUIName(7, &name));
    EXPECT_EQ("Native File Store", utf8Of(CXString(name)));
    // The name was handed over as a new string, so the caller disposes of it once it has been
    // compared.
    uStringDispose(name);

    // Information of a multi-platform access is its file's; of any other
    // access there is none.
    const auto nameRead = [&](IAssetAccess* access, tResultCode expected) {
      // The information is asked for one field only, and the returned flag tells whether the store
      // filled it in.
      CStdSet<_GUID> fields;
      fields.add(g_fidAssetName);
      CInterfacePtr<IAssetInformation> information;
      EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &information));
      EXPECT_EQ(expected, multi->readAssetInformation(access, information));
      int set = 0;
      information->isFieldValueSet(g_fidAssetName, &set);
      return set;
    };
    EXPECT_EQ(1, nameRead(nativeOf(file, 0), kcomSuccess));
    // A foreign access is not an error for reading: the call succeeds and simply sets nothing.
    // Callers have to look at the field and not only at the result.
    EXPECT_EQ(0, nameRead(posixOf(file), kcomSuccess));
    EXPECT_EQ(kcomNotImplemented, multi->writeAssetInformation(nullptr, posixOf(file)));
  });
}

// In an asset-handling set without the POSIX store the saver cannot copy,
// while the store still reads the POSIX store's fields.
TEST(MultiPlatformFileStoreSets, WithoutThePosixStoreTheSaverFailsAndReadingWorks) {
  // The set lists a single module, the POSIX store, with 'APMA' 0, which makes the manager report
  // it as not active in this set.
  CInterfacePtr<IPack> posix = newRec();
  posix->putString("UID "_4cc, CXString(CLSID_PosixFileStore));
  posix->putLong("APMA"_4cc, 0);
  CInterfacePtr<IPack> stores = newList();
  stores->appendPack(posix);
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString("NoPosix"));
  set->putPack("AAAS"_4cc, stores);
  inActionsWorld(
      [](ActionsWorld& world) {
        const osFileSpec moduleFile(MULTI_PLATFORM_FILE_STORE_MODULE);
        // Registered before the environment is created, so that the manager of the new environment
        // can find the module.
        ASSERT_EQ(1, comregRegisterModule(&moduleFile));
        CInterfacePtr<CAppEnv> env;
        ASSERT_EQ(1, world.session->createAppEnv(CXString("NoPosix"), 0, &env)) << takeError();
        IAssetStoreMgr* const manager = env->assetStoreMgr;
        // Starts at 1, so the 0 checked below must have come from the manager.
        int active = 1;
        ASSERT_EQ(kcomSuccess, manager->isModuleActive(CLSID_PosixFileStore, kASMAssetStore, &active));
        EXPECT_EQ(0, active);
        CInterfacePtr<IPlugInModule> module;
        ASSERT_EQ(kcomSuccess, manager->getModule(CLSID_MultiPlatformFileStore, &module)) << takeError();
        const CInterfacePtr<IAssetStore> multi = queried<IAssetStore>(module, IID_IAssetStore);
        world.folder.writeFile("a.jpg", "jpeg");
        osFileSpec path(world.path("a.jpg").c_str());
        CInterfacePtr<IAssetAccess> posixAccess, native;
        // The manager still makes POSIX file accesses although the store is inactive in this set,
        // which is why reading below has a file to work on.
        ASSERT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&path, &posixAccess));
        ASSERT_TRUE(CNativeFileAssetAccess::newObject(posixAccess, 0, manager, &native));
        CStdSet<_GUID> fields;
        fields.add(g_fidAssetName);
        CInterfacePtr<IAssetInformation> information;
        ASSERT_EQ(1, CMemoryAssetInformation::newObject(fields, &information));
        EXPECT_EQ(kcomSuccess, multi->readAssetInformation(native, information));
        int set = 0;
        EXPECT_EQ(kcomSuccess, information->isFieldValueSet(g_fidAssetName, &set));
        EXPECT_EQ(1, set);
        CInterfacePtr<IAssetAccessCollection2> none;
        // The collection stays empty. The saver succeeds on empty input when the POSIX store is
        // active, so the failure here is due to the missing store and not to anything copied.
        ASSERT_EQ(1, CAssetCollection2::newObject(&none));
        EXPECT_EQ(kcomFailure,
                  queried<IAssetAction>(multi, IID_IAssetAction)->doAssetAction(none, nullptr, 0, nullptr));
      },
      sharedSets("AHST"_4cc, {set}));
}

// ---- The saver

TEST_F(MultiPlatformFileStore, TheSaverCopiesIntoTheTargetFolder) {
  const std::string sources = folder.makeFolder("sources");
  for (const char* name : {"one.jpg", "two.jpg", "three.jpg"})
    folder.writeFile(std::string("sources/") + name, std::string("bytes of ") + name);
  // A copy beside an existing file gets a number before the extension, "one1.jpg". When the second
  // of three copies fails, the first is removed again and the third is not kept, so the folder
  // ends empty. A file that replaced one of the user's stays, as removing it would leave the user
  // with neither.
  const struct {
    const char* name;
    std::vector<const char*> inputs;
    const char* broken;               // the source whose data cannot be read
    int overwrite;                    // -1: no 'OExF'
    bool withPath;                    // 'UPrm' {'Path'}, else HOME
    const char* home;                 // null: no HOME
    std::vector<std::string> before;  // files in the target folder first
    tResultCode result;
    std::vector<std::string> after;
    int outputs;
  } cases[] = {
      {"empty input", {}, nullptr, -1, true, "", {}, kcomSuccess, {}, 0},
      {"HOME", {"one.jpg"}, nullptr, -1, false, "target", {}, kcomSuccess, {"one.jpg"}, 1},
      {"no HOME", {"one.jpg"}, nullptr, -1, false, nullptr, {}, kcomFailure, {}, 0},
      {"beside a same-named file", {"one.jpg"}, nullptr, 0, true, "", {"one.jpg"}, kcomSuccess, {"one.jpg", "one1.jpg"}, 1},
      {"replacing a same-named file", {"one.jpg"}, nullptr, 1, true, "", {"one.jpg"}, kcomSuccess, {"one.jpg"}, 1},
      {"second copy fails", {"one.jpg", "two.jpg", "three.jpg"}, "two.jpg", 0, true, "", {}, kcomFailure, {}, 0},
      {"second copy fails, a file of the user replaced first",
       {"one.jpg", "two.jpg"},
       "two.jpg",
       1,
       true,
       "",
       {"one.jpg"},
       kcomFailure,
       {"one.jpg"},
       0},
  };
  inWorld([&] {
    for (const auto& item : cases) {
      SCOPED_TRACE(item.name);
      const std::string target = folder.path("target");
      // Each case starts from an empty target, so files left by the case before cannot change the
      // choice of names.
      fs::remove_all(target);
      fs::create_directories(target);
      for (const std::string& name : item.before) folder.writeFile("target/" + name, "the user's");
      if (item.home) {
        // A non-empty `home` only means that HOME is the target folder. In the cases with a 'Path'
        // it is a folder that should not exist, so a saver that wrongly preferred HOME would not
        // fill the target.
        setenv("HOME", item.home[0] ? target.c_str() : "/nowhere", 1);
      } else {
        unsetenv("HOME");
      }
      // These pointers own the sources, since SourceAccess does not delete itself. They are
      // declared before the collections and so destroyed after them, when the last references have
      // been given back.
      std::vector<std::unique_ptr<SourceAccess>> held;
      CInterfacePtr<IAssetAccessCollection2> input, output;
      ASSERT_EQ(1, CAssetCollection2::newObject(&input));
      ASSERT_EQ(1, CAssetCollection2::newObject(&output));
      for (const char* name : item.inputs) {
        held.push_back(std::make_unique<SourceAccess>(posixOf(sources + "/" + name),
                                                      item.broken && std::string(name) == item.broken));
        ASSERT_EQ(kcomSuccess, input->append(held.back().get()));
      }
      CInterfacePtr<IPack> parameters = newRec();
      CInterfacePtr<IPack> folderParameter = newRec();
      if (item.withPath) folderParameter->putString("Path"_4cc, CXString(target.c_str()));
      // The folder parameter is put in even when it has no 'Path'. HOME thus has to step in for an
      // empty parameter, not for a missing one.
      parameters->putPack("UPrm"_4cc, folderParameter);
      // With -1 the item is left out altogether, so those cases run on the saver's own default.
      if (item.overwrite >= 0) parameters->putBool("OExF"_4cc, item.overwrite);
      parameters->putBool("CatA"_4cc, 1);
      RecordingAction cataloging;
      const CInterfacePtr<IPackSDK> sdk = queried<IPackSDK>(parameters, IID_IPackSDK);
      EXPECT_EQ(item.result, queried<IAssetActionCataloger>(multi, IID_IAssetActionCataloger)
                                 ->doAssetAction(input, &cataloging, sdk, 0, output));
      EXPECT_EQ(item.after, namesIn(target));
      int outputs = -1;
      EXPECT_EQ(kcomSuccess, output->getCount(&outputs));
      EXPECT_EQ(item.outputs, outputs);
      // 'CatA' is set in each case, yet cataloging runs only when something was copied: not for
      // empty input and not after a failure. However many files there are, one call covers them.
      EXPECT_EQ(item.outputs ? 1 : 0, cataloging.calls);
      if (item.overwrite == 1 && item.result == kcomSuccess) {
        EXPECT_EQ("bytes of one.jpg", contentOf(target + "/one.jpg"));
        EXPECT_EQ(fs::file_size(sources + "/one.jpg"), fs::file_size(target + "/one.jpg"));
      }
      // Only the last case gets here. The first copy had already replaced the user's file when the
      // second failed, so the file now holds the new bytes and not "the user's".
      if (!item.before.empty() && item.result != kcomSuccess) {
        EXPECT_EQ("bytes of one.jpg", contentOf(target + "/one.jpg"));
      }
    }
  });
}

TEST_F(MultiPlatformFileStore, TheCopiesAreCatalogedWithTheCatalogingParameters) {
  folder.makeFolder("sources");
  const std::string source = folder.writeFile("sources/one.jpg", "one");
  const std::string target = folder.makeFolder("target");
  inWorld([&] {
    CInterfacePtr<IAssetAccessCollection2> input;
    ASSERT_EQ(1, CAssetCollection2::newObject(&input));
    ASSERT_EQ(kcomSuccess, input->append(posixOf(source)));
    // The folder given by the bytes of a POSIX reference of it.
    CInterfacePtr<IAssetRef> folderRef;
    MemoryStream bytes;
    // The reference is made for the folder itself, and its saved bytes go under 'ARef' as another
    // way to name the target than 'Path'.
    ASSERT_EQ(kcomSuccess, storeOf(CLSID_PosixFileStore)->createAssetRef(posixOf(target), &folderRef));
    ASSERT_EQ(kcomSuccess, folderRef->saveToStream(&bytes));
    CInterfacePtr<IPack> folderParameter = newRec();
    CInterfacePtr<IPackSDK> folderSDK = queried<IPackSDK>(folderParameter, IID_IPackSDK);
    ASSERT_EQ(kcomSuccess, folderSDK->putByteArray("ARef"_4cc, reinterpret_cast<unsigned char*>(bytes.bytes.data()),
                                                   unsigned(bytes.bytes.size())));
    CInterfacePtr<IPack> catalogParameters = newRec();
    // The name sits in a pack of its own under 'CatS'. The action later finds 'CatN' directly in
    // its parameters, so it is given this inner pack and not the saver's whole set.
    catalogParameters->putString("CatN"_4cc, CXString("Photos"));
    CInterfacePtr<IPack> parameters = newRec();
    parameters->putPack("UPrm"_4cc, folderParameter);
    parameters->putBool("CatA"_4cc, 1);
    parameters->putPack("CatS"_4cc, catalogParameters);
    RecordingAction cataloging;
    // The last argument is null: a caller that does not want the list of copies may leave the
    // output collection out, and the cataloging action still gets the one copy.
    EXPECT_EQ(kcomSuccess, queried<IAssetActionCataloger>(multi, IID_IAssetActionCataloger)
                               ->doAssetAction(input, &cataloging, queried<IPackSDK>(parameters, IID_IPackSDK), 0,
                                               nullptr));
    EXPECT_EQ(1, cataloging.calls);
    EXPECT_EQ(1, cataloging.count);
    EXPECT_EQ("Photos", cataloging.catalogName);
    EXPECT_EQ(std::vector<std::string>{"one.jpg"}, namesIn(target));

    // Without 'CatA' nothing is cataloged; unreadable 'ARef' bytes fail
    // the action before any copy.
    parameters->putBool("CatA"_4cc, 0);
    // The earlier copy is removed so that this run starts with an empty folder. The same action
    // object is used again, so its count staying at 1 means that no second call was made.
    fs::remove(target + "/one.jpg");
    EXPECT_EQ(kcomSuccess, queried<IAssetActionCataloger>(multi, IID_IAssetActionCataloger)
                               ->doAssetAction(input, &cataloging, queried<IPackSDK>(parameters, IID_IPackSDK), 0,
                                               nullptr));
    EXPECT_EQ(1, cataloging.calls);
    fs::remove(target + "/one.jpg");
    // Only the first three bytes are stored, too few to be read back as a reference.
    ASSERT_EQ(kcomSuccess, folderSDK->putByteArray("ARef"_4cc, reinterpret_cast<unsigned char*>(bytes.bytes.data()), 3));
    // The changed folder parameter is put in again, so `parameters` has the shortened bytes
    // whether or not a pack is copied when it is put.
    parameters->putPack("UPrm"_4cc, folderParameter);
    // This goes through the plain IAssetAction, which takes no cataloging action. The empty folder
    // afterwards shows that the target is settled before the first copy, without falling back to
    // HOME.
    EXPECT_EQ(kcomFailure, queried<IAssetAction>(multi, IID_IAssetAction)
                               ->doAssetAction(input, queried<IPackSDK>(parameters, IID_IPackSDK), 0, nullptr));
    EXPECT_TRUE(namesIn(target).empty());
  });
}

// A folder parameter written from a reference of any of the file stores
// reads back as a reference of the same folder, shown as the reference's
// second display text.
TEST_F(MultiPlatformFileStore, FolderParametersRoundTrip) {
  inWorld([&] {
    // This folder lies in both the Windows share and the Macintosh volume, so each of the three
    // stores can make a reference of it. "maconly" would have no Windows form.
    const std::string target = shared + "/dir";
    for (const _GUID* storeID : {&CLSID_PosixFileStore, &CLSID_WindowsFileStore, &CLSID_MacFileStore}) {
      SCOPED_TRACE(CXString(*storeID).getCharBuf());
      const CInterfacePtr<IAssetStore> store = storeOf(*storeID);
      CInterfacePtr<IAssetRef> ref, read;
      ASSERT_EQ(kcomSuccess, store->createAssetRef(posixOf(target), &ref));
      CInterfacePtr<IPack> pack = newRec();
      // `sdk` is another interface of the same pack, so what is written through it can be read
      // back through `pack`.
      const CInterfacePtr<IPackSDK> sdk = queried<IPackSDK>(pack, IID_IPackSDK);
      ASSERT_TRUE(writeFolderParameter(ref, "UPrm"_4cc, sdk));
      CInterfacePtr<IPack> folderParameter;
      ASSERT_EQ(kcomSuccess, pack->getPack("UPrm"_4cc, &folderParameter));
      CXString shown;
      ASSERT_EQ(kcomSuccess, folderParameter->getString("Disp"_4cc, &shown));
      EXPECT_EQ(displayOf(ref), shown.getCharBuf());
      // The store that made the reference is passed in for reading as well, so each round tests a
      // store against its own form of the bytes.
      ASSERT_TRUE(readFolderParameter(manager, store, sdk, "UPrm"_4cc, &read));
      // The resolved path is compared, not the bytes, because the reference read back only has to
      // lead to the same folder.
      EXPECT_EQ(target, resolvedOf(read));
    }
  });
}

}  // namespace multi_platform_file_store_test
