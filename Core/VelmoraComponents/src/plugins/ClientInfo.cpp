// The description of a plug-in call's client (ClientInfo.h).

#include "plugins/ClientInfo.h"

#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"

ORVAN_BEGIN_INTERFACE_MAP(CClientInfo, COrvanTarget)
ORVAN_INTERFACE_PART(CClientInfo, IID_IClientInfo, IClientInfo)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CClientInfo, IClientInfo)

CClientInfo::CClientInfo() { increaseModuleUsage(__FILE__, __LINE__); }

CClientInfo::~CClientInfo() { decreaseModuleUsage(__FILE__, __LINE__); }

int CClientInfo::initialize(IUserInfo* user) {
  int known = 0;
  return user && succeeded(user->getLoginName(&m_userName)) && succeeded(user->getAddressString(&m_address)) &&
         succeeded(user->getLoggedIn(&known, &m_administrator));
}

tResultCode CClientInfo::XIClientInfo::getUserName(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CClientInfo, IClientInfo);
  return comResultOf(name && pThis->m_userName.getNewUString(name));
}

tResultCode CClientInfo::XIClientInfo::getAddress(unsigned short** address) {
  ORVAN_METHOD_PROLOGUE(CClientInfo, IClientInfo);
  return comResultOf(address && pThis->m_address.getNewUString(address));
}

tResultCode CClientInfo::XIClientInfo::isAdministrator(int* administrator) {
  ORVAN_METHOD_PROLOGUE(CClientInfo, IClientInfo);
  if (!administrator) return kcomFailure;
  *administrator = pThis->m_administrator != 0;
  return kcomSuccess;
}
