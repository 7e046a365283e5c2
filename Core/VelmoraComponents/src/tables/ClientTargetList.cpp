// A client proxy's listener registration (ClientTargetList.h).

#include "tables/ClientTargetList.h"

#include "IPack.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "tables/ServerTargetList.h"
#include "updProductInfo.h"

namespace {

// Turns each step of a listener registration into a request pack sent to the server target under
// the listener-list code. Registering stores the ID found in the reply, and adding a kind or
// unregistering sends that ID back. An ID of -1 stands for "not registered", and the methods test
// it and the target before they send.
typedef CInterfacePtr<IPack> tPackRef;

}  // namespace

CClientTargetList::CClientTargetList() : CGDBObject("ClientTargetList") {}

CClientTargetList::~CClientTargetList() { exit(); }

int CClientTargetList::initialize(ITarget* serverTarget, unsigned listenerListCode) {
  if (m_serverTarget) return uerNoError(kgdbErrAlreadyRegistered);
  m_serverTarget = serverTarget;
  m_listenerListCode = listenerListCode;
  return 1;
}

tResultCode CClientTargetList::send(unsigned command, int registrationID, unsigned kind, IMessageSink* sink,
                                     IPack** reply, bool wait) {
  tPackRef request;
  // The chain stops at the first put that fails, so an incomplete pack is never sent. Registering
  // carries the product kind in place of an ID, and a kind of 0 leaves its key out.
  if (comFailed(createRecPackInstance(&request)) || comFailed(request->putLong(kgdbListCommandKey, int(command))) ||
      (command == kgdbListRegister && comFailed(request->putLong(kgdbListProductIDKey, updGetProductKind()))) ||
      (command != kgdbListRegister && comFailed(request->putLong(kgdbListRegistrationKey, registrationID))) ||
      (kind && comFailed(request->putLong(kgdbListKindKey, int(kind))))) {
    return kcomFailure;
  }
  if (!wait) return m_serverTarget->sendAndForget(m_listenerListCode, request, sink);
  return m_serverTarget->sendAndWait(m_listenerListCode, request, sink, reply, nullptr, replyTimeout());
}

int CClientTargetList::registerTarget(IMessageSink* sink) {
  if (!sink) return uerNoError(kgdbErrNoListenerSink);
  if (m_registrationID != -1) return uerNoError(kgdbErrAlreadyRegistered);
  if (!m_serverTarget) return uerNoError(kgdbErrNotBound);
  tPackRef reply;
  int registrationID = -1;
  if (comFailed(send(kgdbListRegister, -1, 0, sink, &reply, true))) return 0;
  // The ID is read into a local first, so a reply without one leaves the object unregistered and
  // registerTarget can be called again.
  if (!reply || comFailed(reply->getLong(kgdbListRegistrationKey, &registrationID))) {
    return uerNoError(kgdbErrInvalidArgument);
  }
  m_registrationID = registrationID;
  return 1;
}

int CClientTargetList::addTargetListener(unsigned kind) {
  if (m_registrationID == -1 || !m_serverTarget) return uerNoError(kgdbErrNotBound);
  return succeeded(send(kgdbListAddKind, m_registrationID, kind, nullptr, nullptr, true));
}

int CClientTargetList::unregisterTarget() {
  if (m_registrationID == -1) return 1;
  const int registrationID = m_registrationID;
  // Forgotten before the sending, so a second call returns 1 at once whatever became of the
  // request.
  m_registrationID = -1;
  if (!m_serverTarget) return uerNoError(kgdbErrNotBound);
  CuerSilentScope silent;
  return succeeded(send(kgdbListUnregister, registrationID, 0, nullptr, nullptr, false));
}

void CClientTargetList::exit() {
  {
    CuerSilentScope silent;
    unregisterTarget();
  }
  // Let go last, because unregisterTarget sends through it.
  m_serverTarget = nullptr;
}
