// The record structures of a record table (TableRecordFiles.h) over a real
// catalog and its master table: creation and recording on a writable
// catalog, unopened objects on a read-only one, the unfinished-transaction
// flag and removal with the table, the blob record file included.

#include <gtest/gtest.h>

#include <memory>

#include "database/DatabaseTestSupport.h"
#include "schema/TableRecordFiles.h"
#include "TestErrors.h"

namespace {

constexpr unsigned kStandardRecords = "StdR"_4cc;
constexpr unsigned kBlobRecords = "BlbR"_4cc;
constexpr unsigned kViewPermissions = "VPrm"_4cc;

class TableRecordFilesTest : public MasterTableTest {
 protected:
  void SetUp() override {
    MasterTableTest::SetUp();
    ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
  }
  void TearDown() override {
    set.reset();
    MasterTableTest::TearDown();
  }

  void newSet() { set = std::make_unique<CTableRecordFiles>(&database, "AssetRecords", manager()); }

  // The logical file recorded for `kind`, or -2.
  int recorded(unsigned kind) {
    int lf = -1, found = 0;
    EXPECT_EQ(1, master->getLogicalFile("AssetRecords", kind, &lf, &found));
    return found ? lf : -2;
  }

  int isFree(int lf) {
    int free = -1;
    EXPECT_EQ(kcomSuccess, manager()->isLFileFree(lf, &free));
    return free;
  }

  std::unique_ptr<CTableRecordFiles> set;
};

TEST_F(TableRecordFilesTest, WritableCatalogsCreateAndRecordBothStructuresOnce) {
  newSet();
  CInterfacePtr<IRecordFile> records;
  EXPECT_EQ(0, set->getStandardRecFile(&records));
  EXPECT_EQ(8010u, takeError());
  int pending = 0;
  ASSERT_EQ(1, set->openAllFiles(0, &pending)) << takeError();
  EXPECT_EQ(0, pending);
  const int standard = recorded(kStandardRecords);
  const int permissions = recorded(kViewPermissions);
  ASSERT_GE(standard, 0);
  ASSERT_GE(permissions, 0);
  EXPECT_NE(standard, permissions);
  EXPECT_EQ(-2, recorded(kBlobRecords));

  ASSERT_EQ(1, set->getStandardRecFile(&records)) << takeError();
  ASSERT_EQ(kcomSuccess, records->addRecord(7, newRecordPack())) << takeError();
  CInterfacePtr<IStringIndex> index;
  ASSERT_EQ(1, set->getViewPermissionIndexFile(&index)) << takeError();
  EXPECT_TRUE(index);
  EXPECT_EQ(0, set->getBlobRecFile(&records));
  EXPECT_EQ(8010u, takeError());

  // A second call and a second set find what the first made.
  ASSERT_EQ(1, set->openAllFiles(0, nullptr));
  EXPECT_EQ(standard, recorded(kStandardRecords));
  newSet();
  ASSERT_EQ(1, set->openAllFiles(0, nullptr)) << takeError();
  EXPECT_EQ(standard, recorded(kStandardRecords));
  EXPECT_EQ(permissions, recorded(kViewPermissions));
  ASSERT_EQ(1, set->getStandardRecFile(&records));
  int count = 0;
  ASSERT_EQ(kcomSuccess, records->countRecords(&count));
  EXPECT_EQ(1, count);
}

TEST_F(TableRecordFilesTest, ReadOnlyCatalogsHoldUnopenedObjectsAndRecordNothing) {
  set.reset();
  reopenReadOnly();
  for (int call = 0; call < 2; ++call) {
    newSet();
    int pending = 0;
    ASSERT_EQ(1, set->openAllFiles(1, &pending)) << takeError();
    EXPECT_EQ(-2, recorded(kStandardRecords));
    EXPECT_EQ(-2, recorded(kViewPermissions));
    CInterfacePtr<IRecordFile> records;
    ASSERT_EQ(1, set->getStandardRecFile(&records));
    int count = 0;
    EXPECT_NE(kcomSuccess, records->countRecords(&count));
    takeError();
    CInterfacePtr<IStringIndex> index;
    EXPECT_EQ(1, set->getViewPermissionIndexFile(&index));
  }
}

// A structure whose entry cannot be written leaves no logical file behind,
// not even those of the record file's own indexes.
TEST_F(TableRecordFilesTest, AnUnrecordedNewStructureIsRemovedWhole) {
  int before = 0;
  ASSERT_EQ(kcomSuccess, manager()->countLogicalFiles(&before));
  database.failLogicalFileEntries = 1;
  newSet();
  EXPECT_EQ(0, set->openAllFiles(0, nullptr));
  EXPECT_EQ(2017u, takeError());
  int after = 0;
  ASSERT_EQ(kcomSuccess, manager()->countLogicalFiles(&after));
  EXPECT_EQ(before, after);
  CInterfacePtr<IRecordFile> records;
  EXPECT_EQ(0, set->getStandardRecFile(&records));
  EXPECT_EQ(8010u, takeError());
  database.failLogicalFileEntries = 0;
  ASSERT_EQ(1, set->openAllFiles(0, nullptr)) << takeError();
  EXPECT_GE(recorded(kStandardRecords), 0);
  // The record file alone takes more than one logical file.
  ASSERT_EQ(kcomSuccess, manager()->countLogicalFiles(&after));
  EXPECT_GT(after, before + 2);
}

// Every format version the engine opens gets both structures, and records
// written through them are there for the next set.
class TableRecordFilesVersionTest : public TableRecordFilesTest, public testing::WithParamInterface<unsigned> {};

TEST_P(TableRecordFilesVersionTest, StructuresServeEveryFormatVersion) {
  useVersion(GetParam());
  unsigned version = 0;
  ASSERT_EQ(kcomSuccess, manager()->getDBVersion(&version, nullptr));
  EXPECT_EQ(GetParam(), version);
  ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
  newSet();
  ASSERT_EQ(1, set->openAllFiles(0, nullptr)) << takeError();
  CInterfacePtr<IRecordFile> records;
  ASSERT_EQ(1, set->getStandardRecFile(&records));
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(kcomSuccess, records->addRecord(id, newRecordPack())) << takeError();
  records = nullptr;
  newSet();
  ASSERT_EQ(1, set->openAllFiles(0, nullptr)) << takeError();
  ASSERT_EQ(1, set->getStandardRecFile(&records));
  int count = 0;
  ASSERT_EQ(kcomSuccess, records->countRecords(&count));
  EXPECT_EQ(3, count);
}

INSTANTIATE_TEST_SUITE_P(Versions, TableRecordFilesVersionTest, testing::Values(11u, 12u, 15u, 16u));

// The record file reports a change left unfinished as damage when it opens
// and clears the mark, so the flag asks only an open file's own state; a
// flag that is already set is left alone.
TEST_F(TableRecordFilesTest, TheTransactionFlagFollowsTheRecordFile) {
  newSet();
  ASSERT_EQ(1, set->openAllFiles(0, nullptr)) << takeError();
  CInterfacePtr<IRecordFile> records;
  ASSERT_EQ(1, set->getStandardRecFile(&records));
  ASSERT_EQ(kcomSuccess, records->beginTransaction());
  unlock();
  lock();
  records = nullptr;
  newSet();
  int pending = 0;
  ASSERT_EQ(1, set->openAllFiles(0, &pending)) << takeError();
  EXPECT_EQ(0, pending);
  EXPECT_EQ(1, database.reports);
  newSet();
  pending = 1;
  ASSERT_EQ(1, set->openAllFiles(0, &pending)) << takeError();
  EXPECT_EQ(1, pending);
}

TEST_F(TableRecordFilesTest, DeletingRemovesEveryRecordedStructureWithItsEntry) {
  newSet();
  ASSERT_EQ(1, set->openAllFiles(0, nullptr)) << takeError();
  int blob = 0;
  ASSERT_TRUE(recordFile(&blob));
  ASSERT_EQ(1, master->setLogicalFile("AssetRecords", kBlobRecords, blob));
  const int standard = recorded(kStandardRecords);
  const int permissions = recorded(kViewPermissions);
  // A fresh set holds nothing yet: it opens what it removes.
  for (int pass = 0; pass < 2; ++pass) {
    newSet();
    ASSERT_EQ(1, set->deleteAllFiles()) << takeError();
  }
  for (const unsigned kind : {kStandardRecords, kBlobRecords, kViewPermissions}) EXPECT_EQ(-2, recorded(kind));
  for (const int lf : {standard, blob, permissions}) EXPECT_EQ(1, isFree(lf)) << lf;
  CInterfacePtr<IRecordFile> records;
  EXPECT_EQ(0, set->getStandardRecFile(&records));
  EXPECT_EQ(8010u, takeError());
}

}  // namespace
