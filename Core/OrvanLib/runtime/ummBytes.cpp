// Byte-range helpers and hexadecimal text (ummBytes.h).

#include "ummBytes.h"

#include <cstring>

void ummClearBytes(void* buffer, u32 count) { std::memset(buffer, 0, count); }

void ummSetBytes(void* buffer, u32 count, int value) { std::memset(buffer, value & 0xFF, count); }

u32 ummInvertBytes(void* buffer, u32 count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (u32 i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(~bytes[i]);
  return count;
}

void ummCopyBytes(const void* source, void* destination, u32 count) { std::memmove(destination, source, count); }

void ummOrBytes(const void* source, void* destination, u32 count) {
  auto* from = static_cast<const unsigned char*>(source);
  auto* to = static_cast<unsigned char*>(destination);
  if (from == to) return;
  // A destination that starts inside the source is worked from the end, so
  // no source byte is changed before it is read.
  if (to > from && to < from + count) {
    for (u32 i = count; i-- > 0;) to[i] |= from[i];
  } else {
    for (u32 i = 0; i < count; ++i) to[i] |= from[i];
  }
}

int ummCompareWords(const u16* first, const u16* second, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    if (first[i] != second[i]) return first[i] < second[i] ? -1 : 1;
  }
  return 0;
}

void ummBin2Hex(const void* data, char* text, u32 count) {
  static const char kDigits[] = "0123456789ABCDEF";
  auto* bytes = static_cast<const unsigned char*>(data);
  for (u32 i = 0; i < count; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
}

namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int ummHex2Bin(const char* text, void* data, u32 count) {
  auto* bytes = static_cast<unsigned char*>(data);
  for (u32 i = 0; i < count; ++i) {
    const int high = hexDigitValue(text[2 * i]);
    if (high < 0) return 0;
    bytes[i] = static_cast<unsigned char>(high << 4);
    const int low = hexDigitValue(text[2 * i + 1]);
    if (low < 0) return 0;
    bytes[i] = static_cast<unsigned char>(bytes[i] | low);
  }
  return 1;
}
