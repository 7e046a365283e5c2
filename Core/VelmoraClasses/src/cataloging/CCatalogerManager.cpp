// The worker-pool manager (CCatalogerManager.h): its settings, its idle
// registration and purge, taking and giving back workers, running requests
// on them, and its close.

#include "CCatalogerManager.h"

#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CIPCProcess.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CPrefs.h"
#include "CVelmoraSession.h"
#include "IUserInfo.h"
#include "cataloging/IPCSupport.h"
#include "intf_IUpdateSource.h"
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

// The table of the session-level conversions and pixmaps of a remote
// session.
constexpr char kAssetRecordsTable[] = "AssetRecords";

// The session, table and catalog that a request on an item names.
int keyOfItem(CItem* item, CVelmoraSession** session, CXString* table, CStdSet<int>* catalogIDs) {
  CInterfacePtr<CItemCollection> collection;
  int catalogID = -1;
  return item && item->getID(&catalogID, nullptr) && item->getParent(&collection) &&
         collection->getVelmoraSession(session) && collection->getTableName(table) && catalogIDs->add(catalogID);
}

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

CCatalogerManager::CCatalogerManager() : m_lastPurge(ipcWallTime()) {}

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

int CCatalogerManager::closeCatalogers(const CXString& server, const CXString& login) {
  CCthLockGuard<CCthSimpleLock> guard(m_poolLock);
  if (!guard.locked()) return 0;
  for (unsigned index = 0; index < m_pool.size();) {
    CInterfacePtr<CCatalogerServer> proxy;
    if (!m_pool.get(index, &proxy)) return 0;
    if (proxy->isUsed() || !proxy->isAlive() || !proxy->isSameConnect(server, login)) {
      ++index;
      continue;
    }
    proxy->terminate();
    m_pool.remove(index, nullptr);
  }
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
  const double now = ipcWallTime();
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
  return guard.locked() && findCataloger_locked(&proxy) && takeCataloger_locked(proxy, out);
}

int CCatalogerManager::getCataloger(CVelmoraSession* session, const CXString& table, const CStdSet<int>& catalogIDs,
                                    CCatalogerServer** out) {
  *out = nullptr;
  CInterfacePtr<CCatalogerServer> proxy;
  CCthLockGuard<CCthSimpleLock> guard(m_poolLock);
  return guard.locked() &&
         findCataloger_locked(session, table, catalogIDs, canCreateNewCatalogers_Locked(), &proxy) &&
         takeCataloger_locked(proxy, out);
}

int CCatalogerManager::takeCataloger_locked(CInterfacePtr<CCatalogerServer>& proxy, CCatalogerServer** out) {
  if (!proxy && !createNewCataloger_locked(&proxy)) return 0;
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

int CCatalogerManager::findCataloger_locked(CVelmoraSession* session, const CXString& table,
                                            const CStdSet<int>& catalogIDs, int exactOnly, CCatalogerServer** out) {
  CXString server, login;
  if (!getConnectionDetails(session, &server, &login, nullptr, nullptr) || !purge_locked(nullptr)) return 0;
  CInterfacePtr<CCatalogerServer> exact, fallback;
  for (unsigned index = 0; index < m_pool.size() && !exact; ++index) {
    CInterfacePtr<CCatalogerServer> proxy;
    if (!m_pool.get(index, &proxy)) return 0;
    if (proxy->isUsed()) continue;
    if (!fallback) fallback = proxy;
    if (!proxy->isSameConnect(server, login)) continue;
    if (proxy->hasAllCatalogs(table, catalogIDs)) {
      exact = proxy;
    } else {
      fallback = proxy;
    }
  }
  if (exact) {
    *out = exact.detach();
  } else if (!exactOnly) {
    *out = fallback.detach();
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
  const double now = ipcWallTime();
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

template <class Request>
int CCatalogerManager::runOnCataloger(CVelmoraSession* session, const CXString& table, const CStdSet<int>& catalogIDs,
                                      Request request) {
  CInterfacePtr<CCatalogerServer> proxy;
  if (session ? !getCataloger(session, table, catalogIDs, &proxy) : !getCataloger(&proxy)) return 0;
  const int done = request(proxy);
  releaseCataloger(proxy);
  return done;
}

int CCatalogerManager::catalogAssets(const _GUID& runID, CCatalog* catalog, const CXString& table,
                                     const CXString& assetText, const CXString& assetHandlingSet,
                                     const CXString& permissionTemplate, u32 flags, const CStdSet<int>& categories,
                                     CCatalogingListener* listener, int showUI, IOrvanErrorList** errors) {
  CInterfacePtr<CVelmoraSession> session;
  CStdSet<int> catalogIDs;
  int catalogID = -1;
  if (!catalog || !catalog->getVelmoraSession(&session) || !catalog->getID(&catalogID) || !catalogIDs.add(catalogID))
    return 0;
  return runOnCataloger(session, table, catalogIDs, [&](CCatalogerServer* proxy) {
    return proxy->catalogAssets(runID, catalog, table, assetText, assetHandlingSet, permissionTemplate, flags,
                                categories, listener, showUI, errors);
  });
}

int CCatalogerManager::update(const _GUID& runID, CItem* item, CAsset* newAsset, int force, int includeContained,
                              const CXString& assetHandlingSet, const CXString& permissionTemplate, int showUI,
                              const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors) {
  CInterfacePtr<CVelmoraSession> session;
  CXString table;
  CStdSet<int> catalogIDs;
  if (!keyOfItem(item, &session, &table, &catalogIDs)) return 0;
  return runOnCataloger(session, table, catalogIDs, [&](CCatalogerServer* proxy) {
    return proxy->update(runID, item, newAsset, force, includeContained, assetHandlingSet, permissionTemplate,
                         showUI, fields, listener, errors);
  });
}

int CCatalogerManager::updateItems(const _GUID& runID, CItemCollection* collection, const CStdSet<int>& recordIDs,
                                   int force, int includeContained, const CXString& assetHandlingSet,
                                   const CXString& permissionTemplate, int showUI, const CStdSet<_GUID>* fields,
                                   CCatalogingListener* listener, IOrvanErrorList** errors) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCatalog> catalog;
  CXString table;
  CStdSet<int> catalogIDs;
  int catalogID = -1;
  if (!collection || !collection->getVelmoraSession(&session) || !collection->getTableName(&table) ||
      !collection->getCatalog(&catalog) || !catalog->getID(&catalogID) || !catalogIDs.add(catalogID))
    return 0;
  return runOnCataloger(session, table, catalogIDs, [&](CCatalogerServer* proxy) {
    return proxy->updateItems(runID, collection, recordIDs, nullptr, force, includeContained, assetHandlingSet,
                              permissionTemplate, showUI, fields, listener, errors);
  });
}

int CCatalogerManager::doAssetAction(CMultiItemCollection* collection, const CXString& actionName, CAsset* asset,
                                     CAssetCollection** result) {
  CInterfacePtr<CVelmoraSession> session;
  CXString table;
  CStdVector<tItemIdentifier> items;
  CStdSet<int> catalogIDs;
  unsigned count = 0;
  if (!collection || !collection->getVelmoraSession(&session) || !collection->getTableName(&table) ||
      !collection->countItems(&count, nullptr) || !collection->getItemIdentifiers(0, count, &items) ||
      !CCatalogerServer::addAllCatalogIDsToSet(items, &catalogIDs))
    return 0;
  return runOnCataloger(session, table, catalogIDs, [&](CCatalogerServer* proxy) {
    return proxy->doAssetAction(session, table, items, actionName, asset, result);
  });
}

int CCatalogerManager::convertAsset(CItem* item, const CXString& destination, const CXString& converterParameters,
                                    const _GUID& converterClassID, const CXString& assetHandlingSet, CXString* result,
                                    int showUI) {
  CInterfacePtr<CVelmoraSession> session;
  CXString table;
  CStdSet<int> catalogIDs;
  if (!keyOfItem(item, &session, &table, &catalogIDs)) return 0;
  return runOnCataloger(session, table, catalogIDs, [&](CCatalogerServer* proxy) {
    return proxy->convertAsset(item, destination, converterParameters, converterClassID, assetHandlingSet, result,
                               showUI);
  });
}

int CCatalogerManager::convertAsset(CVelmoraSession* session, const CXString& assetText, const CXString& destination,
                                    const CXString& converterParameters, const _GUID& converterClassID,
                                    const CXString& assetHandlingSet, CXString* result, u32 version, int showUI) {
  int remote = 0;
  if (!session || !session->isRemoteSession(&remote)) return 0;
  return runOnCataloger(remote ? session : nullptr, kAssetRecordsTable, CStdSet<int>(), [&](CCatalogerServer* proxy) {
    return proxy->convertAsset(session, assetText, destination, converterParameters, converterClassID,
                               assetHandlingSet, result, version, showUI);
  });
}

int CCatalogerManager::getAssetPixmap(CVelmoraSession* session, const CXString& assetText,
                                      const CXString& destinationFolder, const _GUID& pixmapInterfaceID,
                                      CXString* result, u32 version, int showUI) {
  int remote = 0;
  if (!session || !session->isRemoteSession(&remote)) return 0;
  return runOnCataloger(remote ? session : nullptr, kAssetRecordsTable, CStdSet<int>(), [&](CCatalogerServer* proxy) {
    return proxy->getAssetPixmap(session, assetText, destinationFolder, pixmapInterfaceID, result, version, showUI);
  });
}

int CCatalogerManager::performVJCTriggerAction(IPack* triggerPack) {
  return runOnCataloger(nullptr, CXString(), CStdSet<int>(),
                        [&](CCatalogerServer* proxy) { return proxy->performVJCTriggerAction(triggerPack); });
}
