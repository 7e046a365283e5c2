// Updating the items of a served catalog through their collection and an
// item of it: the run
// goes to a worker of the library's pool (here the scripted worker program
// of the tests), unless the process is the command-line tool, which runs
// it itself. Each case runs in a child process of its own.

#include <gtest/gtest.h>

#include <vector>

#include "CCatalog.h"
#include "CCatalogerManager.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPrefs.h"
#include "CServer.h"
#include "CVelmora.h"
#include "PrefsTestSupport.h"
#include "FourCharCode.h"
#include "TestErrors.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/IPCTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "session/AppEnvDoubles.h"
#include "support/PackObjects.h"

namespace {

constexpr _GUID kRun = {0x5EED0177, 0x0201, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

}  // namespace

// Outside the tool an update of a served record, of the collection's or
// the item's own, is the worker's, which acknowledges it; its purpose waits for a start the worker never reports.
// Inside the tool the same update runs in process, where the record without
// asset fails it and the purpose is withdrawn. The item's update needs
// "$ModifyItem" before anything starts.
TEST(ItemCollectionServedCataloging, AnUpdateGoesToAWorkerOutsideTheToolOnly) {
  for (const char* product : {"ItemCollectionServedCatalogingTest", "VelmoraTool"}) {
    SCOPED_TRACE(product);
    withServedClient(5, [product](ServedLogins& logins, CatalogClientDouble& served) {
      CInterfacePtr<IPack> set = newRec();
      set->putString("SNam"_4cc, CXString("Gamma"));
      set->putLong("IDEF"_4cc, 1);
      logins.root.options.tree = sharedSets("AHST"_4cc, {set});
      logins.root.context.sets.insert("Gamma");
      ServedAssetStoreMgr managers;
      managers.manager.remoteStores = newList();
      setProduct(product);
      const char* key = nullptr;
      ASSERT_TRUE(CPrefs::getConfigInfo("VelmoraToolCheckInterval", &key, nullptr, nullptr));
      ASSERT_EQ(1, CPrefs().setPrefInteger(key, 0));
      const tWorkerScript script("alive 0; ack command frame:11");
      ASSERT_EQ(1, CVelmora::g_catalogerManager.initialize(kTestWorkerTool, nullptr)) << takeError();
      CInterfacePtr<CServer> server = logins.open();
      ASSERT_TRUE(server);
      CInterfacePtr<CCatalog> catalog;
      ASSERT_EQ(1, server->openCatalog(5, &catalog)) << takeError();
      takeError();
      const std::vector<int> ids = addNamedRecords(catalog, served.real, 1);
      CInterfacePtr<CItemCollection> collection;
      ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &collection)) << takeError();
      uerResetError();
      CStdSet<int> records;
      records.add(ids.at(0));
      const bool tool = updProductIsVelmoraTool();
      EXPECT_EQ(tool ? 0 : 1,
                collection->updateItems(kRun, records, CXString(), CXString(), 0, 0, nullptr, nullptr, nullptr))
          << takeError();
      uerResetError();
      EXPECT_EQ(tool ? 0 : 1, collection->removeCatalogingProcessPurpose(kRun));
      CInterfacePtr<CItem> item;
      ASSERT_EQ(1, collection->getItemByID(ids.at(0), &item)) << takeError();
      EXPECT_EQ(0, item->update(kRun, CXString(), CXString(), 0, 0, nullptr, nullptr, nullptr));
      EXPECT_EQ(22u, takeError()) << "without \"$ModifyItem\"";
      EXPECT_EQ(0, collection->removeCatalogingProcessPurpose(kRun));
      logins.root.context.granted.insert("$ModifyItem");
      EXPECT_EQ(tool ? 0 : 1, item->update(kRun, CXString(), CXString(), 0, 0, nullptr, nullptr, nullptr))
          << takeError();
      uerResetError();
      EXPECT_EQ(tool ? 0 : 1, collection->removeCatalogingProcessPurpose(kRun));
      item = nullptr;
      EXPECT_EQ(1, CVelmora::g_catalogerManager.close());
      collection = nullptr;
      CInterfacePtr<CVelmoraSession> session;
      if (catalog->getVelmoraSession(&session)) session->clearAllAppEnvs();
      server->reset();
      EXPECT_TRUE(reapLostChildren());
    });
  }
}
