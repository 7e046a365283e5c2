// IUserInfo: the user on whose behalf a connection works: who he is (name,
// login name, password), where he sits (address, client GUID, locale,
// language, time bias, first weekday), whether he is logged in, the version
// of his client program and a command the client asks the server to carry
// out at login. The network transport implements it; the session context
// (ISessionContext.h) carries one per session.
//
// An interface the object does not answer itself is asked of the user
// context attached with setIUserContext, so that QueryInterface for
// IID_IUserContext reaches the logged-in user's context; without one that
// query fails.
//
// Every operation returns 0 or kcomFailure. The slot order below is the
// interface's contract.

#ifndef I_USER_INFO_H
#define I_USER_INFO_H

#include "IUnknown.h"

class CXString;
class IUserContext;

// {BFF77350-5493-11D2-83EE-008048E85C63}
inline constexpr _GUID IID_IUserInfo = {0xBFF77350, 0x5493, 0x11D2, {0x83, 0xEE, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// The user-information component. {05B2D560-56B0-11D2-83EF-008048E85C63}
inline constexpr _GUID CLSID_CUserInfo = {0x05B2D560, 0x56B0, 0x11D2, {0x83, 0xEF, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

// A command the client asks the server to carry out at login; 0 is none.
typedef int32 t_UserInfoCmd;
// The password is a one-time login ticket that the server's port gave its
// own process for a user it checked (IHTTPService.h), not the user's
// password.
inline constexpr t_UserInfoCmd kuiCommandTicketLogin = 2;

// The client version of a session that cannot tell its own: 8.5.2, one byte
// each for major, minor and patch level.
inline constexpr unsigned kuiClientVersionDefault = 0x00080502;
// The access flag of IUserInfo::getProductPermissions that lets the user
// change catalogs.
inline constexpr unsigned kuiWriteAccess = 2;

class IUserInfo : public IUnknown {
 public:
  virtual tResultCode getName(CXString* name) = 0;
  virtual tResultCode getLoginName(CXString* name) = 0;
  // The password in plain text.
  virtual tResultCode getPassword(CXString* password) = 0;
  virtual tResultCode getRememberPassword(int* remember) = 0;
  virtual tResultCode getAddressString(CXString* address) = 0;
  // Either pointer may be null.
  virtual tResultCode getLoggedIn(int* known, int* loggedIn) = 0;
  virtual tResultCode getCreationTime(unsigned* seconds) = 0;
  virtual tResultCode getDefaultLanguage(unsigned* language) = 0;
  virtual tResultCode getDefaultLocale(CXString* locale) = 0;
  // The client's product version (0x00MMmmpp) in *version; the two further
  // values are 0. Each pointer may be null.
  virtual tResultCode getProductInfo(unsigned* version, unsigned* second, unsigned* third) = 0;
  virtual tResultCode getGUID(CXString* guid) = 0;
  virtual tResultCode getIsASM(int* isASM) = 0;
  virtual tResultCode getLocalTimeBias(int* seconds) = 0;
  virtual tResultCode getStartOfWeek(int* day) = 0;
  virtual tResultCode setName(CXString name) = 0;
  virtual tResultCode setLoginName(CXString name) = 0;
  virtual tResultCode setPassword(CXString password) = 0;
  virtual tResultCode setRememberPassword(int remember) = 0;
  virtual tResultCode setAddressString(CXString address) = 0;
  // Sets logged in to `loggedIn` and logged-in known to 1.
  virtual tResultCode setLoggedIn(int loggedIn) = 0;
  virtual tResultCode setDefaultLanguage(unsigned language) = 0;
  virtual tResultCode setDefaultLocale(CXString locale) = 0;
  virtual tResultCode setGUID(CXString guid) = 0;
  virtual tResultCode setIsASM(int isASM) = 0;
  // Attaches the user context (null detaches it).
  virtual tResultCode setIUserContext(IUserContext* context) = 0;
  // Each pointer may be null.
  virtual tResultCode getCommand(t_UserInfoCmd* command, CXString* argument1, CXString* argument2) = 0;
  // A null argument leaves that argument as it is.
  virtual tResultCode setCommand(t_UserInfoCmd command, CXString* argument1, CXString* argument2) = 0;
  // The user's access flags; kuiWriteAccess is the right to change
  // catalogs.
  virtual tResultCode getProductPermissions(unsigned* flags) = 0;

 protected:
  ~IUserInfo() = default;
};

#endif  // I_USER_INFO_H
