// The worker-pool manager (CCatalogerManager.h), as far as the library's
// start and stop use it: its settings, its idle registration and its close,
// over a pool that stays empty until the workers exist.

#include "CCatalogerManager.h"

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
  m_pool.clear();
  return 1;
}

int CCatalogerManager::doIdle(int* didWork) {
  if (didWork) *didWork = 0;
  CIPCProcess::doIdle();
  CCthLockGuard<CCthSimpleLock> guard(m_poolLock);
  m_lastPurge = oiuCurrentPreciseTime();
  return 1;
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

// Until the workers exist, nothing can be handed to one.

int CCatalogerManager::getCataloger(CCatalogerServer**) { return 0; }

int CCatalogerManager::getCataloger(CVelmoraSession*, const CXString&, const CStdSet<int>&, CCatalogerServer**) {
  return 0;
}

int CCatalogerManager::releaseCataloger(CCatalogerServer*) { return 0; }

int CCatalogerManager::catalogAssets(const _GUID&, CCatalog*, const CXString&, const CXString&, const CXString&,
                                     const CXString&, u32, const CStdSet<int>&, CCatalogingListener*, int,
                                     IOrvanErrorList**) {
  return 0;
}

int CCatalogerManager::update(const _GUID&, CItem*, CAsset*, int, int, const CXString&, const CXString&, int,
                              const CStdSet<_GUID>*, CCatalogingListener*, IOrvanErrorList**) {
  return 0;
}

int CCatalogerManager::updateItems(const _GUID&, CItemCollection*, const CStdSet<int>&, int, int, const CXString&,
                                   const CXString&, int, const CStdSet<_GUID>*, CCatalogingListener*,
                                   IOrvanErrorList**) {
  return 0;
}

int CCatalogerManager::doAssetAction(CMultiItemCollection*, const CXString&, CAsset*, CAssetCollection**) { return 0; }

int CCatalogerManager::convertAsset(CItem*, const CXString&, const CXString&, const _GUID&, const CXString&, CXString*,
                                    int) {
  return 0;
}

int CCatalogerManager::convertAsset(CVelmoraSession*, const CXString&, const CXString&, const CXString&, const _GUID&,
                                    const CXString&, CXString*, u32, int) {
  return 0;
}

int CCatalogerManager::getAssetPixmap(CVelmoraSession*, const CXString&, const CXString&, const _GUID&, CXString*, u32,
                                      int) {
  return 0;
}

int CCatalogerManager::performVJCTriggerAction(IPack*) { return 0; }
