// The description of a plug-in call's client (ClientInfo.h).

#include "plugins/ClientInfo.h"

#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"

ORVAN_BEGIN_INTERFACE_MAP(CClientInfo, COrvanTarget)
ORVAN_INTERFACE_PART(CClientInfo, IID_IClientInfo, IClientInfo)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CClientInfo, IClientInfo, query)

CClientInfo::CClientInfo() { increaseModuleUsage(__FILE__, __LINE__); }

CClientInfo::~CClientInfo() { decreaseModuleUsage(__FILE__, __LINE__); }

int CClientInfo::initialize(IUserInfo* user) {
  m_user = user;
  return 1;
}

tResultCode CClientInfo::query(const _GUID& iid, void** out) {
  if (iid == IID_IUserInfo && m_user) {
    m_user->AddRef();
    *out = static_cast<IUserInfo*>(m_user);
    return kcomSuccess;
  }
  return ExternalQueryInterface(iid, out);
}

int CClientInfo::newText(tResultCode (IUserInfo::*read)(CXString*), unsigned short** text) {
  CXString value;
  return text && m_user && succeeded((m_user->*read)(&value)) && value.getNewUString(text);
}

tResultCode CClientInfo::XIClientInfo::getUserName(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CClientInfo, IClientInfo);
  return comResultOf(pThis->newText(&IUserInfo::getLoginName, name));
}

tResultCode CClientInfo::XIClientInfo::getAddress(unsigned short** address) {
  ORVAN_METHOD_PROLOGUE(CClientInfo, IClientInfo);
  return comResultOf(pThis->newText(&IUserInfo::getAddressString, address));
}

tResultCode CClientInfo::XIClientInfo::isAdministrator(int* administrator) {
  ORVAN_METHOD_PROLOGUE(CClientInfo, IClientInfo);
  int known = 0, loggedIn = 0;
  if (!administrator || !pThis->m_user || comFailed(pThis->m_user->getLoggedIn(&known, &loggedIn))) return kcomFailure;
  *administrator = loggedIn != 0;
  return kcomSuccess;
}
