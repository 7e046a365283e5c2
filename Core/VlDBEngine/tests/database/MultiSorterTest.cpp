// The multi-sorter (MultiSorterImpl.h) over the collections of two real
// catalogs: sort descriptors taken over or replaced, the orders of one and
// of several fields with the tie-break after the last field, insert
// positions that agree with the sort, item changes, the sort time limit
// and its log, and sorts stopped after any number of comparisons, which
// leave the caller's list as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CMultiSorter.h"
#include "database/MultiSorterImpl.h"
#include "PrefsTestSupport.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "database/SortCatalogsTestSupport.h"
#include "database/SortTimeLimit.h"
#include "TestProgress.h"
#include "common/VlDBEngineErrors.h"
#include "oiuTime.h"

namespace {

struct MultiSorterRelease {
  void operator()(CMultiSorterImpl* sorter) const { sorter->Release(); }
};
typedef std::unique_ptr<CMultiSorterImpl, MultiSorterRelease> tMultiSorter;
typedef std::vector<tSortFieldDescriptor> tDescriptors;
typedef std::vector<tItemIdentifier> tItems;

template <class T>
CStdVector<T> stdVectorOf(const std::vector<T>& values) {
  CStdVector<T> vector;
  for (const T& value : values) EXPECT_EQ(1, vector.add(value));
  return vector;
}

template <class T>
std::vector<T> valuesOf(const CStdVector<T>& vector) {
  std::vector<T> values(vector.size());
  for (unsigned i = 0; i < vector.size(); ++i) EXPECT_EQ(1, vector.get(i, &values[i]));
  return values;
}

std::string textOf(const tItems& items) {
  std::ostringstream text;
  for (const tItemIdentifier& item : items) text << item.catalogID << ":" << item.recordID << " ";
  return text.str();
}

class MultiSorterTest : public SortCatalogsTest {
 protected:
  void SetUp() override {
    SortCatalogsTest::SetUp();
    ASSERT_LT(catalogs[0].id, catalogs[1].id);
  }

  // A sorter over both catalogs sorted by `descriptors`.
  tMultiSorter sorterOf(const tDescriptors& descriptors) {
    CMultiSorter* made = nullptr;
    EXPECT_EQ(1, CMultiSorter::newObject(tempFile, &made));
    tMultiSorter sorter(dynamic_cast<CMultiSorterImpl*>(made));
    for (const SortedCatalog& one : catalogs) {
      EXPECT_EQ(1, sorter->addCollection(one.id, one.collection, nullptr)) << takeError();
    }
    EXPECT_EQ(1, sorter->setSorting(stdVectorOf(descriptors), nullptr)) << takeError();
    return sorter;
  }
  // The five records: 5, 7, none in catalog 0; 7, 9 in catalog 1.
  tItems allItems() { return {item(0, 1), item(0, 2), item(0, 3), item(1, 1), item(1, 2)}; }
  tItems sorted(CMultiSorter* sorter, const tItems& items) {
    CStdVector<tItemIdentifier> list = stdVectorOf(items);
    EXPECT_EQ(1, sorter->sort(list, nullptr)) << takeError();
    return valuesOf(list);
  }
  // The items of allItems() in the order of their letters: A 5, B 7 and
  // N none of catalog 0, C 7 and D 9 of catalog 1.
  tItems lettered(const std::string& letters) {
    tItems items;
    for (const char letter : letters) {
      const size_t index = std::string("ABNCD").find(letter);
      items.push_back(allItems()[index]);
    }
    return items;
  }

  static tSortFieldDescriptor pixels(int32 direction) { return {g_fidPixelX, direction}; }
  static tSortFieldDescriptor recordIDs(int32 direction) { return {g_fidRecordID, direction}; }
};

// ---- Orders

TEST_F(MultiSorterTest, FieldsDecideInOrderAndOnlyTheLastBreaksTiesByCatalogAndRecord) {
  ASSERT_EQ(1, catalogs[0].database->setName(CXString("alpha"))) << takeError();
  ASSERT_EQ(1, catalogs[1].database->setName(CXString("Bravo"))) << takeError();
  const struct {
    tDescriptors descriptors;
    const char* order;
  } cases[] = {
      // One field: equal values by catalog, items without a value last.
      {{pixels(0)}, "ABCDN"},
      {{pixels(1)}, "DBCAN"},
      // The 7s tie on the first field and the second decides.
      {{pixels(0), recordIDs(0)}, "ACBDN"},
      {{pixels(1), recordIDs(1)}, "DBCAN"},
      {{pixels(0), {g_fidCatalogName, 1}}, "ACBDN"},
      // Record IDs alone compare directly, equal IDs by catalog.
      {{recordIDs(0)}, "ACBDN"},
      {{recordIDs(1)}, "NDBCA"},
      // Catalog names, then record IDs within a catalog.
      {{{g_fidCatalogName, 1}}, "DCNBA"},
      // No field: every item ties, and the list keeps its items.
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    tMultiSorter sorter = sorterOf(c.descriptors);
    tItems reversed = allItems();
    std::reverse(reversed.begin(), reversed.end());
    const tItems order = sorted(sorter.get(), reversed);
    if (!*c.order) {
      EXPECT_EQ(5u, order.size());
      continue;
    }
    EXPECT_EQ(textOf(lettered(c.order)), textOf(order));
    // Each item, taken out, is found to belong where it was; neighbours
    // compare in order.
    for (size_t i = 0; i < order.size(); ++i) {
      tItems others = order;
      others.erase(others.begin() + long(i));
      CStdVector<tItemIdentifier> list = stdVectorOf(others);
      int position = -1;
      EXPECT_EQ(1, sorter->findInsertPosition(list, order[i], &position)) << takeError();
      EXPECT_EQ(int(i), position);
      int result = 0;
      if (i + 1 < order.size()) {
        EXPECT_EQ(1, sorter->comparePrepared(order[i], order[i + 1], &result));
        EXPECT_LT(result, 0);
      }
    }
  }
}

TEST_F(MultiSorterTest, RecordIDsOfTheFirstCatalogSortLikeItsItems) {
  tMultiSorter sorter = sorterOf({pixels(1), recordIDs(0)});
  int32 ids[] = {3, 1, 2};
  ASSERT_EQ(1, sorter->sort(ids, 3, nullptr)) << takeError();
  EXPECT_EQ((std::vector<int32>{2, 1, 3}), std::vector<int32>(ids, ids + 3));
  // Without a catalog there is nothing to sort by.
  CMultiSorter* empty = nullptr;
  ASSERT_EQ(1, CMultiSorter::newObject(tempFile, &empty));
  EXPECT_EQ(0, empty->sort(ids, 3, nullptr));
  EXPECT_EQ(kdbeErrNoSortIndex, takeError());
  empty->Release();
}

// ---- Descriptors and item changes

TEST_F(MultiSorterTest, ASortedFieldIsTakenOverWithItsItemsAndAFieldNoLongerSortedIsLetGo) {
  tMultiSorter sorter = sorterOf({pixels(0)});
  ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
  // Record 10 of catalog 1, with 6, is known to the sorter only.
  ASSERT_EQ(1, sorter->itemAdded(catalogs[1].id, 10, recordWith(6))) << takeError();
  const tItemIdentifier six = item(1, 10);
  tItems items = allItems();
  items.push_back(six);
  ASSERT_EQ(1, sorter->setSorting(stdVectorOf<tSortFieldDescriptor>({pixels(1), recordIDs(0)}), nullptr));
  tItems expected = lettered("DCBAN");
  expected.insert(expected.begin() + 3, six);
  EXPECT_EQ(textOf(expected), textOf(sorted(sorter.get(), items)));
  unsigned count = 99;
  EXPECT_EQ(1, sorter->countItemsWithValues(g_fidPixelX, &count));
  EXPECT_EQ(5u, count);
  // Replaced, the field's sorter goes; made again, it knows only what the
  // collections hold.
  ASSERT_EQ(1, sorter->setSorting(stdVectorOf<tSortFieldDescriptor>({recordIDs(0)}), nullptr));
  EXPECT_EQ(1, sorter->countItemsWithValues(g_fidPixelX, &count));
  EXPECT_EQ(0u, count);
  ASSERT_EQ(1, sorter->setSorting(stdVectorOf<tSortFieldDescriptor>({pixels(0)}), nullptr));
  EXPECT_EQ(1, sorter->countItemsWithValues(g_fidPixelX, &count));
  EXPECT_EQ(4u, count);
  ASSERT_EQ(1, sorter->resetSorting());
  EXPECT_EQ(1, sorter->countItemsWithValues(g_fidPixelX, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(MultiSorterTest, AnUpdateReachesTheSortFieldsItNamesAndReportsWhetherTheItemMayMove) {
  const struct {
    tDescriptors descriptors;
    std::vector<_GUID> changed;
    int affected;
    const char* order;  // after record 1 of catalog 0 went from 5 to 9
  } cases[] = {
      {{}, {}, 1, nullptr},
      {{}, {g_fidPixelX}, 1, nullptr},
      {{pixels(0)}, {}, 1, "BCADN"},
      {{pixels(0)}, {g_fidRecordID, g_fidPixelX}, 1, "BCADN"},
      {{pixels(0)}, {g_fidRecordID}, 0, "ABCDN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.descriptors.size() << " " << c.changed.size() << " " << c.affected);
    tMultiSorter sorter = sorterOf(c.descriptors);
    ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
    CStdSet<_GUID> changed;
    for (const _GUID& field : c.changed) changed.add(field);
    int affected = -1;
    ASSERT_EQ(1, sorter->itemUpdated(catalogs[0].id, 1, recordWith(5), recordWith(9), changed, &affected))
        << takeError();
    EXPECT_EQ(c.affected, affected);
    if (c.order) {
      EXPECT_EQ(textOf(lettered(c.order)), textOf(sorted(sorter.get(), allItems())));
    }
  }
}

TEST_F(MultiSorterTest, AddedAndDeletedItemsFindTheirPlace) {
  tMultiSorter sorter = sorterOf({pixels(0), recordIDs(0)});
  ASSERT_EQ(1, sorter->prepareForSorting()) << takeError();
  ASSERT_EQ(1, sorter->itemAdded(catalogs[0].id, 10, recordWith(8))) << takeError();
  ASSERT_EQ(1, sorter->itemDeleted(catalogs[1].id, 1, recordWith(7))) << takeError();
  tItems items = lettered("ABNCD");
  items.push_back(item(0, 10));
  tItems expected = lettered("ABDN");
  expected.insert(expected.begin() + 2, item(0, 10));
  // The deleted item has no value any more: it goes to the end by record.
  expected.insert(expected.begin() + 4, item(1, 1));
  EXPECT_EQ(textOf(expected), textOf(sorted(sorter.get(), items)));
  // An unknown field is no failure.
  unsigned count = 99;
  EXPECT_EQ(1, sorter->countItemsWithValues(g_fidPixelY, &count));
  EXPECT_EQ(0u, count);
}

// ---- The time limit

class MultiSorterTimeLimitTest : public MultiSorterTest {
 protected:
  void SetUp() override {
    MultiSorterTest::SetUp();
    setProduct("SortTest");
  }
  void TearDown() override {
    setSortTimeLimit(nullptr);
    MultiSorterTest::TearDown();
  }
  void setMaxSortTime(u32 seconds) {
    const tPredefinedPref* row = CPrefs::findPredefined("MaxSortTime");
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(1, CPrefs().setPrefInteger(row->key, seconds));
  }
  // Arms a one-second limit that has already passed.
  void armPassedDeadline() {
    setMaxSortTime(1);
    sorter->setSortTimeLimit(&deadline);
    deadline = oiuCurrentPreciseTime() - 1;
  }
  std::vector<std::string> logLines() {
    std::ifstream file(registry.folder.path("SortProblems.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  PrefsRegistry registry;
  CProblemLog log{"SortProblems.log", registry.folder.root().c_str()};
  tMultiSorter sorter;
  double deadline = 0;
};

TEST_F(MultiSorterTimeLimitTest, NoLimitNeverStopsASort) {
  sorter = sorterOf({pixels(0), recordIDs(0)});
  sorter->setComparisonsPerStep(1);
  for (const u32 seconds : {0u, 2147483647u}) {
    setMaxSortTime(seconds);
    deadline = -1;
    sorter->setSortTimeLimit(&deadline);
    EXPECT_EQ(-1, deadline);
    EXPECT_EQ(textOf(lettered("ACBDN")), textOf(sorted(sorter.get(), allItems())));
  }
  // Each step of comparisons is reported as that many.
  sorter->setComparisonsPerStep(2);
  TestProgress progress;
  CStdVector<tItemIdentifier> list = stdVectorOf(allItems());
  ASSERT_EQ(1, sorter->sort(list, &progress)) << takeError();
  EXPECT_GT(progress.position, 0u);
  EXPECT_EQ(0u, progress.position % 2);
  setMaxSortTime(30);
  const double before = oiuCurrentPreciseTime();
  sorter->setSortTimeLimit(&deadline);
  EXPECT_GE(deadline, before + 30);
  EXPECT_EQ(1, checkSortTimeLimit());
}

TEST_F(MultiSorterTimeLimitTest, APassedDeadlineFailsEverySortWith14AndLeavesTheListAsItWas) {
  for (const tDescriptors& descriptors : {tDescriptors{pixels(0)}, tDescriptors{pixels(0), recordIDs(0)}}) {
    SCOPED_TRACE(descriptors.size());
    sorter = sorterOf(descriptors);
    sorter->setComparisonsPerStep(3);
    armPassedDeadline();
    CStdVector<tItemIdentifier> list = stdVectorOf(allItems());
    EXPECT_EQ(0, sorter->sort(list, nullptr));
    EXPECT_EQ(unsigned(kdbeErrSortTimeLimit), takeError());
    EXPECT_EQ(textOf(allItems()), textOf(valuesOf(list)));
    int32 ids[] = {3, 1, 2};
    EXPECT_EQ(0, sorter->sort(ids, 3, nullptr));
    EXPECT_EQ(unsigned(kdbeErrSortTimeLimit), takeError());
    EXPECT_EQ((std::vector<int32>{3, 1, 2}), std::vector<int32>(ids, ids + 3));
    // Disarmed, the same sorter sorts again.
    sorter->setSortTimeLimit(nullptr);
    EXPECT_EQ(1, sorter->sort(list, nullptr)) << takeError();
  }
}

TEST_F(MultiSorterTimeLimitTest, OnlyASortStoppedByTheDeadlineWritesALogLine) {
  sorter = sorterOf({pixels(0), recordIDs(1)});
  sorter->setProblemLog(&log);
  CStdSet<CXString> names;
  names.add(CXString("Bravo\tB"));
  names.add(CXString("Alpha"));
  const CStdVector<tSortFieldDescriptor> descriptors = stdVectorOf<tSortFieldDescriptor>({pixels(0), recordIDs(1)});
  // No error, then another error: nothing is written.
  sorter->logSortTimeLimit(oiuCurrentPreciseTime(), names, 5, descriptors);
  uerNoError(kdbeErrNoSortIndex);
  sorter->logSortTimeLimit(oiuCurrentPreciseTime(), names, 5, descriptors);
  EXPECT_EQ(unsigned(kdbeErrNoSortIndex), takeError());
  EXPECT_TRUE(logLines().empty());

  sorter->setComparisonsPerStep(1);
  armPassedDeadline();
  CStdVector<tItemIdentifier> list = stdVectorOf(allItems());
  ASSERT_EQ(0, sorter->sort(list, nullptr));
  {
    FakeUserInfo user;
    user.login = "anna";
    user.clientAddress = "10.1.2.3";
    SessionScope current(&user);
    sorter->logSortTimeLimit(oiuCurrentPreciseTime() - 1.5, names, 5, descriptors);
  }
  sorter->logSortTimeLimit(oiuCurrentPreciseTime(), names, 5, descriptors);
  EXPECT_EQ(unsigned(kdbeErrSortTimeLimit), takeError());
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(2u, lines.size());
  std::vector<std::string> fields;
  std::stringstream stream(lines[0]);
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  ASSERT_EQ(6u, fields.size()) << lines[0];
  EXPECT_FALSE(fields[0].empty());
  EXPECT_EQ("anna@10.1.2.3", fields[1]);
  EXPECT_LE(1500, std::stoi(fields[2]));
  EXPECT_EQ(" ms", fields[2].substr(fields[2].size() - 3));
  EXPECT_EQ("5", fields[3]);
  // A tab inside a name is escaped so that the columns hold.
  EXPECT_EQ("Alpha,Bravo\\tB", fields[4]);
  EXPECT_EQ(std::string(CXString(g_fidPixelX).getCharBuf()) + "," + CXString(g_fidRecordID).getCharBuf(), fields[5]);
  EXPECT_EQ(std::string::npos, lines[1].find("anna"));
}

// Sorts stopped after any number of comparisons, by the deadline or by a
// comparison that fails (an item of a catalog the sorter does not know),
// keep every item once and in its place; under the sanitizers they never
// read outside the list.
TEST_F(MultiSorterTimeLimitTest, SortsStoppedAtAnyComparisonLoseAndMoveNothing) {
  std::mt19937 random(83);
  tItems items = allItems();
  for (int i = 0; i < 300; ++i) {
    items.push_back({catalogs[size_t(random() % 2)].id, int32(random() % 1000 + 10)});
  }
  std::shuffle(items.begin(), items.end(), random);
  const struct {
    tDescriptors descriptors;
    bool failingItem;
  } cases[] = {
      {{pixels(0)}, false},
      {{pixels(1), recordIDs(0)}, false},
      {{{g_fidCatalogName, 0}, recordIDs(1)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptors.size());
    sorter = sorterOf(c.descriptors);
    int stopped = 0;
    for (int trial = 0; trial < 40; ++trial) {
      tItems before = items;
      if (c.failingItem) {
        before.insert(before.begin() + long(random() % before.size()), tItemIdentifier{999999, 1});
      } else {
        sorter->setComparisonsPerStep(unsigned(random() % 4000 + 1));
        armPassedDeadline();
      }
      CStdVector<tItemIdentifier> list = stdVectorOf(before);
      const int done = sorter->sort(list, nullptr);
      const unsigned error = takeError();
      if (!done) {
        ++stopped;
        EXPECT_EQ(c.failingItem ? unsigned(kdbeErrNoSortIndex) : unsigned(kdbeErrSortTimeLimit), error);
        EXPECT_EQ(before, valuesOf(list));
      } else {
        EXPECT_FALSE(c.failingItem);
        tItems after = valuesOf(list);
        EXPECT_TRUE(std::is_permutation(before.begin(), before.end(), after.begin(), after.end()));
      }
      if (!c.failingItem) {
        std::vector<int32> ids;
        for (const tItemIdentifier& one : before) ids.push_back(one.recordID);
        const std::vector<int32> idsBefore = ids;
        if (!sorter->sort(ids.data(), unsigned(ids.size()), nullptr)) {
          EXPECT_EQ(unsigned(kdbeErrSortTimeLimit), takeError());
          EXPECT_EQ(idsBefore, ids);
        }
      }
      sorter->setSortTimeLimit(nullptr);
    }
    // Most step counts are below a sort's comparisons.
    EXPECT_GT(stopped, 20);
  }
}

}  // namespace
