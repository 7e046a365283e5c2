// The URL store's text utilities (URLCommonUtils.h) but CRC-32: calendar
// time through the base library's clock, formatting, hexadecimal digits,
// MD5 through the base library's digest and Base64.

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "MD5.h"
#include "URLCommonUtils.h"
#include "oiuTime.h"

namespace {
constexpr size_t kFormatBufferSize = 4096;
}  // namespace

namespace {

// The calendar fields as a broken-down time, with the years of two and of
// three digits completed.
struct tm calendarFields(int year, int month, int day, int hour, int minute, int second) {
  if (year < 70) {
    year += 2000;
  } else if (year < 1900) {
    year += 1900;
  }
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return fields;
}

}  // namespace

unsigned int createTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm local = calendarFields(year, month, day, hour, minute, second);
  return oiuTMToTime(&local);
}

unsigned int createUniversalTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm universal = calendarFields(year, month, day, hour, minute, second);
  return unsigned(timegm(&universal));
}

int XSprintf(CXString& out, const char* format, ...) {
  char buffer[kFormatBufferSize];
  va_list arguments;
  va_start(arguments, format);
  const int written = vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  if (written < 0) buffer[0] = '\0';
  out.setChars(buffer);
  return 1;
}

void toHex(const char* sixteenBytes, char* out) {
  MD5Print(out, reinterpret_cast<const unsigned char*>(sixteenBytes));
}

CXString MD5(const CXString& text) {
  const std::string bytes = text.getUTF8String();
  char digits[33];
  MD5String(digits, bytes.data(), int(bytes.size()));
  return CXString(digits);
}

int getHexVal(char digit, unsigned char* value) {
  if (digit >= '0' && digit <= '9') {
    *value = static_cast<unsigned char>(digit - '0');
  } else if (digit >= 'a' && digit <= 'f') {
    *value = static_cast<unsigned char>(digit - 'a' + 10);
  } else if (digit >= 'A' && digit <= 'F') {
    *value = static_cast<unsigned char>(digit - 'A' + 10);
  } else {
    return 0;
  }
  return 1;
}

CXString base64_encode(const char* text) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string bytes(text);
  std::string encoded;
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    u32 group = u32(static_cast<unsigned char>(bytes[i])) << 16;
    if (left > 1) group |= u32(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2) group |= u32(static_cast<unsigned char>(bytes[i + 2]));
    encoded.push_back(kAlphabet[(group >> 18) & 0x3F]);
    encoded.push_back(kAlphabet[(group >> 12) & 0x3F]);
    encoded.push_back(left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    encoded.push_back(left > 2 ? kAlphabet[group & 0x3F] : '=');
  }
  return CXString(encoded.c_str());
}
