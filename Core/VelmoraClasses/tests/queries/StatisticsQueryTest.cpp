// Field-statistics picks over a multi-catalog collection: the buckets of
// each field type, including and excluding, read back condition by
// condition; how a field's buckets and the fields' groups are joined; and
// the catalogs that lack or hide the fields or own another catalog's
// category. Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "queries/MultiCatalogQueryTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

const _GUID kCount = testFieldID(1);
const _GUID kLabel = testFieldID(2);
const _GUID kWords = testFieldID(3);
const _GUID kFlag = testFieldID(4);
const _GUID kWeight = testFieldID(5);
const _GUID kBig = testFieldID(6);
const _GUID kShot = testFieldID(7);
const _GUID kState = testFieldID(8);
const _GUID kTags = testFieldID(9);
const _GUID kPlain = testFieldID(10);

// A picked bucket: its field and, unless `ranged` is false, its ends as
// the field's type stores them.
struct tBucket {
  _GUID field;
  bool ranged = false;
  long long lower = 0;
  long long upper = 0;
  double lowerReal = 0;
  double upperReal = 0;
  const char* lowerText = nullptr;
  const char* upperText = nullptr;
  bool real = false;
};

tBucket any(const _GUID& field) { return {field}; }
tBucket ints(const _GUID& field, long long lower, long long upper) { return {field, true, lower, upper}; }
tBucket reals(const _GUID& field, double lower, double upper) {
  return {field, true, 0, 0, lower, upper, nullptr, nullptr, true};
}
tBucket texts(const _GUID& field, const char* lower, const char* upper) {
  return {field, true, 0, 0, 0, 0, lower, upper};
}

CInterfacePtr<IPack> bucketList(const std::vector<tBucket>& buckets) {
  CInterfacePtr<IPack> list;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
  for (const tBucket& bucket : buckets) {
    CInterfacePtr<IPack> entry;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&entry));
    entry->putGUID("GUID"_4cc, bucket.field);
    if (bucket.ranged && bucket.lowerText) {
      entry->putString("minV"_4cc, CXString(bucket.lowerText));
      entry->putString("maxV"_4cc, CXString(bucket.upperText));
    } else if (bucket.ranged && bucket.real) {
      entry->putDouble("minV"_4cc, bucket.lowerReal);
      entry->putDouble("maxV"_4cc, bucket.upperReal);
    } else if (bucket.ranged) {
      entry->putUInt64("minV"_4cc, static_cast<unsigned long long>(bucket.lower));
      entry->putUInt64("maxV"_4cc, static_cast<unsigned long long>(bucket.upper));
    }
    list->appendPack(entry);
  }
  return list;
}

// Every catalog's query, or "failed"; the function records no error of
// its own.
std::string picked(QueryCatalogs& scope, const std::vector<tBucket>& buckets, unsigned exclude) {
  CStdPtrMap<int, IQuery*> queries;
  const int result = quMultiQueryFromStatisticsFieldListPack(bucketList(buckets), scope.collection, exclude, &queries);
  EXPECT_EQ(0u, takeError());
  return result ? scope.describe(queries) : "failed";
}

std::vector<tCatalogField> everyType() {
  return {{kCount, "Count", 2, 1},
          {kLabel, "Label", 0, 1},
          {kWords, "Words", 0, 4},
          {kFlag, "Flag", 1, 1},
          {kWeight, "Weight", 3, 1},
          {kBig, "Big", 9, 1},
          {kShot, "Shot", 4, 1},
          {kState, "State", 7, 1, 0, false, "Status"},
          {kTags, "Tags", 7, 2, 7, false, "Status"},
          {kPlain, "Plain", 2, 0}};
}

TEST(StatisticsQuery, EachFieldTypeIncludingAndExcluding) {
  inChildProcess([] {
    QueryCatalogs scope({{3, everyType()}});
    ASSERT_TRUE(scope.collection);
    const struct {
      tBucket bucket;
      std::string including;
      std::string excluding;
    } cases[] = {
        {ints(kCount, 10, 20), "[[and Count >= Long:10 options 1; and Count <= Long:20 options 1]]",
         "[[and Count < Long:10 options 1; or Count > Long:20 options 1]]"},
        {ints(kCount, 7, 7), "[[and Count == Long:7]]", "[[and Count != Long:7]]"},
        // 32-bit fields take the ends' low 32 bits.
        {ints(kCount, 0x100000005LL, 0x100000009LL), "[[and Count >= Long:5 options 1; and Count <= Long:9 options 1]]",
         "[[and Count < Long:5 options 1; or Count > Long:9 options 1]]"},
        {any(kCount), "[[and Count * Long:-]]", "failed"},
        {ints(kCount, LLONG_MIN, LLONG_MAX), "[[and Count * Long:-]]", "failed"},
        {ints(kShot, 100, 200), "[[and Shot >= Long:100 options 1; and Shot <= Long:200 options 1]]",
         "[[and Shot < Long:100 options 1; or Shot > Long:200 options 1]]"},
        {ints(kState, 9, 9), "[[and State == Long:9]]", "[[and State != Long:9]]"},
        {ints(kTags, 9, 9), "[[and Tags ? Long:9]]", "failed"},
        {ints(kTags, 7, 9), "[[and Tags >= Long:7 options 1; and Tags <= Long:9 options 1]]",
         "[[and Tags < Long:7 options 1; or Tags > Long:9 options 1]]"},
        {texts(kLabel, "a", "m"), "[[and Label >= UChr:a; and Label <= UChr:m]]",
         "[[and Label < UChr:a; or Label > UChr:m]]"},
        {texts(kLabel, "x", "x"), "[[and Label == UChr:x]]", "[[and Label != UChr:x]]"},
        {texts(kWords, "x", "x"), "[[and Words ? UChr:x]]", "[[and Words !? UChr:x]]"},
        {texts(kLabel, "", ""), "[[and Label * UChr:]]", "failed"},
        {ints(kFlag, 1, 1), "[[and Flag == Bool:1]]", "failed"},
        {ints(kFlag, 0, 1), "[[and Flag * Bool:-]]", "failed"},
        {reals(kWeight, 1.5, 2.5), "[[and Weight >= Dble:1.500000; and Weight <= Dble:2.500000]]",
         "[[and Weight < Dble:1.500000; or Weight > Dble:2.500000]]"},
        {reals(kWeight, 2, 2), "[[and Weight == Dble:2.000000]]", "[[and Weight != Dble:2.000000]]"},
        {any(kWeight), "[[and Weight * Dble:-]]", "failed"},
        {ints(kBig, -1, 1LL << 40), "[[and Big >= Lo64:-1; and Big <= Lo64:1099511627776]]",
         "[[and Big < Lo64:-1; or Big > Lo64:1099511627776]]"},
        {ints(kBig, 5, 5), "[[and Big == Lo64:5]]", "[[and Big != Lo64:5]]"},
        {any(kBig), "[[and Big * Long:-]]", "failed"},
        // A field that the catalog cannot search finds nothing.
        {ints(kPlain, 1, 2), "[[nothing]]", "[[nothing]]"},
    };
    for (const auto& c : cases) {
      const std::string field = fieldText(c.bucket.field);
      EXPECT_EQ("3: " + c.including, picked(scope, {c.bucket}, 0)) << field << " " << c.bucket.lower;
      const std::string excluding = c.excluding == "failed" ? c.excluding : "3: " + c.excluding;
      EXPECT_EQ(excluding, picked(scope, {c.bucket}, 1)) << field << " " << c.bucket.lower;
    }
  });
}

// Catalog 3 has both fields, catalog 5 hides Label from its find window,
// catalog 8 has neither.
TEST(StatisticsQuery, BucketsOfAFieldFormOneGroupAndTheGroupsAreJoinedByAnd) {
  inChildProcess([] {
    QueryCatalogs scope({{3, {{kCount, "Count", 2, 1}, {kLabel, "Label", 0, 1}}},
                         {5, {{kCount, "Count", 2, 1}, {kLabel, "Label", 0, 1, 0, true}}},
                         {8, {}}});
    ASSERT_TRUE(scope.collection);
    const std::vector<tBucket> buckets = {ints(kCount, 10, 20), texts(kLabel, "x", "x"), ints(kCount, 30, 40)};
    // Groups run in the order of the collections' field IDs (Label's
    // first); a group's first bucket takes the AND that joins the group.
    EXPECT_EQ(
        "3: [[and Label == UChr:x] | [and Count >= Long:10 options 1; and Count <= Long:20 options 1 | "
        "or Count >= Long:30 options 1; and Count <= Long:40 options 1]]\n"
        "5: [[and Count >= Long:10 options 1; and Count <= Long:20 options 1 | "
        "or Count >= Long:30 options 1; and Count <= Long:40 options 1]]\n"
        "8: nothing",
        picked(scope, buckets, 0));
    EXPECT_EQ(
        "3: [[and Label != UChr:x] | [and Count < Long:10 options 1; or Count > Long:20 options 1 | "
        "and Count < Long:30 options 1; or Count > Long:40 options 1]]\n"
        "5: [[and Count < Long:10 options 1; or Count > Long:20 options 1 | "
        "and Count < Long:30 options 1; or Count > Long:40 options 1]]\n"
        "8: nothing",
        picked(scope, buckets, 1));
    // A failing bucket ends the run; the catalogs done stay in the map.
    CStdPtrMap<int, IQuery*> queries;
    EXPECT_EQ(0, quMultiQueryFromStatisticsFieldListPack(bucketList({ints(kCount, 1, 2), any(kLabel)}),
                                                         scope.collection, 1, &queries));
    EXPECT_EQ("", scope.describe(queries));
    EXPECT_EQ(1, quMultiQueryFromStatisticsFieldListPack(bucketList({any(kLabel)}), scope.collection, 0, &queries));
    EXPECT_EQ("3: [[and Label * UChr:]]\n5: nothing\n8: nothing", scope.describe(queries));
  });
}

TEST(StatisticsQuery, ACategoryBucketFindsNothingOutsideItsCatalog) {
  inChildProcess([] {
    QueryCatalogs scope({{3, {}}, {5, {}}});
    ASSERT_TRUE(scope.collection);
    const tBucket category = ints(g_fidCategories, (5LL << 32) | 12, (5LL << 32) | 12);
    unsigned flags = 0;
    quGetCategorySearchUserSearchFlags(nullptr, &flags);
    const std::string inFive = "[[and categories == {12} '' flags " + std::to_string(flags) + "]]";
    // Categories buckets are never negated.
    for (unsigned exclude : {0u, 1u}) {
      EXPECT_EQ("3: [[nothing]]\n5: " + inFive, picked(scope, {category}, exclude));
      EXPECT_EQ("3: [[and Categories * UChr:]]\n5: [[and Categories * UChr:]]",
                picked(scope, {any(g_fidCategories)}, exclude));
    }
  });
}

// A bucket without a field ID, or with a text end that is no text, cannot
// be read. (The pack reads number ends of any item type as numbers.)
TEST(StatisticsQuery, UnreadableBucketsFail) {
  inChildProcess([] {
    QueryCatalogs scope({{3, everyType()}});
    ASSERT_TRUE(scope.collection);
    CInterfacePtr<IPack> withoutField;
    CInterfacePtr<IPack> entry;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&withoutField));
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&entry));
    ASSERT_EQ(kcomSuccess, withoutField->appendPack(entry));
    const CInterfacePtr<IPack> realLabel = bucketList({reals(kLabel, 1, 2)});
    CStdPtrMap<int, IQuery*> queries;
    for (IPack* buckets : {withoutField.operator->(), realLabel.operator->()}) {
      EXPECT_EQ(0, quMultiQueryFromStatisticsFieldListPack(buckets, scope.collection, 0, &queries));
      EXPECT_EQ("", scope.describe(queries));
      takeError();
    }
  });
}

}  // namespace
