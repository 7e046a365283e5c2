// CUserUIDFieldValue: the value of a field that holds a user's unique ID,
// shown by the user's display name. The field value and its process-wide
// cache of display names come with the item subsystem.

#ifndef C_USER_UID_FIELD_VALUE_H
#define C_USER_UID_FIELD_VALUE_H

class CUserUIDFieldValue {
 public:
  // Clears the process-wide cache of user display names.
  static void exitModule();
};

#endif  // C_USER_UID_FIELD_VALUE_H
