// What the asset and asset-helper tests share: a started library whose
// remote session has one asset-handling set, "Photos", served by the
// manager double over a test asset store in a private folder, with the URL
// store, the XMP bridge, the OPI processor and a copying processor
// registered and active. Each test runs it in a child process of its own.

#ifndef VELMORA_CLASSES_TESTS_ASSET_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_ASSET_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "TestFolder.h"
#include "session/AppEnvDoubles.h"
#include "support/PackObjects.h"

// A class ID of the copying processor, which no module of the system has.
inline constexpr _GUID kCopyProcessorID = {
    0x6B1C2D3E, 0x4F50, 0x4617, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

inline CInterfacePtr<IPack> photosSetTree() {
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString("Photos"));
  set->putLong("IDEF"_4cc, 1);
  CInterfacePtr<IPack> sets = newList();
  sets->appendPack(set);
  CInterfacePtr<IPack> shared = newRec();
  shared->putPack("AHST"_4cc, sets);
  CInterfacePtr<IPack> root = newRec();
  root->putPack("SSET"_4cc, shared);
  return root;
}

struct AssetWorld : SessionWithEnvironments {
  AssetWorld() : SessionWithEnvironments(photosSetTree()), store(folder.root()) {
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    manager.modules.add(CLSID_UrlStore, &urlStore);
    manager.modules.add(CLSID_XmpSidecarBridge, &xmpBridge);
    manager.modules.add(CLSID_OpiConverter, &opiProcessor);
    manager.modules.add(kCopyProcessorID, &copyProcessor);
    manager.activeModules = {{CLSID_UrlStore, kASMAssetStore},
                             {CLSID_XmpSidecarBridge, kASMMetadataBridge},
                             {CLSID_OpiConverter, kASMAssetProcessor},
                             {kCopyProcessorID, kASMAssetProcessor}};
  }

  // The asset at `location` of the set "Photos", or null.
  CInterfacePtr<CAsset> open(const std::string& location, int canDelete = 1) {
    CInterfacePtr<CAsset> asset;
    CAsset::newObject(session, session, CXString(location.c_str()), CXString("Photos"), canDelete, &asset);
    return asset;
  }
  // The store's file `name`, made with `bytes`.
  CInterfacePtr<CAsset> file(const std::string& name, const std::string& bytes = "data") {
    return open(folder.writeFile(name, bytes));
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(folder.path(name)); }
  // The store's events that start with `prefix`.
  std::vector<std::string> events(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& event : store.events())
      if (event.rfind(prefix, 0) == 0) found.push_back(event);
    return found;
  }

  TestFolder folder;
  TestAssetStore store;
  TestStoreModule urlStore{&store, TestStoreModule::kURLStore, "URLs"};
  TestStoreModule xmpBridge{&store, TestStoreModule::kXmpBridge, "XMP"};
  TestStoreModule opiProcessor{&store, TestStoreModule::kOpiProcessor, "OPI"};
  TestStoreModule copyProcessor{&store, TestStoreModule::kCopyProcessor, "Copier"};
};

#endif  // VELMORA_CLASSES_TESTS_ASSET_TEST_SUPPORT_H
