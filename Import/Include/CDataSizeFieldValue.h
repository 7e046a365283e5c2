// CDataSizeFieldValue: a data size in bytes (value interpretation 4 of a
// 32-bit or 64-bit integer field). The kind comes with the field values;
// until then making one fails as not implemented (error 0x80000001), so no
// object of it exists yet.

#ifndef C_DATA_SIZE_FIELD_VALUE_H
#define C_DATA_SIZE_FIELD_VALUE_H

#include "CFieldValue.h"

class CDataSizeFieldValue : public CFieldValue {
 public:
  static int newObject(unsigned long long bytes, CDataSizeFieldValue** out);
  // No size.
  static int newObject(CDataSizeFieldValue** out);
  // Whether it holds a size, and the size in bytes.
  int getCoreValue(int* has, unsigned long long* bytes);
};

#endif  // C_DATA_SIZE_FIELD_VALUE_H
