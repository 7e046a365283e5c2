// What the tests of catalog maintenance share (VleDatabaseMaintenanceTest.cpp,
// VleDatabaseCategoryRepairTest.cpp): a catalog with the default layout,
// open, with the test's listener registered, and the process's options
// store in place, since the category tree's rebuild sorts a collection,
// which reads the search preferences.

#ifndef VLDBENGINE_TESTS_MAINTENANCE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_MAINTENANCE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include "database/CatalogObjectTestSupport.h"
#include "TestErrors.h"
#include "database/VleCollectionTestSupport.h"

class MaintainedCatalogTest : public CatalogObjectTest {
 protected:
  void SetUp() override {
    CatalogObjectTest::SetUp();
    CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&options);
    database = layoutCatalog(catalog);
    ASSERT_TRUE(database);
    listen();
    // What making the catalog left on the thread.
    takeError();
  }
  void TearDown() override {
    if (database) {
      stopListening();
      EXPECT_EQ(1, database->close()) << takeError();
    }
    CVelmora::g_pIOptionsMgr = nullptr;
  }

  // Registers the test's listener with `database` and sets its progress
  // clock; stopListening unregisters it.
  virtual void listen() = 0;
  virtual void stopListening() = 0;
  // The catalog closed and opened again as `reopened` (a new object).
  void reopenAs(CVleDatabaseObject* reopened) {
    stopListening();
    ASSERT_EQ(1, database->close()) << takeError();
    database.reset(reopened);
    ASSERT_EQ(1, database->initFromPath(fileRefFor(catalog), 0)) << takeError();
    listen();
  }

  RecordingOptionsStore options;
  tCatalogObject database;
};

#endif  // VLDBENGINE_TESTS_MAINTENANCE_TEST_SUPPORT_H
