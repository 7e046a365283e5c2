// The base of the engine's tables (AbstractTable.h) over a real catalog and
// its master table: name and type, final closing, and removal under the
// write lock.

#include <gtest/gtest.h>

#include <vector>

#include "tables/AbstractTable.h"
#include "database/DatabaseTestSupport.h"
#include "TestErrors.h"

namespace {

// The smallest table kind: counts its close messages and records what its
// lock operations were told.
class CountingTable : public CAbstractTable {
 public:
  using CAbstractTable::CAbstractTable;

  int cloneFrom_alreadyLocked(ITablePrivate*) override { return 1; }
  int copyFrom_alreadyLocked(ITablePrivate*, IProgress*, int*) override { return 1; }
  int sendCloseMessage() override {
    ++closeMessages;
    return 1;
  }
  int load(int*) override { return 1; }
  // A test sets `readLockWorks` to 0 to make the lock fail for the code under test.
  int readLock() override { return readLockWorks; }
  int writeLock() override {
    ++writeLocks;
    return 1;
  }
  // Keeps the success flag of each unlock, so a test can tell a finished change (1) from one given
  // up (0), and see that the lock was released in both cases.
  int writeUnlock(int success, const char*, int) override {
    unlockOutcomes.push_back(success);
    return 1;
  }

  int closeMessages = 0;
  int writeLocks = 0;
  int readLockWorks = 1;
  std::vector<int> unlockOutcomes;
};

// Puts a CountingTable on the fixture's database. The table has a name but no entry in the master
// table, so each test creates the entries it needs.
class AbstractTableTest : public MasterTableTest {
 protected:
  void SetUp() override {
    MasterTableTest::SetUp();
    table = new CountingTable(static_cast<IMasterTable*>(&database));
    ASSERT_EQ(1, table->setName("AssetRecords"));
  }
  void TearDown() override {
    // The table was built on `database`, so it is released before the base fixture is torn down.
    table->ExternalRelease();
    MasterTableTest::TearDown();
  }

  int hasEntry(const char* name) {
    unsigned char type = 0;
    const int found = master->getTableType(name, &type);
    // Drops whatever error the lookup left, so that it does not show up in a test's later error
    // checks.
    takeError();
    return found;
  }

  CountingTable* table = nullptr;
};

TEST_F(AbstractTableTest, TheTypeIsTheOneTheMasterTableRecords) {
  for (const unsigned char kind : {1, 2, 3}) {
    SCOPED_TRACE(int(kind));
    // Each kind needs an entry of its own. The same table object is renamed from one to the next,
    // so its type has to follow the current name, not an earlier answer.
    const CXString name = kind == 1 ? "AssetRecords" : kind == 2 ? "Labels" : "Links";
    ASSERT_EQ(1, master->createTableEntry(name, kind));
    ASSERT_EQ(1, table->setName(name));
    unsigned char type = 0;
    ASSERT_EQ(1, table->getType_alreadyLocked(&type)) << takeError();
    EXPECT_EQ(kind, type);
    CXString copied;
    ASSERT_EQ(1, table->getName(&copied));
    EXPECT_TRUE(copied == name);
  }
}

TEST_F(AbstractTableTest, GetNameFailsWhenTheReadLockDoes) {
  table->readLockWorks = 0;
  CXString name;
  EXPECT_EQ(0, table->getName(&name));
}

TEST_F(AbstractTableTest, ClosingIsFinalAndToldOnce) {
  ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
  ASSERT_EQ(1, table->close());
  EXPECT_EQ(1, table->closeMessages);

  unsigned char type = 0;
  EXPECT_EQ(0, table->getType_alreadyLocked(&type));
  // The parameter is read while the error is still pending, before takeError takes it.
  EXPECT_EQ("AssetRecords", pendingErrorParam());
  EXPECT_EQ(8026u, takeError());
  EXPECT_EQ(0, table->close());
  EXPECT_EQ(8026u, takeError());
  EXPECT_EQ(0, table->remove());
  EXPECT_EQ(8026u, takeError());
  // The single 0 comes from the refused `remove`, which still released its lock. Neither `close`
  // call went through `writeUnlock`.
  EXPECT_EQ(std::vector<int>{0}, table->unlockOutcomes);
  EXPECT_EQ(1, table->closeMessages);
  // The refused removal must leave the entry where it was.
  EXPECT_EQ(1, hasEntry("AssetRecords"));
}

TEST_F(AbstractTableTest, RemovingDropsTheEntryAndClosesInsideTheWriteLock) {
  ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
  // A second entry shows that only the one with the table's name is dropped.
  ASSERT_EQ(1, master->createTableEntry("Categories", 1));
  ASSERT_EQ(1, table->remove()) << takeError();
  EXPECT_EQ(0, hasEntry("AssetRecords"));
  EXPECT_EQ(1, hasEntry("Categories"));
  EXPECT_EQ(1, table->closeMessages);
  // One lock and one unlock with 1: the whole removal runs under a single write lock.
  EXPECT_EQ(1, table->writeLocks);
  EXPECT_EQ(std::vector<int>{1}, table->unlockOutcomes);
}

TEST_F(AbstractTableTest, ATableWithoutEntryIsNotRemovedNorClosed) {
  EXPECT_EQ(0, table->remove());
  EXPECT_EQ(8024u, takeError());
  EXPECT_EQ(0, table->closeMessages);
  EXPECT_EQ(std::vector<int>{0}, table->unlockOutcomes);
  // The failed removal left the table open, so this first `close` works; on a closed table it
  // would return 0.
  EXPECT_EQ(1, table->close());
}

}  // namespace
