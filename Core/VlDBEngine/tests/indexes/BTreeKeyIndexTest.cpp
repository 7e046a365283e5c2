// What the B-tree indexes of 32-bit, 64-bit and real keys do alike, run on
// each of them in a real catalog: finds, adds and deletes in key and then
// record-ID order, runs of keys and values, the iterator, retainAll, the
// copies (copyTo, copyFrom by pages or by enumeration, partialCopy with a
// stored ID list), a removed index and removal at the last release; the
// adds held back until the writer's unlock, beside every other operation.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <random>
#include <set>

#include "indexes/BTreeIndexTestSupport.h"
#include "IDListTestSupport.h"

namespace {

// Runs one set of tests on three kinds of index, with keys made by the kind's `key(n)` so that the
// same small numbers describe entries of any key type. Most tests fill an index, act on it and
// compare what an enumeration returns with a sorted list of pairs. The fixture holds the catalog's
// write lock throughout, so adds may still be waiting when a test looks; the later tests end the
// session with `unlockAndLockAgain` and read the file through a second index object from `opened`,
// which shows what was stored and not what the first object remembers.
template <class Kind>
class BTreeKeyIndexTest : public BTreeIndexTest {
 protected:
  typedef typename Kind::tKey tKey;
  typedef typename Kind::tEntry tEntry;
  typedef std::vector<tPair<Kind>> tPairs;
  typedef CInterfacePtr<typename Kind::tInterface> tIndexRef;

  static tKey key(int n) { return Kind::key(n); }
  // n entries: keys 0 to n-1 times `step` plus `offset`, record IDs from
  // `firstID`.
  static tPairs run(int n, int step = 1, int offset = 0, int firstID = 100) {
    tPairs pairs;
    // `run(3, 2, 1, 40)` gives (key(1), 40), (key(3), 41), (key(5), 42). With a positive step the
    // result is already in index order, so tests compare it with `entries` directly.
    for (int i = 0; i < n; ++i) pairs.push_back({key(i * step + offset), firstID + i});
    return pairs;
  }
  static tPairs sorted(tPairs pairs) {
    // Pairs compare by key and then by record ID, which is the order the indexes promise.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }
  tIndexRef filled(const tPairs& pairs) {
    tIndexRef index = this->template newIndex<Kind>();
    // A failed assertion in `addAll` leaves only `addAll`; the index is still returned, holding
    // the entries added so far.
    addAll<Kind>(index, pairs);
    return index;
  }
  static tPairs entries(typename Kind::tInterface* index) { return entriesOf<Kind>(index); }

  // Another index object on logical file `lf`.
  tIndexRef opened(int lf) {
    tIndexRef index;
    typename Kind::tIndex* object = new typename Kind::tIndex;
    EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(Kind::iid(), reinterpret_cast<void**>(&index)));
    // The query took a reference of its own, so giving up the one from `new` leaves `index` as the
    // owner.
    object->ExternalRelease();
    EXPECT_EQ(kcomSuccess, index->open(this->manager, lf)) << takeError();
    return index;
  }
  // The write session ends (`success` as its writer reports it) and a new
  // one begins.
  void unlockAndLockAgain(int success = 1) {
    // Held adds are written during this call. The lock is taken again at once because the rest of
    // the test, and the fixture, go on as the writer.
    ASSERT_EQ(1, this->file->writeUnlock(success, __FILE__, __LINE__)) << takeError();
    ASSERT_EQ(1, this->file->writeLock());
  }
};

typedef testing::Types<tIntegerKind, tLongIntegerKind, tRealKind> tKinds;

class KindNames {
 public:
  template <class Kind>
  static std::string GetName(int) {
    // GoogleTest puts these names into the test names; without them the kinds would appear as 0, 1
    // and 2.
    if (std::is_same_v<Kind, tIntegerKind>) return "Integer";
    if (std::is_same_v<Kind, tLongIntegerKind>) return "LongInteger";
    return "Real";
  }
};

TYPED_TEST_SUITE(BTreeKeyIndexTest, tKinds, KindNames);

TYPED_TEST(BTreeKeyIndexTest, FindsAddsAndDeletesFollowKeyThenRecordIDOrder) {
  typedef typename TestFixture::tEntry tEntry;
  auto key = TestFixture::key;
  auto index = this->filled({{key(10), 3}, {key(10), 1}, {key(10), 2}, {key(20), 5}, {key(30), 4}});
  int position = -2, count = 0;
  // Asking for the position of a pair already present gives the place where it lies: (key(10), 2)
  // comes second, at 1, and the count stays 5.
  ASSERT_EQ(kcomSuccess, index->addEntry(key(10), 2, &position));
  EXPECT_EQ(1, position) << "an existing pair stays as it is";
  ASSERT_EQ(kcomSuccess, index->getCount(&count));
  EXPECT_EQ(5, count);
  const typename TestFixture::tPairs expected = {{key(10), 1}, {key(10), 2}, {key(10), 3}, {key(20), 5}, {key(30), 4}};
  EXPECT_EQ(expected, this->entries(index));

  // With several records on one key, the greater-equal find gives the first of them and the
  // less-equal find the last: searching 10 gives positions 0 and 2. Between keys, 15 gives 3 and
  // 2.
  struct tCase {
    int search;
    int geExact, gePosition, geEntry;  // geEntry, leEntry: an index into `expected`, -1 none
    int leExact, lePosition, leEntry;
  };
  // The two ends differ. Below all keys (5), the less-equal find reports position -1 and leaves
  // the entry as it was. Above all keys (31), the greater-equal find reports position 5, the
  // count, yet fills in the last entry, number 4.
  const tCase cases[] = {
      {10, 1, 0, 0, 1, 2, 2}, {15, 0, 3, 3, 0, 2, 2}, {5, 0, 0, 0, 0, -1, -1},
      {31, 0, 5, 4, 0, 4, 4}, {30, 1, 4, 4, 1, 4, 4},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "search " << c.search);
    // A pair that the index does not hold, so that a find which writes the entry when it should
    // not is noticed.
    const tEntry untouched{key(99), -9};
    tEntry ge = untouched, le = untouched;
    int geExact = -1, gePosition = -2, leExact = -1, lePosition = -2;
    ASSERT_EQ(kcomSuccess, index->findGreaterEqual(key(c.search), &geExact, &gePosition, &ge));
    ASSERT_EQ(kcomSuccess, index->findLessEqual(key(c.search), &leExact, &lePosition, &le));
    EXPECT_EQ(c.geExact, geExact);
    EXPECT_EQ(c.gePosition, gePosition);
    EXPECT_EQ(expected[size_t(c.geEntry)], std::make_pair(ge.key, ge.value));
    EXPECT_EQ(c.leExact, leExact);
    EXPECT_EQ(c.lePosition, lePosition);
    // The -1 must be caught before the cast, since size_t(-1) would index far past `expected`.
    // Every `geEntry` in the table is 0 or more and needs no such check.
    const auto leWanted = c.leEntry < 0 ? std::make_pair(untouched.key, untouched.value) : expected[size_t(c.leEntry)];
    EXPECT_EQ(leWanted, std::make_pair(le.key, le.value));
  }

  EXPECT_EQ(kcomSuccess, index->findEntry(key(20), 5, &position));
  EXPECT_EQ(3, position);
  // Absence is reported differently by the two calls: the find returns failure without raising an
  // error, while the delete below succeeds and gives position -1.
  EXPECT_EQ(kcomFailure, index->findEntry(key(20), 6, &position));
  EXPECT_EQ(0u, takeError()) << "an absent pair is no error";
  EXPECT_EQ(kcomSuccess, index->deleteEntry(key(20), 6, &position));
  EXPECT_EQ(-1, position);
  // The position is the one the entry had before it was deleted.
  EXPECT_EQ(kcomSuccess, index->deleteEntry(key(10), 2, &position));
  EXPECT_EQ(1, position);
  EXPECT_EQ(kcomSuccess, index->getCount(&count));
  EXPECT_EQ(4, count);
}

TYPED_TEST(BTreeKeyIndexTest, RunsOfKeysAndValuesAreCutToTheEntriesThatExist) {
  auto index = this->filled(TestFixture::run(50));
  struct tCase {
    int first, count, delivered;
  };
  // The index holds positions 0 to 49, so asking for 10 from 48 delivers 2. A start at or past the
  // end is no failure: the call succeeds and delivers 0.
  for (const tCase c : {tCase{48, 10, 2}, tCase{10, 5, 5}, tCase{50, 3, 0}, tCase{70, 3, 0}, tCase{0, 50, 50}}) {
    SCOPED_TRACE(testing::Message() << "from " << c.first << ", " << c.count);
    std::vector<typename TestFixture::tKey> keys(size_t(c.count));
    std::vector<int> ids(size_t(c.count));
    // Each count goes in as the room in the array and comes back as the number delivered, so the
    // two calls need one each.
    int keyCount = c.count, idCount = c.count;
    ASSERT_EQ(kcomSuccess, index->getKeys(c.first, &keyCount, keys.data()));
    ASSERT_EQ(kcomSuccess, index->getValues(c.first, &idCount, ids.data()));
    ASSERT_EQ(c.delivered, keyCount);
    ASSERT_EQ(c.delivered, idCount);
    for (int i = 0; i < c.delivered; ++i) {
      EXPECT_EQ(TestFixture::key(c.first + i), keys[size_t(i)]);
      EXPECT_EQ(100 + c.first + i, ids[size_t(i)]);
    }
  }
}

TYPED_TEST(BTreeKeyIndexTest, AnIteratorYieldsTheEntriesInOrderThenStops) {
  auto index = this->template newIndex<TypeParam>();
  CInterfacePtr<IIndexIterator> empty;
  ASSERT_EQ(kcomSuccess, index->iterator(&empty));
  int more = -1, id = 0;
  tAnyIndexKey any = {};
  EXPECT_EQ(kcomSuccess, empty->hasNext(&more));
  EXPECT_EQ(0, more);
  EXPECT_EQ(kcomFailure, empty->next(&any, &id));

  // Key order decides, not the order of adding or the record IDs: key(3) with record 9 comes
  // before key(7) with record 2.
  addAll<TypeParam>(index, {{TestFixture::key(7), 2}, {TestFixture::key(3), 9}});
  CInterfacePtr<IIndexIterator> it;
  ASSERT_EQ(kcomSuccess, index->iterator(&it));
  typename TestFixture::tPairs seen;
  // The result code tells whether the question could be answered and `more` holds the answer, so
  // the loop needs both.
  while (it->hasNext(&more) == kcomSuccess && more) {
    ASSERT_EQ(kcomSuccess, it->next(&any, &id));
    EXPECT_EQ(TypeParam::kAnyType, any.keyType);
    seen.push_back({TypeParam::anyKey(any), id});
  }
  EXPECT_EQ((typename TestFixture::tPairs{{TestFixture::key(3), 9}, {TestFixture::key(7), 2}}), seen);
  EXPECT_EQ(kcomFailure, it->next(&any, &id));
}

TYPED_TEST(BTreeKeyIndexTest, AnIteratorKeepsItsIndexAliveAfterTheOwnerLetsGo) {
  const auto pairs = TestFixture::run(300);
  // Declared outside the block, so that it outlives `index`, whose reference ends at the closing
  // brace. The 300 entries exceed `kBatch` of every kind (256, 128 and 128), so one batch of that
  // size cannot hold them all.
  CInterfacePtr<IIndexIterator> it;
  {
    auto index = this->filled(pairs);
    ASSERT_EQ(kcomSuccess, index->iterator(&it));
  }
  typename TestFixture::tPairs seen;
  int more = 0, id = 0;
  tAnyIndexKey any = {};
  while (it->hasNext(&more) == kcomSuccess && more && it->next(&any, &id) == kcomSuccess) {
    seen.push_back({TypeParam::anyKey(any), id});
  }
  EXPECT_EQ(pairs, seen);
}

TYPED_TEST(BTreeKeyIndexTest, RetainAllKeepsTheEntriesOfListedRecordsOnly) {
  auto index = this->filled({{TestFixture::key(1), 1},
                             {TestFixture::key(1), 2},
                             {TestFixture::key(2), 2},
                             {TestFixture::key(3), 3},
                             {TestFixture::key(4), 2},
                             {TestFixture::key(5), 1}});
  CInterfacePtr<IAdvancedIndex> advanced;
  ASSERT_EQ(kcomSuccess, index->QueryInterface(IID_IAdvancedIndex, reinterpret_cast<void**>(&advanced)));
  // Records 1 and 3 go, and key(1) keeps just its entry for record 2. Record 9 has no entry and
  // changes nothing; the empty list further down empties the index.
  ASSERT_EQ(kcomSuccess, advanced->retainAll(sortedList({2, 9})));
  EXPECT_EQ(
      (typename TestFixture::tPairs{{TestFixture::key(1), 2}, {TestFixture::key(2), 2}, {TestFixture::key(4), 2}}),
      this->entries(index));
  ASSERT_EQ(kcomSuccess, advanced->retainAll(sortedList({})));
  EXPECT_TRUE(this->entries(index).empty());
}

TYPED_TEST(BTreeKeyIndexTest, CopyToLeavesExactlyThisIndexsEntriesInTheTarget) {
  // Two full batches and a remainder of 5: 517 entries for 32-bit keys, 261 for the others.
  const auto pairs = TestFixture::run(TypeParam::kBatch * 2 + 5);
  auto source = this->filled(pairs);
  // Neither entry is among `pairs`, where key(1) has record 101, so both must be gone after the
  // copy.
  auto target = this->filled({{TestFixture::key(1), 1}, {TestFixture::key(100000), 7}});
  ASSERT_EQ(kcomSuccess, source->copyTo(target));
  EXPECT_EQ(pairs, this->entries(target));
}

TYPED_TEST(BTreeKeyIndexTest, CopyFromATreeCopiesItsPagesAndFromAnyOtherIndexAddsItsEntries) {
  const auto pairs = TestFixture::run(1100, 2);
  auto source = this->filled(pairs);
  // The source has only even key numbers up to 2198, so neither of these pairs is in it, and their
  // presence or absence tells replacing from adding.
  const typename TestFixture::tPairs held = {{TestFixture::key(1), 1}, {TestFixture::key(5000), 7}};

  auto paged = this->filled(held);
  ASSERT_EQ(kcomSuccess, paged->copyFrom(source));
  EXPECT_EQ(pairs, this->entries(paged)) << "the pages replace what the target held";
  u64 sourceSize = 0, pagedSize = 0;
  source->getSize(&sourceSize);
  paged->getSize(&pagedSize);
  EXPECT_EQ(sourceSize, pagedSize);

  CInterfacePtr<ILogicalFile> logical;
  ASSERT_EQ(kcomSuccess, source->getILogicalFile(&logical));
  // This object answers `getILogicalFile` and `enumerate` and fails the other operations, so the
  // copy must manage with those two. It takes no reference on `logical`, which therefore has to
  // outlive it.
  EnumeratingIndex<TypeParam> sortedArray(logical, pairs);
  auto added = this->filled(held);
  ASSERT_EQ(kcomSuccess, added->copyFrom(&sortedArray));
  typename TestFixture::tPairs both = pairs;
  both.insert(both.end(), held.begin(), held.end());
  EXPECT_EQ(TestFixture::sorted(both), this->entries(added));
}

TYPED_TEST(BTreeKeyIndexTest, APartialCopyCopiesListedRecordsAndLeavesTheIDsWithoutEntries) {
  auto key = TestFixture::key;
  auto source = this->filled({{key(1), 5}, {key(2), 5}, {key(3), 6}, {key(4), 8}});
  auto target = this->filled({{key(0), 1}});
  CInterfacePtr<IIDList> list = this->storedList({5, 8, 9});
  // Record 5 has two entries and both are copied; record 6 is not listed and is left out. The IDs
  // that had entries are taken out of the list, so only 9 remains, and what the target held before
  // stays.
  ASSERT_EQ(kcomSuccess, source->partialCopy(list, target));
  EXPECT_EQ((typename TestFixture::tPairs{{key(0), 1}, {key(1), 5}, {key(2), 5}, {key(4), 8}}), this->entries(target));
  EXPECT_EQ(tIDs({9}), idsOf(list));
}

TYPED_TEST(BTreeKeyIndexTest, APartialCopySkipsARecordsEntriesAfterTheBatchThatTookIt) {
  // One full batch of records 0 to kBatch - 1, then a second entry of
  // record 0 and the first of record 50000.
  auto pairs = TestFixture::run(TypeParam::kBatch, 1, 0, 0);
  pairs.push_back({TestFixture::key(TypeParam::kBatch), 0});
  pairs.push_back({TestFixture::key(TypeParam::kBatch + 1), 50000});
  auto source = this->filled(pairs);
  auto target = this->template newIndex<TypeParam>();
  // 50000 has its only entry after the full batch, and 60000 has none at all, so it is the one ID
  // that must be left in the list.
  tIDs listed = {50000, 60000};
  for (int i = 0; i < TypeParam::kBatch; ++i) listed.push_back(i);
  CInterfacePtr<IIDList> list = this->storedList(listed);
  ASSERT_EQ(kcomSuccess, source->partialCopy(list, target));
  auto expected = pairs;
  // Drops the second entry of record 0. The first batch copied record 0 and took its ID out of the
  // list, so the later entry no longer counts as listed.
  expected.erase(expected.end() - 2);
  EXPECT_EQ(expected, this->entries(target));
  EXPECT_EQ(tIDs({60000}), idsOf(list));
}

TYPED_TEST(BTreeKeyIndexTest, AnEnumerationWhoseProcedureFailsFails) {
  auto index = this->filled(TestFixture::run(20));
  int calls = 0;
  auto stopAtFive = [](void* context, typename TestFixture::tKey, int) {
    // The first four calls return 1 and the fifth returns 0, so the count of 5 also shows that the
    // enumeration stopped there and did not run through all 20 entries.
    return ++*static_cast<int*>(context) < 5 ? 1 : 0;
  };
  EXPECT_EQ(kcomFailure, index->enumerate(stopAtFive, &calls));
  EXPECT_EQ(5, calls);
}

TYPED_TEST(BTreeKeyIndexTest, ARemovedIndexRefusesEveryEntryOperationWith8018) {
  typedef typename TestFixture::tEntry tEntry;
  auto index = this->filled(TestFixture::run(10));
  // Still a working index, so that a copy into it can fail only because of the removed source.
  auto other = this->template newIndex<TypeParam>();
  ASSERT_EQ(kcomSuccess, index->remove());
  // With record 103 this was a real entry before the removal, so the failures below do not come
  // from a pair that never existed.
  const typename TestFixture::tKey k = TestFixture::key(3);
  typename TestFixture::tKey keys[4];
  int ids[4], count = 4, position = 0, exact = 0;
  tEntry entry{}, one{k, 1};
  CInterfacePtr<IIndexIterator> it;
  CInterfacePtr<IAdvancedIndex> advanced;
  // The interface can still be queried after the removal; it is its operation that must refuse.
  ASSERT_EQ(kcomSuccess, index->QueryInterface(IID_IAdvancedIndex, reinterpret_cast<void**>(&advanced)));
  const std::function<tResultCode()> operations[] = {
      [&] { return index->findGreaterEqual(k, &exact, &position, &entry); },
      [&] { return index->findLessEqual(k, &exact, &position, &entry); },
      [&] { return index->findEntry(k, 103, &position); },
      [&] { return index->getKeys(0, &count, keys); },
      [&] { return index->getValues(0, &count, ids); },
      [&] { return index->addEntry(k, 1, &position); },
      [&] { return index->deleteEntry(k, 103, &position); },
      [&] { return index->appendEntries(&one, 1); },
      [&] { return index->copyTo(other); },
      [&] { return index->partialCopy(this->storedList({103}), other); },
      [&] { return index->enumerate([](void*, typename TestFixture::tKey, int) { return 1; }, nullptr); },
      [&] { return index->iterator(&it); },
      [&] { return advanced->retainAll(sortedList({})); },
  };
  for (size_t i = 0; i < std::size(operations); ++i) {
    // The code alone would not do, since an absent pair also gives failure; the error number tells
    // the two apart. It is taken after each operation, so that it belongs to that one.
    EXPECT_EQ(kcomFailure, operations[i]()) << "operation " << i;
    EXPECT_EQ(8018u, takeError()) << "operation " << i;
  }
}

TYPED_TEST(BTreeKeyIndexTest, TheLastReleaseRemovesTheLogicalFileOnlyWhenAsked) {
  for (const bool asked : {false, true}) {
    int before = 0, after = 0, lf = 0;
    ASSERT_EQ(1, this->file->countLogicalFiles(&before));
    typename TypeParam::tIndex* object = new typename TypeParam::tIndex;
    ASSERT_EQ(1, object->create(this->manager, &lf));
    if (asked) object->removeOnRelease();
    // The test holds no other reference, so this is the last release. The file count then stays
    // one higher, or returns to `before` when removal was asked for.
    object->ExternalRelease();
    ASSERT_EQ(1, this->file->countLogicalFiles(&after));
    EXPECT_EQ(before + (asked ? 0 : 1), after) << (asked ? "asked" : "not asked");
  }
}

// ---- Adds held back until the writer's unlock

// The fixture's thread is the catalog's writer: an add that does not ask
// for its position waits for the unlock. Random adds (present pairs among
// them) between each kind of read and change of the same index, against an
// ordered model: each operation finds what adding one by one would give.
TYPED_TEST(BTreeKeyIndexTest, HeldAddsMatchAnOrderedModelBesideEveryOtherOperation) {
  typedef typename TestFixture::tPairs tPairs;
  typedef typename TestFixture::tKey tKey;
  typedef tPair<TypeParam> tOne;
  auto key = TestFixture::key;
  int lf = 0;
  auto index = this->template newIndex<TypeParam>(&lf);
  std::set<tOne> model;
  // A fixed seed repeats the same sequence in each run, so a failing round can be reproduced.
  std::mt19937 random(20270101);
  // The number of model pairs that sort before `pair`, which is the position the index should
  // report whether or not the pair is present.
  const auto rank = [&](const tOne& pair) { return int(std::distance(model.begin(), model.lower_bound(pair))); };
  const auto all = [&] { return tPairs(model.begin(), model.end()); };
  // Needs a model that is not empty, or the remainder would divide by zero; the adds before each
  // operation see to that.
  const auto anyPresent = [&] { return *std::next(model.begin(), long(random() % model.size())); };
  const auto addHeld = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // 400 keys by 60 records leave room for repeats, within a batch and against earlier rounds.
      // The set ignores a repeat just as the index must.
      const tOne pair{key(int(random() % 400)), int(random() % 60) + 1};
      ASSERT_EQ(kcomSuccess, index->addEntry(pair.first, pair.second, nullptr)) << takeError();
      model.insert(pair);
    }
  };
  CInterfacePtr<IAdvancedIndex> advanced;
  ASSERT_EQ(kcomSuccess, index->QueryInterface(IID_IAdvancedIndex, reinterpret_cast<void**>(&advanced)));
  const std::function<void()> operations[] = {
      [&] {
        int count = -1;
        ASSERT_EQ(kcomSuccess, index->getCount(&count));
        EXPECT_EQ(int(model.size()), count);
      },
      [&] {
        // Reaches 400, one above the highest key added, so that a search past all entries can
        // occur; the expected position is then the count.
        const tKey k = key(int(random() % 401));
        int exact = -1, position = -2;
        typename TestFixture::tEntry entry{};
        ASSERT_EQ(kcomSuccess, index->findGreaterEqual(k, &exact, &position, &entry));
        // The lowest possible record ID makes the bound stop at the first entry of the key,
        // whatever its record; INT_MAX below does the same for the end of the key's run. One less
        // than that end is the last entry not above the key, or -1 if there is none.
        const auto first = model.lower_bound({k, INT_MIN});
        EXPECT_EQ(int(std::distance(model.begin(), first)), position);
        EXPECT_EQ(first != model.end() && first->first == k ? 1 : 0, exact);
        if (first != model.end()) {
          EXPECT_EQ(*first, tOne(entry.key, entry.value));
        }
        ASSERT_EQ(kcomSuccess, index->findLessEqual(k, &exact, &position, &entry));
        const auto after = model.upper_bound({k, INT_MAX});
        EXPECT_EQ(int(std::distance(model.begin(), after)) - 1, position);
        if (after != model.begin()) {
          EXPECT_EQ(*std::prev(after), tOne(entry.key, entry.value));
        }
      },
      [&] {
        const tOne pair = anyPresent();
        int position = -2;
        ASSERT_EQ(kcomSuccess, index->findEntry(pair.first, pair.second, &position));
        EXPECT_EQ(rank(pair), position);
        // Added keys stay below key(400), so this one is always absent and must fail without an
        // error.
        EXPECT_EQ(kcomFailure, index->findEntry(key(1000), 1, &position));
        EXPECT_EQ(0u, takeError());
      },
      [&] {
        const int first = int(random() % model.size());
        tKey keys[6];
        int ids[6], keyCount = 6, idCount = 6;
        ASSERT_EQ(kcomSuccess, index->getKeys(first, &keyCount, keys));
        ASSERT_EQ(kcomSuccess, index->getValues(first, &idCount, ids));
        // Near the end fewer than six remain: of 40 entries, a start at 37 delivers 3.
        ASSERT_EQ(std::min(6, int(model.size()) - first), keyCount);
        ASSERT_EQ(keyCount, idCount);
        auto at = std::next(model.begin(), first);
        for (int i = 0; i < keyCount; ++i, ++at) EXPECT_EQ(*at, tOne(keys[i], ids[i])) << i;
      },
      [&] {
        const tOne pair = anyPresent();
        int position = -2;
        ASSERT_EQ(kcomSuccess, index->deleteEntry(pair.first, pair.second, &position));
        // Compared before the model loses the pair, although its rank, a count of the smaller
        // pairs, would be the same afterwards.
        EXPECT_EQ(rank(pair), position);
        model.erase(pair);
      },
      [&] {
        // Records 61 to 65 lie outside those of the held adds. Asking for the position means that
        // each smaller pair still held back has to be counted in the answer.
        const tOne pair{key(int(random() % 400)), 61 + int(random() % 5)};
        int position = -2;
        ASSERT_EQ(kcomSuccess, index->addEntry(pair.first, pair.second, &position));
        model.insert(pair);
        EXPECT_EQ(rank(pair), position);
      },
      [&] { EXPECT_EQ(all(), this->entries(index)); },
      [&] {
        CInterfacePtr<IIndexIterator> it;
        ASSERT_EQ(kcomSuccess, index->iterator(&it));
        tPairs seen;
        int more = 0, id = 0;
        tAnyIndexKey any = {};
        while (it->hasNext(&more) == kcomSuccess && more && it->next(&any, &id) == kcomSuccess) {
          seen.push_back({TypeParam::anyKey(any), id});
        }
        EXPECT_EQ(all(), seen);
      },
      [&] {
        tIDs kept;
        // Covers every record ID the test uses, 1 to 65, and leaves out the multiples of 7, so the
        // model can drop exactly those.
        for (int id = 1; id <= 65; ++id) {
          if (id % 7 != 0) kept.push_back(id);
        }
        ASSERT_EQ(kcomSuccess, advanced->retainAll(sortedList(kept)));
        std::erase_if(model, [](const tOne& pair) { return pair.second % 7 == 0; });
        EXPECT_EQ(all(), this->entries(index));
      },
      [&] {
        auto target = this->template newIndex<TypeParam>();
        ASSERT_EQ(kcomSuccess, index->copyTo(target));
        EXPECT_EQ(all(), this->entries(target));
      },
      [&] { EXPECT_EQ(all(), this->entries(this->opened(lf))) << "another object on the file"; },
  };
  // Eleven operations taken in turn for 33 rounds, so each runs three times, each time with 40
  // fresh adds before it.
  for (int round = 0; round < 3 * int(std::size(operations)); ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    addHeld(40);
    operations[size_t(round) % std::size(operations)]();
  }
  addHeld(500);
  this->unlockAndLockAgain();
  EXPECT_EQ(all(), this->entries(this->opened(lf)));
  EXPECT_EQ(all(), this->entries(index));
}

// Ascending keys, as a record file's IDs come, then more than the index
// holds at once in random order with repeats: nothing reaches the pages
// before the unlock, and each pair arrives once.
TYPED_TEST(BTreeKeyIndexTest, TheUnlockWritesTheHeldAddsIntoThePagesEachOnce) {
  int lf = 0;
  auto index = this->template newIndex<TypeParam>(&lf);
  // Counted once the index exists, so that pages belonging to an empty index are not mistaken for
  // written entries.
  const unsigned empty = this->pages(lf);
  const auto ascending = TestFixture::run(12000, 3);
  addAll<TypeParam>(index, ascending);
  // Repeats of two pairs that are still held; the stored result must have 12000 entries all the
  // same.
  addAll<TypeParam>(index, {ascending[5], ascending[11999]});
  EXPECT_EQ(empty, this->pages(lf)) << "held back until the unlock";
  this->unlockAndLockAgain();
  EXPECT_LT(empty, this->pages(lf));
  EXPECT_EQ(ascending, this->entries(this->opened(lf)));

  std::set<tPair<TypeParam>> model(ascending.begin(), ascending.end());
  std::mt19937 random(7);
  typename TestFixture::tPairs shuffled;
  for (int i = 0; i < 17000; ++i) shuffled.push_back({TestFixture::key(int(random() % 100000)), 5000 + i % 3000});
  // These 100 pairs already lie in the pages from the first unlock, so the second one must
  // recognise repeats there as well as among the 17000 random adds.
  shuffled.insert(shuffled.end(), ascending.begin(), ascending.begin() + 100);
  addAll<TypeParam>(index, shuffled);
  model.insert(shuffled.begin(), shuffled.end());
  this->unlockAndLockAgain();
  EXPECT_EQ(typename TestFixture::tPairs(model.begin(), model.end()), this->entries(this->opened(lf)));
}

// A writer that closes the catalog inside its session commits what the
// session added: the held adds are in the catalog opened again.
TYPED_TEST(BTreeKeyIndexTest, AWriterClosingInsideItsSessionKeepsTheHeldAdds) {
  int lf = 0;
  auto index = this->template newIndex<TypeParam>(&lf);
  const typename TestFixture::tPairs held = TestFixture::run(300, 3, 2, 40);
  addAll<TypeParam>(index, held);
  // The catalog is closed with the write lock still held and no unlock before it, so the close
  // itself has to write the 300 adds.
  EXPECT_EQ(1, this->file->close(0)) << takeError();
  // The references to the closed catalog are let go before the new one is opened. Only the file
  // number `lf` carries over, so the entries found below must come from the stored catalog.
  index = nullptr;
  this->manager = nullptr;
  this->file = this->openCatalog();
  ASSERT_EQ(kcomSuccess,
            this->file->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&this->manager)));
  ASSERT_EQ(1, this->file->writeLock());
  EXPECT_EQ(held, this->entries(this->opened(lf)));
}

// What becomes of the adds held in a session when the index or its file
// goes, is emptied or replaced, or the writer reports the session failed:
// the pages after the unlock (none when the logical file is gone).
TYPED_TEST(BTreeKeyIndexTest, HeldAddsFollowWhatTheSessionDoesToTheIndex) {
  typedef typename TestFixture::tPairs tPairs;
  typedef typename TestFixture::tIndexRef tIndexRef;
  // The three lists use separate record IDs, 1 to 300, 900 to 919 and 400 to 899, so no pair
  // occurs in two of them and a wrong result shows where its entries came from.
  const tPairs held = TestFixture::run(300, 2, 1, 1);
  const tPairs later = TestFixture::run(20, 5, 0, 900);
  const tPairs source = TestFixture::run(500, 1, 7, 400);
  // `success` is what the unlock is told. An empty result of `act` means that the logical file no
  // longer exists, so there is nothing to open and compare.
  struct tCase {
    const char* name;
    int success;
    // Acts on the index holding `held`; the entries its file then holds.
    std::function<std::optional<tPairs>(tIndexRef& index)> act;
  };
  const tCase cases[] = {
      {"let go of", 1, [&](tIndexRef& index) {
         // `act` gets the caller's own reference, so this lets go of the test's last hold on the
         // index while its adds are waiting; they must be written even so.
         index = nullptr;
         return std::optional<tPairs>(held);
       }},
      {"removed", 1, [&](tIndexRef& index) {
         EXPECT_EQ(kcomSuccess, index->remove());
         return std::optional<tPairs>();
       }},
      {"its file removed by the owner", 1, [&](tIndexRef& index) {
         CInterfacePtr<ILogicalFile> logical;
         int lf = 0;
         EXPECT_EQ(kcomSuccess, index->getILogicalFile(&logical));
         EXPECT_EQ(kcomSuccess, logical->getLogicalFileNumber(&lf));
         // Removes the file by its number, past the index, which still exists and holds adds for a
         // file that is gone. The unlock must cope with that and raise no error.
         EXPECT_EQ(kcomSuccess, this->manager->remove(lf));
         return std::optional<tPairs>();
       }},
      {"reset", 1, [&](tIndexRef& index) {
         // The adds held before the reset must not return at the unlock, while those made after it
         // must arrive.
         EXPECT_EQ(kcomSuccess, index->resetFile());
         addAll<TypeParam>(index, later);
         return std::optional<tPairs>(later);
       }},
      {"copied into by pages", 1, [&](tIndexRef& index) {
         // The source's entries were added in the same session and may still be held themselves,
         // so the copy has to include them. `from` is released when the case ends, before the
         // unlock.
         auto from = this->template newIndex<TypeParam>();
         addAll<TypeParam>(from, source);
         EXPECT_EQ(kcomSuccess, index->copyFrom(from));
         return std::optional<tPairs>(source);
       }},
      {"in a session its writer reports failed", 0, [&](tIndexRef&) { return std::optional<tPairs>(held); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    int lf = 0;
    tIndexRef index = this->template newIndex<TypeParam>(&lf);
    addAll<TypeParam>(index, held);
    const std::optional<tPairs> expected = c.act(index);
    // Even when the writer reports failure, the held adds are expected in the file afterwards.
    // Errors are checked only for the cases that report success.
    this->unlockAndLockAgain(c.success);
    if (c.success) {
      EXPECT_EQ(0u, takeError()) << "the unlock raised nothing";
    }
    if (expected) {
      EXPECT_EQ(*expected, this->entries(this->opened(lf)));
    }
  }
}

}  // namespace
