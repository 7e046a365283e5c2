// The multi-catalog collection (CMultiItemCollection.h): creation over the
// component, identity, the member catalogs, cloning and the lifecycle.

#include "CMultiItemCollection.h"

#include <cstdint>
#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CServer.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "session/HeldReference.h"
#include "session/LiveObjects.h"
#include "ICollectionClient.h"
#include "IDatabaseClient.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The component's sorting modes; a clone takes an unknown mode (0) as free.
constexpr int kSortedByFields = 1;

u32 identityOf(const void* object) { return u32(reinterpret_cast<uintptr_t>(object)); }

template <class T>
void letGo(T* object) {
  if (object) object->Release();
}

CLiveObjects<CMultiItemCollection>& liveCollections() {
  static auto* const live = new CLiveObjects<CMultiItemCollection>;  // outlives every static collection
  return *live;
}

}  // namespace

CMultiItemCollection::CMultiItemCollection() : CObjectHeap("MultiItemCollection") { liveCollections().enter(this); }

CMultiItemCollection::CMultiItemCollection(const char* heapType) : CObjectHeap(heapType) {
  liveCollections().enter(this);
}

CMultiItemCollection::~CMultiItemCollection() {
  liveCollections().leave(this);
  CMultiItemCollection::reset();
  clearIDCache();
  letGo(m_server);
  letGo(m_session);
}

int CMultiItemCollection::getLiveCollection(long long address, CMultiItemCollection** out) {
  return liveCollections().take(address, out);
}

int CMultiItemCollection::newObject(CVelmoraSession* session, CServer* server, const CXString& table,
                                    ISuperCollectionClient* client, CMultiItemCollection** collection) {
  return handOutInitialized(new (std::nothrow) CMultiItemCollection, session, server, table, client, collection);
}

int CMultiItemCollection::newObject(const CXString& table, ISuperCollectionClient* client,
                                    CMultiItemCollection** collection) {
  CInterfacePtr<CVelmoraSession> session;
  return CVelmoraSession::getLocalVelmoraSession(&session) && newObject(session, nullptr, table, client, collection);
}

int CMultiItemCollection::initialized(CMultiItemCollection* made, CVelmoraSession* session, CServer* server,
                                      const CXString& table, ISuperCollectionClient* client) {
  if (!made) return uerNoError(kOutOfMemory);
  if (made->initialize(session, server, table, client)) return 1;
  made->reset();
  made->Release();
  return 0;
}

int CMultiItemCollection::initialize(CVelmoraSession* session, CServer* server, const CXString& table,
                                     ISuperCollectionClient* client) {
  if (!session || !client) return uerNoError(kMissingMember);
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    session->AddRef();
    m_session = session;
    if (server) server->AddRef();
    m_server = server;
    m_tableName = table;
    m_client = client;
  }
  CClosingListener::initialize(this);
  CCollectionListener::initialize(this);
  return CClosingListener::registerTo(static_cast<IUnknown*>(client)) &&
         CCollectionListener::registerTo(static_cast<IUnknown*>(client));
}

void CMultiItemCollection::stopListening() {
  CCollectionListener::unregisterAll();
  CClosingListener::unregisterAll();
}

// ---- Lifecycle

// Each member leaves as removeItemCollection makes it leave, with its
// event, before its collection is closed.
void CMultiItemCollection::reset() {
  Guard guard(m_lock);
  if (!guard.locked()) return;
  stopListening();
  CStdVector<int> ids;
  CStdPtrVector<CItemCollection*> members;
  if (membersInOrder(&ids, &members)) {
    for (unsigned position = 0; position < ids.size(); ++position) {
      int id = 0;
      CInterfacePtr<CItemCollection> member;
      if (!ids.get(position, &id) || !members.get(position, &member) || !removeItemCollection(id) ||
          !member->close())
        break;
    }
  }
  m_catalogs.clear();
  clearIDCache();
  if (m_client) {
    CuerSilentScope silent;
    m_client->close();
  }
  m_client = nullptr;
}

void CMultiItemCollection::clearChildren() {
  Guard guard(m_lock);
  stopListening();
}

int CMultiItemCollection::close() {
  reset();
  return 1;
}

// ---- Members and identity

int CMultiItemCollection::checkConsistency(CVelmoraSession** session, ISuperCollectionClient** client) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  const bool complete =
      handOutMember(m_session, session) && handOutMember(static_cast<ISuperCollectionClient*>(m_client), client);
  return complete ? 1 : uerNoError(kMissingMember);
}

int CMultiItemCollection::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session, nullptr); }

int CMultiItemCollection::getParent(CServer** server) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *server = nullptr;
  handOutMember(m_server, server);
  return 1;
}

int CMultiItemCollection::getTableName(CXString* name) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *name = m_tableName;
  return 1;
}

u32 CMultiItemCollection::hashCode() {
  Guard guard(m_lock);
  return 17u * identityOf(m_client) + 13u;
}

int CMultiItemCollection::equals(CMultiItemCollection* other) {
  if (!other) return 0;
  if (other == this) return 1;
  ISuperCollectionClient* client = nullptr;
  {
    Guard guard(other->m_lock);
    client = other->m_client;
  }
  Guard guard(m_lock);
  return client == m_client ? 1 : 0;
}

int CMultiItemCollection::getCatalogIDs(CStdSet<int>* ids) {
  ids->clear();
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  for (unsigned position = 0; position < m_catalogs.size(); ++position) {
    int id = 0;
    if (!m_catalogs.getKey(position, &id) || !ids->add(id)) return 0;
  }
  return 1;
}

int CMultiItemCollection::getCatalogIDsInOrder(CStdVector<int>* ids) {
  CStdPtrVector<CItemCollection*> members;
  return membersInOrder(ids, &members);
}

int CMultiItemCollection::membersInOrder(CStdVector<int>* ids, CStdPtrVector<CItemCollection*>* collections) {
  ids->clear();
  collections->clear();
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  for (unsigned position = 0; position < m_catalogs.size(); ++position) {
    int id = 0;
    CInterfacePtr<CItemCollection> collection;
    if (!m_catalogs.getKeyValue(position, &id, &collection) || !ids->add(id) || !collections->add(collection))
      return 0;
  }
  return 1;
}

int CMultiItemCollection::getItemCollection(int catalogID, CItemCollection** collection) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  return m_catalogs.get(catalogID, collection) ? 1 : uerNoError(kNotAllowed);
}

// ---- Member catalogs

int CMultiItemCollection::addItemCollection(CItemCollection* collection) {
  CInterfacePtr<ISuperCollectionClient> client;
  if (!checkConsistency(nullptr, &client)) return 0;
  CXString table;
  if (dynamic_cast<CAllCategoriesItemCollection*>(collection) || !collection->getTableName(&table) ||
      !table.equals(m_tableName, kStringCompareExact))
    return uerNoError(kNotAllowed);
  CInterfacePtr<CCatalog> catalog;
  int catalogID = 0;
  if (!collection->getCatalog(&catalog) || !catalog->getID(&catalogID)) return 0;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    if (m_catalogs.contains(catalogID)) return uerNoError(kCatalogAlreadyMember);
    CInterfacePtr<IDatabaseClient> database;
    CInterfacePtr<ICollectionClient> share;
    if (!catalog->checkConsistency(nullptr, &database) ||
        !collection->checkConsistency(nullptr, nullptr, &share, nullptr) ||
        !succeeded(client->addCatalog(database, share)) ||
        !CClosingListener::registerTo(static_cast<CUpdateSourceBase*>(collection)) ||
        !m_catalogs.put(catalogID, collection))
      return 0;
  }
  clearIDCache();
  fireCatalogAdded(catalogID);
  return 1;
}

int CMultiItemCollection::removeItemCollection(int catalogID) {
  const int removed = dropMember(catalogID);
  fireCatalogRemoved(catalogID);
  return removed;
}

// The component's answer does not matter: the catalog has left this
// collection whatever it says.
int CMultiItemCollection::dropMember(int catalogID) {
  CInterfacePtr<ISuperCollectionClient> client;
  CInterfacePtr<CItemCollection> member;
  if (!checkConsistency(nullptr, &client)) return 0;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    CItemCollection* taken = nullptr;
    if (!m_catalogs.remove(catalogID, &taken)) return uerNoError(kNotAllowed);
    member = taken;
    taken->Release();
    CClosingListener::unregisterFrom(static_cast<CUpdateSourceBase*>(member));
    CuerSilentScope silent;
    client->removeCatalog(catalogID);
  }
  clearIDCache();
  return 1;
}

// ---- Cloning

int CMultiItemCollection::clone(int empty, CMultiItemCollection** copy) {
  CInterfacePtr<ISuperCollectionClient> client;
  CInterfacePtr<CMultiItemCollection> made;
  if (!checkConsistency(nullptr, &client)) return 0;
  Guard guard(m_lock);
  if (!guard.locked() || !newCollectionLikeThis(&made) || !fillClone(client, empty, made)) return 0;
  *copy = made.detach();
  return 1;
}

// The server or the local catalogs make the typed collection of the table.
int CMultiItemCollection::newCollectionLikeThis(CMultiItemCollection** copy) {
  if (m_server) return m_server->newMultiItemCollection(m_tableName, copy);
  CLocalCatalogs* const local = CLocalCatalogs::getInstance();
  return local && local->createMultiItemCollection(m_tableName, copy);
}

int CMultiItemCollection::fillClone(ISuperCollectionClient* client, int empty, CMultiItemCollection* copy) {
  int mode = 0;
  int direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  if (!succeeded(client->getSorting(&mode, &direction, &fields))) return 0;
  const bool freeOrder = mode != kSortedByFields;
  if (freeOrder && !copy->setFreesorted()) return 0;
  CStdVector<int> ids;
  CStdPtrVector<CItemCollection*> members;
  if (!membersInOrder(&ids, &members)) return 0;
  for (unsigned position = 0; position < members.size(); ++position) {
    CInterfacePtr<CItemCollection> member;
    CInterfacePtr<CCatalog> catalog;
    CInterfacePtr<CItemCollection> share;
    const int made = members.get(position, &member) &&
                     (empty ? member->getCatalog(&catalog) && catalog->newItemCollection(m_tableName, 0, &share)
                            : member->clone(&share));
    if (!made || !copy->addItemCollection(share)) return 0;
  }
  if (!freeOrder) return copy->setSorting(fields, nullptr);
  if (empty) return 1;
  CInterfacePtr<ISuperCollectionClient> copyClient;
  return copy->checkConsistency(nullptr, &copyClient) && succeeded(copyClient->cloneItemIDs(client));
}
