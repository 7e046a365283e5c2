// CNumberFormat: numbers as text in a locale's conventions (decimal
// separator, grouping) and back, through ICU's default number style with at
// most two fraction digits (rounded half to even).
//
// Reference counted (CObjectHeap, type name "NumberFormat"). The ICU format
// it owns is not safe for concurrent use: one object serves one thread at a
// time.

#ifndef C_NUMBER_FORMAT_H
#define C_NUMBER_FORMAT_H

#include <unicode/uversion.h>

#include "CLocaleDescriptor.h"
#include "CObjectHeap.h"
#include "CXString.h"
#include "PtrReference.h"

U_NAMESPACE_BEGIN
class NumberFormat;
U_NAMESPACE_END

class CNumberFormat : public virtual CObjectHeap {
 public:
  // Stores in *out an object holding one reference for the caller and
  // returns 1, or returns 0 and stores nothing: error 1000 when memory runs
  // out, 2 when ICU has no number format for the locale. A null descriptor
  // means ICU's default locale.
  static int newObject(CLocaleDescriptor* locale, CNumberFormat** out);
  // `value` with the grouping of ICU's default locale ("1,024"), for the
  // numbers of messages; its plain digits when ICU has no number format.
  static CXString groupedText(long long value);
  // `value`'s digits grouped in threes by commas ("60,000") in every
  // locale: the byte positions that read problems name in a file and the
  // counts of the log's folded lines, which tests and tools read as such.
  static CXString commaGroupedText(unsigned long long value);

  // Each replaces *out by the formatted number. Return 1.
  int format(int value, CXString* out);
  int format(long long value, CXString* out);
  int format(double value, CXString* out);

  // Each reads a number from the start of the text (text after it is
  // ignored). Nothing to read: error 2, nothing stored, 0. Otherwise the
  // number, truncated toward zero for the integer types, is stored; when it
  // lies outside the type's range the nearest limit is stored, error 2
  // recorded and 0 returned; else 1.
  int parse(const CXString& text, int* out);
  int parse(const CXString& text, long long* out);
  int parse(const CXString& text, double* out);

  void reset() override;
  ~CNumberFormat() override;

 private:
  CNumberFormat();

  // Stores the number read from the text in `read`; 1, or 0 with error 2.
  template <class Read>
  int parseWith(const CXString& text, Read read);

  PtrReference<CLocaleDescriptor> m_locale;
  // The process's format of the locale, shared by every CNumberFormat of
  // it and used only under the lock that guards them all.
  const icu::NumberFormat* m_format = nullptr;
};

#endif  // C_NUMBER_FORMAT_H
