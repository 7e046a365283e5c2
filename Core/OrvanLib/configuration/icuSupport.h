// What the base library's users of ICU services (formats, collators,
// display names) share: text moved between CXString and ICU's UnicodeString
// (both UTF-16, so the units are copied unchanged), and the result of making
// an ICU object.

#ifndef ICU_SUPPORT_H
#define ICU_SUPPORT_H

#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include "CXString.h"
#include "uerErrors.h"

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

// The result of making an ICU object: 1 when it exists and ICU reported
// success; else 0 with error 2 when ICU failed, or error 1000 when the
// object could not be allocated.
inline int icuCreationResult(const void* object, UErrorCode status) {
  if (U_FAILURE(status)) return uerNoError(2);
  return object ? 1 : uerNoError(1000);
}

#endif  // ICU_SUPPORT_H
