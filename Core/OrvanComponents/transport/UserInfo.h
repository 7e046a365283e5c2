// CUserInfo: the user of a connection (IUserInfo.h, CLSID_CUserInfo) and
// its pack form (IObjectPack.h; Core/OrvanComponents/doc/user_info_pack.md).
// A client fills one in before connecting; the server rebuilds it from the
// pack and keeps it in the connection's session context. An interface the
// object does not answer is asked of the attached user context.
//
// The password travels protected by the base library's text protection
// (uscTextProtection.h) under kUserInfoPasswordVariant
// (IAuthenticationManager.h); it is never written to a log.
//
// The access flags (getProductPermissions) are the object's own, not part
// of the pack: kuiWriteAccess at creation, as a local session's user may
// change catalogs; none after initFromPack, as a user rebuilt from a
// peer's pack has only what the server grants it (setProductPermissions).
//
// No lock: one thread fills the object before it is shared.

#ifndef USER_INFO_H
#define USER_INFO_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "IObjectPack.h"
#include "IUserContext.h"
#include "IUserInfo.h"

class IPack;

class CUserInfo : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CUserInfo)
 public:
  // The version of a peer whose pack tells none.
  static constexpr unsigned kVersionOfOldPeers = 0x00060601;
  // The longest password initFromPack reads back, in UTF-16 units.
  static constexpr unsigned kLongestPassword = 16382;

  CUserInfo();
  ~CUserInfo() override;

  ORVAN_BEGIN_INTERFACE_PART(IUserInfo, IUserInfo)
  tResultCode getName(CXString* name) override;
  tResultCode getLoginName(CXString* name) override;
  tResultCode getPassword(CXString* password) override;
  tResultCode getRememberPassword(int* remember) override;
  tResultCode getAddressString(CXString* address) override;
  tResultCode getLoggedIn(int* known, int* loggedIn) override;
  tResultCode getCreationTime(unsigned* seconds) override;
  tResultCode getDefaultLanguage(unsigned* language) override;
  tResultCode getDefaultLocale(CXString* locale) override;
  tResultCode getProductInfo(unsigned* version, unsigned* second, unsigned* third) override;
  tResultCode getGUID(CXString* guid) override;
  tResultCode getIsASM(int* isASM) override;
  tResultCode getLocalTimeBias(int* seconds) override;
  tResultCode getStartOfWeek(int* day) override;
  tResultCode setName(CXString name) override;
  tResultCode setLoginName(CXString name) override;
  tResultCode setPassword(CXString password) override;
  tResultCode setRememberPassword(int remember) override;
  tResultCode setAddressString(CXString address) override;
  tResultCode setLoggedIn(int loggedIn) override;
  tResultCode setDefaultLanguage(unsigned language) override;
  tResultCode setDefaultLocale(CXString locale) override;
  tResultCode setGUID(CXString guid) override;
  tResultCode setIsASM(int isASM) override;
  tResultCode setIUserContext(IUserContext* context) override;
  tResultCode getCommand(t_UserInfoCmd* command, CXString* argument1, CXString* argument2) override;
  tResultCode setCommand(t_UserInfoCmd command, CXString* argument1, CXString* argument2) override;
  tResultCode getProductPermissions(unsigned* flags) override;
  ORVAN_END_INTERFACE_PART(IUserInfo)

  ORVAN_BEGIN_INTERFACE_PART(IObjectPack, IObjectPack)
  int32 getPack(IPack** pack) override;
  int32 initFromPack(IPack* pack) override;
  ORVAN_END_INTERFACE_PART(IObjectPack)

  // The access flags the server grants the user (kuiWriteAccess or none).
  void setProductPermissions(unsigned flags) { m_productPermissions = flags; }

  // The object's interfaces, then the user context's. 0 or kcomFailure.
  tResultCode queryInterface(const _GUID& iid, void** out);

 private:
  // Success flags; error 10 for a null argument, else the pack's or the
  // text protection's failure.
  int getPack(IPack** pack);
  int initFromPack(IPack* pack);
  int putPassword(IPack* pack);
  int readPassword(IPack* pack);
  int readCommand(IPack* pack);

  CXString m_name;
  CXString m_loginName;
  CXString m_password;
  int m_rememberPassword = 0;
  CXString m_address;
  CXString m_clientGUID;
  unsigned m_productVersion = kuiClientVersionDefault;
  int m_loggedInKnown = 0;
  int m_loggedIn = 0;
  int m_isASM = 0;
  t_UserInfoCmd m_command = 0;
  CXString m_argument1;
  CXString m_argument2;
  unsigned m_defaultLanguage;
  CXString m_defaultLocale;
  CInterfacePtr<IUserContext> m_userContext;
  unsigned m_creationTime;
  int m_localTimeBias = 0;
  int m_startOfWeek;
  unsigned m_productPermissions = kuiWriteAccess;
};

#endif  // USER_INFO_H
