// CXString::compareTo with a language: a one-off collator of the language's
// locale. Code that compares many texts keeps a CCollator of its own.

#include "CCollator.h"
#include "CLocaleDescriptor.h"
#include "CXString.h"
#include "ObjectHeapOwner.h"
#include "uerErrors.h"

int CXString::compareTo(const CXString& other, u32 languageID, tStringComparisonMode mode) const {
  CuerSilentScope silent;
  CLocaleDescriptor* made = nullptr;
  if (!CLocaleDescriptor::newObject(unsigned(languageID), &made)) return 0;
  const ObjectHeapOwner<CLocaleDescriptor> descriptor(made);
  CCollator* collator = nullptr;
  if (!CCollator::newObject(descriptor.get(), mode, &collator)) return 0;
  const ObjectHeapOwner<CCollator> owned(collator);
  return collator->compare(*this, other);
}
