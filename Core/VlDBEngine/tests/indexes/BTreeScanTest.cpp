// The B-tree scans on real catalog files: the iterator, enumeration, runs of
// record IDs and positions by record ID against positional access over
// trees of several levels; appending presorted entries against adding them
// one by one; copying the first entry of listed records into a string
// index; and damaged leaf chains.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "indexes/BTreeTestSupport.h"
#include "IDListTestSupport.h"
#include "IStringIndex.h"
#include "TestErrors.h"

namespace {

// The key's length travels in keyLength, without a terminator, so keys may hold zero bytes. The
// copy checks no bound: the row's key must fit the entry's key array.
tBTreeEntry entryOf(const tTreeRow& row) {
  tBTreeEntry entry = {};
  entry.value = int(row.second);
  entry.keyLength = unsigned(row.first.size());
  memcpy(entry.key, row.first.data(), row.first.size());
  return entry;
}

tTreeRow rowOf(const tBTreeEntry& entry) {
  return {std::string(reinterpret_cast<const char*>(entry.key), entry.keyLength), unsigned(entry.value)};
}

// A key whose first four bytes order it by `n`, then 40 bytes that keep
// entries from compressing much, so that trees grow deep.
std::string ascendingKey(unsigned n) {
  std::string key;
  // The most significant byte goes first, so that comparing bytes from the left compares the
  // numbers: 258 gives 0, 0, 1, 2 and sorts after 255, which gives 0, 0, 0, 255.
  for (int shift = 24; shift >= 0; shift -= 8) key.push_back(char(n >> shift));
  // Seeding with `n` makes the key a pure function of it, so a test can call this again with the
  // same number to name an entry it added earlier.
  std::mt19937 rng(n);
  while (key.size() < 44) key.push_back(char('a' + rng() % 26));
  return key;
}

// Every entry that an enumeration hands to its procedure.
struct tCollected {
  std::vector<tTreeRow> rows;
  // The procedure's answer: 0 fails, 2 clears the continue flag, once
  // `stopAfter` entries were seen.
  size_t stopAfter = ~size_t(0);
  int stopAnswer = 0;
  // The entry is recorded before the stop is decided, so the one that reaches `stopAfter` is still
  // among the rows: with 150, exactly 150 rows are kept. The context is the tCollected itself and
  // must outlive the enumeration.
  static int collect(void* context, const tBTreeEntry* entry, int* goOn) {
    tCollected* self = static_cast<tCollected*>(context);
    EXPECT_EQ(1, *goOn);
    self->rows.push_back(rowOf(*entry));
    if (self->rows.size() < self->stopAfter) return 1;
    if (self->stopAnswer == 0) return 0;
    *goOn = 0;
    return 1;
  }
};

// The fixture for the scan tests. Besides filling trees and collecting what scans deliver, it
// reads and overwrites the nodes' stored bytes directly, which lets the damage tests break a leaf
// chain without going through the tree's own operations.
class BTreeScanTest : public BTreeTest {
 protected:
  // A tree of `count` random entries, some record IDs under several keys.
  void fill(unsigned count, int nodeNumbers = 1, int inTempFile = 0) {
    makeTree(nodeNumbers, inTempFile);
    // The fixed seed gives the same tree in every run, so the positions and counts that the tests
    // rely on do not vary.
    std::mt19937 rng(6105);
    for (unsigned i = 0; i < count; ++i) {
      std::string key(10 + rng() % 50, '\0');
      for (char& c : key) c = char(rng());
      // IDs are drawn from 0 to count / 2, about half as many as there are entries, so repeats are
      // certain: 600 entries share at most 301 IDs.
      add(key, rng() % (count / 2 + 1));
    }
  }

  std::vector<tTreeRow> iterated(CBTreeIterator* it) {
    std::vector<tTreeRow> all;
    while (it->hasNext()) {
      tBTreeEntry entry = {};
      // On a damaged chain hasNext may promise an entry that next then fails to deliver. The loop
      // ends there and keeps what came before, which the damage tests count.
      if (!it->next(&entry)) break;
      all.push_back(rowOf(entry));
    }
    return all;
  }

  std::vector<tTreeRow> enumerated(int first, int count) {
    tCollected collected;
    EXPECT_EQ(1, dbtEnumerateEntries(tree(), first, count, tCollected::collect, &collected));
    return collected.rows;
  }

  // The first leaf, reached by the first child of every inner node.
  unsigned firstLeaf() {
    unsigned ref = tree()->rootNode;
    for (;;) {
      const std::string node = readBack(logical(), nodeOffset(*tree(), ref), 2048);
      // Bit 0 of the flags at byte 14 marks an inner node, whose first child reference stands at
      // byte 20. The descent follows those references until a node lacks the bit; a tree of a
      // single leaf returns its root at once.
      unsigned short flags;
      memcpy(&flags, node.data() + 14, 2);
      if (!(flags & 1)) return ref;
      memcpy(&ref, node.data() + 20, 4);
    }
  }
  // The reference to the right neighbour is the four bytes at offset 8 of a node, and 0 means
  // there is none. It has the tree's own form, a node number or a byte offset.
  unsigned rightOf(unsigned ref) {
    const std::string right = readBack(logical(), nodeOffset(*tree(), ref) + 8, 4);
    unsigned value;
    memcpy(&value, right.data(), 4);
    return value;
  }
  void setRight(unsigned ref, unsigned right) {
    poke(nodeOffset(*tree(), ref) + 8, std::string(reinterpret_cast<const char*>(&right), 4));
  }
};

// ---- Scans against positional access

class BTreeScanFormTest : public BTreeScanTest, public testing::WithParamInterface<int> {};

TEST_P(BTreeScanFormTest, ScansOverSeveralLevelsAgreeWithPositionalAccess) {
  fill(5000, GetParam());
  // Three levels ensure that the scans cross many leaves, and that the first leaf is not simply a
  // child of the root.
  ASSERT_GE(walkTree(*tree()).levels, 3u);
  const std::vector<tTreeRow> all = rows();
  const int count = int(all.size());

  CBTreeIterator it;
  ASSERT_EQ(1, dbtIterator(tree(), &it));
  EXPECT_EQ(all, iterated(&it));
  // Reaching the end is not a failure: hasNext and next both answer 0, and no error is left
  // behind.
  EXPECT_EQ(0, it.hasNext());
  tBTreeEntry entry = {};
  EXPECT_EQ(0, it.next(&entry));
  EXPECT_EQ(0u, takeError());

  struct tRun {
    int first, count;
  };
  // The runs cover the whole tree, a stretch inside it, runs cut short by the end, starts at and
  // past the end, and an empty request. From count - 40, a request for 1000 must deliver the last
  // 40; from count + 3 it must succeed with none.
  for (const tRun run : {tRun{0, count}, tRun{17, 700}, tRun{count - 1, 10}, tRun{count - 40, 1000}, tRun{count, 5},
                         tRun{count + 3, 5}, tRun{5, 0}}) {
    SCOPED_TRACE(testing::Message() << "run from " << run.first << ", " << run.count);
    const int from = std::min(run.first, count);
    const std::vector<tTreeRow> expected(all.begin() + from, all.begin() + std::min(count, from + run.count));
    EXPECT_EQ(expected, enumerated(run.first, run.count));

    // One slot more than requested, all set to -7, which no record ID here equals, so that a write
    // just past the run shows even when the run is delivered in full. `got` carries the request in
    // and the delivered number out.
    std::vector<int> ids(size_t(run.count) + 1, -7);
    int got = run.count;
    ASSERT_EQ(1, dbtGetBTreeValues(tree(), run.first, &got, ids.data()));
    ASSERT_EQ(int(expected.size()), got);
    for (int i = 0; i < got; ++i) EXPECT_EQ(int(expected[size_t(i)].second), ids[size_t(i)]) << "value " << i;
    EXPECT_EQ(-7, ids[size_t(got)]) << "nothing is written past the run";
  }
}

INSTANTIATE_TEST_SUITE_P(ReferenceForms, BTreeScanFormTest, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param ? "NodeNumbers" : "ByteOffsets";
                         });

TEST_F(BTreeScanTest, ScansOfAnEmptyTreeDeliverNothing) {
  makeTree();
  CBTreeIterator it;
  EXPECT_EQ(0, it.hasNext()) << "an idle iterator";
  ASSERT_EQ(1, dbtIterator(tree(), &it));
  EXPECT_EQ(0, it.hasNext());
  tBTreeEntry entry = {};
  EXPECT_EQ(0, it.next(&entry));
  EXPECT_EQ(0u, takeError());

  EXPECT_TRUE(enumerated(0, 10).empty());
  int got = 10, id = -7;
  EXPECT_EQ(1, dbtGetBTreeValues(tree(), 0, &got, &id));
  EXPECT_EQ(0, got);
  CStdVector<int> positions;
  EXPECT_EQ(1, dbtGetEntryIndices(tree(), CStdSet<int>(), 0, &positions));
  EXPECT_EQ(0u, positions.size());
}

TEST_F(BTreeScanTest, ANegativeFirstPositionIsOutOfRange) {
  fill(50);
  tCollected collected;
  int got = 3, ids[3];
  // Unlike a start past the end, which yields an empty run, a negative start fails with 1003, and
  // the enumeration must not call its procedure at all.
  EXPECT_EQ(0, dbtGetBTreeValues(tree(), -1, &got, ids));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, dbtEnumerateEntries(tree(), -1, 3, tCollected::collect, &collected));
  EXPECT_EQ(1003u, takeError());
  EXPECT_TRUE(collected.rows.empty());
}

TEST_F(BTreeScanTest, AnEnumerationEndsWhenItsProcedureFailsOrClearsItsFlag) {
  fill(400);
  const std::vector<tTreeRow> all = rows();
  for (const int answer : {0, 2}) {
    tCollected collected;
    collected.stopAfter = 150;
    collected.stopAnswer = answer;
    // Both answers stop the scan after 150 entries, but only the failing procedure makes the call
    // fail; a cleared continue flag is a regular end and returns 1.
    EXPECT_EQ(answer ? 1 : 0, dbtEnumerateEntries(tree(), 0, 400, tCollected::collect, &collected));
    EXPECT_EQ(std::vector<tTreeRow>(all.begin(), all.begin() + 150), collected.rows);
  }
}

TEST_F(BTreeScanTest, EntryPositionsAreCollectedByRecordIDInAscendingOrder) {
  fill(600);
  const std::vector<tTreeRow> all = rows();
  struct tCase {
    std::set<int> ids;
    int wanted;
  };
  // `wanted` 1 asks for the positions whose ID is in the set, 0 for all the others. So the empty
  // set gives no positions with 1 and all 600 with 0, and -5 and 100000, outside the 0 to 300 that
  // fill draws, match nothing.
  for (const tCase& c :
       {tCase{{}, 0}, tCase{{}, 1}, tCase{{3, 40, 41, 299}, 1}, tCase{{3, 40, 41, 299}, 0}, tCase{{-5, 100000}, 1}}) {
    CStdSet<int> set;
    for (int id : c.ids) set.add(id);
    std::vector<int> expected;
    for (size_t i = 0; i < all.size(); ++i) {
      if ((c.ids.count(int(all[i].second)) != 0) == (c.wanted != 0)) expected.push_back(int(i));
    }
    CStdVector<int> positions;
    ASSERT_EQ(1, dbtGetEntryIndices(tree(), set, c.wanted, &positions));
    std::vector<int> got(positions.size());
    for (unsigned i = 0; i < positions.size(); ++i) positions.get(i, &got[i]);
    EXPECT_EQ(expected, got) << c.ids.size() << " IDs, wanted " << c.wanted;
  }
}

// ---- Appending

TEST_F(BTreeScanTest, AppendingAscendingEntriesBuildsWhatAddingThemOneByOneBuilds) {
  makeTree();
  // The second tree lives in the same catalog and takes the same entries one at a time, as the
  // yardstick for rows, levels and node count.
  TreeFile added(1);
  int addedLf = 0;
  ASSERT_EQ(1, added.create(manager, &addedLf));
  // Records larger than an entry, passed with their own stride.
  struct tRecord {
    tBTreeEntry entry;
    double extra;
  };
  std::vector<tRecord> records;
  std::vector<int> positions;
  for (unsigned i = 0; i < 1000; ++i) {
    // Three entries in a row share a key and differ by ID: 3, 4 and 5 all have the key of 1, with
    // IDs 21, 28 and 35. The append must therefore accept equal keys as long as the IDs rise.
    const tTreeRow row{ascendingKey(i / 3), 7 * i};
    records.push_back({entryOf(row), 0.5});
    int existed = 1, position = -1;
    ASSERT_EQ(1, dbtAddBTreeEntry(&added.tree, records.back().entry.key, records.back().entry.keyLength,
                                  int(row.second), &existed, &position));
    positions.push_back(position);
  }
  // In pieces, the first into the empty tree.
  for (size_t from = 0; from < records.size(); from += 300) {
    // The pieces are 300, 300, 300 and 100 entries, so the later ones must continue from a last
    // leaf that is already partly filled.
    const int count = int(std::min<size_t>(300, records.size() - from));
    ASSERT_EQ(1, dbtAppendEntries(tree(), &records[from].entry, int(sizeof(tRecord)), count)) << takeError();
  }
  const tTreeShape appended = walkTree(*tree()), expected = walkTree(added.tree);
  EXPECT_EQ("", appended.fault);
  EXPECT_EQ(expected.rows, appended.rows);
  EXPECT_EQ(expected.levels, appended.levels);
  EXPECT_EQ(expected.treeNodes, appended.treeNodes);
  EXPECT_EQ(1000u, dbtGetEntryCount(tree()));
  for (unsigned i = 0; i < 1000; i += 37) {
    int position = -1;
    const tBTreeEntry& entry = records[i].entry;
    ASSERT_EQ(1, dbtFindBTreeEntry(tree(), entry.key, entry.keyLength, entry.value, &position));
    EXPECT_EQ(positions[i], position);
    // The entries were added in ascending order, so each one's position is its index in `records`.
    EXPECT_EQ(int(i), position);
  }
}

TEST_F(BTreeScanTest, AnAppendedEntryNotAboveTheLastEndsTheAppendAndKeepsTheTreeInOrder) {
  makeTree();
  add(ascendingKey(10), 5);
  // The third entry repeats the second, so it is not above the last one and ends the append. The
  // two before it stay in the tree, and the fourth is never added although it would be in order.
  const tBTreeEntry entries[] = {entryOf({ascendingKey(11), 1}), entryOf({ascendingKey(12), 1}),
                                 entryOf({ascendingKey(12), 1}), entryOf({ascendingKey(13), 1})};
  EXPECT_EQ(0, dbtAppendEntries(tree(), entries, int(sizeof(tBTreeEntry)), 4));
  EXPECT_EQ(8010u, takeError());
  const std::vector<tTreeRow> expected = {{ascendingKey(10), 5}, {ascendingKey(11), 1}, {ascendingKey(12), 1}};
  EXPECT_EQ(expected, rows());
  EXPECT_EQ(0, dbtAppendEntries(tree(), entries, 8, 1)) << "a stride that overlaps the records";
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ("", walkTree(*tree()).fault);
}

// ---- Copying into a string index

// A string index that records what is appended to it and offers nothing
// else.
class RecordingStringIndex : public IStringIndex {
 public:
  tResultCode QueryInterface(const _GUID&, void**) override { return kcomNoInterface; }
  // The counts are constants because the tests keep these objects on the stack: no Release may
  // destroy them.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
#define RECORDING_STRING_INDEX_FAILS(name, parameters, arguments) \
  tResultCode name parameters override { return kcomFailure; }
  // The list macro applies the given macro to the interface's operations, so each becomes an
  // override that returns kcomFailure. A copy that used anything but appending would thus fail.
  ISTRINGINDEX_OPERATIONS(RECORDING_STRING_INDEX_FAILS)
#undef RECORDING_STRING_INDEX_FAILS

  std::vector<std::vector<tTreeRow>> batches;
  int failAppend = 0;
};

// The appending part: batches as they arrive (the operations above fail).
class RecordingTarget : public RecordingStringIndex {
 public:
  tResultCode appendEntries(const tBTreeEntry* entries, int stride, int count) override {
    if (failAppend) return kcomFailure;
    std::vector<tTreeRow> batch;
    for (int i = 0; i < count; ++i) {
      // `stride` counts bytes, so the address is computed on a char pointer. The rows are copies,
      // which stay valid after the caller reuses its buffer.
      batch.push_back(
          rowOf(*reinterpret_cast<const tBTreeEntry*>(reinterpret_cast<const char*>(entries) + i * stride)));
    }
    batches.push_back(batch);
    return kcomSuccess;
  }
  std::vector<tTreeRow> all() const {
    std::vector<tTreeRow> rows;
    for (const auto& batch : batches) rows.insert(rows.end(), batch.begin(), batch.end());
    return rows;
  }
};

TEST_F(BTreeScanTest, APartialCopyTakesTheFirstEntryOfEachListedRecordAndLeavesTheMissingIDs) {
  makeTree();
  add("apple", 5);
  add("berry", 7);
  add("cherry", 5);
  add("damson", 9);
  tListRef list = sortedList({5, 7, 8});
  RecordingTarget target;
  ASSERT_EQ(1, dbtPartialCopy(tree(), list, &target));
  // Cherry is passed over because apple already served record 5, and damson because 9 is not
  // listed. Copied IDs leave the list, so only 8, which has no entry, remains in it.
  const std::vector<tTreeRow> expected = {{"apple", 5}, {"berry", 7}};
  EXPECT_EQ(expected, target.all());
  EXPECT_EQ(tIDs({8}), idsOf(list));
}

TEST_F(BTreeScanTest, APartialCopySendsBatchesOf64InKeyOrder) {
  makeTree();
  tIDs listed;
  std::vector<tTreeRow> expected;
  for (unsigned i = 0; i < 200; ++i) {
    // The IDs fall while the keys rise, so a copy that followed the order of the list instead of
    // the tree would deliver the rows reversed.
    add(ascendingKey(i), 1000 - i);
    listed.push_back(int(1000 - i));
    expected.push_back({ascendingKey(i), 1000 - i});
  }
  tListRef list = sortedList(listed);
  RecordingTarget target;
  ASSERT_EQ(1, dbtPartialCopy(tree(), list, &target));
  // 200 entries make three full batches of 64 and a last one of 8, which must be sent too.
  ASSERT_EQ(4u, target.batches.size());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(64u, target.batches[i].size());
  EXPECT_EQ(expected, target.all());
  EXPECT_TRUE(idsOf(list).empty());

  // A target that refuses its batch fails the copy.
  list = sortedList(listed);
  // The first copy emptied the list, so it is filled again; with nothing listed there would be no
  // batch to refuse.
  target.failAppend = 1;
  EXPECT_EQ(0, dbtPartialCopy(tree(), list, &target));
}

// ---- Damage

class BTreeScanDamageTest : public BTreeScanTest, public testing::WithParamInterface<int> {};

TEST_P(BTreeScanDamageTest, AMissingRightNeighbourWhileEntriesAreOwedIsDamage) {
  fill(400, 1, GetParam());
  // The same damage is reported under a different code by where the tree lives: 8067 in the
  // temporary file, 8003 in a catalog.
  const unsigned expectedError = GetParam() ? 8067u : 8003u;
  const unsigned leaf = firstLeaf();
  ASSERT_NE(0u, rightOf(leaf));
  // The header still counts 400 entries while the chain now ends after the first leaf, which is
  // how a scan can tell damage from a regular end.
  setRight(leaf, 0);

  CBTreeIterator it;
  ASSERT_EQ(1, dbtIterator(tree(), &it));
  const size_t delivered = iterated(&it).size();
  EXPECT_GT(delivered, 0u);
  EXPECT_LT(delivered, 400u);
  EXPECT_EQ(expectedError, takeError());
  EXPECT_EQ(0, it.hasNext()) << "the walk ends at the damage";

  tCollected collected;
  EXPECT_EQ(0, dbtEnumerateEntries(tree(), 0, 400, tCollected::collect, &collected));
  // The enumeration hands over the same entries as the iterator before it fails, so a caller must
  // expect rows even from a failed call.
  EXPECT_EQ(delivered, collected.rows.size());
  EXPECT_EQ(expectedError, takeError());
  std::vector<int> ids(400);
  int got = 400;
  EXPECT_EQ(0, dbtGetBTreeValues(tree(), 0, &got, ids.data()));
  EXPECT_EQ(expectedError, takeError());
}

INSTANTIATE_TEST_SUITE_P(Files, BTreeScanDamageTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param ? "InTheTemporaryFile" : "InACatalog";
                         });

TEST_F(BTreeScanTest, ALeafChainThatRunsInACircleEndsTheScanWithDamage) {
  fill(400);
  const unsigned leaf = firstLeaf();
  // The first leaf becomes its own right neighbour, so following the chain never meets an end.
  setRight(leaf, leaf);
  // A count far beyond the entries, as a damaged header may give.
  tree()->entryCount = 4000000000u;
  tCollected collected;
  EXPECT_EQ(0, dbtEnumerateEntries(tree(), 0, 2000000000, tCollected::collect, &collected));
  EXPECT_EQ(8003u, takeError());
  // 16 times 2048 is the 32 KiB of a page, so the bound grants one entry for each byte of the
  // file. It is generous, but far below the two thousand million requested, so the scan must stop
  // by itself.
  EXPECT_LE(collected.rows.size(), 16u * pages() * 2048u);
}

TEST_F(BTreeScanTest, ARightNeighbourOffTheNodeGridEndsTheScanWithFailure) {
  // This tree refers to its nodes by byte offset, so adding 1 points inside a node. With node
  // numbers it would merely name another node.
  fill(400, 0);
  const unsigned leaf = firstLeaf();
  setRight(leaf, rightOf(leaf) + 1);
  tCollected collected;
  EXPECT_EQ(0, dbtEnumerateEntries(tree(), 0, 400, tCollected::collect, &collected));
  EXPECT_LT(collected.rows.size(), 400u);
  EXPECT_EQ(8003u, takeError());
}

}  // namespace
