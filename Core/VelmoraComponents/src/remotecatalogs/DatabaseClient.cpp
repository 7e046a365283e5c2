// The catalog's client proxy (DatabaseClient.h): its interface parts, the
// cached answers and table proxies, the notices, the local listeners,
// closing and the catalog reference pack. The request and reply keys are
// those of the catalog's message table (DatabaseServerMessages.cpp).

#include "remotecatalogs/DatabaseClient.h"

#include <new>

#include "CCthLockGuard.h"
#include "IConnectionManager.h"
#include "IObjectPack.h"
#include "IPack.h"
#include "IQuery.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/CollectionClient.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerClient.h"
#include "tables/StringListTableClient.h"
#include "tables/TableClient.h"
#include "updProductInfo.h"

ORVAN_OFFSETOF_BEGIN
long long CDatabaseClient::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CDatabaseClient, m_propertiesSource),
                                                   UPDATE_SOURCE_ENTRY(CDatabaseClient, m_closingSource),
                                                   UPDATE_SOURCE_ENTRY(CDatabaseClient, m_connectionsSource), 0};
ORVAN_OFFSETOF_END

ORVAN_BEGIN_INTERFACE_MAP(CDatabaseClient, COrvanTarget)
ORVAN_INTERFACE_PART(CDatabaseClient, IID_IDatabaseClient, IDatabaseClient)
ORVAN_INTERFACE_PART(CDatabaseClient, IID_IPersistence, IPersistence)
ORVAN_INTERFACE_PART(CDatabaseClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(CDatabaseClient, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CDatabaseClient, IID_IRemoteDatabase, IRemoteDatabase)
ORVAN_INTERFACE_PART(CDatabaseClient, IID_IUpdateSource, IUpdateSource)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseClient, IDatabaseClient)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseClient, IPersistence)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseClient, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseClient, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseClient, IRemoteDatabase)
ORVAN_IMPLEMENT_IUNKNOWN(CDatabaseClient, IUpdateSource)

#define DATABASE_CLIENT_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CDatabaseClient, IDatabaseClient, name, parameters, arguments)
IDATABASECLIENT_OPERATIONS(DATABASE_CLIENT_FORWARD)
#undef DATABASE_CLIENT_FORWARD
#define DATABASE_CLIENT_REMOTE_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CDatabaseClient, IRemoteDatabase, name, parameters, arguments)
DATABASE_CLIENT_REMOTE_OPERATIONS(DATABASE_CLIENT_REMOTE_FORWARD)
#undef DATABASE_CLIENT_REMOTE_FORWARD
GDB_FORWARD_PART(CDatabaseClient, IPersistence, getClassID, (_GUID * classID), (classID))
GDB_FORWARD_PART(CDatabaseClient, IPersistence, saveToPack, (IPack * *pack), (pack))
GDB_FORWARD_PART(CDatabaseClient, IPersistence, loadFromPack, (IPack * pack), (pack))
GDB_FORWARD_PART(CDatabaseClient, IPersistence, isMyPack, (IPack * pack, int* mine), (pack, mine))
GDB_FORWARD_PART(CDatabaseClient, IMessageClient, init, (ITarget * target), (target))
GDB_FORWARD_PART(CDatabaseClient, IUpdateSource, registerUpdateInterface, (const _GUID& iid, IUnknown* listener),
                 (iid, listener))
GDB_FORWARD_PART(CDatabaseClient, IUpdateSource, unregisterUpdateInterface, (const _GUID& iid, IUnknown* listener),
                 (iid, listener))

tResultCode CDatabaseClient::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget*, IPack**,
                                                          IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CDatabaseClient, IMessageSink);
  return pThis->handleMessage(code, data);
}

tResultCode CDatabaseClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices* services, int targetID) {
  ORVAN_METHOD_PROLOGUE(CDatabaseClient, IMessageSink);
  pThis->setTargetID(targetID);
  const CCthLockGuard<CCthRecursiveLock> guard(pThis->m_lock);
  pThis->m_services = services;
  return kcomSuccess;
}

namespace {

typedef CInterfacePtr<IPack> tPackRef;
typedef CCthLockGuard<CCthRecursiveLock> tGuard;

constexpr u32 kTableNameKey = "TBNM"_4cc;
constexpr u32 kLocationKey = "LOCT"_4cc;
constexpr u32 kSelectorKey = "DBSe"_4cc;
constexpr u32 kReadOnlyKey = "RDOL"_4cc;
constexpr u32 kHasTableKey = "hTbl"_4cc;
constexpr u32 kCollectionQueryKey = "MURY"_4cc;
constexpr u32 kCollectionFlagKey = "CFAL"_4cc;
constexpr u32 kReferenceClassKey = "ClID"_4cc;
constexpr u32 kReferenceLocationKey = "LocS"_4cc;

int readBool(IPack* pack, u32 key, int* out) { return succeeded(pack->getBool(key, out)); }
int readString(IPack* pack, u32 key, CXString* out) { return succeeded(pack->getString(key, out)); }

// `text` without its leading "/" characters.
CXString withoutLeadingSlashes(const CXString& text) {
  u32 start = 0;
  const CXString slash("/");
  while (start < text.length() && text.substring(start, 1) == slash) ++start;
  return text.substring(start, text.length());
}

// A proxy that lost the race for its cache entry: a string list has
// registered with its server at init and ends that registration.
void discardUnused(ITableClient*) {}
void discardUnused(IStringListTable* list) { static_cast<void>(list->close()); }

}  // namespace

// ---- Life and binding

int CDatabaseClient::newObject(CDBManagerClient* root, int catalogID, unsigned userPermissions, int isAdmin,
                               int isGuest, ITarget* target, IDatabaseClient** out) {
  CDatabaseClient* const made = new (std::nothrow) CDatabaseClient;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  const int bound = made->initialize(root, catalogID, userPermissions, isAdmin, isGuest) && made->init(target) &&
                    succeeded(made->ExternalQueryInterface(IID_IDatabaseClient, reinterpret_cast<void**>(out)));
  made->ExternalRelease();
  return bound;
}

CDatabaseClient::CDatabaseClient() : CGDBObject("DatabaseClient") { increaseModuleUsage(__FILE__, __LINE__); }

CDatabaseClient::~CDatabaseClient() {
  if (m_root) m_root->ExternalRelease();
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CDatabaseClient::OnFinalRelease() {
  {
    const std::lock_guard<std::mutex> registration(m_registrationLock);
    exit();
  }
  {
    const tGuard guard(m_lock);
    m_target = nullptr;
  }
  COrvanTarget::OnFinalRelease();
}

int CDatabaseClient::initialize(CDBManagerClient* root, int catalogID, unsigned userPermissions, int isAdmin,
                                int isGuest) {
  const tGuard guard(m_lock);
  if (root) root->ExternalAddRef();
  if (m_root) m_root->ExternalRelease();
  m_root = root;
  m_catalogID = catalogID;
  m_userPermissions = userPermissions;
  m_isAdmin = isAdmin;
  m_isGuest = isGuest;
  m_target = nullptr;
  m_closedByClient = m_closed = false;
  return 1;
}

int CDatabaseClient::init(ITarget* target) {
  if (!target) return uerNoError(kgdbErrNoTable);
  {
    const std::lock_guard<std::mutex> registration(m_registrationLock);
    if (!CClientTargetList::initialize(target, kgdbCatalogListenerList)) return 0;
  }
  const tGuard guard(m_lock);
  m_target = target;
  return 1;
}

int CDatabaseClient::target(ITarget** out) {
  const tGuard guard(m_lock);
  if (!m_target) return uerNoError(kgdbErrNoTarget);
  *out = m_target;
  (*out)->AddRef();
  return 1;
}

int CDatabaseClient::send(unsigned code, IPack* request, IPack** reply, ITarget** newTarget) {
  CInterfacePtr<ITarget> server;
  if (!target(&server) || comFailed(server->sendAndWait(code, request, nullptr, reply, newTarget, replyTimeout()))) {
    return 0;
  }
  return !reply || *reply || uerNoError(kgdbErrNoTable);
}

// ---- Cached answers

template <class Value, class Read>
int CDatabaseClient::cachedAnswer(unsigned code, unsigned key, tCached<Value>& cache, Read read, Value* out) {
  if (!out) return uerNoError(kgdbErrNoTable);
  {
    const tGuard guard(m_lock);
    *out = cache.value;
    if (cache.valid) return 1;
  }
  tPackRef reply;
  if (!send(code, nullptr, &reply)) return 0;
  Value value = Value();
  const int answered = read(reply, key, &value);
  const tGuard guard(m_lock);
  cache.valid = answered != 0;
  if (answered) cache.value = value;
  *out = cache.value;
  return answered;
}

int CDatabaseClient::getID(int* id) {
  if (!id) return uerNoError(kgdbErrNoTable);
  const tGuard guard(m_lock);
  *id = m_catalogID;
  return 1;
}

int CDatabaseClient::isAccessible(int* accessible) {
  return cachedAnswer(kgdbCatalogAccessibility, kgdbCatalogAccessibility, m_accessible, readBool, accessible);
}

int CDatabaseClient::isReadOnly(int* readOnly) {
  return cachedAnswer(kReadOnlyKey, kReadOnlyKey, m_readOnly, readBool, readOnly);
}

int CDatabaseClient::isDamaged(int* damaged) {
  return cachedAnswer(kgdbCatalogDamaged, kgdbCatalogDamaged, m_damaged, readBool, damaged);
}

// Whether the catalog can be rebuilt or migrated changes only with its
// schema, which a running proxy does not see change.
int CDatabaseClient::canRebuild(int* can) { return cachedAnswer("CREB"_4cc, "CREB"_4cc, m_canRebuild, readBool, can); }
int CDatabaseClient::canMigrate(int* can) { return cachedAnswer("CMig"_4cc, "CMig"_4cc, m_canMigrate, readBool, can); }

int CDatabaseClient::getName(CXString* name) {
  return cachedAnswer("GTNM"_4cc, kgdbCatalogNameKey, m_name, readString, name);
}

int CDatabaseClient::getLocationString(CXString* location) {
  return cachedAnswer("GLOC"_4cc, kLocationKey, m_location, readString, location);
}

int CDatabaseClient::getSelectorClassID(_GUID* classID) {
  if (!classID) return uerNoError(kgdbErrNoTable);
  tPackRef reply;
  return send("gDBS"_4cc, nullptr, &reply) && succeeded(reply->getGUID(kSelectorKey, classID));
}

// ---- Tables

template <class Interface>
int CDatabaseClient::getFromCache_locked(std::map<CXString, CInterfacePtr<Interface>>& cache, const CXString& name,
                                         Interface** proxy) {
  const auto found = cache.find(name);
  if (found == cache.end()) return 0;
  int valid = 0;
  if (comFailed(found->second->isValid(&valid)) || !valid) {
    cache.erase(found);
    return 0;
  }
  *proxy = found->second;
  (*proxy)->AddRef();
  return 1;
}

int CDatabaseClient::tableTarget(unsigned code, const CXString& name, ITarget** out) {
  tPackRef request;
  if (comFailed(createRecPackInstance(&request)) || comFailed(request->putString(kTableNameKey, name)) ||
      !send(code, request, nullptr, out)) {
    return 0;
  }
  return *out || uerNoError(kgdbErrNoTarget);
}

int CDatabaseClient::hasTable(const CXString& name, int* exists) {
  if (!exists) return uerNoError(kgdbErrNoTable);
  {
    const tGuard guard(m_lock);
    CInterfacePtr<ITableClient> cached;
    if (getFromCache_locked(m_tables, name, &cached)) {
      *exists = 1;
      return 1;
    }
  }
  tPackRef request, reply;
  return succeeded(createRecPackInstance(&request)) && succeeded(request->putString(kTableNameKey, name)) &&
         send(kHasTableKey, request, &reply) && succeeded(reply->getBool(kHasTableKey, exists));
}

// The proxy is made and bound before the lock is taken again, since
// binding it registers a closing listener here, which may reach the
// server; a proxy that lost the race to another thread is let go unused.
template <class Proxy, class Interface, class Bind>
int CDatabaseClient::getTableProxy(unsigned code, const CXString& name, std::map<CXString, CInterfacePtr<Interface>>& cache,
                                   const _GUID& iid, Bind bind, Interface** out) {
  if (!out) return uerNoError(kgdbErrNoTable);
  *out = nullptr;
  {
    const tGuard guard(m_lock);
    if (getFromCache_locked(cache, name, out)) return 1;
  }
  CInterfacePtr<ITarget> tableServer;
  if (!tableTarget(code, name, &tableServer)) return 0;
  Proxy* const made = new (std::nothrow) Proxy;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  CInterfacePtr<Interface> proxy;
  const int bound = bind(made) && made->init(tableServer) &&
                    succeeded(made->ExternalQueryInterface(iid, reinterpret_cast<void**>(&proxy)));
  made->ExternalRelease();
  if (!bound) return 0;
  const tGuard guard(m_lock);
  if (getFromCache_locked(cache, name, out)) {
    discardUnused(proxy);
  } else {
    cache[name] = proxy;
    *out = proxy.detach();
  }
  return 1;
}

int CDatabaseClient::getTable(const CXString& name, ITableClient** table) {
  return getTableProxy<CTableClient>(
      "GTBL"_4cc, name, m_tables, IID_ITableClient,
      [&](CTableClient* made) { return made->initialize(&m_xIDatabaseClient, name); }, table);
}

int CDatabaseClient::getStringListTable(const CXString& name, IStringListTable** table) {
  return getTableProxy<CStringListTableClient>(
      "GTST"_4cc, name, m_stringLists, IID_IStringListTable,
      [&](CStringListTableClient* made) { return made->initialize(&m_xIDatabaseClient); }, table);
}

int CDatabaseClient::createCollection(IQuery* query, ICollectionClient** collection) {
  if (!query || !collection) return uerNoError(kgdbErrNoTable);
  *collection = nullptr;
  CInterfacePtr<IObjectPack> form;
  tPackRef queryPack, request;
  CInterfacePtr<ITarget> collectionServer;
  if (!interfaceOf(query, IID_IObjectPack, &form) || comFailed(form->getPack(&queryPack)) ||
      comFailed(createRecPackInstance(&request)) || comFailed(request->putBool(kCollectionFlagKey, 0)) ||
      comFailed(request->putPack(kCollectionQueryKey, queryPack)) ||
      !send("NCOL"_4cc, request, nullptr, &collectionServer)) {
    return 0;
  }
  if (!collectionServer) return uerNoError(kgdbErrNoTarget);
  int catalogID = -1;
  return getID(&catalogID) && CCollectionClient::newObject(catalogID, collectionServer, collection);
}

// ---- Closing

int CDatabaseClient::close() {
  CInterfacePtr<ITarget> server;
  if (!target(&server)) return 0;
  {
    const tGuard guard(m_lock);
    m_closedByClient = true;
  }
  hasClosed();
  return 1;
}

void CDatabaseClient::hasClosed() {
  tTableCache tables;
  tStringListCache stringLists;
  CDBManagerClient* root = nullptr;
  {
    const tGuard guard(m_lock);
    if (m_closed) return;
    tables.swap(m_tables);
    stringLists.swap(m_stringLists);
    root = m_root;
    m_root = nullptr;
    m_closed = true;
    m_accessible.valid = true;
    m_accessible.value = 0;
  }
  for (auto& entry : stringLists) static_cast<void>(entry.second->close());
  if (root) root->ExternalRelease();
  {
    const std::lock_guard<std::mutex> registration(m_registrationLock);
    unregisterTarget();
  }
  int catalogID = -1;
  getID(&catalogID);
  m_closingSource.notifyHasClosed(this, catalogID);
  const tGuard guard(m_lock);
  m_services = nullptr;
}

// ---- Notices

tResultCode CDatabaseClient::handleMessage(unsigned code, IPack* data) {
  int catalogID = -1;
  {
    const tGuard guard(m_lock);
    if (m_closed) return kmsgFinished;
    catalogID = m_catalogID;
  }
  switch (code) {
    case kgdbCatalogAccessibility: {
      const tGuard guard(m_lock);
      if (!m_target) return comResultOf(uerNoError(kgdbErrNoTarget));
      int accessible = 0;
      m_accessible.valid = data && succeeded(data->getBool(kgdbCatalogAccessibility, &accessible));
      m_accessible.value = accessible;
      return m_accessible.valid ? kcomSuccess : kcomFailure;
    }
    case kgdbCatalogPropertiesChanged:
      m_propertiesSource.notifyCatalogPropertiesChanged(this, catalogID);
      return kcomSuccess;
    case kgdbCatalogNameChanged: {
      CXString name;
      if (!data) return comResultOf(uerNoError(kgdbErrInvalidArgument));
      if (comFailed(data->getString(kgdbCatalogNameKey, &name))) return kcomFailure;
      {
        const tGuard guard(m_lock);
        m_name.value = name;
        m_name.valid = true;
      }
      m_propertiesSource.notifyCatalogNameChanged(this, catalogID, name);
      return kcomSuccess;
    }
    case kgdbCatalogDamaged:
      m_propertiesSource.notifyCatalogIsDamaged(this, catalogID);
      return kcomSuccess;
    case kgdbCatalogClosingNotice: {
      bool warn = false;
      {
        const tGuard guard(m_lock);
        warn = !m_closedByClient;
      }
      tProductInfo* product = nullptr;
      int isSet = 0;
      updGetInfo(&product, &isSet);
      return warn && isSet && product && product->hasUI ? showDisconnectWarning(data) : kcomSuccess;
    }
    case kgdbConnectedClientsChanged:
      dropConnectionsCache();
      m_connectionsSource.notifyCatalogConnectionsChanged(this, catalogID);
      return kcomSuccess;
    case kmsgPeerGone:
      hasClosed();
      return kcomSuccess;
    default:
      return comResultOf(uerNoError(kgdbErrUnknownListenerCommand));
  }
}

// ---- Local listeners

int CDatabaseClient::countListeners() { return CUpdateSource::_countUpdateInterfaces(this, g_UpdateSourceList); }

int CDatabaseClient::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  {
    const tGuard guard(m_lock);
    if (m_closedByClient) return uerNoError(kgdbErrProxyClosed);
  }
  const bool properties = iid == IID_ICatalogPropertiesListener;
  const bool connections = iid == IID_ICatalogConnectionsListener;
  if (!properties && !connections && iid != IID_IClosingListener) return uerNoError(kgdbErrInvalidArgument);
  {
    const std::lock_guard<std::mutex> registration(m_registrationLock);
    if (countListeners() == 0 && !registerTarget(&m_xIMessageSink)) return 0;
    if (!CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener)) return 0;
    if (connections && !m_subscribedToConnections) {
      if (!addTargetListener(kgdbKindConnectedClients)) return 0;
      m_subscribedToConnections = true;
    }
  }
  int damaged = 0;
  if (properties && isDamaged(&damaged) && damaged) {
    int catalogID = -1;
    getID(&catalogID);
    m_propertiesSource.notifyCatalogIsDamaged(this, catalogID);
  }
  return 1;
}

int CDatabaseClient::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  const std::lock_guard<std::mutex> registration(m_registrationLock);
  if (!CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener)) return 0;
  if (countListeners() != 0) return 1;
  m_subscribedToConnections = false;
  // Unregistered, the proxy no longer hears when the clients change.
  dropConnectionsCache();
  return unregisterTarget();
}

// ---- The catalog reference pack

int CDatabaseClient::getClassID(_GUID* classID) {
  CInterfacePtr<ITarget> server;
  if (!classID) return uerNoError(kgdbErrNoTable);
  if (!target(&server)) return 0;
  *classID = guid;
  return 1;
}

int CDatabaseClient::saveToPack(IPack** pack) {
  if (!pack) return uerNoError(kgdbErrNoTable);
  *pack = nullptr;
  CInterfacePtr<ITarget> server;
  CXString location;
  tPackRef made;
  if (!target(&server) || !getLocationString(&location) || comFailed(createRecPackInstance(&made)) ||
      comFailed(made->putGUID(kReferenceClassKey, guid)) ||
      comFailed(made->putString(kReferenceLocationKey, location))) {
    return 0;
  }
  *pack = made.detach();
  return 1;
}

int CDatabaseClient::loadFromPack(IPack*) {
  CInterfacePtr<ITarget> server;
  return target(&server) && uerNoError(kgdbErrUnavailable);
}

int CDatabaseClient::isMyPack(IPack* pack, int* mine) {
  if (!pack || !mine) return uerNoError(kgdbErrNoTable);
  *mine = 0;
  CInterfacePtr<ITarget> server;
  if (!target(&server)) return 0;
  int hasClass = 0, hasLocation = 0;
  if (comFailed(pack->hasKey(kReferenceClassKey, &hasClass)) ||
      comFailed(pack->hasKey(kReferenceLocationKey, &hasLocation))) {
    return 0;
  }
  if (!hasClass || !hasLocation) return 1;
  _GUID classID = {};
  CXString theirs, ours;
  if (comFailed(pack->getGUID(kReferenceClassKey, &classID)) ||
      comFailed(pack->getString(kReferenceLocationKey, &theirs)) || !getLocationString(&ours)) {
    return 0;
  }
  *mine = classID == guid && withoutLeadingSlashes(theirs) == withoutLeadingSlashes(ours);
  return 1;
}
