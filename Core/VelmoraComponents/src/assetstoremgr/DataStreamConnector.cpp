// The answer sink of a client data stream (DataStreamConnector.h).

#include "assetstoremgr/DataStreamConnector.h"

#include <new>

#include "ModuleIdentity.h"
#include "assetstoremgr/DataStreamClient.h"
#include "common/ComponentCalls.h"

namespace {
// Receives what the remote server half sends back and passes it to the attached stream, and lets a
// waiting thread drive the connection manager. m_streamLock covers the stream pointer for as long
// as an answer is being handled, while m_managerLock covers the manager and its I/O thread flag.
// The manager comes through setServices or useManagerOf; until one has arrived, drivesEvents is
// false and handleNextEvent returns at once.
constexpr unsigned kEventStepMs = 10;
}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CConnector, COrvanTarget)
ORVAN_INTERFACE_PART(CConnector, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CConnector, IMessageSink)

CConnector::CConnector() : CGDBObject("CConnector") {}

CConnector::~CConnector() = default;

int CConnector::newObject(CConnector** connector) {
  *connector = new (std::nothrow) CConnector;
  return *connector ? 1 : uerNoError(kgdbErrOutOfMemory);
}

void CConnector::OnFinalRelease() {
  {
    std::lock_guard<std::mutex> guard(m_managerLock);
    m_manager = nullptr;
  }
  COrvanTarget::OnFinalRelease();
}

void CConnector::setStream(CDataStreamClient* stream) {
  // Waits for an answer in progress to finish. The mutex is not recursive, so the stream must not
  // call this from inside handleAnswer or dropTarget.
  std::lock_guard<std::mutex> guard(m_streamLock);
  m_stream = stream;
}

void CConnector::setServices(IConnectionMgrServices* services, int targetID) {
  setTargetID(targetID);
  CInterfacePtr<IConnectionManager> manager;
  if (interfaceOf(services, IID_IConnectionManager, &manager)) setManager(manager);
}

void CConnector::useManagerOf(ITarget* target) {
  {
    std::lock_guard<std::mutex> guard(m_managerLock);
    // A manager already set is kept. The lock ends with this block because setManager takes it
    // again.
    if (m_manager) return;
  }
  CInterfacePtr<IConnectionManager> manager;
  CuerSilentScope silent;
  if (target && succeeded(target->getConnectionManager(&manager)) && manager) setManager(manager);
}

void CConnector::setManager(IConnectionManager* manager) {
  int usesIOThread = 1;
  // A manager that cannot tell counts as having its own I/O thread, so waiters do not drive it.
  if (comFailed(manager->usesIOThread(&usesIOThread))) usesIOThread = 1;
  std::lock_guard<std::mutex> guard(m_managerLock);
  m_manager = manager;
  m_usesIOThread = usesIOThread;
}

bool CConnector::drivesEvents() {
  std::lock_guard<std::mutex> guard(m_managerLock);
  return m_manager && !m_usesIOThread;
}

void CConnector::handleNextEvent() {
  CInterfacePtr<IConnectionManager> manager;
  {
    std::lock_guard<std::mutex> guard(m_managerLock);
    // The local reference keeps the manager alive if m_manager is cleared meanwhile, and
    // m_managerLock is not held during the wait.
    manager = m_manager;
  }
  if (!manager) return;
  // Streams waiting on several threads take turns: the manager's event
  // step keeps state of its own that two threads must not write at once.
  static std::mutex s_driving;
  std::lock_guard<std::mutex> turn(s_driving);
  int handled = 0;
  CuerSilentScope silent;
  manager->handleNextEvent(kEventStepMs, &handled);
}

tResultCode CConnector::handleMessage(unsigned code, IPack* data) {
  std::lock_guard<std::mutex> guard(m_streamLock);
  // An answer arriving after the stream has detached is dropped and reported as success.
  if (!m_stream) return kcomSuccess;
  if (code != kmsgPeerGone) return m_stream->handleAnswer(code, data);
  m_stream->dropTarget();
  return kmsgFinished;
}

tResultCode CConnector::XIMessageSink::handleMessage(IUserInfo*, unsigned messageCode, IPack* data, ITarget*,
                                                     IPack**, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CConnector, IMessageSink);
  return pThis->handleMessage(messageCode, data);
}

tResultCode CConnector::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices* services, int targetID) {
  ORVAN_METHOD_PROLOGUE(CConnector, IMessageSink);
  pThis->setServices(services, targetID);
  return kcomSuccess;
}
