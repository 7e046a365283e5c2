// CLengthInInchFieldValue: a length (value interpretation 3 of a real
// field), kept in inches and shown in the user's unit. The kind comes with
// the field values; until then making one fails as not implemented (error
// 0x80000001), so no object of it exists yet.

#ifndef C_LENGTH_IN_INCH_FIELD_VALUE_H
#define C_LENGTH_IN_INCH_FIELD_VALUE_H

#include "CFieldValue.h"
#include "OrvanGUID.h"

class CItem;
class CVelmoraSession;

class CLengthInInchFieldValue : public CFieldValue {
 public:
  // The length the item holds in `field`, read through the item.
  static int newObject(CItem* item, const _GUID& field, CLengthInInchFieldValue** out);
  // No length, shown in the units of the session's user.
  static int newObject(CVelmoraSession* session, CLengthInInchFieldValue** out);
  // Whether it holds a length, and the length in inches.
  int getCoreValue(int* has, double* inches);
};

#endif  // C_LENGTH_IN_INCH_FIELD_VALUE_H
