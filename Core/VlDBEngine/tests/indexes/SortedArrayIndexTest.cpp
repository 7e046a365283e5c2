// What the three sorted-array indexes (32-bit, 64-bit and real keys) do
// alike: agreement with an ordered model over several pages, the empty
// index, existing pairs, the other byte order, damaged headers, failed
// writes, removed indexes and the copies.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "indexes/FileIDList.h"
#include "IDListTestSupport.h"
#include "indexes/SortedArrayIndexTestSupport.h"

namespace {

// Keys spread over the whole range, so that keys with the top bit set and,
// for reals, signed zeros, infinities and NaN occur, with repeats.
u32 randomKey(std::mt19937& rng, u32*) {
  // Two of three keys are below 3000, so repeats are common. The rest step by 0x100 around the top
  // bit: 0 gives 0x7FFFFF00 and 1 gives 0x80000000. The largest step is far from overflowing.
  const u32 small = rng() % 3000;
  return rng() % 3 ? small : 0x7FFFFF00u + small * 0x100;
}
// The unnamed pointer parameter carries no data; its type selects the overload for the key.
u64 randomKey(std::mt19937& rng, u64*) {
  const u64 small = rng() % 3000;
  return rng() % 3 ? small : 0x7FFFFFFFFFFFFF00ull + small * 0x100;
}
double randomKey(std::mt19937& rng, double*) {
  static const double specials[] = {-0.0,
                                    0.0,
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN(),
                                    1e300};
  // About one key in twenty is a special value. The others are quarters from -375 to 374.75, which
  // a double holds exactly, so repeated draws give equal keys.
  if (rng() % 20 == 0) return specials[rng() % 6];
  return (double(rng() % 3000) - 1500.0) / 4.0;
}

template <class Index>
typename Index::Key keyFrom(std::mt19937& rng) {
  // A null pointer of the key type picks the matching randomKey and is not dereferenced.
  return randomKey(rng, static_cast<typename Index::Key*>(nullptr));
}

// Three of four values are below 40, so that pairs repeat; the rest cover the whole range, with
// negative ones among them.
int randomValue(std::mt19937& rng) { return rng() % 4 ? int(rng() % 40) : int(rng()); }

// Fixture of the typed tests, which run once for each index class. Because the base depends on the
// type parameter, the tests have to reach its members through this-> and its types through
// TestFixture.
template <class Index>
class SortedArrayIndexKinds : public SortedArrayIndexTest {
 protected:
  typedef typename Index::Interface Interface;
  typedef typename Index::Entry Entry;
  typedef typename Index::Key Key;
  typedef CInterfacePtr<Interface> tIndex;
  // Entries per page without the 8-byte header. The first page holds fewer: with 8-byte entries
  // this is 4096, but 4095 fit behind the header.
  static constexpr int kPerPage = int(32768 / Index::kEntryBytes);

  tIndex make(int* lf = nullptr) { return makeIndex<Index>(lf); }
  // Appends `rows` in pieces, as copies do.
  void append(Interface* index, const std::vector<Entry>& rows) {
    // 1500 rows go in as 700, 700 and 100. A failed ASSERT leaves this helper, not the test that
    // called it.
    for (size_t done = 0; done < rows.size(); done += 700) {
      const int n = int(std::min<size_t>(700, rows.size() - done));
      ASSERT_EQ(kcomSuccess, index->appendEntries(rows.data() + done, n)) << takeError();
    }
  }
  std::vector<Entry> entries(Interface* index) { return entriesOf<Index>(index); }
  // Uses the index's own order with equal values on both sides, so two NaNs are equal here and so
  // are the two zeros, which == would not give for NaN.
  static bool keyEquals(Key a, Key b) { return Index::tStored::compare({a, 0}, {b, 0}) == 0; }
};

typedef testing::Types<CIntegerIndex, CLongIntegerIndex, CRealIndex> tIndexKinds;
TYPED_TEST_SUITE(SortedArrayIndexKinds, tIndexKinds);

// Runs 1500 random steps against an ordered set: four of ten add, four delete and two search.
// Positions are checked after each step, the whole contents at the end.
TYPED_TEST(SortedArrayIndexKinds, AgreeWithAnOrderedModelOverSeveralPages) {
  typedef typename TestFixture::Entry Entry;
  this->start();
  int lf = 0;
  auto index = this->make(&lf);
  std::mt19937 rng(6111);
  TIndexModel<TypeParam> model;
  // Counts the distinct pairs in the model, as repeated draws do not enlarge it. Three pages'
  // worth and 300 more need a fourth page.
  while (int(model.pairs.size()) < 3 * TestFixture::kPerPage + 300) {
    model.pairs.insert({keyFrom<TypeParam>(rng), randomValue(rng)});
  }
  this->append(index, model.rows());
  ASSERT_EQ(4u, this->pages(lf));

  for (int step = 0; step < 1500; ++step) {
    const Entry pair = {keyFrom<TypeParam>(rng), randomValue(rng)};
    const unsigned op = rng() % 10;
    int position = -2;
    if (op < 4) {
      const bool had = model.pairs.count(pair) > 0;
      ASSERT_EQ(kcomSuccess, index->addEntry(pair.key, pair.value, &position)) << takeError();
      if (!had) model.pairs.insert(pair);
      // Holds for a new pair and for one already there, as both are reported at the place where
      // the pair stands.
      ASSERT_EQ(model.notBelow(pair), position) << "step " << step;
    } else if (op < 8) {
      // Half of the deletions hit a pair that is there.
      Entry victim = pair;
      // Operations 4 and 5 pick a held pair; 6 and 7 keep the random one, which may be absent.
      if (op < 6 && !model.pairs.empty()) victim = *std::next(model.pairs.begin(), long(rng() % model.pairs.size()));
      const bool had = model.pairs.count(victim) > 0;
      // Worked out before the model changes, because the reported position is where the pair
      // stood. An absent pair gives -1, and the call still succeeds.
      const int expected = had ? model.notBelow(victim) : -1;
      ASSERT_EQ(kcomSuccess, index->deleteEntry(victim.key, victim.value, &position)) << takeError();
      model.pairs.erase(victim);
      ASSERT_EQ(expected, position) << "step " << step;
    } else {
      const std::vector<Entry> rows = model.rows();
      int exact = -1;
      Entry found = {};
      ASSERT_EQ(kcomSuccess, index->findGreaterEqual(pair.key, &exact, &position, &found));
      // Values sort unsigned, so 0 is the lowest, and the first entry not below (key, 0) is the
      // first one of that key or of the next larger key.
      int at = model.notBelow({pair.key, 0});
      ASSERT_EQ(at, position) << "step " << step;
      // The position may equal the number of entries when all keys are smaller; the bounds test
      // must come first so that no row past the end is read.
      ASSERT_EQ(at < int(rows.size()) && this->keyEquals(rows[size_t(at)].key, pair.key), exact == 1);
      if (at < int(rows.size())) {
        ASSERT_TRUE(sameEntry(rows[size_t(at)], found)) << "step " << step;
      }
      ASSERT_EQ(kcomSuccess, index->findLessEqual(pair.key, &exact, &position, &found));
      // 0xFFFFFFFF is the highest value, so this finds the last entry of the key or of the next
      // smaller one, and -1 if there is none.
      at = model.notAbove({pair.key, int(0xFFFFFFFF)});
      ASSERT_EQ(at, position) << "step " << step;
      if (at >= 0) {
        ASSERT_TRUE(sameEntry(rows[size_t(at)], found)) << "step " << step;
      }
      const Entry held = rows[rng() % rows.size()];
      ASSERT_EQ(kcomSuccess, index->findEntry(held.key, held.value, &position));
      ASSERT_EQ(model.notBelow(held), position);
      // Starts up to nine positions past the end, where the call must succeed with a count of 0.
      const int first = int(rng() % (rows.size() + 10));
      int count = int(rng() % 1500);
      std::vector<typename TestFixture::Key> keys(static_cast<size_t>(count));
      const int wanted = count;
      ASSERT_EQ(kcomSuccess, index->getKeys(first, &count, keys.data()));
      // The count comes back cut to what is there: 1000 keys asked for at 100 entries before the
      // end give 100.
      ASSERT_EQ(std::max(0, std::min(wanted, int(rows.size()) - first)), count);
      for (int i = 0; i < count; ++i) {
        // Compares bytes, so a NaN matches itself and the two zeros are told apart.
        ASSERT_EQ(0, memcmp(&rows[size_t(first + i)].key, &keys[size_t(i)], sizeof keys[0])) << first + i;
      }
    }
  }
  EXPECT_TRUE(sameEntries(model.rows(), this->entries(index)));
  EXPECT_EQ(unsigned((8 + TypeParam::kEntryBytes * model.pairs.size() + 32767) / 32768), this->pages(lf))
      << "deletions size the file to its entries";
  int count = -1;
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, index->getCount(&count));
  ASSERT_EQ(kcomSuccess, index->getSize(&size));
  // The reported size is that of the header and entries in bytes, not that of the pages taken.
  EXPECT_EQ(8 + TypeParam::kEntryBytes * u64(count), size);
}

// Aims at the entries around the page ends. The header shifts the entries by 8 bytes, so a reader
// or writer that mistakes where a page ends would return a wrong or mixed entry.
TYPED_TEST(SortedArrayIndexKinds, EntriesAtThePageEndsReadAndWriteWhole) {
  typedef typename TestFixture::Entry Entry;
  typedef typename TestFixture::Key Key;
  this->start();
  int lf = 0;
  auto index = this->make(&lf);
  // Keys whose every byte differs, so that a field cut at a page end shows.
  std::vector<Entry> rows;
  for (int i = 0; i < 3 * TestFixture::kPerPage; ++i) {
    Key key;
    if constexpr (std::is_same_v<Key, double>) {
      key = double(i) + 0.5;
    } else if constexpr (sizeof(Key) == 8) {
      // The row number goes into the high bits, so the keys ascend and each row number is also its
      // position. The constant below it fills the low bytes.
      key = u64(i) << 44 | 0x0102030405ull;
    } else {
      key = u32(i) << 12 | 0x123;
    }
    rows.push_back({key, int(0x10203040 + i)});
  }
  this->append(index, rows);
  // The last entry of each page, and its neighbours, by every reader.
  for (int page = 1; page <= 2; ++page) {
    // With 8-byte entries and the first page, these are 4094 to 4096. Entry 4094 ends at byte
    // 32768 and 4095 starts the second page.
    for (int at : {page * TestFixture::kPerPage - 2, page * TestFixture::kPerPage - 1, page * TestFixture::kPerPage}) {
      const Entry& row = rows[size_t(at)];
      int position = -1, exact = 0;
      Entry found = {};
      ASSERT_EQ(kcomSuccess, index->findEntry(row.key, row.value, &position));
      EXPECT_EQ(at, position);
      ASSERT_EQ(kcomSuccess, index->findGreaterEqual(row.key, &exact, &position, &found));
      EXPECT_TRUE(sameEntry(row, found)) << at;
      // Removing and adding it again rewrites it in place.
      ASSERT_EQ(kcomSuccess, index->deleteEntry(row.key, row.value, &position));
      ASSERT_EQ(kcomSuccess, index->addEntry(row.key, row.value, &position));
      EXPECT_EQ(at, position);
    }
  }
  EXPECT_TRUE(sameEntries(rows, this->entries(index)));
}

// Fixes the answers without entries, and which of them count as failures.
TYPED_TEST(SortedArrayIndexKinds, AnEmptyIndexAnswersEveryQuestion) {
  typedef typename TestFixture::Entry Entry;
  this->start();
  auto index = this->make();
  // Neither start value is an expected answer, so the checks also prove that both were written.
  int exact = -1, position = -2;
  Entry entry = {};
  entry.value = 77;
  ASSERT_EQ(kcomSuccess, index->findGreaterEqual(5, &exact, &position, &entry));
  EXPECT_EQ(0, exact);
  // Position 0 equals the number of entries, meaning that no key is large enough.
  EXPECT_EQ(0, position);
  EXPECT_EQ(77, entry.value) << "no entry, nothing written";
  ASSERT_EQ(kcomSuccess, index->findLessEqual(5, &exact, &position, nullptr));
  // Downwards, no match is -1, since 0 would be a real position. The entry pointer may be null.
  EXPECT_EQ(-1, position);
  EXPECT_EQ(kcomFailure, index->findEntry(5, 1, &position));
  EXPECT_EQ(-1, position);
  EXPECT_EQ(0u, takeError()) << "an absent pair is no error";
  // Deleting an absent pair succeeds, whereas finding one fails; the position is -1 in both cases.
  ASSERT_EQ(kcomSuccess, index->deleteEntry(5, 1, &position));
  EXPECT_EQ(-1, position);
  int count = 10;
  typename TestFixture::Key keys[10];
  ASSERT_EQ(kcomSuccess, index->getKeys(0, &count, keys));
  EXPECT_EQ(0, count);
  count = 3;
  // A negative start is an error, unlike a start past the end, which gives a count of 0.
  EXPECT_EQ(kcomFailure, index->getKeys(-1, &count, keys));
  EXPECT_EQ(8010u, takeError());
  // A copy of it only empties the target.
  auto target = this->make();
  // Gives the target something to lose, so that its emptiness after the copy means something.
  ASSERT_EQ(kcomSuccess, target->addEntry(1, 1, nullptr));
  ASSERT_EQ(kcomSuccess, index->copyTo(target));
  EXPECT_TRUE(this->entries(target).empty());
}

TYPED_TEST(SortedArrayIndexKinds, AnExistingPairIsKeptOnceAndValuesAscendUnsigned) {
  typedef typename TestFixture::Entry Entry;
  this->start();
  int lf = 0;
  auto index = this->make(&lf);
  int position = -2;
  // Added out of order, with 3 twice. Read unsigned, -1 is 0xFFFFFFFF and therefore ends up last.
  for (int value : {-1, 7, 3, 0x7FFFFFFF, 3}) ASSERT_EQ(kcomSuccess, index->addEntry(20, value, &position));
  ASSERT_EQ(kcomSuccess, index->addEntry(10, 5, &position));
  EXPECT_EQ(0, position);
  tLogicalFile logical = this->logicalFile(*this->file, lf);
  // 128 bytes take in the header and all five entries, so any change by the repeated addition
  // would show.
  const std::string before = this->readBack(logical, 0, 128);
  ASSERT_EQ(kcomSuccess, index->addEntry(20, 7, &position));
  // Zero-based behind (10, 5) and (20, 3).
  EXPECT_EQ(2, position) << "reported where it stands";
  EXPECT_EQ(before, this->readBack(logical, 0, 128)) << "and not written again";
  EXPECT_TRUE(
      sameEntries(std::vector<Entry>({{10, 5}, {20, 3}, {20, 7}, {20, 0x7FFFFFFF}, {20, -1}}), this->entries(index)));
}

TYPED_TEST(SortedArrayIndexKinds, AnIndexOfTheOtherByteOrderIsReadAndWrittenFieldByField) {
  typedef typename TestFixture::Entry Entry;
  typedef typename TestFixture::Key Key;
  // Two pages of entries, stored big-endian (the other order on this host)
  // in logical file 1 of a catalog of that order.
  std::vector<Entry> rows;
  for (int i = 0; i < TestFixture::kPerPage + 40; ++i) {
    // Keys go up in steps of 3, which leaves room to insert one between two others. For 64-bit
    // keys the top bit is set as well, so the highest byte is not 0 and a wrong byte order shows
    // there too.
    const Key key =
        Key(i) * Key(3) + (sizeof(Key) == 8 && !std::is_same_v<Key, double> ? Key(0x8000000000000000ull) : 0);
    rows.push_back({key, int(0x01020304 + i)});
  }
  this->openOtherOrderCatalog(storedIndex<TypeParam>(rows, true));

  int lf = 1;
  auto index = this->template makeIndex<TypeParam>(&lf);
  ASSERT_TRUE(sameEntries(rows, this->entries(index)));
  // One above the second key: 3 becomes 4, which belongs before 6 and so at position 2.
  const Entry added = {Key(rows[1].key + 1), int(0x0A0B0C0D)};
  int position = -1;
  ASSERT_EQ(kcomSuccess, index->addEntry(added.key, added.value, &position));
  ASSERT_EQ(2, position);
  rows.insert(rows.begin() + 2, added);
  ASSERT_TRUE(sameEntries(rows, this->entries(index)));
  tLogicalFile logical = this->logicalFile(*this->file, 1);
  // 64 bytes hold the header with its raised count and the first entries, the inserted one among
  // them.
  EXPECT_EQ(storedIndex<TypeParam>(rows, true).substr(0, 64), this->readBack(logical, 0, 64))
      << "the header and the entries stay big-endian";

  // A page copy into a catalog of this host's order converts every field.
  tPhysicalFile other = this->createCatalog();
  CInterfacePtr<ILogicalFileMgr> otherManager;
  ASSERT_EQ(kcomSuccess, other->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&otherManager)));
  // The second catalog has its own lock, taken before the index is created in it and given back at
  // the end.
  ASSERT_EQ(1, other->writeLock());
  {
    // The inner block releases the copy and its logical file before the manager is let go and the
    // catalog unlocked.
    typename TestFixture::tIndex copy;
    TypeParam* object = new TypeParam;
    ASSERT_EQ(kcomSuccess,
              object->ExternalQueryInterface(iidOf<typename TypeParam::Interface>(), reinterpret_cast<void**>(&copy)));
    // Gives up the reference of the creator; from here on the interface pointer alone keeps the
    // object.
    object->ExternalRelease();
    int copyLF = 0;
    ASSERT_EQ(kcomSuccess, copy->create(otherManager, &copyLF));
    ASSERT_EQ(kcomSuccess, copy->copyFrom(index)) << takeError();
    EXPECT_TRUE(sameEntries(rows, this->entries(copy)));
    tLogicalFile copied;
    ASSERT_EQ(1, other->get(copyLF, &copied));
    // Reads 64 bytes into the second page, so the conversion is checked beyond the first page too.
    EXPECT_TRUE(storedIndex<TypeParam>(rows, false).substr(0, 32768 + 64) == this->readBack(copied, 0, 32768 + 64));
  }
  otherManager = nullptr;
  other->writeUnlock(1, __FILE__, __LINE__);
}

TYPED_TEST(SortedArrayIndexKinds, AHeaderThatIsNotOneIsRefused) {
  typedef typename TestFixture::Entry Entry;
  this->start();
  const std::vector<Entry> two = {{1, 1}, {2, 2}};
  struct tCase {
    const char* name;
    std::string bytes;
  };
  std::string beyond = storedIndex<TypeParam>(two, false);
  // Claims one page's worth of entries and forgets the header: 4096 entries of 8 bytes need 32776
  // bytes, more than one page.
  beyond.replace(0, 4, numberBytes(32768 / TypeParam::kEntryBytes, 4, false));
  std::string huge = beyond;
  // This count is negative when taken as a signed 32-bit number, so it cannot be a position
  // either.
  huge.replace(0, 4, numberBytes(0xFFFFFFF0u, 4, false));
  // In the second case just the header is in the other byte order while the entries keep this
  // host's, so the refusal has to come from the header.
  const tCase cases[] = {
      {"another kind's magic", storedIndex<TypeParam>(two, false, 0x46494C65)},
      {"the magic of the other byte order", storedIndex<TypeParam>(two, true).substr(0, 8) + beyond.substr(8)},
      {"a count beyond the logical file", beyond},
      {"a count beyond any position", huge},
  };
  for (const tCase& c : cases) {
    int lf = 0;
    tLogicalFile logical = this->newLogicalFile(*this->file, &lf);
    ASSERT_EQ(kcomSuccess,
              logical->writeBytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), 0, int(c.bytes.size())));
    // Starts as true, so the check proves that the failed opening was reported.
    bool opened = true;
    auto index = this->template makeIndex<TypeParam>(&lf, &opened);
    EXPECT_FALSE(opened) << c.name;
    EXPECT_EQ(8021u, takeError()) << c.name;
    // The refused opening gives 8021; using the index afterwards gives 8020, as it is not open.
    EXPECT_EQ(kcomFailure, index->findGreaterEqual(1, nullptr, nullptr, nullptr)) << c.name;
    EXPECT_EQ(8020u, takeError()) << c.name;
  }
}

TYPED_TEST(SortedArrayIndexKinds, AWriteThatFailsPartWayReportsTheIndexDamaged) {
  this->start();
  int lf = 0;
  auto index = this->make(&lf);
  // The first page full, up to less than one entry.
  std::vector<typename TestFixture::Entry> rows;
  // Keys are even and start at 2, so adding key 1 later goes to the very front and pushes every
  // entry along. With 8-byte entries, 4095 of them and the header fill the page completely.
  for (int i = 0; i + 1 < TestFixture::kPerPage; ++i) rows.push_back({typename TestFixture::Key(2 * i + 2), 1});
  this->append(index, rows);
  ASSERT_EQ(1u, this->pages(lf));
  // Every free page of the file goes to another logical file, and the file
  // cannot grow.
  tLogicalFile filler = this->newLogicalFile(*this->file);
  this->faults->diskSpace = 0;
  // The filler grows by a page at a time until it is refused, which uses up the free pages; the
  // loop needs no body.
  for (unsigned n = 1; n < 100000 && filler->setSize(n) == kcomSuccess; ++n) {
  }
  // Drops the error of the refused setSize before the call under test.
  takeError();
  int position = 7;
  EXPECT_EQ(kcomFailure, index->addEntry(1, 1, &position));
  EXPECT_EQ(8003u, takeError());
  // A failed addition must overwrite the 7 with -1, so that no caller takes an old position for a
  // valid one.
  EXPECT_EQ(-1, position);
  EXPECT_EQ(1, this->damage.reports) << "the catalog is told";
  this->faults->diskSpace = -1;
}

TYPED_TEST(SortedArrayIndexKinds, AFailedWriteInTheTemporaryFileIsDamageThere) {
  this->start(true);
  auto index = this->make();
  // Writes fail once the file is closed; an empty index reads nothing
  // before it writes.
  ASSERT_EQ(1, this->file->writeUnlock(1, __FILE__, __LINE__));
  this->locked = false;
  ASSERT_EQ(1, this->file->close(0));
  int position = 7;
  EXPECT_EQ(kcomFailure, index->addEntry(1, 1, &position));
  // The error differs from the 8003 of a full file: here the write itself is not possible.
  EXPECT_EQ(8067u, takeError());
  EXPECT_EQ(-1, position);
}

TYPED_TEST(SortedArrayIndexKinds, ARemovedIndexRefusesItsEntryOperations) {
  this->start();
  auto index = this->make();
  ASSERT_EQ(kcomSuccess, index->addEntry(1, 1, nullptr));
  ASSERT_EQ(kcomSuccess, index->remove());
  // A sound second index for the copies, so that the error they give comes from the removed one.
  auto other = this->make();
  int position = 0, exact = 0, count = 1;
  typename TestFixture::Key key;
  int value;
  // Each operation is wrapped so that one loop can check them all for the same refusal. The
  // lambdas refer to the locals above and run while those are still alive.
  const std::vector<std::pair<const char*, std::function<tResultCode()>>> operations = {
      {"findGreaterEqual", [&] { return index->findGreaterEqual(1, &exact, &position, nullptr); }},
      {"findLessEqual", [&] { return index->findLessEqual(1, &exact, &position, nullptr); }},
      {"getKeys", [&] { return index->getKeys(0, &count, &key); }},
      {"getValues", [&] { return index->getValues(0, &count, &value); }},
      {"addEntry", [&] { return index->addEntry(2, 2, &position); }},
      {"deleteEntry", [&] { return index->deleteEntry(1, 1, &position); }},
      {"copyTo", [&] { return index->copyTo(other); }},
      {"copyFrom", [&] { return index->copyFrom(other); }},
      {"enumerate", [&] { return index->enumerate([](void*, auto, int) { return 1; }, nullptr); }},
  };
  for (const auto& [name, operation] : operations) {
    EXPECT_EQ(kcomFailure, operation()) << name;
    EXPECT_EQ(8018u, takeError()) << name;
  }
}

TYPED_TEST(SortedArrayIndexKinds, CopiesTakeEveryEntryInOrder) {
  typedef typename TestFixture::Entry Entry;
  this->start();
  auto index = this->make();
  std::mt19937 rng(6112);
  TIndexModel<TypeParam> model;
  while (model.pairs.size() < 1500) model.pairs.insert({keyFrom<TypeParam>(rng), randomValue(rng)});
  // Entries out of order still land in their places.
  std::vector<Entry> shuffled = model.rows();
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  // Arrives as 700, 700 and 100 entries, none of the pieces sorted, so each must be merged into
  // what is already there.
  this->append(index, shuffled);
  ASSERT_TRUE(sameEntries(model.rows(), this->entries(index)));

  auto target = this->make();
  ASSERT_EQ(kcomSuccess, target->addEntry(99, 99, nullptr));
  ASSERT_EQ(kcomSuccess, index->copyTo(target));
  EXPECT_TRUE(sameEntries(model.rows(), this->entries(target))) << "the target's own entries are gone";
  auto pageCopy = this->make();
  ASSERT_EQ(kcomSuccess, pageCopy->copyFrom(index));
  EXPECT_TRUE(sameEntries(model.rows(), this->entries(pageCopy)));

  std::vector<Entry> walked;
  // The callback has no captures and so converts to a plain function pointer; its target travels
  // through the context pointer. Returning 1 continues the walk.
  ASSERT_EQ(kcomSuccess, index->enumerate(
                             [](void* context, typename TestFixture::Key key, int value) {
                               static_cast<std::vector<Entry>*>(context)->push_back({key, value});
                               return 1;
                             },
                             &walked));
  EXPECT_TRUE(sameEntries(model.rows(), walked));
  int calls = 0;
  // Returning 0 stops the walk after the first entry, and enumerate then reports failure although
  // nothing went wrong.
  EXPECT_EQ(kcomFailure, index->enumerate(
                             [](void* context, typename TestFixture::Key, int) {
                               ++*static_cast<int*>(context);
                               return 0;
                             },
                             &calls));
  EXPECT_EQ(1, calls);
}

TYPED_TEST(SortedArrayIndexKinds, APartialCopyTakesTheListedRecordsOutOfTheList) {
  typedef typename TestFixture::Entry Entry;
  this->start();
  auto index = this->make();
  // Record 5 stands under two keys; record 9 has no entry.
  for (const Entry& entry : std::vector<Entry>{{1, 5}, {2, 6}, {3, 7}, {4, 5}}) {
    ASSERT_EQ(kcomSuccess, index->addEntry(entry.key, entry.value, nullptr));
  }
  // The list is stored in a logical file of its own, because partialCopy refuses one held in
  // memory.
  CFileIDList* object = new CFileIDList;
  int listLF = 0;
  ASSERT_EQ(1, object->create(this->manager, &listLF));
  for (int id : {5, 7, 9}) ASSERT_EQ(1, object->addID(id, nullptr, nullptr));
  tListRef list;
  ASSERT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IIDList, reinterpret_cast<void**>(&list)));
  // The interface pointer keeps the list alive from here on.
  object->ExternalRelease();
  auto target = this->make();
  ASSERT_EQ(kcomSuccess, index->partialCopy(list, target)) << takeError();
  // Records 5 and 7 were found and taken out of the caller's list. Record 9 has no entry, so it
  // remains and tells the caller what was not copied.
  EXPECT_EQ(tIDs({9}), idsOf(list));
  // The 32-bit index matches every entry of a record within one block; the
  // others match each record by its first entry.
  const std::vector<Entry> expected =
      TypeParam::kEntryBytes == 8 ? std::vector<Entry>{{1, 5}, {3, 7}, {4, 5}} : std::vector<Entry>{{1, 5}, {3, 7}};
  EXPECT_TRUE(sameEntries(expected, this->entries(target)));
}

TYPED_TEST(SortedArrayIndexKinds, AnIndexForTemporaryUseTakesItsLogicalFileAlongAtTheLastRelease) {
  this->start();
  int before = 0, during = 0, after = 0;
  ASSERT_EQ(1, this->file->countLogicalFiles(&before));
  // Held by a plain pointer, so the one release below is also the last.
  TypeParam* object = new TypeParam;
  int lf = 0;
  ASSERT_EQ(1, object->create(this->manager, &lf));
  ASSERT_EQ(1, object->removeOnRelease());
  // Counted while the object is still held: removeOnRelease must not remove the logical file yet.
  ASSERT_EQ(1, this->file->countLogicalFiles(&during));
  object->ExternalRelease();
  ASSERT_EQ(1, this->file->countLogicalFiles(&after));
  EXPECT_EQ(before + 1, during);
  EXPECT_EQ(before, after);
}

// Order is something the searches rely on but the header cannot show, so such an index opens. Its
// results may be meaningless, but every call has to return and the count has to stay sound.
TYPED_TEST(SortedArrayIndexKinds, EntriesInNoOrderGiveResultsNeverACrash) {
  this->start();
  std::mt19937 rng(6115);
  for (int round = 0; round < 4; ++round) {
    // A sound header over entries of random bytes, on several pages.
    const u32 count = 2 * TestFixture::kPerPage + u32(rng() % 500);
    std::string bytes = numberBytes(count, 4, false) + numberBytes(TypeParam::kMagic, 4, false);
    while (bytes.size() < 8 + TypeParam::kEntryBytes * count) bytes.push_back(char(rng() % 4 ? rng() % 3 : rng()));
    // Fills the last page with zeros. With 8-byte entries, 8192 of them and the header take 65544
    // bytes, rounded up to 98304.
    bytes.resize((bytes.size() + 32767) / 32768 * 32768, '\0');
    int lf = 0;
    tLogicalFile logical = this->newLogicalFile(*this->file, &lf);
    ASSERT_EQ(kcomSuccess,
              logical->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), 0, int(bytes.size())));
    auto index = this->make(&lf);
    for (int step = 0; step < 200; ++step) {
      const typename TestFixture::Key key = keyFrom<TypeParam>(rng);
      int exact = 0, position = 0;
      // The results are left unchecked here and in the calls below, since there is no right answer
      // over unordered entries.
      index->findGreaterEqual(key, &exact, &position, nullptr);
      index->findLessEqual(key, &exact, &position, nullptr);
      if (step % 3 == 0) index->addEntry(key, randomValue(rng), &position);
      if (step % 3 == 1) index->deleteEntry(key, randomValue(rng), &position);
      // These operations are called for the 32-bit index alone, so the branch is dropped at
      // compile time for the other types.
      if constexpr (std::is_same_v<TypeParam, CIntegerIndex>) {
        if (step % 20 == 0) index->deleteByKey(key, nullptr);
        if (step % 20 == 1) index->deleteKeysAndSingleValue(sortedList({int(key), int(key) + 50}), 1);
        if (step % 20 == 2) index->addKeysAndSingleValue(sortedList({int(key), 2, 9}), 1);
      }
      int n = 0;
      ASSERT_EQ(kcomSuccess, index->getCount(&n));
      ASSERT_GE(n, 0);
    }
    // Discards whatever error the random operations left, so that it is not taken for one of
    // repair.
    takeError();
    if constexpr (std::is_same_v<TypeParam, CIntegerIndex>) {
      // After all those changes repair must still bring the entries into an order that the
      // consistency check accepts.
      ASSERT_EQ(kcomSuccess, index->repair()) << takeError();
      EXPECT_EQ(kcomSuccess, index->checkConsistency());
    }
  }
}

}  // namespace
