// The client side of user administration (CAuthenticationManager.h).

#include "CAuthenticationManager.h"

#include "uerErrors.h"

int CAuthenticationManager::buildTablePermission(const CXString& tablePath, int wildcard, const CXString& permission,
                                                 CXString* result) {
  CXString built = tablePath;
  if (!tablePath.isEmpty()) built += CXString("/");
  if (wildcard) built += CXString("*");
  built += CXString(kTablePermissionSeparator);
  built += permission;
  *result = built;
  return 1;
}

// The user administration's objects come with it.
int CAuthenticationManager::newObject(CServer*, IAuthenticationManager*, CAuthenticationManager**) {
  return uerNoError(int(kcomNotImplemented));
}

// The set of permission names does not exist yet, so there is nothing to
// clear.
void CAuthenticationManager::exitModule() {}

// The names come with the user administration: until then no permission can
// be told apart, and the caller's refusal rules stay unapplied.
int CAuthenticationManager::isModifyingCatalogPermission(const CXString&) {
  return uerNoError(int(kcomNotImplemented));
}
