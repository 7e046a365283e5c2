// The sort index of a collection (CollectionSorting.h) over a real record
// table and real temporary files: the order of every key kind in both
// directions against a brute-force model, the positions reported by
// additions, removals and changes, string enumerations (a lost value, the
// value search and the iterator), the special fields, cloning, reset and
// the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "database/CollectionSorting.h"
#include "schema/EnumListTableTestSupport.h"
#include "IDListTestSupport.h"
#include "PtrReference.h"
#include "common/VlDBEngineErrors.h"
#include "tables/SortedTableTestSupport.h"

namespace {

using namespace sorted_table;

// The value IDs of the colours the records use, and the list's order.
const int kColors[] = {3, 1, 4, 2};
// The list order is not the numeric order of the value IDs, so an index that sorted by value ID
// instead of by place in the list would disagree with the model.
const std::vector<int> kColorOrder = {4, 1, 3, 2};

// The field's value of a record of `seed`; every seventh seed has none.
// Dates above 2^31 and negative numbers tell unsigned from signed keys.
bool hasValue(int seed) { return seed % 7 != 0; }
// Seed 3 gives 0xF0000003 and seed 1 gives 6000. Read as a signed number the first would be
// negative and sort before the second.
u32 dateOf(int seed) { return seed % 3 == 0 ? 0xF0000000u + u32(seed % 5) : 1000u * u32((seed * 13) % 7); }
// Runs from -5 to 5 and repeats every 11 seeds: seed 4 gives 148 % 11 - 5 = 0, and so does seed
// 15. The number searches further down rely on these results.
int numberOf(int seed) { return (seed * 37) % 11 - 5; }
// Steps of 0.5 from -2.0 to 2.0, which a double holds exactly, so equal values have equal bits and
// the model can build its key from the bits.
double realOf(int seed) { return ((seed * 29) % 9 - 4) * 0.5; }
// The factor 2^40 keeps the differences out of the low 32 bits, so a key cut to 32 bits would make
// all values equal. Seed 1 gives 31 % 13 - 6 = -1, that is -2^40.
long long longOf(int seed) { return ((seed * 31) % 13 - 6) * (1LL << 40); }
std::string nameOf(int seed) { return kWords[seed % 5]; }
// Seeds 1, 2, 3 and 4 give the colours 1, 4, 2 and 3.
int colorOf(int seed) { return kColors[seed % 4]; }

// A seed without a value leaves the field out of the record instead of storing a zero or an empty
// text. A field that has no case of its own is written as the colour.
void putValue(IRecord* record, unsigned field, int seed) {
  if (!hasValue(seed)) return;
  switch (field) {
    case kName:
      record->putString(kName, CXString(nameOf(seed).c_str()));
      break;
    case kNumber:
      record->putInteger(kNumber, numberOf(seed));
      break;
    case kDate:
      record->putDate(kDate, dateOf(seed));
      break;
    case kReal:
      record->putReal(kReal, realOf(seed));
      break;
    case kLong:
      record->putLongInteger(kLong, static_cast<unsigned long long>(longOf(seed)));
      break;
    default:
      record->putStringEnum(kColor, colorOf(seed));
  }
}

// A record outside the table with just the sorted field set, or nothing set when the seed has no
// value. The index gets such records as the old or new state of a member, so a test can change a
// value without touching the table.
CInterfacePtr<IRecord> recordOf(unsigned field, int seed) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  putValue(record, field, seed);
  return record;
}

// Big-endian bytes, so that byte order is numeric order.
std::string bigEndian(u64 value, int bytes) {
  // std::string compares its characters as unsigned bytes, so for results of equal length the text
  // order is the order of the numbers. 0x0102 in 4 bytes becomes 00 00 01 02.
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

// The brute-force order of the records in a collection: each member's seed
// gives its value; the key is a byte string that sorts as the index does.
struct Model {
  unsigned field;
  // Read from the table, since the same field can be indexed signed or unsigned depending on the
  // catalog version.
  tSortIndexType type;
  // A copy made at build time: a later change of the list does not reach a model that exists
  // already.
  std::vector<int> enumOrder;
  // Record ID to seed. The two are equal after a build and part when a test updates the record.
  std::map<int, int> seeds;

  // A colour that the list lacks counts as no value, although the record itself carries one.
  bool valued(int seed) const {
    if (!hasValue(seed)) return false;
    return field != kColor || std::count(enumOrder.begin(), enumOrder.end(), colorOf(seed)) > 0;
  }
  // For seeds that pass valued() only: a colour missing from the list would get the list's size as
  // its place.
  std::string keyOf(int seed) const {
    // Flipping the top bit moves negative numbers below the others: -5 is 0xFFFFFFFB and becomes
    // 0x7FFFFFFB, while 0 becomes 0x80000000. For an unsigned index nothing is flipped and -5
    // sorts after 5.
    const u32 sign32 = type == kSortIndexSigned32 ? 0x80000000u : 0;
    switch (field) {
      case kName:
        return nameOf(seed);
      case kNumber:
        return bigEndian(u32(numberOf(seed)) ^ sign32, 4);
      case kDate:
        return bigEndian(dateOf(seed), 4);
      case kReal: {
        const double value = realOf(seed);
        u64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // Among negative doubles the larger magnitude has to come first, so all their bits are
        // inverted: -2.0 gives 0x3FFFFFFFFFFFFFFF and -0.5 gives 0x401FFFFFFFFFFFFF. The others
        // just get the top bit set, which keeps them above every negative.
        return bigEndian(bits & (1ULL << 63) ? ~bits : bits | (1ULL << 63), 8);
      }
      case kLong:
        return bigEndian(u64(longOf(seed)) ^ (type == kSortIndexSigned64 ? 1ULL << 63 : 0), 8);
      default:
        // The key is the place in the list, not the value ID: in the order 4, 1, 3, 2 the colour 3
        // has the key 2.
        return bigEndian(u32(std::find(enumOrder.begin(), enumOrder.end(), colorOf(seed)) - enumOrder.begin()), 4);
    }
  }
  std::vector<int> order(int direction) const {
    std::vector<std::pair<std::string, int>> withValue;
    std::vector<int> without;
    for (const auto& [id, seed] : seeds) {
      if (valued(seed)) {
        withValue.emplace_back(keyOf(seed), id);
      } else {
        without.push_back(id);
      }
    }
    // Pairs compare by key and then by record ID, so equal keys stand in ascending ID order. The
    // records without a value are in that order already, because the map is walked by ID.
    std::sort(withValue.begin(), withValue.end());
    std::vector<int> ids;
    for (const auto& entry : withValue) ids.push_back(entry.second);
    // Each group is turned round on its own, so records without a value stay last in both
    // directions. With equal keys for 2 and 5, a larger one for 3 and none for 7 and 14, ascending
    // is 2 5 3 7 14 and descending 3 5 2 14 7.
    if (direction) std::reverse(ids.begin(), ids.end());
    if (direction) std::reverse(without.begin(), without.end());
    ids.insert(ids.end(), without.begin(), without.end());
    return ids;
  }
  // For an ID that is not a member this returns the number of members, so callers check membership
  // first.
  int positionOf(int id, int direction) const {
    const std::vector<int> ids = order(direction);
    return int(std::find(ids.begin(), ids.end(), id) - ids.begin());
  }
  unsigned countWithValues() const {
    return unsigned(std::count_if(seeds.begin(), seeds.end(), [&](const auto& entry) { return valued(entry.second); }));
  }
};

typedef PtrReference<CCollectionSorting> tSorting;

// Table "Sorted" of a catalog of the given format version with records 1
// to 40 (seed = record ID), and a sort index in a temporary file of its own.
class CollectionSortingTest : public VleTableTest {
 protected:
  void SetUp() override {
    VleTableTest::SetUp();
    // The format is chosen before the table is defined and loaded, so a derived fixture has to set
    // `version` before it calls this SetUp.
    useVersion(version);
    defineSortedTable(master.get());
    loadTable("Sorted");
    for (int id = 1; id <= kRecords; ++id) {
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      // One seed feeds all six fields, so the same table serves every key kind. Records 7, 14, 21,
      // 28 and 35 have none of them.
      for (const unsigned field : {kName, kNumber, kDate, kReal, kLong, kColor}) putValue(record, field, id);
      ASSERT_EQ(1, table->addRecord(record, id, 0)) << takeError();
    }
    sortFile = newTestTempFile();
    CInterfacePtr<ITableBrowsing> own;
    CInterfacePtr<ITableBrowsingPrivate> part;
    ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&own)));
    ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITableBrowsingPrivate, reinterpret_cast<void**>(&part)));
    // The colour list that an open catalog's layout would give.
    browsing = std::make_unique<EnumListTable>(own, part, kColor, kColorOrder);
  }
  void TearDown() override {
    // The index goes before the table wrapper and the file it was built with, and the table
    // follows in the base's TearDown, so each object is let go before what it was built on.
    sorting = nullptr;
    browsing.reset();
    sortFile.reset();
    VleTableTest::TearDown();
  }

  // The caller gets a borrowed pointer: it must not release it, nor use it after `file` is gone.
  static ITempFile* interfaceOf(const tTestTempFile& file) {
    CInterfacePtr<ITempFile> temp;
    EXPECT_EQ(kcomSuccess, file->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
    return temp;  // the temporary file holds its own reference
  }

  // A new sort index of `field` built over `ids`, and the model of it.
  Model build(unsigned field, const std::vector<int>& ids) {
    // newObject hands back a reference that belongs to the caller. The holder takes one of its own
    // first, and only then is this one released; the other way round the index could be destroyed
    // in between.
    CCollectionSorting* made = nullptr;
    EXPECT_EQ(1, CCollectionSorting::newObject(interfaceOf(sortFile), field, &made));
    sorting = made;
    made->Release();
    return rebuild(field, ids);
  }
  // Sorts the index that is already there over another set of IDs, which replaces the earlier
  // members, and returns a fresh model for the new set.
  Model rebuild(unsigned field, const std::vector<int>& ids) {
    EXPECT_EQ(1, sorting->sortIDs(browsing.get(), sortedList(ids))) << takeError();
    tSortIndexType type{};
    EXPECT_EQ(1, table->getSortIndexType(field, &type));
    Model model{field, type, browsing->enumOrder, {}};
    // The seed equals the ID as in SetUp, so the model starts from what the table really holds.
    for (const int id : ids) model.seeds[id] = id;
    return model;
  }
  static std::vector<int> idsAt(CCollectionSorting* from, int start, int count) {
    // At least one element, so that data() points to real memory for a count of 0. No record has
    // the ID -1, so a slot that was counted but not filled shows up in the comparison.
    std::vector<int> ids(size_t(std::max(count, 1)), -1);
    int got = -1;
    EXPECT_EQ(1, from->getIDs(start, count, ids.data(), &got));
    // Cut to the number reported, so an answer that is too short differs from the expected list in
    // size.
    ids.resize(size_t(got));
    return ids;
  }
  // The whole order in both directions, and the count with values.
  static void expectOrder(CCollectionSorting* from, const Model& model) {
    // The loop ends with direction 1 and leaves the index descending. A caller that goes on in
    // another direction has to set it again.
    for (const int direction : {0, 1}) {
      ASSERT_EQ(1, from->setSortDirection(direction));
      EXPECT_EQ(model.order(direction), idsAt(from, 0, int(model.seeds.size()))) << "direction " << direction;
    }
    unsigned count = 0;
    ASSERT_EQ(1, from->countItemsWithValues(&count));
    EXPECT_EQ(model.countWithValues(), count);
  }

  unsigned version = 14;
  tTestTempFile sortFile;
  std::unique_ptr<EnumListTable> browsing;
  tSorting sorting;
};

// Every third record stays out of the collection.
std::vector<int> someRecords() {
  std::vector<int> ids;
  for (int id = 1; id <= kRecords; ++id) {
    // Leaves out 1, 4, 7 and so on up to 40, which keeps 26 records. Of these 14, 21 and 35 have
    // no value, so 23 have one.
    if (id % 3 != 1) ids.push_back(id);
  }
  return ids;
}

// (field, catalog version): version 12 keeps integers and 64-bit integers
// unsigned, version 14 signed.
class CollectionSortingKindsTest : public CollectionSortingTest,
                                   public testing::WithParamInterface<std::tuple<unsigned, unsigned>> {
 protected:
  void SetUp() override {
    // Has to come before the base's SetUp, which creates the catalog in this version.
    version = std::get<1>(GetParam());
    CollectionSortingTest::SetUp();
  }
  unsigned field() const { return std::get<0>(GetParam()); }
};

TEST_P(CollectionSortingKindsTest, EveryRangeInBothDirectionsFollowsTheModel) {
  const Model model = build(field(), someRecords());
  const int n = int(model.seeds.size());
  for (const int direction : {0, 1}) {
    ASSERT_EQ(1, sorting->setSortDirection(direction));
    const std::vector<int> expected = model.order(direction);
    for (int from = 0; from < n; ++from) {
      for (const int count : {1, 4, n - from}) {
        // With 26 members a start of 24 and a count of 4 read 2 records. A start of 22 and a count
        // of 4 read across the border between the 23 records with a value and those without.
        const int take = std::min(count, n - from);
        EXPECT_EQ(std::vector<int>(expected.begin() + from, expected.begin() + from + take),
                  idsAt(sorting, from, take))
            << "direction " << direction << " from " << from << " count " << take;
      }
    }
  }
  expectOrder(sorting, model);
}

// One change of the collection: record `id` gets seed `seed` (0: it leaves).
struct Change {
  const char* what;
  int id;
  int seed;
};
// The entries build on each other, so their order matters: record 3 gets seed 10 and goes back to
// seed 3 in the last step. IDs above 40 are not in the table; their values come only from the
// records handed to the index.
const Change kChanges[] = {
    {"added with a value", 50, 50},     {"added without a value", 51, 49}, {"removed with a value", 2, 0},
    {"removed without a value", 21, 0}, {"value changed", 3, 10},          {"value unchanged", 5, 5},
    {"value gained", 14, 15},           {"value lost", 6, 28},             {"still without a value", 35, 42},
    {"changed to the first value", 8, 25}, {"added at the end", 52, 53},   {"value changed back", 3, 3},
};

TEST_P(CollectionSortingKindsTest, ReportedPositionsAgreeWithTheModelInBothDirections) {
  for (const int direction : {0, 1}) {
    Model model = build(field(), someRecords());
    ASSERT_EQ(1, sorting->setSortDirection(direction));
    for (const Change& change : kChanges) {
      SCOPED_TRACE(std::string(change.what) + (direction ? " descending" : " ascending"));
      const bool member = model.seeds.count(change.id) > 0;
      // Asked before the change, since a removed record has no place in the new model.
      const int before = member ? model.positionOf(change.id, direction) : -1;
      Model after = model;
      if (change.seed) {
        after.seeds[change.id] = change.seed;
      } else {
        after.seeds.erase(change.id);
      }
      // -2 is no possible position, so an output that the index leaves unwritten fails the
      // comparison.
      int oldPosition = -2, newPosition = -2;
      if (!member) {
        ASSERT_EQ(1, sorting->addRecord(change.id, recordOf(field(), change.seed), &newPosition)) << takeError();
        EXPECT_EQ(after.positionOf(change.id, direction), newPosition);
      } else if (!change.seed) {
        // The old record is built from the model's current seed and not from the ID, because it
        // has to carry the value under which the index filed the record last.
        ASSERT_EQ(1, sorting->removeRecord(change.id, recordOf(field(), model.seeds[change.id]), &oldPosition));
        EXPECT_EQ(before, oldPosition);
      } else {
        // For a signed number index, ascending, record 3 going from seed 3 to seed 10 changes from
        // -4 to 2. It leaves position 2, behind 11 and 33, and arrives at 15, just before record
        // 32 with the same value.
        ASSERT_EQ(1, sorting->updateRecord(change.id, recordOf(field(), model.seeds[change.id]),
                                           recordOf(field(), change.seed), &oldPosition, &newPosition));
        EXPECT_EQ(before, oldPosition);
        EXPECT_EQ(after.positionOf(change.id, direction), newPosition);
      }
      model = after;
      expectOrder(sorting, model);
      // expectOrder left the index descending, so the direction of this round is restored for the
      // next change.
      ASSERT_EQ(1, sorting->setSortDirection(direction));
    }
  }
}

TEST_P(CollectionSortingKindsTest, ACloneInAnotherFileKeepsOrderAndCounts) {
  const Model model = build(field(), someRecords());
  // Set before cloning: the copy is first read without a direction call, so the clone has to have
  // taken the direction over.
  ASSERT_EQ(1, sorting->setSortDirection(1));
  tTestTempFile other = newTestTempFile();
  CCollectionSorting* made = nullptr;
  ASSERT_EQ(1, sorting->clone(interfaceOf(other), &made)) << takeError();
  tSorting copy(made);
  made->Release();
  EXPECT_EQ(model.order(1), idsAt(copy, 0, int(model.seeds.size())));
  expectOrder(copy, model);
  // The copy goes its own way.
  int position = -1;
  // If the two shared their stored keys, record 60 would now turn up in the original too, which is
  // compared with the unchanged model.
  ASSERT_EQ(1, copy->addRecord(60, recordOf(field(), 60), &position));
  expectOrder(sorting, model);
  copy = nullptr;
}

INSTANTIATE_TEST_SUITE_P(KeyKinds, CollectionSortingKindsTest,
                         testing::Combine(testing::Values(kName, kNumber, kDate, kReal, kLong, kColor),
                                          testing::Values(12u, 14u)));

TEST_F(CollectionSortingTest, RecordsOfAValueTheListLostHaveNoValueAndARebuildDescribesOnlyTheNewIDs) {
  browsing->enumOrder = {4, 2, 1};  // 3 is gone
  // Colour 3 belongs to the seeds divisible by 4, so 8, 12, 20, 24, 32 and 36 join 14, 21 and 35
  // at the end.
  Model model = build(kColor, someRecords());
  expectOrder(sorting, model);
  // 4 and 13 were not in the first build. The order is now 2 6 for colour 4, 3 11 for colour 2, 5
  // 9 13 for colour 1, and then 4 and 7 without a value.
  const std::vector<int> fewer = {2, 3, 4, 5, 6, 7, 9, 11, 13};
  model = rebuild(kColor, fewer);
  expectOrder(sorting, model);
  // Records of the lost value come and go among those without a value.
  int position = -1;
  ASSERT_EQ(1, sorting->setSortDirection(0));
  // Seven records have a value and 4 and 7 follow them, so 44 lands at position 9.
  ASSERT_EQ(1, sorting->addRecord(44, recordOf(kColor, 44), &position));  // colour 3
  model.seeds[44] = 44;
  EXPECT_EQ(model.positionOf(44, 0), position);
  expectOrder(sorting, model);
}

tAnyIndexKey integerKey(int value) {
  tAnyIndexKey key{};
  key.keyType = kAnyIndexKeySigned32;
  // The key field is unsigned and takes the bits as they are, -5 as 0xFFFFFFFB; keyType tells the
  // reader that they are signed.
  key.integerKey = u32(value);
  return key;
}

// A search for an integer value: the state, the record found and the next
// value (for state 1).
struct SearchCase {
  int value;
  tItemStateInIndex state;
  int recordID;
  int nextValue;
};
void expectFound(CCollectionSorting* sorting, const SearchCase& c) {
  SCOPED_TRACE(c.value);
  tItemStateInIndex state{};
  int recordID = 0;
  tAnyIndexKey next{};
  ASSERT_EQ(1, sorting->findItemByValue(integerKey(c.value), &state, &recordID, CXString(), &next));
  EXPECT_EQ(c.state, state);
  // After all values there is no record to name, and a next value is looked at only for the
  // greater state, so the other outputs are left unchecked.
  if (c.state != kItemStateAfterAll) {
    EXPECT_EQ(c.recordID, recordID);
  }
  if (c.state == kItemStateGreater) {
    EXPECT_EQ(u32(c.nextValue), next.integerKey);
  }
}

TEST_F(CollectionSortingTest, AValueSearchTellsEqualGreaterAndAfterAll) {
  build(kNumber, someRecords());
  // Numbers run from -5 (records 11, 22, 33) to 5; 0 first belongs to 15
  // (record 4 is not in the collection).
  const SearchCase cases[] = {{-5, kItemStateEqual, 11, 0},
                              {-6, kItemStateGreater, 11, -5},
                              {0, kItemStateEqual, 15, 0},
                              {6, kItemStateAfterAll, 0, 0}};
  // -6 lies below the smallest value, so the answer is the record and the value that follow. 6
  // lies above the largest, where nothing follows.
  for (const SearchCase& c : cases) expectFound(sorting, c);
}

TEST_F(CollectionSortingTest, ATextSearchFindsTheFirstRecordOfTheText) {
  build(kName, someRecords());
  tItemStateInIndex state{};
  int recordID = 0;
  tAnyIndexKey next{};
  // A text search passes the text as CXString and leaves the key empty; the integer searches do it
  // the other way round.
  ASSERT_EQ(1, sorting->findItemByValue(tAnyIndexKey{}, &state, &recordID, CXString("bravo"), &next));
  EXPECT_EQ(kItemStateEqual, state);
  EXPECT_EQ(3, recordID);
  // "c" is only the beginning of a stored word. That does not count as equal: the search reports
  // the next word after it.
  ASSERT_EQ(1, sorting->findItemByValue(tAnyIndexKey{}, &state, &recordID, CXString("c"), &next));
  EXPECT_EQ(kItemStateGreater, state);
  EXPECT_EQ(9, recordID);  // the first "charlie" of the collection
  EXPECT_EQ(u32(kAnyIndexKeyString), next.keyType);
  EXPECT_GT(next.stringKey.length, 0u);
  ASSERT_EQ(1, sorting->findItemByValue(tAnyIndexKey{}, &state, &recordID, CXString("zulu"), &next));
  EXPECT_EQ(kItemStateAfterAll, state);
}

TEST_F(CollectionSortingTest, AnEnumerationSearchTriesTheFollowingValuesInListOrder) {
  browsing->enumOrder = {4, 7, 1, 3, 8, 2, 9};  // 7, 8 and 9 have no records
  build(kColor, someRecords());
  // Colour of seed s: kColors[s % 4]; colour 4 first at record 2, 1 at 5.
  const SearchCase cases[] = {{4, kItemStateEqual, 2, 0},
                        {7, kItemStateGreater, 5, 1},
                        {8, kItemStateGreater, 3, 2},
                        {9, kItemStateAfterAll, 0, 0},
                        {5, kItemStateAfterAll, 0, 0}};
  // Greater means later in the list here, not a larger number: 7 leads to 1 and 8 to 2. After 9 no
  // value follows, and 5 is not in the list at all; both end as after all.
  for (const SearchCase& c : cases) expectFound(sorting, c);
}

TEST_F(CollectionSortingTest, TheEnumerationIteratorYieldsEachValuesBlockInListOrder) {
  const Model model = build(kColor, someRecords());
  CInterfacePtr<IIndexIterator> iterator;
  ASSERT_EQ(1, sorting->indexIterator(&iterator)) << takeError();
  std::vector<int> ids, values;
  int more = 0;
  while (iterator->hasNext(&more) == kcomSuccess && more) {
    tAnyIndexKey key{};
    int id = 0;
    ASSERT_EQ(kcomSuccess, iterator->next(&key, &id));
    EXPECT_EQ(u32(kAnyIndexKeySigned32), key.keyType);
    ids.push_back(id);
    // The key holds the value ID and not the place in the list, so the first pairs are colour 4
    // with the records 2, 6 and 18.
    values.push_back(int(key.integerKey));
  }
  std::vector<int> expected = model.order(0);
  // The iterator passes over records without a value. The model puts them last, so cutting its
  // order at the count leaves what the iterator should yield.
  expected.resize(model.countWithValues());
  EXPECT_EQ(expected, ids);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(colorOf(ids[i]), values[i]);
  tAnyIndexKey key{};
  int id = 0;
  EXPECT_NE(kcomSuccess, iterator->next(&key, &id));
}

TEST_F(CollectionSortingTest, TheSpecialFieldsFollowTheCollectionsList) {
  for (const unsigned field : {CCollectionSorting::kRecordIDField, CCollectionSorting::kCatalogNameField}) {
    const std::vector<int> ids = {4, 9, 17, 30};
    CInterfacePtr<IIDList> list = sortedList(ids);
    CCollectionSorting* made = nullptr;
    ASSERT_EQ(1, CCollectionSorting::newObject(interfaceOf(sortFile), field, &made));
    sorting = made;
    made->Release();
    ASSERT_EQ(1, sorting->sortIDs(browsing.get(), list));
    EXPECT_EQ(ids, idsAt(sorting, 0, 4));
    ASSERT_EQ(1, sorting->setSortDirection(1));
    // Descending the list is 30 17 9 4, and two records from position 1 are 17 and 9.
    EXPECT_EQ(std::vector<int>({17, 9}), idsAt(sorting, 1, 2));
    // The collection has already added the record to its list.
    int present = 0, index = -1;
    // The position comes from the list, so the list must have 12 before the index is told. In 4 9
    // 12 17 30 it stands in the middle, at position 2 in either direction.
    ASSERT_EQ(kcomSuccess, list->addID(12, &present, &index));
    int position = -1;
    ASSERT_EQ(1, sorting->addRecord(12, recordOf(kNumber, 12), &position));
    EXPECT_EQ(2, position);
    unsigned count = 0;
    ASSERT_EQ(1, sorting->countItemsWithValues(&count));
    EXPECT_EQ(5u, count);
    CInterfacePtr<IIndexIterator> iterator;
    ASSERT_EQ(1, sorting->indexIterator(&iterator));
    // The call succeeds and yields no iterator, so a caller has to test the pointer and not just
    // the result.
    EXPECT_FALSE(iterator);
  }
}

TEST_F(CollectionSortingTest, BadBuildsFailWithTheirErrors) {
  for (const int type : {7, 9}) {
    browsing->reportedType = type;
    CCollectionSorting* made = nullptr;
    ASSERT_EQ(1, CCollectionSorting::newObject(interfaceOf(sortFile), kNumber, &made));
    sorting = made;
    made->Release();
    EXPECT_EQ(0, sorting->sortIDs(browsing.get(), sortedList({1, 2})));
    EXPECT_EQ(unsigned(kdbeErrNoSortIndex), takeError()) << type;
    CInterfacePtr<IIndexIterator> iterator;
    // A failed build leaves nothing to walk or to copy, so the iterator and the clone report the
    // same error as the build.
    EXPECT_EQ(0, sorting->indexIterator(&iterator));
    EXPECT_EQ(unsigned(kdbeErrNoSortIndex), takeError());
    EXPECT_EQ(0, sorting->clone(interfaceOf(sortFile), &made));
    EXPECT_EQ(unsigned(kdbeErrNoSortIndex), takeError());
  }
  // Goes on with the index of the last round. The refused type is taken back, which leaves the
  // private interface as the reason for the failure.
  browsing->reportedType = 0;
  browsing->withPrivate = 0;
  EXPECT_EQ(0, sorting->sortIDs(browsing.get(), sortedList({1, 2})));
  EXPECT_EQ(unsigned(kdbeErrNoInterface), takeError());
}

TEST_F(CollectionSortingTest, AfterResetABuildFailsAsTheTemporaryFileIsGone) {
  build(kReal, someRecords());
  // The fixture still holds the temporary file, so the failures below come from the index having
  // given up its file and not from the file being destroyed.
  sorting->reset();
  EXPECT_EQ(0, sorting->sortIDs(browsing.get(), sortedList({1, 2})));
  EXPECT_EQ(unsigned(kdbeErrTempFileGone), takeError());
  CInterfacePtr<ITempFile> file;
  EXPECT_EQ(0, sorting->checkConsistency(&file, nullptr));
  EXPECT_EQ(unsigned(kdbeErrTempFileGone), takeError());
}

}  // namespace
