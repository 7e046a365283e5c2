// The record cache and item loading of item collections (CItemCollection.h)
// over real local catalogs, the server calls counted: eviction, the size
// preference, the wanted fields and their ageing, completing items, the
// table events that drop cached records, and loads racing evictions. Each
// case runs in a child process with a started library and its own registry.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CItem.h"
#include "CItemCollection.h"
#include "CPrefs.h"
#include "ChildProcess.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"
#include "intf_ITableItemsListener.h"

namespace {

constexpr char kRecordCacheSizeKey[] = "{63410848-26D4-4bc4-ACBF-8B655C631A9C}";

// Takes effect for the collections made afterwards; the preferences of a
// product live in the test's own registry.
void setCacheSize(int size) {
  setProduct("Velmora");
  ASSERT_EQ(1, CPrefs().setPrefInteger(kRecordCacheSizeKey, u32(size)));
}

// Loads the item of `id` and lets it go.
void load(CItemCollection* collection, int id) {
  CInterfacePtr<CItem> item;
  EXPECT_EQ(1, collection->getItemByID(id, &item)) << takeError();
}

// Whether loading `id` asked the collection component for its record.
bool loadFetches(RecordsCatalogScope& scope, CItemCollection* collection, int id) {
  const int before = scope.collectionClient->calls("getRecordByID");
  load(collection, id);
  return scope.collectionClient->calls("getRecordByID") != before;
}

// Records whether the record of each updated event was still cached when
// the event reached it.
class CacheProbe : public CTestCounted<ITableItemsListener> {
 public:
  CacheProbe(RecordsCatalogScope* scope, CItemCollection* collection)
      : CTestCounted(IID_ITableItemsListener), m_scope(scope), m_collection(collection) {}
  tResultCode tableItemAdded(long long, int32, int32) override { return kcomSuccess; }
  tResultCode tableItemUpdated(long long, int32, int32 recordID, const CStdSet<_GUID>&) override {
    cachedWhenTold = !loadFetches(*m_scope, m_collection, recordID);
    return kcomSuccess;
  }
  tResultCode tableItemDeleted(long long, int32, int32) override { return kcomSuccess; }

  bool cachedWhenTold = false;

 private:
  void released(u32) override {}
  RecordsCatalogScope* const m_scope;
  CItemCollection* const m_collection;
};

}  // namespace

TEST(RecordCache, TheDefault200KeepsTheMostRecentlyLoaded) {
  inChildProcess([] {
    RecordsCatalogScope scope(201);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    for (int id : scope.ids) load(collection, id);
    EXPECT_EQ(201, scope.collectionClient->calls("getRecordByID"));
    EXPECT_FALSE(loadFetches(scope, collection, scope.ids[200]));
    EXPECT_FALSE(loadFetches(scope, collection, scope.ids[1]));
    EXPECT_TRUE(loadFetches(scope, collection, scope.ids[0]));
    // Item 0 came back in place of the least recently used, item 2.
    EXPECT_FALSE(loadFetches(scope, collection, scope.ids[1]));
    EXPECT_TRUE(loadFetches(scope, collection, scope.ids[2]));
  });
}

TEST(RecordCache, ALoadMakesAnEntryTheMostRecentlyUsed) {
  inChildProcess([] {
    RecordsCatalogScope scope(8);
    setCacheSize(2);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int five = scope.ids[5], six = scope.ids[6], seven = scope.ids[7];
    EXPECT_TRUE(loadFetches(scope, collection, five));
    EXPECT_TRUE(loadFetches(scope, collection, six));
    EXPECT_FALSE(loadFetches(scope, collection, five));
    EXPECT_TRUE(loadFetches(scope, collection, seven));
    EXPECT_FALSE(loadFetches(scope, collection, five));
    EXPECT_TRUE(loadFetches(scope, collection, six));
  });
}

class RecordCacheOff : public testing::TestWithParam<int> {};

TEST_P(RecordCacheOff, EveryLoadFetches) {
  const int size = GetParam();
  inChildProcess([size] {
    RecordsCatalogScope scope(2);
    setCacheSize(size);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    EXPECT_TRUE(loadFetches(scope, collection, scope.ids[1]));
    EXPECT_TRUE(loadFetches(scope, collection, scope.ids[1]));
  });
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordCacheOff, testing::Values(0, -5));

// A cached record that lacks a wanted field costs one table read of that
// field alone, and its entry then holds both.
TEST(RecordCache, AMissingWantedFieldIsReadAloneAndKeptWithTheOthers) {
  inChildProcess([] {
    RecordsCatalogScope scope(3);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int id = scope.ids[1];
    const unsigned name = scope.shortID(g_fidRecordName);
    const unsigned notes = scope.shortID(g_fidNotes);
    CStdSet<_GUID> loaded;
    CInterfacePtr<IRecord> record = prepared(collection, id, &loaded);
    EXPECT_TRUE(loaded.isEmpty());
    ASSERT_EQ(1, collection->completeItem(g_fidRecordName, record)) << takeError();
    CXString value;
    EXPECT_EQ(kcomSuccess, record->getString(name, &value));
    EXPECT_EQ("1", utf8Of(value));

    prepared(collection, id, &loaded);
    EXPECT_TRUE(loaded.contains(g_fidRecordName));
    ASSERT_EQ(1, collection->completeItem(g_fidNotes, prepared(collection, id, &loaded))) << takeError();
    prepared(collection, id, &loaded);
    prepared(collection, id, &loaded);
    EXPECT_EQ(2u, loaded.size());

    const std::vector<std::vector<unsigned>> reads = {{name}, {name}, {notes}, {notes}};
    EXPECT_EQ(reads, scope.tableClient->recordReads());
    EXPECT_EQ(1, scope.collectionClient->calls("getRecordByID"));
  });
}

TEST(RecordCache, AFieldStaysWantedFor49CallsThatOmitIt) {
  inChildProcess([] {
    RecordsCatalogScope scope(2);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CStdSet<_GUID> loaded;
    ASSERT_EQ(1, collection->completeItem(g_fidNotes, prepared(collection, scope.ids[0], &loaded))) << takeError();
    CStdSet<_GUID> used;
    used.add(g_fidRecordName);
    for (int call = 0; call < 49; ++call) ASSERT_EQ(1, collection->updateWantedFields(used));
    EXPECT_TRUE(wanted(collection, scope.ids[1], g_fidNotes));
    EXPECT_TRUE(wanted(collection, scope.ids[1], g_fidRecordName));
    ASSERT_EQ(1, collection->updateWantedFields(used));
    EXPECT_FALSE(wanted(collection, scope.ids[1], g_fidNotes));
    EXPECT_TRUE(wanted(collection, scope.ids[1], g_fidRecordName));
  });
}

TEST(RecordCache, CompletingAnUnsavedItemMarksTheFieldUndefinedWithoutACall) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    ASSERT_EQ(kcomSuccess, record->setID(-1));
    ASSERT_EQ(1, collection->completeItem(g_fidNotes, record)) << takeError();
    int undefined = 0;
    EXPECT_EQ(kcomSuccess, record->isEntryUndefined(scope.shortID(g_fidNotes), &undefined));
    EXPECT_EQ(1, undefined);
    EXPECT_EQ(0, scope.tableClient->calls("getRecord"));
    EXPECT_TRUE(wanted(collection, scope.ids[0], g_fidNotes));
  });
}

TEST(RecordCache, AnUpdatedRecordReachesTheListenersBeforeItLeavesTheCache) {
  inChildProcess([] {
    RecordsCatalogScope scope(13);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int twelve = scope.ids[12];
    CacheProbe probe(&scope, collection);
    ASSERT_EQ(1, collection->registerUpdateInterface(IID_ITableItemsListener, &probe));
    load(collection, twelve);
    EXPECT_EQ(1, collection->tableItemUpdated(0, 1, twelve, CStdSet<_GUID>()));
    EXPECT_TRUE(probe.cachedWhenTold);
    EXPECT_TRUE(loadFetches(scope, collection, twelve));
    EXPECT_EQ(1, collection->tableItemDeleted(0, 1, twelve));
    EXPECT_TRUE(loadFetches(scope, collection, twelve));
    EXPECT_EQ(1, collection->unregisterUpdateInterface(IID_ITableItemsListener, &probe));
  });
}

// A table event that comes while a load fetches the record may be about a
// change the fetch did not see: the load hands out what it read, and the
// next load fetches the record again rather than finding that in the cache.
TEST(RecordCache, ARecordDroppedWhileItsLoadFetchesIsNotCachedByThatLoad) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int id = scope.ids[0];
    bool told = false;
    scope.collectionClient->afterCall = [&](const char* name) {
      if (told || std::string(name) != "getRecordByID") return;
      told = true;
      EXPECT_EQ(1, collection->tableItemUpdated(0, 1, id, CStdSet<_GUID>()));
    };
    EXPECT_TRUE(loadFetches(scope, collection, id));
    scope.collectionClient->afterCall = nullptr;
    EXPECT_TRUE(told);
    EXPECT_TRUE(loadFetches(scope, collection, id));
    EXPECT_FALSE(loadFetches(scope, collection, id)) << "a load with no event meanwhile keeps its record";
  });
}

// Loading and completing while table events evict entries: every load
// hands out a record of its own, whatever happens to its entry.
TEST(RecordCache, LoadsAndCompletionsRaceEvictionsCleanly) {
  inChildProcess([] {
    RecordsCatalogScope scope(8);
    setCacheSize(4);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int worker = 0; worker < 3; ++worker) {
      threads.emplace_back([&, worker] {
        for (int round = 0; round < 150; ++round) {
          const int id = scope.ids[(round + worker) % scope.ids.size()];
          CStdSet<_GUID> loaded;
          CInterfacePtr<IRecord> record;
          CInterfacePtr<CItem> item;
          if (!collection->prepareItemCreation(id, &record, &loaded) ||
              !collection->completeItem(round % 2 ? g_fidNotes : g_fidRecordName, record) ||
              !collection->getItemByID(id, &item))
            ++failures;
          item = nullptr;
          CStdSet<_GUID> used;
          used.add(g_fidRecordName);
          collection->updateWantedFields(used);
        }
      });
    }
    std::thread evictor([&] {
      while (!stop) {
        for (int id : scope.ids) collection->tableItemUpdated(0, 1, id, CStdSet<_GUID>());
      }
    });
    for (auto& thread : threads) thread.join();
    stop = true;
    evictor.join();
    EXPECT_EQ(0, failures.load());
  });
}
