/*
 * Checks dates packed into one unsigned number and times held as milliseconds, together with their
 * text forms and the calendar arithmetic on them. A month or day of 0 marks a partial date, and
 * many cases pin down how such values sort, subtract and add. Years count through 0 and below,
 * with 0 standing for 1 B.C. Routines that can refuse their input return 1 or 0 and leave the
 * output untouched on refusal, which the tests detect with a value set beforehand.
 */
#include "uiuDateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <ostream>
#include <string>

#include "CXString.h"

namespace {

// Left-out parts are 0 and give a partial date. A refusal is reported as a test failure, and the
// caller goes on with 0.
unsigned date(int year, unsigned month = 0, unsigned day = 0) {
  unsigned value = 0;
  EXPECT_EQ(1, uiuMakeDateOnly(year, month, day, &value)) << year << "-" << month << "-" << day;
  return value;
}

TEST(DateOnly, PacksYearMonthAndDay) {
  const unsigned value = date(2024, 3, 5);
  // The day takes the low 5 bits, the month the next 4 and the year the rest. Adding 4000000 keeps
  // negative years from being stored as negative numbers: -43 becomes 3999957.
  EXPECT_EQ(((2024u + 4000000u) << 9) | (3u << 5) | 5u, value);
  EXPECT_EQ(2024, uiuGetDateOnlyYear(value));
  EXPECT_EQ(3u, uiuGetDateOnlyMonth(value));
  EXPECT_EQ(5u, uiuGetDateOnlyDay(value));

  const unsigned bc = date(-43, 3, 15);
  EXPECT_EQ(-43, uiuGetDateOnlyYear(bc));
  EXPECT_EQ(15u, uiuGetDateOnlyDay(bc));

  EXPECT_EQ(kuiuDateOnlyMinYear, uiuGetDateOnlyYear(date(kuiuDateOnlyMinYear, 1, 1)));
  EXPECT_EQ(kuiuDateOnlyMaxYear, uiuGetDateOnlyYear(date(kuiuDateOnlyMaxYear, 12, 31)));
}

TEST(DateOnly, AMonthOfZeroDropsTheDay) {
  const unsigned value = date(2024, 0, 15);
  EXPECT_EQ(0u, uiuGetDateOnlyMonth(value));
  EXPECT_EQ(0u, uiuGetDateOnlyDay(value));
  // A year on its own has a single packed form, so equal partial dates compare equal as plain
  // numbers.
  EXPECT_EQ(date(2024), value);
}

TEST(DateOnly, RefusesMonthsDaysAndYearsOutOfRange) {
  struct Case {
    int year;
    unsigned month, day;
  };
  // Values far out of range must be refused before packing: a huge month would spill into the year
  // bits, and adding the offset to INT_MAX would overflow an int.
  const Case cases[] = {{2024, 13, 1},
                        {2024, 1, 32},
                        {2024, 0xFFFFFFFF, 1},
                        {kuiuDateOnlyMaxYear + 1, 1, 1},
                        {kuiuDateOnlyMinYear - 1, 1, 1},
                        {INT_MAX, 1, 1}};
  for (const Case& c : cases) {
    unsigned value = 77;
    EXPECT_EQ(0, uiuMakeDateOnly(c.year, c.month, c.day, &value)) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(77u, value);
  }
  unsigned value = 0;
  EXPECT_EQ(1, uiuMakeDateOnly(2023, 2, 30, &value));  // days are not checked against the month
}

// The year sits in the highest bits, so plain comparison is date order. A missing part is 0 and
// sorts a partial date before the full dates it covers.
TEST(DateOnly, OrdersAsUnsignedNumbers) {
  EXPECT_GT(date(2024, 3, 5), date(2024, 3));
  EXPECT_GT(date(2024, 3), date(2024));
  EXPECT_GT(date(2024), date(2023, 12, 31));
  EXPECT_GT(date(1, 1, 1), date(0, 12, 31));
  EXPECT_GT(date(0, 1, 1), date(-1, 12, 31));
}

// The starting text must be replaced, not appended to. The returned std::string is a copy, so it
// outlives the local text.
std::string universal(unsigned value, int (*write)(unsigned, CXString*)) {
  CXString text("unchanged");
  EXPECT_EQ(1, write(value, &text));
  return text.getCharBuf();
}

struct ReadCase {
  const char* text;
  int ok;
  unsigned value;  // when ok
};

// Each text read with `read`: its result, and the value stored only when it
// succeeded.
void expectReads(int (*read)(const CXString*, unsigned*), std::initializer_list<ReadCase> cases) {
  for (const ReadCase& c : cases) {
    const CXString text(c.text);
    // 77 shows whether a failed read wrote to its output; the value in a failing case is not
    // looked at.
    unsigned value = 77;
    EXPECT_EQ(c.ok, read(&text, &value)) << c.text;
    EXPECT_EQ(c.ok ? c.value : 77u, value) << c.text;
  }
}

TEST(DateOnly, UniversalTextRoundTrips) {
  struct Case {
    unsigned value;
    const char* text;
  };
  // Numbers are written without padding, and missing parts appear as 0, so a partial date survives
  // the round trip too.
  const Case cases[] = {
      {date(2024, 3, 5), "2024-3-5"}, {date(-43, 3, 15), "-43-3-15"}, {date(2024, 12), "2024-12-0"},
      {date(2024), "2024-0-0"},       {date(0, 1, 1), "0-1-1"},       {date(kuiuDateOnlyMinYear, 1, 1), "-4000000-1-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, universal(c.value, uiuDateOnlyToUniversalStr));
    const CXString text(c.text);
    unsigned value = 0;
    ASSERT_EQ(1, uiuUniversalStrToDateOnly(&text, &value)) << c.text;
    EXPECT_EQ(c.value, value) << c.text;
  }
}

TEST(DateOnly, ReadsUniversalTextAsWholeNumbers) {
  // All three numbers are required, though text after the third is ignored. 4294967299 is 2^32 + 3
  // and must not wrap round to month 3.
  expectReads(
      uiuUniversalStrToDateOnly,
      {
          {"2024-0-15", 1, date(2024)},               // no month: no day
          {" 2024- 03-+05xyz", 1, date(2024, 3, 5)},  // blanks before numbers, signs, leading zeros, trailing text
          {"2024-2-30", 1, date(2024, 2, 30)},
          {"2024-3", 0, 0},
          {"2024", 0, 0},
          {"", 0, 0},
          {"a-1-1", 0, 0},
          {"2024 -3-5", 0, 0},  // the separator must follow the number
          {"2024-13-1", 0, 0},
          {"2024-1-32", 0, 0},
          {"2024--3-5", 0, 0},  // a negative month
          {"2024-3--5", 0, 0},
          {"5000000-1-1", 0, 0},
          {"99999999999-1-1", 0, 0},
          {"2024-4294967299-1", 0, 0},
      });
}

TEST(Calendar, LeapYearsAndMonthLengths) {
  for (int year : {2000, 2024, 0, -4, -400}) EXPECT_EQ(1, uiuIsLeapYear(unsigned(year))) << year;
  // The parameter is unsigned but must be read as a signed year. -100 proves it: taken as
  // 4294967196 it would divide by 4 and not by 100, and so count as a leap year.
  for (int year : {1900, 2023, -1, -100}) EXPECT_EQ(0, uiuIsLeapYear(unsigned(year))) << year;
  EXPECT_EQ(366u, uiuDaysPerYear(2024));
  EXPECT_EQ(365u, uiuDaysPerYear(1900));
  EXPECT_EQ(29u, uiuDaysPerMonth(2024, 2));
  EXPECT_EQ(28u, uiuDaysPerMonth(2023, 2));
  EXPECT_EQ(29u, uiuDaysPerMonth(unsigned(-4), 2));
  EXPECT_EQ(31u, uiuDaysPerMonth(2023, 12));
  EXPECT_EQ(30u, uiuDaysPerMonth(2023, 11));
  // A month outside 1 to 12 has length 0, so callers adding up months need no check of their own.
  EXPECT_EQ(0u, uiuDaysPerMonth(2023, 0));
  EXPECT_EQ(0u, uiuDaysPerMonth(2023, 13));
}

TEST(Calendar, DayOfYear) {
  EXPECT_EQ(0, uiuDateOnlyGetDayOfYear(date(2024, 1, 1)));
  // The count starts at 0 for January 1, so February 29 is 31 + 29 - 1 = 59.
  EXPECT_EQ(59, uiuDateOnlyGetDayOfYear(date(2024, 2, 29)));
  EXPECT_EQ(365, uiuDateOnlyGetDayOfYear(date(2024, 12, 31)));
  EXPECT_EQ(364, uiuDateOnlyGetDayOfYear(date(2023, 12, 31)));
  // Without month and day the sum is 0 + 0 - 1, so -1 is a regular result for a year alone and not
  // just an error mark.
  EXPECT_EQ(-1, uiuDateOnlyGetDayOfYear(date(2024)));
  EXPECT_EQ(59, uiuDateOnlyGetDayOfYear(date(2024, 3)));  // the day before March begins
  // Damaged values (month 15) count the twelve months only.
  EXPECT_EQ(366, uiuDateOnlyGetDayOfYear(date(2024, 1, 1) | (15u << 5)));
}

TEST(Calendar, DifferenceInDays) {
  struct Case {
    unsigned from, to;
    int days;
  };
  // The result is the second date minus the first. A year alone counts as the day before January
  // 1, so from 2024-3-5, day 64, to 2024, day -1, it is -65. A span too long for an int is held at
  // INT_MAX or -INT_MAX.
  const Case cases[] = {
      {date(2024, 2, 28), date(2024, 3, 1), 2},
      {date(2023, 2, 28), date(2023, 3, 1), 1},
      {date(2023, 12, 31), date(2024, 1, 1), 1},
      {date(2024, 1, 1), date(2023, 12, 31), -1},
      {date(2024, 3, 5), date(2024, 3, 5), 0},
      {date(2000, 1, 1), date(2024, 3, 1), 8826},
      {date(2024), date(2024, 1, 1), 1},
      {date(2024, 3, 5), date(2024), -65},
      {date(2024, 3), date(2024, 3, 1), 1},
      {date(0, 1, 1), date(1, 1, 1), 366},  // 1 B.C. is a leap year
      {date(-1, 1, 1), date(0, 1, 1), 365},
      {date(-43, 3, 15), date(2024, 3, 15), 754957},
      {date(2024, 3, 15), date(-43, 3, 15), -754957},
      {date(kuiuDateOnlyMinYear, 1, 1), date(kuiuDateOnlyMaxYear, 12, 31), INT_MAX},
      {date(kuiuDateOnlyMaxYear, 12, 31), date(kuiuDateOnlyMinYear, 1, 1), -INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.days, uiuDateOnlyDiffInDays(c.from, c.to))
        << uiuGetDateOnlyYear(c.from) << "-" << uiuGetDateOnlyMonth(c.from) << "-" << uiuGetDateOnlyDay(c.from)
        << " to " << uiuGetDateOnlyYear(c.to) << "-" << uiuGetDateOnlyMonth(c.to) << "-" << uiuGetDateOnlyDay(c.to);
  }
}

TEST(Calendar, DayOfWeek) {
  struct Case {
    int year;
    unsigned month, day;
    int weekday;
  };
  // 0 is Sunday and 6 is Saturday. Dates before 2006-1-1 check that counting backwards still gives
  // 0 to 6 and no negative remainder.
  const Case cases[] = {
      {2006, 1, 1, 0}, {2006, 1, 2, 1}, {2005, 12, 31, 6}, {2024, 3, 5, 2}, {1, 1, 1, 1}, {0, 1, 1, 6}, {-43, 3, 15, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.weekday, uiuDateOnlyGetDayOfWeek(date(c.year, c.month, c.day)))
        << c.year << "-" << c.month << "-" << c.day;
  }
}

struct Addition {
  int year;
  unsigned month, day;
  int addYears, addMonths, addDays;
};

// Lets a failed expectation print the addition it was working on.
std::ostream& operator<<(std::ostream& out, const Addition& a) {
  return out << a.year << "-" << a.month << "-" << a.day << " + " << a.addYears << "y " << a.addMonths << "m "
             << a.addDays << "d";
}

struct AddCase {
  Addition addition;
  int expectedYear;
  unsigned expectedMonth, expectedDay;
};

TEST(Calendar, AdditionInCalendarOrder) {
  // Years are added first, then months, then days. Months carry or borrow one year at most: March
  // - 15 is -12, and one borrowed year makes it 0, hence the partial result. Days count on from
  // the date as it stands, so February 30, 2024 acts as March 1 and one day more gives March 2.
  // With a day of 0 the added days are ignored.
  const AddCase cases[] = {
      {{2024, 2, 28, 0, 0, 1}, 2024, 2, 29},
      {{2023, 2, 28, 0, 0, 1}, 2023, 3, 1},
      {{2024, 3, 1, 0, 0, -1}, 2024, 2, 29},
      {{2024, 12, 15, 0, 1, 0}, 2025, 1, 15},
      {{2024, 12, 31, 0, 0, 1}, 2025, 1, 1},
      {{2024, 1, 1, 0, 0, -1}, 2023, 12, 31},
      {{2024, 1, 15, 0, -1, 0}, 2023, 12, 15},
      {{2024, 3, 15, 0, -3, 0}, 2023, 12, 15},
      {{2024, 1, 31, 0, 1, 0}, 2024, 2, 31},  // the day is not fitted to the month
      {{2024, 2, 30, 0, 0, -1}, 2024, 2, 29},
      {{2024, 2, 30, 0, 0, 1}, 2024, 3, 2},
      {{2024, 2, 30, 0, 0, 0}, 2024, 2, 30},
      {{2024, 3, 5, 1, 2, 3}, 2025, 5, 8},
      {{2024, 3, 5, 0, 0, 1000000}, 4762, 1, 31},
      {{2024, 3, 5, 0, 0, -366}, 2023, 3, 5},
      {{2024, 3, 15, 0, -15, 0}, 2023, 0, 0},  // a month of 0 leaves the year only
      {{2024, 0, 0, 1, 5, 40}, 2025, 0, 0},    // no month and no day: only the years count
      {{2024, 6, 0, 0, 1, 40}, 2024, 7, 0},
      {{-43, 3, 15, 0, 0, -100}, -44, 12, 5},
      {{-43, 3, 15, 2067, 0, 0}, 2024, 3, 15},
      {{0, 6, 1, 0, 0, -200}, -1, 11, 14},
      {{0, 12, 31, 0, 0, 1}, 1, 1, 1},
      {{2, 1, 1, 0, 0, -365}, 1, 1, 1},
      {{1, 3, 1, 0, -1, 0}, 1, 2, 1},
      {{1, 1, 1, -5, 0, 0}, -4, 1, 1},  // years alone are added without checks
  };
  for (const AddCase& c : cases) {
    const Addition& a = c.addition;
    unsigned value = date(a.year, a.month, a.day);
    ASSERT_EQ(1, uiuDateOnlyAdd(&value, a.addYears, a.addMonths, a.addDays)) << a;
    // Compares the packed numbers, so a stray day left in a partial result would show up as well.
    EXPECT_EQ(date(c.expectedYear, c.expectedMonth, c.expectedDay), value)
        << "got " << uiuGetDateOnlyYear(value) << "-" << uiuGetDateOnlyMonth(value) << "-" << uiuGetDateOnlyDay(value);
  }
}

TEST(Calendar, AdditionFailuresLeaveTheValueAlone) {
  // From year 1 on, going back by days or months may not reach year 0, although adding years alone
  // may. March + 22 is 25, and 13 after one carry, so it is refused; March - 16 is -13, and still
  // -1 after one borrow. Results past the smallest or largest year are refused too.
  const Addition cases[] = {
      {1, 1, 1, 0, 0, -1},  // before 0001-01-01
      {1, 1, 31, 0, 0, -31},
      {2, 1, 1, 0, 0, -366},
      {400, 5, 5, 0, 0, INT_MIN},
      {1, 1, 15, 0, -1, 0},    // months back into year 0
      {2024, 3, 5, 0, 22, 0},  // carries one year, still past 12
      {2024, 3, 5, 0, -16, 0},
      {kuiuDateOnlyMaxYear, 12, 31, 0, 0, 1},
      {kuiuDateOnlyMaxYear, 1, 1, 1, 0, 0},
      {kuiuDateOnlyMinYear, 1, 1, -1, 0, 0},
  };
  for (const Addition& a : cases) {
    const unsigned before = date(a.year, a.month, a.day);
    unsigned value = before;
    EXPECT_EQ(0, uiuDateOnlyAdd(&value, a.addYears, a.addMonths, a.addDays)) << a;
    EXPECT_EQ(before, value);
  }
}

TEST(Calendar, AdditionRefusesDamagedValues) {
  // uiuMakeDateOnly yields neither value: the first has month 13, the second a day without a
  // month. They are built by setting bits directly.
  for (unsigned damaged : {date(2024, 1, 1) | (13u << 5), date(2024) | 5u}) {
    unsigned value = damaged;
    EXPECT_EQ(0, uiuDateOnlyAdd(&value, 0, 0, 1));
    EXPECT_EQ(damaged, value);
  }
}

TEST(TimeOnly, PacksAndSplits) {
  unsigned value = 0;
  ASSERT_EQ(1, uiuMakeTimeOnly(10, 20, 30, 250, &value));
  // 10 * 3600000 + 20 * 60000 + 30 * 1000 + 250. The parts are recovered by division, which is why
  // 90 minutes below come back as 1 hour and 30 minutes.
  EXPECT_EQ(37230250u, value);
  EXPECT_EQ(10u, uiuGetTimeOnlyHour(value));
  EXPECT_EQ(20u, uiuGetTimeOnlyMinute(value));
  EXPECT_EQ(30u, uiuGetTimeOnlySecond(value));
  EXPECT_EQ(250u, uiuGetTimeOnlyMillisecond(value));

  ASSERT_EQ(1, uiuMakeTimeOnly(25, 0, 0, 0, &value));  // past midnight is representable
  EXPECT_EQ(25u, uiuGetTimeOnlyHour(value));
  ASSERT_EQ(1, uiuMakeTimeOnly(0, 90, 0, 0, &value));  // parts are not limited
  EXPECT_EQ(1u, uiuGetTimeOnlyHour(value));
  EXPECT_EQ(30u, uiuGetTimeOnlyMinute(value));
}

TEST(TimeOnly, UniversalText) {
  EXPECT_EQ("10:20:30.250", universal(37230250, uiuTimeOnlyToUniversalStr));
  // Milliseconds are left out when they are 0 and otherwise padded to three digits.
  EXPECT_EQ("10:20:30", universal(37230000, uiuTimeOnlyToUniversalStr));
  EXPECT_EQ("09:05:00", universal(32700000, uiuTimeOnlyToUniversalStr));
  EXPECT_EQ("00:00:00.007", universal(7, uiuTimeOnlyToUniversalStr));
  // The largest value, 4294967295 ms, shows that hours neither wrap at 24 nor stop at two digits.
  EXPECT_EQ("1193:02:47.295", universal(0xFFFFFFFF, uiuTimeOnlyToUniversalStr));

  // The digits after the point are a count, not a fraction, so ".5" is 5 ms; the padding on output
  // keeps the two directions in step. Parts are summed as they come: 25:61:61 gives 93721000, and
  // a negative hour wraps round in the unsigned result.
  expectReads(uiuUniversalStrToTimeOnly, {
                                             {"10:20:30", 1, 37230000},
                                             {"10:20:30.250", 1, 37230250},
                                             {"10:20:30.5", 1, 37230005},  // a whole number of milliseconds
                                             {"10:20:30.", 1, 37230000},
                                             {"25:61:61", 1, 25 * 3600000 + 61 * 60000 + 61000},  // no range checks
                                             {"-1:0:0", 1, 0u - 3600000u},
                                             {"10:20", 0, 0},
                                             {"10:20:x", 0, 0},
                                             {"", 0, 0},
                                         });
}

}  // namespace
