// A killed server leaves every catalog it served usable: killed with SIGKILL
// while the tool catalogs into it, the server starts again and serves the
// catalog with every record the tool reported added (a few crash trials,
// ServedCrashTrials.h; bench/served_crash_trials runs as many as asked). A
// catalog that a crash left damaged before it was served is rebuilt by the
// server before it serves it, and the server's log says so.

#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IDBSelector.h"
#include "IDatabase.h"
#include "IRecord.h"
#include "ITable.h"
#include "IVleDB.h"
#include "ServedClient.h"
#include "ServedCrashTrials.h"
#include "ServedInstance.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

TEST(ServedCrash, AServerKilledWhileTheToolCatalogsServesEveryRecordItReportedAddedAfterARestart) {
  tServedCrashSetup setup;
  setup.appFolder = VELMORA_TOOL_APP_DIR;
  setup.files = 10;
  const unsigned seed = std::random_device()();
  const tServedCrashCounts counts = runServedCrashTrials(setup, 10, seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  EXPECT_EQ(10u, counts.trials);
  EXPECT_EQ(0u, counts.lost);
  EXPECT_EQ(0u, counts.torn);
  EXPECT_EQ(0u, counts.refusedOpens);
  EXPECT_EQ(0u, counts.repaired) << "the journal alone brings a served catalog back";
  EXPECT_LE(10u, counts.acknowledged) << "each trial stored at least the record the kill waited for";
  EXPECT_LE(counts.acknowledged, counts.found);
  EXPECT_EQ("", counts.firstFailure);
}

// The catalog is written without a journal by a process that then ends
// without closing it, as a crash leaves it; the server is started only
// afterwards.
TEST(ServedCrash, ACatalogThatACrashLeftDamagedIsRebuiltBeforeItIsServed) {
  const ServedInstance instance([](const std::string& root) {
    asClient(
        [&] {
          CInterfacePtr<IDBSelector> selector;
          CInterfacePtr<IDatabase> catalog;
          CInterfacePtr<ITable> records;
          CInterfacePtr<IRecord> record;
          const std::string path = root + "/catalogs/" + ServedInstance::kCatalog + ".vkf";
          ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                                     reinterpret_cast<void**>(&selector)));
          ASSERT_EQ(kcomSuccess, selector->open(CXString(path.c_str()), 0, &catalog)) << takeError();
          ASSERT_EQ(kcomSuccess, catalog->getTable(CXString("AssetRecords"), &records)) << takeError();
          ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
          int id = 0;
          ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
          // Gone without closing the catalog, as a crash leaves it.
          _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        root);
  });
  ASSERT_TRUE(instance.serving()) << instance.serverOutput();
  const std::string log = instance.serverLog();
  EXPECT_NE(std::string::npos, log.find("The catalog \"Sample\" is damaged; it is being rebuilt.")) << log;
  EXPECT_NE(std::string::npos, log.find("The catalog \"Sample\" has been rebuilt.")) << log;
  EXPECT_LE(0, instance.countRecords()) << "the rebuilt catalog is served";
}
