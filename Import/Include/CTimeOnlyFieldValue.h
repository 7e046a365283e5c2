// CTimeOnlyFieldValue: a time of day without a date (value interpretation 6
// of a 32-bit integer field) in milliseconds since midnight, shown and read
// by the base library's time-only form (CTimeOnlyFormat.h), which uses no
// locale.
//
// Operations return 1 on success and 0 on failure; what needs the time of
// an empty value is error 261, a failed parse is error 28 and leaves the
// value as it was.

#ifndef C_TIME_ONLY_FIELD_VALUE_H
#define C_TIME_ONLY_FIELD_VALUE_H

#include "CNumberFieldValue.h"

class CTimeOnlyFieldValue : public CNumberFieldValue<unsigned int> {
 public:
  // Error 1000 when memory runs out.
  static int newObject(unsigned int time, CTimeOnlyFieldValue** out);
  // No time.
  static int newObject(CTimeOnlyFieldValue** out);

  // The parts of the time; each out-parameter may be null.
  int getTime(unsigned* hour, unsigned* minute, unsigned* second, unsigned* millisecond);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // `locale` is not used.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

 private:
  CTimeOnlyFieldValue();
};

#endif  // C_TIME_ONLY_FIELD_VALUE_H
