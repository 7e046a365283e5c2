// The worker-pool manager (CCatalogerManager.h): its settings, its idle
// registration and purge, taking and giving back workers, and its close.

#include "CCatalogerManager.h"

#include <new>

#include "CCthLockGuard.h"
#include "CIPCProcess.h"
#include "CPrefs.h"
#include "CVelmoraSession.h"
#include "IUserInfo.h"
#include "intf_IUpdateSource.h"
#include "oiuTime.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The pool settings: each static and the predefined preference (with its
// default) that it is read from.
struct tPoolSetting {
  u32* value;
  const char* name;
};

const tPoolSetting kPoolSettings[] = {
    {&CCatalogerManager::g_ulMaxVelmoraTools, "MaxVelmoraTools"},
    {&CCatalogerManager::g_ulVelmoraToolCheckInterval, "VelmoraToolCheckInterval"},
    {&CCatalogerManager::g_ulVelmoraToolMaxUsageCount, "VelmoraToolMaxUsageCount"},
    {&CCatalogerManager::g_ulVelmoraToolMaxTimeToLive, "VelmoraToolMaxTimeToLive"},
    {&CCatalogerManager::g_ulVelmoraToolMaxInactiveTimeToLive, "VelmoraToolMaxInactiveTimeToLive"},
    {&CCatalogerManager::g_ulVelmoraToolMaxMemorySizeToLive, "VelmoraToolMaxMemorySizeToLive"},
};

constexpr u32 kMostCatalogers = 1000;
// The pool holds as many workers as it may, and none is free.
constexpr int kPoolFull = 258;

void readPoolSettings() {
  CPrefs prefs;
  for (const tPoolSetting& setting : kPoolSettings) {
    const char* key = nullptr;
    u32 defaultValue = 0;
    if (!CPrefs::getConfigInfo(setting.name, &key, nullptr, &defaultValue)) continue;
    *setting.value = prefs.getPrefInteger(key, defaultValue);
  }
}

}  // namespace

std::atomic<bool> CCatalogerManager::g_bInDoIdle{false};
u32 CCatalogerManager::g_ulMaxVelmoraTools = 50;
u32 CCatalogerManager::g_ulVelmoraToolCheckInterval = 300;
u32 CCatalogerManager::g_ulVelmoraToolMaxUsageCount = 100;
u32 CCatalogerManager::g_ulVelmoraToolMaxTimeToLive = 1800;
u32 CCatalogerManager::g_ulVelmoraToolMaxInactiveTimeToLive = 900;
u32 CCatalogerManager::g_ulVelmoraToolMaxMemorySizeToLive = 0;

ORVAN_BEGIN_INTERFACE_MAP(CCatalogerManager, COrvanTarget)
ORVAN_INTERFACE_PART(CCatalogerManager, IID_INotifyIdle, INotifyIdle)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CCatalogerManager, INotifyIdle)

CCatalogerManager::CCatalogerManager() : m_lastPurge(oiuCurrentPreciseTime()) {}

CCatalogerManager::~CCatalogerManager() = default;

int CCatalogerManager::initialize(const char* toolName, IConnectionManager* connectionManager) {
  m_toolName = toolName;
  readPoolSettings();
  if (g_ulVelmoraToolCheckInterval == 0) {
    m_connectionManager = nullptr;
    return 1;
  }
  CInterfacePtr<IUpdateSource> source;
  if (!connectionManager ||
      comFailed(connectionManager->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)))) {
    return 0;
  }
  source->registerUpdateInterface(IID_INotifyIdle, static_cast<INotifyIdle*>(&m_xINotifyIdle));
  m_connectionManager = connectionManager;
  return 1;
}

int CCatalogerManager::close() {
  if (m_connectionManager) {
    CInterfacePtr<IUpdateSource> source;
    if (!comFailed(m_connectionManager->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)))) {
      source->unregisterUpdateInterface(IID_INotifyIdle, static_cast<INotifyIdle*>(&m_xINotifyIdle));
    }
    m_connectionManager = nullptr;
  }
  CCthLockGuard<CCthSimpleLock> guard(m_poolLock);
  if (!guard.locked()) return 0;
  while (m_pool.size() > 0) {
    CInterfacePtr<CCatalogerServer> proxy;
    if (!m_pool.get(0, &proxy) || !proxy->terminate()) return 0;
    m_pool.remove(0, nullptr);
  }
  return 1;
}

int CCatalogerManager::doIdle(int* didWork) {
  if (g_bInDoIdle.exchange(true)) return 1;
  const double now = oiuCurrentPreciseTime();
  if (didWork) *didWork = 0;
  int done = 1;
  if (now - double(g_ulVelmoraToolCheckInterval) > m_lastPurge) {
    m_lastPurge = now;
    CCthLockGuard<CCthSimpleLock> guard(m_poolLock);
    done = guard.locked() && purge_locked(didWork);
  }
  CIPCProcess::doIdle();
  g_bInDoIdle = false;
  return done;
}

int CCatalogerManager::getCataloger(CCatalogerServer** out) {
  *out = nullptr;
  CInterfacePtr<CCatalogerServer> proxy;
  CCthLockGuard<CCthSimpleLock> guard(m_poolLock);
  if (!guard.locked() || !findCataloger_locked(&proxy) || (!proxy && !createNewCataloger_locked(&proxy))) return 0;
  proxy->setUsed();
  *out = proxy.detach();
  return 1;
}

int CCatalogerManager::releaseCataloger(CCatalogerServer* proxy) {
  int mustGo = 0;
  {
    const CuerSilentScope silent;
    mustGo = canPurge(proxy);
  }
  if (mustGo) {
    CCthLockGuard<CCthSimpleLock> guard(m_poolLock);
    if (guard.locked() && m_pool.contains(proxy)) {
      proxy->terminate();
      m_pool.removeValue(proxy, nullptr);
    }
  }
  proxy->setUnused();
  return 1;
}

int CCatalogerManager::findCataloger_locked(CCatalogerServer** out) {
  if (!purge_locked(nullptr)) return 0;
  CInterfacePtr<CCatalogerServer> proxy;
  for (unsigned index = 0; index < m_pool.size(); ++index) {
    if (!m_pool.get(index, &proxy)) return 0;
    if (proxy->isUsed()) continue;
    *out = proxy.detach();
    return 1;
  }
  return 1;
}

int CCatalogerManager::createNewCataloger_locked(CCatalogerServer** out) {
  if (!canCreateNewCatalogers_Locked()) return uerNoError(kPoolFull);
  // Before initialize there is no tool to start.
  if (m_toolName.isEmpty()) return uerNoError(kNotStarted);
  CCatalogerServer* proxy = new (std::nothrow) CCatalogerServer;
  if (!proxy) return uerNoError(kOutOfMemory);
  // A proxy dropped here kills its worker.
  if (!proxy->initialize(m_toolName.getCharBuf()) || !m_pool.add(proxy)) {
    proxy->Release();
    return 0;
  }
  *out = proxy;
  return 1;
}

int CCatalogerManager::purge_locked(int* purged) {
  if (purged) *purged = 0;
  for (unsigned index = 0; index < m_pool.size();) {
    CInterfacePtr<CCatalogerServer> proxy;
    if (!m_pool.get(index, &proxy)) return 0;
    if (proxy->isUsed() || !canPurge(proxy)) {
      ++index;
      continue;
    }
    proxy->terminate();
    m_pool.remove(index, nullptr);
    if (purged) *purged = 1;
  }
  return 1;
}

int CCatalogerManager::canCreateNewCatalogers_Locked() const {
  return g_ulMaxVelmoraTools == 0 || m_pool.size() < g_ulMaxVelmoraTools;
}

int CCatalogerManager::setMaxCatalogers(u32 max) {
  if (max > kMostCatalogers) return uerNoError(kNotAllowed);
  g_ulMaxVelmoraTools = max;
  return 1;
}

int CCatalogerManager::canPurge(CCatalogerServer* proxy) {
  const int alive = proxy->isAlive();
  const double now = oiuCurrentPreciseTime();
  const struct {
    bool applies;
    const char* reason;
  } rules[] = {
      {!alive, "Already terminated"},
      {g_ulVelmoraToolMaxUsageCount && proxy->getUsageCount() >= g_ulVelmoraToolMaxUsageCount, "Usage count"},
      {g_ulVelmoraToolMaxTimeToLive && now - proxy->getFirstUsed() >= double(g_ulVelmoraToolMaxTimeToLive),
       "Time lived"},
      {g_ulVelmoraToolMaxInactiveTimeToLive &&
           now - proxy->getLastUsed() >= double(g_ulVelmoraToolMaxInactiveTimeToLive),
       "Inactivity time"},
      {g_ulVelmoraToolMaxMemorySizeToLive && proxy->getMemorySize() >= g_ulVelmoraToolMaxMemorySizeToLive,
       "Memory consumption"},
  };
  for (const auto& rule : rules) {
    if (!rule.applies) continue;
    proxy->logVelmoraToolTermination(rule.reason);
    return 1;
  }
  return 0;
}

int CCatalogerManager::getConnectionDetails(CVelmoraSession* session, CXString* server, CXString* login,
                                            CXString* password, CXString* userID) {
  CInterfacePtr<IUserInfo> user;
  CXString address, name, secret, identifier;
  if (!session || !session->getIUserInfo(&user) || comFailed(user->getAddressString(&address)) ||
      comFailed(user->getLoginName(&name)) || comFailed(user->getPassword(&secret)) ||
      comFailed(user->getGUID(&identifier)))
    return 0;
  if (server) *server = address;
  if (login) *login = name;
  if (password) *password = secret;
  if (userID) *userID = identifier;
  return 1;
}

tResultCode CCatalogerManager::XINotifyIdle::doIdle(int* flag) {
  ORVAN_METHOD_PROLOGUE(CCatalogerManager, INotifyIdle);
  return comResultOf(pThis->doIdle(flag));
}

// Until the workers' requests exist, no worker is matched to a session, and
// what would run in one fails as not implemented rather than without an
// error.

int CCatalogerManager::getCataloger(CVelmoraSession*, const CXString&, const CStdSet<int>&, CCatalogerServer**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCatalogerManager::catalogAssets(const _GUID&, CCatalog*, const CXString&, const CXString&, const CXString&,
                                     const CXString&, u32, const CStdSet<int>&, CCatalogingListener*, int,
                                     IOrvanErrorList**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCatalogerManager::update(const _GUID&, CItem*, CAsset*, int, int, const CXString&, const CXString&, int,
                              const CStdSet<_GUID>*, CCatalogingListener*, IOrvanErrorList**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCatalogerManager::updateItems(const _GUID&, CItemCollection*, const CStdSet<int>&, int, int, const CXString&,
                                   const CXString&, int, const CStdSet<_GUID>*, CCatalogingListener*,
                                   IOrvanErrorList**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCatalogerManager::doAssetAction(CMultiItemCollection*, const CXString&, CAsset*, CAssetCollection**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCatalogerManager::convertAsset(CItem*, const CXString&, const CXString&, const _GUID&, const CXString&, CXString*,
                                    int) {
  return uerNoError(int(kcomNotImplemented));
}

int CCatalogerManager::convertAsset(CVelmoraSession*, const CXString&, const CXString&, const CXString&, const _GUID&,
                                    const CXString&, CXString*, u32, int) {
  return uerNoError(int(kcomNotImplemented));
}

int CCatalogerManager::getAssetPixmap(CVelmoraSession*, const CXString&, const CXString&, const _GUID&, CXString*, u32,
                                      int) {
  return uerNoError(int(kcomNotImplemented));
}

int CCatalogerManager::performVJCTriggerAction(IPack*) { return uerNoError(int(kcomNotImplemented)); }
