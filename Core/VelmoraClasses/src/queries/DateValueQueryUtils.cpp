// The date values of the query text language (QueryUtils.h). The file's
// name ends in the query module's unit name, so that the errors recorded
// here are those of the query module wherever they are reported.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "CInterfacePtr.h"
#include "CLocaleDescriptor.h"
#include "CStringUtils.h"
#include "QueryUtils.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

constexpr int kDateUnreadable = 45253;
constexpr unsigned kCarriesTime = 1;
constexpr unsigned kSecondsPerDay = 86400;
// One byte for the length, 255 of text.
constexpr unsigned kValueBufferSize = 257;

// The locale formatters in the order they are tried.
constexpr tDateTimeFormatStyleType kFormatOrder[] = {
    {CDateFormat::kStyleShort, CDateFormat::kStyleMedium}, {CDateFormat::kStyleShort, CDateFormat::kStyleShort},
    {CDateFormat::kStyleMedium, CDateFormat::kStyleMedium}, {CDateFormat::kStyleMedium, CDateFormat::kStyleShort},
    {CDateFormat::kStyleShort, CDateFormat::kStyleNone},    {CDateFormat::kStyleMedium, CDateFormat::kStyleNone},
};

// The first 255 bytes of the value's UTF-8, cut at a character boundary.
std::string leadingBytes(const CXString& text) {
  unsigned char pascal[kValueBufferSize] = {};
  text.getPStr(pascal, kValueBufferSize);
  return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i == text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

unsigned secondsOfUnit(char unit) {
  switch (unit) {
    case 'd':
      return kSecondsPerDay;
    case 'h':
      return 3600;
    case 'm':
      return 60;
    case 's':
      return 1;
  }
  return 0;
}

// A difference: empty, or a sign and groups of digits each closed by a
// unit letter, the last one perhaps by none (then `defaultUnit`). Only the
// unit "d" is allowed where days are the default. A difference larger than
// 32 bits can hold names no time and is unreadable.
bool parseDiffString(const std::string& text, char defaultUnit, int64_t* seconds) {
  *seconds = 0;
  if (text.empty()) return true;
  if (text[0] != '+' && text[0] != '-') return false;
  const bool daysOnly = defaultUnit == 'd';
  int64_t total = 0;
  int64_t group = 0;
  for (size_t i = 1; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : defaultUnit;
    if (c >= '0' && c <= '9') {
      group = group * 10 + (c - '0');
    } else {
      const unsigned unit = secondsOfUnit(c);
      if (!unit || (daysOnly && c != 'd')) return false;
      total += group * unit;
      group = 0;
    }
    if (group > UINT32_MAX || total > UINT32_MAX) return false;
  }
  *seconds = text[0] == '-' ? -total : total;
  return true;
}

// The local day's start now, as seconds since 1970 UTC.
unsigned startOfToday() {
  tm local = {};
  oiuTimeToTM(oiuCurrentTime(), &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  return oiuTMToTime(&local);
}

bool isSignedDigits(const std::string& text) {
  const size_t first = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return first < text.size() && text.find_first_not_of("0123456789", first) == std::string::npos;
}

// Reads the value with the first of the locale's formatters that can,
// taking them from `cache` or making them (and keeping them there).
bool parseLocalised(const CXString& value, const CXString& locale, tDateFormatCache* cache, unsigned* time) {
  CuerSilentScope silent;
  CInterfacePtr<CLocaleDescriptor> descriptor;
  if (!CLocaleDescriptor::newObject(locale, &descriptor)) return false;
  for (const tDateTimeFormatStyleType& styles : kFormatOrder) {
    CInterfacePtr<CDateFormat> format;
    if (!cache || !cache->get(styles, &format)) {
      if (!CDateFormat::newObject(styles.dateStyle, styles.timeStyle, descriptor, &format)) continue;
      if (cache) cache->put(styles, format);
    }
    if (format->parse(value, time)) return true;
  }
  return false;
}

// Where the date of the universal form ends and its time begins.
constexpr size_t kUniversalTimeSeparator = 10;

// Whether the value has the universal form's shape: digits where its
// fields are, its separators between them, and nothing after them. The
// time may also follow a "T", as ISO 8601 writes it.
bool hasUniversalShape(const std::string& text) {
  static const char kShape[] = "dddd-dd-dd dd:dd:dd";
  const size_t length = text.size();
  if (length != kUniversalTimeSeparator && length != sizeof kShape - 1) return false;
  for (size_t i = 0; i < length; ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    const bool separator = text[i] == kShape[i] || (i == kUniversalTimeSeparator && text[i] == 'T');
    if (kShape[i] == 'd' ? !digit : !separator) return false;
  }
  return true;
}

// Whether the fields of a value of the universal form's shape name a day
// of the calendar and a time of that day: the form's reader rolls a 13th
// month or a 45th day over into later days.
bool namesACalendarTime(const std::string& text) {
  const auto number = [&](size_t at, size_t digits) { return std::atoi(text.substr(at, digits).c_str()); };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day < 1 || day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  return text.size() == kUniversalTimeSeparator || (number(11, 2) < 24 && number(14, 2) < 60 && number(17, 2) < 60);
}

// "yyyy-MM-dd HH:mm:ss" (or with "T" for the blank), or the date alone at
// midnight.
bool parseUniversal(std::string text, unsigned* time, bool* withTime) {
  CuerSilentScope silent;
  if (hasUniversalShape(text) && !namesACalendarTime(text)) return false;
  if (text.size() > kUniversalTimeSeparator && text[kUniversalTimeSeparator] == 'T')
    text[kUniversalTimeSeparator] = ' ';
  *withTime = text.find(' ') != std::string::npos;
  return CStringUtils::parseDateTimeUniversal(CXString((*withTime ? text : text + " 00:00:00").c_str()), time);
}

}  // namespace

int quDateValueFromString(const CXString& text, const CXString& locale, unsigned* time, unsigned* options,
                          tDateFormatCache* cache) {
  const std::string bytes = leadingBytes(text);
  unsigned flags = 0;
  int64_t difference = 0;
  bool read = false;
  if (startsWithIgnoringCase(bytes, "$today")) {
    read = parseDiffString(bytes.substr(6), 'd', &difference);
    if (read) *time = unsigned(startOfToday() + difference);
  } else if (startsWithIgnoringCase(bytes, "$now")) {
    read = parseDiffString(bytes.substr(4), 's', &difference);
    if (read) *time = unsigned(oiuCurrentTime() + difference);
    flags = kCarriesTime;
  } else if (isSignedDigits(bytes)) {
    *time = unsigned(std::strtoll(bytes.c_str(), nullptr, 10));
    flags = kCarriesTime;
    read = true;
  } else {
    // The locale's styles read leniently: a short date takes the year of
    // "2024-01-15" for a month. A value of the universal form's shape is
    // therefore read as that form first.
    const CXString value(bytes.c_str());
    bool withTime = false;
    const bool universal = hasUniversalShape(bytes);
    read = (universal && parseUniversal(bytes, time, &withTime)) ||
           (!universal && (parseLocalised(value, locale, cache, time) || parseUniversal(bytes, time, &withTime)));
    if (withTime) flags = kCarriesTime;
  }
  if (!read) {
    CXString param(text);
    return uerNoErrorParam(kDateUnreadable, &param);
  }
  if (options) *options |= flags;
  return 1;
}
