// The user-ID field value (CUserUIDFieldValue.h): not built yet, so none is
// made.

#include "CUserUIDFieldValue.h"

#include "uerErrors.h"

int CUserUIDFieldValue::newObject(CFieldDefinition*, CUserUIDFieldValue** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

int CUserUIDFieldValue::newObject(CFieldDefinition*, const CXString&, CUserUIDFieldValue** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

// The display-name cache does not exist yet, so there is nothing to clear.
void CUserUIDFieldValue::exitModule() {}
