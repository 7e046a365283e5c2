// The platform's clock and time zone, for date-time values: 32-bit unsigned
// seconds since 1970-01-01 00:00:00 UTC (uiuDateTime.h).

#ifndef OIU_TIME_H
#define OIU_TIME_H

#include <ctime>

extern "C" {

// Start and stop of the time service: nothing to do. oiuInit returns 1.
int oiuInit();
void oiuExit();

unsigned int oiuCurrentTime();
// Seconds since 1970 with microseconds.
double oiuCurrentPreciseTime();

// Local broken-down time of `seconds` in the current time zone. Returns 1,
// or 0 when the time cannot be converted.
int oiuTimeToTM(unsigned int seconds, struct tm* out);
// The value of a local broken-down time (year to seconds) in the current
// time zone; its daylight-saving flag is not consulted but found from the
// zone's rules. Wraps into 32 bits.
unsigned int oiuTMToTime(const struct tm* local);

// Shift a value between UTC and local clock time by the zone's offset from
// UTC (daylight saving included) at that moment; to UTC the offset is taken
// at the instant whose UTC reading equals the local value. The result wraps
// in 32 bits; it is stored in `*out` and returned.
int oiuConvertDateToLocal(unsigned int utc, int* out);
int oiuConvertDateToUTC(unsigned int local, int* out);

// First day of the week of the default locale's calendar, 0 = Sunday to
// 6 = Saturday.
int oiuGetFirstDayOfWeek();

}  // extern "C"

#endif  // OIU_TIME_H
