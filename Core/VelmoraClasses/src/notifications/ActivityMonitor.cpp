// The activity monitor (CActivityMonitor.h): its making over a server
// connection, the connection listing and administration of the watched
// catalogs, and the events it fires again on its class-wide channels. It
// relies on the server connection for the catalog list and the activity
// events, and on each catalog for its connections and their changes.

#include "CActivityMonitor.h"

#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CServer.h"
#include "CStdPtrVector.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The permission a user needs on a catalog to watch its connections.
constexpr char kMonitorPermission[] = "$MonitorAdmin";

}  // namespace

CUpdateSourceActivity<CActivityMonitor> CActivityMonitor::g_updateSourceActivity;
CUpdateSourceCatalogConnections<CActivityMonitor> CActivityMonitor::g_updateSourceCatalogConnections;
long long CActivityMonitor::g_StaticUpdateSourceList[] = {reinterpret_cast<long long>(&g_updateSourceActivity),
                                                          reinterpret_cast<long long>(&g_updateSourceCatalogConnections),
                                                          0};

CActivityMonitor::CActivityMonitor() : CObjectHeap("ActivityMonitor") {
  // While a listener part is registered, it keeps the monitor from being
  // finalised under an event.
  CActivityListener::initialize(this);
  CClosingListener::initialize(this);
  CCatalogConnectionsListener::initialize(this);
}

CActivityMonitor::~CActivityMonitor() { CActivityMonitor::reset(); }

int CActivityMonitor::newObject(CServer* server, CActivityMonitor** monitor) {
  CActivityMonitor* const made = new (std::nothrow) CActivityMonitor;
  if (!made) return uerNoError(kOutOfMemory);
  const int initialised = made->initialize(server);
  if (initialised) {
    made->AddRef();
    *monitor = made;
  }
  // A monitor that failed is destroyed here.
  made->Release();
  return initialised;
}

// Nothing else knows the monitor yet, so its members are set without the
// lock.
int CActivityMonitor::initialize(CServer* server) {
  if (!server) return 0;
  m_server = server;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CUserContext> user;
  CStdSet<int> ids;
  CStdSet<int>::CIterator it;
  if (!server->getVelmoraSession(&session) || !session->getUserContext(&user) ||
      !server->getCatalogIDs(0, 0, &ids) || !ids.iterator(&it))
    return 0;
  int id = 0;
  while (it.next(&id))
    if (!watchCatalog(server, user, id)) return 0;
  return CActivityListener::registerTo(static_cast<CUpdateSourceBase*>(server));
}

int CActivityMonitor::watchCatalog(CServer* server, CUserContext* user, int id) {
  CInterfacePtr<CCatalog> catalog;
  if (!server->openCatalog(id, &catalog)) return 0;
  if (!user->hasPermission(CXString(kMonitorPermission), static_cast<CCatalog*>(catalog))) return 1;
  CUpdateSourceBase* const source = catalog;
  return CClosingListener::registerTo(source) && CCatalogConnectionsListener::registerTo(source) &&
         m_catalogs.put(id, catalog);
}

int CActivityMonitor::registerStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
}

int CActivityMonitor::unregisterStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
}

unsigned long long CActivityMonitor::connectionID(int catalog, unsigned number) {
  return (static_cast<unsigned long long>(static_cast<u32>(catalog)) << 32) | number;
}

int CActivityMonitor::checkConsistency(CServer** server) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!server) return 1;
  if (!m_server) return uerNoError(kMissingMember);
  m_server->AddRef();
  *server = m_server;
  return 1;
}

int CActivityMonitor::getConnectionIDs(CStdSet<long long>* ids) {
  if (!checkConsistency(nullptr) || !ids->clear()) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  CStdPtrMap<int, CCatalog*>::CIterator it;
  if (!m_catalogs.iterator(&it)) return 0;
  int id = 0;
  CInterfacePtr<CCatalog> catalog;
  while (it.next(&id, &catalog)) {
    CStdSet<unsigned> numbers;
    if (!catalog->getConnectionIDs(&numbers)) return 0;
    CStdSet<unsigned>::CIterator number;
    unsigned value = 0;
    if (!numbers.iterator(&number)) return 0;
    while (number.next(&value))
      if (!ids->add(static_cast<long long>(connectionID(id, value)))) return 0;
  }
  return 1;
}

int CActivityMonitor::watchedCatalog(unsigned long long connection, CCatalog** catalog) {
  return m_catalogs.get(catalogOf(connection), catalog);
}

int CActivityMonitor::getConnectionDetails(const unsigned long long& connection, int* catalog, CXString* catalogName,
                                           int* valid, CXString* user, CXString* host, int* administrator,
                                           unsigned int* loginTime) {
  if (!checkConsistency(nullptr)) return 0;
  Guard guard(m_lock);
  CInterfacePtr<CCatalog> watched;
  if (!guard.locked() || !watchedCatalog(connection, &watched)) return 0;
  if (!watched->getConnectionDetails(numberOf(connection), valid, user, host, administrator, loginTime) ||
      !watched->getName(catalogName))
    return 0;
  if (catalog) *catalog = catalogOf(connection);
  return 1;
}

int CActivityMonitor::disconnectConnection(const unsigned long long& connection, unsigned int delay,
                                           const CXString& message) {
  if (!checkConsistency(nullptr)) return 0;
  Guard guard(m_lock);
  CInterfacePtr<CCatalog> watched;
  if (!guard.locked() || !watchedCatalog(connection, &watched)) return 0;
  return watched->disconnectClient(numberOf(connection), delay, message);
}

int CActivityMonitor::activityChanged(long long, double activity) {
  g_updateSourceActivity.notifyActivityChanged(this, activity);
  return 1;
}

int CActivityMonitor::catalogConnectionsChanged(long long, int32 catalog) {
  g_updateSourceCatalogConnections.notifyCatalogConnectionsChanged(this, catalog);
  return 1;
}

int CActivityMonitor::hasClosed(long long, int32 catalog) {
  int removed = 0;
  // The catalog is let go only after the lock, as its last release may
  // reset it.
  CInterfacePtr<CCatalog> closed;
  if (checkConsistency(nullptr)) {
    Guard guard(m_lock);
    if (guard.locked() && m_catalogs.get(catalog, &closed)) {
      CClosingListener::unregisterFrom(static_cast<CUpdateSourceBase*>(closed));
      CCatalogConnectionsListener::unregisterFrom(static_cast<CUpdateSourceBase*>(closed));
      removed = m_catalogs.remove(catalog, nullptr);
    }
  }
  g_updateSourceCatalogConnections.notifyCatalogConnectionsChanged(this, catalog);
  return removed;
}

void CActivityMonitor::unregisterAll() {
  CActivityListener::unregisterAll();
  CClosingListener::unregisterAll();
  CCatalogConnectionsListener::unregisterAll();
}

void CActivityMonitor::reset() {
  // The server and the catalogs are let go after the lock, as their last
  // release may reset them.
  CInterfacePtr<CServer> server;
  CStdPtrVector<CCatalog*> catalogs;
  Guard guard(m_lock);
  if (!guard.locked()) return;
  server = m_server;
  m_server = nullptr;
  m_catalogs.getValues(&catalogs);
  m_catalogs.clear();
  unregisterAll();
}

void CActivityMonitor::clearChildren() {
  Guard guard(m_lock);
  if (guard.locked()) unregisterAll();
}
