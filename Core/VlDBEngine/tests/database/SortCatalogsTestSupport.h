// Two real catalogs with the default layout whose asset records the sorter
// tests order: catalog 0 holds records 1 to 3 with the values 5, 7 and none
// in the field "HorizontalPixels", catalog 1 records 1 and 2 with 7 and 9;
// each catalog hands out a collection of all its asset records, and the
// sorters keep their index clones in a temporary file of the test.

#ifndef VLDBENGINE_TESTS_SORT_CATALOGS_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_SORT_CATALOGS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/CTempFile.h"
#include "database/CatalogObjectTestSupport.h"
#include "FieldIdentifiers.h"
#include "ICollection.h"
#include "IDatabase.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITempFile.h"
#include "ItemIdentifier.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

class SortCatalogsTest : public CatalogObjectTest {
 protected:
  // One catalog of the test: the database, its ID and its collection.
  struct SortedCatalog {
    tCatalogObject database;
    int32 id = 0;
    CInterfacePtr<ICollection> collection;
  };

  static constexpr int kNoValue = -1;

  void SetUp() override {
    CatalogObjectTest::SetUp();
    addCatalog(catalog, {5, 7, kNoValue});
    addCatalog(catalog + "-second", {7, 9});
    CInterfacePtr<IUnknown> file;
    ASSERT_EQ(1, createTempFile(&file)) << takeError();
    ASSERT_EQ(kcomSuccess, file->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&tempFile)));
  }
  void TearDown() override {
    for (SortedCatalog& one : catalogs) {
      if (one.collection) one.collection->close();
      one.collection = nullptr;
      EXPECT_EQ(1, one.database->close()) << takeError();
    }
    catalogs.clear();
  }

  void addCatalog(const std::string& path, const std::vector<int>& values) {
    SortedCatalog one;
    one.database = layoutCatalog(path);
    ASSERT_TRUE(one.database);
    one.id = one.database->getDatabaseID();
    pixelField = 0;
    int found = 0;
    ASSERT_EQ(1, one.database->getByGlobalID("AssetRecords", g_fidPixelX, &pixelField, &found)) << takeError();
    CInterfacePtr<ITable> table;
    ASSERT_EQ(1, one.database->getTable("AssetRecords", &table)) << takeError();
    for (const int value : values) {
      int recordID = 0;
      ASSERT_EQ(kcomSuccess, table->addRecord(recordWith(value), &recordID, nullptr)) << takeError();
    }
    CInterfacePtr<IQuery> all;
    ASSERT_EQ(kcomSuccess, createQueryInstance(&all));
    ASSERT_EQ(kcomSuccess, all->setTable("AssetRecords"));
    ASSERT_EQ(kcomSuccess, all->setSpecial(kQueryFindAll));
    CInterfacePtr<IDatabase> database = interfaceOf<IDatabase>(one.database.get(), IID_IDatabase);
    ASSERT_EQ(kcomSuccess, database->createCollection(all, nullptr, nullptr, &one.collection)) << takeError();
    catalogs.push_back(std::move(one));
  }
  // A record with `value` in the sorted field (none for kNoValue).
  CInterfacePtr<IRecord> recordWith(int value) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    if (value != kNoValue) record->putInteger(pixelField, value);
    return record;
  }
  tItemIdentifier item(size_t catalogIndex, int32 recordID) { return {catalogs[catalogIndex].id, recordID}; }

  std::vector<SortedCatalog> catalogs;
  CInterfacePtr<ITempFile> tempFile;
  unsigned pixelField = 0;
};

#endif  // VLDBENGINE_TESTS_SORT_CATALOGS_TEST_SUPPORT_H
