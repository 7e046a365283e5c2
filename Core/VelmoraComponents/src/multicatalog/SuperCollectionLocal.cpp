// The in-process multi-catalog collection (SuperCollectionLocal.h): the
// object and its interface parts, initialize and close, membership of
// catalogs and the announcements. It relies on the engine's collections
// and multi-catalog sorter, the search preferences (Preferences.h), the
// connection manager's idle source and the options store's preference
// listeners.

#include "multicatalog/SuperCollectionLocal.h"

#include <vector>

#include "CCthLockGuard.h"
#include "CVelmora.h"
#include "ICollectionClient.h"
#include "IConnectionManager.h"
#include "IDatabaseClient.h"
#include "IIDList.h"
#include "IOptionsMgr.h"
#include "IVleDB.h"
#include "ModuleIdentity.h"
#include "Preferences.h"
#include "scSessionContext.h"

namespace {

using tItemsGuard = CCthLockGuard<CCthRecursiveLock>;

// The catalog of every list event: the list spans catalogs.
constexpr int32 kWholeList = -1;

// The process's connection manager as an update source, or null.
CInterfacePtr<IUpdateSource> idleSource() {
  // Callers test the result with a plain if, so a failed query is turned into a definite null
  // instead of whatever the out pointer may hold by then.
  CInterfacePtr<IUpdateSource> source;
  if (!interfaceOf(static_cast<IConnectionManager*>(CVelmora::g_pIConnectionManager), IID_IUpdateSource, &source)) {
    source = nullptr;
  }
  return source;
}

// The process's options store as a listener registry, or null.
CInterfacePtr<INotifyOptionsMgr> preferenceListeners() {
  CInterfacePtr<INotifyOptionsMgr> manager;
  if (!interfaceOf(static_cast<IOptionsMgr*>(CVelmora::g_pIOptionsMgr), IID_INotifyOptionsMgr, &manager)) {
    manager = nullptr;
  }
  return manager;
}

// The same rule for any object: null means it offers no update source. listenTo takes that as a
// failure, while stopListeningTo just has nothing to undo.
CInterfacePtr<IUpdateSource> updateSourceOf(IUnknown* object) {
  CInterfacePtr<IUpdateSource> source;
  if (!interfaceOf(object, IID_IUpdateSource, &source)) source = nullptr;
  return source;
}

}  // namespace

// The vector gets its full size first because the ID list writes straight into its buffer. The
// count must not be negative, since size_t would turn it into a huge size; appendItemsOf returns
// early for anything below 1. After a failure the vector may still hold count zeros, so only the
// result tells whether the IDs can be used.
int CSuperCollectionLocal::recordIDsOf(ICollection* collection, int32 count, std::vector<int32>* ids) {
  CInterfacePtr<IUnsortedIDList> list;
  int got = 0;
  ids->assign(size_t(count), 0);
  if (!succeeded(collection->getIDs(0, count, &list)) || !succeeded(list->getIDs(0, count, ids->data(), &got))) {
    return 0;
  }
  // The list may deliver fewer IDs than asked for. With count 5 and got 3, the two trailing zeros
  // are cut off here, or they would pass for record IDs.
  ids->resize(size_t(got));
  return 1;
}

// One table name serves every member, because addCatalog turns away a collection whose principal
// table has another name. The table pointer is already filled when the query for its field
// properties fails, so callers must go by the result and not by the pointer.
int CSuperCollectionLocal::memberTable(IDatabase* database, ITable** table, IFieldProperties** properties) {
  return succeeded(database->getTable(m_tableName, table)) &&
         (interfaceOf(static_cast<ITable*>(*table), IID_IFieldProperties, properties) ||
          uerNoError(kgdbErrUnavailable));
}

namespace {

// The engine object behind an in-process client, as `iid`.
template <class Interface>
int engineObjectOf(IUnknown* client, const _GUID& iid, Interface** out) {
  // Two steps lead to the engine object: the client is asked for IGetBaseObject, and the object
  // that returns is asked for the wanted interface. A client without IGetBaseObject ends at the
  // first step with 0. For a client of this class, the second object is the part that
  // getSingleObject hands out.
  CInterfacePtr<IGetBaseObject> local;
  CInterfacePtr<IUnknown> base;
  return interfaceOf(client, IID_IGetBaseObject, &local) && succeeded(local->getSingleObject(&base)) &&
         interfaceOf(static_cast<IUnknown*>(base), iid, out);
}

}  // namespace

// The list ends with the 0 entry. Its two sources belong to the two interface IDs that
// registerUpdateInterface and unregisterUpdateInterface let through, so a further source needs an
// entry here and a change to both of those tests.
ORVAN_OFFSETOF_BEGIN
long long CSuperCollectionLocal::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CSuperCollectionLocal, m_closingSource),
                                                         UPDATE_SOURCE_ENTRY(CSuperCollectionLocal, m_collectionSource),
                                                         0};
ORVAN_OFFSETOF_END

ORVAN_IMPLEMENT_CREATABLE(CSuperCollectionLocal, CLSID_CSuperCollectionLocal, "Orvan.gdb.SuperCollectionLocal.1",
                          "Super Collection (Local)")

ORVAN_BEGIN_INTERFACE_MAP(CSuperCollectionLocal, COrvanTarget)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_ISuperCollection, ISuperCollection)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_ISuperCollectionClient, ISuperCollectionClient)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_ICollectionListener, ICollectionListener)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_IItemListener, IItemListener)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_INotifyIdle, INotifyIdle)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_INotifyPrefsChanged, INotifyPrefsChanged)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_IGetBaseObject, IGetBaseObject)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, ISuperCollection)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, ISuperCollectionClient)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, ICollectionListener)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, IItemListener)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, INotifyIdle)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, IUpdateSource)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, INotifyPrefsChanged)
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, IGetBaseObject)

// ---- The interface parts

#define SUPER_COLLECTION_FORWARD(Part, name, parameters, arguments) \
  GDB_FORWARD_PART(CSuperCollectionLocal, Part, name, parameters, arguments)

// The operations both interfaces share, X(name, parameters, arguments).
#define SUPER_COLLECTION_SHARED_OPERATIONS(X)                                                                      \
  X(close, (), ())                                                                                                 \
  X(removeCatalog, (int catalogID), (catalogID))                                                                   \
  X(countItems, (unsigned int* count), (count))                                                                    \
  X(getItemIdentifiers, (unsigned int start, unsigned int count, CStdVector<tItemIdentifier>* identifiers),        \
    (start, count, identifiers))                                                                                   \
  X(setFreesorted, (), ())                                                                                         \
  X(setSortDirection, (int direction), (direction))                                                                \
  X(setSorting, (const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress), (fields, progress))         \
  X(getSorting, (int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields), (mode, direction, fields))  \
  X(find, (const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine), (queries, combine))                    \
  X(findAll, (), ())                                                                                               \
  X(moveItem, (unsigned int from, unsigned int to), (from, to))                                                    \
  X(addItem, (int catalogID, int itemID, unsigned int* position), (catalogID, itemID, position))                   \
  X(addItems, (CStdVector<tItemIdentifier> & identifiers, IProgress * progress), (identifiers, progress))          \
  X(removeItem, (int catalogID, int itemID, int* position), (catalogID, itemID, position))                         \
  X(removeItems, (const CStdVector<tItemIdentifier>& identifiers), (identifiers))                                  \
  X(getItemFieldValues, (CStdVector<tItemIdentifier> * identifiers, const CStdSet<_GUID>& fields, IPack** values), \
    (identifiers, fields, values))                                                                                 \
  X(getItemFieldsWithStatistics,                                                                                   \
    (const CStdSet<_GUID>& fields, const CXString& locale, CStdPtrVector<IPack*>* results),                        \
    (fields, locale, results))                                                                                     \
  X(getItemFieldStatistics, (IPack * request, CStdPtrVector<IPack*> * results), (request, results))                \
  X(getDailyStatistics, (const _GUID& field, unsigned int start, unsigned int* counts, unsigned int dayCount),     \
    (field, start, counts, dayCount))

#define SUPER_COLLECTION_FORWARD_ENGINE(name, parameters, arguments) \
  SUPER_COLLECTION_FORWARD(ISuperCollection, name, parameters, arguments)
#define SUPER_COLLECTION_FORWARD_CLIENT(name, parameters, arguments) \
  SUPER_COLLECTION_FORWARD(ISuperCollectionClient, name, parameters, arguments)

SUPER_COLLECTION_SHARED_OPERATIONS(SUPER_COLLECTION_FORWARD_ENGINE)
SUPER_COLLECTION_SHARED_OPERATIONS(SUPER_COLLECTION_FORWARD_CLIENT)

SUPER_COLLECTION_FORWARD_ENGINE(addCatalog, (IDatabase * database, ICollection* collection), (database, collection))
SUPER_COLLECTION_FORWARD_ENGINE(cloneItemIDs, (ISuperCollection * source), (source))
SUPER_COLLECTION_FORWARD_CLIENT(addCatalog, (IDatabaseClient * database, ICollectionClient* collection),
                                (database, collection))
SUPER_COLLECTION_FORWARD_CLIENT(setSorting, (const _GUID& field, IProgress* progress), (field, progress))
SUPER_COLLECTION_FORWARD_CLIENT(getSorting, (int* mode, _GUID* field, int* direction), (mode, field, direction))
SUPER_COLLECTION_FORWARD_CLIENT(save, (const CXString& name, int serverSet, unsigned int flags, IPack** setPack),
                                (name, serverSet, flags, setPack))
SUPER_COLLECTION_FORWARD_CLIENT(load, (const CXString& name), (name))
SUPER_COLLECTION_FORWARD_CLIENT(cloneItemIDs, (ISuperCollectionClient * source), (source))
SUPER_COLLECTION_FORWARD_CLIENT(find,
                                (const CXString& sourceTable, const CStdVector<tItemIdentifier>& sourceItems,
                                 const CXString& recordFilterName, const CStdPtrMap<int, IQuery*>& queries),
                                (sourceTable, sourceItems, recordFilterName, queries))

GDB_FORWARD_PART(CSuperCollectionLocal, IClosingListener, hasClosed, (long long source, int32 catalogID),
                 (source, catalogID))
GDB_FORWARD_PART(CSuperCollectionLocal, INotifyIdle, doIdle, (int* busy), (busy))
GDB_FORWARD_PART(CSuperCollectionLocal, INotifyPrefsChanged, preferencesChanged,
                 (const CXString& changedPath, const CXString& listenerPath), (changedPath, listenerPath))
GDB_FORWARD_PART(CSuperCollectionLocal, IGetBaseObject, getSingleObject, (IUnknown * *object), (object))
GDB_FORWARD_PART(CSuperCollectionLocal, IUpdateSource, registerUpdateInterface, (const _GUID& iid, IUnknown* listener),
                 (iid, listener))
GDB_FORWARD_PART(CSuperCollectionLocal, IUpdateSource, unregisterUpdateInterface,
                 (const _GUID& iid, IUnknown* listener), (iid, listener))

GDB_FORWARD_PART(CSuperCollectionLocal, IItemListener, itemAdded,
                 (long long, int32 catalogID, int32 recordID, int32 position, CItemListenerRecordProvider* records),
                 (catalogID, recordID, position, records))
GDB_FORWARD_PART(CSuperCollectionLocal, IItemListener, itemUpdated,
                 (long long, int32 catalogID, int32 recordID, int32 oldPosition, int32 newPosition,
                  CItemListenerRecordProvider* records, const CStdSet<_GUID>& changedFields),
                 (catalogID, recordID, oldPosition, newPosition, records, changedFields))
GDB_FORWARD_PART(CSuperCollectionLocal, IItemListener, itemDeleted,
                 (long long, int32 catalogID, int32 recordID, int32 position, CItemListenerRecordProvider* records),
                 (catalogID, recordID, position, records))
GDB_FORWARD_PART(CSuperCollectionLocal, ICollectionListener, collectionContentChanged,
                 (long long, int32 catalogID, int32), (catalogID))

// The member collections' item events come through their item listener
// part, with the records; their sorting is the list's own business.
tResultCode CSuperCollectionLocal::XICollectionListener::collectionItemAdded(long long, int32, int32, int32) {
  // Success without work, so that the member sees its event as handled. Of the events in this
  // listener part, collectionContentChanged is the one passed on to the object.
  return kcomSuccess;
}
tResultCode CSuperCollectionLocal::XICollectionListener::collectionItemUpdated(long long, int32, int32, int32, int32,
                                                                               int32, const CStdSet<_GUID>&) {
  return kcomSuccess;
}
tResultCode CSuperCollectionLocal::XICollectionListener::collectionItemDeleted(long long, int32, int32, int32) {
  return kcomSuccess;
}
tResultCode CSuperCollectionLocal::XICollectionListener::collectionSortingChanged(
    long long, int32, int32, int32, const CStdVector<tSortFieldDescriptor>&) {
  return kcomSuccess;
}
// Membership of this list changes through addCatalog, removeCatalog and close, not through what a
// member reports about its own catalogs.
tResultCode CSuperCollectionLocal::XICollectionListener::collectionCatalogAdded(long long, int32) {
  return kcomSuccess;
}
tResultCode CSuperCollectionLocal::XICollectionListener::collectionCatalogRemoved(long long, int32) {
  return kcomSuccess;
}

// ---- Life

CSuperCollectionLocal::CSuperCollectionLocal() { increaseModuleUsage(__FILE__, __LINE__); }

// An owner may have called close already. The second call finds m_closing set and skips the
// members, but it still unregisters from the two services and announces the closing again. The
// module count drops last, so the module counts as in use during the teardown.
CSuperCollectionLocal::~CSuperCollectionLocal() {
  close();
  decreaseModuleUsage(__FILE__, __LINE__);
}

// The four out pointers are handed on as they are, and preferencesChanged passes null for all of
// them because it wants just the two members refreshed. If the read fails, m_keepSorted and
// m_sortLimit keep their old values.
int CSuperCollectionLocal::readSearchPreferences(CXString* path, int* sortAfterOpen, _GUID* sortField,
                                                 int* sortDescending) {
  int keepSorted = 1;
  unsigned int limit = kNoResortBarrier;
  if (!getApplicationSearchPreferences(m_tableName, path, sortAfterOpen, sortField, sortDescending, &keepSorted,
                                       &limit)) {
    return 0;
  }
  // The lock is taken after the preferences have been read, so this method does not hold it during
  // the call into the options store. Both members are then set together under it.
  CCthLockGuard<CCthRecursiveLock> state(m_stateLock);
  if (!state.locked()) return 0;
  m_keepSorted = keepSorted;
  m_sortLimit = limit;
  return 1;
}

// Without an options store, or for a caller without a user ID (a server's
// administrator when the server keeps no users), there are no search
// preferences to read: the presets stand.
int CSuperCollectionLocal::hasSearchPreferences() {
  // The store is tested first, so no user ID is looked up without one. A missing user ID is an
  // ordinary answer here and not an error to report, hence the silent scope around the lookup.
  CXString user;
  CuerSilentScope silent;
  return CVelmora::g_pIOptionsMgr && scGetUserUID(nullptr, &user);
}

// The table name has to be set first, because reading the preferences depends on it. The listeners
// are registered last, so the early returns with 0 leave nothing registered.
int CSuperCollectionLocal::initialize(const CXString& tableName) {
  m_tableName = tableName;
  CXString path;
  int sortAfterOpen = 0, descending = 0;
  _GUID field = NULL_GUID;
  // Only a failed read of existing preferences fails the call. Where there are none to read,
  // sortAfterOpen stays 0, the sort block is skipped and the listeners are still registered.
  if (hasSearchPreferences() && !readSearchPreferences(&path, &sortAfterOpen, &field, &descending)) return 0;
  if (sortAfterOpen) {
    setModes(1);
    if (!m_sortFields.add({field, descending})) return 0;
  }
  // A process without a connection manager or an options store just gets no idle calls or
  // preference changes; initialize succeeds all the same.
  if (CInterfacePtr<IUpdateSource> idle = idleSource()) idle->registerUpdateInterface(IID_INotifyIdle, &m_xINotifyIdle);
  // The listener is registered under the path that the preference read filled in, which is why
  // this step follows that read.
  if (CInterfacePtr<INotifyOptionsMgr> options = preferenceListeners()) {
    options->addPreferencesChangeListener(path, &m_xINotifyPrefsChanged);
  }
  return 1;
}

// Both settings are read again whichever path changed. A failed read is not passed on to the
// notifier: the call returns 1 and the earlier settings stay in force. The list is not sorted
// again at this point.
int CSuperCollectionLocal::preferencesChanged(const CXString&, const CXString&) {
  readSearchPreferences(nullptr, nullptr, nullptr, nullptr);
  return 1;
}

int CSuperCollectionLocal::close() {
  // The idle and preference registrations go first, before m_stateLock is taken, so that this
  // method does not call into either service while holding the lock.
  if (CInterfacePtr<IUpdateSource> idle = idleSource())
    idle->unregisterUpdateInterface(IID_INotifyIdle, &m_xINotifyIdle);
  if (CInterfacePtr<INotifyOptionsMgr> options = preferenceListeners()) {
    options->removeAllPreferencesChangeListenerEntries(&m_xINotifyPrefsChanged);
  }
  CCthLockGuard<CCthRecursiveLock> state(m_stateLock);
  int result = state.locked();
  if (result && !m_closing) {
    m_filterOwner = 0;
    // The flag is set before any member is detached. A hasClosed that arrives from here on returns
    // at once instead of removing entries from m_catalogs during the walk below.
    m_closing = 1;
    // Every member is detached even when the sorter refuses one, so that
    // no collection keeps this object as its listener.
    eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
      // The call to detach stands on the left of && on purpose. Were result on the left, the first
      // refusal would short-circuit the rest. With sorter answers 1, 0, 1 the result runs 1, 0, 0,
      // and all three members are detached.
      result = detach(catalogID, entry) && result;
      return 1;
    });
    // The map is emptied after the walk, since the walk works on its entries. The items lock is
    // taken inside the state lock, the same order as in addCatalog and removeCatalog; the reverse
    // order elsewhere could deadlock.
    m_catalogs.clear();
    tItemsGuard items(m_itemsLock);
    m_items.clear();
    // The sorter goes last, because detach needs it to take each collection out.
    m_sorter = nullptr;
  }
  // Listeners are told after the unlock, so that one which calls back from another thread does not
  // wait on a lock held here.
  state.unlock();
  notifyHasClosed();
  return result;
}

// This runs when a member collection closes by itself. The result of removeCatalog is ignored: the
// catalog may have left between the unlock and that call, and then there is nothing more to do.
int CSuperCollectionLocal::hasClosed(long long, int catalogID) {
  CCthLockGuard<CCthRecursiveLock> state(m_stateLock);
  // A collection closed by close() itself changes nothing.
  if (!state.locked() || m_closing) return 1;
  // The lock is recursive, so removeCatalog could take it again while it is held here. Its own
  // unlock would then not free the lock, and its announcement would go out with the lock still
  // held.
  state.unlock();
  removeCatalog(catalogID);
  return 1;
}

// The caller receives a counted reference and has to release it. The part handed out is the engine
// interface, which is how the client overloads of addCatalog and cloneItemIDs reach the object
// behind a client.
int CSuperCollectionLocal::getSingleObject(IUnknown** object) {
  *object = &m_xISuperCollection;
  (*object)->AddRef();
  return 1;
}

// Any other interface ID gives 0 before the source list is looked at.
int CSuperCollectionLocal::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return (iid == IID_ICollectionListener || iid == IID_IClosingListener) &&
         CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CSuperCollectionLocal::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return (iid == IID_ICollectionListener || iid == IID_IClosingListener) &&
         CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

// ---- Membership

int CSuperCollectionLocal::listenTo(ICollection* collection) {
  // The chain stops at the first refusal and leaves earlier registrations in place. If the item
  // listener is refused, the collection listener is still registered, and it is up to the caller
  // to clean up; addCatalog does so through undoAdd.
  CInterfacePtr<IUpdateSource> source = updateSourceOf(collection);
  return source && succeeded(source->registerUpdateInterface(IID_ICollectionListener, &m_xICollectionListener)) &&
         succeeded(source->registerUpdateInterface(IID_IItemListener, &m_xIItemListener)) &&
         succeeded(source->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener));
}

// All three are unregistered without a look at the results, so the method also serves after a
// listenTo that got only part of the way or was never reached.
void CSuperCollectionLocal::stopListeningTo(ICollection* collection) {
  if (CInterfacePtr<IUpdateSource> source = updateSourceOf(collection)) {
    source->unregisterUpdateInterface(IID_ICollectionListener, &m_xICollectionListener);
    source->unregisterUpdateInterface(IID_IItemListener, &m_xIItemListener);
    source->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener);
  }
}

// An empty collection is a success with 0 added, which addCatalog uses to skip the content
// announcement. The out count is raised only once the items are in the list, so a failure always
// leaves it at 0.
int CSuperCollectionLocal::appendItemsOf(int catalogID, ICollection* collection, int inFront, unsigned* added) {
  *added = 0;
  int32 count = 0;
  if (!succeeded(collection->getCount(&count))) return 0;
  if (count < 1) return 1;
  std::vector<int32> ids;
  if (!recordIDsOf(collection, count, &ids)) return 0;
  // The identifiers are put together in a separate vector first. The items lock is then held just
  // for the insertion, and a failure before that leaves m_items untouched.
  CStdVector<tItemIdentifier> arrived;
  if (!arrived.ensureCapacity(unsigned(ids.size()))) return 0;
  for (const int32 recordID : ids) {
    if (!arrived.add({catalogID, recordID})) return 0;
  }
  // Records 1, 2, 3 going in front become 3, 2, 1 and are inserted at index 0, ahead of what is
  // there. Otherwise they keep their order and go in at the end, at index 10 for a list of 10.
  if (inFront && !arrived.reverse()) return 0;
  tItemsGuard items(m_itemsLock);
  if (!items.locked() || !m_items.addAll(inFront ? 0 : m_items.size(), arrived, 0, arrived.size())) return 0;
  *added = arrived.size();
  return 1;
}

// The result is the number of items left, not the number removed: a list of 10 with 4 items of
// this catalog gives 6. removeCatalog announces that number as the new size.
unsigned CSuperCollectionLocal::removeItemsOf(int catalogID) {
  tItemsGuard items(m_itemsLock);
  // The predicate captures nothing, so the catalog ID reaches it through the context pointer. The
  // address of the parameter is good enough, as it is needed only during this call.
  m_items.removeAll(
      [](void* context, const tItemIdentifier& item) { return item.catalogID == *static_cast<int*>(context); },
      &catalogID);
  return m_items.size();
}

// The state lock covers the whole change, from the checks to the last step. Up to the point where
// the catalog is put into the map a failure simply returns; after that, a failure has to go
// through undoAdd.
int CSuperCollectionLocal::addCatalog(IDatabase* database, ICollection* collection) {
  if (!database || !collection) return uerNoError(kgdbErrInvalidArgument);
  CCthLockGuard<CCthRecursiveLock> state(m_stateLock);
  if (!state.locked()) return 0;
  // The sorter is created from the engine of the first database offered and then serves all later
  // members until close releases it.
  if (!m_sorter) {
    CInterfacePtr<IVleDB> engine;
    if (!interfaceOf(database, IID_IVleDB, &engine) || !succeeded(engine->createMultiSorter(&m_sorter))) return 0;
  }
  CXString table;
  if (!succeeded(collection->getPrincipalTableName(&table))) return 0;
  // The items are bare catalog and record IDs without a table, so they make sense only if every
  // member lists records of the same table.
  if (!table.equals(m_tableName, kStringCompareExact)) return uerNoError(kgdbErrInvalidArgument);
  int catalogID = 0;
  // A catalog can be a member only once, because its ID is the key of the map. A second collection
  // of the same catalog is refused here, before anything has changed.
  if (!succeeded(database->getID(&catalogID)) || m_catalogs.contains(catalogID)) return 0;
  CCollectionEntry entry(collection, database);
  if (!m_catalogs.put(catalogID, entry)) return 0;

  // If resetSorting fails, the collection is never offered to the sorter. The flag records this,
  // so that undoAdd does not ask the sorter to remove something it was not given.
  const int sorterHasIt = m_sorter->resetSorting() && m_sorter->addCollection(catalogID, collection, nullptr);
  // A descending free-sorted list shows a catalog's items reversed in
  // front, where a rebuild in catalog order would put them.
  const int inFront = (m_requestedMode == 2 || !m_keepSorted) && m_freeDirection == 1;
  // Both modes are saved before the sorting is updated and put back after a failure, so a refused
  // catalog does not leave the list in another mode.
  const int requestedMode = m_requestedMode, sortMode = m_sortMode;
  unsigned added = 0;
  int changed = 0, mode = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  // The order matters: the items must be in the list before its sorting is updated, and listening
  // starts last, when the list already holds the items that the member's events may refer to.
  if (!sorterHasIt || !appendItemsOf(catalogID, collection, inFront, &added) ||
      !updateSorting_locked(0, &changed, &mode, &direction, &fields) || !listenTo(collection)) {
    undoAdd(catalogID, entry, sorterHasIt);
    m_requestedMode = requestedMode;
    m_sortMode = sortMode;
    return 0;
  }
  // Listeners get the size of the whole list, not the number that arrived: 5 items added to a list
  // of 10 are announced as 15. It is read before the unlock, so it fits the state this call
  // produced.
  unsigned count = 0;
  if (added) countItems(&count);
  state.unlock();
  if (added) notifyCollectionContentChanged(count);
  if (changed) notifyCollectionSortingChanged(mode, direction, fields);
  return 1;
}

// This expects m_stateLock to be held, as it is in addCatalog. Each step copes with work that was
// not done: removing items that never arrived matches nothing, and the sorter is asked only if it
// took the collection.
void CSuperCollectionLocal::undoAdd(int catalogID, CCollectionEntry& entry, int sorterHasIt) {
  // The call returns the mode in force until now, and the last line puts it back, so the cleanup
  // does not change the mode for the caller.
  const int mode = uerSetMode_func(2, __FILE__, __LINE__);
  if (sorterHasIt) m_sorter->removeCollection(catalogID, entry.collection());
  stopListeningTo(entry.collection());
  removeItemsOf(catalogID);
  m_catalogs.remove(catalogID, nullptr);
  uerSetMode_func(mode, __FILE__, __LINE__);
}

// Members are engine objects whichever interface they come through. If either client has no engine
// object in this process, the call fails as an invalid argument before the list is touched.
int CSuperCollectionLocal::addCatalog(IDatabaseClient* database, ICollectionClient* collection) {
  CInterfacePtr<IDatabase> engineDatabase;
  CInterfacePtr<ICollection> engineCollection;
  if (!engineObjectOf(database, IID_IDatabase, &engineDatabase) ||
      !engineObjectOf(collection, IID_ICollection, &engineCollection)) {
    return uerNoError(kgdbErrInvalidArgument);
  }
  return addCatalog(engineDatabase, engineCollection);
}

int CSuperCollectionLocal::cloneItemIDs(ISuperCollectionClient* source) {
  CInterfacePtr<ISuperCollection> engineSource;
  if (!engineObjectOf(source, IID_ISuperCollection, &engineSource)) return uerNoError(kgdbErrInvalidArgument);
  // The cast picks the overload that takes the engine interface.
  return cloneItemIDs(static_cast<ISuperCollection*>(engineSource));
}

// The entry is closed last because both steps before it still need its collection. Without a
// sorter there is nothing to drop, and that counts as success. The catalog map and the items are
// left to the caller.
int CSuperCollectionLocal::detach(int catalogID, CCollectionEntry& entry) {
  const int dropped = !m_sorter || m_sorter->removeCollection(catalogID, entry.collection());
  stopListeningTo(entry.collection());
  entry.close();
  return dropped;
}

// The entry is moved out of the map into a local one, so detach can still use it once the catalog
// is no longer a member. An unknown catalog gives 0 with no announcement.
int CSuperCollectionLocal::removeCatalog(int catalogID) {
  CCthLockGuard<CCthRecursiveLock> state(m_stateLock);
  CCollectionEntry entry;
  if (!state.locked() || !m_catalogs.remove(catalogID, &entry)) return 0;
  // The catalog leaves even when the sorter refuses to drop it.
  const int dropped = detach(catalogID, entry);
  const unsigned count = removeItemsOf(catalogID);
  state.unlock();
  // This goes out even if the catalog had no items, unlike in addCatalog, and after the unlock, so
  // listeners are not called under the lock taken here.
  notifyCollectionContentChanged(count);
  return dropped;
}

// ---- Announcements

void CSuperCollectionLocal::notifyCollectionItemAdded(int catalogID, int recordID, int index) {
  m_collectionSource.notifyCollectionItemAdded(this, catalogID, recordID, index);
}

// Nothing is worked out here: the caller has to supply both positions and whether the item moved.
void CSuperCollectionLocal::notifyCollectionItemUpdated(int catalogID, int recordID, int oldIndex, int newIndex,
                                                        int moved, const CStdSet<_GUID>& fields) {
  m_collectionSource.notifyCollectionItemUpdated(this, catalogID, recordID, oldIndex, newIndex, moved, fields);
}

void CSuperCollectionLocal::notifyCollectionItemDeleted(int catalogID, int recordID, int index) {
  m_collectionSource.notifyCollectionItemDeleted(this, catalogID, recordID, index);
}

// The count is the new size of the whole list, as both addCatalog and removeCatalog pass it, and
// not a difference.
void CSuperCollectionLocal::notifyCollectionContentChanged(unsigned int count) {
  m_collectionSource.notifyCollectionContentChanged(this, kWholeList, int32(count));
}

void CSuperCollectionLocal::notifyCollectionSortingChanged(int mode, int direction,
                                                           const CStdVector<tSortFieldDescriptor>& fields) {
  m_collectionSource.notifyCollectionSortingChanged(this, kWholeList, mode, direction, fields);
}

// Listeners receive -1 as the catalog ID, since it is the list itself that has closed and not one
// of its members.
void CSuperCollectionLocal::notifyHasClosed() { m_closingSource.notifyHasClosed(this, kWholeList); }
