// Number and token text of the pack XML form (xmlNumberText.h). The decimal
// forms are those of the text type (CXString.h), which are locale-free.

#include "xmlNumberText.h"

#include <charconv>

#include "CXString.h"
#include "ommMemory.h"

namespace {

// The value of a hexadecimal digit, or -1.
int hexDigitValue(unsigned short unit) {
  if (unit >= '0' && unit <= '9') return unit - '0';
  if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
  if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
  return -1;
}

// The index of the first unit from `from` on for which `wanted(unit)` holds,
// or the length.
template <class Wanted>
u32 indexFrom(const CXString& text, u32 from, Wanted wanted) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  while (from < count && !wanted(units[from])) ++from;
  return from < count ? from : count;
}

}  // namespace

CXString int64ToString(int64 value) { return CXString(static_cast<long long>(value)); }

void int64ToCString(int64 value, char* buffer) {
  const std::to_chars_result end = std::to_chars(buffer, buffer + kxmlInt64TextSize - 1, value);
  *end.ptr = '\0';
}

int64 stringToInt64(const CXString& text) {
  long long value = 0;
  text.stringToInt64(&value);
  return value;
}

int32 indexOfWhiteSpace(const CXString& text) {
  const u32 index = indexFrom(text, 0, xmlIsWhiteSpace);
  return index < text.length() ? int32(index) : -1;
}

CXString getNextSubString(CXString* text) {
  const auto isWord = [](unsigned short unit) { return !xmlIsWhiteSpace(unit); };
  const u32 start = indexFrom(*text, 0, isWord);
  const u32 end = indexFrom(*text, start, xmlIsWhiteSpace);
  const u32 rest = indexFrom(*text, end, isWord);
  const CXString word = text->substring(start, end - start);
  *text = text->substring(rest, text->length() - rest);
  return word;
}

int stringToHexHandle(const CXString& text, unsigned char** handle) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  u32 digits = 0;
  for (u32 i = 0; i < count; ++i) digits += hexDigitValue(units[i]) >= 0 ? 1 : 0;
  if (!ommResizeHdl(handle, digits / 2)) return 0;
  const CommHdlLock lock(handle);
  unsigned char* out = lock.data();
  int high = -1;
  for (u32 i = 0, written = 0; i < count && written < digits / 2; ++i) {
    const int value = hexDigitValue(units[i]);
    if (value < 0) continue;
    if (high < 0) {
      high = value;
    } else {
      out[written++] = static_cast<unsigned char>(high << 4 | value);
      high = -1;
    }
  }
  return 1;
}
