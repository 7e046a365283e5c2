// The local collection: the record set client of a catalog opened in this
// process, over an engine collection, relaying its events.

#include <gtest/gtest.h>

#include <algorithm>

#include "CVelmora.h"
#include "FieldIdentifiers.h"
#include "IDBCategories.h"
#include "IIDList.h"
#include "IQuery.h"
#include "IRecord.h"
#include "tables/LocalCatalogTestSupport.h"
#include "RecordingOptionsStore.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"

namespace {

// Each test starts with a fresh local catalog of three records, added in an order that is neither
// ascending nor descending by rating. The tests act on a client collection made by `catalog`, and
// use `records` and engineOrder to reach the engine beneath it, either to cause a change from
// below or to get an independent answer to compare with. `ids` keeps the order of insertion, so
// ids[1] is Alpha. The tests that read record ids run findAll first.
class CollectionLocalTest : public LocalCatalogTest {
 protected:
  void SetUp() override {
    LocalCatalogTest::SetUp();
    catalog = newLocalCatalog();
    ASSERT_TRUE(catalog);
    // Event texts carry this id, so the event tests build their expected strings from it.
    ASSERT_EQ(kcomSuccess, catalog->getID(&catalogID));
    records = engineTableOf(catalog);
    // Records are filled by the table's numeric field ids, which are looked up from the field
    // GUIDs for this table.
    const unsigned name = fieldID(records, g_fidRecordName), rating = fieldID(records, g_fidRating);
    // By rating the ascending order is Alpha, Bravo, Charlie, that is ids[1], ids[2], ids[0], so a
    // set left in insertion order cannot pass for a sorted one.
    for (const auto& [text, stars] : {std::pair{"Charlie", 3}, {"Alpha", 1}, {"Bravo", 2}}) {
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      ASSERT_EQ(kcomSuccess, record->putString(name, CXString(text)));
      ASSERT_EQ(kcomSuccess, record->putInteger(rating, stars));
      int id = 0;
      ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
      ids.push_back(id);
    }
  }

  void TearDown() override {
    // The table and the catalog are let go before the base class tears down what they stand on;
    // left to the destructor, they would outlive it.
    records = nullptr;
    catalog = nullptr;
    LocalCatalogTest::TearDown();
  }

  // Every record of `table`.
  static CInterfacePtr<IQuery> everything(const char* table = "AssetRecords") {
    CInterfacePtr<IQuery> query;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    EXPECT_EQ(kcomSuccess, query->setTable(table));
    EXPECT_EQ(kcomSuccess, query->setSpecial(kQueryFindAll));
    return query;
  }

  CInterfacePtr<ICollectionClient> collectionOf(const char* table = "AssetRecords") {
    CInterfacePtr<ICollectionClient> collection;
    EXPECT_EQ(kcomSuccess, catalog->createCollection(everything(table), &collection)) << takeError();
    return collection;
  }

  // The order of an engine collection of every record sorted by `field`.
  std::vector<int> engineOrder(const _GUID& field) {
    // A second collection, made by the engine from the same query, sorts on its own, so the
    // client's order is checked against something other than itself.
    CInterfacePtr<ICollection> direct;
    CStdVector<tSortFieldDescriptor> sorting;
    CInterfacePtr<IUnsortedIDList> found;
    EXPECT_EQ(kcomSuccess, engineOf(catalog)->createCollection(everything(), nullptr, nullptr, &direct));
    EXPECT_EQ(1, sorting.add({field, 0}));
    EXPECT_EQ(kcomSuccess, direct->setSorting(sorting)) << takeError();
    // Asks for as many ids as the fixture added, so the result is the full order only while the
    // catalog holds just those three records.
    EXPECT_EQ(kcomSuccess, direct->getIDs(0, int32(ids.size()), &found));
    std::vector<int> order(ids.size());
    int got = 0;
    EXPECT_EQ(kcomSuccess, found->getIDs(0, int(order.size()), order.data(), &got));
    EXPECT_EQ(kcomSuccess, direct->close());
    return order;
  }

  std::vector<int> idsOf(ICollectionClient* collection) {
    CStdVector<int> found;
    // The window of 100 is far above the three records here; a larger set would be cut off at 100.
    EXPECT_EQ(kcomSuccess, collection->getRecordIDs(0, 100, &found)) << takeError();
    std::vector<int> out;
    for (unsigned i = 0; i < found.size(); ++i) {
      int id = 0;
      found.get(i, &id);
      out.push_back(id);
    }
    return out;
  }

  CInterfacePtr<IDatabaseClient> catalog;
  CInterfacePtr<ITable> records;
  std::vector<int> ids;
  int catalogID = 0;
};

TEST_F(CollectionLocalTest, RecordIDsAreAppendedAndAnAbsentRecordIsAtMinusOne) {
  CInterfacePtr<ICollectionClient> collection = collectionOf();
  ASSERT_TRUE(collection);
  ASSERT_EQ(kcomSuccess, collection->findAll()) << takeError();
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, collection->countRecords(&count));
  EXPECT_EQ(3u, count);
  CStdVector<int> window;
  // Both calls fill the same vector: two ids from position 0, then one from position 2. A call
  // that cleared it first would leave a size of 1.
  ASSERT_EQ(kcomSuccess, collection->getRecordIDs(0, 2, &window));
  ASSERT_EQ(kcomSuccess, collection->getRecordIDs(2, 1, &window));
  EXPECT_EQ(3u, window.size());

  int position = 7;
  EXPECT_EQ(kcomSuccess, collection->getRecordPosition(ids[1], &position));
  EXPECT_LE(0, position);
  CStdArray<int> removed;
  ASSERT_EQ(1, removed.initialize(1));
  removed.elements[0] = ids[1];
  unsigned gone = 0;
  // Takes the record out of this collection by its id; the number gone comes back separately from
  // the result code.
  ASSERT_EQ(kcomSuccess, collection->removeRecordsByID(removed, &gone)) << takeError();
  EXPECT_EQ(1u, gone);
  EXPECT_EQ(kcomSuccess, collection->getRecordPosition(ids[1], &position));
  // Absence is an answer and not a failure: the call succeeds, the position is -1 and no error is
  // left pending.
  EXPECT_EQ(-1, position);
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(kcomSuccess, collection->close());
}

TEST_F(CollectionLocalTest, TheSortDirectionOfAFreeSortedSetIsItsFreeDirectionAndAnUnsortedSetKeepsNone) {
  CInterfacePtr<ICollectionClient> collection = collectionOf();
  ASSERT_EQ(kcomSuccess, collection->findAll());
  int kind = -1, direction = -1;
  _GUID field = {};
  ASSERT_EQ(kcomSuccess, collection->getSorting(&kind, &field, &direction));
  // Kind 0 is an unsorted set. The check runs only if the new set starts that way: setting a
  // direction then succeeds, yet the kind stays 0.
  if (kind == 0) {
    EXPECT_EQ(kcomSuccess, collection->setSortDirection(1));
    EXPECT_EQ(kcomSuccess, collection->getSorting(&kind, &field, &direction));
    EXPECT_EQ(0, kind);
  }
  ASSERT_EQ(kcomSuccess, collection->setFreesorted()) << takeError();
  ASSERT_EQ(kcomSuccess, collection->setSortDirection(1)) << takeError();
  // Reset so that the 1 expected below has to come from getSorting and not from an earlier call.
  direction = -1;
  ASSERT_EQ(kcomSuccess, collection->getSorting(&kind, &field, &direction));
  EXPECT_EQ(2, kind);
  EXPECT_EQ(1, direction);
  const std::vector<int> descending = idsOf(collection);
  ASSERT_EQ(kcomSuccess, collection->setSortDirection(0));
  std::vector<int> ascending = idsOf(collection);
  // Comparing one direction with the reverse of the other works for whatever free order the set
  // has, so the test needs no fixed list of ids.
  std::reverse(ascending.begin(), ascending.end());
  EXPECT_EQ(descending, ascending);
  EXPECT_EQ(kcomSuccess, collection->close());
}

// The engine reads the search preferences of the thread's user from the
// options store. The local set is ordered as an engine collection sorted by
// the same field, and a new direction reverses it.
TEST_F(CollectionLocalTest, SortingByOneFieldIsAscendingAndTheDirectionFlipsEveryField) {
  FakeUserContext context{"U:{7}:ann"};
  FakeUserInfo user;
  user.setIUserContext(&context);
  // Puts the user on this thread until the test ends, which covers the search and each sort below.
  const SessionScope session(&user);
  RecordingOptionsStore options;  // no setting stored: the default search preferences
  // The global points at a local object here, so it is cleared again at the end of the test.
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&options);
  CInterfacePtr<ICollectionClient> collection = collectionOf();
  ASSERT_EQ(kcomSuccess, collection->findAll());
  ASSERT_EQ(kcomSuccess, collection->setSorting(g_fidRating)) << takeError();
  int kind = -1, direction = -1;
  _GUID field = {};
  ASSERT_EQ(kcomSuccess, collection->getSorting(&kind, &field, &direction));
  EXPECT_EQ(1, kind);
  EXPECT_EQ(g_fidRating, field);
  EXPECT_EQ(0, direction);
  const std::vector<int> ascending = idsOf(collection);
  // Expected from ratings 1, 2 and 3: ids[1], ids[2], ids[0].
  EXPECT_EQ(engineOrder(g_fidRating), ascending);

  ASSERT_EQ(kcomSuccess, collection->setSortDirection(1)) << takeError();
  ASSERT_EQ(kcomSuccess, collection->getSorting(&kind, &field, &direction));
  EXPECT_EQ(1, kind);
  EXPECT_EQ(1, direction);
  // No two ratings are equal, so the descending order is exactly the ascending one read backwards:
  // ids[0], ids[2], ids[1].
  const std::vector<int> descending(ascending.rbegin(), ascending.rend());
  EXPECT_EQ(descending, idsOf(collection));
  // The first field already has the direction asked for.
  ASSERT_EQ(kcomSuccess, collection->setSortDirection(1));
  // A direction that was toggled instead of set would be back at ascending here.
  EXPECT_EQ(descending, idsOf(collection));
  EXPECT_EQ(kcomSuccess, collection->close());
  // `options` ends with this scope, and the global must not go on pointing at it.
  CVelmora::g_pIOptionsMgr = nullptr;
}

// The statistics ask the engine's record table for every category at once,
// without the user's permission queries, into a cleared map.
TEST_F(CollectionLocalTest, CategoryStatisticsFillAClearedMapWithOneCountPerCategory) {
  const int first = addCategory(engineOf(catalog), 0, "First");
  const int second = addCategory(engineOf(catalog), 0, "Second");
  CInterfacePtr<ICollectionClient> collection = collectionOf();
  CStdSet<int> categories;
  // Nothing has been put into either category, so each count is expected to be zero.
  categories.add(second);
  categories.add(first);
  CStdMap<int, unsigned> counts;
  // A stale entry under an id that was not asked for; it would make the size 3 if the map were
  // only added to.
  counts.put(-5, 99);
  ASSERT_EQ(kcomSuccess, collection->getCategoryStatistics(categories, 0, &counts)) << takeError();
  EXPECT_EQ(2u, counts.size());
  // Starts at 99 so that the zero must have been written by get, and not left from initialisation.
  unsigned value = 99;
  EXPECT_EQ(1, counts.get(first, &value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(0, counts.contains(-5));
  EXPECT_EQ(kcomSuccess, collection->close());
}

// The engine would allow a new top-level category; the local checks leave
// every decision to the edit itself.
TEST_F(CollectionLocalTest, TheChecksFailWithoutAskingTheEngine) {
  CInterfacePtr<ICollectionClient> collection = collectionOf("Categories");
  ASSERT_TRUE(collection);
  ASSERT_EQ(kcomSuccess, collection->findAll());
  CInterfacePtr<IDBCategories> categories;
  ASSERT_EQ(kcomSuccess, collection->QueryInterface(IID_IDBCategories, reinterpret_cast<void**>(&categories)));
  // Parent 0 asks about a top-level category. The three checks fail without leaving an error,
  // which sets them apart from an edit that the engine turned down.
  EXPECT_EQ(kcomFailure, categories->checkParentAllowed(0));
  EXPECT_EQ(kcomFailure, categories->checkDeleteAllowed(1));
  EXPECT_EQ(kcomFailure, categories->checkModifyAllowed(1));
  EXPECT_EQ(0u, takeError());
  int added = 0;
  // The same parent 0 that the check just refused is accepted by the edit, so a failed check here
  // says nothing about whether the edit would work.
  EXPECT_EQ(kcomSuccess, categories->addCategory(0, CXString("Added"), &added)) << takeError();
  EXPECT_NE(0, added);
  EXPECT_EQ(kcomSuccess, collection->close());
}

TEST_F(CollectionLocalTest, EngineEventsReachTheListenersUntilTheCollectionCloses) {
  CInterfacePtr<ICollectionClient> collection = collectionOf();
  EventRecorder events;
  CInterfacePtr<IUpdateSource> updates;
  ASSERT_EQ(kcomSuccess, collection->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&updates)));
  // The collection takes listeners for its own kinds of event; one for table items is refused at
  // registration instead of being kept and never called.
  EXPECT_EQ(kcomFailure,
            updates->registerUpdateInterface(IID_ITableItemsListener, static_cast<ITableItemsListener*>(&events)));
  // Gives the source a readable name, which the expected event texts then use.
  events.name(sourceOf(collection), "collection");
  listen(collection, IID_ICollectionListener, events);
  listen(collection, IID_IClosingListener, events);
  ASSERT_EQ(kcomSuccess, collection->findAll());
  const std::string catalogText = std::to_string(catalogID);
  // Both listeners are in place before findAll, so its one event is recorded: the source's name,
  // the catalog id and the count of 3.
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged collection " + catalogText + " 3"}, events.take());

  ASSERT_EQ(kcomSuccess, collection->close());
  EXPECT_EQ(std::vector<std::string>{"hasClosed collection " + catalogText}, events.take());
  // Added through the engine's table after the close; the engine collection would have had this to
  // report, but the listeners must hear nothing.
  addAsset(records, "Delta");
  // A closed collection refuses the search and, unlike the category checks, leaves an error
  // behind.
  EXPECT_EQ(kcomFailure, collection->findAll());
  EXPECT_NE(0u, takeError());
  EXPECT_TRUE(events.take().empty());
  // `events` is a local declared after `collection` and is destroyed before it, so both
  // registrations end first.
  stopListening(collection, IID_ICollectionListener, events);
  stopListening(collection, IID_IClosingListener, events);
}

// A collection that is never closed tells its listeners when its catalog
// closes and lets the engine collection go: the sanitizer's leak check
// finds either one left.
TEST_F(CollectionLocalTest, AnUnclosedCollectionLetsGoOfTheEngineWhenItsCatalogCloses) {
  CInterfacePtr<ICollectionClient> collection = collectionOf();
  EventRecorder events;
  events.name(sourceOf(collection), "collection");
  listen(collection, IID_IClosingListener, events);
  // The collection itself is not closed in this test; closing the catalog has to do it.
  ASSERT_EQ(kcomSuccess, catalog->close());
  const std::vector<std::string> told = events.take();
  // Guards front() below, which is undefined on an empty vector.
  ASSERT_FALSE(told.empty());
  // Only the first event is fixed; further ones may follow it.
  EXPECT_EQ("hasClosed collection " + std::to_string(catalogID), told.front());
  stopListening(collection, IID_IClosingListener, events);
}

}  // namespace
