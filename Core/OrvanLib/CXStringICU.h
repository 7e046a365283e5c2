// Moving text between CXString and ICU's UnicodeString, for the code that
// hands text to ICU services (formats, collators, display names). Both hold
// UTF-16, so the units are copied unchanged.

#ifndef CX_STRING_ICU_H
#define CX_STRING_ICU_H

#include <unicode/unistr.h>

#include "CXString.h"

// A copy of the text's units; an invalid text gives an empty string.
inline icu::UnicodeString toICUString(const CXString& text) {
  u32 count = 0;
  const unsigned short* const units = text.getUCharPtrReadOnly(&count);
  if (!units) return icu::UnicodeString();
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(units), int32_t(count));
}

// A CXString holding the same units, unchanged.
inline CXString fromICUString(const icu::UnicodeString& text) {
  CXString out;
  out.setUChars(reinterpret_cast<const unsigned short*>(text.getBuffer()), u32(text.length()), 0);
  return out;
}

#endif  // CX_STRING_ICU_H
