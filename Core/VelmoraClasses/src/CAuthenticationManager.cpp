// The client side of user administration (CAuthenticationManager.h).

#include "CAuthenticationManager.h"

#include "uerErrors.h"

// The set of permission names does not exist yet, so there is nothing to
// clear.
void CAuthenticationManager::exitModule() {}

// The names come with the user administration: until then no permission can
// be told apart, and the caller's refusal rules stay unapplied.
int CAuthenticationManager::isModifyingCatalogPermission(const CXString&) {
  return uerNoError(int(kcomNotImplemented));
}
