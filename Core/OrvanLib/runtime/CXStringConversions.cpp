// CXString (CXString.h): numbers, GUIDs and file names to and from text.
//
// The three text-to-number readers differ on purpose: stringToInt64 stops at
// the first non-digit, uiuStringToInt64 skips every non-digit, stringToFloat
// reads the ups2Double form. Signs and digits are ASCII, so the readers work
// on the UTF-16 units, which gives the same digits as the UTF-8 form.

#include "CXString.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ommMemory.h"
#include "upsString.h"

namespace {

// Reads an optional sign at the first unit, then digits: up to the first
// non-digit, or skipping every non-digit. Wraps on overflow.
long long readInteger(const CXString& text, bool skipNonDigits) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  u32 i = 0;
  const bool negative = count > 0 && units[0] == '-';
  if (count > 0 && (units[0] == '-' || units[0] == '+')) i = 1;
  u64 value = 0;
  for (; i < count; ++i) {
    const unsigned short unit = units[i];
    if (unit >= '0' && unit <= '9') {
      value = value * 10 + (unit - '0');
    } else if (!skipNonDigits) {
      break;
    }
  }
  return static_cast<long long>(negative ? 0 - value : value);
}

bool isFileNameByte(unsigned char byte) {
  static constexpr char kKept[] = "-_.!~'()";
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) return true;
  return byte != 0 && std::strchr(kKept, byte);
}

}  // namespace

template <class Integer>
void CXString::setDecimal(Integer value) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  decodeUTF8(digits, u32(end.ptr - digits));
}

CXString::CXString(int value) { setDecimal(value); }

CXString& CXString::operator=(int value) {
  setDecimal(value);
  return *this;
}

CXString::CXString(const long long& value) { setDecimal(value); }

CXString::CXString(const unsigned long long& value) { setDecimal(value); }

CXString CXString::operator+(unsigned short number) const { return *this + CXString(int(number)); }

CXString::CXString(const _GUID& guid) { *this = guid; }

CXString& CXString::operator=(const _GUID& guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", unsigned(guid.Data1),
                unsigned(guid.Data2), unsigned(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  decodeUTF8(text, 38);
  return *this;
}

void CXString::floatToString(double value, u32 decimals) {
  unsigned char pascal[kupsStr255Size];
  upsDouble2PStr(decimals > u32(INT_MAX) ? INT_MAX : int(decimals), pascal, value);
  decodeUTF8(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

int CXString::stringToInt64(long long* out) const {
  *out = readInteger(*this, false);
  return 1;
}

int CXString::stringToFloat(double* out) const {
  unsigned char pascal[kupsStr255Size];
  getPStr(pascal, sizeof pascal);
  *out = ups2Double(pascal);
  return 1;
}

int CXString::escapeForFileName() {
  unsigned char** utf8 = nullptr;
  if (!getAsUTF8(&utf8)) return 0;
  const u32 length = ommGetHdlSize(utf8) - 1;
  // Sizes past 32 bits are handed on saturated, for ommNewPtr to refuse.
  const u64 size = u64(length) * 3 + 1;
  void* block = nullptr;
  if (ommNewPtr(size > UINT32_MAX ? UINT32_MAX : u32(size), &block)) {
    static const char kHex[] = "0123456789abcdef";
    char* out = static_cast<char*>(block);
    u32 used = 0;
    for (u32 i = 0; i < length; ++i) {
      const unsigned char byte = (*utf8)[i];
      if (isFileNameByte(byte)) {
        out[used++] = char(byte);
      } else {
        out[used++] = '%';
        out[used++] = kHex[byte >> 4];
        out[used++] = kHex[byte & 0xF];
      }
    }
    decodeUTF8(out, used);
    toLower();
    ommDisposePtr(block);
  }
  ommDisposeHdl(utf8);
  return block ? 1 : 0;
}

void uiuInt64ToString(long long value, CXString* out) { *out = CXString(value); }

long long uiuStringToInt64(const CXString* text) { return readInteger(*text, true); }
