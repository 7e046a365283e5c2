// CCollator: texts compared through ICU's Collator of a locale.

#include "CCollator.h"

#include <unicode/coll.h>

#include <new>

#include "icuSupport.h"
#include "runtime/ObjectHeapOwner.h"
#include "uerErrors.h"

CCollator::CCollator() : CObjectHeap("Collator") {}

CCollator::~CCollator() { reset(); }

void CCollator::reset() {
  delete m_collator;
  m_collator = nullptr;
}

int CCollator::newObject(CLocaleDescriptor* locale, tStringComparisonMode mode, CCollator** out) {
  CCollator* const object = new (std::nothrow) CCollator;
  if (!object) return uerNoError(1000);
  UErrorCode status = U_ZERO_ERROR;
  object->m_collator = icu::Collator::createInstance(CLocaleDescriptor::icuLocaleOf(locale), status);
  const int initialised = icuCreationResult(object->m_collator, status);
  if (initialised && mode == kStringCompareIgnoreCase) object->m_collator->setStrength(icu::Collator::SECONDARY);
  return handOutNewObject(object, initialised, out);
}

int CCollator::compare(const CXString& a, const CXString& b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = m_collator->compare(toICUString(a), toICUString(b), status);
  if (U_FAILURE(status)) return uerNoError(2);
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}
