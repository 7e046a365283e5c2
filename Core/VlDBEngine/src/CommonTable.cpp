// The storage-independent record table (CommonTable.h): its interface
// parts, channels, triggers and the wrappers that take the catalog's lock.
// The work of records, fields and searches is done by other parts of the
// engine; until they are built their slots fail with kdbeErrNotImplemented.

#include "CommonTable.h"

#include <utility>

#include "IDatabase.h"
#include "TriggerManager.h"
#include "scSessionContext.h"

// Connects the callers of a record table to its methods: a call on an interface part goes through
// the forwarding macros at the end to the method of the same name. Listeners register through one
// static list of update sources, whose closing source is notified by sendCloseMessage. load
// records whether the table is of the record type, and queryTableInterface consults that flag
// before it hands out IFieldProperties. The three record events share fireTrigger, which collects
// the user, the trigger manager and the catalog and then runs the event's own call.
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

// ---- Field slots whose work is not built yet

int CCommonTable::updateFormulaFields(int, CStdSet<unsigned>*, int) { return tableNotImplemented(); }
// The bodies from here to adjustDateValues take no lock and make no checkOpen call of their own;
// they go straight to the failure.
int CCommonTable::setIndexing(unsigned, unsigned) { return tableNotImplemented(); }
int CCommonTable::getIndexing(unsigned, unsigned*) { return tableNotImplemented(); }
int CCommonTable::createField(unsigned, const CXString&, const tFieldType&) { return tableNotImplemented(); }
int CCommonTable::deleteField(unsigned) { return tableNotImplemented(); }
// Out parameters are not written in this group: after countFields the caller's count still holds
// its former value, so the result must be checked before the count is used.
int CCommonTable::countFields(int*) { return tableNotImplemented(); }
int CCommonTable::getIndField(int, unsigned*, CXString*, tFieldType*) { return tableNotImplemented(); }
int CCommonTable::makeNewFieldID(unsigned*) { return tableNotImplemented(); }
int CCommonTable::getRecord(int, IIDList*, IRecord**) { return tableNotImplemented(); }
int CCommonTable::setExternalName(unsigned, const CXString&, unsigned) { return tableNotImplemented(); }
int CCommonTable::getExternalName(unsigned, unsigned, CXString*, int*) { return tableNotImplemented(); }
int CCommonTable::setGlobalID(unsigned, _GUID) { return tableNotImplemented(); }
int CCommonTable::getGlobalID(unsigned, _GUID*, int*) { return tableNotImplemented(); }
int CCommonTable::getByGlobalID(_GUID, unsigned*, CXString*, tFieldType*, unsigned*, int*) {
  return tableNotImplemented();
}
int CCommonTable::getFieldAdditionalProperties(unsigned, IPack**) { return tableNotImplemented(); }
int CCommonTable::setFieldAdditionalProperties(unsigned, IPack*) { return tableNotImplemented(); }
int CCommonTable::getGlobalAdditionalProperties(IPack**) { return tableNotImplemented(); }
int CCommonTable::setGlobalAdditionalProperties(IPack*) { return tableNotImplemented(); }
int CCommonTable::getAllFieldDefinitions(unsigned, IPack**) { return tableNotImplemented(); }
int CCommonTable::setFieldProperties(unsigned, unsigned, const CXString&, unsigned, const CXString&, IPack*, IPack*) {
  return tableNotImplemented();
}
// The alreadyLocked forms fail in the same way as the forms without the suffix, so a caller meets
// one error on either path.
int CCommonTable::getExternalName_alreadyLocked(unsigned, unsigned, CXString*, int*) { return tableNotImplemented(); }
int CCommonTable::getGlobalID_alreadyLocked(unsigned, _GUID*, int*) { return tableNotImplemented(); }
int CCommonTable::getByGlobalID_alreadyLocked(_GUID, unsigned*, CXString*, tFieldType*, unsigned*, int*) {
  return tableNotImplemented();
}
int CCommonTable::getFieldAdditionalProperties_alreadyLocked(unsigned, IPack**) { return tableNotImplemented(); }
int CCommonTable::getGlobalAdditionalProperties_alreadyLocked(IPack**) { return tableNotImplemented(); }
int CCommonTable::hasField(unsigned, int*) { return tableNotImplemented(); }
int CCommonTable::setGlobalID_func_alreadyLocked(unsigned, _GUID) { return tableNotImplemented(); }
int CCommonTable::setFieldAdditionalProperties_func_alreadyLocked(unsigned, IPack*) { return tableNotImplemented(); }
int CCommonTable::setExternalName_func_alreadyLocked(unsigned, const CXString&, unsigned) {
  return tableNotImplemented();
}
int CCommonTable::setGlobalAdditionalProperties_func_alreadyLocked(IPack*) { return tableNotImplemented(); }
int CCommonTable::adjustDateValues(IRecord*, int) { return tableNotImplemented(); }

// ---- The record forms of ITablePrivate

int CCommonTable::addRecord_func_alreadyLocked(int id, IRecord* record) {
  // The parameter order differs between the overloads: the ID comes first here but fourth in the
  // six-argument form that does the work. That form must accept null in its second, third and last
  // positions.
  return addRecord_func_alreadyLocked(record, nullptr, nullptr, id, 1, nullptr);
}

// ---- Counting

int CCommonTable::countRecords(int hostItemID, unsigned* count) {
  // Nothing is held when the lock is refused, so this exit must not unlock.
  if (!readLock()) return 0;
  // The open check is made under the lock, so that the check and the count fall within one locked
  // stretch. On a closed table the short circuit skips the count and leaves the caller's value
  // unwritten.
  const int counted = checkOpen() && countRecords_alreadyLocked(hostItemID, count);
  // readUnlock has to stand first: with the operands swapped, a failed count would short-circuit
  // past it and leave the lock held. A failed unlock also turns a finished count into 0, although
  // the number has then been written already.
  return readUnlock() && counted;
}

// ---- Load and closing

int CCommonTable::load(int*) {
  // The int pointer of this override is unnamed and never written, so a caller learns nothing from
  // it.
  if (!checkOpen()) return 0;
  unsigned char type = 0;
  // When the type cannot be read, load fails and the flag keeps its former value.
  if (comFailed(masterTable()->getTableType(tableName(), &type))) return 0;
  // Type 1 is a record table in the master table's numbering. A string-list table, type 2, gets
  // false here and is then refused IFieldProperties by queryTableInterface.
  m_hasFieldProperties = type == 1;
  return 1;
}

int CCommonTable::sendCloseMessage() {
  // The database pointer may be null; listeners then receive ID 0.
  m_closingSource.notifyHasClosed(this, m_database ? m_database->getDatabaseID() : 0);
  return 1;
}

// ---- Channels

int CCommonTable::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  // One static list serves all record tables, so the object goes along to tell whose sources are
  // meant. A new source member needs an entry in that list, before the closing 0, to be reachable
  // from here.
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

// Uses the same list as registration; pass the same interface ID and listener that were
// registered.
int CCommonTable::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

// ---- Damage, caches, interfaces

void CCommonTable::clearFieldDefinitionCache() {
  // When the lock cannot be taken the cache stays as it is, and the caller is not told, since the
  // method returns nothing.
  if (!m_fieldDefinitionCacheLock.lock()) return;
  // The pointer changes only under its lock, so another holder of the lock finds either the former
  // cache or null.
  m_fieldDefinitionCache = nullptr;
  m_fieldDefinitionCacheLock.unlock();
}

tResultCode CCommonTable::queryTableInterface(const _GUID& iid, void** out) {
  // Only IID_IFieldProperties depends on the flag. Requests for IFieldProperties3 or
  // IFieldPropertiesPrivate go on to the ordinary lookup whatever the table's type.
  if (iid == IID_IFieldProperties && !m_hasFieldProperties) {
    *out = nullptr;
    // The out pointer is cleared before the refusal, as COM expects of a failed query, so the
    // caller has nothing to release.
    return kcomNotImplemented;
  }
  // The ordinary lookup works from the interface map below, which continues into that of
  // CAbstractTable.
  return ExternalQueryInterface(iid, out);
}

// ---- Triggers

template <class Fire>
int CCommonTable::fireTrigger(Fire&& fire) {
  // The string lives in this frame and is handed on by address, so it is valid only while the
  // trigger call runs.
  CXString user;
  scGetUserUID(nullptr, &user);
  CTriggerManager* const manager = CTriggerManager::getInstance();
  // A missing trigger manager is the one case that returns 0.
  if (!manager) return 0;
  IMasterTable* const master = masterTable();
  CInterfacePtr<IDatabase> catalog;
  // A master table that is null or offers no IDatabase skips the event without an error. When the
  // master is a CDatabaseLink, IID_IDatabase is not among its own interfaces, so the request goes
  // on to the database object.
  if (master && !comFailed(master->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&catalog))) && catalog) {
    // The callable runs at most once and before this method returns. It receives the table as its
    // ITable part, and no result is taken from it.
    std::forward<Fire>(fire)(manager, catalog, &m_xITable, &user);
  }
  // 1 is returned both when the event was handed over and when no catalog was found, so it does
  // not prove that a trigger ran.
  return 1;
}

int CCommonTable::fireRecordAdded(IRecord* record, int id) {
  // The lambda captures the record and the ID by reference, which holds because fireTrigger calls
  // it at once and does not keep it.
  return fireTrigger([&](CTriggerManager* manager, IDatabase* catalog, ITable* table, CXString* user) {
    manager->fireRecordAdded(catalog, table, record, id, user);
  });
}

int CCommonTable::fireRecordUpdated(IRecord* previous, IRecord* updated, int id) {
  return fireTrigger([&](CTriggerManager* manager, IDatabase* catalog, ITable* table, CXString* user) {
    // The manager takes the updated record before the previous one, the reverse of this method's
    // own order. Both have the same type, so the compiler would not notice a swap.
    manager->fireRecordUpdated(catalog, table, updated, previous, id, user);
  });
}

// The caller supplies the deleted record's content; nothing is read from the table here.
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
