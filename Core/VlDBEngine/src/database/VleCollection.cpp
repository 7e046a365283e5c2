// The engine's collection (VleCollection.h): construction, initialisation,
// the locks, the table and the catalog, the search preferences, closing and
// cloning. Its records are in VleCollectionRecords.cpp, its order in
// VleCollectionOrder.cpp and VleCollectionRecordOrder.cpp, its field
// statistics in VleCollectionStatistics.cpp.

#include "database/VleCollection.h"

#include "CVelmora.h"
#include "ModuleIdentity.h"
#include "Preferences.h"
#include "common/QueryPart.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "uerErrors.h"

// Builds a collection by searching a query into an ID list on the temporary file, guards it with
// the paired locks, and takes it down when it or its table closes. A collection gets its content
// either from initialize, which runs the search, or from clone, which copies another collection's
// state under that collection's write lock. Both register at the table and the catalog only after
// the lock is released. Steps are chained with &&, so a failure skips the later ones, while
// unlocks stand first in their chains and therefore still run.
ORVAN_BEGIN_INTERFACE_MAP(CVleCollection, CCommonCollection)
ORVAN_INTERFACE_PART(CVleCollection, IID_ICollectionStatistics, ICollectionStatistics)
ORVAN_INTERFACE_PART(CVleCollection, IID_INotifyPrefsChanged, INotifyPrefsChanged)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CVleCollection, INotifyPrefsChanged)

namespace {

constexpr const char* kCategoriesTable = "Categories";

// The process's options store as a listener registry, when it is one.
int notifyOptionsManager(INotifyOptionsMgr** manager) {
  IOptionsMgr* const options = CVelmora::g_pIOptionsMgr;
  *manager = nullptr;
  // A call that succeeds but hands out no pointer counts as having no registry.
  return options && !comFailed(options->QueryInterface(IID_INotifyOptionsMgr, reinterpret_cast<void**>(manager))) &&
         *manager;
}

}  // namespace

CVleCollection::CVleCollection(tByteOrderState byteOrder) : m_byteOrder(byteOrder) {
  // Balanced by the destructor, so the module counts as in use for as long as a collection exists.
  increaseModuleUsage(__FILE__, __LINE__);
}

CVleCollection::~CVleCollection() { decreaseModuleUsage(__FILE__, __LINE__); }

void CVleCollection::OnFinalRelease() {
  m_recordIDs = nullptr;
  m_table = nullptr;
  CCommonCollection::OnFinalRelease();
}

int CVleCollection::databasePart(const _GUID& iid, void* part) {
  void** const out = static_cast<void**>(part);
  *out = nullptr;
  // No database, a failed query and a success that returns null all end in the same
  // kdbeErrNoInterface.
  return (m_database && ok(m_database->ExternalQueryInterface(iid, out)) && *out) || uerNoError(kdbeErrNoInterface);
}

// ---- Initialisation

int CVleCollection::initialize(ITable* table, IQuery* query, IQuery* liveQuery, IQuery* viewPermissionQuery,
                               ITempFile* tempFile, CVleDatabaseObject* database) {
  // The members are stored before the arguments are checked, because the lock taken below works on
  // m_tempFile and m_database themselves.
  m_liveQuery = liveQuery;
  m_viewPermissionQuery = viewPermissionQuery;
  m_tempFile = tempFile;
  m_database = database;
  if (!tempFile || !database || !table) return uerNoError(kdbeErrBadArgument);
  if (!writeLock()) return 0;
  CInterfacePtr<ITablePrivate> privatePart;
  CInterfacePtr<ITableBrowsingPrivate> browsing;
  CInterfacePtr<IUpdateSource> tableSource;
  // The write lock is already held here, hence the _alreadyLocked calls from this point to the
  // unlock.
  int done = m_database->getID(&m_catalogID) && queryPart(table, IID_ITableBrowsing, &m_table) &&
             tablePrivate(&privatePart) && ok(privatePart->getName_alreadyLocked(&m_tableName));
  m_isCategoryCollection = done && m_tableName == CXString(kCategoriesTable);
  done = done && ok(tempFile->createIDListFile(&m_recordIDs)) && tableBrowsingPrivate(&browsing) &&
         ok(browsing->search_alreadyLocked(query, m_recordIDs));
  tQueryType special{};
  // A null query is searched like any other but never counts as holding all records, and neither
  // does a collection with user filters.
  m_holdsAll = done && query && ok(query->getSpecial(&special)) && special == 1 && m_userFilters.isEmpty();
  done = done && preselectRecords(nullptr) && queryPart(table, IID_IUpdateSource, &tableSource);
  // writeUnlock comes first so that the lock is given back after a failed step too; with the
  // operands swapped, a failure would leave it held.
  done = writeUnlock() && done;
  CInterfacePtr<IUpdateSource> databaseSource;
  done = done && databasePart(IID_IUpdateSource, &databaseSource) && registerMeAtTable(tableSource) &&
         registerMeAtDatabase(databaseSource);
  // A category collection is complete at this point and does not follow the search preferences.
  if (!done || m_isCategoryCollection) return done;
  CXString path;
  return getApplicationSearchPreferencesPath(&path) && listenToSearchPreferences(path);
}

// The counterpart for clones of the registrations at the end of initialize; it starts from
// m_table, which the clone took over from its source.
int CVleCollection::registerForUpdates() {
  CInterfacePtr<IUpdateSource> tableSource, databaseSource;
  return queryPart(m_table, IID_IUpdateSource, &tableSource) && registerMeAtTable(tableSource) &&
         databasePart(IID_IUpdateSource, &databaseSource) && registerMeAtDatabase(databaseSource);
}

// ---- Locks: the catalog for reading, then the temporary file

int CVleCollection::lock(int write) {
  // A closed collection may have outlived its catalog: it never reaches it.
  if (!checkNotClosed() || !m_tempFile || !m_database->readLock()) return 0;
  if (ok(write ? m_tempFile->writeLock() : m_tempFile->readLock())) return 1;
  // The catalog lock goes back when the file lock fails, so a failed lock holds nothing and must
  // not be followed by an unlock.
  m_database->readUnlock();
  return 0;
}

// Releases in the reverse order of lock. The file's result is kept aside so that the catalog is
// unlocked even when the file's unlock failed. Unlike lock, it does not ask whether the collection
// is closed, so one that was closed while locked can still be unlocked.
int CVleCollection::unlock(int write) {
  const int file = ok(write ? m_tempFile->writeUnlock(1, __FILE__, __LINE__) : m_tempFile->readUnlock());
  return m_database->readUnlock() && file;
}

int CVleCollection::readLock() { return lock(0); }
int CVleCollection::readUnlock() { return unlock(0); }
int CVleCollection::writeLock() { return lock(1); }
int CVleCollection::writeUnlock() { return unlock(1); }

// ---- The table and the catalog

int CVleCollection::checkConsistency(ITableBrowsing** table) {
  // A collection whose table closed is closed as well: the table's absence
  // is what it reports.
  if (!m_table) return uerNoError(kdbeErrTableClosed);
  if (!readLock()) return 0;
  // Tested again because the table may have gone between the first test and the lock.
  const int present = m_table || uerNoError(kdbeErrTableClosed);
  // The temporary pointer's reference passes to the caller, who has to release it.
  if (present && table) *table = CInterfacePtr<ITableBrowsing>(m_table).detach();
  return readUnlock() && present;
}

int CVleCollection::tableBrowsingPrivate(ITableBrowsingPrivate** part) {
  return (m_table || uerNoError(kdbeErrTableClosed)) && queryPart(m_table, IID_ITableBrowsingPrivate, part);
}

int CVleCollection::tablePrivate(ITablePrivate** part) {
  return (m_table || uerNoError(kdbeErrTableClosed)) && queryPart(m_table, IID_ITablePrivate, part);
}

int CVleCollection::getIDatabase(IDatabase** database) {
  return checkNotClosed() && databasePart(IID_IDatabase, database);
}

// The table is tested before the closed state, so that a collection whose table is gone reports
// kdbeErrTableClosed.
int CVleCollection::getITable(ITable** table) {
  return (m_table || uerNoError(kdbeErrTableClosed)) && checkNotClosed() && queryPart(m_table, IID_ITable, table);
}

int CVleCollection::getPrincipalTableName(CXString* name) {
  CInterfacePtr<ITablePrivate> part;
  return checkAccessible() && tablePrivate(&part) && ok(part->getName(name));
}

// For callers that already hold the table's lock: it takes none and skips the accessibility check
// that getPrincipalTableName makes.
int CVleCollection::getPrincipalTableName_tableAlreadyLocked(CXString* name) {
  CInterfacePtr<ITablePrivate> part;
  return tablePrivate(&part) && ok(part->getName_alreadyLocked(name));
}

// ---- Closing

int CVleCollection::setClosed() {
  int dropped = 1;
  // The sortings are dropped before the base marks the collection closed, since lock refuses a
  // closed one. If it was closed already, dropped stays 1 and the base's result alone decides; if
  // the lock fails, dropped becomes 0.
  if (!m_closed && (dropped = writeLock())) {
    // The multi-sorter holds the collection: letting it go ends the cycle.
    const int cleared = m_fieldSortings.clear();
    m_multiSorter = nullptr;
    dropped = writeUnlock() && cleared;
  }
  // The base call stands first, so the collection closes even when dropping the sortings failed.
  return CCommonCollection::setClosed() && dropped;
}

int CVleCollection::close() {
  const int closed = CCommonCollection::close();
  // From here on checkConsistency and getITable answer kdbeErrTableClosed.
  m_table = nullptr;
  stopListeningToPreferences();
  return closed;
}

int CVleCollection::tableHasClosed(int32 id) {
  const int closed = CCommonCollection::tableHasClosed(id);
  m_table = nullptr;
  stopListeningToPreferences();
  return closed;
}

// ---- Search preferences

int CVleCollection::listenToSearchPreferences(const CXString& path) {
  CInterfacePtr<INotifyOptionsMgr> manager;
  // Having no registry is a success: the collection then works without hearing of preference
  // changes.
  if (!notifyOptionsManager(&manager)) return 1;
  if (!ok(manager->addPreferencesChangeListener(path, &m_xINotifyPrefsChanged))) return 0;
  m_listensToPreferences = 1;
  return 1;
}

void CVleCollection::stopListeningToPreferences() {
  CInterfacePtr<INotifyOptionsMgr> manager;
  // The flag lets close and tableHasClosed both call this, in either order, with the listener
  // removed only once.
  if (!m_listensToPreferences || !notifyOptionsManager(&manager)) return;
  m_listensToPreferences = 0;
  manager->removeAllPreferencesChangeListenerEntries(&m_xINotifyPrefsChanged);
}

int CVleCollection::readSearchPreferences(CXString* path) {
  int keepSorted = 1;
  unsigned barrier = kNoResortBarrier;
  // Read into locals first, so that a failed read leaves the preferences in force untouched.
  if (!getApplicationSearchPreferences(m_tableName, path, nullptr, nullptr, nullptr, &keepSorted, &barrier)) return 0;
  m_keepSortedAfterSearch = keepSorted;
  // A stored 0 means no barrier: 0 becomes kNoResortBarrier, while 5000 stays 5000.
  m_resortBarrier = barrier ? barrier : kNoResortBarrier;
  return 1;
}

// Whichever key changed, all search preferences are read again.
int CVleCollection::preferencesChanged(const CXString&, const CXString&) { return readSearchPreferences(nullptr); }

tResultCode CVleCollection::XINotifyPrefsChanged::preferencesChanged(const CXString& changedPath,
                                                                     const CXString& listenerPath) {
  ORVAN_METHOD_PROLOGUE(CVleCollection, INotifyPrefsChanged);
  // The result is dropped: the options store is told success even when the read failed.
  pThis->preferencesChanged(changedPath, listenerPath);
  return kcomSuccess;
}

// ---- Cloning

int CVleCollection::clone(ICollection** copy) {
  *copy = nullptr;
  if (!checkAccessible() || !writeLock()) return 0;
  CVleCollection* const made = new (std::nothrow) CVleCollection(m_byteOrder);
  // The closed state is checked again now that the lock is held. A failed allocation is reported
  // in this chain, so that the lock is still released below.
  int done = checkNotClosed() && (made || uerNoError(kdbeErrOutOfMemory)) &&
             (ok(made->ExternalQueryInterface(IID_ICollection, reinterpret_cast<void**>(copy))) ||
              uerNoError(kdbeErrNoInterface)) &&
             made->initFromExistingCollection(this);
  // Gives up the creation reference, leaving *copy as the clone's owner. If no interface was
  // obtained, done is 0 and `made` is not used again.
  if (made) made->ExternalRelease();
  done = writeUnlock() && done && made->registerForUpdates();
  if (!done && *copy) {
    // The half-made clone leaves whatever it registered at.
    const CuerSilentScope silent;
    (*copy)->close();
    (*copy)->Release();
    *copy = nullptr;
  }
  return done;
}

// Expects the source to be write-locked by the caller. The copy shares the source's temporary
// file, so that lock also covers the lists created here.
int CVleCollection::initFromExistingCollection(CVleCollection* source) {
  m_tempFile = source->m_tempFile;
  m_database = source->m_database;
  m_catalogID = source->m_catalogID;
  m_isCategoryCollection = source->m_isCategoryCollection;
  m_table = source->m_table;
  m_tableName = source->m_tableName;
  m_sortMode = source->m_sortMode;
  m_singleFieldSorting = source->m_singleFieldSorting;
  m_activeFieldID = source->m_activeFieldID;
  m_freeSortDirection = source->m_freeSortDirection;
  m_liveQuery = source->m_liveQuery;
  m_viewPermissionQuery = source->m_viewPermissionQuery;
  m_holdsAll = source->m_holdsAll;
  // The source's search preferences are current (it listens to them): they
  // are taken over rather than read again, which would fail where the
  // options store keeps no user options while making a collection does not.
  m_keepSortedAfterSearch = source->m_keepSortedAfterSearch;
  m_resortBarrier = source->m_resortBarrier;
  int done = m_userFilters.putAll(source->m_userFilters) && ok(m_tempFile->createIDListFile(&m_recordIDs)) &&
             ok(m_recordIDs->copyFrom(source->m_recordIDs));
  // In mode 2 the order exists only in the order list, so it is copied as it stands; a source
  // without one fails the clone.
  if (done && m_sortMode == 2) {
    done = ok(m_tempFile->createUnsortedIDListFile(&m_orderList)) && source->m_orderList &&
           ok(m_orderList->copyFrom(source->m_orderList));
  }
  if (done && m_sortMode == 1) {
    // The copies of the indexes are sorted again from the descriptors,
    // which also rebuild the order list and the multi-sorter.
    CStdPtrMap<unsigned, CCollectionSorting*>::CIterator walk;
    unsigned fieldID = 0;
    CCollectionSorting* sorting = nullptr;
    done = source->m_fieldSortings.iterator(&walk);
    // done is tested before next, so that after a failure no further sorting is fetched that would
    // need releasing.
    while (done && walk.next(&fieldID, &sorting)) {
      CCollectionSorting* copy = nullptr;
      done = sorting->clone(m_tempFile, &copy) && m_fieldSortings.put(fieldID, copy);
      // Each round returns both references it obtained, the one from clone and the one from next,
      // also when a step failed.
      if (copy) copy->Release();
      sorting->Release();
    }
    // Mode 0 makes setSorting start from an unsorted collection; with the copied mode 1 it would
    // find one that claims to be sorted already. The 0 passed to it keeps listeners from being
    // told.
    m_sortMode = 0;
    done = done && setSorting(source->m_sortDescriptors, 0);
  }
  CXString path;
  // The listener is registered last; if clone fails after this, its call to close withdraws it
  // again.
  return done &&
         (m_isCategoryCollection || (getApplicationSearchPreferencesPath(&path) && listenToSearchPreferences(path)));
}
