// The B-tree index of real keys in a real catalog: the stored order, which
// inverts only the sign bit (negative keys by increasing magnitude), finds
// around the two zeros, and keys that come back with every bit, NaN
// payloads and the sign of zero included.

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "indexes/BTreeIndexTestSupport.h"

namespace {

typedef std::vector<u64> tBits;

// Rows are compared as bit patterns because comparing doubles would mislead here: a NaN equals
// nothing, itself included, and -0.0 equals 0.0, so a lost sign of zero would go unnoticed.
tBits bitsOf(const std::vector<double>& keys) {
  tBits bits;
  for (double key : keys) bits.push_back(std::bit_cast<u64>(key));
  return bits;
}

const double kInf = std::numeric_limits<double>::infinity();
// The two NaNs differ in sign and in their low payload bits, so an index that folded NaNs into one
// value would fail the bitwise checks.
const double kNaN = std::bit_cast<double>(0x7FF8000000000ABCull);
const double kNegativeNaN = std::bit_cast<double>(0xFFF8000000000DEFull);

TEST_F(BTreeIndexTest, RealKeysKeepTheOrderOfTheirBitsWithTheSignBitInverted) {
  auto index = newIndex<tRealKind>();
  const std::vector<double> added = {1.5,  kNaN, -2.5,  2.5,  -1.5, -0.0,        0.0,
                                     -0.5, kInf, -kInf, -1.0, -2.0, kNegativeNaN};
  for (size_t i = 0; i < added.size(); ++i) ASSERT_EQ(kcomSuccess, index->addEntry(added[i], int(i), nullptr));
  // With the sign bit inverted and the result compared as unsigned, -0.0 becomes 0 and sorts
  // first, -infinity becomes 0x7FF0000000000000 and the negative NaN lies just above it. 0.0
  // becomes 0x8000000000000000, so it opens the positive half, which the positive NaN closes.
  const std::vector<double> order = {-0.0,         -0.5, -1.0, -1.5, -2.0, -2.5, -kInf,
                                     kNegativeNaN, 0.0,  1.5,  2.5,  kInf, kNaN};
  std::vector<double> keys(order.size());
  int count = int(keys.size());
  ASSERT_EQ(kcomSuccess, index->getKeys(0, &count, keys.data()));
  EXPECT_EQ(bitsOf(order), bitsOf(keys));
}

TEST_F(BTreeIndexTest, FindsAroundTheTwoZerosFollowTheStoredOrder) {
  auto index = newIndex<tRealKind>();
  addAll<tRealKind>(index, {{-1.0, 1}, {-0.0, 2}, {0.0, 3}, {1.0, 4}});
  tRealIndexEntry found = {};
  int exact = 0, position = -1;
  ASSERT_EQ(kcomSuccess, index->findGreaterEqual(0.0, &exact, &position, &found));
  EXPECT_EQ(2, position);
  EXPECT_EQ(1, exact);
  EXPECT_EQ(std::bit_cast<u64>(0.0), std::bit_cast<u64>(found.key));
  // The stored order is -0.0, -1.0, 0.0, 1.0, so the last entry not above -1.0 is -1.0 itself at
  // position 1, with only -0.0 before it.
  ASSERT_EQ(kcomSuccess, index->findLessEqual(-1.0, &exact, &position, &found));
  EXPECT_EQ(1, position) << "-0.0 stands before -1.0";
  EXPECT_EQ(-1.0, found.key);
  EXPECT_EQ(1, found.value);
}

TEST_F(BTreeIndexTest, RealKeysComeBackWithEveryBit) {
  auto index = newIndex<tRealKind>();
  const std::vector<double> keys = {-0.0, kNaN, kNegativeNaN, std::numeric_limits<double>::denorm_min()};
  for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(kcomSuccess, index->addEntry(keys[i], int(i), nullptr));
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "key " << i);
    int position = -1, exact = 0;
    EXPECT_EQ(kcomSuccess, index->findEntry(keys[i], int(i), &position));
    tRealIndexEntry found = {};
    // The keys are distinct as bits, so the first entry not below a key is that key's own, and its
    // value is the index it was added with.
    ASSERT_EQ(kcomSuccess, index->findGreaterEqual(keys[i], &exact, &position, &found));
    EXPECT_EQ(std::bit_cast<u64>(keys[i]), std::bit_cast<u64>(found.key));
    EXPECT_EQ(int(i), found.value);
  }
  CInterfacePtr<IIndexIterator> it;
  ASSERT_EQ(kcomSuccess, index->iterator(&it));
  tBits iterated;
  int more = 0, id = 0;
  while (it->hasNext(&more) == kcomSuccess && more) {
    tAnyIndexKey any = {};
    ASSERT_EQ(kcomSuccess, it->next(&any, &id));
    EXPECT_EQ(u32(kAnyIndexKeyReal), any.keyType);
    iterated.push_back(std::bit_cast<u64>(any.realKey));
  }
  tBits expected = bitsOf(keys);
  // Sorting by the same inverted sign bit gives -0.0, the negative NaN, the smallest denormal,
  // then the positive NaN. A plain sort of doubles would not do, as NaNs have no place in their
  // order.
  std::sort(expected.begin(), expected.end(), [](u64 a, u64 b) { return (a ^ (1ull << 63)) < (b ^ (1ull << 63)); });
  EXPECT_EQ(expected, iterated);
}

}  // namespace
