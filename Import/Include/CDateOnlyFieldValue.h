// CDateOnlyFieldValue: a date without a time of day, as a 32-bit integer
// field with the date-only interpretation holds it. It comes with the value
// kinds of dates, times and sizes; until then each operation declared here
// fails as not implemented (error 0x80000001).

#ifndef C_DATE_ONLY_FIELD_VALUE_H
#define C_DATE_ONLY_FIELD_VALUE_H

#include "CFieldValue.h"

class CDateOnlyFieldValue : public CFieldValue {
 public:
  // An empty value, or one holding the date code `value`.
  static int newObject(CDateOnlyFieldValue** out);
  static int newObject(unsigned int value, CDateOnlyFieldValue** out);
  // Whether a date is set and which; each out-parameter may be null.
  int getCoreValue(int* has, unsigned int* value);

 protected:
  CDateOnlyFieldValue();
};

#endif  // C_DATE_ONLY_FIELD_VALUE_H
