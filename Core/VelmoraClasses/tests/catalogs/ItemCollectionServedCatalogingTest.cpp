// Cataloging into a served catalog and updating its items through their
// collection and an item of it: the run goes to a worker of the library's
// pool (here the scripted worker program of the tests, which acknowledges
// every request), unless the process is the command-line tool, which runs
// it itself. Each case runs in a child process of its own.

#include <gtest/gtest.h>

#include <vector>

#include "CAsset.h"
#include "CCatalog.h"
#include "CCatalogerManager.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPrefs.h"
#include "CServer.h"
#include "CVelmora.h"
#include "FourCharCode.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/IPCTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "session/AppEnvDoubles.h"
#include "session/AssetStoreDoubles.h"
#include "support/PackObjects.h"

namespace {

constexpr _GUID kRun = {0x5EED0177, 0x0201, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

// The served catalog 5 of the clerk, whose default set "Gamma" the clerk
// may use, a collection over its records, and the library's pool over the
// scripted worker, as the product `product`.
struct ServedPool {
  ServedPool(ServedLogins& logins, const char* product) : logins(logins) {
    CInterfacePtr<IPack> set = newRec();
    set->putString("SNam"_4cc, CXString("Gamma"));
    set->putLong("IDEF"_4cc, 1);
    logins.root.options.tree = sharedSets("AHST"_4cc, {set});
    logins.root.context.sets.insert("Gamma");
    managers.manager.remoteStores = newList();
    managers.manager.store = &store;
    setProduct(product);
    // No idle purge: no connection manager needed.
    const char* key = nullptr;
    EXPECT_TRUE(CPrefs::getConfigInfo("VelmoraToolCheckInterval", &key, nullptr, nullptr));
    EXPECT_EQ(1, CPrefs().setPrefInteger(key, 0));
    EXPECT_EQ(1, CVelmora::g_catalogerManager.initialize(kTestWorkerTool, nullptr)) << takeError();
    server = logins.open();
    if (!server) return;
    EXPECT_EQ(1, server->openCatalog(5, &catalog)) << takeError();
    takeError();
    if (!catalog || !catalog->getVelmoraSession(&session)) return;
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &collection)) << takeError();
    // Not the pool's: what the served catalog leaves pending while the
    // collection is made.
    uerResetError();
  }
  ~ServedPool() {
    EXPECT_EQ(1, CVelmora::g_catalogerManager.close());
    collection = nullptr;
    catalog = nullptr;
    if (session) session->clearAllAppEnvs();
    session = nullptr;
    if (server) server->reset();
    EXPECT_TRUE(reapLostChildren());
  }

  ServedLogins& logins;
  ServedAssetStoreMgr managers;
  TestFolder folder;
  TestAssetStore store{folder.root()};
  const tWorkerScript script{"alive 0; ack command frame:11"};
  CInterfacePtr<CServer> server;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
};

}  // namespace

// Outside the tool an update of a served record, of the collection's or
// the item's own, is the worker's; its purpose waits for a start the
// worker never reports. Inside the tool the same update runs in process,
// where the record without asset fails it and the purpose is withdrawn.
// The item's update needs "$ModifyItem" before anything starts.
TEST(ItemCollectionServedCataloging, AnUpdateGoesToAWorkerOutsideTheToolOnly) {
  for (const char* product : {"ItemCollectionServedCatalogingTest", "VelmoraTool"}) {
    SCOPED_TRACE(product);
    withServedClient(5, [product](ServedLogins& logins, CatalogClientDouble& served) {
      ServedPool pool(logins, product);
      ASSERT_TRUE(pool.collection);
      const std::vector<int> ids = addNamedRecords(pool.catalog, served.real, 1);
      CStdSet<int> records;
      records.add(ids.at(0));
      const int worker = updProductIsVelmoraTool() ? 0 : 1;
      EXPECT_EQ(worker,
                pool.collection->updateItems(kRun, records, CXString(), CXString(), 0, 0, nullptr, nullptr, nullptr))
          << takeError();
      uerResetError();
      EXPECT_EQ(worker, pool.collection->removeCatalogingProcessPurpose(kRun));

      CInterfacePtr<CItem> item;
      ASSERT_EQ(1, pool.collection->getItemByID(ids.at(0), &item)) << takeError();
      EXPECT_EQ(0, item->update(kRun, CXString(), CXString(), 0, 0, nullptr, nullptr, nullptr));
      EXPECT_EQ(22u, takeError()) << "without \"$ModifyItem\"";
      EXPECT_EQ(0, pool.collection->removeCatalogingProcessPurpose(kRun));
      logins.root.context.granted.insert("$ModifyItem");
      EXPECT_EQ(worker, item->update(kRun, CXString(), CXString(), 0, 0, nullptr, nullptr, nullptr)) << takeError();
      uerResetError();
      EXPECT_EQ(worker, pool.collection->removeCatalogingProcessPurpose(kRun));
    });
  }
}

// Cataloging into a served catalog needs "$CreateItem": without it the call
// fails with 22 and leaves no purpose; with it the path list goes to the
// worker and the purpose waits for the run's start.
TEST(ItemCollectionServedCataloging, CatalogingNeedsCreateItemAndGoesToAWorker) {
  withServedClient(5, [](ServedLogins& logins, CatalogClientDouble&) {
    ServedPool pool(logins, "ItemCollectionServedCatalogingTest");
    ASSERT_TRUE(pool.collection);
    pool.folder.writeFile("a.tif", "a");
    CInterfacePtr<CAsset> asset = newStoreAsset(pool.session, &pool.store, pool.folder.path("a.tif"));
    ASSERT_TRUE(asset);
    EXPECT_EQ(0, pool.collection->catalogAsset(kRun, asset, CXString(), CXString(), 0, CStdSet<int>(), nullptr));
    EXPECT_EQ(22u, takeError());
    EXPECT_EQ(0, pool.collection->removeCatalogingProcessPurpose(kRun));
    logins.root.context.granted.insert("$CreateItem");
    EXPECT_EQ(1, pool.collection->catalogAsset(kRun, asset, CXString(), CXString(), 0, CStdSet<int>(), nullptr))
        << takeError();
    EXPECT_EQ(1, pool.collection->removeCatalogingProcessPurpose(kRun));
  });
}
