// IUserAuthentication: how a server object checks the users that connect to
// it. The connection manager asks the server object a client connects to
// for it; an object without it leaves the check to the operating system's
// accounts (secPassword.h). The server root implements it over the users
// catalog.
//
// Every operation returns 0 or kcomFailure with the error recorded. The slot
// order below is the interface's contract.

#ifndef I_USER_AUTHENTICATION_H
#define I_USER_AUTHENTICATION_H

#include "IUnknown.h"

class CXString;
class IPack;
class IUserInfo;

// {546BE73C-739A-49CB-BA59-C8CEF4AA1911}
inline constexpr _GUID IID_IUserAuthentication = {
    0x546BE73C, 0x739A, 0x49CB, {0xBA, 0x59, 0xC8, 0xCE, 0xF4, 0xAA, 0x19, 0x11}};

class IUserAuthentication : public IUnknown {
 public:
  // Succeeds when `password` is right for `loginName`; *isAdministrator
  // tells whether the login is the administrator's.
  virtual tResultCode authenticateUser(const CXString& loginName, const CXString& password,
                                       int* isAdministrator) = 0;
  virtual tResultCode changePassword(const CXString& loginName, const CXString& oldPassword,
                                     const CXString& newPassword) = 0;
  // Completes the user's information and decides in *writeAccess whether he
  // may change catalogs (in: what the client asked for).
  virtual tResultCode fillUserInfo(const CXString& loginName, IUserInfo* user, int* writeAccess) = 0;
  virtual tResultCode getUserContextData(const CXString& uniqueUserID, IPack** contextData) = 0;
  virtual tResultCode userHasCatalogPermission(const CXString& user, const CXString& catalogName,
                                               const CXString& permission, int* granted) = 0;
  virtual tResultCode userHasCatalogPermissionOnAnyCatalog(const CXString& user, const CXString& permission,
                                                           int* granted) = 0;
  virtual tResultCode userHasServerPermission(const CXString& user, const CXString& permission, int* granted) = 0;

 protected:
  ~IUserAuthentication() = default;
};

#endif  // I_USER_AUTHENTICATION_H
