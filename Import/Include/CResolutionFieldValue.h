// CResolutionFieldValue: a resolution (value interpretation 2 of a real
// field), in pixels per inch. The kind comes with the field values; until
// then making one fails as not implemented (error 0x80000001), so no object
// of it exists yet.

#ifndef C_RESOLUTION_FIELD_VALUE_H
#define C_RESOLUTION_FIELD_VALUE_H

#include "CFieldValue.h"

class CResolutionFieldValue : public CFieldValue {
 public:
  static int newObject(double resolution, CResolutionFieldValue** out);
  // No resolution.
  static int newObject(CResolutionFieldValue** out);
  // Whether it holds a resolution, and the resolution.
  int getCoreValue(int* has, double* resolution);
};

#endif  // C_RESOLUTION_FIELD_VALUE_H
