// The catalog object (CCatalog.h): making it, the set of open catalogs, its
// identity, its events and its lifecycle, and the layout cache. The
// collection factory is in CatalogCollections.cpp, maintenance and
// connection administration in CatalogMaintenance.cpp, the properties
// getters in CatalogProperties.cpp.

#include "CCatalog.h"

#include <cstdint>
#include <new>

#include "CCatalogPersistence.h"
#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CServer.h"
#include "CStdPtrVector.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "session/HeldReference.h"
#include "IDatabaseClient.h"
#include "IPack.h"
#include "ITableClient.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The catalog objects of the process, each holding a child reference to
// itself while it is here.
CCthSimpleLock g_lock;
CStdSet<CCatalog*> g_openCatalogs;

// Fills `out`, when given, from `ask` unless an earlier answer failed.
template <class Ask>
void fillFrom(int* out, int* filled, Ask ask) {
  if (*filled && out) *filled = succeeded(ask(out));
}

}  // namespace

ORVAN_OFFSETOF_BEGIN
long long CCatalog::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CCatalog, m_propertiesChannel),
                                            UPDATE_SOURCE_ENTRY(CCatalog, m_closingChannel),
                                            UPDATE_SOURCE_ENTRY(CCatalog, m_connectionsChannel), 0};
ORVAN_OFFSETOF_END

CCatalog::CCatalog() : CObjectHeap("Catalog") {}

CCatalog::~CCatalog() { CCatalog::reset(); }

int CCatalog::newObject(CVelmoraSession* session, CServer* server, IDatabaseClient* client, CCatalog** catalog) {
  auto* const made = new (std::nothrow) CCatalog;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(session, server, client)) {
    // The caller that opened the client closes it; the catalog never
    // owned it.
    made->forgetClient();
    made->Release();
    return 0;
  }
  *catalog = made;
  return 1;
}

int CCatalog::newObject(IDatabaseClient* client, CCatalog** catalog) {
  CInterfacePtr<CVelmoraSession> session;
  return CVelmoraSession::getLocalVelmoraSession(&session) && newObject(session, nullptr, client, catalog);
}

int CCatalog::initialize(CVelmoraSession* session, CServer* server, IDatabaseClient* client) {
  if (!session || !client) return uerNoError(kMissingMember);
  session->AddRef();
  m_session = session;
  if (server) server->AddChildRef();
  m_server = server;
  m_client = client;
  if (!succeeded(client->getID(&m_id))) return 0;
  CClosingListener::initialize(this);
  CCatalogPropertiesListener::initialize(this);
  CCatalogConnectionsListener::initialize(this);
  if (!CClosingListener::registerTo(static_cast<IUnknown*>(client)) ||
      !CCatalogPropertiesListener::registerTo(static_cast<IUnknown*>(client)))
    return 0;
  CCthLockGuard<CCthSimpleLock> guard(g_lock);
  if (!guard.locked()) return 0;
  AddChildRef();
  if (g_openCatalogs.add(this)) return 1;
  ReleaseChild();
  return 0;
}

int CCatalog::getAllOpenCatalogs(int includeLocal, int includeRemote, CStdPtrSet<CCatalog*>* catalogs) {
  if (!catalogs->clear()) return 0;
  CCthLockGuard<CCthSimpleLock> guard(g_lock);
  if (!guard.locked()) return 0;
  CStdSet<CCatalog*>::CIterator it;
  g_openCatalogs.iterator(&it);
  CCatalog* catalog = nullptr;
  while (it.next(&catalog)) {
    int remote = 0;
    if (!catalog->isRemoteCatalog(&remote)) return 0;
    if ((remote ? includeRemote : includeLocal) && !catalogs->add(catalog)) return 0;
  }
  return 1;
}

// ---- Lifecycle

void CCatalog::forgetClient() {
  Guard guard(m_lock);
  m_client = nullptr;
}

// What the catalog lets go of is released or closed after its lock is let
// go: a layout or collection may take its own lock on its last release.
void CCatalog::dropChildren() {
  CAllCategoriesItemCollection* categories = nullptr;
  CStdPtrVector<CLayout*> layouts;
  {
    Guard guard(m_lock);
    clearLayoutCache_locked(&layouts);
    categories = m_allCategories;
    m_allCategories = nullptr;
  }
  layouts.clear();
  closeCategories(categories);
  CClosingListener::unregisterAll();
  CCatalogPropertiesListener::unregisterAll();
  CCatalogConnectionsListener::unregisterAll();
}

void CCatalog::clearChildren() {
  int wasOpen = 0;
  {
    CCthLockGuard<CCthSimpleLock> guard(g_lock);
    wasOpen = guard.locked() && g_openCatalogs.contains(this) && g_openCatalogs.remove(this);
  }
  if (wasOpen) ReleaseChild();
  dropChildren();
}

void CCatalog::reset() {
  dropChildren();
  CInterfacePtr<IDatabaseClient> client;
  CServer* server = nullptr;
  CVelmoraSession* session = nullptr;
  {
    Guard guard(m_lock);
    m_settings = nullptr;
    ++m_settingsGeneration;
    client = m_client;
    m_client = nullptr;
    server = m_server;
    m_server = nullptr;
    session = m_session;
    m_session = nullptr;
  }
  if (client && !updProductIsServer()) {
    // The catalog is gone whatever the client answers.
    CuerSilentScope silent;
    client->close();
  }
  client = nullptr;
  if (server) server->ReleaseChild();
  if (session) session->Release();
}

void CCatalog::closeCategories(CAllCategoriesItemCollection* categories) {
  if (!categories) return;
  CuerSilentScope silent;
  categories->close();
  categories->Release();
}

// ---- Channels and events

int CCatalog::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (iid == IID_ICatalogConnectionsListener && m_connectionsChannel.countUpdateInterfaces() == 0) {
    CuerSilentScope silent;
    CInterfacePtr<IDatabaseClient> client;
    if (checkConsistency(nullptr, &client)) CCatalogConnectionsListener::registerTo(static_cast<IUnknown*>(client));
  }
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CCatalog::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (iid == IID_ICatalogConnectionsListener && m_connectionsChannel.countUpdateInterfaces() == 1) {
    CuerSilentScope silent;
    CInterfacePtr<IDatabaseClient> client;
    if (checkConsistency(nullptr, &client)) CCatalogConnectionsListener::unregisterFrom(static_cast<IUnknown*>(client));
  }
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CCatalog::hasClosed(long long, int32 catalog) {
  m_closingChannel.notifyHasClosed(this, catalog);
  return 1;
}

int CCatalog::catalogConnectionsChanged(long long, int32 catalog) {
  m_connectionsChannel.notifyCatalogConnectionsChanged(this, catalog);
  return 1;
}

int CCatalog::catalogNameChanged(long long, int32 catalog, CXString name) {
  m_propertiesChannel.notifyCatalogNameChanged(this, catalog, name);
  return 1;
}

// What the properties decide is built again from the new ones.
int CCatalog::catalogPropertiesChanged(long long, int32 catalog) {
  CStdPtrVector<CLayout*> layouts;
  {
    Guard guard(m_lock);
    if (guard.locked()) {
      clearLayoutCache_locked(&layouts);
      m_settings = nullptr;
      ++m_settingsGeneration;
    }
  }
  layouts.clear();
  m_propertiesChannel.notifyCatalogPropertiesChanged(this, catalog);
  return 1;
}

int CCatalog::catalogIsDamaged(long long, int32 catalog) {
  m_propertiesChannel.notifyCatalogIsDamaged(this, catalog);
  return 1;
}

int CCatalog::catalogAccessibilityHasChanged(long long, int32 catalog, int32 accessible) {
  m_propertiesChannel.notifyCatalogAccessibilityHasChanged(this, catalog, accessible);
  return 1;
}

// ---- Identity

int CCatalog::getID(int* id) {
  *id = m_id;
  return 1;
}

int CCatalog::checkConsistency(CVelmoraSession** session, IDatabaseClient** client) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  const bool complete =
      handOutMember(m_session, session) && handOutMember(static_cast<IDatabaseClient*>(m_client), client);
  return complete ? 1 : uerNoError(kMissingMember);
}

int CCatalog::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session, nullptr); }

int CCatalog::getServer(CServer** server) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  return handOutMember(m_server, server) ? 1 : uerNoError(kMissingMember);
}

int CCatalog::getParent(CObjectHeap** parent) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  CObjectHeap* const held = m_server ? static_cast<CObjectHeap*>(m_server) : m_session;
  return handOutMember(held, parent) ? 1 : uerNoError(kMissingMember);
}

int CCatalog::getName(CXString* name) {
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->getName(name));
}

int CCatalog::getLocation(CXString* location) {
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->getLocationString(location));
}

int CCatalog::getSelectorClassID(_GUID* selector) {
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->getSelectorClassID(selector));
}

int CCatalog::hasTable(const CXString& table, int* has) {
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->hasTable(table, has));
}

int CCatalog::getStringListTable(const CXString& name, IStringListTable** table) {
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->getStringListTable(name, table));
}

int CCatalog::sendServerModuleMessage(const CXString& module, const CXString& command, const CXString& argument,
                                      CXString* reply) {
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(nullptr, &client) &&
         succeeded(client->sendServerModuleMessage(module, command, argument, reply));
}

int CCatalog::sendServerModuleMessage(const CXString& module, const CStdArray<unsigned char>& request,
                                      CStdArray<unsigned char>* reply) {
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->sendServerModuleMessage(module, request, reply));
}

int CCatalog::getCatalogInfo(int* readOnly, int* accessible, int* damaged, int* canRebuild, int* canCompress,
                             int* canMigrate) {
  CInterfacePtr<IDatabaseClient> client;
  if (!checkConsistency(nullptr, &client)) return 0;
  int filled = 1;
  fillFrom(readOnly, &filled, [&](int* out) { return client->isReadOnly(out); });
  fillFrom(accessible, &filled, [&](int* out) { return client->isAccessible(out); });
  fillFrom(damaged, &filled, [&](int* out) { return client->isDamaged(out); });
  fillFrom(canRebuild, &filled, [&](int* out) { return client->canRebuild(out); });
  fillFrom(canCompress, &filled, [&](int* out) { return client->canCompress(out); });
  fillFrom(canMigrate, &filled, [&](int* out) { return client->canMigrate(out); });
  return filled;
}

int CCatalog::isRemoteCatalog(int* remote) {
  *remote = 0;
  CInterfacePtr<IDatabaseClient> client;
  if (!checkConsistency(nullptr, &client)) return 0;
  CInterfacePtr<IRemoteDatabase> served;
  *remote = succeeded(client->QueryInterface(IID_IRemoteDatabase, reinterpret_cast<void**>(&served)));
  return 1;
}

int CCatalog::countItemsInSubTable(const CXString& table, int hostItemID, unsigned* count) {
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<ITableClient> tableClient;
  return checkConsistency(nullptr, &client) && succeeded(client->getTable(table, &tableClient)) &&
         succeeded(tableClient->countRecords(hostItemID, count));
}

int CCatalog::getCatalogReference(IPack** reference) {
  return CCatalogPersistence::getPersistencePack(this, reference);
}

int CCatalog::equals(CCatalog* other) {
  if (!other) return 0;
  IDatabaseClient* theirs = nullptr;
  {
    Guard guard(other->m_lock);
    theirs = other->m_client;
  }
  Guard guard(m_lock);
  return theirs == static_cast<IDatabaseClient*>(m_client) ? 1 : 0;
}

u32 CCatalog::hashCode() {
  Guard guard(m_lock);
  return 17u * u32(reinterpret_cast<uintptr_t>(static_cast<IDatabaseClient*>(m_client))) + 13u;
}

// ---- Layouts

int CCatalog::getLayout(const CXString& table, CLayout** layout) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IDatabaseClient> client;
  if (!checkConsistency(&session, &client)) return 0;
  CInterfacePtr<CLayout> held;
  if (!cachedLayout(table, &held)) return 0;
  if (!held) {
    CInterfacePtr<ITableClient> tableClient;
    if (!succeeded(client->getTable(table, &tableClient)) ||
        !CLayout::newObject(session, this, table, tableClient, &held))
      return 0;
    CInterfacePtr<CLayout> replaced;
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    m_layouts.remove(table, &replaced);
    if (!m_layouts.put(table, held)) return 0;
  }
  *layout = held.detach();
  return 1;
}

// A layout that was reset (its table closed) is not handed out again.
int CCatalog::cachedLayout(const CXString& table, CLayout** layout) {
  CInterfacePtr<CLayout> cached;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    m_layouts.get(table, &cached);
  }
  int valid = 0;
  if (cached && !cached->isValid(&valid)) return 0;
  if (valid) *layout = cached.detach();
  return 1;
}

int CCatalog::clearLayoutCache_locked(CStdPtrVector<CLayout*>* dropped) {
  m_layouts.getValues(dropped);
  m_layouts.clear();
  return 1;
}
