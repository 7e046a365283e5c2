// The B-tree indexes of 32-bit and 64-bit keys in a real catalog: numeric
// order in unsigned and signed mode at the edges of each width, with the
// stored key bytes read back from the tree; finds that return every bit of
// the key; the relation tables' bulk operations of the 32-bit index; and a
// 64-bit copy between indexes of different modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "indexes/BTreeIndexTestSupport.h"
#include "indexes/BTreeTestSupport.h"
#include "IDListTestSupport.h"

namespace {

// Checks the two integer-key indexes through their interfaces and, for the stored form, past them.
// The typed fixture gives each width its edge values and reads the raw keys by opening the tree in
// the index's logical file a second time, so an error made alike in writing and reading still
// shows. The comparison mode is set right after an index is made and before its first entry,
// because the stored bytes depend on it. The untyped tests each take one width.
template <class Kind>
class BTreeIntegerWidthTest : public BTreeIndexTest {
 protected:
  typedef typename Kind::tKey tKey;
  // The 1 is cast first so that the shift happens in the key's own width: bit 31 for 32-bit keys,
  // bit 63 for 64-bit ones, where shifting a plain int would be undefined.
  static constexpr tKey kSignBit = tKey(1) << (8 * sizeof(tKey) - 1);
  static constexpr tKey kAllOnes = std::numeric_limits<tKey>::max();

  // The key bytes that the tree in logical file `lf` holds, in order.
  std::vector<std::string> storedKeys(int lf) {
    TreeFile tree(1);
    EXPECT_EQ(1, tree.open(manager, lf));
    std::vector<std::string> keys;
    for (unsigned i = 0; i < dbtGetEntryCount(&tree.tree); ++i) {
      tBTreeEntry entry = {};
      EXPECT_EQ(1, dbtGetIndEntry(&tree.tree, int(i), &entry));
      // The length is passed because keys hold zero bytes; key 0 is nothing else, and a C string
      // would end at once.
      keys.emplace_back(reinterpret_cast<const char*>(entry.key), entry.keyLength);
    }
    return keys;
  }
  static std::string bigEndian(tKey value) {
    std::string bytes;
    // For 32 bits the shift runs 24, 16, 8, 0, so 0x80000001 gives the bytes 80 00 00 01. The
    // counter is signed because the loop ends when it drops below zero.
    for (int shift = 8 * int(sizeof(tKey)) - 8; shift >= 0; shift -= 8) bytes.push_back(char(value >> shift));
    return bytes;
  }
};

typedef testing::Types<tIntegerKind, tLongIntegerKind> tWidths;

class WidthNames {
 public:
  template <class Kind>
  static std::string GetName(int) {
    return std::is_same_v<Kind, tIntegerKind> ? "Bits32" : "Bits64";
  }
};

TYPED_TEST_SUITE(BTreeIntegerWidthTest, tWidths, WidthNames);

TYPED_TEST(BTreeIntegerWidthTest, KeysOrderNumericallyInBothModesAtTheEdges) {
  typedef typename TestFixture::tKey tKey;
  const tKey sign = TestFixture::kSignBit, ones = TestFixture::kAllOnes;
  // Added out of order; expected in the mode's numeric order.
  const std::vector<tKey> added = {ones, 0, 1, sign, sign - 1, sign + 1, ones - 1};
  struct tMode {
    int compareUnsigned;
    std::vector<tKey> order;
    u32 anyType;
  };
  // As signed 32-bit numbers, `sign` is the minimum, `ones` is -1 and `sign - 1` the maximum, so
  // the signed order starts at `sign` and ends at `sign - 1`.
  const tMode modes[] = {
      {1, {0, 1, sign - 1, sign, sign + 1, ones - 1, ones}, TypeParam::kAnyType},
      {0, {sign, sign + 1, ones - 1, ones, 0, 1, sign - 1}, TypeParam::kAnyType + 1},
  };
  for (const tMode& mode : modes) {
    SCOPED_TRACE(mode.compareUnsigned ? "unsigned" : "signed");
    int lf = 0;
    auto index = this->template newIndex<TypeParam>(&lf);
    ASSERT_EQ(kcomSuccess, index->setCompareUnsigned(mode.compareUnsigned));
    for (size_t i = 0; i < added.size(); ++i) ASSERT_EQ(kcomSuccess, index->addEntry(added[i], int(i), nullptr));

    std::vector<tKey> keys(added.size());
    int count = int(keys.size());
    ASSERT_EQ(kcomSuccess, index->getKeys(0, &count, keys.data()));
    EXPECT_EQ(mode.order, keys);
    std::vector<std::string> bytes;
    // Inverting the sign bit makes byte order agree with signed order: in 32 bits -1 becomes 7F FF
    // FF FF and 0 becomes 80 00 00 00, so -1 sorts first.
    for (tKey key : mode.order) bytes.push_back(TestFixture::bigEndian(mode.compareUnsigned ? key : key ^ sign));
    EXPECT_EQ(bytes, this->storedKeys(lf)) << "stored big-endian, the sign bit inverted in signed mode";

    CInterfacePtr<IIndexIterator> it;
    ASSERT_EQ(kcomSuccess, index->iterator(&it));
    tAnyIndexKey any = {};
    int id = 0;
    ASSERT_EQ(kcomSuccess, it->next(&any, &id));
    EXPECT_EQ(mode.anyType, any.keyType);
    EXPECT_EQ(mode.order[0], TypeParam::anyKey(any));

    // Every bit of the key comes back from the finds.
    typename TypeParam::tEntry found = {};
    int exact = 0, position = -1;
    for (size_t i = 0; i < mode.order.size(); ++i) {
      // The seven keys are distinct, so the position of a key is its place in `order` and both
      // finds land on the same entry.
      ASSERT_EQ(kcomSuccess, index->findGreaterEqual(mode.order[i], &exact, &position, &found));
      EXPECT_EQ(1, exact);
      EXPECT_EQ(int(i), position);
      EXPECT_EQ(mode.order[i], found.key);
      ASSERT_EQ(kcomSuccess, index->findLessEqual(mode.order[i], &exact, &position, &found));
      EXPECT_EQ(mode.order[i], found.key);
    }
  }
}

TEST_F(BTreeIndexTest, SignedSixtyFourBitFindsReturnTheWholeKey) {
  auto index = newIndex<tLongIntegerKind>();
  ASSERT_EQ(kcomSuccess, index->setCompareUnsigned(0));
  int compareUnsigned = -1;
  ASSERT_EQ(kcomSuccess, index->getCompareUnsigned(&compareUnsigned));
  EXPECT_EQ(0, compareUnsigned);
  addAll<tLongIntegerKind>(index, {{u64(-5), 1}, {3, 2}, {u64(1) << 40, 3}});
  tLongIntegerIndexEntry found = {};
  int exact = 0, position = -1;
  ASSERT_EQ(kcomSuccess, index->findGreaterEqual(u64(-5), &exact, &position, &found));
  EXPECT_EQ(u64(-5), found.key);
  EXPECT_EQ(0, position);
  // The keys above 2 are 3 and 2^40, so the nearest one not above it is -5, and the match is not
  // exact.
  ASSERT_EQ(kcomSuccess, index->findLessEqual(2, &exact, &position, &found));
  EXPECT_EQ(u64(-5), found.key);
  EXPECT_EQ(0, exact);
}

TEST_F(BTreeIndexTest, DeleteByKeyRemovesEveryRecordOfTheKey) {
  auto index = newIndex<tIntegerKind>();
  addAll<tIntegerKind>(index, {{4, 1}, {5, 3}, {5, 1}, {5, 2}, {6, 1}});
  ASSERT_EQ(kcomSuccess, index->deleteByKey(5, nullptr));
  const std::vector<tPair<tIntegerKind>> left = {{4, 1}, {6, 1}};
  EXPECT_EQ(left, entriesOf<tIntegerKind>(index));
  ASSERT_EQ(kcomSuccess, index->deleteByKey(5, nullptr)) << "an absent key";
  // The largest 32-bit key has no successor: a range end of key + 1 would wrap to 0, and the
  // entries below must still be left alone.
  ASSERT_EQ(kcomSuccess, index->deleteByKey(0xFFFFFFFFu, nullptr)) << "a key above all";
  EXPECT_EQ(left, entriesOf<tIntegerKind>(index));
}

TEST_F(BTreeIndexTest, KeysFromAListAreAddedAndDeletedWithOneRecordID) {
  auto index = newIndex<tIntegerKind>();
  addAll<tIntegerKind>(index, {{9, 1}});
  // The list's IDs become the keys and 7 the record of each; key 9 already has record 1 and gains
  // a second entry.
  ASSERT_EQ(kcomSuccess, index->addKeysAndSingleValue(sortedList({12, 3, 9}), 7));
  EXPECT_EQ((std::vector<tPair<tIntegerKind>>{{3, 7}, {9, 1}, {9, 7}, {12, 7}}), entriesOf<tIntegerKind>(index));
  // Only pairs with record 7 go: (9, 1) stays, 3 is not listed, and the absent 40 is no failure.
  ASSERT_EQ(kcomSuccess, index->deleteKeysAndSingleValue(sortedList({9, 12, 40}), 7));
  EXPECT_EQ((std::vector<tPair<tIntegerKind>>{{3, 7}, {9, 1}}), entriesOf<tIntegerKind>(index));
  EXPECT_EQ(kcomSuccess, index->repair());
  EXPECT_EQ(kcomSuccess, index->checkConsistency());
}

TEST_F(BTreeIndexTest, ACopyBetweenSixtyFourBitIndexesOfDifferentModesKeepsTheKeys) {
  auto source = newIndex<tLongIntegerKind>();
  ASSERT_EQ(kcomSuccess, source->setCompareUnsigned(0));
  addAll<tLongIntegerKind>(source, {{u64(-5), 1}, {3, 2}});
  auto target = newIndex<tLongIntegerKind>();
  // The target keeps its default unsigned mode. The signed source stores -5 with the sign bit
  // inverted, beginning 7F, so its bytes taken over unchanged would read as a large positive key;
  // the copy has to carry key values instead.
  ASSERT_EQ(kcomSuccess, target->copyFrom(source));
  // Unsigned, the key of -5 is the largest.
  EXPECT_EQ((std::vector<tPair<tLongIntegerKind>>{{3, 2}, {u64(-5), 1}}), entriesOf<tLongIntegerKind>(target));
}

}  // namespace
