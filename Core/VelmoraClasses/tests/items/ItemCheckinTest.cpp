// Check-out, undo check-out and check-in of a record item in a real local
// catalog (ItemSaveTestSupport.h) whose layout has the check-out and
// history fields, and whose asset reference names a versioned file of the
// test store, resolved through a file store the manager double serves;
// the XMP bridge gives the asset's side-car "<name>.xmp".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "uStringUtils.h"
// After uStringUtils.h, whose text functions it uses.
#include "assetrefs/ResolutionDoubles.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "session/AssetStoreDoubles.h"

namespace {

namespace fs = std::filesystem;

struct VersionedItem : SaveScope {
  VersionedItem() : SaveScope(1), store(folder.root()) {
    for (const _GUID* field : {&g_fidCheckoutUser, &g_fidCheckoutDate, &g_fidCheckoutLocation, &g_fidHistory})
      addEngineField(engineTable(client), *field, field == &g_fidCheckoutDate ? tFieldType{4u, CXString()} : tFieldType{});
    // Usage is logged where the records keep the date of last use.
    addEngineField(engineTable(client), g_fidAssetLastUsageDate, tFieldType{4u, CXString()});
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.modules.add(CLSID_XmpSidecarBridge, &xmpBridge);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}, {CLSID_XmpSidecarBridge, kASMMetadataBridge}};
    collection = newCollection();
    if (!collection || !catalog->getVelmoraSession(&session)) return;
    item = storedItem(collection, ids[0]);
    folder.writeFile("photo.tif", "tiff");
    folder.writeFile("photo.tif.xmp", "xmp");
    store.addVersions("photo.tif", 2);
    store.addVersions("photo.tif.xmp", 2);
    folder.makeFolder("out");
    CInterfacePtr<CAsset> asset = assetAt("photo.tif");
    CInterfacePtr<CAssetReference> reference;
    CXString setName;
    if (!item || !asset || !session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr) ||
        !CAssetReference::newObject(session, asset, 1, setName, &reference) ||
        !item->setAssetReferenceValue(g_fidAssetReference, reference) || !item->save())
      item = nullptr;
    destination = assetAt("out");
  }

  CInterfacePtr<CAsset> assetAt(const std::string& name) {
    CInterfacePtr<IAssetAccess> access;
    access = TestFileAccess::create(&store, folder.path(name));
    access->Release();
    CInterfacePtr<CAsset> asset;
    CAsset::newObject(session, session, nullptr, access, 1, &asset);
    return asset;
  }
  std::vector<std::string> events(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& event : store.events())
      if (event.rfind(prefix, 0) == 0) found.push_back(event);
    return found;
  }
  CInterfacePtr<CItem> reread() { return storedItem(collection, ids[0]); }
  int usages() { return collectionClient->calls("logUsage"); }
  bool exists(const std::string& name) { return fs::exists(folder.path(name)); }

  TestFolder folder;
  TestAssetStore store;
  ResolvingStoreModule files{&store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""},
                             true};
  TestStoreModule xmpBridge{&store, TestStoreModule::kXmpBridge, "XMP"};
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CItem> item;
  CInterfacePtr<CAsset> destination;
};

int checkedOut(CItem* item) {
  int is = -1;
  EXPECT_EQ(1, item->isCheckedOut(&is)) << takeError();
  return is;
}

TEST(ItemCheckout, TheStoreChecksOutIntoTheDestinationAndTheFieldsAreSaved) {
  inChildProcess([] {
    VersionedItem scope;
    ASSERT_TRUE(scope.item && scope.destination);
    const int usages = scope.usages();
    CInterfacePtr<CAsset> workingCopy;
    ASSERT_EQ(1, scope.item->checkout(scope.destination, &workingCopy)) << takeError();
    ASSERT_TRUE(workingCopy);
    EXPECT_TRUE(scope.exists("out/photo.tif"));
    EXPECT_TRUE(scope.exists("out/photo.tif.xmp")) << "the side-car is checked out beside it";
    EXPECT_EQ((std::vector<std::string>{"check out photo.tif to out/photo.tif",
                                        "check out photo.tif.xmp to out/photo.tif.xmp"}),
              scope.events("check out"));
    EXPECT_EQ(usages + 1, scope.usages());
    CInterfacePtr<CItem> reread = scope.reread();
    EXPECT_EQ(1, checkedOut(reread));
    CInterfacePtr<CAssetReference> location;
    CInterfacePtr<CAsset> found;
    ASSERT_EQ(1, reread->getAssetReferenceValue(g_fidCheckoutLocation, &location)) << takeError();
    ASSERT_EQ(1, location->getAsset(0, &found)) << takeError();
    CInterfacePtr<IAssetAccess> access;
    ASSERT_EQ(1, found->checkConsistency(nullptr, &access));
    EXPECT_EQ(scope.folder.path("out/photo.tif"), static_cast<TestFileAccess*>(static_cast<IAssetAccess*>(access))->path());
  });
}

}  // namespace
