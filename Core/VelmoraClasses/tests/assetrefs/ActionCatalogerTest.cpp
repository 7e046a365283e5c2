// The catalog asset action over real local catalogs "Sample" and "Other" of
// the actions world (ActionsWorld.h): produced files of the world's folder,
// mapped to source records that name their assets, are cataloged by runs of
// their own and tied to their sources.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CActionCataloger.h"
#include "CAssetAccessCollections.h"
#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IPackSDK.h"
#include "TestErrors.h"
#include "assetrefs/ActionsWorld.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "session/ClassLibraryErrors.h"
#include "support/PackObjects.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "comRegistry.h"
#include "TestPaths.h"
#include "osFileSpec.h"
#include "updProductInfo.h"

namespace {

// Runs `body` in a world whose options hold the user's entry and the
// default set, which the user may use, and whose filters read BMP files.
void inCatalogerWorld(const std::function<void(ActionsWorld&)>& body) {
  OptionsDouble options;
  giveDefaultAssetHandlingSet(&options, 0, {}, {});
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec filter(BMP_IMPORT_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&filter));
        body(world);
      },
      options.tree);
}

// A BMP file of one white pixel, as the produced copies are.
std::string onePixelBMP() {
  const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                      // file
                                 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0,  // info
                                 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0xFF, 0xFF, 0xFF, 0};                                                 // pixel
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A catalog of the world with all its records.
struct Catalog {
  Catalog(LocalCatalogs& catalogs, const char* file) : client(catalogs.create(file)), catalog(localCatalog(client)) {
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
  }

  // A saved record whose asset name is `assetName` (none when empty) and
  // whose record name is `recordName`.
  CInterfacePtr<CItem> source(const std::string& assetName, const std::string& recordName = std::string()) {
    CInterfacePtr<CItem> item;
    EXPECT_EQ(1, records->createItem(CXString(recordName.c_str()), &item)) << takeError();
    if (!item) return item;
    if (!assetName.empty()) {
      EXPECT_EQ(1, item->setStringValue(g_fidAssetName, CXString(assetName.c_str())));
    }
    EXPECT_EQ(1, item->save()) << takeError();
    return item;
  }
  // The IDs of the catalog's records, in ID order.
  std::vector<int> recordIDs() {
    CInterfacePtr<CItemCollection> all;
    CStdVector<int> ids;
    int count = 0;
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &all)) << takeError();
    EXPECT_EQ(1, all->countItems(&count, nullptr));
    EXPECT_EQ(1, all->getItemIDs(0, count, &ids));
    std::vector<int> found;
    for (int id = 0, i = 0; ids.get(unsigned(i), &id); ++i) found.push_back(id);
    return found;
  }
  // The variants' references of record `id`: "<source ID> <name>".
  std::vector<std::string> variantsOf(int id) {
    CInterfacePtr<CItem> item;
    CInterfacePtr<CAssetXRefFieldValue> references;
    CStdSet<int> ids;
    EXPECT_EQ(1, records->getItemByID(id, &item)) << takeError();
    if (!item) return {};
    EXPECT_EQ(1, item->getAssetXRefValue(g_fidContainerAssets, &references)) << takeError();
    EXPECT_EQ(1, references->getReferences(ID_AssetRelationHasVariant, &ids));
    std::vector<std::string> found;
    CStdSet<int>::CIterator it;
    ids.iterator(&it);
    for (int source = 0; it.next(&source);) found.push_back(std::to_string(source));
    return found;
  }

  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CItemCollection> records;
};

int idOf(CItem* item) {
  int id = 0;
  EXPECT_EQ(1, item->getID(nullptr, &id));
  return id;
}

struct ActionScope {
  explicit ActionScope(ActionsWorld& world) : world(world), sample(catalogs, "Sample.vkf"), other(catalogs, "Other.vkf") {
    EXPECT_EQ(1, CAssetCollection2::newObject(&produced));
    EXPECT_EQ(kcomSuccess, produced->QueryInterface(IID_IAssetAccessRecordItemMap, reinterpret_cast<void**>(&map)));
  }

  // The file `name` of the world's folder as an asset the action produced
  // from `source` (may be null).
  void produce(const std::string& name, CItem* source) {
    CInterfacePtr<IAssetAccess> access;
    ASSERT_EQ(1, world.asset(name, onePixelBMP())->checkConsistency(nullptr, &access)) << takeError();
    ASSERT_EQ(kcomSuccess, map->append(access, source));
  }
  // The action over `multi` or else `items`, through its IAssetAction.
  CInterfacePtr<IAssetAction> action(CMultiItemCollection* multi, CItemCollection* items) {
    CInterfacePtr<IAssetAction> made;
    EXPECT_EQ(1, CActionCataloger::newObject(multi, items, IID_IAssetAction, reinterpret_cast<void**>(&made)))
        << takeError();
    return made;
  }
  tResultCode run(IAssetAction* action, IPackSDK* parameters) {
    return action->doAssetAction(produced, parameters, 0, nullptr);
  }

  ActionsWorld& world;
  LocalCatalogs catalogs;
  Catalog sample;
  Catalog other;
  CInterfacePtr<IAssetAccessCollection2> produced;
  CInterfacePtr<IAssetAccessRecordItemMap> map;
};

CInterfacePtr<IPackSDK> parametersOf(const char* catalogName, int useSourceCatalogs = -1) {
  CInterfacePtr<IPack> pack = newRec();
  if (catalogName) pack->putString("CatN"_4cc, CXString(catalogName));
  if (useSourceCatalogs >= 0) pack->putBool("UATC"_4cc, useSourceCatalogs);
  CInterfacePtr<IPackSDK> parameters;
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&parameters)));
  return parameters;
}

}  // namespace

// Each produced asset gets a record of the named catalog; one cataloged
// into its source's catalog refers to the source as a variant, named by
// its asset name.
TEST(ActionCataloger, CatalogsEachAssetAndTiesItToItsSource) {
  inCatalogerWorld([](ActionsWorld& world) {
    ActionScope scope(world);
    CInterfacePtr<CItem> source = scope.sample.source("photo.jpg");
    ASSERT_TRUE(source);
    scope.produce("copy.bmp", source);
    CInterfacePtr<IAssetAction> action = scope.action(nullptr, scope.sample.records);
    ASSERT_TRUE(action);
    ASSERT_EQ(kcomSuccess, scope.run(action, parametersOf("Sample"))) << takeError();
    const std::vector<int> ids = scope.sample.recordIDs();
    ASSERT_EQ(2u, ids.size());
    EXPECT_EQ(std::vector<std::string>{std::to_string(idOf(source))}, scope.sample.variantsOf(ids.back()));
  });
}
