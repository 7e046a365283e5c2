// Core property dates (OfficeOpenXMLDate.h). Office applications write them
// in UTC with a "Z"; the zone is honoured so that they do not land off by
// the local offset.

#include "OfficeOpenXMLDate.h"

#include <ctime>

#include "CXString.h"
#include "uiuDateTime.h"

namespace {

constexpr u32 kTimeLength = 8;  // "hh:mm:ss"

bool isDigit(unsigned short unit) { return unit >= '0' && unit <= '9'; }

int twoDigits(const CXString& text, u32 at) { return (text.charAt(at) - '0') * 10 + (text.charAt(at + 1) - '0'); }

// The zone designator that begins at `at` (after optional fractional
// seconds): its offset east of UTC in seconds. False when there is none.
bool zoneOffset(const CXString& text, u32 at, long* offset) {
  const u32 length = text.length();
  if (at < length && text.charAt(at) == '.') {
    ++at;
    while (at < length && isDigit(text.charAt(at))) ++at;
  }
  if (at >= length) return false;
  const unsigned short sign = text.charAt(at);
  if (sign == 'Z' && at + 1 == length) {
    *offset = 0;
    return true;
  }
  if ((sign != '+' && sign != '-') || length != at + 6 || text.charAt(at + 3) != ':') return false;
  for (const u32 digit : {at + 1, at + 2, at + 4, at + 5}) {
    if (!isDigit(text.charAt(digit))) return false;
  }
  const long minutes = twoDigits(text, at + 1) * 60L + twoDigits(text, at + 4);
  *offset = (sign == '-' ? -minutes : minutes) * 60;
  return true;
}

}  // namespace

int stringToDate(const CXString& text, unsigned* seconds) {
  unsigned date = 0;
  if (!uiuUniversalStrToDateOnly(&text, &date)) return 0;
  const int32 t = text.indexOf('T');
  const u32 timeStart = t < 0 ? 0 : u32(t) + 1;
  const CXString timeText = text.substring(timeStart, kTimeLength) + ".0";
  unsigned time = 0;
  if (!uiuUniversalStrToTimeOnly(&timeText, &time)) return 0;

  std::tm parts = {};
  parts.tm_year = uiuGetDateOnlyYear(date) - 1900;
  parts.tm_mon = int(uiuGetDateOnlyMonth(date)) - 1;
  parts.tm_mday = int(uiuGetDateOnlyDay(date));
  parts.tm_hour = int(uiuGetTimeOnlyHour(time));
  parts.tm_min = int(uiuGetTimeOnlyMinute(time));
  parts.tm_sec = int(uiuGetTimeOnlySecond(time));
  parts.tm_isdst = -1;  // the zone's own rule for that day
  long offset = 0;
  const bool zoned = t >= 0 && zoneOffset(text, timeStart + kTimeLength, &offset);
  const std::time_t instant = zoned ? timegm(&parts) - offset : std::mktime(&parts);
  if (instant == std::time_t(-1) || instant < 0 || instant > std::time_t(0xFFFFFFFFu)) return 0;
  *seconds = unsigned(instant);
  return 1;
}
