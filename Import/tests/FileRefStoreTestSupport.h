// What the tests of the file-reference stores share: a private file-sharing
// configuration, the store made by class ID from its built module and
// initialised with a host, and packs in stream form.
//
// The configuration publishes the folder "shared" as the Windows share
// \\srv1\pub and as the Macintosh volume "Pictures" of server "srv1" in
// zone "Zone1" (naming mode 1, ':' of a local name shown as '/'); the
// folder "caret" as the volume "Caret" of this host through the EtherShare
// volume file (naming mode 2, "^2f" shown as '/'); and the mounted local
// volume "vol/Plain" as "Plain" of this host in no zone (names as they
// stand). "outside" lies on no volume.
//
// The stores are initialised with a FileRefHost (FileRefHost.h), whose
// native file accesses are those of the POSIX file store made by class ID
// from its built module (POSIX_FILE_STORE_MODULE of the including test
// program's TestPaths.h).

#ifndef IMPORT_TESTS_FILE_REF_STORE_TEST_SUPPORT_H
#define IMPORT_TESTS_FILE_REF_STORE_TEST_SUPPORT_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPackOwner.h"
#include "CPackUtils.h"
#include "ComponentTestSupport.h"
#include "FieldIdentifiers.h"
#include "FileRefHost.h"
#include "FileSharingTestSupport.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "IRemoteModule.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "upkPack.h"

// Whether the loaded module at `path` reports live objects (its
// DllCanUnloadNow answers non-zero).
inline bool moduleHasLiveObjects(const char* path) {
  void* const library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return false;
  typedef tResultCode (*tCanUnload)();
  const auto canUnload = reinterpret_cast<tCanUnload>(dlsym(library, "DllCanUnloadNow"));
  const bool live = canUnload && canUnload() != 0;
  dlclose(library);
  return live;
}

// One item of a request: a UTF-16 text, or raw bytes of item type `type`.
struct tRequestItem {
  const char* key;
  std::string value;
  const char* type = nullptr;
};

// The code of four characters.
inline u32 codeOf(const char* text) { return fourCharCode(u8(text[0]), u8(text[1]), u8(text[2]), u8(text[3])); }

// Whether a reference keeps the module at `modulePath` loaded after the
// store has gone. The registry is stopped to drop its cached factories, so
// the checks run in a child process, which answers with the number of the
// first that fails.
inline int liveReferenceFailure(const char* modulePath, CInterfacePtr<IAssetStore>& store,
                                CInterfacePtr<IAssetRef> ref) {
  if (!ref) return 1;
  comregExit();
  store = nullptr;
  if (!moduleHasLiveObjects(modulePath)) return 2;
  ref = nullptr;
  if (moduleHasLiveObjects(modulePath)) return 3;
  return 0;
}

// What resolvedOf gives for a reference that does not resolve.
inline const std::string kNotResolvedText = "-" + std::to_string(u32(kcomNotImplemented));

class FileRefStoreTest : public FileSharingTest {
 protected:
  void SetUp() override {
    FileSharingTest::SetUp();
    registerTestErrorClasses();
    // The string cache gives the stores' resource texts.
    xStringInit();
    shared = folder.makeFolder("shared");
    caret = folder.makeFolder("caret");
    folder.makeFolder("vol");
    plain = folder.makeFolder("vol/Plain");
    outside = folder.makeFolder("outside");
    installHelios("");
    folder.writeFile("helios/conf/afpvolumes", caret + ":Caret\n");
    folder.writeFile("FileSharing.info", "[Windows]\nServer Name = srv1\nVolume Name = pub\nVolume Path = " + shared +
                                             "\n[Macintosh]\nZone Name = Zone1\nServer Name = srv1\n"
                                             "Volume Name = Pictures\nVolume Path = " +
                                             shared + "\n");
    folder.writeFile("mountinfo",
                     "1 1 0:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:2 / " + plain + " rw - ext4 /dev/sdb1 rw\n");
    const osFileSpec posix(POSIX_FILE_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&posix));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&host.posixStore)));
  }

  void TearDown() override {
    xStringExit();
    FileSharingTest::TearDown();
  }

  // The store of `classID` from the module at `modulePath`, initialised
  // with the host.
  void openStore(const char* modulePath, const _GUID& classID) {
    const osFileSpec module(modulePath);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(classID, IID_IAssetStore, reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess, plugIn()->initialize(&host, nullptr));
  }

  template <class Interface>
  CInterfacePtr<Interface> part(const _GUID& iid) {
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, store->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }
  CInterfacePtr<IPlugInModule> plugIn() { return part<IPlugInModule>(IID_IPlugInModule); }

  // The POSIX file access of `path`, through the host.
  CInterfacePtr<IAssetAccess> accessOf(const std::string& path) {
    osFileSpec file(path.c_str());
    CInterfacePtr<IAssetAccess> access;
    EXPECT_EQ(kcomSuccess, host.createNativeFileAssetAccess(&file, &access)) << path;
    return access;
  }
  // The path of an access, "" when it has none.
  static std::string pathOf(IAssetAccess* access) {
    CInterfacePtr<IUnixFileAssetAccess2> file;
    char path[1024] = {};
    if (!access || access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
        file->getPathname(path, sizeof path) != kcomSuccess) {
      return "";
    }
    return path;
  }
  // The second display text of `ref`, "-" when it has none.
  static std::string displayOf(IAssetRef* ref) {
    unsigned short* label = nullptr;
    unsigned short* text = nullptr;
    if (ref->getDisplayString(&label, &text) != kcomSuccess) return "-";
    const std::string shown = CXString(text).getCharBuf();
    uStringDispose(label);
    uStringDispose(text);
    return shown;
  }
  // The path `ref` resolves to, "-" when it does not.
  static std::string resolvedOf(IAssetRef* ref) {
    CInterfacePtr<IAssetAccess> access;
    const tResultCode result = ref->getAccess(0, nullptr, &access);
    if (result != kcomSuccess) return "-" + std::to_string(u32(result));
    return pathOf(access);
  }

  // `pack`, which is freed, in stream form.
  static MemoryStream streamOf(unsigned char** pack) {
    MemoryStream stream;
    EXPECT_EQ(1, CPackUtils::writePackToDataStream(pack, &stream));
    upkDispose(pack);
    return stream;
  }
  // The pack of a stream's bytes; null when they hold none.
  static unsigned char** packOf(MemoryStream& stream) {
    unsigned char** pack = nullptr;
    if (stream.bytes.empty() || !CPackUtils::readPackFromDataStream(&stream, &pack)) return nullptr;
    return pack;
  }
  // The request pack of `items` in stream form.
  static MemoryStream requestOf(const std::vector<tRequestItem>& items) {
    unsigned char** request = nullptr;
    EXPECT_EQ(1, upkNewRec(&request));
    for (const tRequestItem& item : items) {
      if (item.type) {
        EXPECT_EQ(
            1, upkRecPutPtr(request, codeOf(item.key), codeOf(item.type), item.value.data(), u32(item.value.size())));
      } else {
        EXPECT_EQ(1, upkRecPutCXString(request, codeOf(item.key), CXString(item.value.c_str())));
      }
    }
    return streamOf(request);
  }
  // The store's reply pack to `request`: null, with the reply checked
  // empty, when the store answers 0x80000008.
  unsigned char** replyTo(MemoryStream request) {
    MemoryStream out;
    out.bytes = "stale";
    const tResultCode result =
        part<IRemoteHandler>(IID_IRemoteHandler)->handleMessage(NULL_GUID, nullptr, &request, &out);
    if (result != kcomSuccess) {
      EXPECT_EQ(kcomFailure, result);
      EXPECT_EQ("", out.bytes);
      return nullptr;
    }
    unsigned char** reply = packOf(out);
    EXPECT_TRUE(reply);
    return reply;
  }

  // The keys of a record pack in their order, as four characters each.
  static std::vector<std::string> keysOf(unsigned char** pack) {
    std::vector<std::string> keys;
    u32 count = 0;
    upkCountItems(pack, &count);
    for (u32 i = 0; i < count; ++i) {
      u32 key = 0;
      if (!upkRecGetIndKey(pack, i, &key)) continue;
      keys.push_back({char(key >> 24), char(key >> 16), char(key >> 8), char(key)});
    }
    return keys;
  }
  // The text of item `key`, "-" when it has none.
  static std::string textOf(unsigned char** pack, u32 key) {
    CXString text;
    unsigned char has = 0;
    if (!upkRecHasKey(pack, key, &has) || !has || !upkRecGetCXString(pack, key, &text)) return "-";
    return text.getCharBuf();
  }

  // Every part of `parts` belongs to the store, whose IUnknown is the
  // first of them.
  void expectInterfaces(const std::vector<_GUID>& parts) {
    const CInterfacePtr<IUnknown> identity = part<IUnknown>(IID_IUnknown);
    for (const _GUID& iid : parts) {
      const CInterfacePtr<IUnknown> answer = part<IUnknown>(iid);
      ASSERT_TRUE(answer);
      CInterfacePtr<IUnknown> back;
      EXPECT_EQ(kcomSuccess, answer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
      EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(back));
    }
    EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(part<IUnknown>(parts.front())));
  }

  // The answers the file-reference stores give whatever they are asked.
  void expectConstantAnswers() {
    const CInterfacePtr<IPlugInModule> module = plugIn();
    unsigned version = 0;
    EXPECT_EQ(kcomSuccess, module->getVersion(&version));
    EXPECT_EQ(1u, version);
    EXPECT_EQ(kcomSuccess, module->showAboutDialog());
    EXPECT_EQ(1, module->hasSetup());
    int changed = 7;
    EXPECT_EQ(kcomSuccess, module->showSetupDialog(&changed));
    EXPECT_EQ(0, changed);

    unsigned count = 9;
    EXPECT_EQ(kcomSuccess, store->countSupportedRelations(&count));
    EXPECT_EQ(0u, count);
    _GUID relation = NULL_GUID;
    EXPECT_EQ(kcomNotImplemented, store->getIndSupportedRelation(0, &relation));
    unsigned short* name = nullptr;
    unsigned short* inverse = nullptr;
    EXPECT_EQ(kcomNotImplemented, store->getRelationNames(relation, 0, &name, &inverse));
    IAssetAccess* access = nullptr;
    EXPECT_EQ(kcomNotImplemented, store->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    EXPECT_EQ(kcomNotImplemented, store->browseForAsset(0, nullptr, &access));
    IAssetAccessCollection* assets = nullptr;
    EXPECT_EQ(kcomNotImplemented, store->browseForMultipleAssets(0, nullptr, &assets));
    EXPECT_EQ(kcomNotImplemented, store->createTempAssetAccess(nullptr, IID_IUnixFileAssetAccess, &access));
    EXPECT_EQ(kcomNotImplemented, store->convertToAssetAccessCollection(nullptr, &assets));
    EXPECT_EQ(kcomNotImplemented, store->writeAssetInformation(nullptr, nullptr));
    EXPECT_EQ(nullptr, access);
    EXPECT_EQ(kcomSuccess, store->readAssetInformation(nullptr, nullptr));
    EXPECT_EQ(1, store->canBrowseForAsset(0));
    EXPECT_EQ(1, store->canBrowseForMultipleAssets(0));
    EXPECT_EQ(kcomSuccess, store->canCreateAssetRef());
    int can = 7;
    EXPECT_EQ(kcomSuccess, store->canConvertToAssetAccessCollection(nullptr, &can));
    EXPECT_EQ(0, can);
    unsigned short* master = nullptr;
    ASSERT_EQ(kcomSuccess, part<IFieldSupport3>(IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
    EXPECT_EQ("$Sources", std::string(CXString(master).getCharBuf()));
    uStringDispose(master);
  }

  // The store's name in `language`.
  std::string uiName(unsigned language) {
    unsigned short* name = nullptr;
    EXPECT_EQ(kcomSuccess, plugIn()->getUIName(language, &name));
    const std::string text = name ? CXString(name).getCharBuf() : "";
    uStringDispose(name);
    return text;
  }

  // What every reference of the store does when it cannot be made, read,
  // written, shown or resolved; `file` lies in a share.
  void expectFailuresSayWhy(const std::string& file) {
    // A file on no volume has no name for clients.
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kcomFailure, store->createAssetRef(accessOf(folder.writeFile("outside/b.jpg", "")), &ref));
    EXPECT_FALSE(ref);
    // A stream that holds no pack.
    MemoryStream damaged;
    damaged.bytes = "reco";
    EXPECT_EQ(kcomFailure, store->createAssetRefFromStream(&damaged, &ref));
    EXPECT_EQ(51012u, takeError());
    EXPECT_FALSE(ref);

    // Without a pack nothing can be saved, shown or resolved.
    ASSERT_EQ(kcomSuccess, part<IAssetStore3>(IID_IAssetStore3)->createAssetRef(nullptr, 0, &ref));
    MemoryStream stream;
    EXPECT_EQ(kcomFailure, ref->saveToStream(&stream));
    EXPECT_EQ(51012u, takeError());
    EXPECT_EQ("-", displayOf(ref));
    EXPECT_EQ(51012u, takeError());
    EXPECT_EQ(kNotResolvedText, resolvedOf(ref));
    EXPECT_EQ(51012u, takeError());

    // A failed load keeps the pack held.
    ASSERT_EQ(kcomSuccess, store->createAssetRef(accessOf(file), &ref));
    damaged.bytes = "reco";
    EXPECT_EQ(kcomFailure, ref->loadFromStream(&damaged));
    EXPECT_EQ(51012u, takeError());
    EXPECT_EQ(file, resolvedOf(ref));
    // A stream that cannot be written.
    stream.failAt = 7;
    EXPECT_EQ(kcomFailure, ref->saveToStream(&stream));
    EXPECT_EQ(51012u, takeError());
  }

  struct tFieldRow {
    const _GUID* field;
    unsigned type, flags, interpretation;
  };
  // The asset fields in their order (the file's location and identity,
  // then `ownFields`), and the one category field, through the store's
  // field supports.
  void expectFieldTables(const std::vector<tFieldRow>& ownFields) {
    std::vector<tFieldRow> assetFields = {
        {&g_fidAlmostUniqueAssetID, 2, 0x2A, 0}, {&g_fidAssetDataSize, 2, 0x2A, 4},
        {&g_fidAssetDataSize64Bit, 9, 0x2A, 4},  {&g_fidAssetRsrcSize, 2, 0x28, 4},
        {&g_fidAssetCreationDate, 4, 0x28, 0},   {&g_fidAssetModificationDate, 4, 0x28, 0},
        {&g_fidAssetModificationID, 0, 0x2A, 0}, {&g_fidServerName, 0, 0x22E, 0},
        {&g_fidVolumeName, 0, 0x22E, 0},         {&g_fidFolderName, 0, 0x22F, 0},
        {&g_fidAssetName, 0, 0x22E, 0},
    };
    assetFields.insert(assetFields.end(), ownFields.begin(), ownFields.end());
    CInterfacePtr<IFieldSupport> categories;
    ASSERT_EQ(kcomSuccess,
              part<ICategoryFieldSupport>(IID_ICategoryFieldSupport)->getCategoryFieldSupport(&categories));
    const struct {
      CInterfacePtr<IFieldSupport> fields;
      std::vector<tFieldRow> rows;
    } tables[] = {{part<IFieldSupport>(IID_IFieldSupport), assetFields},
                  {categories, {{&g_fidCategoryFolderReference, 5, 0x28, 1}}}};
    for (const auto& table : tables) {
      CInterfacePtr<IFieldSupport2> flagged;
      CInterfacePtr<IFieldSupport4> interpreted;
      ASSERT_EQ(kcomSuccess, table.fields->QueryInterface(IID_IFieldSupport2, reinterpret_cast<void**>(&flagged)));
      ASSERT_EQ(kcomSuccess, table.fields->QueryInterface(IID_IFieldSupport4, reinterpret_cast<void**>(&interpreted)));
      unsigned count = 0;
      ASSERT_EQ(kcomSuccess, table.fields->countFields(&count));
      ASSERT_EQ(table.rows.size(), count);
      for (unsigned i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        _GUID field = NULL_GUID;
        unsigned type = 99, flags = 0, interpretation = 99, values = 99;
        ASSERT_EQ(kcomSuccess, table.fields->getIndFieldID(i, &field));
        EXPECT_TRUE(field == *table.rows[i].field);
        EXPECT_EQ(kcomSuccess, table.fields->getFieldType(field, &type));
        EXPECT_EQ(kcomSuccess, flagged->getFieldFlags(field, &flags));
        EXPECT_EQ(kcomSuccess, interpreted->getValueInterpretation(field, &interpretation));
        EXPECT_EQ(kcomSuccess, table.fields->countStringEnumValues(field, &values));
        EXPECT_EQ(table.rows[i].type, type);
        EXPECT_EQ(table.rows[i].flags, flags);
        EXPECT_EQ(table.rows[i].interpretation, interpretation);
        EXPECT_EQ(0u, values);
      }
    }
  }

  FileRefHost host;
  CInterfacePtr<IAssetStore> store;
  std::string shared, caret, plain, outside;
};

#endif  // IMPORT_TESTS_FILE_REF_STORE_TEST_SUPPORT_H
