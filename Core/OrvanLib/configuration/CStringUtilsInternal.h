// What the string utilities (CStringUtils.h) share: the per-call locale and
// format objects, the unit words, and the reading of pica lengths.

#ifndef C_STRING_UTILS_INTERNAL_H
#define C_STRING_UTILS_INTERNAL_H

#include "CLocaleDescriptor.h"
#include "CNumberFormat.h"
#include "CXString.h"
#include "runtime/ObjectHeapOwner.h"

// Makes an object with `make(T** out)`, runs `use(T&)` on it and drops it;
// 0 when it cannot be made, else what `use` returns.
template <class T, class Make, class Use>
int cstWithNewObject(Make make, Use use) {
  T* made = nullptr;
  if (!make(&made)) return 0;
  const ObjectHeapOwner<T> owner(made);
  return use(*made);
}

// Runs `use(CLocaleDescriptor&)` on the given descriptor, or on a new one
// of the default locale when it is null; 0 when none can be had.
template <class Use>
int cstWithLocale(CLocaleDescriptor* locale, Use use) {
  if (locale) {
    const ObjectHeapOwner<CLocaleDescriptor> held((locale->AddRef(), locale));
    return use(*locale);
  }
  return cstWithNewObject<CLocaleDescriptor>([](CLocaleDescriptor** out) { return CLocaleDescriptor::newObject(out); },
                                             use);
}

// Runs `use(CNumberFormat&, unsigned languageID)` with a number format of
// the locale (as cstWithLocale) and the locale's language.
template <class Use>
int cstWithNumberFormat(CLocaleDescriptor* locale, Use use) {
  return cstWithLocale(locale, [&](CLocaleDescriptor& descriptor) {
    unsigned languageID = 0;
    descriptor.getLanguageID(&languageID);
    return cstWithNewObject<CNumberFormat>(
        [&](CNumberFormat** out) { return CNumberFormat::newObject(&descriptor, out); },
        [&](CNumberFormat& format) { return use(format, languageID); });
  });
}

// Replaces *out by the base library's string resource `id` in the language.
void cstLoadUnitWord(unsigned languageID, unsigned id, CXString* out);

// Reads "<picas><word><points>" from the start of NUL-terminated UTF-8 as
// the C library's scanf would read the format "%d", the word, "%d" (white
// space before a number, and any run of it where the word has white space,
// is skipped), but takes the word as plain text, so that a word holding
// "%" cannot add conversions. Returns how many numbers were read (0 to 2);
// numbers not read are left alone, numbers beyond the int range pinned.
int cstReadPicasAndPoints(const char* text, const char* word, int* picas, int* points);

#endif  // C_STRING_UTILS_INTERNAL_H
