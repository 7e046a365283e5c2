// The network front (Network.h).

#include "transport/Network.h"

#include <new>

#include "CCthLockGuard.h"
#include "COrvanCOM.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CNetwork, COrvanTarget)
ORVAN_INTERFACE_PART(CNetwork, IID_INetwork, INetwork)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CNetwork, INetwork)
ORVAN_IMPLEMENT_CREATABLE(CNetwork, CLSID_CNetwork, "Orvan.nop.Network.1", "Orvan Network Utility")

tResultCode CNetwork::XINetwork::init() { return kcomSuccess; }

tResultCode CNetwork::XINetwork::getProtocol(_GUID protocolClassID, INetworkProto** protocol) {
  ORVAN_METHOD_PROLOGUE(CNetwork, INetwork);
  return comResultOf(pThis->getProtocol(protocolClassID, protocol));
}

CNetwork::CNetwork() { increaseModuleUsage(__FILE__, __LINE__); }

CNetwork::~CNetwork() { decreaseModuleUsage(__FILE__, __LINE__); }

int CNetwork::getProtocol(const _GUID& classID, INetworkProto** protocol) {
  if (!protocol) return uerNoError(kcomsErrInvalidArgument);
  *protocol = nullptr;
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  for (tProtocolEntry& entry : m_protocols) {
    if (entry.classID == classID) {
      *protocol = entry.protocol;
      (*protocol)->AddRef();
      return 1;
    }
  }
  return addProtocol_locked(classID, protocol);
}

int CNetwork::addProtocol_locked(const _GUID& classID, INetworkProto** protocol) {
  CInterfacePtr<INetworkProto> made;
  if (comFailed(comGetFramework()->CoCreateInstance(classID, IID_INetworkProto, reinterpret_cast<void**>(&made)))) {
    return uerNoError(kcomsErrCannotCreateByClassID);
  }
  made->init();
  try {
    m_protocols.push_back({classID, made});
  } catch (const std::bad_alloc&) {
    return uerNoError(kcomsErrCannotCreate);
  }
  *protocol = made.detach();
  return 1;
}
