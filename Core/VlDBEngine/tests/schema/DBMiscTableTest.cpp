// The miscellaneous table (CommonDBMiscTable.h, DBMiscTable.h) in logical
// file 4 of real catalogs: "Prefs" and "Categories" on a loaded store and
// on a deferred one, also under concurrent use; a missing "Prefs" is made
// again; changes reach the mirroring handler.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "schema/DBMiscTable.h"
#include "database/DatabaseTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u32 kItemKey = "Item"_4cc;

CInterfacePtr<IPack> packWith(u32 key, int value) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  EXPECT_EQ(kcomSuccess, pack->putLong(key, value));
  return pack;
}

unsigned itemCount(IPack* pack) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->countItems(&count));
  return count;
}

std::string stringOf(IPack* pack, u32 key) {
  CXString text;
  EXPECT_EQ(kcomSuccess, pack->getString(key, &text));
  return text.getCharBuf();
}

class DBMiscTableTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    // The master table's record file and its two indexes come first.
    for (int i = 0; i < 3; ++i) newLogicalFile(*catalogFile);
  }

  // A new miscellaneous table, created or loaded (deferred when `defer`).
  std::unique_ptr<CDBMiscTable> created() {
    auto table = std::make_unique<CDBMiscTable>(&database, physicalFile());
    EXPECT_EQ(1, table->create()) << takeError();
    return table;
  }
  std::unique_ptr<CDBMiscTable> loaded(int defer = 0) {
    auto table = std::make_unique<CDBMiscTable>(&database, physicalFile());
    EXPECT_EQ(1, table->load(&defer)) << takeError();
    return table;
  }

  std::string nameOf(CDBMiscTable& table) {
    CXString name("not set");
    EXPECT_EQ(1, table.getDatabaseName(&name)) << takeError();
    return name.getCharBuf();
  }
  int flushOf(CDBMiscTable& table) {
    int flush = -1;
    EXPECT_EQ(1, table.getFlushImmediately(&flush)) << takeError();
    return flush;
  }
  unsigned countOf(CDBMiscTable& table) {
    unsigned count = 0;
    EXPECT_EQ(1, table.countRecords(&count));
    return count;
  }
};

TEST_F(DBMiscTableTest, PrefsSurviveReopen) {
  {
    auto table = created();
    EXPECT_EQ(1u, countOf(*table));
    EXPECT_EQ("", nameOf(*table));
    EXPECT_EQ(0, flushOf(*table));
    CInterfacePtr<IPack> properties;
    ASSERT_EQ(1, table->getCatalogProperties(&properties)) << takeError();
    EXPECT_EQ(0u, itemCount(properties));

    ASSERT_EQ(1, table->setDatabaseName("Pictures")) << takeError();
    ASSERT_EQ(1, table->setFlushImmediately(1)) << takeError();
    ASSERT_EQ(1, table->setCatalogProperties(packWith("Abcd"_4cc, 5))) << takeError();
    ASSERT_EQ(1, table->setCatalogProperties(packWith(kItemKey, 6))) << takeError();
  }
  reopen();
  auto table = loaded();
  EXPECT_EQ("Pictures", nameOf(*table));
  EXPECT_EQ(1, flushOf(*table));
  CInterfacePtr<IPack> properties;
  ASSERT_EQ(1, table->getCatalogProperties(&properties)) << takeError();
  int value = 0;
  EXPECT_EQ(kcomSuccess, properties->getLong(kItemKey, &value));
  EXPECT_EQ(6, value);
  EXPECT_EQ(1u, itemCount(properties));
  EXPECT_EQ(0, database.reports);
}

TEST_F(DBMiscTableTest, DeferredStoreGivesDefaultsAndLoadsOnlyForTheName) {
  {
    auto table = created();
    ASSERT_EQ(1, table->setDatabaseName("Pictures"));
  }
  reopen();
  {
    auto table = loaded(1);
    uerResetError();
    EXPECT_EQ(1, table->setFlushImmediately(1));
    EXPECT_EQ(1, table->setDatabaseName("Changed"));
    EXPECT_EQ(0, flushOf(*table));
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(0, table->getCatalogProperties(&pack));
    EXPECT_EQ(0u, takeError());
    ASSERT_EQ(1, table->readCategoryTree(&pack));
    EXPECT_EQ(0u, itemCount(pack));
    CInterfacePtr<IPack> tree = packWith("ID# "_4cc, 1);
    EXPECT_EQ(1, table->writeCategoryTree(tree));
    EXPECT_EQ("Categories", stringOf(tree, kNamedRecordNameKey));
    EXPECT_EQ("Pictures", nameOf(*table));
    EXPECT_EQ(0, flushOf(*table));
    EXPECT_EQ(0u, countOf(*table));
  }
  auto table = loaded();
  EXPECT_EQ("Pictures", nameOf(*table));
  EXPECT_EQ(0, flushOf(*table));
  EXPECT_EQ(1u, countOf(*table));
}

TEST_F(DBMiscTableTest, DeferredStoreUnderConcurrentUse) {
  {
    auto table = created();
    ASSERT_EQ(1, table->setDatabaseName("Pictures"));
    ASSERT_EQ(1, table->setFlushImmediately(1));
  }
  reopen();
  auto table = loaded(1);
  unlock();
  std::atomic<int> wrong{0};
  auto readLocked = [&](auto call) {
    if (catalogFile->readLock() != 1) return ++wrong, void();
    call();
    catalogFile->readUnlock();
  };
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; i < 200; ++i) {
      readLocked([&] {
        CXString name;
        if (!table->getDatabaseName(&name) || std::string(name.getCharBuf()) != "Pictures") ++wrong;
      });
    }
  });
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        readLocked([&] {
          int flush = -1;
          CInterfacePtr<IPack> pack;
          if (!table->getFlushImmediately(&flush) || flush != 0) ++wrong;
          if (!table->setFlushImmediately(0) || !table->readCategoryTree(&pack) || itemCount(pack) != 0) ++wrong;
          if (table->getCatalogProperties(&pack)) ++wrong;
        });
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  lock();
  EXPECT_EQ(0, wrong.load());
  EXPECT_EQ(0, database.reports);
  EXPECT_EQ(1, flushOf(*loaded()));
}

TEST_F(DBMiscTableTest, CategoryTreeIsAddedOnceThenUpdated) {
  auto table = created();
  ASSERT_EQ(1, table->writeCategoryTree(packWith(kItemKey, 1))) << takeError();
  EXPECT_EQ(2u, countOf(*table));
  ASSERT_EQ(1, table->writeCategoryTree(packWith(kItemKey, 2))) << takeError();
  EXPECT_EQ(2u, countOf(*table));
  reopen();
  table = loaded();
  CInterfacePtr<IPack> tree;
  ASSERT_EQ(1, table->readCategoryTree(&tree)) << takeError();
  int value = 0;
  EXPECT_EQ(kcomSuccess, tree->getLong(kItemKey, &value));
  EXPECT_EQ(2, value);
  EXPECT_EQ("Categories", stringOf(tree, kNamedRecordNameKey));
}

TEST_F(DBMiscTableTest, MissingPrefsIsMadeAgain) {
  {
    // A store in logical file 4 holding only the category tree.
    int lf = 0;
    CInterfacePtr<IRecordFile> file = recordFile(&lf);
    ASSERT_EQ(CDBMiscTable::kLogicalFile, lf);
    CInterfacePtr<IPack> tree = packWith(kItemKey, 1);
    ASSERT_EQ(kcomSuccess, tree->putString(kNamedRecordNameKey, "Categories"));
    ASSERT_EQ(kcomSuccess, file->addRecord(1, tree));
  }
  {
    auto table = loaded();
    ASSERT_EQ(1, table->repair()) << takeError();
    EXPECT_EQ(2u, countOf(*table));
  }
  auto table = loaded();
  EXPECT_EQ(2u, countOf(*table));
  EXPECT_EQ("", nameOf(*table));
}

class DBMiscTableMirrorTest : public DBMiscTableTest {
 protected:
  void SetUp() override {
    DBMiscTableTest::SetUp();
    database.mirrored = 1;
  }
};

TEST_F(DBMiscTableMirrorTest, ChangesReachTheMirror) {
  CFakeMirrorHandler handler;
  auto table = created();
  ASSERT_EQ(1, table->setDatabaseName("Mirrored")) << takeError();
  ASSERT_EQ(1, table->writeCategoryTree(packWith(kItemKey, 1))) << takeError();
  ASSERT_EQ(1, table->performInitialMirroring()) << takeError();

  const std::vector<tMirrorCall> calls = handler.calls();
  ASSERT_EQ(3u, calls.size());
  const char* expected[][2] = {{"update", "Prefs"}, {"add", "Prefs"}, {"add", "Categories"}};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(expected[i][0], calls[i].operation);
    EXPECT_EQ(expected[i][1], calls[i].name);
    EXPECT_TRUE(calls[i].mirror == database.mirror);
    EXPECT_EQ(kMirrorMiscTableEntry, calls[i].kind);
    EXPECT_EQ(0, calls[i].recordID);
    ASSERT_TRUE(calls[i].data);
    EXPECT_EQ(expected[i][1], stringOf(calls[i].data, kNamedRecordNameKey));
  }
  EXPECT_EQ("Mirrored", stringOf(calls[0].data, CCommonDBMiscTable::kDatabaseNameKey));
  int value = 0;
  EXPECT_EQ(kcomSuccess, calls[2].data->getLong(kItemKey, &value));
  EXPECT_EQ(1, value);
}

TEST_F(DBMiscTableMirrorTest, TheMirrorsAnswerIsTheResult) {
  auto table = created();
  uerResetError();
  EXPECT_EQ(0, table->setFlushImmediately(1));
  EXPECT_NE(0u, takeError());
  {
    CFakeMirrorHandler handler;
    handler.answer = 0;
    EXPECT_EQ(0, table->setFlushImmediately(1));
    EXPECT_EQ(0, table->performInitialMirroring());
    database.mirrored = 0;
    EXPECT_EQ(1, table->setFlushImmediately(1));
    EXPECT_EQ(1, table->performInitialMirroring());
    EXPECT_EQ(2u, handler.calls().size());
  }
  // The store took each change, whatever the mirror answered.
  EXPECT_EQ(1, flushOf(*table));
}

}  // namespace
