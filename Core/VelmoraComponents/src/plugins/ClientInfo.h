// CClientInfo: what a server plug-in learns of the client a call is made
// for (IClientInfo, IClientInfo.h): the user's login name, address and
// whether the user is logged in as administrator, read from the session's
// user information when asked. The description also answers IID_IUserInfo
// with that very object. The plug-in host makes one per call; it is not
// creatable by class ID.

#ifndef CLIENT_INFO_H
#define CLIENT_INFO_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IClientInfo.h"
#include "IUserInfo.h"

class CClientInfo : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CClientInfo();
  ~CClientInfo() override;

  // Keeps the user information; always 1.
  int initialize(IUserInfo* user);

 private:
  ORVAN_BEGIN_INTERFACE_PART(IClientInfo, IClientInfo)
  tResultCode getUserName(unsigned short** name) override;
  tResultCode getAddress(unsigned short** address) override;
  tResultCode isAdministrator(int* administrator) override;
  ORVAN_END_INTERFACE_PART(IClientInfo)

  // The part's own interface, or the wrapped user for IID_IUserInfo.
  tResultCode query(const _GUID& iid, void** out);
  // A text of the user as a new UTF-16 string.
  int newText(tResultCode (IUserInfo::*read)(CXString*), unsigned short** text);

  CInterfacePtr<IUserInfo> m_user;
};

#endif  // CLIENT_INFO_H
