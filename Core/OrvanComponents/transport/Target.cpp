// The proxy of a remote object (Target.h).

#include "transport/Target.h"

#include <new>

#include "CXString.h"
#include "IAddress.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManager.h"
#include "transport/MessageCodes.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CTarget, COrvanTarget)
ORVAN_INTERFACE_PART(CTarget, IID_ITarget, ITarget)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CTarget, ITarget)

tResultCode CTarget::XITarget::sendAndWait(unsigned method, IPack* data, IMessageSink* replySink, IPack** reply,
                                           ITarget** newTarget, unsigned timeoutMs) {
  ORVAN_METHOD_PROLOGUE(CTarget, ITarget);
  return pThis->send(method, data, replySink, reply, newTarget, timeoutMs, 0);
}

tResultCode CTarget::XITarget::sendAndWait_longTask(unsigned method, IPack* data, IMessageSink* replySink,
                                                    IPack** reply, ITarget** newTarget, unsigned timeoutMs) {
  ORVAN_METHOD_PROLOGUE(CTarget, ITarget);
  return pThis->send(method, data, replySink, reply, newTarget, timeoutMs, 1);
}

tResultCode CTarget::XITarget::sendAndForget(unsigned method, IPack* data, IMessageSink* replySink) {
  ORVAN_METHOD_PROLOGUE(CTarget, ITarget);
  return pThis->send(method, data, replySink, nullptr, nullptr, 0, 0);
}

tResultCode CTarget::XITarget::sendForceQuit() {
  ORVAN_METHOD_PROLOGUE(CTarget, ITarget);
  return comResultOf(pThis->m_manager->sendForceQuit(pThis->m_channel));
}

tResultCode CTarget::XITarget::isConnected(int* connected) {
  ORVAN_METHOD_PROLOGUE(CTarget, ITarget);
  if (connected) *connected = pThis->m_channel && pThis->m_channel->isAccessible() == kcomSuccess ? 1 : 0;
  return kcomSuccess;
}

tResultCode CTarget::XITarget::getConnectionManager(IConnectionManager** manager) {
  ORVAN_METHOD_PROLOGUE(CTarget, ITarget);
  if (!manager) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *manager = nullptr;
  if (!pThis->m_manager || comFailed(pThis->m_manager->ExternalQueryInterface(IID_IConnectionManager,
                                                                              reinterpret_cast<void**>(manager)))) {
    return comResultOf(uerNoError(kcomsErrNoInterface));
  }
  return kcomSuccess;
}

tResultCode CTarget::XITarget::getPeerTargetID(int* targetID) {
  ORVAN_METHOD_PROLOGUE(CTarget, ITarget);
  if (!targetID) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *targetID = pThis->m_peerTargetID;
  return kcomSuccess;
}

tResultCode CTarget::XITarget::getAddressString(CXString* address) {
  ORVAN_METHOD_PROLOGUE(CTarget, ITarget);
  return comResultOf(pThis->addressText(&IAddress::getAsString, address));
}

tResultCode CTarget::XITarget::getHostAddressString(CXString* host) {
  ORVAN_METHOD_PROLOGUE(CTarget, ITarget);
  return comResultOf(pThis->addressText(&IAddress::getHostAddressAsString, host));
}

CTarget::CTarget() { increaseModuleUsage(__FILE__, __LINE__); }

CTarget::~CTarget() { decreaseModuleUsage(__FILE__, __LINE__); }

int CTarget::init(int peerTargetID, IChannel* channel, ISessionContext* context, CConnectionManager* manager) {
  if (!channel || !manager) return uerNoError(kcomsErrInvalidArgument);
  m_peerTargetID = peerTargetID;
  m_channel = channel;
  m_context = context;
  m_manager = manager;
  m_manager->ExternalAddRef();
  CuerSilentScope silent;
  m_channel->increaseUsage();
  return 1;
}

void CTarget::OnFinalRelease() {
  if (m_channel) {
    CuerSilentScope silent;
    if (m_peerTargetID != 0 && m_channel->isAccessible() == kcomSuccess) sendFreeTarget();
    if (!comFailed(m_channel->decreaseUsage())) m_manager->checkChannelUsage(m_channel);
  }
  m_channel = nullptr;
  m_context = nullptr;
  if (m_manager) m_manager->ExternalRelease();
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

void CTarget::sendFreeTarget() {
  CInterfacePtr<IPack> notice;
  if (comFailed(createRecPackInstance(&notice)) || comFailed(notice->putLong(kmsgKindKey, int(kmsgFreeTarget))) ||
      comFailed(notice->putLong(kmsgTargetIDKey, m_peerTargetID))) {
    return;
  }
  m_manager->sendPack(m_channel, notice, 0);
}

tResultCode CTarget::send(unsigned method, IPack* data, IMessageSink* replySink, IPack** reply, ITarget** newTarget,
                  unsigned timeoutMs, int longTask) {
  return m_manager->sendObjectMessage(m_context, m_channel, m_peerTargetID, method, data, replySink, reply, newTarget,
                                      timeoutMs, longTask);
}

int CTarget::addressText(tResultCode (IAddress::*text)(CXString*), CXString* out) {
  if (!out) return uerNoError(kcomsErrInvalidArgument);
  CInterfacePtr<IAddress> address;
  if (!m_channel || comFailed(m_channel->getAddress(&address)) || !address) return 0;
  return !comFailed((address.operator->()->*text)(out));
}

int newTarget(int peerTargetID, IChannel* channel, ISessionContext* context, CConnectionManager* manager,
              ITarget** target) {
  *target = nullptr;
  CTarget* const made = new (std::nothrow) CTarget;
  if (!made) return uerNoError(kcomsErrCannotCreate);
  CInterfacePtr<ITarget> answer;
  if (comFailed(made->ExternalQueryInterface(IID_ITarget, reinterpret_cast<void**>(&answer)))) {
    made->ExternalRelease();
    return uerNoError(kcomsErrNoInterface);
  }
  made->ExternalRelease();
  if (!answer || !made->init(peerTargetID, channel, context, manager)) return 0;
  *target = answer;
  (*target)->AddRef();
  return 1;
}
