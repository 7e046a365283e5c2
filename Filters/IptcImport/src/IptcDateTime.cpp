// The date and time datasets of IIM records (IptcDateTime.h). Relies on the
// platform's time zone (oiuTime.h) and the base library's date texts.

#include "IptcDateTime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "oiuTime.h"

namespace {

constexpr size_t kDateSize = 8;
constexpr size_t kTimeSize = 11;
constexpr size_t kZoneSign = 6;
// The day the time datasets are read on: far enough from 1 January 1970
// that no zone offset takes a time of it below the unsigned range.
constexpr int kTimeDay = 10;

std::string unblanked(std::string data) {
  std::replace_if(
      data.begin(), data.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }, '0');
  return data;
}

bool digitsAt(const std::string& data, size_t at, size_t count, int* value) {
  *value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(data[i]))) return false;
    *value = *value * 10 + (data[i] - '0');
  }
  return true;
}

// The number at `*at` of `text`, and `*at` moved past it.
bool numberAt(const std::string& text, size_t* at, int* value) {
  const size_t start = *at;
  *value = 0;
  while (*at < text.size() && *at - start < 4 && std::isdigit(static_cast<unsigned char>(text[*at]))) {
    *value = *value * 10 + (text[(*at)++] - '0');
  }
  return *at > start;
}

bool endsWithNoon(const std::string& text, char first) {
  return text.size() >= 2 && std::toupper(static_cast<unsigned char>(text[text.size() - 2])) == first &&
         std::toupper(static_cast<unsigned char>(text.back())) == 'M';
}

// The time part of the base library's date-and-time text of `seconds`.
CXString timeOfText(unsigned seconds) {
  CXString both, date;
  if (!both.setDate(seconds, 0) || !date.setDate(seconds, 1)) return CXString();
  // The date text may hold spaces itself ("Jan 10, 1970"): what follows it
  // and its separator is the time.
  u32 from = 0;
  if (both.startsWith(date, kStringCompareExact)) {
    from = date.length();
    while (from < both.length() && (both.charAt(from) == ',' || both.charAt(from) == ' ')) ++from;
  } else {
    const int32 space = both.indexOf(' ');
    from = space < 0 ? 0 : u32(space) + 1;
  }
  return both.substring(from, both.length() - from);
}

}  // namespace

bool iptcDateValue(const std::string& data, unsigned* seconds) {
  const std::string digits = unblanked(data);
  int year = 0, month = 0, day = 0;
  if (digits.size() != kDateSize || !digitsAt(digits, 0, 4, &year) || !digitsAt(digits, 4, 2, &month) ||
      !digitsAt(digits, 6, 2, &day) || month < 1 || month > 12 || day < 1 || day > 31) {
    return false;
  }
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  *seconds = oiuTMToTime(&local);
  // A year the unsigned seconds cannot hold wraps: it reads back as
  // another year.
  struct tm back = {};
  return oiuTimeToTM(*seconds, &back) && back.tm_year == local.tm_year;
}

bool iptcDateDigits(unsigned seconds, std::string* digits) {
  struct tm local = {};
  if (!oiuTimeToTM(seconds, &local)) return false;
  // Room for any three numbers; the seconds' range keeps years at four digits.
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  digits->assign(text, kDateSize);
  return true;
}

bool iptcTimeText(const std::string& data, CXString* text) {
  const std::string digits = unblanked(data);
  int hour = 0, minute = 0, second = 0, zoneHours = 0, zoneMinutes = 0;
  if (digits.size() != kTimeSize || (digits[kZoneSign] != '+' && digits[kZoneSign] != '-') ||
      !digitsAt(digits, 0, 2, &hour) || !digitsAt(digits, 2, 2, &minute) || !digitsAt(digits, 4, 2, &second) ||
      !digitsAt(digits, 7, 2, &zoneHours) || !digitsAt(digits, 9, 2, &zoneMinutes)) {
    return false;
  }
  struct tm local = {};
  local.tm_year = 70;
  local.tm_mday = kTimeDay;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  const int zone = (zoneHours * 60 + zoneMinutes) * 60;
  const unsigned seconds = oiuTMToTime(&local) + unsigned(digits[kZoneSign] == '+' ? zone : -zone);
  *text = timeOfText(seconds);
  return !text->isEmpty();
}

bool iptcTimeDigits(const CXString& text, std::string* digits) {
  CXString trimmed = text;
  trimmed.trim();
  std::string time = trimmed.getUTF8String();
  std::replace(time.begin(), time.end(), ':', '-');
  size_t at = 0;
  int hour = 0, minute = 0, second = 0;
  if (!numberAt(time, &at, &hour) || at >= time.size() || time[at++] != '-' || !numberAt(time, &at, &minute) ||
      at >= time.size() || time[at++] != '-' || !numberAt(time, &at, &second)) {
    return false;
  }
  if (endsWithNoon(time, 'P') && hour < 12) hour += 12;
  // The base library writes midnight's hour as 12 AM; read as 12 it would
  // come back as noon.
  if (endsWithNoon(time, 'A') && hour == 12) hour = 0;
  if (hour > 23 || minute > 59 || second > 59) return false;
  char written[16];
  std::snprintf(written, sizeof written, "%02d%02d%02d+0000", hour, minute, second);
  digits->assign(written, kTimeSize);
  return true;
}
