// Pascal strings (upsString.h).
//
// The C library's locale data is shared by the whole process, so toupper and
// localeconv are called under one process-wide lock.

#include "upsString.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CCthSimpleLock.h"
#include "ommMemory.h"

namespace {

constexpr u32 kMaxLength = 255;

// The most bytes a destination of `size` bytes holds behind its length byte.
u32 roomIn(u32 size) { return std::min(size - 1, kMaxLength); }

// Makes `destination` hold `count` bytes, cut to its size. REQUIRES: size > 0.
void setBytes(const void* bytes, u32 count, unsigned char* destination, u32 size) {
  count = std::min(count, roomIn(size));
  std::memmove(destination + 1, bytes, count);
  destination[0] = u8(count);
}

template <class Integer>
void setDecimal(Integer value, unsigned char* destination, u32 size) {
  if (size == 0) return;
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  setBytes(digits, u32(end.ptr - digits), destination, size);
}

int sign(int value) { return (value > 0) - (value < 0); }

// The largest scaled value that the rounding still fits in 63 bits.
constexpr double kScaledLimit = 9223372036854775808.0;  // 2^63
// More places than this would not fit the 255 bytes of the result.
constexpr int kMaxDecimals = 250;

// Writes `value` with at most `decimals` places into `text` (room for 255
// bytes and a NUL); returns the length.
u32 formatFixed(double value, int decimals, char* text) {
  double scaled = std::fabs(value);
  if (!(scaled + 0.5 < kScaledLimit)) return u32(std::snprintf(text, kMaxLength + 1, "%.17g", value));
  int places = 0;
  for (; places < std::min(decimals, kMaxDecimals); ++places) {
    const double next = scaled * 10;
    if (!(next + 0.5 < kScaledLimit)) break;  // further places hold no digits of the value
    scaled = next;
  }
  char digits[24];
  const u32 digitCount = u32(std::to_chars(digits, digits + sizeof digits, u64(scaled + 0.5)).ptr - digits);

  u32 length = 0;
  if (value < 0) text[length++] = '-';
  // At least one integer digit: zeros in front until there are more digits
  // than places.
  const u32 zeros = digitCount > u32(places) ? 0 : u32(places) + 1 - digitCount;
  std::memset(text + length, '0', zeros);
  std::memcpy(text + length + zeros, digits, digitCount);
  const u32 integerDigits = zeros + digitCount - u32(places);
  length += integerDigits;
  u32 fraction = u32(places);
  while (fraction > 0 && text[length + fraction - 1] == '0') --fraction;
  if (fraction > 0) {
    std::memmove(text + length + 1, text + length, fraction);
    text[length++] = oiuGetDecimalPtChar();
    length += fraction;
  }
  return length;
}

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// The position of the first byte after an optional leading sign.
u32 afterSign(const unsigned char* pascal, bool* negative) {
  *negative = pascal[0] > 0 && pascal[1] == '-';
  return pascal[0] > 0 && (pascal[1] == '-' || pascal[1] == '+') ? 2 : 1;
}

CCthSimpleLock& localeLock() {
  static CCthSimpleLock lock;
  return lock;
}

// Holds the locale lock for a scope; `held` tells whether it was taken.
class LocaleHold {
 public:
  LocaleHold() : held(localeLock().lock() != 0) {}
  ~LocaleHold() {
    if (held) localeLock().unlock();
  }
  LocaleHold(const LocaleHold&) = delete;
  LocaleHold& operator=(const LocaleHold&) = delete;

  const bool held;
};

// Four result buffers per thread, used in turn.
unsigned char* nextResultBuffer() {
  thread_local unsigned char buffers[4][6];
  thread_local u32 next = 0;
  return buffers[next++ % 4];
}

}  // namespace

// ---- Copying and editing

void upsCopy(const unsigned char* source, unsigned char* destination, u32 size) {
  if (size > 0) setBytes(source + 1, source[0], destination, size);
}

void upsCopyPart(const unsigned char* source, int start, int count, unsigned char* destination, u32 size) {
  if (size == 0) return;
  const int length = source[0];
  start = std::clamp(start, 1, length + 1);
  count = std::clamp(count, 0, length + 1 - start);
  setBytes(source + start, u32(count), destination, size);
}

int upsDelete(unsigned char* string, int start, int count) {
  const int length = string[0];
  if (length == 0) return 0;
  start = std::clamp(start, 1, length);
  count = std::clamp(count, 0, length + 1 - start);
  std::memmove(string + start, string + start + count, size_t(length + 1 - start - count));
  string[0] = u8(length - count);
  return string[0];
}

void upsAppend(const unsigned char* source, unsigned char* destination, u32 size) {
  upsInsert(source, destination, destination[0] + 1, size);
}

void upsInsert(const unsigned char* source, unsigned char* destination, int position, u32 size) {
  if (size == 0) return;
  unsigned char copy[kupsStr255Size];
  if (source == destination) {
    upsCopy(source, copy, sizeof copy);
    source = copy;
  }
  // The bytes in front of the position stay; the source and then the tail
  // follow as far as the size allows.
  const u32 room = roomIn(size);
  const u32 length = destination[0];
  const u32 at = u32(std::clamp(position, 1, int(length) + 1)) - 1;  // bytes in front
  const u32 inserted = at < room ? std::min(u32(source[0]), room - at) : 0;
  const u32 tail = at + inserted < room ? std::min(length - at, room - at - inserted) : 0;
  std::memmove(destination + 1 + at + inserted, destination + 1 + at, tail);
  std::memmove(destination + 1 + at, source + 1, inserted);
  destination[0] = u8(at + inserted + tail);
}

void upsConcat(unsigned char* destination, u32 size, ...) {
  unsigned char joined[kupsStr255Size] = {0};
  va_list strings;
  va_start(strings, size);
  while (const unsigned char* string = va_arg(strings, const unsigned char*)) upsAppend(string, joined, sizeof joined);
  va_end(strings);
  upsCopy(joined, destination, size);
}

// ---- Comparison and search

int upsCompare(const unsigned char* a, const unsigned char* b) {
  const int order = std::memcmp(a + 1, b + 1, std::min(a[0], b[0]));
  return order ? sign(order) : sign(int(a[0]) - int(b[0]));
}

int upsCompareUpper(const unsigned char* a, const unsigned char* b) {
  if (upsCompare(a, b) == 0) return 0;
  unsigned char upperA[kupsStr255Size];
  unsigned char upperB[kupsStr255Size];
  oiuUpperString(a, sizeof upperA, upperA);
  oiuUpperString(b, sizeof upperB, upperB);
  return upsCompare(upperA, upperB);
}

int upsPos(const unsigned char* pattern, const unsigned char* string) {
  const int patternLength = pattern[0];
  for (int position = 1; position + patternLength - 1 <= string[0]; ++position) {
    if (std::memcmp(pattern + 1, string + position, size_t(patternLength)) == 0) return position;
  }
  return patternLength == 0 ? 1 : 0;
}

int upsPosUpper(const unsigned char* pattern, const unsigned char* string) {
  unsigned char upperPattern[kupsStr255Size];
  unsigned char upperString[kupsStr255Size];
  oiuUpperString(pattern, sizeof upperPattern, upperPattern);
  oiuUpperString(string, sizeof upperString, upperString);
  return upsPos(upperPattern, upperString);
}

// ---- Numbers

void upsNum2PStr(int value, unsigned char* destination, u32 size) { setDecimal(value, destination, size); }

void int64_to_PStr(long long value, unsigned char* destination, u32 size) { setDecimal(value, destination, size); }

void upsDouble2PStr(int decimals, unsigned char* destination, double value) {
  char text[kMaxLength + 1];
  setBytes(text, formatFixed(value, std::max(decimals, 0), text), destination, kupsStr255Size);
}

void upsFixed2PStr(int fixed, int decimals, unsigned char* destination) {
  upsDouble2PStr(decimals, destination, fixed / 65536.0);
}

int ups2Long(const unsigned char* pascal) {
  const u32 length = pascal[0];
  bool negative = false;
  u32 i = afterSign(pascal, &negative);
  u32 value = 0;
  for (; i <= length && isDigit(pascal[i]); ++i) value = value * 10 + u32(pascal[i] - '0');
  return int(negative ? 0 - value : value);
}

double ups2Double(const unsigned char* pascal) {
  const u32 length = pascal[0];
  bool negative = false;
  u32 i = afterSign(pascal, &negative);
  double value = 0;
  for (; i <= length && pascal[i] != '.' && pascal[i] != ','; ++i) {
    if (isDigit(pascal[i])) value = value * 10 + (pascal[i] - '0');
  }
  double divisor = 10;
  for (++i; i <= length; ++i) {
    if (!isDigit(pascal[i])) continue;
    value += (pascal[i] - '0') / divisor;
    divisor *= 10;
  }
  return negative ? -value : value;
}

// ---- Codes and characters

u32 ups2Type(const unsigned char* pascal) {
  u32 code = 0;
  for (u32 i = 1; i <= 4; ++i) code = (code << 8) | (i <= pascal[0] ? pascal[i] : 0);
  return code;
}

const unsigned char* upsType2PStr(u32 code) {
  unsigned char* result = nextResultBuffer();
  result[0] = 4;
  for (u32 i = 0; i < 4; ++i) result[1 + i] = u8(code >> (24 - 8 * i));
  return result;
}

const unsigned char* upsChar2PStr(char c) {
  unsigned char* result = nextResultBuffer();
  result[0] = 1;
  result[1] = u8(c);
  return result;
}

// ---- Other forms

void upsHandle2PStr(unsigned char** handle, unsigned char* destination, u32 size) {
  if (size == 0) return;
  const int locked = ommSetHdlLock(handle, 1);
  setBytes(*handle, ommGetHdlSize(handle), destination, size);
  ommSetHdlLock(handle, locked);
}

void upsCStr2PStr(const char* text, u32 size, unsigned char* destination) {
  if (size > 0) setBytes(text, u32(strnlen(text, roomIn(size))), destination, size);
}

void upsPStr2CStr(const unsigned char* pascal, u32 size, char* text) {
  if (size == 0) return;
  const u32 count = std::min(u32(pascal[0]), size - 1);
  std::memmove(text, pascal + 1, count);
  text[count] = 0;
}

void upsShortenString(unsigned char* string, int maxLength, const unsigned char* marker) {
  const int length = string[0];
  maxLength = std::max(maxLength, 0);
  if (length <= maxLength) return;
  const int markerLength = marker[0];
  // The bytes from position maxLength - markerLength - 10 on move up to keep
  // the last 10; the marker goes in front of them.
  upsDelete(string, std::max(maxLength - markerLength - 10, 1), length - maxLength);
  const int firstMarkerPosition = maxLength - markerLength - 9;
  for (int position = std::max(firstMarkerPosition, 1); position <= maxLength - 10; ++position) {
    string[position] = marker[1 + position - firstMarkerPosition];
  }
}

int oiuUpperString(const unsigned char* source, u32 size, unsigned char* destination) {
  if (size == 0) return 1;
  const LocaleHold hold;
  if (!hold.held) return 0;
  const u32 count = std::min(u32(source[0]), roomIn(size));
  for (u32 i = 1; i <= count; ++i) destination[i] = u8(std::toupper(source[i]));
  destination[0] = u8(count);
  return 1;
}

char oiuGetDecimalPtChar() {
  const LocaleHold hold;
  return hold.held ? std::localeconv()->decimal_point[0] : 0;
}
