// The user-ID field value (CUserUIDFieldValue.h).

#include "CUserUIDFieldValue.h"

// The display-name cache does not exist yet, so there is nothing to clear.
void CUserUIDFieldValue::exitModule() {}
