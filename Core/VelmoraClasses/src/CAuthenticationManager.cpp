// The client side of user administration (CAuthenticationManager.h).

#include "CAuthenticationManager.h"

// The set of permission names does not exist yet, so there is nothing to
// clear.
void CAuthenticationManager::exitModule() {}
