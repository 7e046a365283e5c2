// The platform's clock and time zone (the C library's local-time functions)
// and the calendar questions answered by ICU: the first day of the week of
// the default locale, and local midnight of a date.

#include "oiuTime.h"

#include <sys/time.h>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>

#include <cstdio>
#include <memory>

#include "OrvanTypes.h"
#include "uiuDateTime.h"

namespace {

// The zone's offset from UTC at `instant`, daylight saving included.
long offsetFromUTC(unsigned instant) {
  const time_t seconds = instant;
  tm local;
  return localtime_r(&seconds, &local) ? local.tm_gmtoff : 0;
}

int storeDate(unsigned value, int* out) {
  if (out) *out = int(value);
  return int(value);
}

}  // namespace

int oiuInit() { return 1; }

void oiuExit() {}

unsigned int oiuCurrentTime() { return unsigned(time(nullptr)); }

double oiuCurrentPreciseTime() {
  timeval now;
  gettimeofday(&now, nullptr);
  return double(now.tv_sec) + double(now.tv_usec) / 1e6;
}

int oiuTimeToTM(unsigned int seconds, struct tm* out) {
  const time_t time = seconds;
  return localtime_r(&time, out) ? 1 : 0;
}

unsigned int oiuTMToTime(const struct tm* local) {
  tm copy = *local;
  copy.tm_isdst = -1;
  return unsigned(mktime(&copy));
}

int oiuConvertDateToLocal(unsigned int utc, int* out) { return storeDate(utc + unsigned(offsetFromUTC(utc)), out); }

int oiuConvertDateToUTC(unsigned int local, int* out) { return storeDate(local - unsigned(offsetFromUTC(local)), out); }

int oiuGetFirstDayOfWeek() {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
  if (U_FAILURE(status)) return 0;
  const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
  return U_SUCCESS(status) ? int(first) - UCAL_SUNDAY : 0;
}

unsigned int uiuTimeFromDate(int year, int month, int day) {
  UErrorCode status = U_ZERO_ERROR;
  // Only a check that the calendar machinery is there.
  const std::unique_ptr<icu::GregorianCalendar> calendar(new icu::GregorianCalendar(status));
  if (U_FAILURE(status)) {
    std::printf("Couldn't create GregorianCalendar\n");
    return 0;
  }
  tm local = {};
  local.tm_year = int(int64(year) - 1900);
  local.tm_mon = int(int64(month) - 1);
  local.tm_mday = day;
  return oiuTMToTime(&local);
}
