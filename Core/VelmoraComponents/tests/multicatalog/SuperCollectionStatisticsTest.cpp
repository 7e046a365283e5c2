// Field statistics of the multi-catalog collection over two real catalogs
// whose tables carry fields of every number kind: the field list, the
// request dispatch, the merged value range, the bucket counter and the
// integer, data-size, real-number and boolean buckets with their zoom.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CFieldDefinition.h"
#include "CLocaleDescriptor.h"
#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionTestSupport.h"
#include "uerErrors.h"
#include "uiuDateTime.h"

namespace {

// A field that the test adds to both catalogs' record tables, unless it
// is only for the first one.
struct tStatisticsTestField {
  // Both catalogs store this same GUID as the field's global ID, while each table hands out its
  // own numeric field ID. The GUID is therefore what lets the collection match a field across its
  // members.
  _GUID guid;
  // For string-list fields the name does double duty: it names the field and also the list that
  // holds its entries.
  const char* name;
  // Decides which put method statisticsCatalog uses for the field's values, and is sent as "Type"
  // in requests.
  unsigned type;
  // Stored with the field under "fVlI" and repeated in requests as "VInt". It separates fields of
  // the same storage type: Spread, Day and Clock are all 32-bit integers, yet get number, date and
  // time buckets.
  unsigned interpretation;
  // Passed to setIndexing as it stands. 0 skips indexing altogether, which keeps the field out of
  // the field list.
  unsigned indexing;
  // Becomes the value 0x800 under "fFlg". Such a field keeps its values in the records but counts
  // no items.
  bool suppressed;
  bool firstOnly;
};

// The indexing of the test fields, except Words, which uses 4, and Unindexed, which has none.
constexpr unsigned kSorted = 1;

// Holds 5 and 9 in the first catalog and 10, 15 and 20 in the second, so neither member alone has
// the whole range or the count of 5.
const tStatisticsTestField kSpread{{0x51A70001, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Spread", kFieldTypeInt32, 0, kSorted,
                                   false, false};
const tStatisticsTestField kSame{{0x51A70002, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Same", kFieldTypeInt32, 0, kSorted,
                                 false, false};
// Holds 120, 125 and 130: close together, so that a wide interval has to be zoomed before the
// values separate.
const tStatisticsTestField kNarrow{{0x51A70003, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Narrow", kFieldTypeInt64, 0,
                                   kSorted, false, false};
// Holds 5242880, 6291456 and 7340032 bytes, which are exactly 5, 6 and 7 times 1048576.
const tStatisticsTestField kSize{{0x51A70004, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Size", kFieldTypeInt64, 4, kSorted,
                                 false, false};
// One record in each catalog stores 0 here, so the expected count of 2 shows that a stored 0
// counts as a value.
const tStatisticsTestField kZeroSize{{0x51A70005, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Zero size", kFieldTypeInt32, 4,
                                     kSorted, false, false};
const tStatisticsTestField kDpi{{0x51A70006, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Dpi", kFieldTypeReal, 2, kSorted,
                                false, false};
const tStatisticsTestField kPlainReal{{0x51A70007, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Plain real", kFieldTypeReal, 0,
                                      kSorted, false, false};
const tStatisticsTestField kFlag{{0x51A70008, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Flag", kFieldTypeBoolean, 0, kSorted,
                                 false, false};
// Holds 4 and 6, so a count of 0 for it comes from the suppression and not from missing values.
const tStatisticsTestField kHidden{{0x51A70009, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Hidden", kFieldTypeInt32, 0,
                                   kSorted, true, false};
const tStatisticsTestField kUnindexed{{0x51A7000A, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Unindexed", kFieldTypeInt32, 0,
                                      0, false, false};
// Only rows of the first catalog may use this field, because the second table never gets an ID for
// it.
const tStatisticsTestField kFirstOnly{{0x51A7000B, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Alone", kFieldTypeInt32, 0,
                                      kSorted, false, true};
const tStatisticsTestField kAdded{{0x51A7000C, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Added", kFieldTypeDate, 0, kSorted,
                                  false, false};
// Holds a year alone, a year with a month, and a full date, all within 1998.
const tStatisticsTestField kDay{{0x51A7000D, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Day", kFieldTypeInt32, 5, kSorted,
                                false, false};
// 1890 and 2010 are 120 years apart, enough to make the answer start with centuries.
const tStatisticsTestField kEra{{0x51A7000E, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Era", kFieldTypeInt32, 5, kSorted,
                                false, false};
const tStatisticsTestField kClock{{0x51A7000F, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Clock", kFieldTypeInt32, 6, kSorted,
                                  false, false};
const tStatisticsTestField kShift{{0x51A70010, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Shift", kFieldTypeInt32, 6, kSorted,
                                  false, false};
// The two values differ by 250 milliseconds only, which forces the narrowing down to single
// values.
const tStatisticsTestField kInstant{{0x51A70011, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Instant", kFieldTypeInt32, 6,
                                    kSorted, false, false};
const tStatisticsTestField kWords{{0x51A70012, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Words", kFieldTypeString, 0, 4, false,
                                  false};
// String-list fields keep their entries in a list named as the field.
const tStatisticsTestField kColors{{0x51A70013, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Colors", kFieldTypeStringEnum, 0,
                                   kSorted, false, false};
const tStatisticsTestField kStars{{0x51A70014, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, "Stars", kFieldTypeStringEnum, 9,
                                  kSorted, false, false};
// The addresses of these objects are the keys by which statisticsCatalog finds field IDs. A new
// test field has to be listed here before a row can use it.
const tStatisticsTestField* const kFields[] = {&kSpread, &kSame,   &kNarrow, &kSize,  &kZeroSize, &kDpi,
                                               &kPlainReal, &kFlag, &kHidden, &kUnindexed, &kFirstOnly, &kAdded,
                                               &kDay,  &kEra,   &kClock,  &kShift, &kInstant, &kWords,
                                               &kColors, &kStars};
// The language under which the list entries are stored; requests ask for labels with the locale
// "en".
constexpr unsigned kEnglish = 1;

// Seconds since 1970 UTC of a UTC calendar time.
double utc(int year, int month, int day, int hour = 0, int minute = 0) {
  // Zeroing the structure leaves the seconds at 0 and daylight saving off, as neither is set
  // below.
  std::tm time{};
  // std::tm counts years from 1900 and months from 0, so July 2001 becomes 101 and 6.
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  // timegm reads the fields as UTC, so the expected bounds don't depend on the time zone of the
  // machine, as they would with mktime.
  return double(timegm(&time));
}

// Packs a calendar date into the integer form that date-only fields store. Month 0 or day 0 marks
// that part as unknown, as in dateOnly(1998, 5, 0) for some day in May 1998. The result is a
// double so that it fits tValue, and a double holds each 32-bit value exactly.
double dateOnly(int year, unsigned month, unsigned day) {
  unsigned value = 0;
  uiuMakeDateOnly(year, month, day, &value);
  return value;
}

// The counterpart of dateOnly for a time of day, down to milliseconds.
double timeOnly(int hour, int minute, int second = 0, int millisecond = 0) {
  unsigned value = 0;
  uiuMakeTimeOnly(hour, minute, second, millisecond, &value);
  return value;
}
// No table has a field with this GUID; it stands for an unknown field in requests.
const _GUID kNoSuchField{0x51A700FF, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};

// A number, or a text for a text field.
struct tValue {
  // Both constructors are implicit so that a row can be written as plain pairs such as {&kSpread,
  // 5} or {&kWords, "red"}.
  tValue(double value) : number(value) {}
  tValue(const char* value) : text(value) {}
  double number = 0;
  // Stays null for numbers. The pointer is not owned; the rows pass string literals, which outlive
  // them.
  const char* text = nullptr;
};

using tRow = std::vector<std::pair<const tStatisticsTestField*, tValue>>;

// One bucket of an answer.
struct tBucket {
  std::string label;
  int items = 0;
  // Nonzero when the bucket can be drilled into further.
  int flag = 0;
  // Filled for integer bounds only; buckets with text bounds leave both at 0.
  long long min = 0, max = 0;
  double realMin = 0, realMax = 0;
  // -1 means that the answer carried no level, which sets it apart from level 0, the one of
  // centuries.
  int level = -1;
};

std::string utf8(const CXString& text) { return text.getUTF8String(); }

// `real`: the bounds are doubles.
std::vector<tBucket> bucketsOf(const CStdPtrVector<IPack*>& packs, bool real = false) {
  // Unpacks the answer in its given order, so comparisons of the resulting vectors also check the
  // sorting. Failures are recorded with EXPECT, since ASSERT can't be used in a function that
  // returns a value.
  std::vector<tBucket> buckets;
  for (unsigned i = 0; i < packs.size(); ++i) {
    CInterfacePtr<IPack> pack;
    EXPECT_TRUE(packs.get(i, &pack));
    tBucket bucket;
    CXString label;
    // The label, the item count and the flag are required of each bucket; the integer bounds and
    // the level are not.
    EXPECT_EQ(kcomSuccess, pack->getString("dStr"_4cc, &label));
    bucket.label = utf8(label);
    EXPECT_EQ(kcomSuccess, pack->getLong("nItm"_4cc, &bucket.items));
    EXPECT_EQ(kcomSuccess, pack->getLong("Flag"_4cc, &bucket.flag));
    // Integer bounds travel as unsigned 64-bit values. Casting back to signed below reverses the
    // cast in intervalRequest, so negative bounds would survive the round trip.
    unsigned long long min = 0, max = 0;
    if (real) {
      EXPECT_EQ(kcomSuccess, pack->getDouble("minV"_4cc, &bucket.realMin));
      EXPECT_EQ(kcomSuccess, pack->getDouble("maxV"_4cc, &bucket.realMax));
    } else if (succeeded(pack->getUInt64("minV"_4cc, &min)) && succeeded(pack->getUInt64("maxV"_4cc, &max))) {
      bucket.min = static_cast<long long>(min);
      bucket.max = static_cast<long long>(max);
    }
    // The result is ignored on purpose: the most frequent values come without a level and must
    // keep the -1.
    pack->getLong("Levl"_4cc, &bucket.level);
    buckets.push_back(bucket);
  }
  return buckets;
}

// Keeps the order of the buckets, so a test that compares the labels checks their order too.
std::vector<std::string> labelsOf(const std::vector<tBucket>& buckets) {
  std::vector<std::string> labels;
  for (const tBucket& bucket : buckets) labels.push_back(bucket.label);
  return labels;
}

std::vector<int> countsOf(const std::vector<tBucket>& buckets) {
  std::vector<int> counts;
  for (const tBucket& bucket : buckets) counts.push_back(bucket.items);
  return counts;
}

// Builds the smallest complete request: field, type, interpretation and locale, with no interval,
// level or number of top values. The type is a separate argument so that a test can ask for a kind
// that differs from the field's own.
CInterfacePtr<IPack> requestFor(const _GUID& field, unsigned type, unsigned interpretation) {
  CInterfacePtr<IPack> request;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
  EXPECT_EQ(kcomSuccess, request->putGUID("GUID"_4cc, field));
  EXPECT_EQ(kcomSuccess, request->putLong("Type"_4cc, int(type)));
  EXPECT_EQ(kcomSuccess, request->putLong("VInt"_4cc, int(interpretation)));
  EXPECT_EQ(kcomSuccess, request->putString("Locl"_4cc, CXString("en")));
  return request;
}

CInterfacePtr<IPack> requestFor(const tStatisticsTestField& field) {
  return requestFor(field.guid, field.type, field.interpretation);
}

// Adds an interval whose ends both belong to it: 10 to 19 finds 10, and 1 to 1 on the flag finds
// the records that are true. The bounds of an answered bucket can be passed in directly to drill
// into it.
CInterfacePtr<IPack> intervalRequest(const tStatisticsTestField& field, long long min, long long max) {
  CInterfacePtr<IPack> request = requestFor(field);
  EXPECT_EQ(kcomSuccess, request->putUInt64("minV"_4cc, static_cast<unsigned long long>(min)));
  EXPECT_EQ(kcomSuccess, request->putUInt64("maxV"_4cc, static_cast<unsigned long long>(max)));
  return request;
}

// Gives each test two filled catalogs and one collection over both. The rows are shared by all
// tests, so a changed value can move the expected counts, ranges and bucket steps of several of
// them.
class SuperCollectionStatisticsTest : public SuperCollectionTest {
 protected:
  void SetUp() override {
    SuperCollectionTest::SetUp();
    // Each inner list is one record, and a field that it doesn't name is not put into that record.
    // The item counts rest on this: Spread occurs in two of the five records here, and in three of
    // the second catalog's four.
    first = statisticsCatalog("First.vkf", {{{&kSpread, 5}, {&kSame, 7}, {&kNarrow, 120}, {&kSize, 5242880},
                                             {&kZeroSize, 0}, {&kDpi, 3.2}, {&kPlainReal, 300}, {&kFlag, 1},
                                             {&kHidden, 4}, {&kUnindexed, 3}, {&kFirstOnly, 8}},
                                            {{&kSpread, 9}, {&kSame, 7}, {&kNarrow, 125}, {&kDpi, 50}, {&kFlag, 0},
                                             {&kAdded, utc(1998, 3, 10, 12)}, {&kDay, dateOnly(1998, 0, 0)},
                                             {&kEra, dateOnly(1890, 1, 1)}, {&kClock, timeOnly(8, 15)},
                                             {&kShift, timeOnly(10, 5)}, {&kInstant, timeOnly(12, 0)},
                                             {&kWords, "red"}},
                                            {{&kFirstOnly, 9}, {&kAdded, utc(2001, 7, 4, 9)},
                                             {&kDay, dateOnly(1998, 5, 0)}, {&kClock, timeOnly(20, 30)},
                                             {&kShift, timeOnly(17, 40)}, {&kInstant, timeOnly(12, 0, 0, 250)},
                                             {&kWords, "red"}},
                                            {{&kAdded, utc(2001, 7, 20, 23)}, {&kDay, dateOnly(1998, 5, 17)},
                                             {&kWords, "blue"}},
                                            {{&kWords, "green"}, {&kColors, 2}, {&kStars, 3}}},
                              true);
    // The values are chosen to need merging. Spread continues above the first catalog's 9, Dpi
    // adds the maximum 870, and Clock's 12:00 falls between the first catalog's 8:15 and 20:30.
    second = statisticsCatalog("Second.vkf", {{{&kSpread, 10}, {&kSame, 7}, {&kNarrow, 130}, {&kSize, 6291456},
                                               {&kDpi, 870}, {&kPlainReal, 300}, {&kFlag, 1}, {&kHidden, 6}},
                                              {{&kSpread, 15}, {&kSize, 7340032}, {&kAdded, utc(2003, 1, 1, 0, 30)},
                                               {&kEra, dateOnly(2010, 6, 1)}, {&kClock, timeOnly(12, 0)},
                                               {&kWords, "red"}},
                                              {{&kSpread, 20}, {&kZeroSize, 0}, {&kWords, "blue"}},
                                              {{&kWords, "red"}, {&kColors, 3}, {&kStars, 1}}},
                               false);
    // The collection is made after both catalogs are filled, so its members already have their
    // fields and records when they are added.
    super = newSuperHere();
    addAll(super, first);
    addAll(super, second);
  }

  // A catalog whose record table has the test's fields (the first-only
  // field when `isFirst`) and holds the rows.
  tCatalog statisticsCatalog(const std::string& file, const std::vector<tRow>& rows, bool isFirst) {
    // The catalog starts without rows; its fields and records are added below through the engine's
    // table.
    tCatalog made = newCatalog(file, {});
    // The ASSERT macros return from the enclosing function and need it to be void. Inside this
    // lambda a failed one ends only the lambda, and the function still returns the catalog it has.
    outsideSession([&] {
      CInterfacePtr<ITable> table = engineTableOf(made.client);
      CInterfacePtr<IFieldProperties> properties;
      CInterfacePtr<ITableServer> indexing;
      ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
      ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_ITableServer, reinterpret_cast<void**>(&indexing)));
      // Maps each field description to its ID in this table. The IDs belong to one catalog, so the
      // map is built anew for each.
      std::map<const tStatisticsTestField*, unsigned> ids;
      for (const tStatisticsTestField* field : kFields) {
        if (field->firstOnly && !isFirst) continue;
        unsigned id = 0;
        // The table chooses the number, so the same field may have different IDs in the two
        // catalogs.
        ASSERT_EQ(kcomSuccess, table->makeNewFieldID(&id));
        // Only string-list fields need a list, which is created and filled before the field whose
        // type names it.
        const bool listed = field->type == kFieldTypeStringEnum;
        if (listed) {
          // The second catalog's colours know one entry more.
          CInterfacePtr<IStringListTable> list;
          ASSERT_EQ(kcomSuccess, engineOf(made.client)->createStringListTable(CXString(field->name), &list))
              << takeError();
          // Entry numbers are given explicitly because records store the number and not the text:
          // a Colors value of 2 means Blue.
          std::vector<std::pair<int, const char*>> entries = {{1, "Red"}, {2, "Blue"}};
          if (field == &kStars) entries = {{1, "1 star"}, {2, "2 stars"}, {3, "3 stars"}};
          // Amber, entry 3, exists in the second catalog only. A label for it can therefore come
          // from no other member's list.
          if (field == &kColors && !isFirst) entries.emplace_back(3, "Amber");
          for (const auto& [entry, name] : entries) {
            const CXString text(name);
            ASSERT_EQ(kcomSuccess, list->appendEntryGivenID(kEnglish, &text, entry)) << takeError();
          }
        }
        // The second part of the field type names the string list; the other types pass an empty
        // name.
        ASSERT_EQ(kcomSuccess, table->createField(id, CXString(field->name),
                                                  tFieldType{field->type, CXString(listed ? field->name : "")}))
            << takeError();
        // This ties the table's own ID to the shared GUID, without which requests by GUID could
        // not find the field here.
        ASSERT_EQ(kcomSuccess, properties->setGlobalID(id, field->guid));
        CInterfacePtr<IPack> additional;
        ASSERT_EQ(kcomSuccess, createRecPackInstance(&additional));
        ASSERT_EQ(kcomSuccess, additional->putLong("fVlI"_4cc, int(field->interpretation)));
        // The flags are written for suppressed fields only; the others have no "fFlg" value at
        // all.
        if (field->suppressed) {
          ASSERT_EQ(kcomSuccess, additional->putLong("fFlg"_4cc, 0x800));
        }
        ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, additional));
        // The index is set up while the table is still without the test's rows, so the records
        // below are added to fields that are already indexed.
        if (field->indexing) {
          ASSERT_EQ(kcomSuccess, table->setIndexing(id, field->indexing)) << takeError();
          ASSERT_EQ(kcomSuccess, indexing->rebuildFieldIndex(id, 1, nullptr, 0)) << takeError();
        }
        // Entered last, after the field is complete; the rows below look their fields up here.
        ids[field] = id;
      }
      for (const tRow& row : rows) {
        CInterfacePtr<IRecord> record;
        ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
        for (const auto& [field, given] : row) {
          // at() throws for a field that this table lacks, such as Alone in the second catalog,
          // where operator[] would quietly give ID 0.
          const unsigned id = ids.at(field);
          const double value = given.number;
          // The number was carried as a double, and each type needs its own put method so that the
          // record stores it in the field's real type.
          switch (field->type) {
            case kFieldTypeString:
              ASSERT_EQ(kcomSuccess, record->putString(id, CXString(given.text)));
              break;
            case kFieldTypeReal:
              ASSERT_EQ(kcomSuccess, record->putReal(id, value));
              break;
            case kFieldTypeInt64:
              ASSERT_EQ(kcomSuccess, record->putLongInteger(id, static_cast<unsigned long long>(value)));
              break;
            case kFieldTypeBoolean:
              ASSERT_EQ(kcomSuccess, record->putBool(id, value != 0));
              break;
            case kFieldTypeDate:
              ASSERT_EQ(kcomSuccess, record->putDate(id, unsigned(value)));
              break;
            case kFieldTypeStringEnum:
              ASSERT_EQ(kcomSuccess, record->putStringEnum(id, int(value)));
              break;
            default:
              // Covers the 32-bit integers, among them the packed values of the date-only and
              // time-only fields.
              ASSERT_EQ(kcomSuccess, record->putInteger(id, int(value)));
          }
        }
        int id = 0;
        ASSERT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
        // One ID per row is kept; the catalog-name test compares the bucket counts with the size
        // of this list.
        made.records.push_back(id);
      }
    });
    return made;
  }

  // Sends the request and unpacks the answer, through the fixture's collection unless another one
  // is given. It expects success, so a test of a failing request has to call
  // getItemFieldStatistics itself.
  std::vector<tBucket> answerTo(IPack* request, bool real = false, ISuperCollectionClient* asked = nullptr) {
    CStdPtrVector<IPack*> results;
    // The cast gives both branches of the conditional the same raw pointer type, since super is a
    // smart pointer and asked is not.
    EXPECT_EQ(kcomSuccess, (asked ? asked : static_cast<ISuperCollectionClient*>(super))->getItemFieldStatistics(request, &results)) << takeError();
    return bucketsOf(results, real);
  }

  // Reaches the implementation behind the interface, for tests that call its inner steps directly:
  // the merged range, and the counting into buckets that the test prepared.
  CSuperCollectionLocal& object() { return *objectOf(super); }

  tCatalog first, second;
  CInterfacePtr<ISuperCollectionClient> super;
};

TEST_F(SuperCollectionStatisticsTest, FieldListHoldsCountableFieldsOnceWithItemsOfAllMembersByName) {
  // The request mixes three countable fields with a suppressed, an unindexed and an unknown one,
  // so the answer must be shorter than the question.
  CStdSet<_GUID> asked;
  for (const _GUID& guid :
       {kSpread.guid, kDpi.guid, kHidden.guid, kUnindexed.guid, kFirstOnly.guid, kNoSuchField}) {
    asked.add(guid);
  }
  CStdPtrVector<IPack*> results;
  ASSERT_EQ(kcomSuccess, super->getItemFieldsWithStatistics(asked, CXString("en"), &results)) << takeError();
  // The suppressed, the unindexed and the unknown field are left out.
  const std::vector<std::pair<std::string, int>> expected = {{"Alone", 2}, {"Dpi", 3}, {"Spread", 5}};
  // Has to stop the test on a mismatch, because the loop uses the same index for expected and
  // results.
  ASSERT_EQ(expected.size(), results.size());
  for (unsigned i = 0; i < results.size(); ++i) {
    CInterfacePtr<IPack> pack;
    ASSERT_TRUE(results.get(i, &pack));
    CXString name, locale;
    // The start values of flag and level differ from the expected 1 and 0, so a value that was
    // never written can't pass.
    int items = 0, flag = 0, level = -1, type = -1;
    EXPECT_EQ(kcomSuccess, pack->getString("dStr"_4cc, &name));
    EXPECT_EQ(kcomSuccess, pack->getLong("nItm"_4cc, &items));
    EXPECT_EQ(kcomSuccess, pack->getLong("Flag"_4cc, &flag));
    EXPECT_EQ(kcomSuccess, pack->getLong("Levl"_4cc, &level));
    EXPECT_EQ(kcomSuccess, pack->getLong("Type"_4cc, &type));
    EXPECT_EQ(kcomSuccess, pack->getString("Locl"_4cc, &locale));
    // Counts are sums over the members: Alone has 2 + 0 items, Dpi 2 + 1 and Spread 2 + 3. The
    // order is by name and not by GUID.
    EXPECT_EQ(expected[i], std::make_pair(utf8(name), items));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(0, level);
    EXPECT_EQ("en", utf8(locale));
  }
  // Every field of the table when none is named: the test's countable
  // fields are among them, the suppressed one is not.
  ASSERT_EQ(kcomSuccess, super->getItemFieldsWithStatistics(CStdSet<_GUID>(), CXString("en"), &results));
  // Only the names are compared here, and only for being present, so further fields in the table
  // don't disturb the test.
  std::vector<std::string> names;
  for (unsigned i = 0; i < results.size(); ++i) {
    CInterfacePtr<IPack> pack;
    ASSERT_TRUE(results.get(i, &pack));
    CXString name;
    pack->getString("dStr"_4cc, &name);
    names.push_back(utf8(name));
  }
  for (const char* name : {"Alone", "Dpi", "Flag", "Narrow", "Plain real", "Same", "Size", "Spread", "Zero size"}) {
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;
  }
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "Hidden"));
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "Unindexed"));
}

TEST_F(SuperCollectionStatisticsTest, MergedRangeSpansEveryMember) {
  unsigned type = 0, interpretation = 0, items = 0;
  tItemFieldStatisticsEntry range;
  // Dpi holds 3.2 and 50 in the first catalog and 870 in the second, so the minimum and the
  // maximum come from different members.
  ASSERT_EQ(1, object().prepareItemFieldStatistics(kDpi.guid, &type, &interpretation, nullptr, &items, &range));
  EXPECT_EQ(kFieldTypeReal, type);
  EXPECT_EQ(2u, interpretation);
  EXPECT_EQ(3u, items);
  EXPECT_DOUBLE_EQ(3.2, range.numericMinimum.real);
  EXPECT_DOUBLE_EQ(870, range.numericMaximum.real);
  // Outputs that the caller doesn't want may be null, as the type and the interpretation are here.
  ASSERT_EQ(1, object().prepareItemFieldStatistics(kSpread.guid, nullptr, nullptr, nullptr, &items, &range));
  EXPECT_EQ(5u, items);
  // Integer fields give their bounds in the integer part of the entry, real fields in the real
  // part, as above.
  EXPECT_EQ(5, range.numericMinimum.integer);
  EXPECT_EQ(20, range.numericMaximum.integer);
  // A suppressed field counts nowhere.
  ASSERT_EQ(1, object().prepareItemFieldStatistics(kHidden.guid, nullptr, nullptr, nullptr, &items, nullptr));
  // items still held 5 from the call before, so the 0 was written by this call. A suppressed field
  // is thus a success with no items and not an error.
  EXPECT_EQ(0u, items);
}

struct tIntegerCase {
  const char* name;
  const tStatisticsTestField* field;
  // When false, min and max are ignored and the request carries no interval.
  bool interval;
  long long min, max;
  std::vector<std::string> labels;
  std::vector<int> counts;
  // The flag expected of every bucket in the case; one case has one step width, so its buckets
  // agree.
  int expandable;
};

TEST_F(SuperCollectionStatisticsTest, IntegerBucketsZoomUntilTheItemsSpread) {
  // Spread runs from 5 to 20, which gives steps of 10. The outer buckets are cut to the values
  // found, hence 5...9 and the single 20, while the middle one stays 10...19. Drilling into
  // 10...19 goes on to steps of 1, where only 10 and 15 hold items; empty buckets are left out and
  // nothing remains to expand.
  const tIntegerCase cases[] = {
      {"spread without interval", &kSpread, false, 0, 0, {"5...9", "10...19", "20"}, {2, 2, 1}, 1},
      {"drilled into 10...19", &kSpread, true, 10, 19, {"10", "15"}, {1, 1}, 0},
      {"one value", &kSame, false, 0, 0, {"7"}, {3}, 0},
      // The first pass puts everything into 100...199, which is split.
      {"narrow values in a wide interval", &kNarrow, true, 0, 999, {"120...129", "130...139"}, {2, 1}, 1},
      // Without interval the buckets end at the largest value.
      {"64-bit without interval", &kNarrow, false, 0, 0, {"120...129", "130"}, {2, 1}, 1},
      {"interval above the values", &kSpread, true, 100, 200, {}, {}, 0},
  };
  for (const tIntegerCase& c : cases) {
    // Names the case in failure messages, since all cases share the checks below.
    SCOPED_TRACE(c.name);
    const std::vector<tBucket> buckets =
        answerTo(c.interval ? intervalRequest(*c.field, c.min, c.max) : requestFor(*c.field));
    EXPECT_EQ(c.labels, labelsOf(buckets));
    EXPECT_EQ(c.counts, countsOf(buckets));
    for (const tBucket& bucket : buckets) EXPECT_EQ(c.expandable, bucket.flag) << bucket.label;
  }
}

TEST_F(SuperCollectionStatisticsTest, DataSizeBucketsFallToTheStepThatSplitsTheValues) {
  // 5 MB to 7 MB: steps of 10 MB, then 1 MB, then 100 KB.
  const std::vector<tBucket> buckets = answerTo(requestFor(kSize));
  // Guards the indexing of the three expected entries below.
  ASSERT_EQ(3u, buckets.size());
  // With steps of 102400 bytes, 5242880 falls into step 51, which runs from 51 * 102400 = 5222400
  // to 5324799. The lower end stays on the step even though it lies below the smallest value. The
  // last bucket starts at 71 * 102400 = 7270400 and is cut at the largest value, 7340032, instead
  // of ending at 7372799.
  const std::vector<std::pair<long long, long long>> expected = {
      {5222400, 5324799}, {6246400, 6348799}, {7270400, 7340032}};
  CInterfacePtr<CLocaleDescriptor> english;
  ASSERT_EQ(1, CLocaleDescriptor::newObject(CXString("en"), &english));
  for (size_t i = 0; i < buckets.size(); ++i) {
    EXPECT_EQ(expected[i], std::make_pair(buckets[i].min, buckets[i].max));
    EXPECT_EQ(1, buckets[i].items);
    EXPECT_EQ(1, buckets[i].flag);
    CXString from, to;
    // The expected label is made with the library's own formatter, so the test checks how the two
    // bounds are joined and doesn't fix the format of a size.
    ASSERT_EQ(1, CStringUtils::formatDataSize(english, static_cast<unsigned long long>(expected[i].first), &from));
    ASSERT_EQ(1, CStringUtils::formatDataSize(english, static_cast<unsigned long long>(expected[i].second), &to));
    EXPECT_EQ(utf8(from) + "..." + utf8(to), buckets[i].label);
  }
  // Sizes that are all 0: one bucket of the formatted 0.
  const std::vector<tBucket> zero = answerTo(requestFor(kZeroSize));
  // Each catalog has one record with size 0. With a single value there is no range to show, so the
  // label has no "..." and the bucket can't be expanded.
  ASSERT_EQ(1u, zero.size());
  CXString nothing;
  ASSERT_EQ(1, CStringUtils::formatDataSize(english, 0ULL, &nothing));
  EXPECT_EQ(utf8(nothing), zero[0].label);
  EXPECT_EQ(2, zero[0].items);
  EXPECT_EQ(0, zero[0].flag);
}

TEST_F(SuperCollectionStatisticsTest, RealBucketsArePowersOfTenInTheirUnit) {
  // 3.2, 50 and 870: buckets of 1000 from 0, all in the first, which is
  // split into buckets of 100.
  const std::vector<tBucket> dpi = answerTo(requestFor(kDpi), true);
  // 3.2 and 50 share the first hundred and 870 lies in the ninth; the empty hundreds between them
  // are left out. The unit in the label comes from interpretation 2, and the plain real field
  // below has none.
  EXPECT_EQ((std::vector<std::string>{"0...100 dpi", "800...900 dpi"}), labelsOf(dpi));
  EXPECT_EQ((std::vector<int>{2, 1}), countsOf(dpi));
  ASSERT_EQ(2u, dpi.size());
  EXPECT_EQ(1, dpi[0].flag);
  EXPECT_DOUBLE_EQ(0, dpi[0].realMin);
  // The label says 100, but the upper bound is the largest double below it. A value of exactly 100
  // thus belongs to the next bucket alone, and the bounds can be sent back as an interval without
  // counting it twice.
  EXPECT_DOUBLE_EQ(std::nextafter(100.0, 0.0), dpi[0].realMax);
  EXPECT_DOUBLE_EQ(800, dpi[1].realMin);
  // Values that all equal 300: one bucket, which cannot be refined.
  const std::vector<tBucket> same = answerTo(requestFor(kPlainReal), true);
  // The bucket keeps its full width of 1000 around the value 300, because smaller steps could not
  // separate equal values.
  EXPECT_EQ((std::vector<std::string>{"0...1000"}), labelsOf(same));
  EXPECT_EQ((std::vector<int>{2}), countsOf(same));
  ASSERT_EQ(1u, same.size());
  EXPECT_EQ(0, same[0].flag);
}

TEST_F(SuperCollectionStatisticsTest, BooleanBucketsAreFalseThenTrue) {
  // The module's own collection, which reads the module's texts through
  // the string cache that the base library's start makes.
  ASSERT_EQ(1, xStringInit());
  CInterfacePtr<ISuperCollectionClient> modules = newSuper();
  addAll(modules, first);
  addAll(modules, second);
  // This answer comes from the collection made here and not from the fixture's, because its labels
  // are compared.
  std::vector<tBucket> both = answerTo(requestFor(kFlag), false, modules);
  ASSERT_EQ(2u, both.size());
  // One record is false and two are true, one of these in each catalog. The smaller value comes
  // first although fewer records have it.
  EXPECT_EQ(std::make_pair(0LL, 1), std::make_pair(both[0].min, both[0].items));
  EXPECT_EQ(std::make_pair(1LL, 2), std::make_pair(both[1].min, both[1].items));
  EXPECT_EQ("False", both[0].label);
  EXPECT_EQ("True", both[1].label);
  // An interval of 1 to 1 keeps the true bucket only. It goes to the fixture's collection, so just
  // the bound and the count are compared.
  const std::vector<tBucket> onlyTrue = answerTo(intervalRequest(kFlag, 1, 1));
  ASSERT_EQ(1u, onlyTrue.size());
  EXPECT_EQ(std::make_pair(1LL, 2), std::make_pair(onlyTrue[0].min, onlyTrue[0].items));
}

TEST_F(SuperCollectionStatisticsTest, RequestsCarryTheirLevelAndIntervalOnlyWithBothEnds) {
  struct tLevelCase {
    // False leaves "Levl" out of the request, which is a different case from sending level 0.
    bool hasLevel;
    int level;
    int expected;
  };
  // An answer is one level below its request: 3 gives 4 and 0 gives 1. A request without a level
  // is the top of the drill-down, and its buckets have level 0.
  for (const tLevelCase& c : {tLevelCase{true, 3, 4}, tLevelCase{true, 0, 1}, tLevelCase{false, 0, 0}}) {
    CInterfacePtr<IPack> request = requestFor(kSpread);
    if (c.hasLevel) {
      ASSERT_EQ(kcomSuccess, request->putLong("Levl"_4cc, c.level));
    }
    for (const tBucket& bucket : answerTo(request)) EXPECT_EQ(c.expected, bucket.level);
  }
  // A lower end alone is no interval: the whole range is answered.
  CInterfacePtr<IPack> lowerOnly = requestFor(kSpread);
  // If the lower end took effect by itself, the bucket 5...9 would be missing from the answer.
  ASSERT_EQ(kcomSuccess, lowerOnly->putUInt64("minV"_4cc, 10));
  EXPECT_EQ((std::vector<std::string>{"5...9", "10...19", "20"}), labelsOf(answerTo(lowerOnly)));
}

TEST_F(SuperCollectionStatisticsTest, DispatchRefusesTopValuesOfNumbersAndAnswersKindsWithoutStatisticsEmpty) {
  CInterfacePtr<IPack> top = requestFor(kSpread);
  // "TopI" asks for that many of the most frequent values, which is refused for a number field
  // such as Spread.
  ASSERT_EQ(kcomSuccess, top->putLong("TopI"_4cc, 5));
  CStdPtrVector<IPack*> results;
  // Takes any error left from earlier calls, so that the 43 read below belongs to the refused
  // request.
  takeError();
  EXPECT_EQ(kcomFailure, super->getItemFieldStatistics(top, &results));
  EXPECT_EQ(43u, takeError());
  // 0 top values means an ordinary bucket request, so the same pack now gives the three buckets of
  // Spread.
  ASSERT_EQ(kcomSuccess, top->putLong("TopI"_4cc, 0));
  EXPECT_EQ(3u, answerTo(top).size());
  struct tEmptyCase {
    unsigned type;
    unsigned interpretation;
  };
  // Each case names the field Spread but another type or interpretation, which shows that the
  // dispatch follows the request. Kinds without statistics are a success with an empty answer,
  // since answerTo expects success.
  for (const tEmptyCase& c : {tEmptyCase{kFieldTypeBinary, 0}, tEmptyCase{kFieldTypePicture, 0},
                              tEmptyCase{kFieldTypeAudio, 0}, tEmptyCase{kFieldTypeInt32, 2},
                              tEmptyCase{kFieldTypeReal, 5}, tEmptyCase{kFieldTypeInt64, 6}}) {
    // Packs both numbers into one trace value: type 3 with interpretation 2 would show as 302.
    SCOPED_TRACE(c.type * 100 + c.interpretation);
    EXPECT_TRUE(answerTo(requestFor(kSpread.guid, c.type, c.interpretation)).empty());
  }
  // A request without its field fails.
  CInterfacePtr<IPack> incomplete;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&incomplete));
  // The type alone is not enough: without "GUID" the request fails, unlike the empty successes
  // above.
  ASSERT_EQ(kcomSuccess, incomplete->putLong("Type"_4cc, 2));
  EXPECT_EQ(kcomFailure, super->getItemFieldStatistics(incomplete, &results));
}

TEST_F(SuperCollectionStatisticsTest, TextBucketsAreRelabelledFromTheValuesFoundInThem) {
  // The names go directly into the first catalog's table, so findAll has to run afterwards for the
  // collection to take the new records in.
  outsideSession([&] {
    CInterfacePtr<ITable> table = engineTableOf(first.client);
    for (const char* name : {"Apple", "Apricot", "BRIDGE"}) addAsset(table, name);
  });
  ASSERT_EQ(kcomSuccess, super->findAll());
  // Buckets A..., B... and C...: the last holds nothing.
  std::vector<tItemFieldStatisticsEntry> buckets(3);
  for (size_t i = 0; i < buckets.size(); ++i) {
    const unsigned short letter = static_cast<unsigned short>('A' + i);
    buckets[i].textMinimum.append(&letter, 1);
    // The upper bound is the letter followed by 0xFFFF units up to a length of 255, so names that
    // start with the letter, such as Apricot, sort below it.
    buckets[i].textMaximum = buckets[i].textMinimum;
    const unsigned short highest = 0xFFFF;
    while (buckets[i].textMaximum.length() < 255) buckets[i].textMaximum.append(&highest, 1);
  }
  CStdPtrVector<IPack*> results;
  // The buckets are passed by pointer and changed in place, which the checks at the end of the
  // test read back.
  ASSERT_EQ(1, object().getItemFieldStatistics(g_fidRecordName, 0, 0, CXString("en"), 0, buckets.data(), 3, 1,
                                               &results))
      << takeError();
  ASSERT_EQ(2u, results.size());
  std::vector<tBucket> answer = bucketsOf(results);
  // Apple and Apricot share "Ap", so the label grows from the bucket's single letter to that
  // prefix. Two different values also make the bucket expandable.
  EXPECT_EQ("Ap...", answer[0].label);
  EXPECT_EQ(std::make_pair(2, 1), std::make_pair(answer[0].items, answer[0].flag));
  // A bucket with a single value shows the whole value, here with only its first letter in upper
  // case although BRIDGE was stored, and there is nothing left to expand.
  EXPECT_EQ("Bridge", answer[1].label);
  EXPECT_EQ(std::make_pair(1, 0), std::make_pair(answer[1].items, answer[1].flag));
  CInterfacePtr<IPack> pack;
  // The bounds in the answer are the smallest and largest values found, not the limits of the
  // bucket. A client can send them back to drill down.
  ASSERT_TRUE(results.get(0, &pack));
  CXString min, max;
  EXPECT_EQ(kcomSuccess, pack->getString("minV"_4cc, &min));
  EXPECT_EQ(kcomSuccess, pack->getString("maxV"_4cc, &max));
  EXPECT_EQ("Apple", utf8(min));
  EXPECT_EQ("Apricot", utf8(max));
  // The bounds were narrowed to the shared prefix.
  EXPECT_EQ("Ap", utf8(buckets[0].textMinimum));
  // The upper bound is still filled up to 255 units after the narrowing, so it goes on covering
  // every name with the prefix that is shorter than that.
  EXPECT_EQ(255u, buckets[0].textMaximum.length());
  // Type codes from 10 on have no statistics.
  EXPECT_EQ(0, object().getItemFieldStatistics(kSpread.guid, 10, 0, CXString("en"), 0, buckets.data(), 3, 0,
                                               &results));
}

// Builds a request for the Added field with a time-zone offset in seconds, positive to the east. A
// max below min means no interval, which the callers write as 0 and -1.
CInterfacePtr<IPack> secondsRequest(double min, double max, int offset) {
  CInterfacePtr<IPack> request = requestFor(kAdded);
  EXPECT_EQ(kcomSuccess, request->putLong("TzOf"_4cc, offset));
  if (max >= min) {
    EXPECT_EQ(kcomSuccess, request->putUInt64("minV"_4cc, static_cast<unsigned long long>(min)));
    EXPECT_EQ(kcomSuccess, request->putUInt64("maxV"_4cc, static_cast<unsigned long long>(max)));
  }
  return request;
}

TEST_F(SuperCollectionStatisticsTest, DateBucketsAreYearsMonthsOrDaysOfLocalTime) {
  // The last date is half an hour after midnight UTC on 1 January 2003, so it belongs to 2003 with
  // the offset 0 as well as with an hour to the east.
  std::vector<tBucket> years = answerTo(secondsRequest(0, -1, 0));
  EXPECT_EQ((std::vector<std::string>{"1998", "2001", "2003"}), labelsOf(years));
  EXPECT_EQ((std::vector<int>{1, 2, 1}), countsOf(years));
  ASSERT_EQ(3u, years.size());
  EXPECT_EQ(1, years[1].flag);
  // A year runs from its first second to the last second before the next year, so neighbouring
  // buckets don't overlap.
  EXPECT_EQ(static_cast<long long>(utc(2001, 1, 1)), years[1].min);
  EXPECT_EQ(static_cast<long long>(utc(2002, 1, 1)) - 1, years[1].max);
  // The bounds of the 2001 bucket go back as the interval. Both of its dates are in July, so a
  // single month is answered.
  const std::vector<tBucket> months = answerTo(secondsRequest(double(years[1].min), double(years[1].max), 0));
  EXPECT_EQ((std::vector<std::string>{"July"}), labelsOf(months));
  EXPECT_EQ((std::vector<int>{2}), countsOf(months));
  ASSERT_EQ(1u, months.size());
  const std::vector<tBucket> days = answerTo(secondsRequest(double(months[0].min), double(months[0].max), 0));
  EXPECT_EQ((std::vector<std::string>{"4", "20"}), labelsOf(days));
  // Days are the finest step for dates, so they can't be expanded.
  for (const tBucket& day : days) EXPECT_EQ(0, day.flag);
  // An hour east of UTC a year starts an hour before its UTC midnight.
  years = answerTo(secondsRequest(0, -1, 3600));
  ASSERT_EQ(3u, years.size());
  // Local midnight an hour east of UTC comes 3600 seconds before UTC midnight; the bounds are
  // given in UTC although the buckets follow local years.
  EXPECT_EQ(static_cast<long long>(utc(1998, 1, 1)) - 3600, years[0].min);
}

TEST_F(SuperCollectionStatisticsTest, DateOnlyBucketsKeepUnknownMonthsAndDaysApart) {
  CInterfacePtr<IPack> request = requestFor(kDay);
  std::vector<tBucket> years = answerTo(request);
  EXPECT_EQ((std::vector<std::string>{"1998"}), labelsOf(years));
  // The year bucket counts all three records, including the one whose month is unknown.
  EXPECT_EQ((std::vector<int>{3}), countsOf(years));
  ASSERT_EQ(1u, years.size());
  // The request had no level, yet years answer with 1: the level follows the kind of bucket, with
  // 0 for centuries, 1 for years, 2 for months and 3 for days.
  EXPECT_EQ(1, years[0].level);
  const std::vector<tBucket> months = answerTo(intervalRequest(kDay, years[0].min, years[0].max));
  ASSERT_EQ(2u, months.size());
  // The record that knows only its year gets a bucket of its own before the months. It can't be
  // expanded, as there are no days to show for an unknown month.
  EXPECT_EQ(static_cast<long long>(dateOnly(1998, 0, 0)), months[0].min);
  EXPECT_EQ(std::make_pair(1, 0), std::make_pair(months[0].items, months[0].flag));
  EXPECT_EQ("May", months[1].label);
  // May holds the record without a day and the one of the 17th, so there is still something to
  // drill into.
  EXPECT_EQ(std::make_pair(2, 1), std::make_pair(months[1].items, months[1].flag));
  EXPECT_EQ(2, months[1].level);
  const std::vector<tBucket> days = answerTo(intervalRequest(kDay, months[1].min, months[1].max));
  ASSERT_EQ(2u, days.size());
  // The unknown day is kept apart in the same way and comes before the known days.
  EXPECT_EQ(static_cast<long long>(dateOnly(1998, 5, 0)), days[0].min);
  EXPECT_EQ("17", days[1].label);
  EXPECT_EQ((std::vector<int>{1, 1}), countsOf(days));
  EXPECT_EQ(3, days[1].level);
  // Values more than a century apart: centuries.
  const std::vector<tBucket> centuries = answerTo(requestFor(kEra));
  // 1890 and 2010 fall into the first and the last of three centuries; the empty 1900...1999 is
  // left out.
  EXPECT_EQ((std::vector<std::string>{"1800...1899", "2000...2099"}), labelsOf(centuries));
  for (const tBucket& century : centuries) EXPECT_EQ(0, century.level);
}

TEST_F(SuperCollectionStatisticsTest, TimeOnlyBucketsNarrowFromHoursToMilliseconds) {
  struct tTimeCase {
    const tStatisticsTestField* field;
    std::vector<std::string> labels;
    // Whether the buckets of the case can be expanded; only single values can't.
    int expandable;
  };
  // Clock spans from 8:15 to 20:30 and gets steps of ten hours, whose last label runs on to
  // 29:59:59.999 because a step isn't cut at midnight. Shift's 10:05 and 17:40 would share one
  // such step, so it narrows to single hours. Instant narrows down to its two values.
  const tTimeCase cases[] = {
      {&kClock, {"00:00:00...09:59:59.999", "10:00:00...19:59:59.999", "20:00:00...29:59:59.999"}, 1},
      {&kShift, {"10:00:00...10:59:59.999", "17:00:00...17:59:59.999"}, 1},
      {&kInstant, {"12:00:00", "12:00:00.250"}, 0},
  };
  for (const tTimeCase& c : cases) {
    SCOPED_TRACE(c.field->name);
    const std::vector<tBucket> buckets = answerTo(requestFor(*c.field));
    EXPECT_EQ(c.labels, labelsOf(buckets));
    for (const tBucket& bucket : buckets) EXPECT_EQ(c.expandable, bucket.flag) << bucket.label;
  }
}

TEST_F(SuperCollectionStatisticsTest, DailyCountsAddUpTheMembersTables) {
  // Filled with 99 so that a day that the call leaves untouched shows up as a wrong count.
  std::vector<unsigned> counts(17, 99);
  ASSERT_EQ(kcomSuccess,
            super->getDailyStatistics(kAdded.guid, unsigned(utc(2001, 7, 4)), counts.data(), unsigned(counts.size())))
      << takeError();
  std::vector<unsigned> expected(17, 0);
  // The array starts on 4 July 2001. The value of that day at 9:00 counts in entry 0, and the one
  // of 20 July at 23:00, 16 days and 14 hours later, in entry 16, the last.
  expected[0] = expected[16] = 1;
  EXPECT_EQ(expected, counts);
  // A field that no member has counts nothing.
  std::fill(counts.begin(), counts.end(), 99);
  // An unknown field is a success whose counts are all set to 0, not an error that leaves the
  // array as it was.
  ASSERT_EQ(kcomSuccess, super->getDailyStatistics(kNoSuchField, 0, counts.data(), unsigned(counts.size())));
  EXPECT_EQ(std::vector<unsigned>(17, 0), counts);
}

TEST_F(SuperCollectionStatisticsTest, TextBucketsDrillDownByTheUnitAfterTheSharedPrefix) {
  outsideSession([&] {
    // The names are spread over both catalogs, so the letter buckets have to be built from the
    // values of all members.
    for (const char* name : {"Apple", "Apricot"}) addAsset(engineTableOf(first.client), name);
    addAsset(engineTableOf(second.client), "Banana");
  });
  ASSERT_EQ(kcomSuccess, super->findAll());
  std::vector<tBucket> letters = answerTo(requestFor(g_fidRecordName, kFieldTypeString, 0));
  // Unlike the test with prepared buckets, this goes through the public request, where the
  // collection picks the buckets itself. Banana is alone under its letter and is shown in full.
  EXPECT_EQ((std::vector<std::string>{"Ap...", "Banana"}), labelsOf(letters));
  EXPECT_EQ((std::vector<int>{2, 1}), countsOf(letters));
  ASSERT_EQ(2u, letters.size());
  EXPECT_EQ(1, letters[0].flag);
  EXPECT_EQ(0, letters[1].flag);
  CInterfacePtr<IPack> drill = requestFor(g_fidRecordName, kFieldTypeString, 0);
  // Text intervals use the same keys as numbers but carry strings. These two are the smallest and
  // largest values of the "Ap..." bucket.
  ASSERT_EQ(kcomSuccess, drill->putString("minV"_4cc, CXString("Apple")));
  ASSERT_EQ(kcomSuccess, drill->putString("maxV"_4cc, CXString("Apricot")));
  const std::vector<tBucket> words = answerTo(drill);
  // After the shared "Ap" the next units are "p" and "r", which separates the two names into
  // buckets of their own.
  EXPECT_EQ((std::vector<std::string>{"Apple", "Apricot"}), labelsOf(words));
  EXPECT_EQ((std::vector<int>{1, 1}), countsOf(words));
  // An interval whose lower end sorts above its upper end fails.
  ASSERT_EQ(kcomSuccess, drill->putString("minV"_4cc, CXString("Banana")));
  CStdPtrVector<IPack*> results;
  EXPECT_EQ(kcomFailure, super->getItemFieldStatistics(drill, &results));
}

TEST_F(SuperCollectionStatisticsTest, CatalogNameBucketsCountEachMembersItems) {
  CXString firstName, secondName;
  // The labels are compared with the names that the engines report, so the test doesn't depend on
  // how a catalog's name is derived from its file.
  ASSERT_EQ(kcomSuccess, engineOf(first.client)->getName(&firstName));
  ASSERT_EQ(kcomSuccess, engineOf(second.client)->getName(&secondName));
  const std::vector<tBucket> names = answerTo(requestFor(g_fidCatalogName, kFieldTypeString, 0));
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ(utf8(firstName), names[0].label);
  EXPECT_EQ(utf8(secondName), names[1].label);
  // The field is answered per member: the first catalog has five records and the second four, and
  // each bucket counts its catalog's records whatever fields they hold.
  EXPECT_EQ(int(first.records.size()), names[0].items);
  EXPECT_EQ(int(second.records.size()), names[1].items);
}

TEST_F(SuperCollectionStatisticsTest, MostFrequentValuesAreMergedOverTheMembers) {
  struct tTopCase {
    int top;
    std::vector<std::string> values;
    // May be shorter than values: it holds only the counts that are certain whichever way a tie is
    // resolved.
    std::vector<int> counts;
  };
  // red 2 + 2, blue 1 + 1, green 1 in the first catalog only. Each member
  // answers its own most frequent values, so with two asked for the first
  // one leaves out blue or green, which tie there: blue stays second by its
  // count or, tied with green, by text order.
  for (const tTopCase& c : {tTopCase{2, {"red", "blue"}, {4}}, tTopCase{10, {"red", "blue", "green"}, {4, 2, 1}}}) {
    SCOPED_TRACE(c.top);
    CInterfacePtr<IPack> request = requestFor(kWords);
    ASSERT_EQ(kcomSuccess, request->putLong("TopI"_4cc, c.top));
    const std::vector<tBucket> top = answerTo(request);
    EXPECT_EQ(c.values, labelsOf(top));
    std::vector<int> counts = countsOf(top);
    // Cuts the answer to the counts that are certain. With two values asked for, blue may come
    // back with 2 or with 1, depending on whether the first catalog sent blue or green, so only
    // red's 4 is compared.
    counts.resize(c.counts.size());
    EXPECT_EQ(c.counts, counts);
    // The most frequent values are no step of a drill-down, so the answer has no "Levl" and the
    // start value of -1 remains.
    for (const tBucket& value : top) EXPECT_EQ(-1, value.level) << "no level";
  }
}

TEST_F(SuperCollectionStatisticsTest, StringListBucketsAreLabelledFromTheMembersLists) {
  // Amber is known to the second catalog's list only; plain lists sort by
  // label.
  EXPECT_EQ((std::vector<std::string>{"Amber", "Blue"}), labelsOf(answerTo(requestFor(kColors))));
  // Ratings are shown as stars, in entry order.
  const std::vector<tBucket> stars = answerTo(requestFor(kStars));
  // The first catalog stores entry 3 and the second entry 1. The labels repeat the star by entry
  // number instead of using the list's own texts such as "3 stars", and the unused entry 2 is left
  // out.
  EXPECT_EQ((std::vector<std::string>{"*", "***"}), labelsOf(stars));
  ASSERT_EQ(2u, stars.size());
  // A list bucket stands for one entry, so both bounds are the entry number and there is nothing
  // to expand.
  EXPECT_EQ(std::make_pair(1LL, 1LL), std::make_pair(stars[0].min, stars[0].max));
  EXPECT_EQ(0, stars[0].flag);
  // An interval that misses the entries answers nothing.
  EXPECT_TRUE(answerTo(intervalRequest(kStars, 5, 9)).empty());
}

}  // namespace
