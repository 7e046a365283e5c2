// CUserUIDFieldValue: the value of a field that holds a user's unique ID,
// shown by the user's display name. The field value and its process-wide
// cache of display names come with the item subsystem; until then making
// one fails as not implemented (error 0x80000001).

#ifndef C_USER_UID_FIELD_VALUE_H
#define C_USER_UID_FIELD_VALUE_H

#include "CFieldValue.h"

class CFieldDefinition;
class CXString;

class CUserUIDFieldValue : public CFieldValue {
 public:
  // No user.
  static int newObject(CFieldDefinition* definition, CUserUIDFieldValue** out);
  static int newObject(CFieldDefinition* definition, const CXString& uid, CUserUIDFieldValue** out);
  // Clears the process-wide cache of user display names.
  static void exitModule();
};

#endif  // C_USER_UID_FIELD_VALUE_H
