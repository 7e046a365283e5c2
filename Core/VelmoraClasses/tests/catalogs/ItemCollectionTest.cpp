// Item collections (CItemCollection.h) over real local catalogs, their
// clients counted: the item ID blocks, searching, changes and clones, and
// the lifecycle. Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "ChildProcess.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "uiuLanguage.h"

namespace {

// What takeError() gives after an operation on a collection that has been reset.
constexpr unsigned kMissingMember = 54;
// What the query parser leaves when a condition names a field that the queried table does not
// have.
constexpr unsigned kUnknownQueryField = 45217;

// Reads `count` IDs from position `start`. A range that runs past the end gives a shorter vector
// and no failure, so callers may ask for more than there is.
std::vector<int> itemIDs(CItemCollection* collection, int start, int count) {
  CStdVector<int> ids;
  EXPECT_EQ(1, collection->getItemIDs(start, count, &ids)) << takeError();
  std::vector<int> out;
  for (unsigned index = 0; index < ids.size(); ++index) {
    int id = 0;
    ids.get(index, &id);
    out.push_back(id);
  }
  return out;
}

int countOf(CItemCollection* collection) {
  // Starts at -1 so that a failed count cannot pass for an empty collection.
  int count = -1;
  EXPECT_EQ(1, collection->countItems(&count, nullptr)) << takeError();
  return count;
}

// A query without conditions that finds all records of `table` or none, depending on `kind`. It
// gives the search cases a result that does not hang on record contents.
CInterfacePtr<IQuery> specialQuery(tQueryType kind, const CXString& table = CXString("AssetRecords")) {
  CInterfacePtr<IQuery> query;
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  EXPECT_EQ(kcomSuccess, query->setTable(table));
  EXPECT_EQ(kcomSuccess, query->setSpecial(kind));
  return query;
}

// A query text for the records named by any of `names`, parsed for the
// records table.
CInterfacePtr<IQuery> namedQuery(CCatalog* catalog, const std::vector<int>& names) {
  std::string text;
  for (const int name : names) {
    // Joins the conditions with "or": for {2, 3} the text reads field == 2 || field == 3, with the
    // record name's field ID in the place of "field".
    if (!text.empty()) text += " || ";
    text += std::string(CXString(g_fidRecordName).getCharBuf()) + " == " + std::to_string(name);
  }
  CInterfacePtr<IQuery> query;
  EXPECT_EQ(1, quFromString(CXString(text.c_str()), uiuGetCurrentLocale(), catalog, CXString("AssetRecords"), 0,
                            &query))
      << text << ": " << takeError();
  return query;
}

// The records of the collection by name (their index of addition), in
// ascending order.
std::vector<int> namesShown(RecordsCatalogScope& scope, CItemCollection* collection) {
  std::vector<int> names;
  // Asks for one ID more than the scope has records, so that a surplus entry, such as a record
  // held twice, shows up in the result.
  for (const int id : itemIDs(collection, 0, int(scope.ids.size()) + 1)) {
    // An ID that the scope did not add becomes scope.ids.size(), for example 6 with six records,
    // which matches none of the expected names.
    names.push_back(int(std::find(scope.ids.begin(), scope.ids.end(), id) - scope.ids.begin()));
  }
  // Sorted because the cases compare which records are held and not the order the collection shows
  // them in.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The blocks start at multiples of 4096, and the client's call count tells which reads needed a
// new one. The steps build on each other, since every block fetched stays cached for the reads
// after it.
TEST(ItemCollectionIDs, BlocksOf4096AreFetchedOnceAndCutAtTheRangeAndTheEnd) {
  inChildProcess([] {
    RecordsCatalogScope scope(10000);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CountingCollectionClient* const client = scope.collectionClient;

    // An empty range is answered without fetching the block that position 100 lies in.
    EXPECT_TRUE(itemIDs(collection, 100, 0).empty());
    EXPECT_EQ(0, client->calls("getRecordIDs"));

    // Positions 4090 to 4099 straddle the border at 4096: six IDs come from the first block and
    // four from the second, hence two fetches.
    const std::vector<int> across = itemIDs(collection, 4090, 10);
    EXPECT_EQ(std::vector<int>(scope.ids.begin() + 4090, scope.ids.begin() + 4100), across);
    EXPECT_EQ(2, client->calls("getRecordIDs"));

    // Positions 0 to 8191 are exactly the two blocks already held, so the count stays at 2.
    const std::vector<int> twoBlocks = itemIDs(collection, 0, 8192);
    EXPECT_EQ(std::vector<int>(scope.ids.begin(), scope.ids.begin() + 8192), twoBlocks);
    EXPECT_EQ(2, client->calls("getRecordIDs"));

    // The third block starts at 8192 and holds the last 1808 records. Of the 20 IDs asked for,
    // only the five at 9995 to 9999 exist.
    EXPECT_EQ(std::vector<int>(scope.ids.begin() + 9995, scope.ids.end()), itemIDs(collection, 9995, 20));
    EXPECT_EQ(3, client->calls("getRecordIDs"));
    // Position 20000 lies in a block not asked for yet, so the collection has to fetch once more
    // to learn that nothing is there.
    EXPECT_TRUE(itemIDs(collection, 20000, 5).empty());
    EXPECT_EQ(4, client->calls("getRecordIDs"));
  });
}

TEST(ItemCollectionIDs, HasItemAnswersFromCachedBlocksWithoutACall) {
  inChildProcess([] {
    RecordsCatalogScope scope(20);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    // Asking for a single ID fetches its whole block, here all 20 records. That is why the record
    // at index 17 is known below without a call.
    itemIDs(collection, 0, 1);
    const int before = scope.collectionClient->allCalls();
    int has = 0;
    EXPECT_EQ(1, collection->hasItem(scope.ids[17], &has));
    EXPECT_EQ(1, has);
    EXPECT_EQ(before, scope.collectionClient->allCalls());

    // An ID missing from the cached blocks is not refused on their word alone: the component is
    // asked once through hasRecord.
    EXPECT_EQ(1, collection->hasItem(100000, &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(1, scope.collectionClient->calls("hasRecord"));
  });
}

// Every change of content or order that passes through the collection, and
// every collection event, makes the next read fetch the IDs again.
TEST(ItemCollectionIDs, EveryChangeAndCollectionEventDropsTheBlocks) {
  inChildProcess([] {
    RecordsCatalogScope scope(10);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int first = scope.ids[0];
    const int second = scope.ids[1];
    // The same record as a vector and as a set, because adding and removing have an overload for
    // each.
    CStdVector<int> one;
    one.add(first);
    CStdSet<int> oneSet;
    oneSet.add(first);
    // The order of the entries matters, as they all act on one collection: the filter is added
    // before it is removed, and each removal of a record comes before the call that adds it back.
    // The last five entries are events fed in as a source would send them.
    const std::vector<std::pair<const char*, std::function<int()>>> changes = {
        {"find", [&] { return collection->find(specialQuery(kQueryFindAll), kQueryCombineNew); }},
        {"findAll", [&] { return collection->findAll(); }},
        {"addFilter", [&] { return collection->addFilter(CXString("f"), specialQuery(kQueryFindAll)); }},
        {"removeFilter", [&] { return collection->removeFilter(CXString("f")); }},
        {"removeItemsByID vector", [&] { unsigned n = 0; return collection->removeItemsByID(one, &n); }},
        {"addItemsByID vector", [&] { unsigned n = 0; return collection->addItemsByID(one, &n, nullptr); }},
        {"removeItemsByID set", [&] { unsigned n = 0; return collection->removeItemsByID(oneSet, &n); }},
        {"addItemsByID set", [&] { unsigned n = 0; return collection->addItemsByID(oneSet, &n, nullptr); }},
        {"addItemByID", [&] { int p = 0, v = 0; return collection->addItemByID(second, &p, &v); }},
        {"moveItem", [&] { return collection->moveItem(0, 3); }},
        {"moveItemByID", [&] { int old = 0; return collection->moveItemByID(first, 1, &old); }},
        {"setSorting", [&] { return collection->setSorting(g_fidRecordName); }},
        {"setSortDirection", [&] { return collection->setSortDirection(1); }},
        {"setFreesorted", [&] { return collection->setFreesorted(); }},
        {"collectionItemAdded", [&] { return collection->collectionItemAdded(0, 1, first, 0); }},
        {"collectionItemUpdated",
         [&] { return collection->collectionItemUpdated(0, 1, first, 0, 0, 0, CStdSet<_GUID>()); }},
        {"collectionItemDeleted", [&] { return collection->collectionItemDeleted(0, 1, first, 0); }},
        {"collectionContentChanged", [&] { return collection->collectionContentChanged(0, 1, 10); }},
        {"collectionSortingChanged",
         [&] { return collection->collectionSortingChanged(0, 1, 0, 0, CStdVector<tSortFieldDescriptor>()); }},
    };
    for (const auto& [name, change] : changes) {
      itemIDs(collection, 0, 5);
      const int before = scope.collectionClient->calls("getRecordIDs");
      // The second read must cost no fetch. Without this check, a collection that never cached
      // anything would also pass the comparison after the change.
      itemIDs(collection, 0, 5);
      EXPECT_EQ(before, scope.collectionClient->calls("getRecordIDs")) << name;
      EXPECT_EQ(1, change()) << name << takeError();
      itemIDs(collection, 0, 5);
      // Exactly one more: the five IDs lie in one block, so a dropped cache costs a single fetch.
      EXPECT_EQ(before + 1, scope.collectionClient->calls("getRecordIDs")) << name;
    }
  });
}

// Uses only queries that find all or nothing, so each count is either 6 or 0 and shows which side
// of the combination decided it.
TEST(ItemCollectionSearch, TheCombineModesSearchNewWithinAndExtend) {
  inChildProcess([] {
    RecordsCatalogScope scope(6);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    EXPECT_EQ(6, countOf(collection));
    EXPECT_EQ(1, collection->find(specialQuery(kQueryFindNone), kQueryCombineNew)) << takeError();
    EXPECT_EQ(0, countOf(collection));
    // Searching within an empty collection stays empty, even with a query that matches every
    // record.
    EXPECT_EQ(1, collection->find(specialQuery(kQueryFindAll), kQueryCombineWithin)) << takeError();
    EXPECT_EQ(0, countOf(collection));
    // Extending adds what the query finds in the whole table, so the empty collection gets all six
    // records back.
    EXPECT_EQ(1, collection->find(specialQuery(kQueryFindAll), kQueryCombineExtend)) << takeError();
    EXPECT_EQ(6, countOf(collection));
    EXPECT_EQ(1, collection->find(specialQuery(kQueryFindNone), kQueryCombineWithin)) << takeError();
    EXPECT_EQ(0, countOf(collection));
    // No query finds nothing.
    EXPECT_EQ(1, collection->find(specialQuery(kQueryFindAll), kQueryCombineNew)) << takeError();
    // Makes sure the collection is full again, so that the 0 after the search without a query is
    // that search's doing.
    EXPECT_EQ(6, countOf(collection));
    EXPECT_EQ(1, collection->find(nullptr, kQueryCombineNew)) << takeError();
    EXPECT_EQ(0, countOf(collection));
    // Another mode searches nothing.
    const int searches = scope.collectionClient->allCalls();
    // 7 is none of the three modes. The call still reports success, but the client sees no call of
    // any kind.
    EXPECT_EQ(1, collection->find(specialQuery(kQueryFindAll), 7));
    EXPECT_EQ(searches, scope.collectionClient->allCalls());
  });
}

// Each step searches the records named in `query` and combines them with
// what the collection holds after the step before.
TEST(ItemCollectionSearch, TheCombineModesOnConditionsNarrowAndWidenTheContent) {
  inChildProcess([] {
    RecordsCatalogScope scope(6);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    // Each row starts from the content the row before left. Extending {2, 3} by {3, 5} gives {2,
    // 3, 5} with record 3 held once, and extending the emptied collection by {4} gives {4}. Name 9
    // does not exist among the six records, so it adds nothing in extend mode and empties the
    // collection in new mode.
    const struct {
      int mode;
      std::vector<int> query;
      std::vector<int> shown;
    } steps[] = {
        {kQueryCombineNew, {1, 2, 3}, {1, 2, 3}},    {kQueryCombineWithin, {2, 3, 4}, {2, 3}},
        {kQueryCombineExtend, {3, 5}, {2, 3, 5}},    {kQueryCombineWithin, {0}, {}},
        {kQueryCombineExtend, {4}, {4}},             {kQueryCombineNew, {0, 5}, {0, 5}},
        {kQueryCombineExtend, {9}, {0, 5}},          {kQueryCombineNew, {9}, {}},
    };
    for (const auto& step : steps) {
      // Stops the case at the first failed search, because every later row relies on the content
      // this one leaves.
      ASSERT_EQ(1, collection->find(namedQuery(scope.catalog, step.query), step.mode)) << takeError();
      EXPECT_EQ(step.shown, namesShown(scope, collection)) << "mode " << step.mode << ", first name " << step.query[0];
    }
  });
}

TEST(ItemCollectionSearch, AddingNoIDsMakesNoCall) {
  inChildProcess([] {
    RecordsCatalogScope scope(3);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    // Preset to 7 so that the 0 checked below must have been written by the call. The overload for
    // sets gets the same treatment.
    unsigned added = 7;
    EXPECT_EQ(1, collection->addItemsByID(CStdVector<int>(), &added, nullptr)) << takeError();
    EXPECT_EQ(0u, added);
    added = 7;
    EXPECT_EQ(1, collection->addItemsByID(CStdSet<int>(), &added, nullptr)) << takeError();
    EXPECT_EQ(0u, added);
    EXPECT_EQ(0, scope.collectionClient->calls("addRecordsByID"));
  });
}

TEST(ItemCollectionIdentity, AClonesIsNotEqualToItsSourceAndKeepsItsKind) {
  inChildProcess([] {
    RecordsCatalogScope scope(3);
    CInterfacePtr<CItemCollection> plain = scope.newCollection();
    // The second argument asks for a collection of the record kind, whose clone is checked for
    // CRecordItemCollection below.
    CInterfacePtr<CItemCollection> records = scope.newCollection("AssetRecords", true);
    ASSERT_TRUE(plain && records);
    EXPECT_EQ(1, plain->equals(plain));
    EXPECT_EQ(0, plain->equals(records));
    EXPECT_NE(plain->hashCode(), records->hashCode());

    CInterfacePtr<CItemCollection> plainCopy;
    ASSERT_EQ(1, plain->clone(&plainCopy)) << takeError();
    EXPECT_EQ(0, plainCopy->equals(plain));
    // The cast to the derived class has to fail here: a plain collection's clone must not turn
    // into a record collection.
    EXPECT_EQ(nullptr, dynamic_cast<CRecordItemCollection*>(static_cast<CItemCollection*>(plainCopy)));
    // The clone brings its content along and does not start empty.
    EXPECT_EQ(3, countOf(plainCopy));

    CInterfacePtr<CItemCollection> recordsCopy;
    ASSERT_EQ(1, records->clone(&recordsCopy)) << takeError();
    EXPECT_EQ(0, recordsCopy->equals(records));
    ASSERT_NE(nullptr, dynamic_cast<CRecordItemCollection*>(static_cast<CItemCollection*>(recordsCopy)));
    // The kind also decides which items a collection hands out: the record collection's clone
    // gives a CRecordItem for the same ID for which the plain clone gives an item of another
    // class.
    CInterfacePtr<CItem> item;
    ASSERT_EQ(1, recordsCopy->getItemByID(scope.ids[1], &item)) << takeError();
    EXPECT_NE(nullptr, dynamic_cast<CRecordItem*>(static_cast<CItem*>(item)));
    CInterfacePtr<CItem> plainItem;
    ASSERT_EQ(1, plainCopy->getItemByID(scope.ids[1], &plainItem)) << takeError();
    EXPECT_EQ(nullptr, dynamic_cast<CRecordItem*>(static_cast<CItem*>(plainItem)));
  });
}

// Resets a record collection and checks what each kind of call does afterwards. The plain
// collection differs in what happens to its stored purposes, which the next case shows.
TEST(ItemCollectionLifecycle, AfterResetOperationsGive54AndARecordCollectionsPurposesAreGone) {
  inChildProcess([] {
    RecordsCatalogScope scope(3);
    CInterfacePtr<CItemCollection> records = scope.newCollection("AssetRecords", true);
    ASSERT_TRUE(records);
    const _GUID run = {0x11, 0x22, 0x33, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(1, records->addCatalogingProcessPurpose(run, 2));
    records->reset();
    // 0 means that no purpose was stored under this run any more: the reset dropped the one added
    // above.
    EXPECT_EQ(0, records->removeCatalogingProcessPurpose(run));
    CStdVector<int> ids;
    EXPECT_EQ(0, records->getItemIDs(0, 3, &ids));
    EXPECT_EQ(kMissingMember, takeError());
    CInterfacePtr<CItemCollection> copy;
    EXPECT_EQ(0, records->clone(&copy));
    EXPECT_EQ(kMissingMember, takeError());
    CInterfacePtr<CCatalog> parent;
    // Asking for the parent is no failure after the reset, unlike reading and cloning: the call
    // succeeds and leaves the pointer empty.
    EXPECT_EQ(1, records->getParent(&parent));
    EXPECT_FALSE(parent);
    // The reset closed the component's collection, and the calls made on the collection afterwards
    // did not close it again.
    EXPECT_EQ(1, scope.collectionClient->calls("close"));
  });
}

// The counterpart of the case above: with a plain collection the purpose added before the reset
// can still be removed after it, so the removal gives 1.
TEST(ItemCollectionLifecycle, ThePlainCollectionKeepsItsPurposesThroughReset) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> plain = scope.newCollection();
    ASSERT_TRUE(plain);
    const _GUID run = {0x11, 0x22, 0x33, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(1, plain->addCatalogingProcessPurpose(run, 2));
    plain->reset();
    EXPECT_EQ(1, plain->removeCatalogingProcessPurpose(run));
  });
}

// The number passed to either factory method sets the starting content: with 1 the collection
// shows all four records at once, with 0 it starts empty until something is searched or added.
TEST(CatalogCollections, TheFactoryMakesRecordCollectionsAndPlainOnes) {
  inChildProcess([] {
    RecordsCatalogScope scope(4);
    CInterfacePtr<CRecordItemCollection> records;
    ASSERT_EQ(1, scope.catalog->newRecordItemCollection(1, &records)) << takeError();
    ASSERT_TRUE(records);
    EXPECT_EQ(4, countOf(records));
    CInterfacePtr<CItemCollection> plain;
    ASSERT_EQ(1, scope.catalog->newItemCollection(CXString("AssetRecords"), 0, &plain)) << takeError();
    EXPECT_EQ(0, countOf(plain));
  });
}

// The catalog's factory makes the collection of one host item's rows as a
// record's table field asks for it: over a query that finds nothing, the
// host item's filter and findAll show that host's rows at once.
TEST(ItemCollectionSearch, AHostItemCollectionShowsOnlyThatHostsRowsRightAfterCreation) {
  inChildProcess([] {
    HostedRowsScope scope;
    ASSERT_TRUE(scope.catalog);
    for (const int host : {17, 18, 19}) {
      CInterfacePtr<CItemCollection> collection;
      // The query finds nothing and the case runs no search of its own, so any row shown must come
      // from what the factory does with the host.
      ASSERT_EQ(1, scope.catalog->newItemCollection(specialQuery(kQueryFindNone, scope.subTable), host, nullptr, &collection))
          << host << ": " << takeError();
      // 100 is just an upper limit, since reading past the end only shortens the result. The IDs
      // are sorted because the rows' order is not what is compared.
      std::vector<int> shown = itemIDs(collection, 0, 100);
      std::sort(shown.begin(), shown.end());
      EXPECT_EQ(scope.rows[host], shown) << host;
      // The count is checked apart from the IDs, as it comes from a different call.
      EXPECT_EQ(int(scope.rows[host].size()), countOf(collection)) << host;
    }
  });
}

// A table whose records have no host item cannot be filtered by one: the
// collection is not made and the parser's error stays.
TEST(ItemCollectionSearch, AHostItemOverATableWithoutHostsFailsWithTheParsersError) {
  inChildProcess([] {
    HostedRowsScope scope;
    ASSERT_TRUE(scope.catalog);
    CInterfacePtr<CItemCollection> collection;
    // Without a table argument the query is over "AssetRecords", whose records have no host. The
    // filter for host 17 therefore cannot be parsed.
    EXPECT_EQ(0, scope.catalog->newItemCollection(specialQuery(kQueryFindNone), 17, nullptr, &collection));
    EXPECT_EQ(kUnknownQueryField, takeError());
    // The failed call must leave the caller's pointer empty and not hand out a collection that
    // lacks its filter.
    EXPECT_FALSE(collection);
  });
}
