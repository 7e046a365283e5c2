// The engine's collection base (CommonCollection.h): its checks, its
// listeners and its registration at the table's and the database's update
// sources, closing, the user filters, the restriction sequence after a
// search and the query that finds a master category by name. Relies on the
// catalog database object (VleDatabaseObject.h), the queries of the
// component factory and the preferences (CPrefs.h).

#include "database/CommonCollection.h"

#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "CPrefs.h"
#include "storage/CommonLocks.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IQuery.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

// The field lookups and the query in buildMasterCategoryQuery share this name, so the field IDs
// found belong to the table the query searches.
constexpr const char* kCategoriesTable = "Categories";

// One lock for every collection of the process, so that a collection
// unregisters and closes once however many threads close it.
CCommonSimpleLock& closingLock() {
  // Being local to the function, the lock is constructed on the first call, and C++ lets only one
  // thread construct it.
  static CCommonSimpleLock lock;
  return lock;
}

}  // namespace

// The registration helpers get this array without a length, so the final 0 has to stay last. A new
// channel needs an entry before it.
ORVAN_OFFSETOF_BEGIN
long long CCommonCollection::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CCommonCollection, m_closingSource),
                                                     UPDATE_SOURCE_ENTRY(CCommonCollection, m_categoriesSource),
                                                     UPDATE_SOURCE_ENTRY(CCommonCollection, m_collectionSource),
                                                     UPDATE_SOURCE_ENTRY(CCommonCollection, m_itemSource), 0};
ORVAN_OFFSETOF_END

CCommonCollection::~CCommonCollection() = default;

// ---- Checks

int CCommonCollection::checkNotClosed() { return !m_closed || uerNoError(kdbeErrCollectionClosed); }

int CCommonCollection::checkDatabase() { return m_database || uerNoError(kdbeErrNoObject); }

// The order matters: the database pointer is not counted, so it is used only after the collection
// proves open and the pointer non-null.
int CCommonCollection::checkAccessible() {
  return checkNotClosed() && checkDatabase() && m_database->checkAccessible();
}

// A failed lookup returns 0 and leaves *member unset; a record that is merely absent returns 1
// with *member 0. Callers must test the result before the flag.
int CCommonCollection::isMember(int32 id, int* member) {
  int32 has = 0;
  if (!hasRecord(id, &has)) return 0;
  *member = has != 0;
  return 1;
}

// A failed lookup keeps its own error; the permission error is raised only when the lookup worked
// and the category is not a member.
int CCommonCollection::checkDeleteAllowed(int id) {
  int member = 0;
  return checkAccessible() && isMember(id, &member) && (member || uerNoError(kdbeErrPermissionDenied));
}

int CCommonCollection::checkModifyAllowed(int id) { return checkDeleteAllowed(id); }

int CCommonCollection::checkParentAllowed(int parent) {
  if (!checkAccessible()) return 0;
  // The top level is no record, so it is decided before the membership lookup. Only a live filter
  // refuses it; a view permission query alone does not.
  if (parent == 0) return !m_liveQuery || uerNoError(kdbeErrPermissionDenied);
  int member = 0;
  if (!isMember(parent, &member)) return 0;
  if (!member) return uerNoError(kdbeErrPermissionDenied);
  unsigned flags = 0;
  CXString name;
  if (!m_database->getCategoryInfo(parent, nullptr, &flags, nullptr, &name)) return 0;
  return !(flags & CVleDatabaseObject::kRelatedCategory) || uerNoErrorParam(kdbeErrParentNotAllowed, &name);
}

// The answer depends on the client being served: version 0x7FFFF gives false, 0x80000 gives true.
bool CCommonCollection::clientSeesCategoryItemEvents() {
  return scGetCurrentClientVersion() >= kItemEventsClientVersion;
}

// ---- The base's trivial steps

int CCommonCollection::preselectRecordsUsingQuery(IQuery*, int32) { return 1; }
int CCommonCollection::applyLiveQueryAndViewPermissions(int32) { return 1; }
int CCommonCollection::readLock() { return 1; }
int CCommonCollection::readUnlock() { return 1; }
int CCommonCollection::writeLock() { return 1; }
int CCommonCollection::writeUnlock() { return 1; }

// ---- Listeners, registration and closing

int CCommonCollection::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CCommonCollection::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CCommonCollection::registerMeAtTable(IUpdateSource* source) {
  m_tableSource = source;
  if (!source) return uerNoError(kdbeErrNoInterface);
  // Each result goes into its own variable so that all three registrations are attempted; chaining
  // the calls with && would skip the later ones after a failure.
  const int closing = ok(source->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener));
  const int records =
      ok(source->registerUpdateInterface(IID_INotifyTableRecordsInternal, &m_xINotifyTableRecordsInternal));
  const int layout = ok(source->registerUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener));
  return closing && records && layout;
}

int CCommonCollection::registerMeAtDatabase(IUpdateSource* source) {
  // For other collections this succeeds without storing the source, so unregisterMeAtDatabase
  // later finds null and does nothing.
  if (!m_isCategoryCollection) return 1;
  m_databaseSource = source;
  if (!source) return uerNoError(kdbeErrNoInterface);
  return ok(source->registerUpdateInterface(IID_ICategoriesListener, &m_xICategoriesListener));
}

int CCommonCollection::unregisterMeAtTable() {
  // The member is cleared before the calls, so a repeated or nested call finds null and returns 1,
  // while the local pointer still serves the three calls below.
  CInterfacePtr<IUpdateSource> source = m_tableSource;
  m_tableSource = nullptr;
  if (!source) return 1;
  source->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener);
  source->unregisterUpdateInterface(IID_INotifyTableRecordsInternal, &m_xINotifyTableRecordsInternal);
  source->unregisterUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener);
  return 1;
}

int CCommonCollection::unregisterMeAtDatabase() {
  CInterfacePtr<IUpdateSource> source = m_databaseSource;
  m_databaseSource = nullptr;
  if (source) source->unregisterUpdateInterface(IID_ICategoriesListener, &m_xICategoriesListener);
  return 1;
}

int CCommonCollection::setClosed() {
  const CCthLockGuard<CCommonSimpleLock> guard(closingLock());
  // The flag is tested under the lock because close() tests it without: a thread that waited here
  // while another closed the collection returns without unregistering again.
  if (!guard.locked() || m_closed) return 1;
  unregisterMeAtTable();
  unregisterMeAtDatabase();
  m_closed = 1;
  return 1;
}

int CCommonCollection::close() { return m_closed || setClosed(); }

int CCommonCollection::tableHasClosed(int32 id) {
  // The guard inside setClosed is gone when the listeners are told, so a listener runs outside the
  // process-wide lock and already finds the collection closed.
  if (!setClosed()) return 0;
  m_closingSource.notifyHasClosed(this, id);
  return 1;
}

// ---- User filters

int CCommonCollection::addFilter(const CXString& name, IQuery* query) {
  if (!writeLock()) return 0;
  // The chain stops at the first failure, so a null query raises its error before setBoolOp is
  // called on it. The filter enters the map before the restriction step, which reads the map.
  const int added = (query || uerNoError(kdbeErrBadArgument)) && ok(query->setBoolOp(kQueryAnd)) &&
                    m_userFilters.put(name, query) && preselectRecordsUsingUserFilters();
  if (added) m_holdsAll = 0;
  // writeUnlock stands first so that the lock is released even when adding failed. Listeners are
  // told only after the release.
  if (!writeUnlock() || !added) return 0;
  return notifyCollectionChanged();
}

int CCommonCollection::removeFilter(const CXString& name) {
  if (!writeLock()) return 0;
  // Records the filter had excluded are not brought back, so m_holdsAll is left as it is.
  const int removed = !m_userFilters.contains(name) || m_userFilters.remove(name, nullptr);
  return writeUnlock() && removed;
}

int CCommonCollection::preselectRecordsUsingUserFilters() {
  if (!m_userFilters.isEmpty()) m_holdsAll = 0;
  return 1;
}

// ---- Restrictions after a search

int CCommonCollection::preselectRecords(const CXString* name) {
  // The conditional applies to the whole || expression: 1 for any collection not of categories,
  // and for a category collection only when the preference is on.
  const int32 subCategories = !m_isCategoryCollection || CPrefs().getPrefBool(kprefFindAddsSubCategoriesKey, 0) ? 1 : 0;
  if (name) {
    CInterfacePtr<IQuery> master;
    if (!buildMasterCategoryQuery(name, &master) || !preselectRecordsUsingQuery(master, 1)) return 0;
  }
  // Both queries are applied in one joint step only if both exist and the legacy preference is
  // off. Otherwise they run in turn, the view permissions always with subCategories 0. Either may
  // be null on that path, so an override of preselectRecordsUsingQuery must accept null.
  const int restrictions =
      m_liveQuery && m_viewPermissionQuery && !CPrefs().getPrefBool(kprefLegacyLiveFilterAndViewPermissionsKey, 0)
          ? applyLiveQueryAndViewPermissions(subCategories)
          : preselectRecordsUsingQuery(m_liveQuery, subCategories) &&
                preselectRecordsUsingQuery(m_viewPermissionQuery, 0);
  return restrictions && preselectRecordsUsingUserFilters();
}

// The new query stays in a local smart pointer until it is complete, so an early return releases
// it and leaves *query untouched. On success detach hands the reference to the caller.
int CCommonCollection::buildMasterCategoryQuery(const CXString* name, IQuery** query) {
  static constexpr unsigned kLongItem = "Long"_4cc;
  int32 master = int32(CVleDatabaseObject::kMasterCategory);
  unsigned typeField = 0, nameField = 0;
  int typeFound = 0, nameFound = 0;
  CInterfacePtr<IQuery> made;
  if (!name) return uerNoError(kdbeErrBadArgument);
  if (!checkDatabase() || !m_database->getByGlobalID(kCategoriesTable, g_fidCategoryType, &typeField, &typeFound) ||
      !m_database->getByGlobalID(kCategoriesTable, g_fidCategoryName, &nameField, &nameFound)) {
    return 0;
  }
  // A lookup can succeed without finding the field, so the found flags are checked apart from the
  // calls' results.
  if (!typeFound || !nameFound) return uerNoError(kdbeErrUnknownField);
  // The value of the type condition is passed as raw bytes with a length, hence the int32
  // variable. The name condition is joined with AND, so a category must match both type and name.
  if (!ok(createQueryInstance(&made)) || !ok(made->setTable(kCategoriesTable)) ||
      !ok(made->appendCondition(kQueryOr, typeField, nullptr, kQueryFindEqual, kLongItem,
                                reinterpret_cast<unsigned char*>(&master), sizeof master)) ||
      !ok(made->appendCondition(kQueryAnd, nameField, nullptr, kQueryFindEqual, *name))) {
    return 0;
  }
  *query = made.detach();
  return 1;
}
