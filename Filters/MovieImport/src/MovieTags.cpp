// Dates and numbers of container tags (MovieTags.h).

#include "MovieTags.h"

#include <cctype>
#include <ctime>

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The `count` digits at `at`, moving past them; false when they are not all
// there.
bool digits(const std::string& text, size_t* at, size_t count, int* value) {
  if (*at + count > text.size()) return false;
  int result = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!isDigit(text[*at + i])) return false;
    result = result * 10 + (text[*at + i] - '0');
  }
  *at += count;
  *value = result;
  return true;
}

bool separator(const std::string& text, size_t* at, const char* allowed) {
  if (*at >= text.size()) return false;
  for (const char* c = allowed; *c; ++c) {
    if (text[*at] == *c) return ++*at, true;
  }
  return false;
}

}  // namespace

std::string yearOfDate(const std::string& date) {
  return date.size() >= 4 && isDigit(date[0]) && isDigit(date[1]) && isDigit(date[2]) && isDigit(date[3]) &&
                 (date.size() == 4 || !isDigit(date[4]))
             ? date.substr(0, 4)
             : date;
}

bool numberOfPosition(const std::string& text, int* number) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  long long value = 0;
  const size_t first = at;
  while (at < text.size() && isDigit(text[at]) && value <= 0x7FFFFFFF) value = value * 10 + (text[at++] - '0');
  while (at < text.size() && text[at] == ' ') ++at;
  if (at == first || value < 1 || value > 0x7FFFFFFF || (at < text.size() && text[at] != '/')) return false;
  *number = int(value);
  return true;
}

bool secondsOfISODateTime(const std::string& text, u32* seconds) {
  size_t at = 0;
  std::tm parts{};
  if (!digits(text, &at, 4, &parts.tm_year) || !separator(text, &at, "-") || !digits(text, &at, 2, &parts.tm_mon) ||
      !separator(text, &at, "-") || !digits(text, &at, 2, &parts.tm_mday)) {
    return false;
  }
  if (separator(text, &at, "T ") &&
      (!digits(text, &at, 2, &parts.tm_hour) || !separator(text, &at, ":") || !digits(text, &at, 2, &parts.tm_min) ||
       !separator(text, &at, ":") || !digits(text, &at, 2, &parts.tm_sec))) {
    return false;
  }
  if (separator(text, &at, ".")) {
    while (at < text.size() && isDigit(text[at])) ++at;
  }
  long long offset = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at++] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    if (!digits(text, &at, 2, &hours)) return false;
    separator(text, &at, ":");
    if (at < text.size() && !digits(text, &at, 2, &minutes)) return false;
    offset = sign * (hours * 3600LL + minutes * 60LL);
  } else {
    separator(text, &at, "Z");
  }
  if (at != text.size() || parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 || parts.tm_mday > 31 ||
      parts.tm_hour > 23 || parts.tm_min > 59 || parts.tm_sec > 60) {
    return false;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  const long long instant = static_cast<long long>(timegm(&parts)) - offset;
  if (instant < 0 || instant > 0xFFFFFFFFLL) return false;
  *seconds = u32(instant);
  return true;
}
