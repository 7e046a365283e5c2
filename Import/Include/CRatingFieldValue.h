// CRatingFieldValue: a star rating, one value of the string list of a
// string-enumeration field with the rating interpretation. It comes with
// the value kinds of dates, times and sizes; until then each operation
// declared here fails as not implemented (error 0x80000001).

#ifndef C_RATING_FIELD_VALUE_H
#define C_RATING_FIELD_VALUE_H

#include "CFieldValue.h"

class CFieldDefinition;

class CRatingFieldValue : public CFieldValue {
 public:
  // An empty rating of the field, or the rating of the list value `id`.
  static int newObject(CFieldDefinition* definition, CRatingFieldValue** out);
  static int newObject(CFieldDefinition* definition, int id, CRatingFieldValue** out);
  // Whether a rating is set and its list value; each may be null.
  int getCoreValue(int* has, int* id);

 protected:
  CRatingFieldValue();
};

#endif  // C_RATING_FIELD_VALUE_H
