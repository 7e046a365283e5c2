// The item collection (CItemCollection.h): creation over the two
// components, identity, the members and the lifecycle.

#include "CItemCollection.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CGUIDUtils.h"
#include "CLayout.h"
#include "CPrefs.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "session/HeldReference.h"
#include "session/LiveObjects.h"
#include "ICollectionClient.h"
#include "IQuery.h"
#include "ITableClient.h"
#include "catalogs/RecordWindow.h"
#include "QueryUtils.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The local preference of the number of records each collection caches.
constexpr char kRecordCacheSizeKey[] = "{63410848-26D4-4bc4-ACBF-8B655C631A9C}";
constexpr u32 kDefaultRecordCacheSize = 200;
// The local preference of the number of records a collection asks for in
// one frame at most, from 1 to the most a frame takes.
constexpr char kRecordFrameSizeKey[] = "{387860D6-314B-4B5D-875E-D8C8D6A93C8B}";
constexpr int32 kNoHostItem = -2;

u32 identityOf(const void* object) { return u32(reinterpret_cast<uintptr_t>(object)); }

// Lets go of a member taken out of the collection.
template <class T>
void letGo(T* object) {
  if (object) object->Release();
}

CLiveObjects<CItemCollection>& liveCollections() {
  static auto* const live = new CLiveObjects<CItemCollection>;  // outlives every static collection
  return *live;
}

}  // namespace

CItemCollection::CItemCollection() : CObjectHeap("ItemCollection") { liveCollections().enter(this); }

CItemCollection::CItemCollection(const char* heapType) : CObjectHeap(heapType) { liveCollections().enter(this); }

CItemCollection::~CItemCollection() {
  liveCollections().leave(this);
  CItemCollection::reset();
  clearIDCache();
}

int CItemCollection::getLiveCollection(long long address, CItemCollection** out) {
  return liveCollections().take(address, out);
}

int CItemCollection::newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client,
                               ITableClient* table, int hostItemID, CItemCollection** collection) {
  return handOutInitialized(new (std::nothrow) CItemCollection, session, catalog, client, table, hostItemID,
                            collection);
}

int CItemCollection::initialized(CItemCollection* made, CVelmoraSession* session, CCatalog* catalog,
                                 ICollectionClient* client, ITableClient* table, int hostItemID) {
  if (!made) return uerNoError(kOutOfMemory);
  if (made->initialize(session, catalog, client, table, hostItemID)) return 1;
  made->reset();
  made->Release();
  return 0;
}

// The collection is not shared yet; the host item's filter and findAll go
// through the ordinary operations, which take the lock themselves.
int CItemCollection::initialize(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client,
                                ITableClient* table, int hostItemID) {
  if (!session || !catalog || !client || !table) return uerNoError(kMissingMember);
  const int32 cacheSize = int32(CPrefs().getPrefInteger(kRecordCacheSizeKey, kDefaultRecordCacheSize));
  const u32 frameSize = CPrefs().getPrefInteger(kRecordFrameSizeKey, kCollectionRecordBatchIDs);
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    session->AddRef();
    m_session = session;
    catalog->AddRef();
    m_catalog = catalog;
    m_hostItemID = hostItemID;
    m_client = client;
    m_table = table;
    // Only a component that reads frames of records gives this interface.
    m_batch = nullptr;
    client->QueryInterface(IID_ICollectionRecordBatch, reinterpret_cast<void**>(&m_batch));
    m_recordCacheEnabled = cacheSize > 0 ? 1 : 0;
    m_frameSize = std::clamp(frameSize, 1u, kCollectionRecordBatchIDs);
    if (m_recordCacheEnabled) m_recordCache.setLimit(unsigned(cacheSize));
  }
  CClosingListener::initialize(this);
  CCollectionListener::initialize(this);
  CTableItemsListener::initialize(this);
  CCatalogingListener::initialize(this);
  return readTableLayout(catalog, client) && (hostItemID == kNoHostItem || filterByHostItem(catalog, hostItemID)) &&
         listen(client, table);
}

int CItemCollection::readTableLayout(CCatalog* catalog, ICollectionClient* client) {
  CXString tableName;
  CLayout* layout = nullptr;
  if (!succeeded(client->getTableName(&tableName)) || !catalog->getLayout(tableName, &layout)) return 0;
  Guard guard(m_lock);
  letGo(m_layout);
  m_layout = layout;
  return 1;
}

// Shows only the records of the host item: a filter of its own, under a
// new GUID's name, on the host-item field.
int CItemCollection::filterByHostItem(CCatalog* catalog, int hostItemID) {
  CXString tableName;
  const CXString text = CXString(g_fidHostItemID) + " == " + CXString(hostItemID);
  CInterfacePtr<IQuery> query;
  _GUID filter = {};
  return getTableName(&tableName) && quFromString(text, uiuGetCurrentLocale(), catalog, tableName, 0, &query) &&
         CGUIDUtils::createGUID(&filter) && addFilter(CXString(filter), query) && findAll();
}

int CItemCollection::listen(ICollectionClient* client, ITableClient* table) {
  return CTableItemsListener::registerTo(static_cast<IUnknown*>(table)) &&
         CClosingListener::registerTo(static_cast<IUnknown*>(client)) &&
         CCollectionListener::registerTo(static_cast<IUnknown*>(client));
}

void CItemCollection::stopListening() {
  CTableItemsListener::unregisterAll();
  CCollectionListener::unregisterAll();
  CClosingListener::unregisterAll();
}

// ---- Lifecycle

void CItemCollection::reset() {
  CVelmoraSession* session = nullptr;
  CCatalog* catalog = nullptr;
  CLayout* layout = nullptr;
  CInterfacePtr<ICollectionClient> client;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return;
    stopListening();
    session = m_session;
    catalog = m_catalog;
    layout = m_layout;
    m_session = nullptr;
    m_catalog = nullptr;
    m_layout = nullptr;
    client = m_client;
    m_client = nullptr;
    m_table = nullptr;
    m_batch = nullptr;
    m_window.reset();
    m_walkNext = 0;
  }
  if (client) {
    CuerSilentScope silent;
    client->close();
  }
  clearIDCache();
  letGo(layout);
  letGo(catalog);
  letGo(session);
}

void CItemCollection::clearChildren() {
  Guard guard(m_lock);
  stopListening();
}

int CItemCollection::close() {
  CInterfacePtr<ICollectionClient> client;
  if (checkConsistency(nullptr, nullptr, &client, nullptr)) {
    CuerSilentScope silent;
    client->close();
  }
  return 1;
}

// ---- Members and identity

int CItemCollection::checkConsistency(CVelmoraSession** session, CLayout** layout, ICollectionClient** client,
                                      ITableClient** table) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  const bool complete = handOutMember(m_session, session) && handOutMember(m_layout, layout) &&
                        handOutMember(static_cast<ICollectionClient*>(m_client), client) &&
                        handOutMember(static_cast<ITableClient*>(m_table), table);
  return complete ? 1 : uerNoError(kMissingMember);
}

int CItemCollection::getVelmoraSession(CVelmoraSession** session) {
  return checkConsistency(session, nullptr, nullptr, nullptr);
}

int CItemCollection::getLayout(CLayout** layout) { return checkConsistency(nullptr, layout, nullptr, nullptr); }

int CItemCollection::getCatalog(CCatalog** catalog) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  return handOutMember(m_catalog, catalog) ? 1 : uerNoError(kMissingMember);
}

int CItemCollection::getParent(CCatalog** catalog) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *catalog = nullptr;
  handOutMember(m_catalog, catalog);
  return 1;
}

int CItemCollection::getTableName(CXString* name) {
  CInterfacePtr<ICollectionClient> client;
  return checkConsistency(nullptr, nullptr, &client, nullptr) && succeeded(client->getTableName(name));
}

u32 CItemCollection::hashCode() {
  Guard guard(m_lock);
  return 17u * identityOf(m_client) + 13u;
}

int CItemCollection::equals(CItemCollection* other) {
  if (!other) return 0;
  if (other == this) return 1;
  ICollectionClient* client = nullptr;
  {
    Guard guard(other->m_lock);
    client = other->m_client;
  }
  Guard guard(m_lock);
  return client == m_client ? 1 : 0;
}

int CItemCollection::prepareClone(CVelmoraSession** session, CCatalog** catalog, ICollectionClient** copy,
                                  ITableClient** table, int* hostItemID) {
  CInterfacePtr<ICollectionClient> client;
  if (!checkConsistency(session, nullptr, &client, table) || !succeeded(client->clone(copy))) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *hostItemID = m_hostItemID;
  return handOutMember(m_catalog, catalog) ? 1 : uerNoError(kMissingMember);
}

int CItemCollection::clone(CItemCollection** copy) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<ICollectionClient> client;
  CInterfacePtr<ITableClient> table;
  int hostItemID = kNoHostItem;
  return prepareClone(&session, &catalog, &client, &table, &hostItemID) &&
         newObject(session, catalog, client, table, hostItemID, copy);
}
