// The sorting of the multi-catalog collection: one catalog copies its
// collection's order, several are sorted by the engine's multi-catalog
// sorter; the sort state, its announcements and the re-sort after the list
// changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "comsComponentsFactory.h"
#include "multicatalog/IgnoredCollectionChanges.h"
#include "multicatalog/SuperCollectionTestSupport.h"
#include "ospAppFolders.h"
#include "uerErrors.h"

namespace {

CStdVector<tSortFieldDescriptor> sortBy(std::initializer_list<tSortFieldDescriptor> descriptors) {
  CStdVector<tSortFieldDescriptor> fields;
  for (const tSortFieldDescriptor& d : descriptors) fields.add(d);
  return fields;
}

int modeOf(ISuperCollectionClient* super) {
  int mode = 0;
  EXPECT_EQ(kcomSuccess, super->getSorting(&mode, static_cast<int*>(nullptr), nullptr));
  return mode;
}

size_t fieldCountOf(ISuperCollectionClient* super) {
  CStdVector<tSortFieldDescriptor> fields;
  EXPECT_EQ(kcomSuccess, super->getSorting(nullptr, static_cast<int*>(nullptr), &fields));
  return fields.size();
}

// Two catalogs whose pixel counts tie across them and leave some records
// without a value.
class SuperCollectionSortingTest : public SuperCollectionTest {
 protected:
  void SetUp() override {
    SuperCollectionTest::SetUp();
    first = newCatalog("First.vkf", {{"Bravo", 20}, {"Alpha", -1}, {"Charlie", 10}});
    second = newCatalog("Second.vkf", {{"Alpha", 10}, {"Delta", -1}, {"", 30}});
    ASSERT_LT(first.id, second.id);
  }

  // A list of both catalogs, announcements so far forgotten.
  CInterfacePtr<ISuperCollectionClient> bothCatalogs() {
    CInterfacePtr<ISuperCollectionClient> super = newSuper();
    addAll(super, first);
    addAll(super, second);
    events.take();
    return super;
  }

  tItem a(size_t i) const { return first.item(i); }
  tItem b(size_t i) const { return second.item(i); }

  tCatalog first, second;
};

TEST_F(SuperCollectionSortingTest, OneCatalogCopiesItsCollectionsOrderWithItemsTheListMissed) {
  CInterfacePtr<ISuperCollectionClient> super = newSuperHere();
  CInterfacePtr<ICollectionClient> member = everythingOf(first);
  ASSERT_EQ(kcomSuccess, super->addCatalog(first.client, member));
  events.take();
  int added = 0;
  {
    // The list does not hear of the new record.
    const CIgnoredCollectionChanges ignored;
    outsideSession([&] { added = addAsset(engineTableOf(first.client), "Able"); });
    int32 position = 0, done = 0;
    ASSERT_EQ(kcomSuccess, engineCollectionOf(member)->addRecordByID(added, &position, &done));
  }
  ASSERT_EQ(3u, itemsOf(super).size());
  ASSERT_EQ(kcomSuccess, super->setSorting(g_fidRecordName, nullptr)) << takeError();
  EXPECT_EQ((std::vector<tItem>{{first.id, added}, a(1), a(0), a(2)}), itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionSortingChanged list -1 1 0"}, events.take());
}

// Across catalogs items without a value come last in both directions, and
// ties go by catalog, then record.
struct tAcrossCase {
  const char* name;
  int direction;
  std::vector<std::pair<int, size_t>> order;  // (catalog 0 or 1, record index)
};

std::ostream& operator<<(std::ostream& os, const tAcrossCase& c) { return os << c.name; }

class SuperCollectionAcrossCatalogs : public SuperCollectionSortingTest,
                                      public testing::WithParamInterface<tAcrossCase> {};

TEST_P(SuperCollectionAcrossCatalogs, SortsValuesFirstAndTiesByCatalogAndRecord) {
  const tAcrossCase& c = GetParam();
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  ASSERT_EQ(kcomSuccess, super->setSorting(sortBy({{g_fidPixelX, c.direction}}), nullptr)) << takeError();
  std::vector<tItem> expected;
  for (const auto& [catalog, index] : c.order) expected.push_back(catalog == 0 ? a(index) : b(index));
  EXPECT_EQ(expected, itemsOf(super));
  EXPECT_EQ(1, modeOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionSortingChanged list -1 1 0"}, events.take());
}

const tAcrossCase kAcrossCases[] = {
    {"Ascending", 0, {{0, 2}, {1, 0}, {0, 0}, {1, 2}, {0, 1}, {1, 1}}},
    {"Descending", 1, {{1, 2}, {0, 0}, {0, 2}, {1, 0}, {0, 1}, {1, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Directions, SuperCollectionAcrossCatalogs, testing::ValuesIn(kAcrossCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A progress object that refuses its range.
class RefusingProgress : public TestProgress {
 public:
  tResultCode setMaxValue(unsigned long long) override { return kcomFailure; }
};

TEST_F(SuperCollectionSortingTest, ASortAcrossCatalogsReportsToItsProgressOrFailsWithoutChange) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  TestProgress progress;
  ASSERT_EQ(kcomSuccess, super->setSorting(sortBy({{g_fidRecordName, 0}}), &progress)) << takeError();
  // One and a half times the item count.
  EXPECT_EQ(9u, progress.maximum);
  const std::vector<tItem> sorted = itemsOf(super);
  events.take();
  RefusingProgress refusing;
  EXPECT_EQ(kcomFailure, super->setSorting(sortBy({{g_fidPixelX, 1}}), &refusing));
  takeError();
  EXPECT_EQ(sorted, itemsOf(super));
  CStdVector<tSortFieldDescriptor> fields;
  ASSERT_EQ(kcomSuccess, super->getSorting(nullptr, static_cast<int*>(nullptr), &fields));
  tSortFieldDescriptor kept{};
  ASSERT_EQ(1, fields.get(0, &kept));
  EXPECT_EQ(g_fidRecordName, kept.field);
  EXPECT_TRUE(events.take().empty());
}

// A progress object whose first step of comparisons outlasts a sort time
// limit of one second.
class OutlastingProgress : public TestProgress {
 public:
  tResultCode addValue(unsigned long long amount) override {
    if (!m_waited) {
      m_waited = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    return TestProgress::addValue(amount);
  }

 private:
  bool m_waited = false;
};

size_t sortProblemLines() {
  std::ifstream file(std::string(ospGetLogsDir()) + "/SortProblems.log");
  size_t lines = 0;
  for (std::string line; std::getline(file, line);) ++lines;
  return lines;
}

TEST_F(SuperCollectionSortingTest, ASortPastItsTimeLimitFailsWith14AndLeavesTheSortAsItWas) {
  setProduct("VelmoraComponentsTests");
  const PrefsRegistry registry;
  const char* limit = nullptr;
  ASSERT_EQ(1, CPrefs::getConfigInfo("MaxSortTime", &limit, nullptr, nullptr));
  CInterfacePtr<ISuperCollectionClient> super = newSuperHere();
  addAll(super, first);
  addAll(super, second);
  ASSERT_EQ(kcomSuccess, super->setSorting(sortBy({{g_fidRecordName, 0}}), nullptr)) << takeError();
  const std::vector<tItem> byName = itemsOf(super);
  ASSERT_EQ((std::vector<tItem>{a(1), b(0), a(0), a(2), b(1), b(2)}), byName);
  events.take();

  // The engine checks the limit after every comparison, and the first
  // check comes after the limit.
  ASSERT_EQ(1, CPrefs().setPrefInteger(limit, 1));
  objectOf(super)->multiSorter()->setComparisonsPerStep(1);
  const size_t logged = sortProblemLines();
  uerResetError();
  OutlastingProgress progress;
  EXPECT_EQ(kcomFailure, super->setSorting(sortBy({{g_fidPixelX, 1}}), &progress));
  EXPECT_EQ(14u, takeError()) << "the engine's error of a sort past its time limit";
  ASSERT_EQ(1, CPrefs().setPrefInteger(limit, 0));
  EXPECT_EQ(logged + 1, sortProblemLines());
  EXPECT_EQ(byName, itemsOf(super));
  CStdVector<tSortFieldDescriptor> fields;
  int mode = 0;
  ASSERT_EQ(kcomSuccess, super->getSorting(&mode, static_cast<int*>(nullptr), &fields));
  tSortFieldDescriptor kept{};
  EXPECT_EQ(1, mode);
  ASSERT_EQ(1u, fields.size());
  ASSERT_EQ(1, fields.get(0, &kept));
  EXPECT_EQ(g_fidRecordName, kept.field);
  EXPECT_TRUE(events.take().empty());

  // A record that arrives afterwards takes its place by name, the order the
  // list still has, not by the fields of the sort that failed.
  int baker = 0;
  outsideSession([&] { baker = addAsset(engineTableOf(first.client), "Baker"); });
  EXPECT_EQ((std::vector<tItem>{a(1), b(0), {first.id, baker}, a(0), a(2), b(1), b(2)}), itemsOf(super));
}

TEST_F(SuperCollectionSortingTest, ChangesThatChangeNothingAnnounceNothing) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  ASSERT_EQ(kcomSuccess, super->setSorting(sortBy({{g_fidPixelX, 0}, {g_fidRecordName, 1}}), nullptr));
  events.take();
  const std::vector<tItem> sorted = itemsOf(super);
  // The field is first already: the second field stays.
  ASSERT_EQ(kcomSuccess, super->setSorting(g_fidPixelX, nullptr));
  EXPECT_EQ(2u, fieldCountOf(super));
  ASSERT_EQ(kcomSuccess, super->setSortDirection(0));
  EXPECT_EQ(sorted, itemsOf(super));
  EXPECT_TRUE(events.take().empty());
}

TEST_F(SuperCollectionSortingTest, FlippingOneFieldKeepsTheItemsWithoutAValueAtTheEnd) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  ASSERT_EQ(kcomSuccess, super->setSorting(sortBy({{g_fidPixelX, 0}}), nullptr));
  events.take();
  ASSERT_EQ(kcomSuccess, super->setSortDirection(1)) << takeError();
  EXPECT_EQ((std::vector<tItem>{b(2), a(0), b(0), a(2), b(1), a(1)}), itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionSortingChanged list -1 1 0"}, events.take());
  int mode = 0, direction = -1;
  _GUID field = NULL_GUID;
  ASSERT_EQ(kcomSuccess, super->getSorting(&mode, &field, &direction));
  EXPECT_EQ(g_fidPixelX, field);
  EXPECT_EQ(1, direction);
}

TEST_F(SuperCollectionSortingTest, AFreeSortedListIsReversedAndFreeSortingKeepsTheOrderAndTheFields) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  const std::vector<tItem> added = itemsOf(super);
  ASSERT_EQ(kcomSuccess, super->setSortDirection(1)) << takeError();
  EXPECT_EQ(std::vector<tItem>(added.rbegin(), added.rend()), itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionSortingChanged list -1 2 1"}, events.take());

  ASSERT_EQ(kcomSuccess, super->setSorting(sortBy({{g_fidRecordName, 0}}), nullptr));
  const std::vector<tItem> sorted = itemsOf(super);
  events.take();
  ASSERT_EQ(kcomSuccess, super->setFreesorted()) << takeError();
  EXPECT_EQ(sorted, itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionSortingChanged list -1 2 0"}, events.take());
  EXPECT_EQ(2, modeOf(super));
  EXPECT_EQ(1u, fieldCountOf(super));
  // In mode 2 the field is left as it was.
  int mode = 0, direction = -1;
  _GUID field = g_fidCaption;
  ASSERT_EQ(kcomSuccess, super->getSorting(&mode, &field, &direction));
  EXPECT_EQ(g_fidCaption, field);
  EXPECT_EQ(0, direction);
}

TEST_F(SuperCollectionSortingTest, ADescendingFreeSortedListShowsANewCatalogReversedInFront) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  addAll(super, first);
  ASSERT_EQ(kcomSuccess, super->setSortDirection(1));
  addAll(super, second);
  EXPECT_EQ((std::vector<tItem>{b(2), b(1), b(0), a(2), a(1), a(0)}), itemsOf(super));
  // Removing keeps the order of the rest.
  ASSERT_EQ(kcomSuccess, super->removeCatalog(first.id));
  EXPECT_EQ((std::vector<tItem>{b(2), b(1), b(0)}), itemsOf(super));
}

TEST_F(SuperCollectionSortingTest, WithoutKeepSortedRebuildsAreFreeSortedButSortingSortsOnce) {
  options.keepSorted = 0;
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  addAll(super, second);
  ASSERT_EQ(kcomSuccess, super->setSorting(sortBy({{g_fidRecordName, 1}}), nullptr));
  EXPECT_EQ((std::vector<tItem>{b(1), b(0), b(2)}), itemsOf(super));
  EXPECT_EQ(1, modeOf(super));
  events.take();
  addAll(super, first);
  EXPECT_EQ((std::vector<tItem>{b(1), b(0), b(2), a(0), a(1), a(2)}), itemsOf(super));
  EXPECT_EQ(2, modeOf(super));
  EXPECT_EQ((std::vector<std::string>{"collectionContentChanged list -1 6", "collectionSortingChanged list -1 2 0"}),
            events.take());
}

// A sort field that is not sort-indexed in every catalog leaves the list
// free-sorted.
struct tUnsortableCase {
  const char* name;
  const _GUID* field;
  bool secondLacksIt;
};

std::ostream& operator<<(std::ostream& os, const tUnsortableCase& c) { return os << c.name; }

class SuperCollectionUnsortable : public SuperCollectionSortingTest,
                                  public testing::WithParamInterface<tUnsortableCase> {};

TEST_P(SuperCollectionUnsortable, FallsBackToMode2) {
  const tUnsortableCase& c = GetParam();
  if (c.secondLacksIt) removeField(engineOf(second.client), "AssetRecords", *c.field);
  options.sortAfterOpen = 1;
  options.sortField = CXString(*c.field).getCharBuf();
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  addAll(super, first);
  addAll(super, second);
  EXPECT_EQ(2, modeOf(super));
  EXPECT_EQ(1u, fieldCountOf(super));
  // The first catalog alone was sortable; the second joins unsorted.
  const std::vector<tItem> firstOrder =
      c.secondLacksIt ? std::vector<tItem>{a(2), a(0), a(1)} : std::vector<tItem>{a(0), a(1), a(2)};
  std::vector<tItem> expected = firstOrder;
  for (size_t i = 0; i < 3; ++i) expected.push_back(b(i));
  EXPECT_EQ(expected, itemsOf(super));
}

const tUnsortableCase kUnsortableCases[] = {
    {"OneCatalogLacksTheField", &g_fidPixelX, true},
    {"NoSortIndex", &g_fidCaption, false},
};

INSTANTIATE_TEST_SUITE_P(Fields, SuperCollectionUnsortable, testing::ValuesIn(kUnsortableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SuperCollectionSortingTest, SortedByNoFieldReportsNoFirstField) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  ASSERT_EQ(kcomSuccess, super->setSorting(CStdVector<tSortFieldDescriptor>(), nullptr));
  int mode = 0, direction = 0;
  _GUID field = NULL_GUID;
  EXPECT_EQ(kcomFailure, super->getSorting(&mode, &field, &direction));
}

TEST_F(SuperCollectionSortingTest, AListOverTheLimitStaysInCatalogOrderUntilItShrinks) {
  setProduct("VelmoraComponentsTests");
  const PrefsRegistry registry;
  setSortLimit(10000);
  options.sortAfterOpen = 1;
  options.sortField = CXString(g_fidPixelX).getCharBuf();
  tCatalog big;
  outsideSession([&] {
    big.client = newLocalCatalog("Big.vkf");
    ASSERT_EQ(kcomSuccess, big.client->getID(&big.id));
    CInterfacePtr<ITable> records = engineTableOf(big.client);
    const unsigned pixels = fieldID(records, g_fidPixelX);
    for (int i = 0; i < 10000; ++i) {
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      ASSERT_EQ(kcomSuccess, record->putInteger(pixels, 1000 + i));
      int id = 0;
      ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
    }
  });
  const tCatalog one = newCatalog("One.vkf", {{"Zero", 0}});
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  addAll(super, big);
  EXPECT_EQ(1, modeOf(super));
  events.take();
  addAll(super, one);
  EXPECT_EQ(2, modeOf(super));
  EXPECT_EQ(1u, fieldCountOf(super));
  EXPECT_EQ(one.item(0), itemsOf(super).back());
  EXPECT_EQ(
      (std::vector<std::string>{"collectionContentChanged list -1 10001", "collectionSortingChanged list -1 2 0"}),
      events.take());
  ASSERT_EQ(kcomSuccess, super->removeCatalog(one.id));
  events.take();
  // The next rebuild, adding an empty catalog, sorts again.
  addAll(super, newCatalog("Empty.vkf", {}));
  EXPECT_EQ(1, modeOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionSortingChanged list -1 1 0"}, events.take());
}

// Membership and sorting from four threads at once; the locks keep the
// list and the sort state consistent.
TEST_F(SuperCollectionSortingTest, FourThreadsAddRemoveSortAndRead) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  CInterfacePtr<ISuperCollection> engine = engineSideOf(super);
  CInterfacePtr<ICollection> firstCollection = engineCollectionOf(everythingOf(first));
  CInterfacePtr<ICollection> secondCollection = engineCollectionOf(everythingOf(second));
  CInterfacePtr<IDatabase> firstDatabase = engineOf(first.client), secondDatabase = engineOf(second.client);
  std::atomic<bool> stop{false};
  auto member = [&](IDatabase* database, ICollection* collection, int id) {
    for (int i = 0; i < 20; ++i) {
      engine->addCatalog(database, collection);
      engine->removeCatalog(id);
    }
  };
  std::thread one(member, firstDatabase.operator->(), firstCollection.operator->(), first.id);
  std::thread two(member, secondDatabase.operator->(), secondCollection.operator->(), second.id);
  std::thread sorter([&] {
    while (!stop) {
      super->setSorting(sortBy({{g_fidPixelX, 0}}), nullptr);
      super->setSortDirection(1);
      super->setFreesorted();
    }
  });
  std::thread reader([&] {
    while (!stop) {
      int mode = 0, direction = 0;
      CStdVector<tSortFieldDescriptor> fields;
      super->getSorting(&mode, &direction, &fields);
      unsigned count = 0;
      super->countItems(&count);
      EXPECT_LE(count, 6u);
    }
  });
  one.join();
  two.join();
  stop = true;
  sorter.join();
  reader.join();
  EXPECT_TRUE(itemsOf(super).empty());
  uerResetError();
}

}  // namespace
