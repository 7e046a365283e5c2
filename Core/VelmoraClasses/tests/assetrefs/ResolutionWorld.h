// What the tests of reference making, resolution and asset collections
// share: the set "Photos" of the remote test session (AssetTestSupport.h),
// whose manager double also serves a file store (the native one, answering
// IAssetStore3), a second file store ("Mirror"), an in-asset store of
// members inside folders and a store of URL resources (ResolutionDoubles.h),
// all active, and the folder
// "archive.zip" with its member "member.txt". Each test runs it in a child
// process of its own.

#ifndef VELMORA_CLASSES_TESTS_RESOLUTION_WORLD_H
#define VELMORA_CLASSES_TESTS_RESOLUTION_WORLD_H

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CAssetReference.h"
#include "ChildProcess.h"
#include "assetrefs/AssetAccessSupport.h"
#include "assetrefs/AssetStoresWorld.h"
#include "assetrefs/ResolutionDoubles.h"
#include "items/AssetTestSupport.h"

// The manager double lists modules in the byte order of their class IDs:
// the native store, then the mirror, then the member store.

inline constexpr _GUID kMirrorStoreID = {0x01A2B3C4, 0xD5E6, 0x47F8, {0x89, 0x9A, 0xAB, 0xBC, 0xCD, 0xDE, 0xEF, 0xF0}};
inline constexpr _GUID kLinkStoreID = {0x03C4D5E6, 0xF708, 0x491A, {0xAB, 0xBC, 0xCD, 0xDE, 0xEF, 0xF0, 0x01, 0x12}};
inline constexpr _GUID kMemberStoreID = {0x02B3C4D5, 0xE6F7, 0x4809, {0x9A, 0xAB, 0xBC, 0xCD, 0xDE, 0xEF, 0xF0, 0x01}};


// The server requests among the manager double's events.
inline std::vector<std::string> serverRequestsIn(const tEnvEvents& events) {
  std::vector<std::string> found;
  for (const std::string& event : events)
    if (event.rfind("server ", 0) == 0) found.push_back(event);
  return found;
}

struct ResolutionWorld : AssetWorld {
  ResolutionWorld() {
    AssetStoreMgrDouble& manager = managers.manager;
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.modules.add(kMirrorStoreID, &mirror);
    manager.modules.add(kMemberStoreID, &members);
    manager.modules.add(kLinkStoreID, &links);
    for (const _GUID& id : {CLSID_PosixFileStore, kMirrorStoreID, kMemberStoreID, kLinkStoreID}) activate(id, true);
    manager.remote.store = &store;
    folder.makeFolder("archive.zip");
    folder.writeFile("archive.zip/member.txt", "member");
  }

  void activate(const _GUID& id, bool active) {
    auto& modules = managers.manager.activeModules;
    std::erase_if(modules, [&](const auto& entry) { return entry.first == id && entry.second == kASMAssetStore; });
    if (active) modules.push_back({id, kASMAssetStore});
  }
  // The member of the folder "archive.zip", as its store hands it out.
  CInterfacePtr<CAsset> member() {
    IAssetAccess* const made = TestFileAccess::create(&store, folder.path("archive.zip/member.txt"), TestFileAccess::kEntry);
    CInterfacePtr<CAsset> asset;
    CAsset::newObject(session, session, nullptr, made, 1, &asset);
    made->Release();
    return asset;
  }
  CInterfacePtr<CAssetReference> referenceOf(CAsset* asset) {
    CInterfacePtr<CAssetReference> reference;
    CAssetReference::newObject(session, asset, 1, CXString("Photos"), &reference);
    return reference;
  }
  // The reference read back from the XML form of `asset`'s, so that it has
  // no asset cached.
  CInterfacePtr<CAssetReference> storedReferenceOf(CAsset* asset) {
    CInterfacePtr<CAssetReference> made = referenceOf(asset), read;
    CXString xml;
    EXPECT_EQ(1, made->getAsXML(&xml));
    EXPECT_EQ(1, CAssetReference::newObject(session, xml, CXString("Photos"), &read));
    return read;
  }
  std::vector<std::string> serverRequests() { return serverRequestsIn(managers.events); }
  std::string pathOf(IAssetAccess* access) {
    CInterfacePtr<IUnixFileAssetAccess> file;
    unsigned short* units = nullptr;
    if (!queryAccess(access, IID_IUnixFileAssetAccess, file) || file->getPathname(&units) != kcomSuccess) return "";
    const std::string path = CXString(units).getUTF8String();
    uStringDispose(units);
    return path;
  }
  CInterfacePtr<CAppEnv> env() {
    CInterfacePtr<CAppEnv> made;
    session->getAppEnv(CXString("Photos"), CXString(), 0, 0, nullptr, &made);
    return made;
  }

  ResolvingStoreModule files{&store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""}, true};
  ResolvingStoreModule mirror{&store, ResolvingStoreModule::kFiles, {"Mirror", kMirrorStoreID, false, {}, nullptr, ""}};
  ResolvingStoreModule members{&store, ResolvingStoreModule::kMembers, {"Members", kMemberStoreID, false, {}, nullptr, ""}};
  ResolvingStoreModule links{&store, ResolvingStoreModule::kLinks, {"Links", kLinkStoreID, false, {}, nullptr, ""}};
};

inline std::string nameOf(CAsset* asset) {
  CInterfacePtr<IAssetAccess> access;
  return asset && asset->checkConsistency(nullptr, &access) ? nameInContainer(access) : "";
}

inline void inResolutionWorld(const std::function<void(ResolutionWorld&)>& body) {
  inChildProcess([&] {
    ResolutionWorld world;
    body(world);
  });
}

#endif  // VELMORA_CLASSES_TESTS_RESOLUTION_WORLD_H
