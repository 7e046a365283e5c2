// CDateOnlyFieldValue: a date without a time of day (value interpretation 5
// of a 32-bit integer field), as its date code. The kind comes with the
// field values; until then making one fails as not implemented (error
// 0x80000001), so no object of it exists yet.

#ifndef C_DATE_ONLY_FIELD_VALUE_H
#define C_DATE_ONLY_FIELD_VALUE_H

#include "CFieldValue.h"

class CDateOnlyFieldValue : public CFieldValue {
 public:
  static int newObject(unsigned int date, CDateOnlyFieldValue** out);
  // No date.
  static int newObject(CDateOnlyFieldValue** out);
  // Whether it holds a date, and its code.
  int getCoreValue(int* has, unsigned int* date);
};

#endif  // C_DATE_ONLY_FIELD_VALUE_H
