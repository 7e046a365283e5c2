// The simple query, made through the components factory: appending and
// reading conditions, the table-name and boolean-operator rules, and the
// pack form.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IQuery.h"
#include "ObjectPackTestSupport.h"
#include "OrvanComponentsTestSupport.h"
#include "QueryTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

// keysOf results are compared with brace lists of this type, so a check covers the order of the
// keys as well as which keys are there.
typedef std::vector<std::string> tKeys;

// Both helpers below use it, one to find the list in a pack and one to build such a list.
constexpr u32 kConditionsKey = "CnLi"_4cc;

// The same name that allKinds gives its query, so a condition given kAssets and one given a null
// name both end up in "AssetRecords".
const CXString kAssets("AssetRecords");

// The condition records in a query's pack.
std::vector<tPackRef> conditionRecords(IQuery* query) {
  // Going through the pack form shows what is stored, apart from what the query's own readers make
  // of it.
  const tPackRef pack = packOf(query);
  // A query without conditions has no 'CnLi' item at all, so the key is looked up before the list
  // is fetched.
  int has = 0;
  EXPECT_EQ(kcomSuccess, pack->hasKey(kConditionsKey, &has));
  if (!has) return {};
  tPackRef list;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->getPack(kConditionsKey, &list));
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  // Sized up front so that getIndPack can write straight into each slot. The helper returns a
  // value, which rules out the ASSERT macros: they need a void function.
  std::vector<tPackRef> records(count);
  for (unsigned i = 0; i < count; ++i) EXPECT_EQ(kcomSuccess, list->getIndPack(i, &records[i]));
  return records;
}

// A failed read marks the running test as failed but does not stop it; the helper still returns a
// number.
int longOf(IPack* record, u32 key) {
  int value = 0;
  EXPECT_EQ(kcomSuccess, record->getLong(key, &value));
  return value;
}

// Gives the text as UTF-8, so that tests can compare it with plain string literals.
std::string textItem(IPack* record, u32 key) {
  CXString text;
  EXPECT_EQ(kcomSuccess, record->getString(key, &text));
  return utf8Of(text);
}

// A query record with the given condition records under 'CnLi' and, when
// `table` is given, the table name.
tPackRef queryRecord(const std::vector<tPackRef>& conditions, const char* table) {
  tPackRef list, record;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
  // The list is positional: the order of `conditions` becomes the condition index that the readers
  // take later.
  for (IPack* condition : conditions) EXPECT_EQ(kcomSuccess, list->appendPack(condition));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&record));
  // The list is filled before it is put into the record, so the result does not depend on whether
  // putPack copies or shares it.
  EXPECT_EQ(kcomSuccess, record->putPack(kConditionsKey, list));
  if (table) {
    // 'PTbN' is the query's own table name; the name of a single condition is 'TbNm' inside its
    // record.
    EXPECT_EQ(kcomSuccess, record->putString("PTbN"_4cc, CXString(table)));
  }
  return record;
}

// A field condition's record, with 'TbNm' when `table` is given.
tPackRef fieldRecord(const char* table) {
  tPackRef record;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&record));
  // All five numbers are 1, which getCondition accepts as a field condition. 'CnVl' is left out,
  // so such a record has no value. Tests that need another shape change the record afterwards, by
  // deleting 'Type' or putting another number there.
  for (u32 key : {"Type"_4cc, "BlOp"_4cc, "FlID"_4cc, "FiOp"_4cc, "Flag"_4cc}) record->putLong(key, 1);
  if (table) record->putString("TbNm"_4cc, CXString(table));
  return record;
}

// The fixture for the simple query. SetUp prepares a category set and a sub-query, allKinds
// appends both to a larger query, and the tests look at the result through the readers, the pack
// form or both. googletest makes a new fixture object for each test, so nothing a test does to
// these members reaches the next one. After an expected failure the tests call takeError, which
// also has to clear the error for later checks of 0 to hold.
class Query : public OrvanComponentsTest {
 protected:
  // A query with a condition of every kind: 0 field, 1 category set,
  // 2 category on a sub-query, 3 thumbnail, 4 thumbnail by reference, and
  // 5 and 6 the last two kinds without their optional items.
  tQueryRef allKinds() {
    // The query needs its table name before the first append, or the appends below would fail with
    // error 11.
    tQueryRef query = newQuery("AssetRecords");
    unsigned char value[] = {1, 2, 3, 4, 5};
    // The null table name makes condition 0 take the query's "AssetRecords".
    EXPECT_EQ(kcomSuccess,
              query->appendCondition_Options(kQueryOr, 11, nullptr, kQueryFindContains, "data"_4cc, value, 5, 0x10));
    const CXString text("Red");
    // The one condition here in another table, "Other". The set and the text are both given, so
    // the record gets 'CtID' as well as 'CtSt'.
    EXPECT_EQ(kcomSuccess,
              query->appendCategoryCondition(kQueryAnd, CXString("Other"), CXString("Categories"),
                                             CXString("Relations"), kQueryFindEqual, categories_, &text, 2));
    // The overload that takes a query in place of the set and text; its record holds 'Qury'
    // instead of 'CtID' and 'CtSt'.
    EXPECT_EQ(kcomSuccess, query->appendCategoryCondition(kQueryAnd, kAssets, CXString("Categories"),
                                                          CXString("Relations"), kQueryFindNotEqual, subQuery_, 3));
    // The numbers after the find operation are mean value 100, deviation value -5, mean range 10,
    // deviation range 4 and options 1; the reader test takes them back in that order.
    EXPECT_EQ(kcomSuccess,
              query->appendThumbnailCondition(kQueryAnd, 21, 22, kAssets, kQueryFindSimilar, 100, -5, 10, 4, 1));
    const CXString name("Reference");
    // Here a reference, -77, and a name with its field, 30, stand where the mean and deviation
    // values were; ranges 12 and 6 and options 0 follow.
    EXPECT_EQ(kcomSuccess, query->appendThumbnailCondition_RecordReference(
                               kQueryOr, 21, 22, kAssets, kQueryFindNotSimilar, -77, &name, 30, 12, 6, 0));
    // Like condition 1, but the empty set and the null text leave 'CtID' and 'CtSt' out of the
    // record.
    EXPECT_EQ(kcomSuccess,
              query->appendCategoryCondition(kQueryAnd, kAssets, CXString("Categories"), CXString("Relations"),
                                             kQueryFindEqual, CStdSet<int>(), nullptr, 0));
    // Like condition 4, but the null name leaves out 'RNam'; its field number 30 is still written
    // under 'RNID'.
    EXPECT_EQ(kcomSuccess, query->appendThumbnailCondition_RecordReference(kQueryAnd, 21, 22, kAssets,
                                                                           kQueryFindSimilar, 5, nullptr, 30, 1, 1, 0));
    // A value other than kQueryOrdinary, the state of a new query, so that loading and resetting
    // have a visible change to make.
    EXPECT_EQ(kcomSuccess, query->setSpecial(kQueryFindNone));
    return query;
  }

  // A fatal failure in here makes googletest skip the test body, so no test runs with a half-built
  // sub-query.
  void SetUp() override {
    OrvanComponentsTest::SetUp();
    // The negative number makes sure that category IDs keep their sign on the way through a pack.
    categories_.add(9);
    categories_.add(-3);
    subQuery_ = newQuery("Sub");
    ASSERT_EQ(kcomSuccess, subQuery_->appendCondition(kQueryAnd, 7, nullptr, kQueryFindEqual, CXString("x")));
  }

  // Holds -3 and 9 after SetUp.
  CStdSet<int> categories_;
  // One text condition on the table "Sub". The reader test compares its pack with that of the
  // sub-query read back, so it must not change between the append and that check.
  tQueryRef subQuery_;
};

// The variables start with values other than the expected ones, so a getter that reports success
// without writing anything is noticed.
TEST_F(Query, ANewQueryIsOrdinaryAndHasNoConditions) {
  const tQueryRef query = newQuery();
  tQueryBoolOperation boolOp = kQueryAnd;
  tQueryType kind = kQueryFindAll;
  EXPECT_EQ(0u, conditionsOf(query));
  EXPECT_EQ("", tableOf(query));
  EXPECT_EQ(kcomSuccess, query->getBoolOp(&boolOp));
  EXPECT_EQ(kQueryOr, boolOp);
  EXPECT_EQ(kcomSuccess, query->getSpecial(&kind));
  EXPECT_EQ(kQueryOrdinary, kind);
  const tPackRef pack = packOf(query);
  // An empty query writes neither 'CnLi' nor 'PTbN'; both items appear only once there is
  // something to store.
  EXPECT_EQ(tKeys{"Type"}, keysOf(pack));
  EXPECT_EQ(0, longOf(pack, "Type"_4cc));
}

TEST_F(Query, AppendsNeedATableNameAndNullNamesTakeTheQuerys) {
  unsigned char value[] = {0, 0, 0, 1};
  const CXString other("Other");
  // Each row has a label, an append call and the table name the new condition must then have. The
  // "field" and "options" rows pass a null name and expect the query's "AssetRecords"; the others
  // pass "Other" and expect that. The calls capture by reference, which works because they run
  // before this function returns.
  const struct {
    const char* name;
    std::function<tResultCode(IQuery*)> append;
    const char* conditionTable;
  } appends[] = {
      {"field",
       [&](IQuery* q) { return q->appendCondition(kQueryAnd, 1, nullptr, kQueryFindEqual, "Long"_4cc, value, 4); },
       "AssetRecords"},
      {"text", [&](IQuery* q) { return q->appendCondition(kQueryAnd, 1, &other, kQueryFindEqual, CXString("a")); },
       "Other"},
      {"options",
       [&](IQuery* q) {
         return q->appendCondition_Options(kQueryAnd, 1, nullptr, kQueryFindEqual, "Long"_4cc, value, 4, 1);
       },
       "AssetRecords"},
      {"thumbnail",
       [&](IQuery* q) { return q->appendThumbnailCondition(kQueryAnd, 1, 2, other, kQueryFindSimilar, 1, 2, 3, 4, 0); },
       "Other"},
      {"reference",
       [&](IQuery* q) {
         return q->appendThumbnailCondition_RecordReference(kQueryAnd, 1, 2, other, kQueryFindSimilar, 1, nullptr, 3, 4,
                                                            5, 0);
       },
       "Other"},
      {"category set",
       [&](IQuery* q) {
         // The set as sixth argument picks the overload with IDs and text; the next row passes a
         // query there and gets the other overload.
         return q->appendCategoryCondition(kQueryAnd, other, other, other, kQueryFindEqual, categories_, nullptr, 0);
       },
       "Other"},
      {"sub-query",
       [&](IQuery* q) {
         return q->appendCategoryCondition(kQueryAnd, other, other, other, kQueryFindEqual, subQuery_, 0);
       },
       "Other"},
  };
  for (const auto& c : appends) {
    SCOPED_TRACE(c.name);
    const tQueryRef unnamed = newQuery();
    // Even the rows that bring their own "Other" fail here: the query's own name is required
    // whatever the condition says.
    EXPECT_EQ(kcomFailure, c.append(unnamed));
    EXPECT_EQ(11u, takeError());
    // A refused append must not leave a partly filled condition behind.
    EXPECT_EQ(0u, conditionsOf(unnamed));

    const tQueryRef named = newQuery("AssetRecords");
    ASSERT_EQ(kcomSuccess, c.append(named));
    CXString table;
    EXPECT_EQ(kcomSuccess, named->getConditionTableName(0, &table));
    EXPECT_EQ(c.conditionTable, utf8Of(table));
    // Checked in the stored record too: a name taken from the query is written out under 'TbNm',
    // not just worked out on reading. If the list were empty, at(0) would throw, which googletest
    // reports as a failure.
    EXPECT_EQ(c.conditionTable, textItem(conditionRecords(named).at(0), "TbNm"_4cc));
  }
}

TEST_F(Query, EveryConditionKindRoundTripsWithItsKeysInWriteOrder) {
  const tQueryRef query = allKinds();
  // Row i belongs to condition i of allKinds. Rows 5 and 6 are rows 1 and 4 without their optional
  // items: 'CtID' and 'CtSt' in the first case, 'RNam' in the second.
  const tKeys expected[] = {
      {"Type", "BlOp", "FlID", "FiOp", "Flag", "CnVl", "TbNm"},
      {"Type", "BlOp", "CtTN", "ReTN", "FiOp", "CtID", "CtSt", "Flag", "TbNm"},
      {"Type", "BlOp", "CtTN", "ReTN", "FiOp", "Qury", "Flag", "TbNm"},
      {"Type", "BlOp", "MnID", "SDID", "FiOp", "MnVl", "SDVl", "MnRn", "SDRn", "Flag", "TbNm"},
      {"Type", "BlOp", "MnID", "SDID", "FiOp", "RfID", "RNID", "RNam", "MnRn", "SDRn", "Flag", "TbNm"},
      {"Type", "BlOp", "CtTN", "ReTN", "FiOp", "Flag", "TbNm"},
      {"Type", "BlOp", "MnID", "SDID", "FiOp", "RfID", "RNID", "MnRn", "SDRn", "Flag", "TbNm"},
  };
  const std::vector<tPackRef> records = conditionRecords(query);
  // Has to stop the test on a mismatch, since the loop uses one index for both sequences.
  ASSERT_EQ(std::size(expected), records.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(expected[i], keysOf(records[i])) << "condition " << i;
  const tPackRef pack = packOf(query);
  EXPECT_EQ((tKeys{"CnLi", "PTbN", "Type"}), keysOf(pack));

  // The target starts with a name and a condition of its own, so anything that loading failed to
  // replace would show up in the dump below.
  const tQueryRef copy = newQuery("Replaced");
  ASSERT_EQ(kcomSuccess, copy->appendCondition(kQueryAnd, 1, nullptr, kQueryFindEqual, CXString("gone")));
  ASSERT_EQ(kcomSuccess, loadPack(copy, pack));
  // Comparing the dumps covers the nested condition records, including the sub-query, without
  // reading each one.
  EXPECT_EQ(packdump::dumpItems(pack), packdump::dumpItems(packOf(copy)));
  EXPECT_EQ("AssetRecords", tableOf(copy));
  tQueryType kind = kQueryOrdinary;
  EXPECT_EQ(kcomSuccess, copy->getSpecial(&kind));
  EXPECT_EQ(kQueryFindNone, kind);
}

TEST_F(Query, ReadersGiveBackWhatWasAppended) {
  const tQueryRef query = allKinds();
  tQueryBoolOperation boolOp = kQueryAnd;
  tQueryFindOperation findOp = kQueryFindEqual;
  unsigned fieldID = 0, meanField = 0, deviationField = 0, nameField = 0, options = 0;
  int meanValue = 0, deviationValue = 0, meanRange = 0, deviationRange = 0, reference = 0;
  CXString table, name;

  // A field condition: the length first, then the bytes; a short buffer
  // takes what fits and learns the full length.
  unsigned type = 0, length = 0;
  // With a null buffer the call only reports the type and the length, 5 here.
  ASSERT_EQ(kcomSuccess, query->getCondition(0, &boolOp, &fieldID, &table, &findOp, &type, nullptr, &length, &options));
  EXPECT_EQ(kQueryOr, boolOp);
  EXPECT_EQ(11u, fieldID);
  EXPECT_EQ("AssetRecords", utf8Of(table));
  EXPECT_EQ(kQueryFindContains, findOp);
  EXPECT_EQ("data"_4cc, type);
  EXPECT_EQ(5u, length);
  EXPECT_EQ(0x10u, options);
  unsigned char bytes[5] = {};
  // `length` still holds 5 from the call before and now tells the reader how large the buffer is.
  ASSERT_EQ(kcomSuccess, query->getCondition(0, nullptr, nullptr, nullptr, nullptr, nullptr, bytes, &length, nullptr));
  EXPECT_EQ(0, std::memcmp(bytes, "\x01\x02\x03\x04\x05", 5));
  // Three bytes of 9, of which only 2 are offered. Two of the five stored bytes are copied, the
  // third byte must stay 9, and `length` comes back as 5.
  unsigned char shortBuffer[3] = {9, 9, 9};
  length = 2;
  ASSERT_EQ(kcomSuccess,
            query->getCondition(0, nullptr, nullptr, nullptr, nullptr, nullptr, shortBuffer, &length, nullptr));
  EXPECT_EQ(5u, length);
  EXPECT_EQ(0, std::memcmp(shortBuffer, "\x01\x02\x09", 3));

  ASSERT_EQ(kcomSuccess,
            query->getThumbnailCondition(3, &boolOp, &meanField, &deviationField, &table, &findOp, &meanValue,
                                         &deviationValue, &meanRange, &deviationRange, &options));
  // One vector comparison instead of eight checks: a mismatch prints all the numbers side by side.
  EXPECT_EQ(std::vector<int>({21, 22, 100, -5, 10, 4, 1, kQueryFindSimilar}),
            std::vector<int>({int(meanField), int(deviationField), meanValue, deviationValue, meanRange, deviationRange,
                              int(options), findOp}));

  ASSERT_EQ(kcomSuccess, query->getThumbnailCondition_RecordReference(4, &boolOp, &meanField, &deviationField, &table,
                                                                      &findOp, &reference, &name, &nameField,
                                                                      &meanRange, &deviationRange, &options));
  EXPECT_EQ(std::vector<int>({kQueryOr, 21, 22, -77, 30, 12, 6, 0}),
            std::vector<int>({boolOp, int(meanField), int(deviationField), reference, int(nameField), meanRange,
                              deviationRange, int(options)}));
  EXPECT_EQ("Reference", utf8Of(name));
  // `name` still holds "Reference" from condition 4. Condition 6 has no 'RNam', so the reader must
  // clear the text rather than leave it alone.
  ASSERT_EQ(kcomSuccess, query->getThumbnailCondition_RecordReference(6, &boolOp, &meanField, &deviationField, &table,
                                                                      &findOp, &reference, &name, &nameField,
                                                                      &meanRange, &deviationRange, &options));
  EXPECT_EQ("", utf8Of(name));

  CXString categoryTable, relationTable, text;
  CStdSet<int> ids;
  tQueryRef sub;
  ASSERT_EQ(kcomSuccess, query->getCategoryCondition(1, &boolOp, &table, &categoryTable, &relationTable, &findOp, &sub,
                                                     &ids, &text, &options));
  EXPECT_EQ("Other", utf8Of(table));
  EXPECT_EQ("Categories", utf8Of(categoryTable));
  EXPECT_EQ("Relations", utf8Of(relationTable));
  EXPECT_EQ("Red", utf8Of(text));
  // A condition made from IDs gives no sub-query, and the caller can tell the two category forms
  // apart by that.
  EXPECT_EQ(nullptr, static_cast<IQuery*>(sub));
  EXPECT_EQ(2u, ids.size());
  EXPECT_TRUE(ids.contains(-3) && ids.contains(9));
  EXPECT_EQ(2u, options);

  // `ids` and `text` still hold the two IDs and "Red" from condition 1; for a sub-query condition
  // the reader must empty both.
  ASSERT_EQ(kcomSuccess, query->getCategoryCondition(2, &boolOp, &table, &categoryTable, &relationTable, &findOp, &sub,
                                                     &ids, &text, &options));
  ASSERT_NE(nullptr, static_cast<IQuery*>(sub));
  EXPECT_EQ("Sub", tableOf(sub));
  // The sub-query is compared by content, so the check holds whether or not the same object comes
  // back.
  EXPECT_EQ(packdump::dumpItems(packOf(subQuery_)), packdump::dumpItems(packOf(sub)));
  EXPECT_EQ(0u, ids.size());
  EXPECT_EQ("", utf8Of(text));
  EXPECT_EQ(kQueryFindNotEqual, findOp);
}

TEST_F(Query, ATextIsStoredAsUTF16Units) {
  const tQueryRef query = newQuery("AssetRecords");
  ASSERT_EQ(kcomSuccess, query->appendCondition(kQueryAnd, 3, nullptr, kQueryFindBeginsWith, CXString("abc")));
  unsigned type = 0, length = 0;
  ASSERT_EQ(kcomSuccess, query->getCondition(0, nullptr, nullptr, nullptr, nullptr, &type, nullptr, &length, nullptr));
  EXPECT_EQ("UChr"_4cc, type);
  // Three UTF-16 units of 2 bytes each make 6; no terminating zero is counted.
  EXPECT_EQ(6u, length);
  char16_t units[3] = {};
  ASSERT_EQ(kcomSuccess, query->getCondition(0, nullptr, nullptr, nullptr, nullptr, &type,
                                             reinterpret_cast<unsigned char*>(units), &length, nullptr));
  // The count is passed because the stored units have no terminator to stop at.
  EXPECT_EQ(u"abc", std::u16string(units, 3));
}

TEST_F(Query, ReadingAConditionAsAnotherKindIsError11) {
  const tQueryRef query = allKinds();
  CStdSet<int> ids;
  // The first four rows read an existing condition with the reader of another kind; the last uses
  // the right reader with arguments it refuses. All must fail with error 11.
  const struct {
    const char* name;
    std::function<tResultCode()> read;
  } reads[] = {
      {"field reader on a category",
       [&] { return query->getCondition(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"thumbnail reader on a field",
       [&] {
         // Scratch variables: the same address serves for several outputs because no value is
         // looked at.
         int n = 0;
         unsigned u = 0;
         return query->getThumbnailCondition(0, nullptr, &u, &u, nullptr, nullptr, &n, &n, &n, &n, nullptr);
       }},
      {"reference reader on a thumbnail",
       [&] {
         int n = 0;
         unsigned u = 0;
         return query->getThumbnailCondition_RecordReference(3, nullptr, &u, &u, nullptr, nullptr, &n, nullptr, &u, &n,
                                                             &n, nullptr);
       }},
      {"category reader on a field",
       [&] {
         return query->getCategoryCondition(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ids, nullptr,
                                            nullptr);
       }},
      {"a value buffer without its length",
       [&] {
         // Condition 0 is a field condition, so the kind fits; the call fails because nothing says
         // how large the buffer is.
         unsigned char buffer[8];
         return query->getCondition(0, nullptr, nullptr, nullptr, nullptr, nullptr, buffer, nullptr, nullptr);
       }},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kcomFailure, c.read());
    EXPECT_EQ(11u, takeError());
  }

  // An index past the conditions fails without an error of its own.
  tQueryConditionType type = kQueryConditionField;
  CXString table;
  // allKinds makes conditions 0 to 6, so 7 is the first index past the end.
  EXPECT_EQ(kcomFailure, query->getConditionType(7, &type));
  EXPECT_EQ(kcomFailure, query->getConditionTableName(7, &table));
  EXPECT_EQ(kcomFailure, query->getCategoryCondition(7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ids,
                                                     nullptr, nullptr));
  // A caller can so tell a bad index, which leaves no error, from a wrong kind, which leaves 11.
  // The check relies on the loop above having taken each of its errors.
  EXPECT_EQ(0u, takeError());

  // A record read from a pack without 'Type' is of no kind.
  const tQueryRef untyped = newQuery("AssetRecords");
  const tPackRef record = fieldRecord(nullptr);
  record->deleteItem("Type"_4cc);
  ASSERT_EQ(kcomSuccess, loadPack(untyped, queryRecord({record}, "AssetRecords")));
  // Condition 0 exists, so it is the missing 'Type' that makes the read fail. Loading the pack did
  // not complain about it.
  EXPECT_EQ(kcomFailure,
            untyped->getCondition(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(11u, takeError());
}

TEST_F(Query, TheBoolOpIsTheFirstConditions) {
  const tQueryRef query = newQuery("AssetRecords");
  tQueryBoolOperation boolOp = kQueryAnd;
  // Without conditions setting does nothing.
  EXPECT_EQ(kcomSuccess, query->setBoolOp(kQueryAnd));
  EXPECT_EQ(kcomSuccess, query->getBoolOp(&boolOp));
  // The variable started as kQueryAnd, so this also shows that getBoolOp writes the default.
  EXPECT_EQ(kQueryOr, boolOp);

  for (unsigned field = 1; field <= 3; ++field) {
    ASSERT_EQ(kcomSuccess, query->appendCondition(kQueryOr, field, nullptr, kQueryFindEqual, CXString("v")));
  }
  EXPECT_EQ(kcomSuccess, query->setBoolOp(kQueryAnd));
  EXPECT_EQ(kcomSuccess, query->getBoolOp(&boolOp));
  EXPECT_EQ(kQueryAnd, boolOp);
  std::vector<int> stored;
  for (IPack* record : conditionRecords(query)) stored.push_back(longOf(record, "BlOp"_4cc));
  // All three were appended with kQueryOr. Setting the operator rewrites only the first record,
  // which is also the one getBoolOp answers from.
  EXPECT_EQ(std::vector<int>({kQueryAnd, kQueryOr, kQueryOr}), stored);
}

TEST_F(Query, AConditionWithoutATableNameTakesTheNearestBeforeIt) {
  const tQueryRef query = newQuery();
  // Appending always stores a table name in these tests, so records without one have to come from
  // a pack. Record 0 has nothing before it and takes the query's "Main"; record 1 has "Sub";
  // record 2 takes "Sub" from record 1, not "Main".
  ASSERT_EQ(kcomSuccess,
            loadPack(query, queryRecord({fieldRecord(nullptr), fieldRecord("Sub"), fieldRecord(nullptr)}, "Main")));
  const char* expected[] = {"Main", "Sub", "Sub"};
  for (unsigned i = 0; i < 3; ++i) {
    CXString table;
    ASSERT_EQ(kcomSuccess, query->getConditionTableName(i, &table));
    EXPECT_EQ(expected[i], utf8Of(table)) << "condition " << i;
  }
  // Nor have these records a value.
  unsigned length = 9;
  // A missing 'CnVl' is not an error: the call succeeds and sets the length from 9 to 0.
  EXPECT_EQ(kcomSuccess,
            query->getCondition(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &length, nullptr));
  EXPECT_EQ(0u, length);
}

TEST_F(Query, AnEmptyCategorySetIsLeftOutAndMinusOneReadsAsEmpty) {
  const tQueryRef query = newQuery("AssetRecords");
  const tPackRef record = fieldRecord(nullptr);
  // Turns the field record into a category one by replacing its kind and adding the two table
  // names that go with it.
  record->putLong("Type"_4cc, kQueryConditionCategory);
  record->putString("CtTN"_4cc, CXString("Categories"));
  record->putString("ReTN"_4cc, CXString("Relations"));
  int minusOne = -1;
  // A set stored as the single element -1 stands for no categories and must not come back as an
  // ID.
  record->putLongArray("CtID"_4cc, &minusOne, 1);
  ASSERT_EQ(kcomSuccess, loadPack(query, queryRecord({record}, "AssetRecords")));
  CStdSet<int> ids;
  // Something for the reader to remove: an untouched set would still have one element.
  ids.add(5);
  ASSERT_EQ(kcomSuccess, query->getCategoryCondition(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ids,
                                                     nullptr, nullptr));
  EXPECT_EQ(0u, ids.size());

  // Becomes condition 1, after the loaded one. The append is allowed because the pack brought the
  // name "AssetRecords".
  ASSERT_EQ(kcomSuccess, query->appendCategoryCondition(kQueryAnd, kAssets, kAssets, kAssets, kQueryFindEqual,
                                                        CStdSet<int>(), nullptr, 0));
  int has = 1;
  EXPECT_EQ(kcomSuccess, conditionRecords(query).at(1)->hasKey("CtID"_4cc, &has));
  EXPECT_EQ(0, has);
}

TEST_F(Query, ReadingAPackEmptiesTheQueryFirst) {
  const tQueryRef query = allKinds();
  tPackRef bare;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&bare));
  // A pack without any item is valid: what is missing just goes back to the empty state.
  ASSERT_EQ(kcomSuccess, loadPack(query, bare));
  EXPECT_EQ(0u, conditionsOf(query));
  EXPECT_EQ("", tableOf(query));
  // The table name went with the conditions, so the rule about unnamed queries applies again.
  EXPECT_EQ(kcomFailure, query->appendCondition(kQueryAnd, 1, nullptr, kQueryFindEqual, CXString("v")));
  EXPECT_EQ(11u, takeError());

  // A damaged pack fails and leaves the query empty.
  const tQueryRef damaged = allKinds();
  tPackRef notAList;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&notAList));
  // The key is there but holds a number where a list pack is expected.
  ASSERT_EQ(kcomSuccess, notAList->putLong(kConditionsKey, 3));
  EXPECT_EQ(kcomFailure, loadPack(damaged, notAList));
  // Only checks that some error is set; its number is left open.
  EXPECT_NE(0u, takeError());
  // The old conditions are gone although loading failed, so a caller cannot count on the former
  // query after a failure.
  EXPECT_EQ(0u, conditionsOf(damaged));
  EXPECT_EQ("", tableOf(damaged));
}

TEST_F(Query, ResetEmptiesTheQuery) {
  const tQueryRef query = allKinds();
  ASSERT_EQ(kcomSuccess, query->reset());
  // The query is at kQueryFindNone and the variable at kQueryFindAll, so only a real return to
  // kQueryOrdinary passes.
  tQueryType kind = kQueryFindAll;
  EXPECT_EQ(kcomSuccess, query->getSpecial(&kind));
  EXPECT_EQ(kQueryOrdinary, kind);
  EXPECT_EQ(0u, conditionsOf(query));
  EXPECT_EQ("", tableOf(query));
}

TEST_F(Query, AQueryCanBeItsOwnSubQuery) {
  const tQueryRef query = newQuery("AssetRecords");
  ASSERT_EQ(kcomSuccess, query->appendCondition(kQueryAnd, 1, nullptr, kQueryFindEqual, CXString("v")));
  // Taken before the append, since afterwards the query's own pack also contains the nested copy.
  const tPackRef before = packOf(query);
  ASSERT_EQ(kcomSuccess, query->appendCategoryCondition(kQueryAnd, kAssets, kAssets, kAssets, kQueryFindEqual,
                                                        static_cast<IQuery*>(query), 0));
  tQueryRef sub;
  CStdSet<int> ids;
  ASSERT_EQ(kcomSuccess,
            query->getCategoryCondition(1, nullptr, nullptr, nullptr, nullptr, nullptr, &sub, &ids, nullptr, nullptr));
  // The sub-query holds the one condition the query had before the append. It is a snapshot, not a
  // link back to the growing query, so the nesting ends after one level.
  EXPECT_EQ(packdump::dumpItems(before), packdump::dumpItems(packOf(sub)));
}

TEST_F(Query, AComplexSubQueryReadsBackAsComplex) {
  CInterfacePtr<IComplexQuery> complex;
  ASSERT_EQ(kcomSuccess, createComplexQueryInstance(&complex));
  ASSERT_EQ(kcomSuccess, complex->appendQuery(subQuery_));
  ASSERT_EQ(kcomSuccess, complex->appendQuery(newQuery("AssetRecords")));
  // A condition takes its sub-query as an IQuery, so the complex query has to be asked for that
  // interface first.
  tQueryRef complexAsQuery;
  ASSERT_EQ(kcomSuccess, complex->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(&complexAsQuery)));

  const tQueryRef query = newQuery("AssetRecords");
  ASSERT_EQ(kcomSuccess,
            query->appendCategoryCondition(kQueryAnd, kAssets, kAssets, kAssets, kQueryFindEqual, complexAsQuery, 0));
  tQueryRef sub;
  CStdSet<int> ids;
  ASSERT_EQ(kcomSuccess,
            query->getCategoryCondition(0, nullptr, nullptr, nullptr, nullptr, nullptr, &sub, &ids, nullptr, nullptr));
  CInterfacePtr<IComplexQuery> readBack;
  // Succeeds only if reading back made an object that is a complex query again; the dumps then
  // compare its content.
  ASSERT_EQ(kcomSuccess, sub->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&readBack)));
  EXPECT_EQ(packdump::dumpItems(packOf(complex)), packdump::dumpItems(packOf(readBack)));
}

}  // namespace
