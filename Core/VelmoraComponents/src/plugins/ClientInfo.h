// CClientInfo: what a server plug-in learns of the client a call is made
// for (IClientInfo, IClientInfo.h): the user's login name, address and
// whether the user is logged in as administrator, read from the user's
// information when the description is made.

#ifndef CLIENT_INFO_H
#define CLIENT_INFO_H

#include "COrvanTarget.h"
#include "CXString.h"
#include "IClientInfo.h"
#include "IUserInfo.h"

class CClientInfo : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CClientInfo();
  ~CClientInfo() override;

  // Reads the user's details: 1, or 0.
  int initialize(IUserInfo* user);

 private:
  ORVAN_BEGIN_INTERFACE_PART(IClientInfo, IClientInfo)
  tResultCode getUserName(unsigned short** name) override;
  tResultCode getAddress(unsigned short** address) override;
  tResultCode isAdministrator(int* administrator) override;
  ORVAN_END_INTERFACE_PART(IClientInfo)

  CXString m_userName;
  CXString m_address;
  int m_administrator = 0;
};

#endif  // CLIENT_INFO_H
