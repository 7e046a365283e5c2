// The schedule rule of a backup job (BackupSchedule.h).

#include "options/BackupSchedule.h"

#include <ctime>

#include "oiuTime.h"
#include "uiuDateTime.h"

namespace {

constexpr unsigned kFirstYear = 1970;
constexpr unsigned kSecondsPerHour = 3600;
constexpr unsigned kSecondsPerMinute = 60;

// The days-of-week bit of each day number mod 7; day 0 is a Thursday.
constexpr unsigned kWeekdayMask[7] = {0x10, 0x20, 0x40, 0x01, 0x02, 0x04, 0x08};

unsigned dayNumber(unsigned year, unsigned month, unsigned day) {
  unsigned days = day - 1;
  for (unsigned y = kFirstYear; y < year; ++y) days += uiuDaysPerYear(y);
  for (unsigned m = 1; m < month; ++m) days += uiuDaysPerMonth(year, m);
  return days;
}

// The local date of a day number, as a broken-down time at midnight whose
// daylight saving the time-zone rules decide.
struct tm midnightOf(unsigned days) {
  unsigned year = kFirstYear;
  while (days >= uiuDaysPerYear(year)) days -= uiuDaysPerYear(year++);
  unsigned month = 1;
  while (days >= uiuDaysPerMonth(year, month)) days -= uiuDaysPerMonth(year, month++);
  struct tm local {};
  local.tm_year = int(year) - 1900;
  local.tm_mon = int(month) - 1;
  local.tm_mday = int(days) + 1;
  local.tm_isdst = -1;
  return local;
}

}  // namespace

unsigned getDayFromDateOnly(unsigned dateOnly) {
  return dayNumber(unsigned(uiuGetDateOnlyYear(dateOnly)), uiuGetDateOnlyMonth(dateOnly), uiuGetDateOnlyDay(dateOnly));
}

int calculateScheduledRunTime(const tBackupSchedule& schedule, unsigned now, unsigned* next) {
  const unsigned startSeconds = schedule.startTimeOfDay / 1000;
  const unsigned period = 7 * (schedule.weeksRecurring ? schedule.weeksRecurring : 1);
  struct tm local {};
  if (!oiuTimeToTM(now, &local)) return 0;
  const unsigned today = dayNumber(unsigned(local.tm_year + 1900), unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
  const unsigned secondsOfDay =
      unsigned(local.tm_hour) * kSecondsPerHour + unsigned(local.tm_min) * kSecondsPerMinute + unsigned(local.tm_sec);
  // A start time reached today, to the second, is one for tomorrow.
  const unsigned firstDay = secondsOfDay < startSeconds ? today : today + 1;
  const unsigned startDay = getDayFromDateOnly(schedule.startDay);
  unsigned best = firstDay + 7 + period;
  for (unsigned i = 0; i < 7; ++i) {
    const unsigned candidate = startDay + i;
    if (!(schedule.daysOfWeek & kWeekdayMask[candidate % 7])) continue;
    const unsigned day =
        candidate >= firstDay ? candidate : candidate + ((firstDay - candidate - 1) / period + 1) * period;
    if (day < best) best = day;
  }
  const struct tm midnight = midnightOf(best);
  *next = oiuTMToTime(&midnight) + startSeconds;
  return 1;
}
