// The authentication component (Authenticator.h): every operation fails as
// not implemented until the users catalog's permission model is built.

#include "authentication/Authenticator.h"

#include "uerErrors.h"

namespace {

int notImplemented() { return uerNoError(int(kcomNotImplemented)); }

}  // namespace

int CAuthenticator::newObject(IDatabase*, CDBManagerServer*, CAuthenticator** authenticator) {
  if (authenticator) *authenticator = nullptr;
  return notImplemented();
}

int CAuthenticator::authenticateUser(const CXString&, const CXString&, int*) { return notImplemented(); }
int CAuthenticator::changePassword(const CXString&, const CXString&, const CXString&) { return notImplemented(); }
int CAuthenticator::fillUserInfo(const CXString&, IUserInfo*, int*) { return notImplemented(); }
int CAuthenticator::getSessionUID(_GUID*) { return notImplemented(); }
int CAuthenticator::getUserContextData(const CXString&, int, IPack**) { return notImplemented(); }
int CAuthenticator::getUserContextDataByUniqueID(const CXString&, IPack**) { return notImplemented(); }
int CAuthenticator::getIUserContext(const CXString&, IUserContext**) { return notImplemented(); }
int CAuthenticator::getIUserContextByUniqueID(const CXString&, IUserContext**) { return notImplemented(); }
int CAuthenticator::getVelmoraPermissionFlags(IUserInfo*, const CXString&, const CXString&, unsigned*) {
  return notImplemented();
}
int CAuthenticator::getCurrentUserPermissionQueries(CCatalog*, const CXString&, IQuery**, IQuery**) {
  return notImplemented();
}
int CAuthenticator::getUsersList(const CXString&, IPack**, int*) { return notImplemented(); }
int CAuthenticator::getRolesList(IPack**) { return notImplemented(); }
int CAuthenticator::getUserDisplayName(const CXString&, CXString*) { return notImplemented(); }
int CAuthenticator::isSimpleMode(int*) { return notImplemented(); }
int CAuthenticator::catalogNameChanged(const CXString&, const CXString&) { return notImplemented(); }
int CAuthenticator::renameUserSet(int, const CXString&, const CXString&) { return notImplemented(); }
int CAuthenticator::deleteUserSet(int, const CXString&) { return notImplemented(); }
