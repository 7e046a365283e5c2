// The storage-independent record table (CommonTable.h): its interface
// parts, channels, triggers, the announcement of changed category
// assignments and the wrappers that take the catalog's lock. The work of
// records and searches is done by other parts of the engine; until they are
// built their slots fail with kdbeErrNotImplemented. The field operations
// are in CommonTableFields.cpp.

#include "tables/CommonTable.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "schema/CategoryIDs.h"
#include "schema/Int32FieldValues.h"

#include "IDatabase.h"
#include "TriggerManager.h"
#include "common/UncheckedChangeScope.h"
#include "scSessionContext.h"

// Makes one table object answer through several interface parts: each part's operation forwards to
// the table method of the same name and turns its 1 or 0 into a result code. Listeners reach their
// channel through the zero-terminated list below, which all tables share. load() has to run before
// the table gives out IFieldProperties, since it reads the type that decides this. Record changes
// leave by two paths: the category IDs that differ go to the database, and the triggers go to the
// process's trigger manager with the catalog found through the master table.
ORVAN_OFFSETOF_BEGIN
long long CCommonTable::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CCommonTable, m_closingSource),
                                                UPDATE_SOURCE_ENTRY(CCommonTable, m_idleSource),
                                                UPDATE_SOURCE_ENTRY(CCommonTable, m_layoutSource),
                                                UPDATE_SOURCE_ENTRY(CCommonTable, m_itemsSource),
                                                UPDATE_SOURCE_ENTRY(CCommonTable, m_recordsSource),
                                                UPDATE_SOURCE_ENTRY(CCommonTable, m_reIndexingSource),
                                                0};
ORVAN_OFFSETOF_END

CCommonTable::CCommonTable(CCommonDatabase* database, IMasterTable* master)
    : CAbstractTable(master), m_database(database) {}

CCommonTable::~CCommonTable() = default;

// ---- Slots only a concrete table can serve (CVleTable overrides both)

int CCommonTable::getRecord(int, IIDList*, IRecord**) { return tableNotImplemented(); }
// These two slots have a body, not a pure declaration, so a table kind without them still compiles
// and fails only when they are called.
int CCommonTable::adjustDateValues(IRecord*, int) { return tableNotImplemented(); }

// ---- The record forms of ITablePrivate

int CCommonTable::addRecord_func_alreadyLocked(int id, IRecord* record) {
  // The nulls decline the new ID, the index positions and the formula values. The permission check
  // is skipped only if an unchecked scope is active at the moment of this call.
  return addRecord_func_alreadyLocked(record, nullptr, nullptr, id, CUncheckedChangeScope::active(), nullptr);
}

// ---- Counting

int CCommonTable::countRecords(int hostItemID, unsigned* count) {
  if (!readLock()) return 0;
  // A closed table or a failed count must not return early here: the lock taken above is still to
  // be released, which is why readUnlock() stands first in the result.
  const int counted = checkOpen() && countRecords_alreadyLocked(hostItemID, count);
  return readUnlock() && counted;
}

// ---- Load and closing

int CCommonTable::load(int*) {
  if (!checkOpen()) return 0;
  unsigned char type = 0;
  if (comFailed(masterTable()->getTableType(tableName(), &type))) return 0;
  // Only type 1 sets the flag. When the type can't be read, load() has already failed and the flag
  // keeps its earlier value, 0 on a new table.
  m_hasFieldProperties = type == 1;
  return 1;
}

// Called from close() with the closed flag already set, so work here that goes through checkOpen()
// would fail. A table without a database reports the ID 0. The result is 1 whatever the listeners
// do, so they can't make close() fail.
int CCommonTable::sendCloseMessage() {
  m_closingSource.notifyHasClosed(this, m_database ? m_database->getDatabaseID() : 0);
  return 1;
}

// ---- Channels

int CCommonTable::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  // The list is static and names members, not objects, so the table itself is passed along to find
  // its own channels.
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CCommonTable::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

// ---- Damage, caches, interfaces

void CCommonTable::clearFieldDefinitionCache() {
  // The cache has a lock of its own because it is emptied after the catalog's write lock is
  // released, when other threads may be using it.
  if (!m_fieldDefinitionCacheLock.lock()) return;
  m_fieldDefinitionCache = nullptr;
  m_fieldDefinitionCacheLock.unlock();
}

tResultCode CCommonTable::queryTableInterface(const _GUID& iid, void** out) {
  // Before load() the flag is 0, so a record table refuses this interface too until it is loaded.
  if (iid == IID_IFieldProperties && !m_hasFieldProperties) {
    *out = nullptr;
    return kcomNotImplemented;
  }
  return ExternalQueryInterface(iid, out);
}

// ---- Category assignments

int CCommonTable::getCategories(IRecord* record, CStdSet<int>* categories) {
  // Here a null record is an error, whereas updateCategoryAssignment() takes one as a record
  // without categories.
  if (!record) return uerNoError(kdbeErrInvalidArgument);
  CCategoryIDs ids;
  return ids.initializeFromRecord(record) && ids.getIDs(categories);
}

// Collects the IDs found on one side only. With 1, 2, 3 before and 2, 3, 4 after, the first pass
// adds 1, the second adds 4, and the database is told of 1 and 4. A mere change of order tells it
// nothing.
void CCommonTable::updateCategoryAssignment(int, IRecord* previous, IRecord* updated) {
  // A missing record (nothing before an add, nothing after a delete) has
  // no categories.
  const auto categoriesOf = [](IRecord* record, std::vector<int>* ids) {
    return !record || readInt32FieldValues(record, kCategoriesFieldID, ids);
  };
  std::vector<int> before, after;
  // A record that can't be read ends the work. Taken as empty, it would report every category of
  // the other record as changed.
  if (!m_database || !categoriesOf(previous, &before) || !categoriesOf(updated, &after)) return;
  CStdSet<int> changed;
  const auto addMissing = [&changed](const std::vector<int>& from, const std::vector<int>& in) {
    for (const int id : from) {
      // A failed add stops both passes, so that the database never gets a partial set.
      if (std::find(in.begin(), in.end(), id) == in.end() && !changed.add(id)) return false;
    }
    return true;
  };
  if (addMissing(before, after) && addMissing(after, before) && changed.size() > 0) {
    m_database->notifyCategoryRecordAssignmentChanged(changed);
  }
}

// ---- Triggers

template <class Fire>
int CCommonTable::fireTrigger(Fire&& fire) {
  // Declared in the header but defined here, so callers of this template belong in this file. The
  // call runs before the function returns, which lets the lambdas below capture their arguments by
  // reference.
  CXString user;
  scGetUserUID(nullptr, &user);
  CTriggerManager* const manager = CTriggerManager::getInstance();
  if (!manager) return 0;
  IMasterTable* const master = masterTable();
  CInterfacePtr<IDatabase> catalog;
  // A closed table has no master table: no trigger is fired then, yet the result is still 1. Only
  // a missing trigger manager gives 0.
  if (master && !comFailed(master->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&catalog))) && catalog) {
    std::forward<Fire>(fire)(manager, catalog, &m_xITable, &user);
  }
  return 1;
}

int CCommonTable::fireRecordAdded(IRecord* record, int id) {
  // Only the catalog's triggers can fire for a new record: a catalog
  // without any spares every add the user's lookup and the lists' copies.
  if (m_database && !m_database->hasCatalogTriggers()) return 1;
  // A table without a database can't ask about triggers and goes the full way.
  return fireTrigger([&](CTriggerManager* manager, IDatabase* catalog, ITable* table, CXString* user) {
    manager->fireRecordAdded(catalog, table, record, id, user);
  });
}

// The manager takes the updated record before the previous one, the reverse of this method's
// order; both have the same type, so the compiler would not notice a swap. The shortcut for adds
// is not used, as its reason covers new records only.
int CCommonTable::fireRecordUpdated(IRecord* previous, IRecord* updated, int id) {
  return fireTrigger([&](CTriggerManager* manager, IDatabase* catalog, ITable* table, CXString* user) {
    manager->fireRecordUpdated(catalog, table, updated, previous, id, user);
  });
}

// The record comes from the caller and is not looked up by its ID, under which it may no longer be
// stored. A by-query delete takes this result as its own.
int CCommonTable::fireRecordDeleted(IRecord* record, int id) {
  return fireTrigger([&](CTriggerManager* manager, IDatabase* catalog, ITable* table, CXString* user) {
    manager->fireRecordDeleted(catalog, table, record, id, user);
  });
}

// ---- Interface parts

ORVAN_BEGIN_INTERFACE_MAP(CCommonTable, CAbstractTable)
ORVAN_INTERFACE_PART(CCommonTable, IID_ITable, ITable)
ORVAN_INTERFACE_PART(CCommonTable, IID_IFieldProperties, IFieldProperties)
ORVAN_INTERFACE_PART(CCommonTable, IID_IFieldProperties3, IFieldProperties3)
ORVAN_INTERFACE_PART(CCommonTable, IID_IFieldPropertiesPrivate, IFieldPropertiesPrivate)
ORVAN_INTERFACE_PART(CCommonTable, IID_ITablePrivate, ITablePrivate)
ORVAN_INTERFACE_PART(CCommonTable, IID_IUpdateSource, IUpdateSource)
ORVAN_END_INTERFACE_MAP()
TABLE_IMPLEMENT_IUNKNOWN(CCommonTable, ITable)
TABLE_IMPLEMENT_IUNKNOWN(CCommonTable, IFieldProperties)
TABLE_IMPLEMENT_IUNKNOWN(CCommonTable, IFieldProperties3)
TABLE_IMPLEMENT_IUNKNOWN(CCommonTable, IFieldPropertiesPrivate)
TABLE_IMPLEMENT_IUNKNOWN(CCommonTable, ITablePrivate)
TABLE_IMPLEMENT_IUNKNOWN(CCommonTable, IUpdateSource)

#define COMMONTABLE_FORWARD(Part, name, parameters, arguments) \
  TABLE_FORWARD(CCommonTable, Part, name, parameters, arguments)
#define COMMONTABLE_FORWARD_TABLE(name, parameters, arguments) COMMONTABLE_FORWARD(ITable, name, parameters, arguments)
#define COMMONTABLE_FORWARD_PROPERTIES(name, parameters, arguments) \
  COMMONTABLE_FORWARD(IFieldProperties, name, parameters, arguments)
#define COMMONTABLE_FORWARD_PROPERTIES3(name, parameters, arguments) \
  COMMONTABLE_FORWARD(IFieldProperties3, name, parameters, arguments)
#define COMMONTABLE_FORWARD_PROPERTIES_PRIVATE(name, parameters, arguments) \
  COMMONTABLE_FORWARD(IFieldPropertiesPrivate, name, parameters, arguments)
#define COMMONTABLE_FORWARD_PRIVATE(name, parameters, arguments) \
  COMMONTABLE_FORWARD(ITablePrivate, name, parameters, arguments)
ITABLE_OPERATIONS(COMMONTABLE_FORWARD_TABLE)
IFIELDPROPERTIES_OPERATIONS(COMMONTABLE_FORWARD_PROPERTIES)
IFIELDPROPERTIES3_OPERATIONS(COMMONTABLE_FORWARD_PROPERTIES3)
IFIELDPROPERTIESPRIVATE_OPERATIONS(COMMONTABLE_FORWARD_PROPERTIES_PRIVATE)
ITABLEPRIVATE_OPERATIONS(COMMONTABLE_FORWARD_PRIVATE)
COMMONTABLE_FORWARD(IUpdateSource, registerUpdateInterface, (const _GUID& iid, IUnknown* listener), (iid, listener))
COMMONTABLE_FORWARD(IUpdateSource, unregisterUpdateInterface, (const _GUID& iid, IUnknown* listener), (iid, listener))
#undef COMMONTABLE_FORWARD_TABLE
#undef COMMONTABLE_FORWARD_PROPERTIES
#undef COMMONTABLE_FORWARD_PROPERTIES3
#undef COMMONTABLE_FORWARD_PROPERTIES_PRIVATE
#undef COMMONTABLE_FORWARD_PRIVATE
#undef COMMONTABLE_FORWARD
