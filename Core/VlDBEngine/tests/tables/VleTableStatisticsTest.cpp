// Field statistics of a record table (VleTable.h) on a real catalog: value
// ranges, value buckets, top words, daily and category counts of
// "AssetRecords" against brute-force counts of the records' values, with
// and without a selection of records, and the tables and fields that have
// no statistics.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CPrefs.h"
#include "schema/CategoryRecordTestSupport.h"
#include "FourCharCode.h"
#include "IDListTestSupport.h"
#include "ItemFieldStatistics.h"
#include "PrefsTestSupport.h"
#include "TestStrings.h"
#include "tables/QueryTestSupport.h"
#include "tables/RecordTableTestSupport.h"

namespace {

// The numbers from 21 to 28 are the fields that defineTable creates. The three constants near the
// top of the 32-bit range address values that it creates no field for: the record's ID, the
// catalog's name and the record's categories.
constexpr unsigned kWords = 21;
constexpr unsigned kName = 22;
constexpr unsigned kNumber = 23;
constexpr unsigned kReal = 24;
constexpr unsigned kLong = 25;
constexpr unsigned kAdded = 26;
constexpr unsigned kPlain = 27;
constexpr unsigned kColor = 28;
constexpr unsigned kRecordID = 0xFFFFFFFE;
constexpr unsigned kCatalogName = 0xFFFFFFFB;
constexpr unsigned kCategoriesField = 0xFFFFFFFF;
// Flags for setSimpleIndexing, which defineTable uses beside a plain 1 for a sort index. The kind
// of index decides what a field can answer: top values come from the word index, and asking a
// field with a sort index for them fails.
constexpr unsigned kWordIndex = 4;
constexpr unsigned kContainIndex = 2;
constexpr int kRecords = 30;
constexpr unsigned kDay0 = 1700006400;  // a midnight, UTC
const char* const kNames[] = {"apple", "apricot", "banana", "blueberry", "cherry"};

// The values of record `id`; every sixth record has none. In index order
// the words count 5, 3, 3, 7 and 7.
bool hasValues(int id) { return id % 6 != 0; }
// Words follow the ID, so each one covers a run of records. "e" spans records 22 to 30, nine in
// all, of which 24 and 30 have no values, and that leaves the 7 named above.
std::string wordOf(int id) { return id <= 5 ? "a" : id <= 9 ? "b" : id <= 13 ? "c" : id <= 21 ? "d" : "e"; }
// The five names take turns by ID. Each belongs to 5 of the 25 records with values, and to 2 of
// the 10 even records with values.
std::string nameOf(int id) { return kNames[id % 5]; }
// Since 7 and 13 share no factor, any 13 consecutive IDs give each number from -6 to 6 once.
// Record 13 gives 91 % 13 - 6 = -6 and record 11 gives 77 % 13 - 6 = 6.
int numberOf(int id) { return (id * 7) % 13 - 6; }
// Multiples of a quarter are exact in binary floating point, so the tests can compare them for
// equality.
double realOf(int id) { return id * 0.25; }
// Steps of 2^35 do not fit into 32 bits, so a value cut to its lower half would become 0 and miss
// its bucket. Records with values have id % 6 from 1 to 5, which gives -2 to 2 steps.
long long longOf(int id) { return (id % 6 - 3) * (1LL << 35); }
// Value -1 for records 1 to 9, then 4 and 7 in turn.
int colorOf(int id) { return id <= 9 ? -1 : id % 2 ? 4 : 7; }
// Record 1 at the last second of the first day, record 2 at the first
// second of the second; the others spread over four days.
unsigned addedOf(int id) {
  // Records 1 and 2 are one second apart on either side of a midnight, so a boundary that is off
  // by one second puts one of them into the wrong day.
  if (id == 1) return kDay0 + 86399;
  if (id == 2) return kDay0 + 86400;
  // The offset within the day is at most 30 * 100 = 3000 seconds, so it does not carry a record
  // into the next day.
  return kDay0 + unsigned(id % 4) * 86400 + unsigned(id) * 100;
}
// Records 1 to 10 in category 5, the even ones also in 9.
std::vector<int> categoriesOf(int id) {
  std::vector<int> out;
  // Categories do not depend on hasValues: record 6 has no field values but is in categories 5 and
  // 9. It therefore counts in the category statistics and not in those of a field.
  if (id <= 10) out.push_back(5);
  if (id <= 10 && id % 2 == 0) out.push_back(9);
  return out;
}

// The brute-force side of the comparisons: it tries every ID from 1 to 30 and returns the matches
// in rising order. A null `among` means no selection; otherwise an ID must also be in that list.
std::vector<int> recordsWhere(const std::function<bool(int)>& test, const std::vector<int>* among = nullptr) {
  std::vector<int> out;
  for (int id = 1; id <= kRecords; ++id) {
    if (test(id) && (!among || std::count(among->begin(), among->end(), id))) out.push_back(id);
  }
  return out;
}

// Both bounds belong to the bucket, so numericBucket(0, 0) counts the records that hold exactly 0.
// The count is left as the entry's constructor sets it, and the tests rely on it starting at 0.
tItemFieldStatisticsEntry numericBucket(long long low, long long high) {
  tItemFieldStatisticsEntry entry;
  entry.numericMinimum.integer = low;
  entry.numericMaximum.integer = high;
  return entry;
}
// For real fields the bounds go into the `real` member. Which member is read depends on the
// field's type, so a real field needs this helper and not numericBucket.
tItemFieldStatisticsEntry realBucket(double low, double high) {
  tItemFieldStatisticsEntry entry;
  entry.numericMinimum.real = low;
  entry.numericMaximum.real = high;
  return entry;
}
// The same entry type carries text bounds in members of their own. `top` also passes such an
// entry, there as the limits of the words to consider and not as a bucket to count.
tItemFieldStatisticsEntry textBucket(const char* low, const char* high) {
  tItemFieldStatisticsEntry entry;
  entry.textMinimum = low;
  entry.textMaximum = high;
  return entry;
}

// "AssetRecords" of a catalog of format version 14 with its categories
// index, a word-indexed text, a sort-indexed text, 32-bit, real, 64-bit and
// date fields with sort indexes, an integer without index and a string
// enumeration counted through its content index, holding records 1 to 30
// added through the table.
class VleTableStatisticsTest : public RecordTableTest {
 protected:
  // The base fixture leaves a table open, which is closed before loadTable puts "AssetRecords" in
  // its place. The fields and index flags are defined before the load, so the loaded table has its
  // indexes before the first record is added.
  void SetUp() override {
    RecordTableTest::SetUp();
    defineTable("AssetRecords");
    ASSERT_EQ(1, table->close());
    loadTable("AssetRecords");
    for (int id = 1; id <= kRecords; ++id) addRecord(table.get(), id);
  }
  // Only writes definitions into the master table and loads nothing. The name is a parameter
  // because one test defines the same fields under another table name, to show that the name alone
  // decides whether there are statistics.
  void defineTable(const char* name) {
    ASSERT_EQ(1, master->createTableEntry(name, 1));
    ASSERT_EQ(1, master->setSimpleIndexing(name, kCategoriesField, 1));
    // The second number is the field type, and it has to agree with the put call in addRecord: 0
    // for text, 2 for integer, 3 for real, 9 for 64-bit and 4 for date.
    const std::vector<std::pair<unsigned, u32>> fields = {{kWords, 0}, {kName, 0}, {kNumber, 2}, {kReal, 3},
                                                          {kLong, 9},  {kAdded, 4}, {kPlain, 2}};
    for (const auto& [field, type] : fields) {
      ASSERT_EQ(1, master->createField(name, field, CXString(("F" + std::to_string(field)).c_str()),
                                       tFieldType{type, ""}));
      // kPlain has the same type as kNumber but no index, so the two differ in just the thing that
      // the statistics depend on.
      if (field != kPlain) {
        ASSERT_EQ(1, master->setSimpleIndexing(name, field, field == kWords ? kWordIndex : 1));
      }
    }
    // A string enumeration counted through its content index.
    ASSERT_EQ(1, master->createField(name, kColor, "Color", tFieldType{7, "Colors"}));
    CInterfacePtr<IPack> properties = newRecordPack();
    ASSERT_EQ(kcomSuccess, properties->putLong("fVlI"_4cc, 7));
    ASSERT_EQ(1, master->setFieldAdditionalProperties(name, kColor, properties)) << takeError();
    ASSERT_EQ(1, master->setSimpleIndexing(name, kColor, kContainIndex));
  }
  // The record's number is also its ID, so the expected values can be worked out again from the ID
  // alone. Records without values are still added, with their categories, and so count wherever no
  // field value is asked for.
  static void addRecord(CVleTable* to, int id) {
    CInterfacePtr<IRecord> record = recordWithCategories(categoriesOf(id));
    if (hasValues(id)) {
      record->putString(kWords, CXString(wordOf(id).c_str()));
      record->putString(kName, CXString(nameOf(id).c_str()));
      record->putInteger(kNumber, numberOf(id));
      record->putReal(kReal, realOf(id));
      // The value is handed over unsigned; negative ones keep their bits in the conversion and are
      // expected back as negative numbers, as -2 * 2^35 in the range test.
      record->putLongInteger(kLong, static_cast<unsigned long long>(longOf(id)));
      record->putDate(kAdded, addedOf(id));
      record->putInteger(kPlain, id);
      record->putStringEnum(kColor, colorOf(id));
    }
    ASSERT_EQ(1, to->addRecord(record, id, 0)) << takeError();
  }
  unsigned range(unsigned field, IIDList* ids, tItemFieldStatisticsEntry* entry) {
    // Starts at 99, a count that 30 records cannot reach, so a call that succeeds without writing
    // the count is told apart from one that counted 0.
    unsigned count = 99;
    EXPECT_EQ(1, table->getRecordFieldValueRange(field, nullptr, nullptr, ids, &count, entry)) << takeError();
    return count;
  }
  // Adds to the counts already in `entries` and does not reset them. A caller that passes the same
  // buckets again gets the sum of both calls; the firstTextFound and lastTextFound texts can be
  // read from the entries afterwards.
  std::vector<unsigned> bucketCounts(unsigned field, IIDList* ids, std::vector<tItemFieldStatisticsEntry>& entries) {
    EXPECT_EQ(1, table->addRecordFieldStatistics(field, nullptr, nullptr, ids, entries.data(), unsigned(entries.size())))
        << takeError();
    std::vector<unsigned> counts;
    for (const tItemFieldStatisticsEntry& entry : entries) counts.push_back(entry.itemCount);
    return counts;
  }
  std::vector<std::pair<std::string, unsigned>> top(unsigned field, unsigned n, const char* low, const char* high) {
    // The bounds travel in a single entry, and the words found come back in a list of their own.
    // Each result has its word in textMinimum and its number of records in itemCount.
    tItemFieldStatisticsEntry bounds = textBucket(low, high);
    CStdVector<tItemFieldStatisticsEntry> entries;
    EXPECT_EQ(1, table->addTopRecordFieldStatistics(field, nullptr, nullptr, nullptr, n, &bounds, &entries))
        << takeError();
    std::vector<std::pair<std::string, unsigned>> out;
    for (unsigned i = 0; i < entries.size(); ++i) {
      tItemFieldStatisticsEntry entry;
      entries.get(i, &entry);
      EXPECT_EQ(0u, entry.flag);
      out.emplace_back(utf8Of(entry.textMinimum), entry.itemCount);
    }
    return out;
  }
};

// Also holds 6, 12, 18, 24 and 30, which have no values. So the selection has 15 records, of which
// 10 count for a field, and the two numbers cannot be mistaken for each other.
const std::vector<int> kEvens = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};

TEST_F(VleTableStatisticsTest, ValueRangesAreTheIndexesFirstAndLastKeysAndTheirEntryCounts) {
  for (const std::vector<int>* among : {static_cast<const std::vector<int>*>(nullptr), &kEvens}) {
    SCOPED_TRACE(among ? "evens" : "all");
    CInterfacePtr<IIDList> ids = among ? sortedList(*among) : CInterfacePtr<IIDList>();
    // Gives 25 records without a selection and 10 with the even ones.
    const std::vector<int> valued = recordsWhere(hasValues, among);
    tItemFieldStatisticsEntry entry;
    // Ranges cover the whole index; the count is the selection's.
    EXPECT_EQ(valued.size(), range(kNumber, ids, &entry));
    EXPECT_EQ(-6, entry.numericMinimum.integer);
    // The even records show that the range ignores the selection: 6 is held by record 11 alone,
    // because record 24, which would also get it, has no values. The maximum stays 6 all the same.
    EXPECT_EQ(6, entry.numericMaximum.integer);
    EXPECT_EQ(valued.size(), range(kReal, ids, &entry));
    EXPECT_EQ(0.25, entry.numericMinimum.real);
    // Record 29 gives 7.25. Record 30 would give 7.5 but has no values, so it must not appear as
    // the maximum.
    EXPECT_EQ(realOf(29), entry.numericMaximum.real);
    EXPECT_EQ(valued.size(), range(kLong, ids, &entry));
    EXPECT_EQ(-2 * (1LL << 35), entry.numericMinimum.integer);
    EXPECT_EQ(2 * (1LL << 35), entry.numericMaximum.integer);
    EXPECT_EQ(valued.size(), range(kName, ids, &entry));
    EXPECT_EQ("apple", utf8Of(entry.textMinimum));
    EXPECT_EQ("cherry", utf8Of(entry.textMaximum));
    // The word index comes before the sort index.
    EXPECT_EQ(valued.size(), range(kWords, ids, &entry));
    EXPECT_EQ("a", utf8Of(entry.textMinimum));
    EXPECT_EQ("e", utf8Of(entry.textMaximum));
    // A counted string enumeration: its smallest and largest value, and the
    // size of its largest group of records.
    std::map<int, unsigned> groups;
    // Over all records the groups are 8 for -1, 10 for 4 and 7 for 7, so 10 is expected. Among the
    // even ones they are 3 for -1 and 7 for 7, so 7 is expected.
    for (const int id : valued) ++groups[colorOf(id)];
    unsigned largest = 0;
    for (const auto& [value, size] : groups) largest = std::max(largest, size);
    EXPECT_EQ(largest, range(kColor, ids, &entry));
    EXPECT_EQ(-1, entry.numericMinimum.integer);
    EXPECT_EQ(7, entry.numericMaximum.integer);
    // The record ID from the records or the list.
    EXPECT_EQ(among ? among->size() : unsigned(kRecords), range(kRecordID, ids, &entry));
    EXPECT_EQ(among ? 2 : 1, entry.numericMinimum.integer);
    EXPECT_EQ(30, entry.numericMaximum.integer);
  }
}

TEST_F(VleTableStatisticsTest, FieldsAndTablesWithoutStatisticsLeaveTheEntryAlone) {
  // 17 and 18 are marks, not bounds: they must still be there after a call that finds no
  // statistics.
  tItemFieldStatisticsEntry entry = numericBucket(17, 18);
  // For a field without index in a table that has statistics the count is written, as 0, while the
  // entry keeps its marks.
  EXPECT_EQ(0u, range(kPlain, nullptr, &entry));
  EXPECT_EQ(17, entry.numericMinimum.integer);
  std::vector<tItemFieldStatisticsEntry> buckets = {numericBucket(0, 100)};
  EXPECT_EQ(std::vector<unsigned>{0}, bucketCounts(kPlain, nullptr, buckets));

  // Another table answers nothing, and succeeds.
  ASSERT_EQ(1, table->close());
  defineTable("Photos2");
  loadTable("Photos2");
  for (int id = 1; id <= 3; ++id) addRecord(table.get(), id);
  unsigned count = 99;
  EXPECT_EQ(1, table->getRecordFieldValueRange(kNumber, nullptr, nullptr, nullptr, &count, &entry)) << takeError();
  // Here even the count stays untouched at 99, whereas the unindexed field above had its count set
  // to 0.
  EXPECT_EQ(99u, count);
  EXPECT_EQ(17, entry.numericMinimum.integer);
  EXPECT_EQ(std::vector<unsigned>{0}, bucketCounts(kNumber, nullptr, buckets));
  EXPECT_EQ((std::vector<std::pair<std::string, unsigned>>{}), top(kWords, 3, "a", "z"));
  unsigned categoryCounts[1] = {99};
  int all[1] = {0};
  // The category counts differ from the calls above: for this table they return 0 and not 1.
  EXPECT_EQ(0, table->getCategoryStatistics(all, 1, 0, nullptr, nullptr, categoryCounts));
}

TEST_F(VleTableStatisticsTest, BucketsCountTheRecordsOfTheirValueRanges) {
  for (const std::vector<int>* among : {static_cast<const std::vector<int>*>(nullptr), &kEvens}) {
    SCOPED_TRACE(among ? "evens" : "all");
    CInterfacePtr<IIDList> ids = among ? sortedList(*among) : CInterfacePtr<IIDList>();
    // Every expectation leaves out the records without values, so the lambdas need to test only
    // the value itself.
    auto expected = [&](const std::function<bool(int)>& inBucket) {
      return unsigned(recordsWhere([&](int id) { return hasValues(id) && inBucket(id); }, among).size());
    };

    // The third bucket reaches far beyond the largest number, 6, and the fourth lies wholly above
    // it, so a bound need not be a key of the index.
    std::vector<tItemFieldStatisticsEntry> numbers = {numericBucket(-6, -1), numericBucket(0, 0),
                                                      numericBucket(1, 100), numericBucket(7, 9)};
    EXPECT_EQ((std::vector<unsigned>{expected([](int id) { return numberOf(id) < 0; }),
                                     expected([](int id) { return numberOf(id) == 0; }),
                                     expected([](int id) { return numberOf(id) > 0; }), 0u}),
              bucketCounts(kNumber, ids, numbers));
    // Counts add up over calls.
    EXPECT_EQ(2 * expected([](int id) { return numberOf(id) == 0; }), bucketCounts(kNumber, ids, numbers)[1]);

    // Record 8 holds exactly 2.0 and record 9 holds 2.25, so the first bucket tests an included
    // upper bound and the second a lower bound between two keys. Over all records they count 7 and
    // 18, together the 25 with values.
    std::vector<tItemFieldStatisticsEntry> reals = {realBucket(0, 2.0), realBucket(2.1, 10)};
    EXPECT_EQ((std::vector<unsigned>{expected([](int id) { return realOf(id) <= 2.0; }),
                                     expected([](int id) { return realOf(id) >= 2.1; })}),
              bucketCounts(kReal, ids, reals));

    // The upper bound 2^36 equals the largest stored value, 2 * 2^35, so it has to be included for
    // the second bucket to be complete.
    std::vector<tItemFieldStatisticsEntry> longs = {numericBucket(-3 * (1LL << 35), -1), numericBucket(0, 1LL << 36)};
    EXPECT_EQ((std::vector<unsigned>{expected([](int id) { return longOf(id) < 0; }),
                                     expected([](int id) { return longOf(id) >= 0; })}),
              bucketCounts(kLong, ids, longs));

    // A text bucket holds the keys from its minimum to its maximum when the
    // first of them begins with the minimum.
    std::vector<tItemFieldStatisticsEntry> texts = {textBucket("ap", "apz"), textBucket("b", "bz"),
                                                    textBucket("ax", "c"), textBucket("cherry", "cherry")};
    auto named = [&](std::initializer_list<const char*> names) {
      return expected([&](int id) { return std::count(names.begin(), names.end(), nameOf(id)) > 0; });
    };
    EXPECT_EQ((std::vector<unsigned>{named({"apple", "apricot"}), named({"banana", "blueberry"}), 0u,
                                     named({"cherry"})}),
              bucketCounts(kName, ids, texts));
    EXPECT_EQ("apple", utf8Of(texts[0].firstTextFound));
    EXPECT_EQ("apricot", utf8Of(texts[0].lastTextFound));
    EXPECT_EQ("banana", utf8Of(texts[1].firstTextFound));
    EXPECT_EQ("blueberry", utf8Of(texts[1].lastTextFound));
    // A bucket that matches no key reports no first text either.
    EXPECT_EQ("", utf8Of(texts[2].firstTextFound));
  }
}

TEST_F(VleTableStatisticsTest, RecordIDBucketsCountTheIDsInsideTheirBounds) {
  // Bounds that fall between the IDs of the records or of the list count
  // only the IDs inside them.
  const std::vector<int> deleted = {7, 13, 14};
  for (const int id : deleted) ASSERT_EQ(1, table->deleteRecord(id)) << takeError();
  auto kept = [&](int id) { return std::count(deleted.begin(), deleted.end(), id) == 0; };
  const std::vector<std::pair<long long, long long>> bounds = {{3, 7},   {0, 2},   {29, 100}, {13, 13},
                                                               {12, 15}, {40, 50}, {8, 8}};
  for (const std::vector<int>* among : {static_cast<const std::vector<int>*>(nullptr), &kEvens}) {
    SCOPED_TRACE(among ? "evens" : "all");
    std::vector<tItemFieldStatisticsEntry> buckets;
    std::vector<unsigned> expected;
    for (const auto& [low, high] : bounds) {
      buckets.push_back(numericBucket(low, high));
      expected.push_back(unsigned(
          recordsWhere([&](int id) { return id >= low && id <= high && (among || kept(id)); }, among).size()));
    }
    EXPECT_EQ(expected, bucketCounts(kRecordID, among ? sortedList(*among) : CInterfacePtr<IIDList>(), buckets));
  }
}

TEST_F(VleTableStatisticsTest, TheCatalogNameBucketCountsEveryRecord) {
  std::vector<tItemFieldStatisticsEntry> buckets = {textBucket("Test Catalog", ""), textBucket("Other", "")};
  EXPECT_EQ((std::vector<unsigned>{kRecords, 0}), bucketCounts(kCatalogName, nullptr, buckets));
  // The buckets are used a second time without a reset, so the three records of the list are added
  // to the 30 counted before, which makes 33.
  EXPECT_EQ((std::vector<unsigned>{kRecords + 3, 0}), bucketCounts(kCatalogName, sortedList({1, 2, 3}), buckets));
  EXPECT_EQ((std::vector<std::pair<std::string, unsigned>>{{"Test Catalog", kRecords}}), top(kCatalogName, 5, "", ""));
}

TEST_F(VleTableStatisticsTest, TopValuesKeepTheMostFrequentWordsAndTheFirstOfEqualCounts) {
  typedef std::vector<std::pair<std::string, unsigned>> tTop;
  // The results come in the order of the index and not by frequency: "a" with 5 stands before "d"
  // with 7, and "b" and "c" with 3 each are dropped.
  EXPECT_EQ((tTop{{"a", 5}, {"d", 7}}), top(kWords, 2, "a", "d"));
  // "b" and "c" compete for the second place with 3 records each, and the one that comes first in
  // the index keeps it.
  EXPECT_EQ((tTop{{"a", 5}, {"b", 3}}), top(kWords, 2, "a", "c"));
  EXPECT_EQ((tTop{{"a", 5}, {"b", 3}, {"c", 3}, {"d", 7}, {"e", 7}}), top(kWords, 9, "", "z"));
  // An equal count does not displace the word met first.
  EXPECT_EQ((tTop{{"d", 7}}), top(kWords, 1, "", "z"));
  // Asking for no words, or for a range that holds none, is a success with an empty list and not
  // an error.
  EXPECT_EQ((tTop{}), top(kWords, 0, "", "z"));
  EXPECT_EQ((tTop{}), top(kWords, 3, "x", "z"));

  // Only a word index has top values.
  tItemFieldStatisticsEntry bounds = textBucket("", "z");
  CStdVector<tItemFieldStatisticsEntry> entries;
  EXPECT_EQ(0, table->addTopRecordFieldStatistics(kName, nullptr, nullptr, nullptr, 3, &bounds, &entries));
  EXPECT_EQ(8030u, takeError());
}

TEST_F(VleTableStatisticsTest, DailyCountsSplitTheRecordsAtMidnight) {
  // Six days are asked for while the records cover four, so the last two must be set to 0 and not
  // left at 99.
  std::vector<unsigned> counts(6, 99);
  ASSERT_EQ(1, table->getDailyStatistics(kAdded, kDay0, counts.data(), unsigned(counts.size()))) << takeError();
  std::vector<unsigned> expected(6, 0);
  // Integer division of the seconds since the first midnight gives the day. Record 1 gives 86399 /
  // 86400 = 0 and record 2 gives 1; in all the days hold 6, 8, 4, 7, 0 and 0 records.
  for (const int id : recordsWhere(hasValues)) ++expected[(addedOf(id) - kDay0) / 86400];
  EXPECT_EQ(expected, counts);

  // A field without sort index counts nothing.
  ASSERT_EQ(1, table->getDailyStatistics(kPlain, kDay0, counts.data(), unsigned(counts.size()))) << takeError();
  EXPECT_EQ(std::vector<unsigned>(6, 0), counts);
}

TEST_F(VleTableStatisticsTest, CategoryCountsWithoutQueriesAreTheAssignments) {
  // Category 0 stands for every record, with or without a category, hence 30. Category 6 has no
  // record assigned and must be set to 0.
  std::vector<int> categories = {0, 5, 9, 6};
  std::vector<unsigned> counts(categories.size(), 99);
  ASSERT_EQ(1, table->getCategoryStatistics(categories.data(), unsigned(categories.size()), 0, nullptr, nullptr,
                                           counts.data()))
      << takeError();
  EXPECT_EQ((std::vector<unsigned>{kRecords, 10, 5, 0}), counts);
}

// ---- Over queries

// A query on "AssetRecords" for the records whose integer `field` compares
// with `value` by `operation`.
CInterfacePtr<IQuery> integerQuery(unsigned field, tQueryFindOperation operation, int value) {
  CInterfacePtr<IQuery> query;
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  EXPECT_EQ(kcomSuccess, query->setTable("AssetRecords"));
  EXPECT_EQ(kcomSuccess, query->appendCondition_Options(kQueryOr, field, nullptr, operation, "Long"_4cc,
                                                        reinterpret_cast<unsigned char*>(&value), 4, 0));
  return query;
}
CInterfacePtr<IQuery> numberQuery(tQueryFindOperation operation, int value) {
  return integerQuery(kNumber, operation, value);
}

TEST_F(VleTableStatisticsTest, QueriesNarrowTheStatisticsToTheRecordsTheyFindWithAValue) {
  // Numbers below -2 or from 3 on, and the records of the list among them.
  CInterfacePtr<IQuery> low = numberQuery(kQueryFindLess, -2), high = numberQuery(kQueryFindGreaterOrEqual, 3);
  for (const std::vector<int>* among : {static_cast<const std::vector<int>*>(nullptr), &kEvens}) {
    SCOPED_TRACE(among ? "evens" : "all");
    CInterfacePtr<IIDList> ids = among ? sortedList(*among) : CInterfacePtr<IIDList>();
    auto selected = [&](const std::function<bool(int)>& test) {
      // The two queries of this test are merged: a record counts when either finds it. That makes
      // 14 of the 25 records with values, 8 from the low query and 6 from the high one, and 6
      // among the even records.
      return unsigned(recordsWhere(
                          [&](int id) { return hasValues(id) && (numberOf(id) < -2 || numberOf(id) >= 3) && test(id); },
                          among)
                          .size());
    };
    unsigned count = 0;
    tItemFieldStatisticsEntry entry;
    ASSERT_EQ(1, table->getRecordFieldValueRange(kReal, low, high, ids, &count, &entry)) << takeError();
    EXPECT_EQ(selected([](int) { return true; }), count);
    ASSERT_EQ(1, table->getRecordFieldValueRange(kReal, low, nullptr, ids, &count, &entry)) << takeError();
    EXPECT_EQ(unsigned(recordsWhere([](int id) { return hasValues(id) && numberOf(id) < -2; }, among).size()), count);
    // Records without a value in the field are left out of what the query
    // finds.
    CInterfacePtr<IQuery> firstIDs = integerQuery(kRecordID, kQueryFindLess, 20);
    ASSERT_EQ(1, table->getRecordFieldValueRange(kReal, firstIDs, nullptr, ids, &count, &entry)) << takeError();
    EXPECT_EQ(unsigned(recordsWhere([](int id) { return hasValues(id) && id < 20; }, among).size()), count);

    std::vector<tItemFieldStatisticsEntry> texts = {textBucket("ap", "apz"), textBucket("b", "bz")};
    ASSERT_EQ(1, table->addRecordFieldStatistics(kName, low, high, ids, texts.data(), unsigned(texts.size())))
        << takeError();
    EXPECT_EQ(selected([](int id) { return nameOf(id)[0] == 'a'; }), texts[0].itemCount);
    EXPECT_EQ(selected([](int id) { return nameOf(id)[0] == 'b'; }), texts[1].itemCount);

    // The top words are counted over all records.
    tItemFieldStatisticsEntry bounds = textBucket("", "z");
    CStdVector<tItemFieldStatisticsEntry> entries;
    ASSERT_EQ(1, table->addTopRecordFieldStatistics(kWords, low, high, ids, 1, &bounds, &entries)) << takeError();
    ASSERT_EQ(1u, entries.size());
    tItemFieldStatisticsEntry first;
    entries.get(0, &first);
    // "d" is held by 7 records, but only 15, 17, 19 and 20 of them are found by the queries. A
    // count of 7 shows that neither the queries nor the list narrow the words.
    EXPECT_EQ(7u, first.itemCount);
  }
}

// Category 9 lies below category 6.
class CategoriesBelow : public FakeCategories {
 public:
  tResultCode addAllKids(int id, unsigned char, CStdSet<int>* kids) override {
    // Adds to the set without clearing it, and leaves it alone for a category that has none below
    // it.
    if (id == 6) kids->add(9);
    return kcomSuccess;
  }
  // Every category is its own original, so no category is replaced by another in the counts.
  tResultCode getOriginalCategory(int id, int* original) override {
    *original = id;
    return kcomSuccess;
  }
};

constexpr char kIntersectSelections[] = "{F341BC21-C1E4-40a3-A957-63D7052A779B}";

TEST_F(VleTableStatisticsTest, CategoryCountsOverQueriesMergeOrIntersectTheirSelections) {
  PrefsRegistry registry;
  setProduct("StatisticsTest");
  CategoriesBelow tree;
  // The database holds a plain pointer to a tree that is local to this test, which is why it is
  // set back to null at the end, before the tree goes out of scope.
  database.categories = &tree;
  const std::vector<int> categories = {0, 5, 9, 6};
  auto countsOf = [&](unsigned options, IQuery* first, IQuery* second) {
    std::vector<unsigned> counts(categories.size(), 99);
    EXPECT_EQ(1, table->getCategoryStatistics(const_cast<int*>(categories.data()), unsigned(categories.size()), options,
                                              first, second, counts.data()))
        << takeError();
    return counts;
  };
  // The records of each category (and with `below` of those under it)
  // among the selected ones.
  auto expected = [&](bool below, const std::function<bool(int)>& selected) {
    std::vector<unsigned> out;
    for (const int category : categories) {
      out.push_back(unsigned(recordsWhere([&](int id) {
                               const std::vector<int> in = categoriesOf(id);
                               // Only category 6 has another below it, so `below` can change just
                               // the last of the four counts: a record in 9 then counts for 6 as
                               // well.
                               const bool under = below && category == 6 && std::count(in.begin(), in.end(), 9);
                               return selected(id) &&
                                      (category == 0 || under || std::count(in.begin(), in.end(), category));
                             }).size()));
    }
    return out;
  };
  auto all = [](int) { return true; };
  // Without queries the option bits call for the category condition.
  EXPECT_EQ((std::vector<unsigned>{kRecords, 10, 5, 0}), countsOf(0, nullptr, nullptr));
  // Option 4 includes the categories below: the five records of category 9 now count for 6 too,
  // while the other three numbers stay the same.
  EXPECT_EQ((std::vector<unsigned>{kRecords, 10, 5, 5}), countsOf(4, nullptr, nullptr));
  EXPECT_EQ(expected(true, all), countsOf(4, nullptr, nullptr));

  // The ranges overlap at -2 and -1 and together cover all numbers. Merged they find the 25
  // records with values; their intersection is records 8, 10, 21 and 23.
  CInterfacePtr<IQuery> low = numberQuery(kQueryFindLess, 0), high = numberQuery(kQueryFindGreater, -3);
  auto isLow = [](int id) { return hasValues(id) && numberOf(id) < 0; };
  auto isHigh = [](int id) { return hasValues(id) && numberOf(id) > -3; };
  EXPECT_EQ(expected(false, isLow), countsOf(0, low, nullptr));
  EXPECT_EQ(expected(false, isHigh), countsOf(0, nullptr, high));
  // Two selections are merged unless the setting asks for their
  // intersection.
  EXPECT_EQ(expected(false, [&](int id) { return isLow(id) || isHigh(id); }), countsOf(0, low, high));
  ASSERT_EQ(1, CPrefs().setPrefBool(kIntersectSelections, 1));
  // With the setting on, the four common records give 4, 2, 2 and 2: records 8 and 10 are in
  // categories 5 and 9, and through option 4 also count for 6. With option 0 the last count is 0.
  EXPECT_EQ(expected(true, [&](int id) { return isLow(id) && isHigh(id); }), countsOf(4, low, high));
  EXPECT_EQ(expected(false, [&](int id) { return isLow(id) && isHigh(id); }), countsOf(0, low, high));
  ASSERT_EQ(1, CPrefs().setPrefBool(kIntersectSelections, 0));
  database.categories = nullptr;
}

}  // namespace
