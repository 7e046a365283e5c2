// The sorted-array index of real keys beyond what all sorted-array indexes
// share: the order of signed zeros and of NaN, and its iterator.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "indexes/SortedArrayIndexTestSupport.h"

namespace {

typedef std::vector<tRealIndexEntry> tEntries;
typedef CInterfacePtr<IRealIndex> tIndex;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Builds a NaN from its bits. The payload must not be 0, which would give an infinity, and must
// fit the 52 bits below the exponent.
double nanWithPayload(u64 payload, bool negative) {
  const u64 bits = (negative ? 0xFFF0000000000000ull : 0x7FF0000000000000ull) | payload;
  double value;
  // Copying the bytes keeps the exact bits; a conversion from the integer would produce its
  // numeric value instead.
  memcpy(&value, &bits, 8);
  return value;
}

class RealIndexTest : public SortedArrayIndexTest {
 protected:
  void SetUp() override {
    SortedArrayIndexTest::SetUp();
    start();
  }
  // Adds the entries in the order given, so the tests can pass them unsorted and check where they
  // land.
  tIndex makeWith(const tEntries& entries) {
    tIndex index = makeIndex<CRealIndex>();
    for (const auto& entry : entries) EXPECT_EQ(kcomSuccess, index->addEntry(entry.key, entry.value, nullptr));
    return index;
  }
};

TEST_F(RealIndexTest, NaNKeysAreOneKeyAboveInfinityForInsertionAndEveryFind) {
  const double nan = nanWithPayload(1, false), otherNaN = nanWithPayload(0x5555, true);
  // Six additions leave five entries: the NaNs count as one key despite different signs and
  // payloads, so (otherNaN, 1) repeats (nan, 1).
  tIndex index = makeWith({{nan, 1}, {kInfinity, 2}, {1.0, 3}, {-kInfinity, 4}, {otherNaN, 5}, {otherNaN, 1}});
  // A plain comparison with == would fail on the NaN entries, as a NaN is not equal to itself.
  EXPECT_TRUE(sameEntries(tEntries({{-kInfinity, 4}, {1.0, 3}, {kInfinity, 2}, {nan, 1}, {otherNaN, 5}}),
                          entriesOf<CRealIndex>(index)))
      << "a second NaN with a held record ID is the same pair";
  struct tFind {
    double key;
    bool greaterEqual;
    int position;
    int exact;
  };
  // The NaN entries stand at 3 and 4: the search upwards stops at the first, the one downwards at
  // the last, whichever NaN is asked for. 2.0 is absent, so it gives its neighbours: infinity at 2
  // and 1.0 at 1, both inexact.
  const tFind finds[] = {
      {kInfinity, true, 2, 1}, {kInfinity, false, 2, 1}, {nan, true, 3, 1},         {otherNaN, false, 4, 1},
      {2.0, true, 2, 0},       {2.0, false, 1, 0},       {-kInfinity, false, 0, 1},
  };
  for (const tFind& find : finds) {
    int exact = -1, position = -2;
    const tResultCode result = find.greaterEqual ? index->findGreaterEqual(find.key, &exact, &position, nullptr)
                                                 : index->findLessEqual(find.key, &exact, &position, nullptr);
    ASSERT_EQ(kcomSuccess, result);
    EXPECT_EQ(find.position, position) << find.key << (find.greaterEqual ? " >=" : " <=");
    EXPECT_EQ(find.exact, exact) << find.key;
  }
  int position = -1;
  ASSERT_EQ(kcomSuccess, index->findEntry(nan, 5, &position));
  EXPECT_EQ(4, position);
  // Removes the entry that was stored with the other NaN, since key and record ID match.
  ASSERT_EQ(kcomSuccess, index->deleteEntry(otherNaN, 1, &position));
  EXPECT_EQ(3, position);
  EXPECT_TRUE(
      sameEntries(tEntries({{-kInfinity, 4}, {1.0, 3}, {kInfinity, 2}, {otherNaN, 5}}), entriesOf<CRealIndex>(index)));
}

TEST_F(RealIndexTest, NegativeAndPositiveZeroAreOneKey) {
  // The zeros are equal, so the record ID decides their order and (-0.0, 1) comes before (0.0, 2).
  // The last addition repeats (-0.0, 1) and adds nothing.
  tIndex index = makeWith({{0.0, 2}, {-0.0, 1}, {-1.0, 9}, {0.0, 1}});
  EXPECT_TRUE(sameEntries(tEntries({{-1.0, 9}, {-0.0, 1}, {0.0, 2}}), entriesOf<CRealIndex>(index)));
  int position = -1, exact = 0;
  ASSERT_EQ(kcomSuccess, index->findEntry(-0.0, 2, &position));
  EXPECT_EQ(2, position);
  ASSERT_EQ(kcomSuccess, index->findGreaterEqual(0.0, &exact, &position, nullptr));
  EXPECT_EQ(1, position);
  EXPECT_EQ(1, exact);
  // Searching down gives the last zero at 2, searching up the first at 1, whatever the sign of the
  // zero asked for.
  ASSERT_EQ(kcomSuccess, index->findLessEqual(-0.0, &exact, &position, nullptr));
  EXPECT_EQ(2, position);
}

TEST_F(RealIndexTest, AnIteratorWalksTheEntriesCountedWhenItWasMade) {
  tIndex index = makeWith({{2.5, 1}, {-1.5, 2}});
  CInterfacePtr<IIndexIterator> iterator;
  ASSERT_EQ(kcomSuccess, index->iterator(&iterator));
  // The index now holds -9.0, -1.5 and 2.5, but the iterator counted two entries, so it ends
  // before 2.5.
  ASSERT_EQ(kcomSuccess, index->addEntry(-9.0, 3, nullptr));
  // The entries have moved up by one: the walk sees the first two positions.
  std::vector<std::pair<double, int>> walked;
  int more = 0;
  while (iterator->hasNext(&more) == kcomSuccess && more) {
    tAnyIndexKey key = {};
    int id = 0;
    ASSERT_EQ(kcomSuccess, iterator->next(&key, &id));
    EXPECT_EQ(u32(kAnyIndexKeyReal), key.keyType);
    walked.push_back({key.realKey, id});
  }
  EXPECT_EQ((std::vector<std::pair<double, int>>{{-9.0, 3}, {-1.5, 2}}), walked);
  tAnyIndexKey key = {};
  int id = 0;
  // Asking past the end fails without leaving an error.
  EXPECT_EQ(kcomFailure, iterator->next(&key, &id));
  EXPECT_EQ(0u, takeError()) << "the end is no error";
}

}  // namespace
