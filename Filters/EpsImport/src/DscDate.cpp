// The dates of "%%CreationDate:" comments (DscDate.h). The names of months
// and days are English whatever the process's locale, so the text is read
// with sscanf's locale-free conversions, not strptime.

#include "DscDate.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The seconds east of UTC that the zone `zone` names ("", "Z", "UTC",
// "GMT", "+02", "-0700", "+05:30", PDF's "+02'00'" and "Z00'00'"); false
// for other text.
bool zoneOffset(const char* zone, long* seconds) {
  *seconds = 0;
  while (*zone == ' ') ++zone;
  if (std::strcmp(zone, "UTC") == 0 || std::strcmp(zone, "GMT") == 0) return true;
  if (*zone == 'Z') ++zone;
  if (*zone == 0 || std::strcmp(zone, "00'00'") == 0 || std::strcmp(zone, "00'00") == 0) return true;
  const int sign = *zone == '-' ? -1 : *zone == '+' ? 1 : 0;
  int hours = 0, minutes = 0, used = 0;
  if (sign == 0 || std::sscanf(zone + 1, "%2d%n", &hours, &used) != 1 || used != 2) return false;
  const char* rest = zone + 3;
  if (*rest == ':' || *rest == '\'') ++rest;
  if (std::sscanf(rest, "%2d%n", &minutes, &used) == 1 && used == 2) rest += 2;
  if (*rest == '\'') ++rest;
  if (*rest != 0 || hours > 23 || minutes > 59) return false;
  *seconds = sign * (hours * 3600L + minutes * 60L);
  return true;
}

int indexOf(const char* name, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(name, names[i]) == 0) return i;
  }
  return -1;
}

// The numbered forms: PDF's and ISO 8601's. *rest is what follows.
bool readNumbered(const char* text, struct tm* parts, const char** rest) {
  int used = 0;
  if (std::strncmp(text, "D:", 2) == 0) text += 2;
  if (std::sscanf(text, "%4d%2d%2d%2d%2d%2d%n", &parts->tm_year, &parts->tm_mon, &parts->tm_mday, &parts->tm_hour,
                  &parts->tm_min, &parts->tm_sec, &used) == 6 &&
      used == 14) {
    *rest = text + used;
    return true;
  }
  char separator = 0;
  if (std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d:%2d%n", &parts->tm_year, &parts->tm_mon, &parts->tm_mday, &separator,
                  &parts->tm_hour, &parts->tm_min, &parts->tm_sec, &used) == 7 &&
      (separator == 'T' || separator == ' ')) {
    *rest = text + used;
    return true;
  }
  return false;
}

// C's form, "Thu Oct 20 00:09:42 2022", the weekday optional.
bool readWritten(const char* text, struct tm* parts, const char** rest) {
  char first[4] = {}, second[4] = {};
  int used = 0;
  if (std::sscanf(text, "%3s %3s%n", first, second, &used) == 2 && indexOf(first, kDays, 7) >= 0) {
    text += used;
  } else if (std::sscanf(text, "%3s%n", second, &used) == 1) {
    text += used;
  } else {
    return false;
  }
  const int month = indexOf(second, kMonths, 12);
  if (month < 0 || std::sscanf(text, "%d %d:%d:%d %d%n", &parts->tm_mday, &parts->tm_hour, &parts->tm_min,
                               &parts->tm_sec, &parts->tm_year, &used) != 5) {
    return false;
  }
  parts->tm_mon = month + 1;
  *rest = text + used;
  return true;
}

}  // namespace

bool dscDateSeconds(const std::string& text, u32* seconds) {
  const char* start = text.c_str();
  while (*start == ' ') ++start;
  std::string date = start;
  while (!date.empty() && date.back() == ' ') date.pop_back();
  struct tm parts {};
  const char* rest = nullptr;
  long offset = 0;
  if (!readNumbered(date.c_str(), &parts, &rest) && !readWritten(date.c_str(), &parts, &rest)) return false;
  if (!zoneOffset(rest, &offset) || parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 || parts.tm_mday > 31 ||
      parts.tm_hour > 23 || parts.tm_min > 59 || parts.tm_sec > 60 || parts.tm_year < 1970) {
    return false;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  const long long utc = static_cast<long long>(timegm(&parts)) - offset;
  if (utc < 0 || utc > 0xFFFFFFFFLL) return false;
  *seconds = u32(utc);
  return true;
}
