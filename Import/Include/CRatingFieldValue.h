// CRatingFieldValue: the rating of a field read as a rating (value
// interpretation 9), one 32-bit integer from the field's rating scale. The
// kind comes with the field values; until then making one fails as not
// implemented (error 0x80000001), so no object of it exists yet.

#ifndef C_RATING_FIELD_VALUE_H
#define C_RATING_FIELD_VALUE_H

#include "CFieldValue.h"

class CFieldDefinition;

class CRatingFieldValue : public CFieldValue {
 public:
  static int newObject(CFieldDefinition* definition, int rating, CRatingFieldValue** out);
  // No rating.
  static int newObject(CFieldDefinition* definition, CRatingFieldValue** out);
  // Whether it holds a rating, and the rating.
  int getCoreValue(int* has, int* rating);
};

#endif  // C_RATING_FIELD_VALUE_H
