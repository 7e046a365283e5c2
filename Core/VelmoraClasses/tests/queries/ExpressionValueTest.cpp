// Formula values: the conversion tables, the operators, comparison, the
// truth rule and the payload of each kind. Run in UTC without a session, so
// that the client's local time is UTC.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "queries/ExpressionTestSupport.h"
#include "uerErrors.h"

namespace {

// Exercises formula values directly, without parsing any text: tables list operands built by the
// short makers of the support header, a loop applies a conversion or operator, and describe turns
// the result into one comparable text. The operators are wrapped as function objects of one
// signature, so a single helper can run the tables for arithmetic and comparison alike. Errors
// travel as values through all of this, which is why a refused operation is just another expected
// text. The last tests cover errors passing through operators, truth, and what getters and setters
// do with a payload.
constexpr unsigned kSampleDate = 1709647629;  // 2024-03-05 14:07:09 UTC
constexpr unsigned kSampleMidnight = 1709596800;
// NaN is unequal even to itself, so results holding it are compared as the text "real nan" and not
// as numbers.
const double kNaN = std::nan("");

class ExpressionValue : public testing::Test {
 protected:
  // Texts and dates are converted in local time; in another zone 1709647629 would no longer read
  // 2024-03-05 14:07:09, and a date only would start at another second.
  LocalTimeScope utc_{"UTC", "UTC"};
};

struct Conversion {
  V value;
  // The kind asked for. The result may be of another kind: a refused conversion gives an error
  // value, and asking for an error gives null unless the value is one already.
  V::tValueType to;
  std::string expected;
};

// Time only counts milliseconds: 12:30:05.250 is 43200000 + 1800000 + 5000 + 250 = 45005250, and
// as a time span it loses the 250 and becomes 45005s. A time span gives its bare count as an
// integer but seconds as a real, so 2h is 2 or 7200. A year counts as 365.25 days, 31557600
// seconds, and a month as a twelfth of that, 2629800. Integers becoming dates keep their low 32
// bits, so 4294967297 becomes 1.
TEST_F(ExpressionValue, ConvertsBetweenKindsAsTheTablesSay) {
  const Conversion cases[] = {
      // Null: an empty text, else an error; to null and to error, null.
      {nullValue(), V::kString, "string "},
      {nullValue(), V::kInteger, "error cannot convert null to integer"},
      {nullValue(), V::kReal, "error cannot convert null to real"},
      {nullValue(), V::kDate, "error cannot convert null to date"},
      {nullValue(), V::kDateOnly, "error cannot convert null to date only"},
      {nullValue(), V::kTimeOnly, "error cannot convert null to time only"},
      {nullValue(), V::kTimeSpan, "error cannot convert null to time span"},
      {integerValue(5), V::kNull, "null"},
      {integerValue(5), V::kError, "null"},
      {error("e"), V::kNull, "null"},
      {error("e"), V::kError, "error e"},
      // Texts.
      {text("-12abc"), V::kInteger, "integer -12"},
      {text("+7"), V::kInteger, "integer 7"},
      {text("abc"), V::kInteger, "integer 0"},
      {text("2.5"), V::kReal, "real 2.5"},
      {text("3,5"), V::kReal, "real 3.5"},
      {text("1.1e0"), V::kReal, "real 1.1000000238418579"},  // read in single precision
      {text("86400"), V::kDate, "date 86400"},
      {text("2024-03-05 14:07:09"), V::kDate, "date 1709647629"},
      {text("not a date"), V::kDate, "error cannot convert \"not a date\" to date"},
      {text("2024-3-5"), V::kDateOnly, "dateonly 2024-3-5"},
      {text("2024-0-9"), V::kDateOnly, "dateonly 2024-0-0"},
      {text("2049036389"), V::kDateOnly, "dateonly 2024-3-5"},
      {text("2024-13-01"), V::kDateOnly, "error cannot convert \"2024-13-01\" to date only"},
      {text("2024-3"), V::kDateOnly, "error cannot convert \"2024-3\" to date only"},
      {text("12:30:05"), V::kTimeOnly, "timeonly 45005000"},
      {text("12:30:05.250"), V::kTimeOnly, "timeonly 45005250"},
      {text("5000"), V::kTimeOnly, "timeonly 5000"},
      {text("12:30"), V::kTimeOnly, "error cannot convert \"12:30\" to time only"},
      {text("90m"), V::kTimeSpan, "timespan 90m"},
      {text("3M"), V::kTimeSpan, "timespan 3M"},
      {text("-2W"), V::kTimeSpan, "timespan -2W"},
      {text("90"), V::kTimeSpan, "error cannot convert string to time span"},
      {text(""), V::kTimeSpan, "error cannot convert string to time span"},
      // Integers.
      {integerValue(-7), V::kString, "string -7"},
      {integerValue(5), V::kReal, "real 5"},
      {integerValue(4294967297), V::kDate, "date 1"},
      {integerValue(5), V::kDateOnly, "error cannot convert integer to date only"},
      {integerValue(5), V::kTimeOnly, "error cannot convert integer to time only"},
      {integerValue(42), V::kTimeSpan, "timespan 42s"},
      // Reals.
      {realValue(2.5), V::kString, "string 2.5"},
      {realValue(2.0), V::kString, "string 2"},
      {realValue(1.0 / 3), V::kString, "string 0.33333333"},
      {realValue(-2.75), V::kInteger, "integer -2"},
      {realValue(2.75), V::kInteger, "integer 2"},
      {realValue(90.9), V::kTimeSpan, "timespan 90s"},
      {realValue(2.5), V::kDate, "error cannot convert real to date"},
      {realValue(2.5), V::kDateOnly, "error cannot convert real to date only"},
      {realValue(2.5), V::kTimeOnly, "error cannot convert real to time only"},
      // Reals beyond what an integer holds take the nearest limit; NaN is 0.
      {realValue(kNaN), V::kInteger, "integer 0"},
      {realValue(1e300), V::kInteger, "integer 9223372036854775807"},
      {realValue(-1e300), V::kInteger, "integer -9223372036854775808"},
      {realValue(-INFINITY), V::kTimeSpan, "timespan -9223372036854775808s"},
      // Dates.
      {date(kSampleDate), V::kString, "string 2024-03-05 14:07:09"},
      {date(kSampleDate), V::kInteger, "integer 1709647629"},
      {date(kSampleDate), V::kReal, "real 1709647629"},
      {date(kSampleDate), V::kDateOnly, "dateonly 2024-3-5"},
      {date(kSampleDate), V::kTimeOnly, "error cannot convert date to time only"},
      {date(kSampleDate), V::kTimeSpan, "error cannot convert date to time span"},
      // Dates only.
      {dateOnly(2024, 3, 5), V::kString, "string 2024-3-5"},
      {dateOnly(2024, 3, 5), V::kInteger, "integer 2049036389"},
      {dateOnly(2024, 3, 5), V::kReal, "real 2049036389"},
      {dateOnly(2024, 3, 5), V::kDate, "date 1709596800"},
      {dateOnly(1969, 12, 31), V::kDate, "error cannot convert date only prior to 1970 to date"},
      {dateOnly(2038, 1, 1), V::kDate, "error cannot convert date only of 2038 and later to date"},
      {dateOnly(2024, 0, 0), V::kDate, "error cannot convert date only of a whole year to date"},
      {dateOnly(2024, 3, 0), V::kDate, "error cannot convert date only of a whole month to date"},
      {dateOnly(2024, 3, 5), V::kTimeOnly, "error cannot convert date only to time only"},
      {dateOnly(2024, 3, 5), V::kTimeSpan, "error cannot convert date only to time span"},
      // Times only.
      {timeOnly(45005000), V::kString, "string 12:30:05"},
      {timeOnly(45005250), V::kString, "string 12:30:05.250"},
      {timeOnly(45005250), V::kInteger, "integer 45005250"},
      {timeOnly(45005250), V::kReal, "real 45005250"},
      {timeOnly(45005250), V::kTimeSpan, "timespan 45005s"},
      {timeOnly(1000), V::kDate, "error cannot convert time only to date"},
      {timeOnly(1000), V::kDateOnly, "error cannot convert time only to date only"},
      // Time spans.
      {timeSpan(90, V::kMinutes), V::kString, "string 90m"},
      {timeSpan(2, V::kHours), V::kString, "string 2h"},
      {timeSpan(2, V::kHours), V::kInteger, "integer 2"},
      {timeSpan(2, V::kHours), V::kReal, "real 7200"},
      {timeSpan(1, V::kMonths), V::kReal, "real 2629800"},
      {timeSpan(1, V::kYears), V::kReal, "real 31557600"},
      {timeSpan(3, V::kDays), V::kTimeOnly, "timeonly 259200000"},
      {timeSpan(1, V::kWeeks), V::kTimeOnly, "error cannot convert time span value to time only"},
      {timeSpan(1, V::kHours), V::kDate, "error cannot convert time span value to date"},
      {timeSpan(1, V::kHours), V::kDateOnly, "error cannot convert time span value to date only"},
  };
  for (const Conversion& c : cases) {
    // The value and the target kind are printed because all rows fail on this line; the kind
    // appears as its number.
    EXPECT_EQ(c.expected, describe(c.value.toType(c.to))) << describe(c.value) << " to kind " << c.to;
  }
}

// The message belongs in the returned value only. A conversion that also set the thread's error
// would leave it behind for unrelated code to find.
TEST_F(ExpressionValue, ConversionsRecordNoError) {
  // Without this, an error recorded earlier on the thread would fail the last check.
  uerResetError();
  EXPECT_EQ("error cannot convert \"no date\" to date", describe(text("no date").toType(V::kDate)));
  unsigned number = 0;
  uerGetError(&number);
  EXPECT_EQ(0u, number);
}

// One signature for all operators, though the arithmetic methods take a second parameter and
// compareTo does not; the wrappers below even that out.
typedef std::function<V(const V&, const V&)> tOperator;

// The wrappers are objects at namespace scope because the tables refer to them and do not copy
// them.
const tOperator kAdd = [](const V& a, const V& b) { return a.add(b, nullptr); };
const tOperator kSubtract = [](const V& a, const V& b) { return a.subtract(b, nullptr); };
const tOperator kMultiply = [](const V& a, const V& b) { return a.multiply(b, nullptr); };
const tOperator kDivide = [](const V& a, const V& b) { return a.divide(b, nullptr); };
const tOperator kModulo = [](const V& a, const V& b) { return a.modulo(b, nullptr); };
// compareTo returns a formula value, not a plain int, so it can hand back an error operand and be
// described like any other result.
const tOperator kCompare = [](const V& a, const V& b) { return a.compareTo(b); };

struct Operation {
  const char* name;
  // A reference, so it has to name an object that outlives the table. A lambda written in the row
  // would become a temporary, gone once the vector has copied the rows.
  const tOperator& op;
  // Its kind chooses the rules, so swapping the operands can change the result: null + 5 is the
  // integer 5, but 5 + null is the text 5.
  V left;
  V right;
  std::string expected;
};

// Applies each row's operator and compares the described result. Mismatches do not stop it, and
// the printed operands tell which row failed, since the reported line is in here and not in the
// calling test.
void expectOperations(const std::vector<Operation>& cases) {
  for (const Operation& c : cases) {
    EXPECT_EQ(c.expected, describe(c.op(c.left, c.right)))
        << describe(c.left) << " " << c.name << " " << describe(c.right);
  }
}

// A text on either side makes a concatenation. Integers and dates wrap, so date 0 plus -1 is
// 4294967295, while a time only reports overflow past 32 bits; it does not wrap at midnight, and
// 86399000 + 1000 stays 86400000. Reals lose their fraction when added to a date: 100 + 2.9 is
// 102. A time span added to a date only counts in whole days, so 36 hours move 2024-1-31 on by one
// day. A day of 0 stands for the whole month and is left as it is.
TEST_F(ExpressionValue, AddsByTheKindOfTheLeftOperand) {
  expectOperations({
      {"+", kAdd, text("a"), integerValue(1), "string a1"},
      {"+", kAdd, integerValue(1), text("a"), "string 1a"},
      {"+", kAdd, nullValue(), integerValue(5), "integer 5"},
      {"+", kAdd, integerValue(5), nullValue(), "string 5"},
      {"+", kAdd, integerValue(1), integerValue(2), "integer 3"},
      {"+", kAdd, integerValue(INT64_MAX), integerValue(1), "integer -9223372036854775808"},
      {"+", kAdd, integerValue(1), realValue(2.5), "real 3.5"},
      {"+", kAdd, realValue(2.5), integerValue(1), "real 3.5"},
      {"+", kAdd, realValue(2.5), text("x"), "string 2.5x"},
      {"+", kAdd, date(100), integerValue(5), "date 105"},
      {"+", kAdd, date(100), realValue(2.9), "date 102"},
      {"+", kAdd, date(0), integerValue(-1), "date 4294967295"},
      {"+", kAdd, date(100), realValue(1e300), "date 99"},  // the largest integer, then 32 bits
      {"+", kAdd, date(100), timeSpan(1, V::kDays), "date 86500"},
      {"+", kAdd, date(100), text("x"), "string 1970-01-01 00:01:40x"},
      {"+", kAdd, dateOnly(2024, 1, 31), integerValue(1), "dateonly 2024-2-1"},
      {"+", kAdd, dateOnly(2024, 1, 0), integerValue(5), "dateonly 2024-1-0"},
      {"+", kAdd, dateOnly(2024, 1, 31), dateOnly(1, 2, 3), "dateonly 2025-4-3"},
      {"+", kAdd, dateOnly(2024, 1, 31), timeSpan(36, V::kHours), "dateonly 2024-2-1"},
      {"+", kAdd, dateOnly(2024, 1, 31), timeSpan(2, V::kWeeks), "dateonly 2024-2-14"},
      {"+", kAdd, dateOnly(2024, 1, 15), timeSpan(-1, V::kYears), "dateonly 2023-1-15"},
      {"+", kAdd, dateOnly(2024, 1, 31), text("x"), "string 2024-1-31x"},
      {"+", kAdd, dateOnly(1, 1, 1), integerValue(-1), "string 1-1-1-1"},  // no year 0: concatenated
      {"+", kAdd, timeOnly(86399000), integerValue(1000), "timeonly 86400000"},
      {"+", kAdd, timeOnly(1000), timeSpan(5, V::kHours), "timeonly 1005"},
      {"+", kAdd, timeOnly(4294967295u), integerValue(1), "error time only value overflow"},
      {"+", kAdd, timeOnly(1000), nullValue(), "string 00:00:01"},
      {"+", kAdd, timeSpan(1, V::kDays), integerValue(5), "null"},
  });
}

// Nothing is concatenated here: a text to the right of a number is read as a real, so 7 - '2' is
// the real 5. For two dates only the days go first: 2024-3-1 less 1-1-1 goes to 2024-2-29, then a
// month back to 2024-1-29, then a year back to 2023-1-29. Taking the month first would end on
// 2023-1-31.
TEST_F(ExpressionValue, SubtractsByTheKindOfTheLeftOperand) {
  expectOperations({
      {"-", kSubtract, integerValue(5), nullValue(), "error cannot convert null to real"},
      {"-", kSubtract, nullValue(), integerValue(5), "null"},
      {"-", kSubtract, text("a"), integerValue(1), "error string: illegal operator '-'"},
      {"-", kSubtract, integerValue(7), integerValue(2), "integer 5"},
      {"-", kSubtract, integerValue(INT64_MIN), integerValue(1), "integer 9223372036854775807"},
      {"-", kSubtract, integerValue(7), realValue(2.5), "real 4.5"},
      {"-", kSubtract, integerValue(7), text("2"), "real 5"},
      {"-", kSubtract, realValue(2.5), integerValue(1), "real 1.5"},
      {"-", kSubtract, realValue(2.5), nullValue(), "error cannot convert null to real"},
      {"-", kSubtract, date(259200), date(1), "error date: illegal operator '-'"},
      {"-", kSubtract, date(259200), timeSpan(1, V::kDays), "date 172800"},
      {"-", kSubtract, date(100), realValue(1.9), "date 99"},
      {"-", kSubtract, dateOnly(2024, 3, 1), integerValue(1), "dateonly 2024-2-29"},
      {"-", kSubtract, dateOnly(2024, 3, 1), dateOnly(1, 1, 1), "dateonly 2023-1-29"},
      {"-", kSubtract, dateOnly(2024, 3, 1), text("x"), "error string: illegal operator '-'"},
      {"-", kSubtract, timeOnly(1000), integerValue(2000), "error time only value underflow"},
      {"-", kSubtract, timeOnly(5000), realValue(2.9), "timeonly 4998"},
      {"-", kSubtract, timeOnly(5000), timeSpan(2, V::kSeconds), "timeonly 4998"},
      {"-", kSubtract, timeSpan(1, V::kDays), integerValue(5), "null"},
  });
}

// The smallest integer divided by -1 has no 64-bit result and is undefined in C++, so it needs its
// own case: the quotient is the same integer again and the remainder 0. Quotients drop their
// fraction towards zero, so -7 / 2 is -3 with remainder -1. A divisor for a time only is cut to 32
// bits before the test for zero, which is why 4294967296 counts as zero. The product 65536 * 65536
// is that same number, one more than a time only can hold.
TEST_F(ExpressionValue, MultipliesDividesAndTakesRemainders) {
  expectOperations({
      {"*", kMultiply, nullValue(), integerValue(3), "null"},
      {"*", kMultiply, text("a"), integerValue(2), "error string: illegal operator '*'"},
      {"*", kMultiply, date(1), integerValue(2), "error date: illegal operator '*'"},
      {"*", kMultiply, dateOnly(2024, 1, 1), integerValue(2), "error date only: illegal operator '*'"},
      {"*", kMultiply, integerValue(6), integerValue(7), "integer 42"},
      {"*", kMultiply, integerValue(INT64_MAX), integerValue(2), "integer -2"},
      {"*", kMultiply, integerValue(3), timeSpan(2, V::kHours), "timespan 6h"},
      {"*", kMultiply, integerValue(2), text("3"), "real 6"},
      {"*", kMultiply, realValue(2.5), integerValue(2), "real 5"},
      {"*", kMultiply, timeOnly(1000), integerValue(3), "timeonly 3000"},
      {"*", kMultiply, timeOnly(65536), integerValue(65536), "error time only value overflow"},
      {"*", kMultiply, timeOnly(4294967295u), integerValue(-1), "error time only value underflow"},
      {"*", kMultiply, timeSpan(10, V::kMinutes), integerValue(3), "timespan 30m"},
      {"*", kMultiply, timeSpan(10, V::kMinutes), realValue(1.5), "timespan 15m"},
      {"*", kMultiply, timeSpan(10, V::kMinutes), realValue(kNaN), "timespan 0m"},
      {"/", kDivide, integerValue(7), integerValue(2), "integer 3"},
      {"/", kDivide, integerValue(-7), integerValue(2), "integer -3"},
      {"/", kDivide, integerValue(7), realValue(2.0), "real 3.5"},
      {"/", kDivide, integerValue(7), integerValue(0), "error zero divide"},
      {"/", kDivide, integerValue(7), realValue(0.0), "error zero divide"},
      {"/", kDivide, integerValue(7), text("x"), "error zero divide"},
      {"/", kDivide, integerValue(7), nullValue(), "error cannot convert null to real"},
      {"/", kDivide, integerValue(INT64_MIN), integerValue(-1), "integer -9223372036854775808"},
      {"/", kDivide, realValue(7.0), integerValue(2), "real 3.5"},
      {"/", kDivide, realValue(1.0), realValue(kNaN), "real nan"},
      {"/", kDivide, nullValue(), integerValue(2), "null"},
      {"/", kDivide, text("a"), integerValue(2), "error string: illegal operator '/'"},
      {"/", kDivide, date(1), integerValue(2), "error date: illegal operator '/'"},
      {"/", kDivide, dateOnly(2024, 1, 1), integerValue(2), "error date only: illegal operator '/'"},
      {"/", kDivide, timeOnly(7000), integerValue(2), "timeonly 3500"},
      {"/", kDivide, timeOnly(7000), integerValue(4294967296), "error zero divide"},
      {"/", kDivide, timeSpan(7, V::kHours), integerValue(2), "timespan 3h"},
      {"/", kDivide, timeSpan(7, V::kHours), realValue(2.0), "timespan 3h"},
      {"/", kDivide, timeSpan(7, V::kHours), integerValue(0), "error zero divide"},
      {"/", kDivide, timeSpan(7, V::kHours), realValue(0.0), "error zero divide"},
      {"/", kDivide, timeSpan(INT64_MIN, V::kSeconds), integerValue(-1), "timespan -9223372036854775808s"},
      {"%", kModulo, integerValue(7), integerValue(3), "integer 1"},
      {"%", kModulo, integerValue(-7), integerValue(2), "integer -1"},
      {"%", kModulo, integerValue(7), integerValue(0), "error zero divide"},
      {"%", kModulo, integerValue(INT64_MIN), integerValue(-1), "integer 0"},
      {"%", kModulo, timeSpan(7, V::kDays), integerValue(4), "timespan 3D"},
      {"%", kModulo, timeSpan(7, V::kDays), integerValue(0), "error zero divide"},
      {"%", kModulo, nullValue(), integerValue(2), "null"},
      {"%", kModulo, realValue(7.5), integerValue(2), "error illegal operator '%'"},
      {"%", kModulo, integerValue(7), realValue(2.0), "error illegal operator '%'"},
      {"%", kModulo, text("7"), integerValue(2), "error illegal operator '%'"},
  });
}

// Two texts compare by character code, so "abc" comes after "ABC". In other pairs a text is read
// as a real: "abc" is 0 and less than 5, and "10" equals 10. Null comes before all else, even an
// empty text, and equals only null. NaN is neither less nor equal, so the answer is 1 whichever
// side it is on; an order built on this result does not hold once NaN is among the values.
TEST_F(ExpressionValue, ComparesTextsByUnitsAndEverythingElseAsReals) {
  expectOperations({
      {"<=>", kCompare, text("abc"), text("ABC"), "integer 1"},
      {"<=>", kCompare, text("a"), text("b"), "integer -1"},
      {"<=>", kCompare, text("a"), text("a"), "integer 0"},
      {"<=>", kCompare, integerValue(10), text("10"), "integer 0"},
      {"<=>", kCompare, text("abc"), integerValue(5), "integer -1"},
      {"<=>", kCompare, nullValue(), integerValue(0), "integer -1"},
      {"<=>", kCompare, integerValue(0), nullValue(), "integer 1"},
      {"<=>", kCompare, text(""), nullValue(), "integer 1"},
      {"<=>", kCompare, nullValue(), nullValue(), "integer 0"},
      {"<=>", kCompare, integerValue(2), realValue(1.5), "integer 1"},
      {"<=>", kCompare, realValue(kNaN), integerValue(1), "integer 1"},
      {"<=>", kCompare, integerValue(1), realValue(kNaN), "integer 1"},
      {"<=>", kCompare, date(100), integerValue(100), "integer 0"},
      {"<=>", kCompare, timeSpan(2, V::kHours), integerValue(7200), "integer 0"},
      {"<=>", kCompare, timeOnly(1000), integerValue(999), "integer 1"},
      {"<=>", kCompare, dateOnly(2024, 1, 1), dateOnly(2024, 0, 0), "integer 1"},
  });
}

// The check for an error comes before the rules of the kinds: 'a' * error gives that error and not
// the message about an illegal operator for strings. This way the message a user sees is that of
// the first thing that went wrong.
TEST_F(ExpressionValue, AnErrorOperandPassesThroughUnchanged) {
  // One sample of each kind that describe knows; a new kind needs a sample here.
  const V samples[] = {nullValue(),          text("a"),      integerValue(1),       realValue(1.5), date(100),
                       dateOnly(2024, 3, 5), timeOnly(1000), timeSpan(1, V::kDays), error("other")};
  const V failure = error("the first failure");
  // Pointers, because the pairs would otherwise hold copies of the function objects.
  const std::pair<const char*, const tOperator*> operators[] = {{"+", &kAdd},    {"-", &kSubtract}, {"*", &kMultiply},
                                                                {"/", &kDivide}, {"%", &kModulo},   {"<=>", &kCompare}};
  for (const V& other : samples) {
    for (const auto& [name, op] : operators) {
      EXPECT_EQ("error the first failure", describe((*op)(failure, other))) << name << " " << describe(other);
      // With two errors the left one is returned, as the check above shows, so failure on the
      // right cannot be expected to come through here.
      if (other.getType() != V::kError) {
        EXPECT_EQ("error the first failure", describe((*op)(other, failure))) << describe(other) << " " << name;
      }
    }
  }
  // Steps through the kinds by number, which relies on their values following one another. Null is
  // left out on purpose: an error converted to null becomes null. The cast is needed because an
  // int does not convert to an enum by itself.
  for (int kind = V::kString; kind <= V::kTimeSpan; ++kind) {
    EXPECT_EQ("error the first failure", describe(failure.toType(V::tValueType(kind)))) << kind;
  }
}

// A text is true when it is not empty, so "0" is true although the integer 0 is false. Numbers,
// dates, times and spans are true when not zero; -0.0 equals zero and is false, and NaN does not
// and is true. An error is false, which lets a formula use it as a condition.
TEST_F(ExpressionValue, TruthRule) {
  const std::pair<V, bool> cases[] = {
      {nullValue(), false},
      {error("e"), false},
      {text(""), false},
      {text("0"), true},
      {integerValue(0), false},
      {integerValue(-1), true},
      {realValue(0.0), false},
      {realValue(-0.0), false},
      {realValue(kNaN), true},
      {date(0), false},
      {date(1), true},
      {timeOnly(0), false},
      {timeOnly(1), true},
      {timeSpan(0, V::kDays), false},
      {timeSpan(1, V::kSeconds), true},
      {dateOnly(2024, 1, 1), true},
  };
  for (const auto& [value, truth] : cases) EXPECT_EQ(truth, value.evalAsBool()) << describe(value);
}

// A getter does not convert: asked for another kind it answers zero or an empty text. A zero can
// therefore be a real payload or a wrong kind, and callers have to look at getType first.
TEST_F(ExpressionValue, GettersAnswerOnlyForTheirOwnKind) {
  const V number = integerValue(5);
  // The outputs start at values other than the expected ones, so a getter that left them alone
  // would be noticed.
  int year = 1;
  unsigned month = 1, day = 1;
  V::tTimeSpanUnit unit = V::kYears;
  EXPECT_EQ(0.0, number.getFloat64());
  EXPECT_TRUE(number.getString().isEmpty());
  EXPECT_EQ(0u, number.getDate());
  unsigned packed = 1;
  number.getDateOnly(&packed);
  EXPECT_EQ(0u, packed);
  number.getDateOnly(&year, &month, &day);
  // One check for three outputs: the sum is 0 when the getter has cleared year, month and day.
  EXPECT_EQ(0, year + int(month + day));
  EXPECT_EQ(0u, number.getTimeOnly());
  EXPECT_EQ(0, number.getTimeSpan(&unit));
  // The unit started as kYears, so this shows that it is set even when there is no time span to
  // read.
  EXPECT_EQ(V::kSeconds, unit);
  // The other direction: a real 5.0 is not handed out as the integer 5 either. Only toType
  // converts.
  EXPECT_EQ(0, realValue(5.0).getInt64());
  EXPECT_FALSE(number.isError());
  EXPECT_TRUE(V().isNull());
}

TEST_F(ExpressionValue, SettersKeepTheirPayloadRules) {
  // Starts from a valid date, so the refused call that follows has a payload it could spoil.
  V value = dateOnly(2024, 3, 5);
  value.setDateOnly(2025, 13, 1);  // no month 13: the payload stays
  EXPECT_EQ("dateonly 2024-3-5", describe(value));
  value.setDateOnly(2025, 0, 17);  // a whole year has no day
  EXPECT_EQ("dateonly 2025-0-0", describe(value));

  // The text goes in through "%s", so a percent sign in it would not be read as a format. At 2000
  // characters it is longer than a message may be and gets cut to the first 1022.
  value.setError("%s", std::string(2000, 'x').c_str());
  const char* message = nullptr;
  // ASSERT, because message would stay null if this were false, and comparing a std::string with a
  // null pointer is undefined.
  ASSERT_TRUE(value.isError(&message));
  EXPECT_EQ(std::string(1022, 'x'), message);
  value.setError("%s", "");
  // An empty message leaves the kind at kError while isError says no, so the two questions can
  // have different answers.
  EXPECT_FALSE(value.isError());
  EXPECT_EQ(V::kError, value.getType());

  V copy;
  copy.setValue(text("kept"));
  value = copy;
  // Changes the source after the assignment; value must keep its text, which shows that the two do
  // not share a payload that one can alter for the other.
  copy.setInt64(3);
  EXPECT_EQ("string kept", describe(value));
}

}  // namespace
