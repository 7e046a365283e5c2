// The system's date and time values and their calendar arithmetic.
//
// Date-time value: 32-bit unsigned seconds since 1970-01-01 00:00:00 UTC
// (platform functions in oiuTime.h).
//
// Date-only value: ((year + 4000000) << 9) | (month << 5) | day, for years
// -4,000,000 to 4,388,607 (year 0 is 1 B.C., -1 is 2 B.C.), month 1 to 12
// or 0 for a year-only value, day 1 to 31 or 0 for a year-month value; the
// day is 0 whenever the month is. Compared as unsigned numbers the values
// order by date, a year before each of its months and a month before each
// of its days. The calendar is the proleptic Gregorian one.
//
// Time-only value: 32-bit unsigned milliseconds since midnight; hours of 24
// and more are representable.

#ifndef UIU_DATE_TIME_H
#define UIU_DATE_TIME_H

class CXString;

// Range of the years of a date-only value.
constexpr int kuiuDateOnlyMinYear = -4000000;
constexpr int kuiuDateOnlyMaxYear = 4388607;

extern "C" {

// Builds a date-only value (day forced to 0 when month is 0). Fails (0,
// nothing stored) for month > 12, day > 31 or a year out of range. Days
// are not checked against the month: 30 February is accepted.
int uiuMakeDateOnly(int year, unsigned int month, unsigned int day, unsigned int* out);
int uiuGetDateOnlyYear(unsigned int value);
unsigned int uiuGetDateOnlyMonth(unsigned int value);
unsigned int uiuGetDateOnlyDay(unsigned int value);

// "year-month-day" without leading zeros; a year before the common era keeps
// its minus sign: 2024-3-5, -43-3-15. Returns 1.
int uiuDateOnlyToUniversalStr(unsigned int value, CXString* out);
// Reads three whole numbers as "year-month-day"; fails (0) unless all three
// are there and uiuMakeDateOnly accepts them.
int uiuUniversalStrToDateOnly(const CXString* text, unsigned int* out);

// Gregorian rules on the signed year the number holds (year 0 is a leap
// year).
int uiuIsLeapYear(unsigned int year);
unsigned int uiuDaysPerYear(unsigned int year);
// 28 to 31 for months 1 to 12; 0 for any other month.
unsigned int uiuDaysPerMonth(unsigned int year, unsigned int month);

// Day of the year counted from 0 (1 January); a year-only value gives -1 and
// a year-month value the day before the month begins.
int uiuDateOnlyGetDayOfYear(unsigned int value);
// Days from `from` to `to`, negative when `to` is earlier; year-only and
// year-month values count from the day before their year or month begins.
// Spans beyond the int range are cut to it.
int uiuDateOnlyDiffInDays(unsigned int from, unsigned int to);
// 0 = Sunday to 6 = Saturday.
int uiuDateOnlyGetDayOfWeek(unsigned int value);
// Calendar addition in place: first the days (when the value has a day),
// then the months with at most one year carried (when it has a month), then
// the years. The day is not fitted to the new month (31 January plus one
// month is 31 February). Fails (0, value unchanged) when days move back
// from January of year 1 into year 0, when months move back into year 0,
// when the months carry more than one year, or when the result or the value
// given is no date-only value.
int uiuDateOnlyAdd(unsigned int* value, int years, int months, int days);

// The date-time value of local midnight at the start of that day; 0 when no
// Gregorian calendar can be made.
unsigned int uiuTimeFromDate(int year, int month, int day);

// Stores hours × 3,600,000 + minutes × 60,000 + seconds × 1,000 +
// milliseconds (in 32 bits, unchecked). Returns 1.
int uiuMakeTimeOnly(int hours, int minutes, int seconds, int milliseconds, unsigned int* out);
unsigned int uiuGetTimeOnlyHour(unsigned int value);
unsigned int uiuGetTimeOnlyMinute(unsigned int value);
unsigned int uiuGetTimeOnlySecond(unsigned int value);
unsigned int uiuGetTimeOnlyMillisecond(unsigned int value);
// "hh:mm:ss", or "hh:mm:ss.mmm" when the milliseconds are not 0. Returns 1.
int uiuTimeOnlyToUniversalStr(unsigned int value, CXString* out);
// Reads "hours:minutes:seconds" and optionally ".milliseconds" as whole
// numbers and stores their sum as uiuMakeTimeOnly does; fails (0) with
// fewer than three numbers.
int uiuUniversalStrToTimeOnly(const CXString* text, unsigned int* out);

}  // extern "C"

#endif  // UIU_DATE_TIME_H
