// The server root's per-user and server-information messages
// (DBManagerServer.h): whether the caller is an administrator, the
// caller's user context, a password change, the base web addresses and the
// versions text. Each is the caller's own business or public, so none
// needs a permission beyond the caller's login.

#include <vector>

#include "CPrefs.h"
#include "IUserInfo.h"
#include "VersionsText.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"
#include "uscTextProtection.h"

namespace {

constexpr int kgdbErrNotLoggedIn = 73;

constexpr u32 kAdministratorKey = "IsAd"_4cc;
constexpr u32 kOldPasswordKey = "OdPW"_4cc;
constexpr u32 kNewPasswordKey = "NwPW"_4cc;
constexpr u32 kVersionsTextKey = "vtxt"_4cc;
// The binary preference of the base web addresses: a list pack in its
// stream form.
constexpr char kBaseWebURLsPreference[] = "{277135AD-6C3C-4896-8875-3F7F75088AAA}";

// `user`, or without one the current session's user; null when neither.
CInterfacePtr<IUserInfo> callerOrCurrent(IUserInfo* user) {
  CInterfacePtr<IUserInfo> caller(user);
  if (!caller) scGetCurrentUserInfo(&caller);
  return caller;
}

int loginNameOf(IUserInfo* user, CXString* loginName) {
  const CInterfacePtr<IUserInfo> caller = callerOrCurrent(user);
  return (caller || uerNoError(kgdbErrNotLoggedIn)) && succeeded(caller->getLoginName(loginName));
}

int handOut(CInterfacePtr<IPack>& made, IPack** reply) {
  if (!reply) return uerNoError(kgdbErrNoTable);
  *reply = made.detach();
  return 1;
}

// The list pack stored in the preference; an empty one when none is.
int storedListPack(CInterfacePtr<IPack>& list) {
  CPrefs prefs;
  const u32 size = prefs.getPrefBinarySize(kBaseWebURLsPreference);
  std::vector<unsigned char> bytes(size);
  if (size && prefs.getPrefBinary(kBaseWebURLsPreference, bytes.data(), size) == size) {
    return succeeded(createPackInstance(&list)) && succeeded(list->readFromBuffer(bytes.data(), size)) &&
           succeeded(list->swap(0));
  }
  return succeeded(createListPackInstance(&list));
}

}  // namespace

int CDBManagerServer::connectedAsAdmin(IUserInfo* user, IPack** reply) {
  const CInterfacePtr<IUserInfo> caller = callerOrCurrent(user);
  int loggedIn = 0, administrator = 0;
  if (!caller || comFailed(caller->getLoggedIn(&loggedIn, &administrator)) || !loggedIn) {
    return uerNoError(kgdbErrNotLoggedIn);
  }
  CInterfacePtr<IPack> made;
  return succeeded(createRecPackInstance(&made)) && succeeded(made->putBool(kAdministratorKey, administrator != 0)) &&
         handOut(made, reply);
}

int CDBManagerServer::getUserContextData(IUserInfo* user, IPack** reply) {
  CInterfacePtr<CAuthenticator> authenticator = currentAuthenticator();
  CInterfacePtr<IPack> made;
  if (!authenticator) return succeeded(createRecPackInstance(&made)) && handOut(made, reply);
  CXString loginName;
  return loginNameOf(user, &loginName) && authenticator->getUserContextData(loginName, 1, &made) &&
         handOut(made, reply);
}

int CDBManagerServer::changePassword(IUserInfo* user, IPack* request) {
  CXString loginName, oldPassword, newPassword;
  return (request || uerNoError(kgdbErrInvalidArgument)) && loginNameOf(user, &loginName) &&
         uscGetDecryptedPassword(request, kOldPasswordKey, &oldPassword) &&
         uscGetDecryptedPassword(request, kNewPasswordKey, &newPassword) &&
         changePassword(loginName, oldPassword, newPassword);
}

int CDBManagerServer::getBaseWebURLs(IPack** reply) {
  CInterfacePtr<IPack> list;
  return storedListPack(list) && handOut(list, reply);
}

int CDBManagerServer::getContentOfVersionsTxt(IPack** reply) {
  CXString text;
  CInterfacePtr<IPack> made;
  return ::getContentOfVersionsTxt(&text) && succeeded(createRecPackInstance(&made)) &&
         succeeded(made->putString(kVersionsTextKey, text)) && handOut(made, reply);
}
