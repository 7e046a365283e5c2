// Date-only and time-only values: packing, calendar arithmetic and their
// universal texts. Calendar arithmetic runs on day numbers (days since
// 1 January of year 0, proleptic Gregorian) in 64 bits, so no count of days,
// months or years can overflow and long spans cost no loops.

#include "uiuDateTime.h"

#include <climits>
#include <cstdio>

#include "CXString.h"
#include "OrvanTypes.h"

namespace {

constexpr int kYearBias = 4000000;
constexpr int64 kDaysPer400Years = 146097;

struct DateParts {
  int64 year;
  int64 month;  // 0: year only
  int64 day;    // 0: year and month only
};

DateParts split(unsigned value) {
  return {uiuGetDateOnlyYear(value), uiuGetDateOnlyMonth(value), uiuGetDateOnlyDay(value)};
}

int64 floorDiv(int64 a, int64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

bool isLeap(int64 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64 daysInMonth(int64 year, int64 month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
}

// Day number of 1 January of `year`: 365 days a year plus the leap years
// before it (year 0 is one).
int64 daysBeforeYear(int64 year) {
  return 365 * year + floorDiv(year + 3, 4) - floorDiv(year + 99, 100) + floorDiv(year + 399, 400);
}

// (day - 1) plus the lengths of the months before the date's month; months
// past 12 (only in damaged values) add no days.
int64 dayOfYear(const DateParts& date) {
  int64 days = date.day - 1;
  for (int64 month = 1; month < date.month; ++month) days += daysInMonth(date.year, month);
  return days;
}

int64 dayNumber(const DateParts& date) { return daysBeforeYear(date.year) + dayOfYear(date); }

DateParts fromDayNumber(int64 number) {
  int64 year = floorDiv(number * 400, kDaysPer400Years);
  while (daysBeforeYear(year) > number) --year;
  while (daysBeforeYear(year + 1) <= number) ++year;
  int64 rest = number - daysBeforeYear(year);
  int64 month = 1;
  for (; rest >= daysInMonth(year, month); ++month) rest -= daysInMonth(year, month);
  return {year, month, rest + 1};
}

int64 daysBetween(unsigned from, unsigned to) { return dayNumber(split(to)) - dayNumber(split(from)); }

// Adds `days` to a date that has a day. A count back that stays within the
// day's month only lowers the day, as it is stored (30 February minus one is
// 29 February); any other count lands on a real date. Counting back from
// year 1 into year 0 is refused.
bool addDays(DateParts& date, int64 days) {
  if (days == 0) return true;
  if (days < 0 && -days < date.day) {
    date.day += days;
    return true;
  }
  const DateParts result = fromDayNumber(dayNumber(date) + days);
  if (days < 0 && date.year >= 1 && result.year < 1) return false;
  date = result;
  return true;
}

// Adds `months` to a date that has a month, carrying at most one year.
bool addMonths(DateParts& date, int64 months) {
  int64 month = date.month + months;
  if (months > 0 && month > 12) {
    month -= 12;
    ++date.year;
  } else if (months < 0 && -months >= date.month) {
    month += 12;
    if (--date.year == 0) return false;
  }
  if (month < 0 || month > 12) return false;
  date.month = month;
  if (month == 0) date.day = 0;
  return true;
}

// Reads a whole number as scanf's "%d" does (leading blanks, an optional
// sign, at least one digit) and moves `text` past it. A number beyond the
// int range is refused rather than guessed.
bool scanNumber(const char*& text, int& out) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  int64 value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > int64(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return false;
  out = int(value);
  text = p;
  return true;
}

// Reads up to `count` numbers separated by the characters of `separators`
// (one before each number after the first), as "%d-%d-%d" would; returns
// how many were read.
int scanNumbers(const CXString* text, const char* separators, int* numbers, int count) {
  const char* p = text->getCharBuf();
  if (!p) return 0;
  int read = 0;
  for (; read < count; ++read) {
    if (read > 0 && *p++ != separators[read - 1]) break;
    if (!scanNumber(p, numbers[read])) break;
  }
  return read;
}

}  // namespace

int uiuMakeDateOnly(int year, unsigned int month, unsigned int day, unsigned int* out) {
  if (month > 12 || day > 31 || year < kuiuDateOnlyMinYear || year > kuiuDateOnlyMaxYear) return 0;
  if (month == 0) day = 0;
  *out = (unsigned(year + kYearBias) << 9) | (month << 5) | day;
  return 1;
}

int uiuGetDateOnlyYear(unsigned int value) { return int(value >> 9) - kYearBias; }
unsigned int uiuGetDateOnlyMonth(unsigned int value) { return (value >> 5) & 0xF; }
unsigned int uiuGetDateOnlyDay(unsigned int value) { return value & 0x1F; }

int uiuDateOnlyToUniversalStr(unsigned int value, CXString* out) {
  char text[40];
  std::snprintf(text, sizeof text, "%d-%u-%u", uiuGetDateOnlyYear(value), uiuGetDateOnlyMonth(value),
                uiuGetDateOnlyDay(value));
  *out = text;
  return 1;
}

int uiuUniversalStrToDateOnly(const CXString* text, unsigned int* out) {
  int parts[3];
  if (scanNumbers(text, "--", parts, 3) != 3) return 0;
  return uiuMakeDateOnly(parts[0], unsigned(parts[1]), unsigned(parts[2]), out);
}

int uiuIsLeapYear(unsigned int year) { return isLeap(int(year)) ? 1 : 0; }

unsigned int uiuDaysPerYear(unsigned int year) { return uiuIsLeapYear(year) ? 366 : 365; }

unsigned int uiuDaysPerMonth(unsigned int year, unsigned int month) { return unsigned(daysInMonth(int(year), month)); }

int uiuDateOnlyGetDayOfYear(unsigned int value) { return int(dayOfYear(split(value))); }

int uiuDateOnlyDiffInDays(unsigned int from, unsigned int to) {
  const int64 days = daysBetween(from, to);
  if (days > INT_MAX) return INT_MAX;
  if (days < -INT_MAX) return -INT_MAX;
  return int(days);
}

int uiuDateOnlyGetDayOfWeek(unsigned int value) {
  const DateParts sunday = {2006, 1, 1};
  const int64 weekday = (dayNumber(split(value)) - dayNumber(sunday)) % 7;
  return int(weekday < 0 ? weekday + 7 : weekday);
}

int uiuDateOnlyAdd(unsigned int* value, int years, int months, int days) {
  DateParts date = split(*value);
  // A day without a month, or a month past 12, is no date-only value.
  if (date.month > 12 || (date.month == 0 && date.day != 0)) return 0;
  if (date.day != 0 && !addDays(date, days)) return 0;
  if (date.month != 0 && !addMonths(date, months)) return 0;
  date.year += years;
  if (date.year < kuiuDateOnlyMinYear || date.year > kuiuDateOnlyMaxYear) return 0;
  return uiuMakeDateOnly(int(date.year), unsigned(date.month), unsigned(date.day), value);
}

int uiuMakeTimeOnly(int hours, int minutes, int seconds, int milliseconds, unsigned int* out) {
  *out = unsigned(hours) * 3600000u + unsigned(minutes) * 60000u + unsigned(seconds) * 1000u + unsigned(milliseconds);
  return 1;
}

unsigned int uiuGetTimeOnlyHour(unsigned int value) { return value / 3600000; }
unsigned int uiuGetTimeOnlyMinute(unsigned int value) { return value / 60000 % 60; }
unsigned int uiuGetTimeOnlySecond(unsigned int value) { return value / 1000 % 60; }
unsigned int uiuGetTimeOnlyMillisecond(unsigned int value) { return value % 1000; }

int uiuTimeOnlyToUniversalStr(unsigned int value, CXString* out) {
  char text[40];
  const unsigned milliseconds = uiuGetTimeOnlyMillisecond(value);
  const int length = std::snprintf(text, sizeof text, "%2.2u:%2.2u:%2.2u", uiuGetTimeOnlyHour(value),
                                   uiuGetTimeOnlyMinute(value), uiuGetTimeOnlySecond(value));
  if (milliseconds) std::snprintf(text + length, sizeof text - size_t(length), ".%3.3u", milliseconds);
  *out = text;
  return 1;
}

int uiuUniversalStrToTimeOnly(const CXString* text, unsigned int* out) {
  int parts[4] = {0, 0, 0, 0};
  if (scanNumbers(text, "::.", parts, 4) < 3) return 0;
  return uiuMakeTimeOnly(parts[0], parts[1], parts[2], parts[3], out);
}
