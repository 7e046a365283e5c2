/*
 * Checks how one condition of a query becomes a CSingleCondition: the operation is made positive
 * with a separate negation flag, the value is read by its item type and checked against the
 * field's type, placeholders and dates are converted, and index keys are derived from the result.
 * A typical test builds a query on "Photos", reads a condition from it with read() and compares
 * what the accessors give, often as text through describe(). Placeholder and date tests also
 * depend on the calling thread's user, whom SessionScope sets for one scope, and the date tests on
 * the process's time zone. Where a read should fail, the pending error is part of the result.
 */
#include "tables/SingleCondition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CStdSet.h"
#include "CStringUtils.h"
#include "tables/QueryTestSupport.h"
#include "TestErrors.h"
#include "common/VlDBEngineErrors.h"
#include "uisString.h"

namespace {

typedef CSingleCondition C;

// 2024-01-15 12:00:00 UTC, a winter day: central European time is UTC+1.
constexpr unsigned kWinterNoonUTC = 1705320000;
constexpr unsigned kDay = 86400;

class SingleConditionTest : public QueryTableTest {
 protected:
  // Gives 1 when the condition at `index` was read and 0 when it failed. A query passed as a
  // temporary loses the caller's reference at the end of the statement, so later checks rest on
  // what the condition itself holds.
  int read(CSingleCondition* condition, IQuery* query, int index = 0) {
    return condition->init(&database, nullptr, tempInterface(), query, index);
  }
};

// The value a condition holds, as text: its kind and content.
std::string describe(const CSingleCondition& condition) {
  switch (condition.valueKind()) {
    case C::kValueNone:
      return "none";
    case C::kValueInteger:
      return "integer " + std::to_string(condition.integerValue());
    case C::kValueBoolean:
      return "boolean " + std::to_string(condition.integerValue());
    case C::kValueText:
      return std::string("text ") + condition.textValue().getCharBuf();
    case C::kValueReal:
      return "real " + std::to_string(condition.realValue());
    case C::kValueBinary: {
      std::string text = "binary";
      unsigned char** handle = condition.binaryValue();
      // A null handle and an empty one both give plain "binary".
      for (unsigned i = 0; handle && i < ommGetHdlSize(handle); ++i) text += " " + std::to_string((*handle)[i]);
      return text;
    }
    case C::kValueIDList: {
      // Room for 16 IDs; a longer list would be described by its first 16.
      int count = 0, got = 0, ids[16] = {};
      condition.categoryIDs()->countIDs(&count);
      condition.categoryIDs()->getIDs(0, 16, ids, &got);
      std::string text = "ids";
      for (int i = 0; i < got; ++i) text += " " + std::to_string(ids[i]);
      return text;
    }
    case C::kValueInt64:
      return "int64 " + std::to_string(condition.int64Value());
    case C::kValueGUID:
      // The GUID comes out in lower-case hexadecimal here, unlike the upper-case text of the index
      // keys in GuidKeysAreTheGuidsText.
      return std::string("guid ") + CXString(condition.guidValue()).getCharBuf();
  }
  return "?";
}

// ---- Find operations

TEST_F(SingleConditionTest, EveryFindOperationIsKeptInItsPositiveForm) {
  struct tCase {
    tQueryFindOperation given;
    tQueryFindOperation stored;
    int negated;
  };
  // A negative operation is stored as its opposite plus the flag: "less than 5" becomes "not
  // (greater or equal 5)", and "greater than 5" becomes "not (less or equal 5)". HasNoValue and
  // HasValue are opposites too, yet both are kept as given without negation.
  const tCase cases[] = {
      {kQueryFindBeginsWith, kQueryFindBeginsWith, 0},   {kQueryFindContains, kQueryFindContains, 0},
      {kQueryFindNotContains, kQueryFindContains, 1},    {kQueryFindLess, kQueryFindGreaterOrEqual, 1},
      {kQueryFindLessOrEqual, kQueryFindLessOrEqual, 0}, {kQueryFindEqual, kQueryFindEqual, 0},
      {kQueryFindNotEqual, kQueryFindEqual, 1},          {kQueryFindGreaterOrEqual, kQueryFindGreaterOrEqual, 0},
      {kQueryFindGreater, kQueryFindLessOrEqual, 1},     {kQueryFindSimilar, kQueryFindSimilar, 0},
      {kQueryFindNotSimilar, kQueryFindSimilar, 1},      {kQueryFindHasNoValue, kQueryFindHasNoValue, 0},
      {kQueryFindHasValue, kQueryFindHasValue, 0},
  };
  struct tValue {
    unsigned field;
    unsigned itemType;
    std::vector<unsigned char> bytes;
    const char* value;
  };
  // One value for each item type, on a field that takes it and never empty, so that the read
  // succeeds under each operation. With 13 operations and 9 values the loops make 117 reads. A
  // value given with HasValue or HasNoValue is kept as well.
  const tValue values[] = {
      {kCount, "Long"_4cc, bytesOf(5), "integer 5"},
      {kCount, "Shrt"_4cc, bytesOf(short(5)), "integer 5"},
      {kFlag, "Bool"_4cc, {1}, "boolean 1"},
      {kTitle, "UChr"_4cc, unitsOf("a"), "text a"},
      {kTitle, "text"_4cc, {'a'}, "text a"},
      {kPrice, "Dble"_4cc, bytesOf(0.5), "real 0.500000"},
      {kData, "Byte"_4cc, {9}, "binary 9"},
      {kBig, "Lo64"_4cc, bytesOf(5LL), "int64 5"},
      {kContained, "gUid"_4cc, bytesOf(_GUID{1, 2, 3, {4}}), "guid {00000001-0002-0003-0400-000000000000}"},
  };
  for (const tCase& c : cases) {
    for (const tValue& v : values) {
      SCOPED_TRACE(testing::Message() << c.given << " " << v.value);
      CSingleCondition condition;
      ASSERT_EQ(1, read(&condition, queryOf(v.field, c.given, v.itemType, v.bytes))) << takeError();
      EXPECT_EQ(c.stored, condition.findOperation());
      EXPECT_EQ(c.negated, condition.negated());
      EXPECT_EQ(v.value, describe(condition));
    }
  }
}

// An integer on a text field is refused, but by then NotEqual has already been turned into Equal
// with the negation flag. Code that looks at a condition after a failed read still finds the
// positive form.
TEST_F(SingleConditionTest, AFailedReadStillMakesTheOperationPositive) {
  CSingleCondition condition;
  EXPECT_EQ(0, read(&condition, queryOf(kTitle, kQueryFindNotEqual, "Long"_4cc, bytesOf(5))));
  EXPECT_EQ(unsigned(kdbeErrConditionMismatch), takeError());
  EXPECT_EQ(kQueryFindEqual, condition.findOperation());
  EXPECT_EQ(1, condition.negated());
}

// ---- Value item types and field types

struct tValueCase {
  const char* name;
  unsigned field;
  tQueryFindOperation operation;
  unsigned itemType;  // 0: no value
  std::vector<unsigned char> bytes;
  int error;  // 0: the condition is read
  const char* value;
};

class ConditionValues : public SingleConditionTest, public testing::WithParamInterface<tValueCase> {};

TEST_P(ConditionValues, AreReadByItemAndFieldType) {
  const tValueCase& c = GetParam();
  CSingleCondition condition;
  const int ok = read(&condition, queryOf(c.field, c.operation, c.itemType, c.bytes));
  // Fetched on success too, where it must be 0: a condition that was read leaves no error pending.
  const unsigned error = takeError();
  EXPECT_EQ(c.error ? 0 : 1, ok);
  EXPECT_EQ(unsigned(c.error), error);
  if (!c.error) {
    EXPECT_EQ(c.value, describe(condition));
  }
}

// All bytes differ, so a swapped or misplaced byte would show in the GUID's text.
const _GUID kAsset = {0x0A0B0C0D, 0x1112, 0x1314, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28}};
// The two errors tell apart a value that is itself unusable (missing, of an unknown item type or
// of a wrong size) and a well-formed value that does not suit the field's type.
constexpr int kOut = kdbeErrOutOfRange;
constexpr int kMismatch = kdbeErrConditionMismatch;

// The first rows pair fields with item types they accept. A short is widened with its sign, and a
// boolean is true when one of its bytes is not zero, so {0, 2} gives 1. The HasValue and
// HasNoValue rows show that without a value the field's type decides the kind, with a zero or
// empty content. Empty text is accepted under Equal and NotEqual but is out of range under
// BeginsWith. An unknown field has an error of its own.
INSTANTIATE_TEST_SUITE_P(
    , ConditionValues,
    testing::Values(
        tValueCase{"LongOnInteger", kCount, kQueryFindEqual, "Long"_4cc, bytesOf(42), 0, "integer 42"},
        tValueCase{"LongOnStringEnumeration", kKind, kQueryFindEqual, "Long"_4cc, bytesOf(3), 0, "integer 3"},
        tValueCase{"ShortWidenedWithSign", kCount, kQueryFindLess, "Shrt"_4cc, bytesOf(short(-5)), 0, "integer -5"},
        tValueCase{"AnyNonZeroByteIsTrue", kFlag, kQueryFindEqual, "Bool"_4cc, {0, 2}, 0, "boolean 1"},
        tValueCase{"FalseBoolean", kFlag, kQueryFindEqual, "Bool"_4cc, {0}, 0, "boolean 0"},
        tValueCase{"UnitsOnText", kTitle, kQueryFindBeginsWith, "UChr"_4cc, unitsOf("abc"), 0, "text abc"},
        tValueCase{"Utf8TextOnText",
                   kTitle,
                   kQueryFindContains,
                   "text"_4cc,
                   {'S', 't', 'r', 'a', 0xC3, 0x9F, 'e'},
                   0,
                   "text Straße"},
        tValueCase{"RealOnReal", kPrice, kQueryFindGreater, "Dble"_4cc, bytesOf(2.5), 0, "real 2.500000"},
        tValueCase{"BytesOnBinary", kData, kQueryFindEqual, "Byte"_4cc, {1, 2, 3}, 0, "binary 1 2 3"},
        tValueCase{"GuidOnContainedAssets", kContained, kQueryFindEqual, "gUid"_4cc, bytesOf(kAsset), 0,
                   "guid {0a0b0c0d-1112-1314-2122-232425262728}"},
        tValueCase{"Int64OnInt64", kBig, kQueryFindGreater, "Lo64"_4cc, bytesOf(9000000000LL), 0, "int64 9000000000"},
        tValueCase{"IntegerOnDate", kTaken, kQueryFindEqual, "Long"_4cc, bytesOf(kWinterNoonUTC), 0,
                   "integer 1705320000"},
        tValueCase{"AnyValueOnPicture", kPicture, kQueryFindEqual, "Long"_4cc, bytesOf(1), 0, "integer 1"},
        tValueCase{"RecordIDIsInteger", C::kRecordIDField, kQueryFindEqual, "Long"_4cc, bytesOf(9), 0, "integer 9"},
        tValueCase{"ViewPermissionKeysAreText", C::kViewPermissionField, kQueryFindEqual, "UChr"_4cc, unitsOf("U:1"), 0,
                   "text U:1"},
        tValueCase{"EmptyUnitsUnderEqualAreTheEmptyText", kTitle, kQueryFindEqual, "UChr"_4cc, {}, 0, "text "},
        tValueCase{"EmptyUnitsUnderNotEqualAreTheEmptyText", kTitle, kQueryFindNotEqual, "UChr"_4cc, {}, 0, "text "},
        tValueCase{"HasValueOnTextTakesText", kTitle, kQueryFindHasValue, 0, {}, 0, "text "},
        tValueCase{"HasValueOnIntegerTakesInteger", kCount, kQueryFindHasValue, 0, {}, 0, "integer 0"},
        tValueCase{"HasValueOnDateTakesInteger", kTaken, kQueryFindHasNoValue, 0, {}, 0, "integer 0"},
        tValueCase{"HasValueOnBooleanTakesBoolean", kFlag, kQueryFindHasValue, 0, {}, 0, "boolean 0"},
        tValueCase{"HasValueOnRealTakesReal", kPrice, kQueryFindHasValue, 0, {}, 0, "real 0.000000"},
        tValueCase{"HasValueOnInt64TakesInt64", kBig, kQueryFindHasValue, 0, {}, 0, "int64 0"},
        tValueCase{"HasValueOnBinaryTakesBinary", kData, kQueryFindHasValue, "Byte"_4cc, {}, 0, "binary"},
        tValueCase{"HasValueOnContainedAssetsTakesGuid",
                   kContained,
                   kQueryFindHasNoValue,
                   0,
                   {},
                   0,
                   "guid {00000000-0000-0000-0000-000000000000}"},
        tValueCase{"HasValueOnPictureTakesNothing", kPicture, kQueryFindHasValue, 0, {}, 0, "none"},
        tValueCase{"EmptyUnitsUnderBeginsWith", kTitle, kQueryFindBeginsWith, "UChr"_4cc, {}, kOut, ""},
        tValueCase{"NoValueUnderEqual", kCount, kQueryFindEqual, 0, {}, kOut, ""},
        tValueCase{"UnknownItemType", kCount, kQueryFindEqual, "xyzw"_4cc, bytesOf(1), kOut, ""},
        tValueCase{"LongOfTwoBytes", kCount, kQueryFindEqual, "Long"_4cc, {1, 2}, kOut, ""},
        tValueCase{"GuidOfEightBytes", kContained, kQueryFindEqual, "gUid"_4cc, bytesOf(1.0), kOut, ""},
        tValueCase{"IntegerOnText", kTitle, kQueryFindEqual, "Long"_4cc, bytesOf(1), kMismatch, ""},
        tValueCase{"TextOnInteger", kCount, kQueryFindEqual, "UChr"_4cc, unitsOf("1"), kMismatch, ""},
        tValueCase{"BooleanOnInteger", kCount, kQueryFindEqual, "Bool"_4cc, {1}, kMismatch, ""},
        tValueCase{"RealOnInteger", kCount, kQueryFindEqual, "Dble"_4cc, bytesOf(1.0), kMismatch, ""},
        tValueCase{"IntegerOnReal", kPrice, kQueryFindEqual, "Long"_4cc, bytesOf(1), kMismatch, ""},
        tValueCase{"Int64OnInteger", kCount, kQueryFindEqual, "Lo64"_4cc, bytesOf(1LL), kMismatch, ""},
        tValueCase{"IntegerOnInt64", kBig, kQueryFindEqual, "Long"_4cc, bytesOf(1), kMismatch, ""},
        tValueCase{"IntegerOnBoolean", kFlag, kQueryFindEqual, "Long"_4cc, bytesOf(1), kMismatch, ""},
        tValueCase{"RealOnDate", kTaken, kQueryFindEqual, "Dble"_4cc, bytesOf(1.0), kMismatch, ""},
        tValueCase{"BytesOnContainedAssets", kContained, kQueryFindEqual, "Byte"_4cc, {1, 2}, kMismatch, ""},
        tValueCase{"GuidOnPlainBinary", kData, kQueryFindEqual, "gUid"_4cc, bytesOf(kAsset), kMismatch, ""},
        tValueCase{"UnknownField", 77, kQueryFindEqual, "Long"_4cc, bytesOf(1), kdbeErrInvalidArgument, ""}),
    [](const testing::TestParamInfo<tValueCase>& info) { return std::string(info.param.name); });

TEST_F(SingleConditionTest, LongValuesAreReadWhole) {
  for (const unsigned size : {123u, 124u, 1000u}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> bytes(size);
    // Gives 1, 8, 15 and so on, wrapping at 256. Neighbouring bytes differ, so a shifted or partly
    // filled copy is noticed.
    for (unsigned i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    CSingleCondition condition;
    ASSERT_EQ(1, read(&condition, queryOf(kData, kQueryFindEqual, "Byte"_4cc, bytes))) << takeError();
    // The size must match before the comparison below, which would otherwise read past the end of
    // a shorter handle.
    ASSERT_EQ(size, ommGetHdlSize(condition.binaryValue()));
    EXPECT_EQ(0, std::memcmp(bytes.data(), *condition.binaryValue(), size));
  }
  const std::string text(300, 'w');
  CSingleCondition condition;
  ASSERT_EQ(1, read(&condition, queryOf(kTitle, kQueryFindEqual, "UChr"_4cc, unitsOf(text.c_str()))));
  EXPECT_EQ(text, condition.textValue().getCharBuf());
}

// ---- Placeholders

const _GUID kDepartment = {0x5D1E7A01, 0x0002, 0x0003, {4, 5, 6, 7, 8, 9, 10, 11}};
// The text form of kDepartment; both must change together, as a placeholder may name the field by
// this GUID.
constexpr char kDepartmentText[] = "{5D1E7A01-0002-0003-0405-060708090A0B}";

class Placeholders : public SingleConditionTest {
 protected:
  // The user has a filled text field, an empty one, an integer field holding 7 and a date field.
  // The empty text of "Nickname" counts as no value. The user points to the context, which is
  // declared first and so outlives it.
  Placeholders() : context("U:1") {
    context.fields = {{kDepartment, "Department", 0, "Sales"},
                      {{0x5D1E7A02, 0, 0, {}}, "Nickname", 0, ""},
                      {{0x5D1E7A03, 0, 0, {}}, "Level", 2, "", 7},
                      {{0x5D1E7A04, 0, 0, {}}, "Start", 4, "", 0, kWinterNoonUTC}};
    user.context = &context;
    user.version = 0x70000;
  }
  // Reads a text condition on `field`: its result.
  int readText(unsigned field, const std::string& text, CSingleCondition* condition) {
    return read(condition, queryOf(field, kQueryFindEqual, "UChr"_4cc, unitsOf(text.c_str())));
  }

  FakeUserContext context;
  FakeUserInfo user;
};

TEST_F(Placeholders, ResolveThroughTheUserRecord) {
  SessionScope current(&user);
  // A field can be named by its name or its GUID. The content is evaluated as an expression, so
  // "Level" with 7 plus 1 gives "8". Asking whether an unknown field has a value answers 0 and is
  // no error. Text without a placeholder, or with one that is not closed, is kept as it stands.
  const std::pair<std::string, const char*> cases[] = {
      {"${userfieldvalue(\"Department\")}", "Sales"},
      {std::string("${userfieldvalue(\"") + kDepartmentText + "\")}", "Sales"},
      {"${userfieldvalue(\"Level\") + 1}", "8"},
      {"${userfieldhasvalue(\"Department\")}", "1"},
      {"${userfieldhasvalue(\"Nickname\")}", "0"},
      {"${userfieldhasvalue(\"Nope\")}", "0"},
      {"plain text", "plain text"},
      {"${not closed", "${not closed"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    CSingleCondition condition;
    ASSERT_EQ(1, readText(kTitle, text, &condition)) << takeError();
    EXPECT_STREQ(expected, condition.textValue().getCharBuf());
  }
}

TEST_F(Placeholders, ThatGiveNothingUsableReportError12) {
  SessionScope current(&user);
  // The error's parameter repeats the placeholder, then " == " and the reason. An unknown field
  // and a field without a value have different reasons.
  const std::pair<std::string, std::string> cases[] = {
      {"${userfieldvalue(\"Nope\")}", " == field not found"},
      {"${userfieldvalue(\"Nickname\")}", " == NULL"},
      {"${1 +}", " == "},
  };
  for (const auto& [text, suffix] : cases) {
    SCOPED_TRACE(text);
    CSingleCondition condition;
    EXPECT_EQ(0, readText(kTitle, text, &condition));
    // Read before takeError, while the error is still pending.
    const std::string param = pendingErrorParam();
    EXPECT_EQ(unsigned(kdbeErrSearchNotCompleted), takeError());
    // Compares the beginning of the parameter, so for "${1 +}" whatever follows " == " is left
    // open.
    EXPECT_EQ(text + suffix, param.substr(0, text.size() + suffix.size()));
  }
}

// The fixture's user exists, but no SessionScope makes it the thread's user. The field then counts
// as NULL and not as "field not found".
TEST_F(Placeholders, WithoutAUserAreNull) {
  CSingleCondition condition;
  EXPECT_EQ(0, readText(kTitle, "${userfieldvalue(\"Department\")}", &condition));
  EXPECT_EQ("${userfieldvalue(\"Department\")} == NULL", pendingErrorParam());
  EXPECT_EQ(unsigned(kdbeErrSearchNotCompleted), takeError());
}

TEST_F(Placeholders, OnDatesGiveDateAndTime) {
  SessionScope current(&user);
  unsigned plain = 0;
  ASSERT_EQ(1, CStringUtils::parseDateTimeUniversal("2024-03-02 10:20:30", &plain));
  // A date field, a plain date text and a date inside a placeholder end as the same kind of value,
  // an integer in seconds.
  const std::pair<const char*, unsigned> cases[] = {
      {"${userfieldvalue(\"Start\")}", kWinterNoonUTC},
      {"2024-03-02 10:20:30", plain},
      {"${2024-03-02 10:20:30}", plain},
  };
  for (const auto& [text, seconds] : cases) {
    SCOPED_TRACE(text);
    CSingleCondition condition;
    ASSERT_EQ(1, readText(kTaken, text, &condition)) << takeError();
    EXPECT_EQ(C::kValueInteger, condition.valueKind());
    EXPECT_EQ(seconds, unsigned(condition.integerValue()));
    // The query was built with flags 0, so reading the text is what sets this flag. Without it the
    // condition would count as a date without a time.
    EXPECT_EQ(C::kFlagDateAndTime, condition.flags());
    EXPECT_EQ(0, condition.dateOnly());
  }
  CSingleCondition unreadable;
  EXPECT_EQ(0, readText(kTaken, "no \"date\" at all", &unreadable));
  EXPECT_EQ(unsigned(kdbeErrConditionMismatch), takeError());
}

// ---- Dates

// Runs in central European time whatever the machine's zone.
class DateConditions : public SingleConditionTest {
 protected:
  // The zone is set before the base set-up so that everything after it sees the same one, and
  // tzset makes the C library take it over. In this notation "-1" means one hour ahead of UTC;
  // summer time runs from the last Sunday of March to the last Sunday of October.
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) previous = zone;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    SingleConditionTest::SetUp();
  }
  void TearDown() override {
    SingleConditionTest::TearDown();
    // An empty `previous` stands for a TZ that was not set, so the variable is removed and not set
    // to an empty text.
    if (previous.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", previous.c_str(), 1);
    }
    tzset();
  }
  // Passes the seconds as a four-byte integer. Flags of 0 make it a date without a time.
  int readDate(unsigned value, unsigned flags, CSingleCondition* condition) {
    return read(condition, queryOf(kTaken, kQueryFindEqual, "Long"_4cc, bytesOf(value), flags));
  }

  std::string previous;
};

TEST_F(DateConditions, ConvertBetweenTheCatalogsAndTheClientsTimeBase) {
  struct tCase {
    unsigned catalogVersion;
    unsigned clientVersion;  // 0: no user on the thread
    unsigned flags;
    unsigned value;
    unsigned expected;
  };
  constexpr unsigned kHour = 3600;
  // The integer division drops the time of day: 1705320000 / 86400 is 19737, and times 86400 that
  // gives 1705276800, midnight UTC.
  constexpr unsigned kMidnight = kWinterNoonUTC / kDay * kDay;
  // In these rows catalog 16 holds UTC and catalog 11 local time, while client 0x60000 sends local
  // time and client 0x70000, or no user, sends UTC. A conversion happens when the two differ: noon
  // from client 0x60000 for catalog 16 becomes 1705316400, an hour less. The cut to midnight shows
  // for client 0x60000 with flags 0, and not for the row without a user. The values 0 and
  // 0xFFFFFFFF pass unchanged.
  const tCase cases[] = {
      {16, 0, 1, kWinterNoonUTC, kWinterNoonUTC},
      {16, 0x70000, 1, kWinterNoonUTC, kWinterNoonUTC},
      {16, 0x60000, 1, kWinterNoonUTC, kWinterNoonUTC - kHour},  // local time to UTC
      {16, 0x60000, 0, kWinterNoonUTC, kMidnight - kHour},       // the day, then to UTC
      {11, 0x70000, 1, kWinterNoonUTC, kWinterNoonUTC + kHour},  // UTC to local time
      {11, 0, 0, kWinterNoonUTC, kWinterNoonUTC + kHour},
      {11, 0x60000, 1, kWinterNoonUTC, kWinterNoonUTC},
      {11, 0x60000, 0, kWinterNoonUTC, kMidnight},
      {16, 0x60000, 1, 0, 0},
      {16, 0x60000, 1, 0xFFFFFFFF, 0xFFFFFFFF},
      {11, 0x70000, 0, 0, 0},
      {11, 0x70000, 1, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.catalogVersion << " " << std::hex << c.clientVersion << " " << c.flags << " "
                                    << c.value);
    database.version = c.catalogVersion;
    FakeUserInfo user;
    user.version = c.clientVersion;
    // Created only when the row has a client version. It is declared after the user, so each round
    // takes the user off the thread before the user itself is destroyed.
    std::unique_ptr<SessionScope> current(c.clientVersion ? new SessionScope(&user) : nullptr);
    CSingleCondition condition;
    ASSERT_EQ(1, readDate(c.value, c.flags, &condition)) << takeError();
    EXPECT_EQ(c.expected, unsigned(condition.integerValue()));
    EXPECT_EQ(c.flags ? 0 : 1, condition.dateOnly());
  }
}

// Without the client's version the read fails; no time base is assumed in its place.
TEST_F(DateConditions, FailWhenTheClientCannotTellItsVersion) {
  FakeUserInfo user;
  user.tellsVersion = false;
  SessionScope current(&user);
  CSingleCondition condition;
  EXPECT_EQ(0, readDate(kWinterNoonUTC, 1, &condition));
}

TEST_F(DateConditions, DateOnlyKeysSpanTheWholeDay) {
  struct tCase {
    unsigned value;
    unsigned flags;
    unsigned lastKey;
  };
  // The lower key is the value itself and the upper key lies 86399 seconds later, here 1705406399.
  // With a time given, both keys are the same. In the last row the sum would wrap to 86388, below
  // the lower key, and the range would be empty; it stops at the largest value instead.
  const tCase cases[] = {{kWinterNoonUTC, 0, kWinterNoonUTC + kDay - 1},
                         {kWinterNoonUTC, 1, kWinterNoonUTC},
                         {0xFFFFFFFF - 10, 0, 0xFFFFFFFF}};  // never wrapping round
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.value);
    CSingleCondition condition;
    ASSERT_EQ(1, readDate(c.value, c.flags, &condition)) << takeError();
    int first = 0, last = 0;
    EXPECT_EQ(1, condition.getGreaterEqualIntegerKey(&first));
    EXPECT_EQ(1, condition.getLessEqualIntegerKey(&last));
    EXPECT_EQ(c.value, unsigned(first));
    EXPECT_EQ(c.lastKey, unsigned(last));
  }
}

// ---- Text keys and words

std::string keyText(const uisString255& key) {
  std::string text;
  for (u32 i = 0; i < key.count; ++i) text += key.units[i] == 0xFFFF ? '#' : char(key.units[i]);
  return text;
}

TEST_F(SingleConditionTest, TextKeysOfPrefixSearchesCoverEveryContinuation) {
  struct tCase {
    tQueryFindOperation operation;
    int size;
    const char* first;
    const char* last;
  };
  // The size is in bytes and includes four for the count, so 16 leaves room for (16 - 4) / 2 = 6
  // units: "ab" and four fillers that sort after other units. Contains is filled up like
  // BeginsWith, Equal is not. Size 7 has room for one whole unit and cuts the text to "a".
  const tCase cases[] = {
      {kQueryFindBeginsWith, 16, "ab", "ab####"}, {kQueryFindContains, 16, "ab", "ab####"},
      {kQueryFindEqual, 16, "ab", "ab"},          {kQueryFindBeginsWith, 7, "a", "a"},
      {kQueryFindBeginsWith, 8, "ab", "ab"},      {kQueryFindBeginsWith, 2, "?", "?"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.operation << " " << c.size);
    CSingleCondition condition;
    ASSERT_EQ(1, read(&condition, queryOf(kTitle, c.operation, "UChr"_4cc, unitsOf("ab"))));
    // The '?' put in beforehand shows that a size too small for the count, such as 2, leaves the
    // key untouched.
    uisString255 first = {1, {'?'}}, last = {1, {'?'}};
    condition.getGreaterEqualKeyStr(&first, c.size);
    condition.getLessEqualKeyStr(&last, c.size);
    EXPECT_EQ(c.first, keyText(first));
    EXPECT_EQ(c.last, keyText(last));
  }
}

TEST_F(SingleConditionTest, TextKeysStayInsideTheCountedString) {
  CSingleCondition condition;
  ASSERT_EQ(1, read(&condition, queryOf(kTitle, kQueryFindBeginsWith, "UChr"_4cc, unitsOf("ab"))));
  uisString255 last = {};
  // The size would allow 49998 units, but the key has room for 256. The fillers must stop there,
  // or they would overwrite the memory behind it.
  condition.getLessEqualKeyStr(&last, 100000);
  EXPECT_EQ(256u, last.count);
  EXPECT_EQ(0xFFFF, last.units[255]);
}

TEST_F(SingleConditionTest, GuidKeysAreTheGuidsText) {
  CSingleCondition condition;
  ASSERT_EQ(1, read(&condition, queryOf(kContained, kQueryFindEqual, "gUid"_4cc, bytesOf(kAsset))));
  uisString255 key = {};
  condition.getGreaterEqualKeyStr(&key, sizeof key);
  EXPECT_EQ("{0A0B0C0D-1112-1314-2122-232425262728}", keyText(key));
}

// Word-break characters are words of one character each.
TEST_F(SingleConditionTest, WordsAreCountedAsTheStringIndexCutsThem) {
  // The first text is cut into "red", two spaces, "green", the comma and "blue", which makes 6.
  // Repeated spaces are not merged.
  const std::pair<const char*, int> cases[] = {{"red  green,blue", 6}, {"one", 1}, {" , ", 3}};
  for (const auto& [text, words] : cases) {
    CSingleCondition condition;
    ASSERT_EQ(1, read(&condition, queryOf(kTitle, kQueryFindContains, "UChr"_4cc, unitsOf(text))));
    EXPECT_EQ(words, condition.numQueryWords(4)) << text;
  }
}

TEST_F(SingleConditionTest, OneWordConditionsJoinWithAnd) {
  CSingleCondition source;
  ASSERT_EQ(1, read(&source, queryOf(kTitle, kQueryFindNotContains, "UChr"_4cc, unitsOf("red green"))));
  CSingleCondition word;
  // The source is negated but the word is not: "not contains red green" must negate the words
  // together, so the negation stays with the source condition. Field and operation are taken over
  // from it.
  EXPECT_EQ(1, word.initFromMultiWord(source, "green"));
  EXPECT_EQ(kTitle, word.fieldID());
  EXPECT_EQ(kQueryFindContains, word.findOperation());
  EXPECT_EQ(kQueryAnd, word.boolOperation());
  EXPECT_EQ(0, word.negated());
  EXPECT_EQ("text green", describe(word));
}

// ---- Categories and thumbnails

TEST_F(SingleConditionTest, CategoryConditionsTakeTheIDsOrTheName) {
  struct tCase {
    std::vector<int> ids;
    const char* text;
    tQueryFindOperation operation;
    const char* value;
  };
  // The IDs are used under Equal even when a name is given too. The name is used when there are no
  // IDs or the operation is Contains. With neither, the condition holds an empty ID list. IDs come
  // back sorted, so {5, 3} reads as "3 5".
  const tCase cases[] = {
      {{5, 3}, nullptr, kQueryFindEqual, "ids 3 5"},
      {{}, "Animals", kQueryFindEqual, "text Animals"},
      {{3}, "Animals", kQueryFindContains, "text Animals"},
      {{3}, "Animals", kQueryFindEqual, "ids 3"},
      {{}, nullptr, kQueryFindHasValue, "ids"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.value);
    CStdSet<int> ids;
    for (const int id : c.ids) ids.add(id);
    const CXString text(c.text);
    CInterfacePtr<IQuery> query = newQuery();
    ASSERT_EQ(kcomSuccess, query->appendCategoryCondition(kQueryAnd, "Photos", "Categories", "Assignments", c.operation,
                                                          ids, c.text ? &text : nullptr,
                                                          C::kFlagCategoriesBelow | C::kFlagRelatedAsOriginals));
    CSingleCondition condition;
    ASSERT_EQ(1, read(&condition, query)) << takeError();
    EXPECT_EQ(kQueryConditionCategory, condition.conditionType());
    EXPECT_EQ(C::kFlagCategoriesBelow | C::kFlagRelatedAsOriginals, condition.flags());
    EXPECT_STREQ("Categories", condition.categoryTableName().getCharBuf());
    EXPECT_STREQ("Assignments", condition.relationTableName().getCharBuf());
    EXPECT_EQ(c.value, describe(condition));
  }
}

TEST_F(SingleConditionTest, ThumbnailConditionsGiveTheirOwnValues) {
  CInterfacePtr<IQuery> query = newQuery();
  // The query gets three conditions: a valid one at index 0, and two with a negative range, -1 and
  // -3, at indexes 1 and 2.
  ASSERT_EQ(kcomSuccess,
            query->appendThumbnailCondition(kQueryOr, 11, 12, "Photos", kQueryFindNotSimilar, 100, 20, 5, 3, 0));
  ASSERT_EQ(kcomSuccess,
            query->appendThumbnailCondition(kQueryOr, 11, 12, "Photos", kQueryFindSimilar, 1, 2, -1, 3, 0));
  ASSERT_EQ(kcomSuccess, query->appendThumbnailCondition_RecordReference(kQueryOr, 11, 12, "Photos", kQueryFindSimilar,
                                                                         4, nullptr, 0, 5, -3, 0));
  CSingleCondition condition;
  ASSERT_EQ(1, read(&condition, query)) << takeError();
  // NotSimilar is made positive here as it is for field conditions.
  EXPECT_EQ(kQueryFindSimilar, condition.findOperation());
  EXPECT_EQ(1, condition.negated());
  int mean = 0, deviation = 0, found = 0;
  EXPECT_EQ(1, condition.getThumbnailReferenceValues(&mean, &deviation, &found));
  EXPECT_EQ(100, mean);
  EXPECT_EQ(20, deviation);
  EXPECT_EQ(1, found);
  // Appending accepted the negative ranges; reading the condition is what refuses them, whichever
  // of the two range arguments is negative.
  for (const int index : {1, 2}) {
    CSingleCondition negativeRange;
    EXPECT_EQ(0, read(&negativeRange, query, index));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  }
}

}  // namespace
