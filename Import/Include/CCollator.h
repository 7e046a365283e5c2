// CCollator: compares texts in a locale's sort order through ICU; with the
// comparison mode kStringCompareIgnoreCase letter case is ignored (accents
// still count), with any other mode the locale's default strength applies.
//
// Reference counted (CObjectHeap, type name "Collator"). One object serves
// one thread at a time.

#ifndef C_COLLATOR_H
#define C_COLLATOR_H

#include <unicode/uversion.h>

#include "CLocaleDescriptor.h"
#include "CObjectHeap.h"
#include "CXString.h"

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

class CCollator : public virtual CObjectHeap {
 public:
  // Stores in *out an object holding one reference for the caller and
  // returns 1, or returns 0 and stores nothing: error 1000 when memory runs
  // out, 2 when ICU has no collator for the locale. A null descriptor means
  // ICU's default locale. The collator keeps no reference to the descriptor.
  static int newObject(CLocaleDescriptor* locale, tStringComparisonMode mode, CCollator** out);

  // -1, 0 or 1; 0 after recording error 2 when ICU fails.
  int compare(const CXString& a, const CXString& b);

  void reset() override;
  ~CCollator() override;

 private:
  CCollator();

  icu::Collator* m_collator = nullptr;
};

#endif  // C_COLLATOR_H
