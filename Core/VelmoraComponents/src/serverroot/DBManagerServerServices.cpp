// The server root's in-process services (DBManagerServer.h): its open
// catalogs and their flags, its authenticator and options store, the
// plug-in host's services, the notices to its clients and its idle
// registration.

#include "CCthLockGuard.h"
#include "IDatabaseServer.h"
#include "intf_IUpdateSource.h"
#include "plugins/TableTransactions.h"
#include "serverroot/DBManagerServer.h"

// Holds the state the rest of the server root works with, under two locks. m_membersLock guards
// the connection services and the plug-in host, and m_listLock guards the authenticator, the
// catalog entries and their flags. The entries form a ring entered at m_first, which is null when
// no catalog is listed. Getters return counted references taken under the lock, so callers use the
// objects after it is released. A flag change goes through changeFlag, which gives up the list
// lock before it saves and tells the listeners.
CInterfacePtr<IConnectionMgrServices> CDBManagerServer::services() {
  const std::lock_guard<std::mutex> guard(m_membersLock);
  return m_services;
}

CInterfacePtr<CServerPlugIns> CDBManagerServer::plugIns() {
  const std::lock_guard<std::mutex> guard(m_membersLock);
  return m_plugIns;
}

// Locals are destroyed in reverse order, so previous must be declared before guard. The other way
// round the old object would be released under the mutex, and a destructor that called services()
// would deadlock, as std::mutex is not recursive.
void CDBManagerServer::setServices(IConnectionMgrServices* services) {
  CInterfacePtr<IConnectionMgrServices> previous;  // released after the lock
  const std::lock_guard<std::mutex> guard(m_membersLock);
  previous = m_services;
  m_services = services;
}

// Keeps the same order of declarations as setServices for the same reason. Passing null, as
// shutdown does, detaches the host; calls already under way keep their own reference from
// plugIns().
void CDBManagerServer::setPlugIns(CServerPlugIns* host) {
  CInterfacePtr<CServerPlugIns> previous;
  const std::lock_guard<std::mutex> guard(m_membersLock);
  previous = m_plugIns;
  m_plugIns = host;
}

CInterfacePtr<CAuthenticator> CDBManagerServer::currentAuthenticator() {
  CInterfacePtr<CAuthenticator> authenticator;
  // The second argument chooses the mode: false for reading, true for writing. If the lock cannot
  // be had the result is null, which callers cannot tell from having no authenticator.
  const CListLock locked(m_listLock, false);
  if (locked.held()) authenticator = m_authenticator;
  return authenticator;
}

// The old authenticator outlives the inner block, so its release runs without the list lock. If
// the lock fails, the old one stays in place and nothing is reported.
void CDBManagerServer::setAuthenticator(CAuthenticator* authenticator) {
  CInterfacePtr<CAuthenticator> previous;
  {
    const CListLock locked(m_listLock, true);
    if (!locked.held()) return;
    previous = m_authenticator;
    m_authenticator = authenticator;
  }
}

// Differs from getOpenDB in that it names an error when the catalog is not open.
int CDBManagerServer::getDatabase(int catalogID, IDatabase** database) {
  return getOpenDB(catalogID, database, nullptr, nullptr) || uerNoError(kgdbErrNoOpenCatalog);
}

int CDBManagerServer::getOpenDB(int catalogID, IDatabase** database, int* isUsers, int* isStatistics) {
  return readEntry(catalogID, [&](CDBNotifyItem* entry) {
    // An entry can be listed without a database; it then counts as not open.
    if (!entry->database()) return 0;
    *database = entry->database();
    // The reference is added inside the callback, while the entry is still being read. It belongs
    // to the caller, who must release it.
    entry->database()->AddRef();
    if (isUsers) *isUsers = (entry->flags() & CDBNotifyItem::kUsersCatalog) != 0;
    if (isStatistics) *isStatistics = (entry->flags() & CDBNotifyItem::kStatisticsCatalog) != 0;
    return 1;
  });
}

int CDBManagerServer::getDatabases(CStdMap<int, CXString>* names) {
  names->clear();
  const CListLock locked(m_listLock, false);
  if (!locked.held()) return 0;
  // An empty list is a success with an empty map; the count can only be asked of an entry.
  if (!m_first) return 1;
  int count = 0;
  if (!m_first->getCount_locked(&count)) return 0;
  for (int position = 0; position < count; ++position) {
    CDBNotifyItem* entry = nullptr;
    CXString name;
    // Index count - 1 is the head, so this walks the list from the head on: with three entries,
    // positions 0, 1, 2 read indices 2, 0, 1. Adding count - 1 instead of subtracting 1 keeps the
    // operand of % from going negative.
    if (!m_first->get_locked((position + count - 1) % count, &entry)) return 0;
    if (!entry->database()) continue;
    if (comFailed(entry->database()->getName(&name)) || !names->put(entry->catalogID(), name)) return 0;
  }
  return 1;
}

int CDBManagerServer::getAuthenticator(CAuthenticator** authenticator) {
  // The reference held here passes to the caller through detach, with no further AddRef. On
  // failure *authenticator is null.
  CInterfacePtr<CAuthenticator> current = currentAuthenticator();
  *authenticator = current.detach();
  return *authenticator || uerNoError(kgdbErrNoCatalogObject);
}

int CDBManagerServer::getAuthenticatorSessionUID(_GUID* uid) {
  CInterfacePtr<CAuthenticator> authenticator;
  return getAuthenticator(&authenticator) && authenticator->getSessionUID(uid);
}

// The caller receives a reference of its own and must release it; on failure the pointer is null.
int CDBManagerServer::getOptionsMgr(IOptionsMgr** options) {
  *options = m_optionsMgr;
  if (!*options) return uerNoError(kgdbErrNotBound);
  (*options)->AddRef();
  return 1;
}

int CDBManagerServer::createTableTransactions(IDatabase* database, const CXString& tableName, ITable* table,
                                              CTableTransactions** transactions) {
  *transactions = nullptr;
  CInterfacePtr<CServerPlugIns> host = plugIns();
  // Success with a null *transactions means that no plug-in takes part, so callers must test the
  // pointer as well as the result.
  if (!host || !host->hasActiveCatalogTransactionModules()) return 1;
  return host->createTableTransactions(database, tableName, table, transactions);
}

int CDBManagerServer::getServerModulesSupportingInterface(const _GUID& iid, std::vector<tServerModuleDesc>& modules) {
  // Emptied first, so that without a plug-in host the caller gets success and no modules, not the
  // previous contents.
  modules.clear();
  CInterfacePtr<CServerPlugIns> host = plugIns();
  return !host || host->getModulesSupportingInterface(iid, modules);
}

int CDBManagerServer::handleServerModuleMessage(IDatabase* database, const CXString& moduleClassID,
                                                const CXString& message, const CXString& parameter,
                                                CXString* answer) {
  CInterfacePtr<CServerPlugIns> host = plugIns();
  // Without a host this succeeds and leaves *answer as the caller set it.
  return !host || host->clientMessage(database, moduleClassID, message, parameter, answer);
}

int CDBManagerServer::handleServerModuleMessage(const CXString& moduleClassID, unsigned char* data,
                                                unsigned char** answer) {
  CInterfacePtr<CServerPlugIns> host = plugIns();
  return !host || host->clientMessage(moduleClassID, data, answer);
}

// Returns the answer itself, not a success flag: a lock or list that cannot be read looks the same
// as a user who is not connected.
int CDBManagerServer::isUserConnected(const CXString& loginName) {
  const CListLock locked(m_listLock, false);
  if (!locked.held() || !m_first) return 0;
  int count = 0;
  if (!m_first->getCount_locked(&count)) return 0;
  constexpr unsigned kSpecialCatalogs = CDBNotifyItem::kUsersCatalog | CDBNotifyItem::kStatisticsCatalog;
  for (int index = 0; index < count; ++index) {
    CDBNotifyItem* entry = nullptr;
    CInterfacePtr<IDatabaseServer> server;
    int connected = 0;
    if (!m_first->get_locked(index, &entry)) return 0;
    // The users and statistics catalogs do not count as connections, and an entry whose sink lacks
    // IDatabaseServer is passed over. The list stays locked during the calls because entry is a
    // borrowed pointer.
    if ((entry->flags() & kSpecialCatalogs) || !interfaceOf(entry->sink(), IID_IDatabaseServer, &server)) continue;
    if (succeeded(server->isUserConnected(loginName, &connected)) && connected) return 1;
  }
  return 0;
}

// The notice carries no pack, so a listener that needs the new list has to ask for it.
int CDBManagerServer::notifyChangedDatabaseList() { return m_listeners.sendToAllTargets(kgdbDatabaseListChanged, nullptr); }

int CDBManagerServer::isCatalogAlreadyLoaded(int* users, int* statistics) {
  *users = *statistics = 0;
  const CListLock locked(m_listLock, false);
  if (!locked.held()) return 0;
  if (!m_first) return 1;
  CDBNotifyItem* entry = m_first;
  // The test comes last because the walk starts at the entry that also ends it. A single entry is
  // its own successor and is visited once.
  do {
    if (entry->flags() & CDBNotifyItem::kUsersCatalog) *users = 1;
    if (entry->flags() & CDBNotifyItem::kStatisticsCatalog) *statistics = 1;
    entry = entry->next();
  } while (entry != m_first);
  return 1;
}

int CDBManagerServer::isCatalogAlreadyLoaded(const CXString& location, int* loaded) {
  int catalogID = -1;
  const int looked = catalogAtLocation(location, &catalogID);
  *loaded = catalogID >= 0;
  return looked;
}

int CDBManagerServer::getSharing(int catalogID, int* shared) {
  *shared = 0;
  CuerSilentScope silent;  // an unknown catalog is not shared
  // The comma expression stores the flag and then yields 1 as the callback's result. For an
  // unknown catalog the callback leaves the 0 set above, and the call still succeeds.
  readEntry(catalogID, [&](CDBNotifyItem* entry) { return *shared = (entry->flags() & CDBNotifyItem::kShared) != 0, 1; });
  return 1;
}

int CDBManagerServer::getWebSharing(int catalogID, int* webShared) {
  *webShared = 0;
  CuerSilentScope silent;
  readEntry(catalogID,
            [&](CDBNotifyItem* entry) { return *webShared = (entry->flags() & CDBNotifyItem::kWebShared) != 0, 1; });
  return 1;
}

int CDBManagerServer::setSharing(int catalogID, int shared) {
  return changeFlag(catalogID, CDBNotifyItem::kShared, shared);
}

int CDBManagerServer::setWebSharing(int catalogID, int webShared) {
  return changeFlag(catalogID, CDBNotifyItem::kWebShared, webShared);
}

// Sets or clears one flag bit of a catalog. The inner block ends the write lock before the save
// and the broadcast, so neither runs under it.
int CDBManagerServer::changeFlag(int catalogID, unsigned flag, int set) {
  {
    const CListLock locked(m_listLock, true);
    if (!locked.held()) return 0;
    CDBNotifyItem* entry = nullptr;
    CuerSilentScope silent;  // an unknown catalog changes nothing: no save, no notice
    if (!m_first || !m_first->getByID_locked(catalogID, &entry)) return 1;
    // Only the given bit changes: with flag 4, flags of 1 become 5 when set, and 5 becomes 1 when
    // cleared.
    entry->setFlags_locked(set ? entry->flags() | flag : entry->flags() & ~flag);
  }
  const int saved = savePersistenceData();
  // The broadcast is made even if the save failed, because the flag in memory has changed; the
  // failed save still shows in the result.
  return notifyChangedDatabaseList() && saved;
}

// Succeeds even when there are no services to register with, so the result does not prove that
// idle calls will come.
int CDBManagerServer::registerNotifyIdle() {
  CInterfacePtr<IUpdateSource> source;
  if (interfaceOf(services(), IID_IUpdateSource, &source)) {
    source->registerUpdateInterface(IID_INotifyIdle, &m_xINotifyIdle);
  }
  return 1;
}

// Has to run while the services are still set, since the registration is found through them;
// shutdown therefore calls it before setServices(nullptr).
int CDBManagerServer::deregisterNotifyIdle() {
  CInterfacePtr<IUpdateSource> source;
  if (interfaceOf(services(), IID_IUpdateSource, &source)) {
    source->unregisterUpdateInterface(IID_INotifyIdle, &m_xINotifyIdle);
  }
  return 1;
}
