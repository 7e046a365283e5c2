// The sorted-array index of 32-bit keys beyond what all sorted-array
// indexes share: the key order whatever the compare mode, the relation
// tables' bulk changes and the repair of the order.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "IDListTestSupport.h"
#include "indexes/SortedArrayIndexTestSupport.h"

// Stands outside the unnamed namespace, because vector comparison and std::find look the operator
// up through the type of their arguments.
static bool operator==(const tIntegerIndexEntry& a, const tIntegerIndexEntry& b) {
  return a.key == b.key && a.value == b.value;
}
// GoogleTest finds this by the argument type and uses it to print entries when a comparison fails.
static void PrintTo(const tIntegerIndexEntry& entry, std::ostream* out) {
  *out << "(" << entry.key << ", " << entry.value << ")";
}

namespace {

typedef std::vector<tIntegerIndexEntry> tEntries;
typedef CInterfacePtr<IIntegerIndex> tIndex;

class IntegerIndexTest : public SortedArrayIndexTest {
 protected:
  // A test of the other byte order must not get the usual catalog first, so it skips start() and
  // opens its own.
  void SetUp() override {
    SortedArrayIndexTest::SetUp();
    if (!otherOrder) start();
  }
  // With *lf at 0 a new index is made and its logical file number comes back in *lf. With a number
  // already there, the index stored in that logical file is opened.
  tIndex make(int* lf = nullptr) { return makeIndex<CIntegerIndex>(lf); }
  tIndex makeWith(const tEntries& entries, int* lf = nullptr) {
    tIndex index = make(lf);
    // EXPECT is needed here: the ASSERT macros return without a value, which a function returning
    // an index cannot do.
    for (const auto& entry : entries) EXPECT_EQ(kcomSuccess, index->addEntry(entry.key, entry.value, nullptr));
    return index;
  }
  static tEntries entries(IIntegerIndex* index) { return entriesOf<CIntegerIndex>(index); }

  // Set by tests that open a catalog of the other byte order themselves.
  bool otherOrder = false;
};

class IntegerIndexOtherOrderTest : public IntegerIndexTest {
 protected:
  // The constructor runs before SetUp, so the flag is already in place when SetUp decides about
  // start().
  IntegerIndexOtherOrderTest() { otherOrder = true; }
};

// A key list that counts more keys than it hands out.
class CShortList : public IIDList {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  // The reference count is a constant, since the list lives on the stack of its test and must not
  // be deleted by a release.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode countIDs(int* count) override {
    *count = 5000;
    return kcomSuccess;
  }
  // Hands out the keys 0 to 2999 and then nothing, reporting success all the while. A request for
  // 500 keys from 2900 gets 100; one from 4000 gets min(500, -1000), raised to 0. The caller can
  // notice the shortfall solely by comparing with countIDs.
  tResultCode getIDs(int start, int maxCount, int* ids, int* gotCount) override {
    *gotCount = std::max(0, std::min(maxCount, 3000 - start));
    for (int i = 0; i < *gotCount; ++i) ids[i] = start + i;
    return kcomSuccess;
  }
  tResultCode removeID(int, int*, int*) override { return kcomFailure; }
  tResultCode addID(int, int*, int*) override { return kcomFailure; }
  tResultCode hasID(int, int*, int*) override { return kcomFailure; }
  tResultCode intersect(IIDList*) override { return kcomFailure; }
  tResultCode subtract(IIDList*) override { return kcomFailure; }
  tResultCode merge(IIDList*) override { return kcomFailure; }
  tResultCode removeAllIDs() override { return kcomFailure; }
  tResultCode copyFrom(IIDList*) override { return kcomFailure; }
};

class IntegerIndexCompareMode : public IntegerIndexTest, public testing::WithParamInterface<int> {};

// Runs once with unsigned comparison requested and once without. The expectations are the same, so
// the mode must be accepted but leave the order alone.
TEST_P(IntegerIndexCompareMode, KeysWithTheTopBitSortAfterAllSmallerKeys) {
  tIndex index = make();
  ASSERT_EQ(kcomSuccess, index->setCompareUnsigned(GetParam()));
  for (u32 key : {0xFFFFFFFFu, 1u, 0x80000000u, 0x7FFFFFFFu}) ASSERT_EQ(kcomSuccess, index->addEntry(key, 1, nullptr));
  // In signed order 0x80000000 and 0xFFFFFFFF would be negative and come first.
  EXPECT_EQ(tEntries({{1, 1}, {0x7FFFFFFF, 1}, {0x80000000, 1}, {0xFFFFFFFF, 1}}), entries(index));
  int exact = 0, position = -1;
  ASSERT_EQ(kcomSuccess, index->findGreaterEqual(0x80000000u, &exact, &position, nullptr));
  EXPECT_EQ(2, position);
  ASSERT_EQ(kcomSuccess, index->findLessEqual(0x7FFFFFFFu, &exact, &position, nullptr));
  EXPECT_EQ(1, position);
}
INSTANTIATE_TEST_SUITE_P(Modes, IntegerIndexCompareMode, testing::Values(1, 0));

// Covers an absent key, a key in the middle, removal without a result list, and a key whose
// entries span pages.
TEST_F(IntegerIndexTest, DeleteByKeyRemovesEveryEntryOfTheKeyIntoTheList) {
  tIndex index = makeWith({{3, 1}, {5, 1}, {5, 2}, {5, -1}, {7, 2}});
  tListRef removed = sortedList({});
  ASSERT_EQ(kcomSuccess, index->deleteByKey(4, removed));
  EXPECT_EQ(5u, entries(index).size()) << "an absent key changes nothing";
  EXPECT_EQ(tIDs(), idsOf(removed));
  ASSERT_EQ(kcomSuccess, index->deleteByKey(5, removed));
  EXPECT_EQ(tEntries({{3, 1}, {7, 2}}), entries(index));
  // The list sorts its IDs as signed numbers, so -1 comes first, although the index keeps that
  // value behind 1 and 2.
  EXPECT_EQ(tIDs({-1, 1, 2}), idsOf(removed));
  ASSERT_EQ(kcomSuccess, index->deleteByKey(3, nullptr));

  // A key that every entry has, over three pages.
  int lf = 0;
  tIndex one = make(&lf);
  tEntries rows;
  for (int i = 0; i < 10000; ++i) rows.push_back({42, i});
  // 10000 entries of 8 bytes and the 8-byte header take 80008 bytes, which needs three pages of
  // 32768.
  ASSERT_EQ(kcomSuccess, one->appendEntries(rows.data(), int(rows.size())));
  ASSERT_EQ(3u, pages(lf));
  ASSERT_EQ(kcomSuccess, one->deleteByKey(42, nullptr));
  EXPECT_TRUE(entries(one).empty());
  // One page stays even without entries.
  EXPECT_EQ(1u, pages(lf));
}

// Compares the bulk removal with a plain filter over the same rows, including the number of pages
// left.
TEST_F(IntegerIndexTest, DeletingAValueUnderKeysRemovesItFromTheFirstToTheLastKey) {
  // Keys 0 to 8999, each with the values 0, 1 and 2: three pages and more.
  tEntries rows;
  for (u32 key = 0; key < 9000; ++key) {
    for (int value = 0; value < 3; ++value) rows.push_back({key, value});
  }
  int lf = 0;
  tIndex index = make(&lf);
  ASSERT_EQ(kcomSuccess, index->appendEntries(rows.data(), int(rows.size())));
  // Only the first and the last listed key bound the removal.
  ASSERT_EQ(kcomSuccess, index->deleteKeysAndSingleValue(sortedList({10, 4000, 8990}), 1));
  tEntries expected;
  for (const auto& row : rows) {
    if (!(row.value == 1 && row.key >= 10 && row.key <= 8990)) expected.push_back(row);
  }
  EXPECT_EQ(expected, entries(index));
  // Rounds the header and entries up to whole pages. 8981 of 27000 entries go, the remaining 18019
  // take 144160 bytes, and that makes 5 pages.
  EXPECT_EQ(unsigned((8 + 8 * expected.size() + 32767) / 32768), pages(lf));
  EXPECT_EQ(kcomSuccess, index->checkConsistency());

  // One key removes its pair only; no key removes nothing.
  ASSERT_EQ(kcomSuccess, index->deleteKeysAndSingleValue(sortedList({5}), 2));
  ASSERT_EQ(kcomSuccess, index->deleteKeysAndSingleValue(sortedList({}), 0));
  // The pair (5, 2) was outside the first removal, which took the value 1 from key 10 upwards, so
  // it is still there to be removed.
  expected.erase(std::find(expected.begin(), expected.end(), tIntegerIndexEntry{5, 2}));
  EXPECT_EQ(expected, entries(index));
}

TEST_F(IntegerIndexTest, KeysWithTheTopBitBoundADeletionInKeyOrder) {
  tIndex index = makeWith({{1, 7}, {2, 7}, {0x70000000, 7}, {0x80000001, 7}, {0x90000000, 7}});
  // The list hands out 0x80000001 (negative) first.
  ASSERT_EQ(kcomSuccess, index->deleteKeysAndSingleValue(sortedList({int(0x80000001u), 2}), 7));
  EXPECT_EQ(tEntries({{1, 7}, {0x90000000, 7}}), entries(index));
}

// The sizes of one bulk addition. The test fills sets until they reach these sizes, so keySpan
// must leave room for enough distinct keys or the loops would not end.
struct tAddCase {
  const char* name;
  int held;     // entries there before
  int keys;     // keys added with the one value
  // The top bit is flipped after the draw for about one key in four, so keys from 0x80000000
  // upwards occur too.
  u32 keySpan;  // keys are drawn below this
};
// Shows the case by its name in test output instead of as raw bytes.
void PrintTo(const tAddCase& c, std::ostream* out) { *out << c.name; }

class IntegerIndexAddKeys : public IntegerIndexTest, public testing::WithParamInterface<tAddCase> {};

TEST_P(IntegerIndexAddKeys, AddingKeysInOnePassEqualsAddingThePairsOneByOne) {
  const tAddCase& c = GetParam();
  // The fixed seed repeats the same data on each run, so a failure can be reproduced.
  std::mt19937 rng(6113);
  const int value = 77;
  // Held entries, some of them pairs of the value that the keys repeat.
  std::set<std::pair<u32, u32>> held;
  while (int(held.size()) < c.held)
    held.insert({u32(rng() % c.keySpan) ^ (rng() % 4 ? 0 : 0x80000000u), rng() % 3 ? u32(rng() % 200) : u32(value)});
  tEntries rows;
  for (const auto& [key, v] : held) rows.push_back({key, int(v)});
  // A set of signed numbers puts keys with the top bit first. The bulk call therefore receives its
  // keys in an order that differs from the key order of the index.
  std::set<int> keys;
  while (int(keys.size()) < c.keys) keys.insert(int(u32(rng() % c.keySpan) ^ (rng() % 4 ? 0 : 0x80000000u)));
  const tIDs keyList(keys.begin(), keys.end());

  // Two indexes start from the same rows. One takes the keys in a single call, the other pair by
  // pair, and the second serves as the reference.
  tIndex bulk = make(), single = make();
  for (IIntegerIndex* index : {static_cast<IIntegerIndex*>(bulk), static_cast<IIntegerIndex*>(single)}) {
    ASSERT_EQ(kcomSuccess, index->appendEntries(rows.data(), int(rows.size())));
  }
  ASSERT_EQ(kcomSuccess, bulk->addKeysAndSingleValue(sortedList(keyList), value)) << takeError();
  // Some of these pairs are already held. Adding them again must succeed and keep them once, and
  // the bulk call has to match that.
  for (int key : keyList) ASSERT_EQ(kcomSuccess, single->addEntry(u32(key), value, nullptr));
  EXPECT_EQ(entries(single), entries(bulk));
  EXPECT_EQ(kcomSuccess, bulk->checkConsistency());
}

// In the third case 4095 entries of 8 bytes plus the header come to exactly 32768 bytes, so the
// first added key already needs another page. In the sixth, 5000 keys exceed the 4096 that fit a
// page at 8 bytes each.
INSTANTIATE_TEST_SUITE_P(Cases, IntegerIndexAddKeys,
                         testing::Values(tAddCase{"into an empty index", 0, 5, 100}, tAddCase{"one key", 10, 1, 100},
                                         tAddCase{"onto a page filled to its end", 4095, 60, 100000},
                                         tAddCase{"behind the last entry", 300, 40, 100000000},
                                         tAddCase{"over three pages", 9000, 700, 20000},
                                         tAddCase{"more keys than a page holds, in halves", 9000, 5000, 30000},
                                         tAddCase{"many keys into few entries", 20, 4500, 10000}),
                         [](const testing::TestParamInfo<tAddCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in a parameter
                           // name, so "one key" becomes "one_key".
                           std::string name = info.param.name;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !isalnum(c); }, '_');
                           return name;
                         });

TEST_F(IntegerIndexTest, AKeyListThatDeliversLessThanItCountsIsRefusedBeforeAnyChange) {
  // The entry (1, 1) is the probe: key 1 and value 1 fall within the part of the list that is
  // handed out, so a deletion working from that part would remove it.
  tIndex index = makeWith({{1, 1}, {9000, 1}});
  CShortList keys;
  EXPECT_EQ(kcomFailure, index->addKeysAndSingleValue(&keys, 5));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(kcomFailure, index->deleteKeysAndSingleValue(&keys, 1));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(tEntries({{1, 1}, {9000, 1}}), entries(index));
  // A refusal ahead of the first write leaves the index intact, so the catalog must not be told of
  // damage.
  EXPECT_EQ(0, damage.reports);
}

// Stores duplicates in random order directly in the logical file, since addEntry would sort them
// and drop the repeats.
TEST_F(IntegerIndexTest, RepairLeavesEachPairOnceInAscendingOrder) {
  std::mt19937 rng(6114);
  std::set<std::pair<u32, u32>> pairs;
  tEntries stored;
  for (int i = 0; i < 6000; ++i) {
    const tIntegerIndexEntry entry = {u32(rng() % 1500) | (rng() % 5 ? 0 : 0x80000000u), int(rng() % 4)};
    // The set keeps each pair once in unsigned order, which is the state that repair has to reach.
    pairs.insert({entry.key, u32(entry.value)});
    stored.push_back(entry);
    // Guarantees duplicates whatever the draws give: every seventh entry is stored twice.
    if (i % 7 == 0) stored.push_back(entry);
  }
  std::shuffle(stored.begin(), stored.end(), rng);
  // The shuffled pairs written as they stand, behind a valid header.
  int lf = 0;
  tLogicalFile logical = newLogicalFile(*file, &lf);
  const std::string bytes = storedIndex<CIntegerIndex>(stored, false);
  ASSERT_EQ(kcomSuccess,
            logical->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), 0, int(bytes.size())));
  tIndex index = make(&lf);
  EXPECT_EQ(kcomFailure, index->checkConsistency());
  EXPECT_EQ(0u, takeError()) << "an inconsistency is no error";
  ASSERT_EQ(kcomSuccess, index->repair()) << takeError();
  tEntries expected;
  for (const auto& [key, value] : pairs) expected.push_back({key, int(value)});
  EXPECT_EQ(expected, entries(index));
  EXPECT_EQ(kcomSuccess, index->checkConsistency());
  // Dropping the duplicates must also shrink the logical file to the pages that the remaining
  // entries need.
  EXPECT_EQ(unsigned((8 + 8 * expected.size() + 32767) / 32768), pages(lf));
}

// Puts each bulk operation through an index stored in the other byte order and follows it in a
// model, then compares both the entries read and the bytes stored.
TEST_F(IntegerIndexOtherOrderTest, BulkChangesKeepTheOtherByteOrder) {
  // Keys 0, 2, 4, ... with the values 1 and 2, two pages and more.
  tEntries rows;
  for (u32 key = 0; key < 5000; key += 2) {
    rows.push_back({key, 1});
    rows.push_back({key, 2});
  }
  openOtherOrderCatalog(storedIndex<CIntegerIndex>(rows, true));
  // The catalog opened above holds the index in logical file 1, so make opens it instead of
  // creating one.
  int lf = 1;
  tIndex index = make(&lf);
  ASSERT_EQ(rows, entries(index));
  std::set<std::pair<u32, u32>> model;
  for (const auto& row : rows) model.insert({row.key, u32(row.value)});
  tIDs keys;
  // The keys 1, 4, 7 and so on mix new keys with held ones: 1 is new, while 4 already has the
  // values 1 and 2 and gains a third.
  for (int key = 1; key < 5000; key += 3) keys.push_back(key);
  ASSERT_EQ(kcomSuccess, index->addKeysAndSingleValue(sortedList(keys), 3)) << takeError();
  for (int key : keys) model.insert({u32(key), 3});
  ASSERT_EQ(kcomSuccess, index->deleteKeysAndSingleValue(sortedList({100, 3000}), 1));
  // Both bounds count. Odd keys have no value 1 in the model, and erasing an absent pair does
  // nothing.
  for (u32 key = 100; key <= 3000; ++key) model.erase({key, 1});
  tListRef removed = sortedList({});
  // Key 4002 lies beyond the removal above and is not among the added keys (4001 is no multiple of
  // 3), so it holds just 1 and 2.
  ASSERT_EQ(kcomSuccess, index->deleteByKey(4002, removed));
  model.erase({4002, 1});
  model.erase({4002, 2});
  EXPECT_EQ(tIDs({1, 2}), idsOf(removed));
  ASSERT_EQ(kcomSuccess, index->repair());
  ASSERT_EQ(kcomSuccess, index->checkConsistency());

  tEntries expected;
  for (const auto& [key, value] : model) expected.push_back({key, int(value)});
  EXPECT_EQ(expected, entries(index));
  tLogicalFile logical = logicalFile(*file, 1);
  const std::string stored = storedIndex<CIntegerIndex>(expected, true);
  // Compares the header and the entries in use, leaving out the rest of the last page, whose
  // contents are not part of the index.
  EXPECT_TRUE(stored.substr(0, 8 + 8 * expected.size()) == readBack(logical, 0, int(8 + 8 * expected.size())))
      << "every field stays big-endian";
}

TEST_F(IntegerIndexTest, AddingKeysIntoAFileThatCannotGrowReportsTheIndexDamaged) {
  // The first page full to its last byte.
  int lf = 0;
  tIndex index = make(&lf);
  tEntries rows;
  // 4095 entries and the header fill 32768 bytes. The keys are even and start at 2, so 1, 3 and 5
  // fall near the front and nearly all entries have to move.
  for (u32 key = 0; key < 4095; ++key) rows.push_back({2 * key + 2, 1});
  ASSERT_EQ(kcomSuccess, index->appendEntries(rows.data(), int(rows.size())));
  tLogicalFile filler = newLogicalFile(*file);
  faults->diskSpace = 0;
  // Takes the remaining free pages for another logical file, one page more each time, until the
  // size is refused. The body is empty because the condition does the work.
  for (unsigned n = 1; n < 100000 && filler->setSize(n) == kcomSuccess; ++n) {
  }
  // Discards the error of the refused setSize, so that the check below sees the one of the index.
  takeError();
  // The pass moves entries over the page before it needs the new page.
  EXPECT_EQ(kcomFailure, index->addKeysAndSingleValue(sortedList({1, 3, 5}), 9));
  EXPECT_EQ(8003u, takeError());
  // Here entries were already moved when the page was missing, so the failure has to be reported
  // as damage, unlike a refusal made before any change.
  EXPECT_EQ(1, damage.reports);
  faults->diskSpace = -1;
}

TEST_F(IntegerIndexTest, APartialCopyNeedsAStoredRecordList) {
  tIndex index = makeWith({{1, 1}});
  tIndex target = make();
  // A list held in memory is refused with error 8016, even though its record has an entry.
  tListRef inMemory = sortedList({1});
  EXPECT_EQ(kcomFailure, index->partialCopy(inMemory, target));
  EXPECT_EQ(8016u, takeError());
}

TEST_F(IntegerIndexTest, TheIntegerIndexesOfferNoIterator) {
  tIndex index = make();
  CInterfacePtr<ILongIntegerIndex> wide = makeIndex<CLongIntegerIndex>();
  // Starts as a non-null pointer that is not valid, so the null check below proves that the
  // failing call cleared it.
  IIndexIterator* iterator = reinterpret_cast<IIndexIterator*>(1);
  EXPECT_EQ(kcomFailure, index->iterator(&iterator));
  EXPECT_EQ(8033u, takeError());
  EXPECT_EQ(nullptr, iterator);
  EXPECT_EQ(kcomFailure, wide->iterator(&iterator));
  EXPECT_EQ(8033u, takeError());
  int compareUnsigned = 0;
  // The 64-bit index accepts the request for signed comparison but goes on reporting unsigned.
  ASSERT_EQ(kcomSuccess, wide->setCompareUnsigned(0));
  ASSERT_EQ(kcomSuccess, wide->getCompareUnsigned(&compareUnsigned));
  EXPECT_EQ(1, compareUnsigned);
}

}  // namespace
