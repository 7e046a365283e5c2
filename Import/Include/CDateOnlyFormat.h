// CDateOnlyFormat: date-only values (uiuDateTime.h) as text for people and
// back, in a locale's medium date style through ICU.
//
// Partial dates have fixed forms: a year alone is "%04d" of the year (2024,
// 0007), a year and month "%02d/%04d" (03/2024). A year before the common
// era is written as the year of its era followed by " B.C.", and read back
// from "<year> B.C." as 1 - year (1 B.C. is year 0, 44 B.C. year -43), so
// that every value reads back as itself.
//
// Reference counted (CObjectHeap, type name "DateOnlyFormat"). One object
// serves one thread at a time.

#ifndef C_DATE_ONLY_FORMAT_H
#define C_DATE_ONLY_FORMAT_H

#include <unicode/uversion.h>

#include <memory>

#include "CLocaleDescriptor.h"
#include "CObjectHeap.h"
#include "CXString.h"
#include "PtrReference.h"

U_NAMESPACE_BEGIN
class Calendar;
class DateFormat;
U_NAMESPACE_END

class CDateOnlyFormat : public virtual CObjectHeap {
 public:
  // Stores in *out an object holding one reference for the caller and
  // returns 1, or returns 0 and stores nothing (error 1000 when memory runs
  // out). A null descriptor means ICU's default locale.
  static int newObject(CLocaleDescriptor* locale, CDateOnlyFormat** out);

  // Replaces *out by the text of the value. Returns 1, or 0 with error 2
  // when ICU cannot format a full date.
  int format(unsigned int value, CXString* out);
  // Reads, after cutting the text at "B.C." (exact case) and trimming it:
  // digits only as a year; one "/" as month/year; anything else as a full
  // date in the medium style, else in the short style. Returns 1, or 0 when
  // nothing fits or the fields make no date-only value; only ICU failures
  // record an error (2).
  int parse(const CXString& text, unsigned int* value);

  void reset() override;
  ~CDateOnlyFormat() override;

 private:
  CDateOnlyFormat();

  // A cleared calendar of the locale in the default time zone; null when
  // ICU has none.
  std::unique_ptr<icu::Calendar> newCalendar() const;
  // The full date through ICU's calendar and the medium style; 1, or 0
  // with error 2.
  int formatFullDate(int year, unsigned month, unsigned day, CXString* out);
  // Reads a full date with `format` into year, month and day; 1 or 0.
  int parseFullDate(icu::DateFormat& format, const CXString& text, int* year, unsigned* month, unsigned* day);

  PtrReference<CLocaleDescriptor> m_locale;
  icu::DateFormat* m_format = nullptr;
};

#endif  // C_DATE_ONLY_FORMAT_H
