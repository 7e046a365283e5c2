// The connection manager's life, configuration, server objects and
// services (ConnectionManager.h); its channels, idle work and remote calls
// are in sources of their own.

#include "transport/ConnectionManager.h"

#include <chrono>
#include <new>

#include "CCommonPreferences.h"
#include "CCthLockGuard.h"
#include "CPrefs.h"
#include "COrvanCOM.h"
#include "IServerDatabases.h"
#include "IUserInfo.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "OrvanGUID.h"
#include "scSessionContext.h"
#include "transport/ErrorDisplayOff.h"
#include "transport/ExcludeList.h"
#include "transport/IServerSocket.h"
#include "transport/SocketAddress.h"
#include "transport/TargetManager.h"
#include "transport/TransportClock.h"
#include "uerErrors.h"
#include "umsMessages.h"
#include "updProductInfo.h"

ORVAN_BEGIN_INTERFACE_MAP(CConnectionManager, COrvanTarget)
ORVAN_INTERFACE_PART(CConnectionManager, IID_IConnectionManager, IConnectionManager)
ORVAN_INTERFACE_PART(CConnectionManager, IID_IConnectionMgrServices, IConnectionMgrServices)
ORVAN_INTERFACE_PART(CConnectionManager, IID_IConnectionTargets, IConnectionTargets)
ORVAN_INTERFACE_PART(CConnectionManager, IID_IConnectionListening, IConnectionListening)
ORVAN_INTERFACE_PART(CConnectionManager, IID_IHTTPServices, IHTTPServices)
ORVAN_INTERFACE_PART(CConnectionManager, IID_IUpdateSource, IUpdateSource)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CConnectionManager, IConnectionManager)
ORVAN_IMPLEMENT_IUNKNOWN(CConnectionManager, IConnectionMgrServices)
ORVAN_IMPLEMENT_IUNKNOWN(CConnectionManager, IConnectionTargets)
ORVAN_IMPLEMENT_IUNKNOWN(CConnectionManager, IConnectionListening)
ORVAN_IMPLEMENT_IUNKNOWN(CConnectionManager, IHTTPServices)
ORVAN_IMPLEMENT_IUNKNOWN(CConnectionManager, IUpdateSource)
ORVAN_IMPLEMENT_CREATABLE(CConnectionManager, CLSID_CConnectionManager, "Orvan.nop.ConnectionManager.1",
                          "Orvan Network Connection Manager")

namespace {

// A client's pumping of events before shut-down: 0.34 s in rounds of up to
// 70 ms.
constexpr double kShutDownPumpTime = 0.34;
constexpr u32 kShutDownPumpRoundMs = 70;

bool processIsServer() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  updGetInfo(&info, &isSet);
  return isSet && info && info->isServer;
}

// The text before the last colon of `address` into *host, the colon and
// what follows it into *port (empty without a colon).
void splitAtPort(const CXString& address, CXString* host, CXString* port) {
  const int32 colon = address.lastIndexOf(':');
  if (colon < 0) {
    *host = address;
    *port = CXString();
    return;
  }
  *host = address.substring(0, u32(colon));
  *port = address.substring(u32(colon), address.length() - u32(colon));
}

CXString withoutPort(const CXString& text) {
  const int32 colon = text.lastIndexOf(':');
  return colon < 0 ? text : text.substring(0, u32(colon));
}

}  // namespace

// ---- IConnectionManager

tResultCode CConnectionManager::XIConnectionManager::init(_GUID protocolClassID, int useIOThread,
                                                          int serveRequestsInBackground, unsigned dispatchThreadCount,
                                                          unsigned protocolVersion) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return comResultOf(
      pThis->init(protocolClassID, useIOThread, serveRequestsInBackground, dispatchThreadCount, protocolVersion));
}

tResultCode CConnectionManager::XIConnectionManager::setServerObject(IUnknown* object, _GUID classID) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return comResultOf(pThis->setServerObject(object, classID));
}

tResultCode CConnectionManager::XIConnectionManager::shutDown(unsigned timeoutMs) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return comResultOf(pThis->shutDown(timeoutMs));
}

tResultCode CConnectionManager::XIConnectionManager::usesIOThread(int* yes) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  if (!pThis->requireInit()) return kcomFailure;
  if (!yes) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *yes = pThis->m_ioThread ? 1 : 0;
  return kcomSuccess;
}

tResultCode CConnectionManager::XIConnectionManager::findTarget(int targetID, IMessageSink** sink) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return comResultOf(pThis->findTarget(targetID, sink, nullptr));
}

tResultCode CConnectionManager::XIConnectionManager::setChannelByTargetID(IMessageSink* sink, int targetID) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  if (!pThis->requireInit()) return kcomFailure;
  CCthLockGuard<CCthRecursiveLock> guard(pThis->m_serverObjectLock);
  if (!guard.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
  return comResultOf(pThis->m_targetManager->setChannelByTargetID(sink, targetID));
}

tResultCode CConnectionManager::XIConnectionManager::isConnectionIdInUse(const CXString& connectionID, int targetID,
                                                                         int* inUse) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  if (!pThis->requireInit()) return kcomFailure;
  CCthLockGuard<CCthRecursiveLock> guard(pThis->m_serverObjectLock);
  if (!guard.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
  // The interface's second argument is the only-ASM flag of the target
  // manager's search.
  return comResultOf(pThis->m_targetManager->isConnectionIdInUse(connectionID, targetID, inUse));
}

// ---- IConnectionMgrServices

tResultCode CConnectionManager::XIConnectionMgrServices::getActivityQuotient(double* quotient) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionMgrServices);
  return comResultOf(pThis->getActivityQuotient(quotient));
}

tResultCode CConnectionManager::XIConnectionMgrServices::getHostName(const CXString& address, CXString* name) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionMgrServices);
  return comResultOf(pThis->getHostName(address, name));
}

tResultCode CConnectionManager::XIConnectionMgrServices::getHostAddress(const CXString& address, CXString* numeric) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionMgrServices);
  return comResultOf(pThis->getHostAddress(address, numeric));
}

// ---- IConnectionTargets

tResultCode CConnectionManager::XIConnectionTargets::findTargetOfSameConnection(int ownTargetID, int targetID,
                                                                                IMessageSink** sink) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionTargets);
  if (!pThis->requireInit()) return kcomFailure;
  CCthLockGuard<CCthRecursiveLock> guard(pThis->m_serverObjectLock);
  if (!guard.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
  return comResultOf(pThis->m_targetManager->findTargetBeside(ownTargetID, targetID, sink));
}

// ---- IConnectionListening

tResultCode CConnectionManager::XIConnectionListening::getListeningPort(int* port) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionListening);
  if (!pThis->requireInit()) return kcomFailure;
  if (!port) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  return comResultOf(pThis->listeningPort(port));
}

// ---- IUpdateSource

tResultCode CConnectionManager::XIUpdateSource::registerUpdateInterface(const _GUID& iid, IUnknown* handler) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IUpdateSource);
  return comResultOf(pThis->registerIdle(iid, handler));
}

tResultCode CConnectionManager::XIUpdateSource::unregisterUpdateInterface(const _GUID& /*iid*/, IUnknown* handler) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IUpdateSource);
  return comResultOf(pThis->unregisterIdle(handler));
}

// ---- Life

CConnectionManager::CConnectionManager() { increaseModuleUsage(__FILE__, __LINE__); }

CConnectionManager::~CConnectionManager() { decreaseModuleUsage(__FILE__, __LINE__); }

int CConnectionManager::isInitialised() const {
  return m_protocol && m_readSelector && m_requestQueue && m_targetManager;
}

int CConnectionManager::requireInit() const { return isInitialised() || uerNoError(kcomsErrNotInitialised); }

int CConnectionManager::init(const _GUID& protocolClassID, int useIOThread, int serveRequestsInBackground,
                             u32 dispatchThreadCount, u32 protocolVersion) {
  if (isInitialised()) return uerNoError(kcomsErrAlreadyInitialised);
  m_serverProcess = processIsServer();
  int done = 0;
  {
    CErrorDisplayOff displayOff;
    m_dispatchThreadCount = useIOThread ? dispatchThreadCount : 0;
    m_threaded = useIOThread != 0;
    m_serveRequestsInBackground = serveRequestsInBackground;
    m_protocolVersion = protocolVersion;
    m_protocolClassID = protocolClassID;
    m_connectingTimeout = CCommonPreferences::getConnectingClientTimeout() * 1000;
    if (createProtocol(protocolClassID)) {
      // A server that cannot listen still serves what it reaches itself;
      // the protocol's log says why no port listens, and so does
      // IConnectionListening.
      if (m_serverProcess) {
        CuerSilentScope silent;
        createListeningServer();
      }
      m_targetManager.reset(new (std::nothrow) CTargetManager(m_serverProcess));
      if (m_serverProcess) boundClients();
      {
        // Each new thread looks up its creator's language, a lookup that
        // may record the absence of optional language files; that is no
        // failure of the start, and must not stand as the caller's error.
        CuerSilentScope silent;
        m_requestQueue.reset(new (std::nothrow) CRequestQueue(m_dispatchThreadCount, handleRequest, this));
      }
      done = createSelectors() && (m_targetManager && m_requestQueue ? 1 : uerNoError(kcomsErrCannotCreate)) &&
             startThreads(useIOThread);
    }
  }
  if (!m_hookInstalled) m_hookInstalled = umsInstall(this, handleUpdateMessage);
  return done;
}

void CConnectionManager::boundClients() {
  if (m_targetManager) m_targetManager->setLoginItemLimit(CPrefs::getPredefinedInteger("MaxOpenItemsPerLogin"));
  m_pendingRequests.reset(
      new (std::nothrow) CPendingRequests(CPrefs::getPredefinedInteger("MaxPendingRequestsPerConnection")));
}

int CConnectionManager::createProtocol(const _GUID& protocolClassID) {
  COrvanCOM* const framework = comGetFramework();
  m_protocol = nullptr;
  if (!framework ||
      comFailed(framework->CoCreateInstance(protocolClassID, IID_INetworkProto, reinterpret_cast<void**>(&m_protocol)))) {
    m_protocol = nullptr;
    return uerNoError(kcomsErrCannotCreate);
  }
  if (comFailed(m_protocol->init())) {
    m_protocol = nullptr;
    return 0;
  }
  return 1;
}

int CConnectionManager::createListeningServer() {
  CCthLockGuard<CCthSimpleLock> guard(m_serverLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  return createListeningServer_locked();
}

int CConnectionManager::makeServer_locked(IChannel** first) {
  // Recorded whatever the caller's mode, and taken: the caller's own
  // pending error stays as it was.
  const CuerPendingErrorScope callersError;
  const int callersMode = uerSetMode(kuerModeRecord);
  const tResultCode made = m_protocol->createServer(&m_listeningServer, first);
  m_listenFailure = nullptr;
  COrvanCOM* const framework = comGetFramework();
  if (comFailed(made) && framework) framework->GetErrorInfo(&m_listenFailure);
  uerSetMode(callersMode);
  return !comFailed(made);
}

int CConnectionManager::createListeningServer_locked() {
  CInterfacePtr<IChannel> first;
  if (!makeServer_locked(&first)) return 0;
  CInterfacePtr<IServerSocket> sockets;
  m_broadcastListenChannels.assign(1, first);
  if (!comFailed(m_listeningServer->QueryInterface(IID_IServerSocket, reinterpret_cast<void**>(&sockets))) && sockets) {
    sockets->getListenChannels(&m_broadcastListenChannels);
  }
  for (const CInterfacePtr<IChannel>& channel : m_broadcastListenChannels) {
    if (!appendChannel(channel)) return 0;
  }
  return 1;
}

int CConnectionManager::renewListeningServer() {
  CCthLockGuard<CCthSimpleLock> guard(m_serverLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  for (const CInterfacePtr<IChannel>& channel : m_broadcastListenChannels) removeChannel(channel);
  m_broadcastListenChannels.clear();
  m_listeningServer = nullptr;
  return createListeningServer_locked();
}

int CConnectionManager::listeningPort(int* port) {
  CCthLockGuard<CCthSimpleLock> guard(m_serverLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  *port = 0;
  if (m_listeningServer) return !comFailed(m_listeningServer->getAddressPort(port));
  if (m_listenFailure) return uerSetErrorInfoAsError(m_listenFailure) == 0;
  return uerNoError(kcomsErrNotInitialised);
}

void CConnectionManager::handleUpdateMessage(void* manager, int message, void* /*data*/) {
  auto* const self = static_cast<CConnectionManager*>(manager);
  if (message != kumsConnectionManager || !self->m_serverProcess || !self->isInitialised()) return;
  CuerSilentScope silent;
  self->renewListeningServer();
}

int CConnectionManager::createSelectors() {
  if (comFailed(m_protocol->createChannelSelector(&m_readSelector))) return 0;
  m_readSelector->QueryInterface(IID_IChannelSelectorWakeUp, reinterpret_cast<void**>(&m_readWakeUp));
  // The listen types are kept without effect on TCP: threaded managers
  // read with one selector and write with the other.
  m_readSelector->setSelectorType(tSelectorListenType(m_threaded ? 1 : 3));
  if (!m_threaded) return 1;
  if (comFailed(m_protocol->createChannelSelector(&m_writeSelector))) return 0;
  m_writeSelector->QueryInterface(IID_IChannelSelectorWakeUp, reinterpret_cast<void**>(&m_writeWakeUp));
  m_writeSelector->setSelectorType(tSelectorListenType(2));
  return 1;
}

int CConnectionManager::startThreads(int useIOThread) {
  std::unique_ptr<CTransportServiceThread> io, write, idle;
  {
    // Made silently, as the request queue's threads are.
    CuerSilentScope silent;
    if (useIOThread) io.reset(new (std::nothrow) CIOThread(this));
    if (m_threaded) {
      write.reset(new (std::nothrow) CWriteThread(this));
      idle.reset(new (std::nothrow) CIdleThread(this));
    }
  }
  if (useIOThread && !startThread(&m_ioThread, io.release())) return 0;
  if (!m_threaded) return 1;
  return startThread(&m_writeThread, write.release()) && startThread(&m_idleThread, idle.release());
}

int CConnectionManager::startThread(std::unique_ptr<CTransportServiceThread>* slot, CTransportServiceThread* thread) {
  if (!thread) return uerNoError(kcomsErrCannotCreate);
  // The slot is filled before the thread runs: the IO thread's first
  // rounds already ask whether there is one.
  slot->reset(thread);
  if (!thread->start()) {
    slot->reset();
    return uerNoError(kcomsErrCannotStartThread);
  }
  return 1;
}

void CConnectionManager::setIOThreadID(pthread_t thread) { m_ioThreadID = thread; }

void CConnectionManager::stopThread(std::unique_ptr<CTransportServiceThread>* slot, u32 ms) {
  if (!*slot) return;
  (*slot)->stop();
  if ((*slot)->join(ms)) {
    slot->reset();
  } else {
    m_endingThreads.push_back(std::move(*slot));
  }
}

int CConnectionManager::shutDown(u32 ms) {
  if (!requireInit()) return 0;
  CErrorDisplayOff displayOff;
  if (!m_ioThread) {
    // Lets the last packs of a client without threads leave, in real time:
    // the transport clock may stand still.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kShutDownPumpTime);
    int handled = 0;
    while (std::chrono::steady_clock::now() < end && !comFailed(handleNextEvent(kShutDownPumpRoundMs, &handled))) {
    }
  }
  {
    // No request is handed over any more; the service, which may hold
    // logins to this port, lets go of them with this last reference.
    std::lock_guard<std::mutex> guard(m_httpServiceLock);
    m_httpService = nullptr;
  }
  {
    // Held logins are dropped first: their release would queue them.
    std::lock_guard<std::mutex> guard(m_deferredLock);
    if (m_deferredRequests) m_deferredRequests->shutDown();
  }
  destroyChannelList();
  m_replies.removeAllPacks();
  stopThread(&m_ioThread, ms);
  m_requestQueue->shutDown(ms);
  stopThread(&m_writeThread, ms);
  stopThread(&m_idleThread, ms);
  {
    CCthLockGuard<CCthSimpleLock> guard(m_idleLock);
    m_idle.clear();
  }
  m_requestQueue->shutDownLongTasks(ms);
  emptyExcludeList();
  return 1;
}

void CConnectionManager::OnFinalRelease() {
  if (m_hookInstalled) umsRemove(this, handleUpdateMessage);
  m_hookInstalled = 0;
  {
    CuerSilentScope silent;
    // Threads still running would call into what goes below.
    m_deferredRequests.reset();
    stopThread(&m_ioThread, 0);
    stopThread(&m_writeThread, 0);
    stopThread(&m_idleThread, 0);
    m_endingThreads.clear();
    m_replies.removeAllPacks();
    CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
    m_targetManager.reset();
    for (const CInterfacePtr<IChannel>& channel : m_channels) channel->setInaccessible();
    m_channels.clear();
    m_broadcastListenChannels.clear();
    m_broadcastChannel = nullptr;
    m_listeningServer = nullptr;
    m_readWakeUp = nullptr;
    m_writeWakeUp = nullptr;
    m_readSelector = nullptr;
    m_writeSelector = nullptr;
    m_protocol = nullptr;
  }
  {
    CCthLockGuard<CCthSimpleLock> guard(m_unusedChannelLock);
    m_channelsToRelease.clear();
  }
  m_requestQueue.reset();
  m_serverRoot = nullptr;
  m_serverObjects.clear();
  m_httpService = nullptr;
  COrvanTarget::OnFinalRelease();
}

void CConnectionManager::setConnectingClientTimeout(u32 ms, u32* previous) {
  if (previous) *previous = m_connectingTimeout;
  m_connectingTimeout = ms;
}

// ---- Server objects

int CConnectionManager::setServerObject(IUnknown* object, const _GUID& classID) {
  CErrorDisplayOff displayOff;
  CCthLockGuard<CCthRecursiveLock> guard(m_serverObjectLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  if (!object) return 1;
  for (const CServerObject& record : m_serverObjects) {
    if (record.classID == classID) return uerNoError(kcomsErrAlreadyInitialised);
  }
  CInterfacePtr<IMessageSink> sink;
  if (comFailed(object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)))) {
    CXString name("IMessageSink");
    return uerNoErrorParam(kcomsErrNoInterface, &name);
  }
  sink->setConnectionMgrServices(&m_xIConnectionMgrServices, 0);
  m_serverObjects.push_back({sink, classID});
  if (classID == CLSID_CDBManagerServer) m_serverRoot = object;
  return 1;
}

int CConnectionManager::hasServerObjects() {
  CCthLockGuard<CCthRecursiveLock> guard(m_serverObjectLock);
  return !m_serverObjects.empty();
}

int CConnectionManager::findServerObjectSink(const _GUID& classID, IMessageSink** sink) {
  CCthLockGuard<CCthRecursiveLock> guard(m_serverObjectLock);
  for (const CServerObject& record : m_serverObjects) {
    if (record.classID != classID) continue;
    *sink = record.sink;
    (*sink)->AddRef();
    return 1;
  }
  return 0;
}

void CConnectionManager::getServerRoot(IUnknown** root) {
  CCthLockGuard<CCthRecursiveLock> guard(m_serverObjectLock);
  *root = m_serverRoot;
  if (*root) (*root)->AddRef();
}

int CConnectionManager::createSessionContext(IUserInfo* user, ISessionContext** context) {
  if (!scCreateSessionContext(user, reinterpret_cast<void**>(context))) return 0;
  CInterfacePtr<IUnknown> root;
  getServerRoot(&root);
  if (root) (*context)->setDBManagerServer(root);
  return 1;
}

// ---- Targets

int CConnectionManager::addTarget(IChannel* channel, IMessageSink* sink, ISessionContext* context, int peerTargetID,
                                  int* newID) {
  if (!requireInit()) return 0;
  CCthLockGuard<CCthRecursiveLock> guard(m_serverObjectLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  return m_targetManager->addTarget(channel, sink, context, peerTargetID, &m_xIConnectionMgrServices, newID);
}

int CConnectionManager::findTarget(int id, IMessageSink** sink, ISessionContext** context) {
  if (!requireInit()) return 0;
  CCthLockGuard<CCthRecursiveLock> guard(m_serverObjectLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  return m_targetManager->findTarget(id, sink, context);
}

int CConnectionManager::freeTarget(int id, int* channelUnused, IChannel* onlyChannel) {
  if (!requireInit()) return 0;
  CTargetManager::tForgotten forgotten;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_serverObjectLock);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    if (!m_targetManager->forgetTarget(id, channelUnused, onlyChannel, &forgotten)) return 0;
  }
  CTargetManager::finishForgetting(forgotten);
  return 1;
}

// ---- Services

int CConnectionManager::getActivityQuotient(double* quotient) {
  if (!requireInit()) return 0;
  if (!quotient) return uerNoError(kcomsErrInvalidArgument);
  const double requests = m_requestMonitor.getActivityQuotient();
  const double longTasks = m_longTaskMonitor.getActivityQuotient();
  *quotient = requests + 2.0 / 3.0 * (1 - requests) * longTasks;
  return 1;
}

int CConnectionManager::getHostName(const CXString& address, CXString* name) {
  if (!requireInit()) return 0;
  if (!name) return uerNoError(kcomsErrInvalidArgument);
  CXString host, port;
  splitAtPort(address, &host, &port);
  *name = withoutPort(::getHostName(host)) + port;
  return 1;
}

int CConnectionManager::getHostAddress(const CXString& address, CXString* numeric) {
  if (!requireInit()) return 0;
  if (!numeric) return uerNoError(kcomsErrInvalidArgument);
  CXString host, port;
  splitAtPort(address, &host, &port);
  tSocketAddress found;
  if (!::getHostAddress(host, &found)) return uerNoErrorParam(kcomsErrUnknownHost, &host);
  *numeric = withoutPort(getAddressString(found)) + port;
  return 1;
}
