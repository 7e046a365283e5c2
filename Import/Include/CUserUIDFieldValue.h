// CUserUIDFieldValue: the value of a text field that holds the unique ID
// of a user of the catalog server (who created, changed or checked out an
// asset). It shows as the user's display name, which the catalog server is
// asked for and a process-wide cache keeps for an hour; a local catalog's
// value shows the ID itself. The ID is opaque to the value.
//
// Operations return 1 on success and 0 on failure. What needs the field
// definition fails with error 54 after reset. The value's recursive lock
// is taken before the cache's lock, which is held for a whole lookup,
// the round trip to the server included.

#ifndef C_USER_UID_FIELD_VALUE_H
#define C_USER_UID_FIELD_VALUE_H

#include "CCthRecursiveLock.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"

class CFieldDefinition;
class CServer;

class CUserUIDFieldValue : public CFieldValue {
 public:
  // No user. Error 1000 when memory runs out.
  static int newObject(CFieldDefinition* definition, CUserUIDFieldValue** out);
  // The user `uid`, set even when the text is empty.
  static int newObject(CFieldDefinition* definition, const CXString& uid, CUserUIDFieldValue** out);

  ~CUserUIDFieldValue() override;
  int initialize(CFieldDefinition* definition);
  int initialize(CFieldDefinition* definition, const CXString& uid);
  // Drops the definition.
  void reset() override;

  int hasValue(int* has) override;
  // Clears the flag; the text stays.
  int clearValue() override;
  // Stores the ID; the empty text leaves the value without one.
  int setUserUID(const CXString& uid);
  // The ID when the value has one; otherwise `uid` is left as it is.
  int getUserUID(CXString* uid);
  // The flag and (when `uid` is given) the stored text.
  int getCoreValue(int* has, CXString* uid);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // The display name for a remote catalog's field, the ID for a local
  // one, the empty text without a value; when the field's catalog cannot
  // be had, the ID with failure. `locale` is not used.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  // The display name of `uid` from the cache or, once an hour, from
  // `server`; when the server cannot answer, the ID itself, not cached.
  // Always succeeds.
  static int getDisplayString(CServer* server, const CXString& uid, CXString* out);
  // Not supported: returns 0 and records nothing.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

  // Empties the display-name cache; the library's stop calls it.
  static void exitModule();

 private:
  CUserUIDFieldValue();
  // The definition with a reference; error 54 once it is gone.
  int definition(CFieldDefinition** out);

  CCthRecursiveLock m_lock;
  CInterfacePtr<CFieldDefinition> m_definition;
  int m_hasValue = 0;
  CXString m_uid;
};

#endif  // C_USER_UID_FIELD_VALUE_H
