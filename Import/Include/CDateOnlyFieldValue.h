// CDateOnlyFieldValue: a date without a time of day (value interpretation 5
// of a 32-bit integer field) as its date-only code (uiuDateTime.h), which
// may stand for a year alone or a month of a year. Shown and read by the
// base library's date-only form (CDateOnlyFormat.h) of the locale.
//
// Operations return 1 on success and 0 on failure; what needs the date of
// an empty value is error 261, a failed parse is error 28 and leaves the
// value as it was.

#ifndef C_DATE_ONLY_FIELD_VALUE_H
#define C_DATE_ONLY_FIELD_VALUE_H

#include "CNumberFieldValue.h"

class CDateOnlyFieldValue : public CNumberFieldValue<unsigned int> {
 public:
  // Error 1000 when memory runs out.
  static int newObject(unsigned int date, CDateOnlyFieldValue** out);
  // No date.
  static int newObject(CDateOnlyFieldValue** out);

  // The year (negative before the common era), month and day (0 when the
  // code has none); each out-parameter may be null.
  int getDate(int* year, unsigned* month, unsigned* day);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // Without a locale, ICU's default one.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

 private:
  CDateOnlyFieldValue();
};

#endif  // C_DATE_ONLY_FIELD_VALUE_H
