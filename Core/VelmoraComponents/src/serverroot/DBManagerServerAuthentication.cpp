// The server root's IUserAuthentication facade (DBManagerServer.h): every
// operation goes to the users catalog's authenticator while there is one.
// Without it logins are checked by the base library (the administrator from
// the preferences, other users by the operating system), the user's own
// data calls succeed without effect and the permission questions fail with
// error 11.

#include "IUserContext.h"
#include "secPassword.h"
#include "serverroot/DBManagerServer.h"

// Adapts the IUserAuthentication calls to methods of the same name on the server root. Those
// methods return an int truth value, which comResultOf turns into the facade's result code. Each
// method first takes its own reference to the current authenticator and calls it through that
// reference, so a replacement made meanwhile cannot release the object during the call. The
// permission questions go one step further and ask the authenticator for the user's context, which
// gives the answer.
#define ROOT_AUTHENTICATION_PART(name, parameters, arguments)                  \
  tResultCode CDBManagerServer::XIUserAuthentication::name parameters {        \
    ORVAN_METHOD_PROLOGUE(CDBManagerServer, IUserAuthentication);              \
    return comResultOf(pThis->name arguments);                                 \
  }
// Parameter and argument lists are passed in their own parentheses, since their commas would
// otherwise split them into several macro arguments.
ROOT_AUTHENTICATION_PART(authenticateUser,
                         (const CXString& loginName, const CXString& password, int* isAdministrator),
                         (loginName, password, isAdministrator))
ROOT_AUTHENTICATION_PART(changePassword,
                         (const CXString& loginName, const CXString& oldPassword, const CXString& newPassword),
                         (loginName, oldPassword, newPassword))
ROOT_AUTHENTICATION_PART(fillUserInfo, (const CXString& loginName, IUserInfo* user, int* result),
                         (loginName, user, result))
ROOT_AUTHENTICATION_PART(getUserContextData, (const CXString& uniqueUserID, IPack** contextData),
                         (uniqueUserID, contextData))
ROOT_AUTHENTICATION_PART(userHasCatalogPermission,
                         (const CXString& user, const CXString& catalogName, const CXString& permission,
                          int* granted),
                         (user, catalogName, permission, granted))
ROOT_AUTHENTICATION_PART(userHasCatalogPermissionOnAnyCatalog,
                         (const CXString& user, const CXString& permission, int* granted),
                         (user, permission, granted))
ROOT_AUTHENTICATION_PART(userHasServerPermission, (const CXString& user, const CXString& permission, int* granted),
                         (user, permission, granted))
#undef ROOT_AUTHENTICATION_PART

int CDBManagerServer::authenticateUser(const CXString& loginName, const CXString& password, int* isAdministrator) {
  CInterfacePtr<CAuthenticator> authenticator = currentAuthenticator();
  // The authenticator's answer is final: a login it refuses is not tried again with the check
  // below.
  if (authenticator) return authenticator->authenticateUser(loginName, password, isAdministrator);
  char administrator = 0;
  const int right = secCheckPassword(loginName, password, &administrator);
  // Callers that only want the password checked may pass null here.
  if (isAdministrator) *isAdministrator = administrator != 0;
  return right;
}

int CDBManagerServer::changePassword(const CXString& loginName, const CXString& oldPassword,
                                     const CXString& newPassword) {
  CInterfacePtr<CAuthenticator> authenticator = currentAuthenticator();
  // The short circuit yields 1 when there is no authenticator, so a failure can only come from the
  // authenticator itself.
  return !authenticator || authenticator->changePassword(loginName, oldPassword, newPassword);
}

int CDBManagerServer::fillUserInfo(const CXString& loginName, IUserInfo* user, int* result) {
  CInterfacePtr<CAuthenticator> authenticator = currentAuthenticator();
  return !authenticator || authenticator->fillUserInfo(loginName, user, result);
}

int CDBManagerServer::getUserContextData(const CXString& uniqueUserID, IPack** contextData) {
  // Cleared before anything else, because without an authenticator the call returns success and
  // the caller must then find null here, not a stale pointer.
  if (contextData) *contextData = nullptr;
  CInterfacePtr<CAuthenticator> authenticator = currentAuthenticator();
  return !authenticator || authenticator->getUserContextDataByUniqueID(uniqueUserID, contextData);
}

// The return value says whether the question could be answered, and *granted holds the answer. If
// no authenticator or context is found, *granted is not written, so callers must set it to 0
// beforehand.
int CDBManagerServer::userHasCatalogPermission(const CXString& user, const CXString& catalogName,
                                               const CXString& permission, int* granted) {
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<IUserContext> context;
  return getAuthenticator(&authenticator) && authenticator->getIUserContext(user, &context) &&
         succeeded(context->hasPermission(permission, catalogName, granted));
}

int CDBManagerServer::userHasCatalogPermissionOnAnyCatalog(const CXString& user, const CXString& permission,
                                                           int* granted) {
  *granted = 0;
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<IUserContext> context;
  if (!getAuthenticator(&authenticator) || !authenticator->getIUserContext(user, &context)) return 0;
  CStdMap<int, CXString> names;
  // The names are copied, so the list lock is no longer held while the context is asked about each
  // catalog.
  if (!getDatabases(&names)) return 0;
  CStdMap<int, CXString>::CIterator catalogs;
  names.iterator(&catalogs);
  int id = 0;
  CXString name;
  // Stops at the first grant: if the second of three catalogs grants the permission, the third is
  // not asked. With no open catalogs the loop is skipped and the result is success with *granted
  // 0.
  while (!*granted && catalogs.next(&id, &name)) {
    // One failed question fails the whole search, even if a later catalog might have granted the
    // permission.
    if (comFailed(context->hasPermission(permission, name, granted))) return 0;
  }
  return 1;
}

// Needs no catalog name and no list of catalogs, so it also works while none is open, provided an
// authenticator is set.
int CDBManagerServer::userHasServerPermission(const CXString& user, const CXString& permission, int* granted) {
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<IUserContext> context;
  return getAuthenticator(&authenticator) && authenticator->getIUserContext(user, &context) &&
         succeeded(context->hasServerPermission(permission, granted));
}
