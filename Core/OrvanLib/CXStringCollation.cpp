// CXString::compareTo with a language: ICU collation in the language's
// locale. A collator is made for every call; code that compares many texts
// keeps a collator of its own.

#include <unicode/coll.h>

#include <memory>

#include "CLocaleDescriptor.h"
#include "CXString.h"
#include "uerErrors.h"

int CXString::compareTo(const CXString& other, u32 languageID, tStringComparisonMode mode) const {
  CuerSilentScope silent;
  CLocaleDescriptor* descriptor = nullptr;
  if (!CLocaleDescriptor::newObject(unsigned(languageID), &descriptor)) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(descriptor->getLocale(), status));
  descriptor->Release();
  if (U_FAILURE(status) || !collator) return 0;
  if (mode == kStringCompareIgnoreCase) collator->setStrength(icu::Collator::SECONDARY);
  const UCollationResult result = collator->compare(text_, other.text_, status);
  if (U_FAILURE(status)) return 0;
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}
