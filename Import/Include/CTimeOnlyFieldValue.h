// CTimeOnlyFieldValue: a time of day without a date (value interpretation 6
// of a 32-bit integer field), as its time code. The kind comes with the
// field values; until then making one fails as not implemented (error
// 0x80000001), so no object of it exists yet.

#ifndef C_TIME_ONLY_FIELD_VALUE_H
#define C_TIME_ONLY_FIELD_VALUE_H

#include "CFieldValue.h"

class CTimeOnlyFieldValue : public CFieldValue {
 public:
  static int newObject(unsigned int time, CTimeOnlyFieldValue** out);
  // No time.
  static int newObject(CTimeOnlyFieldValue** out);
  // Whether it holds a time, and its code.
  int getCoreValue(int* has, unsigned int* time);
};

#endif  // C_TIME_ONLY_FIELD_VALUE_H
