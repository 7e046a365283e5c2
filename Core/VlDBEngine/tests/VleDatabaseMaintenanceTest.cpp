// Maintenance of real catalogs through the catalog database object
// (VleDatabaseObject.h): the rebuild frame.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CatalogObjectTestSupport.h"
#include "DBMasterTable.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "VlDBEngineErrors.h"
#include "comsComponentsFactory.h"

namespace {

// These tests drive a rebuild of an open catalog and check what it leaves in the object and in the
// file. The fixture clones a catalog from the default layout and uses the same object through two
// interfaces, one for ordinary calls and one for the rebuild. Each test takes the write lock,
// begins the rebuild, hands back tables between beginTable and endTable, ends the rebuild and
// unlocks. The entries handed over come from the master table of a second new catalog, so they
// have the form that the file format uses.
constexpr unsigned kDatabaseNameKey = "DBNA"_4cc;

CInterfacePtr<IPack> recPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// getCharBuf may return null, from which a std::string must not be built, so null reads as empty
// text.
std::string textOf(const CXString& text) { return text.getCharBuf() ? text.getCharBuf() : ""; }

class VleDatabaseRebuildFrameTest : public CatalogObjectTest {
 protected:
  void SetUp() override {
    CatalogObjectTest::SetUp();
    database = layoutCatalog(catalog);
    ASSERT_TRUE(database);
    rebuild = interfaceOf<IDBRebuild>(database.get(), IID_IDBRebuild);
  }
  void TearDown() override {
    // The rebuild interface holds its own reference to the database object, so it is dropped
    // before the database is closed.
    rebuild = nullptr;
    // A test that has closed and reset the database itself leaves null here, and there is nothing
    // more to close.
    if (database) {
      EXPECT_EQ(1, database->close()) << takeError();
    }
  }

  // The master-table entries of the tables `names` of a new catalog with
  // the default layout, as a mirror keeps them.
  std::vector<CInterfacePtr<IPack>> layoutEntries(const std::vector<const char*>& names) {
    const std::string path = folder.path("Layout.vkf");
    // The temporary catalog object is closed and released within this statement, before the same
    // path is opened below as a plain physical file.
    EXPECT_EQ(1, layoutCatalog(path)->close()) << takeError();
    tPhysicalFile file = newFile();
    EXPECT_EQ(1, file->open(fileRefFor(path), nullptr)) << takeError();
    CInterfacePtr<IPhysicalFile> physical = interfaceOf<IPhysicalFile>(file.get(), IID_IPhysicalFile);
    CDBMasterTable master(nullptr, physical);
    int damaged = 0;
    EXPECT_EQ(1, master.load(&damaged)) << takeError();
    std::map<std::string, CInterfacePtr<IPack>> byName;
    int count = 0;
    EXPECT_EQ(1, master.countTables(&count)) << takeError();
    for (int index = 0; index < count; ++index) {
      CXString name;
      CInterfacePtr<IPack> entry;
      EXPECT_EQ(1, master.getIndTableName(index, &name)) << takeError();
      EXPECT_EQ(1, master.getIndRecord(unsigned(index), &entry)) << takeError();
      byName[textOf(name)] = entry;
    }
    std::vector<CInterfacePtr<IPack>> entries;
    // A name that the layout lacks yields a null entry here, because operator[] inserts an empty
    // pointer for it.
    for (const char* name : names) entries.push_back(byName[name]);
    return entries;
  }
  // Adds the tables `names` as a rebuild hands them over.
  void addTables(const std::vector<const char*>& names) {
    const std::vector<CInterfacePtr<IPack>> entries = layoutEntries(names);
    // The number of entries is announced before the first one is added, and the table name stays
    // empty because master-table entries belong to no single table.
    ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorMasterTableEntry, "", unsigned(names.size()))) << takeError();
    for (size_t index = 0; index < names.size(); ++index) {
      ASSERT_EQ(kcomSuccess, rebuild->addTableEntry(names[index], entries[index])) << takeError();
    }
    ASSERT_EQ(kcomSuccess, rebuild->endTable());
  }
  // The field ID is looked up by its global ID on whichever catalog is open at the time, so the
  // same helper serves before and after the catalog is reopened.
  unsigned nameField() {
    unsigned id = 0;
    int found = 0;
    EXPECT_EQ(1, database->getByGlobalID("AssetRecords", g_fidRecordName, &id, &found)) << takeError();
    return id;
  }

  tCatalogObject database;
  CInterfacePtr<IDBRebuild> rebuild;
};

TEST_F(VleDatabaseRebuildFrameTest, EmptiesTheCatalogUnderMaintenanceAndTakesItsTablesBackOneByOne) {
  addAssets(database.get(), {"Old"});
  ASSERT_EQ(1, database->writeLock());
  ASSERT_EQ(1, database->beginRebuild()) << takeError();
  CStdSet<CXString> names;
  EXPECT_EQ(1, database->getAllTableNames(&names)) << takeError();
  EXPECT_TRUE(names.isEmpty());
  CInterfacePtr<ITablePrivate> table;
  EXPECT_EQ(0, database->getIndTable(0, &table));
  // The error is taken and dropped: only the failure for index 0 is checked, not its code.
  takeError();
  int can = 0;
  // canCompress serves as the probe for maintenance: it fails with kdbeErrRepairing while the
  // rebuild runs and succeeds again once endRebuild has returned.
  EXPECT_EQ(0, database->canCompress(&can));
  EXPECT_EQ(unsigned(kdbeErrRepairing), takeError());

  // Tables come before records, since the record stage below names "AssetRecords" and nameField
  // looks up a field in it.
  addTables({"AssetRecords", "Categories"});
  ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorMiscTableEntry, "", 1)) << takeError();
  CInterfacePtr<IPack> prefs = recPack();
  prefs->putString("RcNm"_4cc, "Prefs");
  // The catalog's name travels in this entry, so getName returns "Rebuilt" even before the rebuild
  // ends.
  prefs->putString(kDatabaseNameKey, "Rebuilt");
  ASSERT_EQ(kcomSuccess, rebuild->addTableEntry("Prefs", prefs)) << takeError();
  ASSERT_EQ(kcomSuccess, rebuild->endTable());
  CXString name;
  ASSERT_EQ(1, database->getName(&name)) << takeError();
  EXPECT_EQ("Rebuilt", textOf(name));
  ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorRecord, "AssetRecords", 1)) << takeError();
  CInterfacePtr<IPack> record = recPack();
  record->putString(nameField(), "Seven");
  // The record is handed over under ID 7 although it is the only one, and must be found under 7
  // after reopening: a rebuild keeps IDs and does not number records anew.
  ASSERT_EQ(kcomSuccess, rebuild->addTableEntry(7, record)) << takeError();
  ASSERT_EQ(kcomSuccess, rebuild->endTable());
  // The table rebuilt is let go: records after its end go nowhere.
  EXPECT_EQ(kcomFailure, rebuild->addTableEntry(8, record));
  takeError();
  ASSERT_EQ(1, database->endRebuild()) << takeError();
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(1, database->canCompress(&can)) << takeError();

  // Closing and opening again makes the checks below read what the file holds, not what the object
  // still had in memory.
  ASSERT_EQ(1, database->close()) << takeError();
  database = openCatalogAt(catalog);
  ASSERT_TRUE(database);
  ASSERT_EQ(1, database->getName(&name)) << takeError();
  EXPECT_EQ("Rebuilt", textOf(name));
  names.clear();
  EXPECT_EQ(1, database->getAllTableNames(&names)) << takeError();
  EXPECT_EQ(2u, names.size());
  EXPECT_TRUE(names.contains("AssetRecords") && names.contains("Categories"));
  CInterfacePtr<ITable> assets;
  ASSERT_EQ(1, database->getTable("AssetRecords", &assets)) << takeError();
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, assets->countRecords(-2, &count));
  // One record means that "Old" went with the old contents and that the refused record 8 left no
  // trace.
  EXPECT_EQ(1u, count);
  CInterfacePtr<IRecord> stored;
  ASSERT_EQ(kcomSuccess, assets->getRecord(7, nullptr, &stored)) << takeError();
  CXString text;
  ASSERT_EQ(kcomSuccess, stored->getString(nameField(), &text));
  EXPECT_EQ("Seven", textOf(text));
}

// What a table or an earlier removal leaves behind must not survive: the
// rebuilt file holds its new files only, numbered without gaps.
TEST_F(VleDatabaseRebuildFrameTest, RemovesEveryLogicalFileSoThatOnlyTheNewOnesRemain) {
  addAssets(database.get(), {"Gone"});
  addCategories(database.get(), {"Gone"});
  ASSERT_EQ(1, database->writeLock());
  ASSERT_EQ(1, database->beginRebuild()) << takeError();
  addTables({"AssetRecords", "Categories"});
  ASSERT_EQ(1, database->endRebuild()) << takeError();
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  ASSERT_EQ(1, database->close()) << takeError();
  // The null pointer tells TearDown not to close the catalog a second time.
  database.reset();

  tPhysicalFile file = openCatalog();
  int count = 0;
  ASSERT_EQ(1, file->countLogicalFiles(&count));
  int highest = 0;
  // The scan runs on past free numbers, so that a logical file lying beyond a gap is still found.
  for (int lf = 1; lf < 4090; ++lf) {
    int isFree = 1;
    ASSERT_EQ(1, file->isLFileFree(lf, &isFree));
    if (!isFree) highest = lf;
  }
  // The count includes one file outside the scan, which starts at 1. With files 1 to 4 in use the
  // count is 5 and the highest is 4; were 3 free and 5 in use, the count would still be 5 but the
  // highest 5, and the check would fail.
  EXPECT_EQ(count - 1, highest);
}

TEST_F(VleDatabaseRebuildFrameTest, EndFailsWithoutCategoriesButLeavesMaintenance) {
  ASSERT_EQ(1, database->writeLock());
  ASSERT_EQ(1, database->beginRebuild()) << takeError();
  addTables({"AssetRecords"});
  EXPECT_EQ(0, database->endRebuild());
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  int can = 0;
  // Success here shows that the failed endRebuild still ended maintenance; otherwise this call
  // would fail with kdbeErrRepairing as it does during a rebuild.
  EXPECT_EQ(1, database->canCompress(&can)) << takeError();
}

}  // namespace
