// The searches of the multi-catalog collection over three catalogs: how a
// query for one catalog combines with each catalog's current items, the
// list rebuilt in catalog order and sorted, the emptying of every member,
// a search that fails part-way, and the statistics of a text search.

#include <gtest/gtest.h>

#include <future>

#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IQuery.h"
#include "StatisticsManager.h"
#include "TestErrors.h"
#include "catalogs/CatalogFakes.h"
#include "comsComponentsFactory.h"
#include "multicatalog/IgnoredCollectionChanges.h"
#include "multicatalog/SuperCollectionTestSupport.h"
#include "uerErrors.h"

namespace {

class SuperCollectionSearchTest : public SuperCollectionTest {
 protected:
  void SetUp() override {
    SuperCollectionTest::SetUp();
    first = newCatalog("First.vkf", {{"Alpha", 1}, {"Bravo", 2}, {"Amber", 3}});
    second = newCatalog("Second.vkf", {{"Apple", 1}, {"Cedar", 2}});
    third = newCatalog("Third.vkf", {{"Aspen", 1}, {"Birch", 2}});
  }

  // A list of the three catalogs, announcements so far forgotten; the
  // second through a collection whose searches the test can fail.
  CInterfacePtr<ISuperCollectionClient> threeCatalogs(bool here = false) {
    CInterfacePtr<ISuperCollectionClient> super = here ? newSuperHere() : newSuper();
    join(super, first);
    watched = &joinWatched(super, second);
    join(super, third);
    events.take();
    return super;
  }

  // Records whose name begins with `prefix`.
  CInterfacePtr<IQuery> namesBeginning(const tCatalog& catalog, const char* prefix) {
    CInterfacePtr<IQuery> query = emptyQuery();
    EXPECT_EQ(kcomSuccess, query->appendCondition(kQueryAnd, fieldID(engineTableOf(catalog.client), g_fidRecordName),
                                                  nullptr, kQueryFindBeginsWith, CXString(prefix)));
    return query;
  }
  // Records of `pixels` or more with `operation` (== or >=).
  CInterfacePtr<IQuery> pixels(const tCatalog& catalog, tQueryFindOperation operation, int value) {
    CInterfacePtr<IQuery> query = emptyQuery();
    EXPECT_EQ(kcomSuccess,
              query->appendCondition(kQueryAnd, fieldID(engineTableOf(catalog.client), g_fidPixelX), nullptr, operation,
                                     "Long"_4cc, reinterpret_cast<unsigned char*>(&value), sizeof value));
    return query;
  }

  static CInterfacePtr<IQuery> emptyQuery() {
    CInterfacePtr<IQuery> query;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    EXPECT_EQ(kcomSuccess, query->setTable("AssetRecords"));
    return query;
  }

  // A search with a query for `catalog` only.
  static tResultCode findIn(ISuperCollectionClient* super, const tCatalog& catalog, IQuery* query,
                            tQueryCombine combine) {
    CStdPtrMap<int, IQuery*> queries;
    EXPECT_EQ(1, queries.put(catalog.id, query));
    return super->find(queries, combine);
  }

  tCatalog first, second, third;
  FailingCollection* watched = nullptr;
};

// A query for the first catalog, after a search that left it `before`:
// what each combination leaves there; the others find nothing.
struct tCombineCase {
  const char* name;
  tQueryCombine combine;
  // The first catalog's search before: none, or pixels (== or >=) a value.
  tQueryFindOperation beforeOperation;
  int beforePixels;
  std::vector<size_t> found;
};

std::ostream& operator<<(std::ostream& os, const tCombineCase& c) { return os << c.name; }

class SuperCollectionCombinations : public SuperCollectionSearchTest,
                                    public testing::WithParamInterface<tCombineCase> {};

TEST_P(SuperCollectionCombinations, ApplyTheQueryToTheCatalogsItemsAndEmptyTheOthers) {
  const tCombineCase& c = GetParam();
  CInterfacePtr<ISuperCollectionClient> super = threeCatalogs();
  if (c.beforePixels > 0) {
    ASSERT_EQ(kcomSuccess, findIn(super, first, pixels(first, c.beforeOperation, c.beforePixels), 0)) << takeError();
    events.take();
  }
  ASSERT_EQ(kcomSuccess, findIn(super, first, namesBeginning(first, "A"), c.combine)) << takeError();
  std::vector<tItem> found = itemsOf(super);
  // In the member's own order.
  EXPECT_EQ(memberItems(), found);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(itemsAt(first, c.found), found);
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 " + std::to_string(c.found.size())},
            events.take());
}

const tCombineCase kCombineCases[] = {
    {"New", 0, kQueryFindEqual, 0, {0, 2}},
    {"NewAfterAnother", 0, kQueryFindEqual, 2, {0, 2}},
    {"WithinNarrows", 1, kQueryFindGreaterOrEqual, 2, {2}},
    {"ExtendWidens", 2, kQueryFindEqual, 2, {0, 1, 2}},
    {"OtherKeeps", 7, kQueryFindGreaterOrEqual, 2, {1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Values, SuperCollectionCombinations, testing::ValuesIn(kCombineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SuperCollectionSearchTest, TheListHoldsTheResultsInCatalogOrderThenSorted) {
  CInterfacePtr<ISuperCollectionClient> super = threeCatalogs();
  CStdPtrMap<int, IQuery*> queries;
  for (const tCatalog* catalog : {&third, &first, &second}) {
    ASSERT_EQ(1, queries.put(catalog->id, pixels(*catalog, kQueryFindGreaterOrEqual, 2)));
  }
  ASSERT_EQ(kcomSuccess, super->find(queries, 0)) << takeError();
  EXPECT_EQ((std::vector<tItem>{first.item(1), first.item(2), second.item(1), third.item(1)}), itemsOf(super));

  CStdVector<tSortFieldDescriptor> byName;
  byName.add({g_fidRecordName, 0});
  ASSERT_EQ(kcomSuccess, super->setSorting(byName, nullptr)) << takeError();
  events.take();
  ASSERT_EQ(kcomSuccess, super->findAll()) << takeError();
  // Alpha, Amber, Apple, Aspen, Birch, Bravo, Cedar.
  EXPECT_EQ((std::vector<tItem>{first.item(0), first.item(2), second.item(0), third.item(0), third.item(1),
                                first.item(1), second.item(1)}),
            itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 7"}, events.take());
}

TEST_F(SuperCollectionSearchTest, RemovingAllItemsEmptiesEveryMember) {
  CInterfacePtr<ISuperCollectionClient> super = threeCatalogs(true);
  ASSERT_EQ(1, objectOf(super)->removeAllItems()) << takeError();
  EXPECT_TRUE(itemsOf(super).empty());
  EXPECT_TRUE(memberItems().empty());
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 0"}, events.take());
  ASSERT_EQ(kcomSuccess, super->findAll()) << takeError();
  EXPECT_EQ(7u, itemsOf(super).size());
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 7"}, events.take());
}

TEST_F(SuperCollectionSearchTest, ASearchFailingPartWayAnnouncesNothingAndReleasesAll) {
  CInterfacePtr<ISuperCollectionClient> super = threeCatalogs(true);
  ASSERT_EQ(kcomSuccess, findIn(super, first, namesBeginning(first, "A"), 0)) << takeError();
  const std::vector<tItem> before = itemsOf(super);
  events.take();
  watched->failSearches = true;
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "findAll" : "find");
    EXPECT_EQ(kcomFailure, all ? super->findAll() : findIn(super, third, namesBeginning(third, "B"), 0));
    takeError();
    EXPECT_EQ(before, itemsOf(super));
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(0, int(g_pIgnoreCollectionChanges));
    // Another thread gets the state lock.
    std::future<int> sorted = std::async(std::launch::async, [&] {
      int mode = 0;
      return int(super->getSorting(&mode, static_cast<int*>(nullptr), nullptr));
    });
    ASSERT_EQ(std::future_status::ready, sorted.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(kcomSuccess, sorted.get());
  }
  // The next search that works brings list and members together again.
  watched->failSearches = false;
  ASSERT_EQ(kcomSuccess, super->findAll()) << takeError();
  EXPECT_EQ(memberItems(), itemsOf(super));
}

// ---- Search statistics

// A statistics table that refuses new records when told to.
class RefusingTable : public FakeTable {
 public:
  tResultCode addRecord(IRecord* record, int* id, IRecord** stored) override {
    return refuses ? kcomFailure : FakeTable::addRecord(record, id, stored);
  }
  bool refuses = false;
};

TEST_F(SuperCollectionSearchTest, ATextSearchIsLoggedWithItsTermsAndCatalogsAndFindingAllIsNot) {
  constexpr unsigned kCatalogs = 1, kTerms = 2;
  FakeCatalog statistics;
  RefusingTable records;
  FakeStringList names;
  records.addField(kCatalogs, g_fidCatalogNames, 7, "Catalogs", "CatalogNames");
  records.addField(kTerms, g_fidSearchTerms, 0, "Terms");
  statistics.tables["AssetRecords"] = &records;
  statistics.stringLists["CatalogNames"] = &names;
  CStatisticsManager& manager = *CStatisticsManager::getInstance();
  ASSERT_EQ(1, manager.initialize(&statistics));

  CInterfacePtr<ISuperCollectionClient> super = threeCatalogs();
  CStdPtrMap<int, IQuery*> queries;
  ASSERT_EQ(1, queries.put(first.id, namesBeginning(first, "Am")));
  ASSERT_EQ(1, queries.put(third.id, namesBeginning(third, "Bi")));
  EXPECT_EQ(kcomSuccess, super->find(queries, 0)) << takeError();
  EXPECT_EQ(kcomSuccess, super->findAll()) << takeError();
  // A log that cannot be written leaves the search as it went.
  records.refuses = true;
  events.take();
  EXPECT_EQ(kcomSuccess, super->find(queries, 0));
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 2"}, events.take());
  uerResetError();
  manager.close();

  ASSERT_EQ(1u, records.added.size());
  CXString terms;
  ASSERT_EQ(kcomSuccess, records.added[0]->getString(kTerms, &terms));
  EXPECT_STREQ("Am Bi", terms.getCharBuf());
  // The catalog without a query ran the query that finds nothing.
  std::vector<std::string> searched;
  for (const tCatalog* catalog : {&first, &second, &third}) {
    CXString name;
    ASSERT_EQ(kcomSuccess, engineOf(catalog->client)->getName(&name));
    searched.emplace_back(name.getCharBuf());
  }
  std::sort(searched.begin(), searched.end());
  std::vector<std::string> logged = names.entries;
  std::sort(logged.begin(), logged.end());
  EXPECT_EQ(searched, logged);
}

}  // namespace
