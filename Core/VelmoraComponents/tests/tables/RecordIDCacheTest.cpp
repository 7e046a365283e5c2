// The record-ID window: IDs answered from it, misses that move the focus,
// and the range to fetch next around the focus.

#include <gtest/gtest.h>

#include <vector>

#include "CInterfacePtr.h"
#include "IIDList.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "tables/RecordIDCache.h"

namespace {

// The ID of list position p is 10000 + p.
constexpr int kIDBase = 10000;

// A cache of at most 100 IDs over a list of 1000 records, holding the
// window of positions 200 to 299.
class RecordIDCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache.setNumRecords(1000);
    fill(200, 100);
  }

  void fill(unsigned first, unsigned count) {
    CInterfacePtr<IUnsortedIDList> ids;
    ASSERT_EQ(kcomSuccess, createUnsortedMemIDListInstance(&ids));
    std::vector<int> values;
    for (unsigned i = 0; i < count; ++i) values.push_back(kIDBase + int(first + i));
    ASSERT_EQ(kcomSuccess, ids->appendIDs(values.data(), int(values.size())));
    ASSERT_EQ(kcomSuccess, cache.cacheRecordIDs(first, ids));
  }

  CRecordIDCache cache;
};

TEST_F(RecordIDCacheTest, APositionInTheWindowAnswersItsIDAndAMissMovesTheFocus) {
  int id = 0;
  EXPECT_EQ(kcomSuccess, cache.getIndRecordID(250, &id));
  EXPECT_EQ(kIDBase + 250, id);
  int has = 0;
  EXPECT_EQ(kcomSuccess, cache.hasID(kIDBase + 299, &has));
  EXPECT_EQ(1, has);
  EXPECT_EQ(kcomSuccess, cache.hasID(kIDBase + 300, &has));
  EXPECT_EQ(0, has);

  EXPECT_EQ(1u, cache.getIndRecordID(400, &id));
  EXPECT_EQ(-1, id);
  unsigned from = 0, to = 0;
  EXPECT_EQ(kcomSuccess, cache.getSmartPrefetchRange(100, &from, &to));
  EXPECT_EQ(351u, from);
  EXPECT_EQ(450u, to);

  EXPECT_EQ(kcomFailure, cache.getIndRecordID(1000, &id));
  EXPECT_EQ(64u, takeError());
}

struct tRangeCase {
  unsigned focus;
  unsigned want;
  tResultCode result;
  unsigned from;
  unsigned to;
};

class RecordIDCacheRangeTest : public RecordIDCacheTest, public ::testing::WithParamInterface<tRangeCase> {};

TEST_P(RecordIDCacheRangeTest, TheRangeFollowsTheFocusFromTheWindow) {
  const tRangeCase& c = GetParam();
  cache.setFocus(c.focus);
  unsigned from = 7777, to = 7777;
  EXPECT_EQ(c.result, cache.getSmartPrefetchRange(c.want, &from, &to));
  if (c.result == kcomSuccess) {
    EXPECT_EQ(c.from, from);
    EXPECT_EQ(c.to, to);
  } else {
    EXPECT_EQ(7777u, from);  // nothing computed
  }
}

const tRangeCase kRangeCases[] = {
    {300, 100, kcomSuccess, 300, 399},  // right after the window: reads on
    {199, 100, kcomSuccess, 100, 199},  // right before: ends at the focus
    {10, 100, kcomSuccess, 0, 99},      // around the focus, clamped at the start
    {980, 100, kcomSuccess, 931, 999},  // around the focus, clamped at the end
    {5000, 500, kcomSuccess, 950, 999}, // a focus past the list stands at its last record; the want at the maximum
    {250, 100, 1, 0, 0},                // inside the window
    {400, 0, 1, 0, 0},                  // nothing wanted
};
INSTANTIATE_TEST_SUITE_P(Cases, RecordIDCacheRangeTest, ::testing::ValuesIn(kRangeCases));

TEST_F(RecordIDCacheTest, NothingIsFetchedForAnEmptyOrWhollyCachedListAndOutputsAreRequired) {
  unsigned from = 0, to = 0;
  EXPECT_EQ(kcomFailure, cache.getSmartPrefetchRange(100, &from, nullptr));
  EXPECT_EQ(6u, takeError());

  cache.setNumRecords(100);
  cache.setFocus(500);
  EXPECT_EQ(1u, cache.getSmartPrefetchRange(100, &from, &to));

  cache.setNumRecords(0);
  EXPECT_EQ(1u, cache.getSmartPrefetchRange(100, &from, &to));
}

TEST_F(RecordIDCacheTest, AListLongerThanTheMaximumKeepsItsFirstIDsAndClearKeepsTheSettings) {
  cache.setMaxNumCachedRecordIDs(3);
  fill(40, 10);
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, cache.countCachedRecordIDs(&count));
  EXPECT_EQ(3u, count);
  int id = 0;
  EXPECT_EQ(kcomSuccess, cache.getIndRecordID(42, &id));
  EXPECT_EQ(kIDBase + 42, id);
  EXPECT_EQ(1u, cache.getIndRecordID(43, &id));

  CInterfacePtr<IIDList> list;
  ASSERT_EQ(kcomSuccess, createMemIDListInstance(&list));
  EXPECT_EQ(kcomSuccess, cache.getIDList(2, list));
  int listed = 0;
  EXPECT_EQ(kcomSuccess, list->countIDs(&listed));
  EXPECT_EQ(2, listed);

  cache.clear();
  EXPECT_EQ(kcomSuccess, cache.countCachedRecordIDs(&count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(1u, cache.getIndRecordID(42, &id));  // still 1000 records: a miss, not out of range
  fill(0, 10);
  EXPECT_EQ(kcomSuccess, cache.countCachedRecordIDs(&count));
  EXPECT_EQ(3u, count);  // the maximum stayed
}

}  // namespace
