// Building and reading CXString values in tests as UTF-16 unit sequences.

#ifndef ORVANLIB_TESTS_TEST_STRINGS_H
#define ORVANLIB_TESTS_TEST_STRINGS_H

#include <string>
#include <string_view>

#include "CXString.h"

// A string holding exactly these units (no line-end normalisation).
inline CXString textOf(std::u16string_view units) {
  CXString text;
  text.append(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()));
  return text;
}

// The string's units.
inline std::u16string unitsOf(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  return units ? std::u16string(reinterpret_cast<const char16_t*>(units), count) : std::u16string();
}

// The string's UTF-8 text (empty when it has none).
inline std::string utf8Of(const CXString& text) {
  return text.getUTF8String();
}

// The bytes of a NUL-terminated buffer or of a byte string literal.
inline std::string bytesOf(const char* text) { return text ? std::string(text) : std::string(); }

#endif  // ORVANLIB_TESTS_TEST_STRINGS_H
