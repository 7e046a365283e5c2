// CTimeOnlyFieldValue: a time of day without a date, as a 32-bit integer
// field with the time-only interpretation holds it. It comes with the value
// kinds of dates, times and sizes; until then each operation declared here
// fails as not implemented (error 0x80000001).

#ifndef C_TIME_ONLY_FIELD_VALUE_H
#define C_TIME_ONLY_FIELD_VALUE_H

#include "CFieldValue.h"

class CTimeOnlyFieldValue : public CFieldValue {
 public:
  // An empty value, or one holding the time code `value`.
  static int newObject(CTimeOnlyFieldValue** out);
  static int newObject(unsigned int value, CTimeOnlyFieldValue** out);
  // Whether a time is set and which; each out-parameter may be null.
  int getCoreValue(int* has, unsigned int* value);

 protected:
  CTimeOnlyFieldValue();
};

#endif  // C_TIME_ONLY_FIELD_VALUE_H
