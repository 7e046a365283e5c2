// CCommonTable: the parts of a record table that do not depend on its
// storage: the interface parts ITable, IFieldProperties, IFieldProperties3,
// IFieldPropertiesPrivate, ITablePrivate and IUpdateSource, the database
// it belongs to, whether its fields have properties, its six notification
// channels (closing, idle, table layout, table items and the two internal
// record channels) and the record triggers.
//
// The virtual operations keep their slot order; the storage of a table
// kind implements the abstract ones. The locking record operations (add,
// update, delete and their by-query steps) are in CommonTableRecords.cpp. The locking wrappers take the
// catalog's lock (readLock, writeLock of the table kind), report
// kdbeErrTableClosed on a closed table and release the lock with the
// outcome. Operations whose work the record and search code of the engine
// does fail with kdbeErrNotImplemented until it is built
// (tableNotImplemented).
//
// Field definitions live in the master table; the table adds the locking,
// the checks and a per-language cache of getAllFieldDefinitions, which
// every successful change of a definition empties once it has released
// the write lock. A change of a field that has a global ID is then told to
// the table-layout listeners (setGlobalID: fieldAdded and fieldUpdated;
// deleteField: fieldDeleted with the ID read before; the other changes:
// fieldUpdated); a field without one is changed all the same, untold.
// Every operation that names the field ID kReservedField fails with
// kdbeErrOutOfRange (CommonTableFields.cpp).
//
// Asked for IFieldProperties, a table whose master-table type is not the
// record table (or that is not loaded yet) answers kcomNotImplemented; every
// other interface of the map is always given. Operations return 1 on
// success and 0 with the error raised.

#ifndef COMMON_TABLE_H
#define COMMON_TABLE_H

#include "tables/AbstractTable.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "ClosingListener.h"
#include "database/CommonDatabase.h"
#include "IIDList.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"
#include "TableItemsListener.h"
#include "TableLayoutListener.h"
#include "UpdateSourceIdle.h"
#include "UpdateSourceTableRecordsInternal.h"
#include "UpdateSourceTableRecordsInternal2.h"
#include "common/VlDBEngineErrors.h"
#include "intf_IUpdateSource.h"
#include "uerErrors.h"

// The result of an operation whose work is not built into the engine yet:
// it fails with kdbeErrNotImplemented and changes nothing.
inline int tableNotImplemented() { return uerNoError(kdbeErrNotImplemented); }

// A part's IUnknown for a table class: QueryInterface goes through the
// table's rule for IFieldProperties (queryTableInterface).
#define TABLE_IMPLEMENT_IUNKNOWN(Class, Part) ORVAN_IMPLEMENT_IUNKNOWN_QUERY(Class, Part, queryTableInterface)

// Declares a part's operations from its X-list (ITable.h).
#define TABLE_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
// Defines a part's operation: it forwards to the table's method of its name
// and turns the success flag into a result code.
#define TABLE_FORWARD(Class, Part, name, parameters, arguments) \
  tResultCode Class::X##Part::name parameters {                 \
    ORVAN_METHOD_PROLOGUE(Class, Part);                         \
    return comResultOf(pThis->name arguments);                  \
  }

class CCommonTable : public CAbstractTable {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // The field ID that every field operation of the table refuses.
  static constexpr unsigned kReservedField = 0xFFFFFFF0;

  // `database` is not counted; the master table is held (CAbstractTable).
  CCommonTable(CCommonDatabase* database, IMasterTable* master);
  ~CCommonTable() override;

  // ---- Slots of the record table, in order. The changes skip the
  // current user's permission checks only inside the engine's own
  // CUncheckedChangeScope (common/UncheckedChangeScope.h).
  virtual int addRecord(IRecord* record, int* newID, IRecord** stored);
  virtual int updateRecord(int id, IRecord* changes, IRecord** stored);
  virtual int updateRecordsByQuery(IQuery* query, IRecord* changes) = 0;
  // Recomputes the formula fields of a stored record quietly, with the
  // modification date set to now when asked and the table has one, and
  // tells the listeners as an update does.
  virtual int updateFormulaFields(int id, CStdSet<unsigned>* fields, int touchModificationDate);
  virtual int deleteRecord(int id);
  virtual int deleteRecordsByQuery(IQuery* query) = 0;
  // Under the read lock: countRecords_alreadyLocked.
  virtual int countRecords(int hostItemID, unsigned* count);
  virtual int setIndexing(unsigned fieldID, unsigned flags);
  virtual int getIndexing(unsigned fieldID, unsigned* flags);
  virtual int createField(unsigned fieldID, const CXString& name, const tFieldType& type);
  virtual int deleteField(unsigned fieldID);
  virtual int countFields(int* count);
  virtual int getIndField(int index, unsigned* fieldID, CXString* name, tFieldType* type);
  virtual int makeNewFieldID(unsigned* fieldID);
  virtual int getRecord(int id, IIDList* fields, IRecord** record);
  virtual int search(IQuery* query, IIDList* found) = 0;
  virtual int searchIn(IQuery* query, IIDList* found) = 0;
  virtual int searchExtend(IQuery* query, IIDList* found) = 0;
  virtual int searchAll(IIDList* found) = 0;
  virtual int setExternalName(unsigned fieldID, const CXString& name, unsigned language);
  virtual int getExternalName(unsigned fieldID, unsigned language, CXString* name, int* found);
  virtual int setGlobalID(unsigned fieldID, _GUID guid);
  virtual int getGlobalID(unsigned fieldID, _GUID* guid, int* found);
  virtual int getByGlobalID(_GUID guid, unsigned* fieldID, CXString* name, tFieldType* type, unsigned* flags,
                            int* found);
  virtual int getFieldAdditionalProperties(unsigned fieldID, IPack** properties);
  virtual int setFieldAdditionalProperties(unsigned fieldID, IPack* properties);
  virtual int getGlobalAdditionalProperties(IPack** properties);
  virtual int setGlobalAdditionalProperties(IPack* properties);
  virtual int getAllFieldDefinitions(unsigned language, IPack** definitions);
  virtual int setFieldProperties(unsigned fieldID, unsigned indexing, const CXString& name, unsigned language,
                                 const CXString& externalName, IPack* externalNames, IPack* additional);
  virtual int getExternalName_alreadyLocked(unsigned fieldID, unsigned language, CXString* name, int* found);
  virtual int getGlobalID_alreadyLocked(unsigned fieldID, _GUID* guid, int* found);
  virtual int getByGlobalID_alreadyLocked(_GUID guid, unsigned* fieldID, CXString* name, tFieldType* type,
                                          unsigned* flags, int* found);
  virtual int getFieldAdditionalProperties_alreadyLocked(unsigned fieldID, IPack** properties);
  virtual int getGlobalAdditionalProperties_alreadyLocked(IPack** properties);
  virtual int countRecords_alreadyLocked(int hostItemID, unsigned* count) = 0;
  virtual int repair_alreadyLocked(IProgress* progress, int* canceled) = 0;
  virtual int compress_alreadyLocked(IProgress* progress, int* canceled) = 0;
  virtual int compressionWouldReclaim_alreadyLocked(u64* bytes) = 0;
  // Under a new ID, checking permissions.
  virtual int addRecord_func_alreadyLocked(IRecord* record, int* newID) = 0;
  virtual int updateRecord_func_alreadyLocked(int id, IRecord* changes) = 0;
  virtual int deleteRecord_func_alreadyLocked(int id) = 0;
  virtual int getIndexing_alreadyLocked(unsigned fieldID, unsigned* flags) = 0;
  virtual int getRecord_alreadyLocked(int id, IIDList* fields, IRecord** record, int searchInProgress) = 0;
  virtual int hasField(unsigned fieldID, int* has);
  virtual int setGlobalID_func_alreadyLocked(unsigned fieldID, _GUID guid);
  // The full forms; `id` -2 asks for a new ID.
  virtual int addRecord_func_alreadyLocked(IRecord* record, int* newID, IPack** indexInfo, int id,
                                           int skipPermissionCheck, IRecord** formulaValues) = 0;
  virtual int updateRecordByQuery(int id, IRecord* changes);
  virtual int updateRecord_func_alreadyLocked(int id, IRecord* changes, IRecord** previous, int* existed,
                                              IRecord** updated, IPack** indexInfo, int quiet, int skipPermissionCheck,
                                              CStdSet<unsigned>* formulaFields, IRecord** formulaValues) = 0;
  virtual int deleteRecordByQuery(int id);
  virtual int deleteRecord_func_alreadyLocked(int id, IRecord** deleted, int* existed, IPack** indexInfo, int quiet,
                                              int skipPermissionCheck) = 0;
  virtual int setIndexing_func_alreadyLocked(unsigned fieldID, unsigned flags) = 0;
  virtual int createField_func_alreadyLocked(unsigned fieldID, const CXString& name, const tFieldType& type) = 0;
  virtual int deleteField_func_alreadyLocked(unsigned fieldID) = 0;
  virtual int setFieldAdditionalProperties_func_alreadyLocked(unsigned fieldID, IPack* properties);
  virtual int setExternalName_func_alreadyLocked(unsigned fieldID, const CXString& name, unsigned language);
  virtual int setGlobalAdditionalProperties_func_alreadyLocked(IPack* properties);
  virtual int countFields_alreadyLocked(int* count) = 0;
  virtual int getIndField_alreadyLocked(int index, unsigned* fieldID, CXString* name, tFieldType* type) = 0;
  virtual int makeNewFieldID_alreadyLocked(unsigned* fieldID) = 0;
  virtual int setFieldProperties_func_alreadyLocked(unsigned fieldID, unsigned indexing, const CXString& name,
                                                    unsigned language, const CXString& externalName,
                                                    IPack* externalNames, IPack* additional) = 0;
  // Converts the record's dates between the stored and the caller's time
  // base (`outgoing` towards the caller).
  virtual int adjustDateValues(IRecord* record, int outgoing);
  virtual int rebuildFieldIndex_alreadyLocked(unsigned fieldID, int newField, IProgress* progress,
                                              int progressArgument) = 0;
  // Hand the change to the process's trigger manager with the acting
  // user's UID; 1 when there is a manager (its own outcome is not used).
  virtual int fireRecordAdded(IRecord* record, int id);
  virtual int fireRecordUpdated(IRecord* previous, IRecord* updated, int id);
  virtual int fireRecordDeleted(IRecord* record, int id);
  virtual int supportsFieldType(unsigned type) = 0;

  // ---- CAbstractTable
  // With the write lock held: copies the field definitions of `source`
  // (its ITable, and IFieldPropertiesPrivate when this table has field
  // properties, else kdbeErrNoInterface) but the record ID, the catalog
  // name and unsupported types: name, type, global ID, additional
  // properties, the external names of the installed languages and of
  // language 0, and, but for the categories field, the indexing with empty
  // indexes; then the global additional properties. Stops at the first
  // failure.
  int cloneFrom_alreadyLocked(ITablePrivate* source) override;
  // Sets the has-field-properties flag from the master table's type.
  int load(int* flag) override;
  // hasClosed(table, database ID) on the closing channel.
  int sendCloseMessage() override;

  // Adds the listener to (or removes it from) the channel of `iid`; an IID
  // that no channel serves changes nothing and succeeds.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);
  int hasFieldProperties() const { return m_hasFieldProperties; }
  // The record under the given ID, checked as an add is.
  int addRecord_func_alreadyLocked(int id, IRecord* record);
  // The part of `iid`, with a reference, by the rule for IFieldProperties.
  tResultCode queryTableInterface(const _GUID& iid, void** out);

  // ---- Category assignments
  // The category IDs of the record's categories field (none: empty); a
  // null record fails.
  int getCategories(IRecord* record, CStdSet<int>* categories);
  // Tells the database of the categories that one record of `previous`
  // and `updated` has and the other lacks; failures are not reported.
  void updateCategoryAssignment(int id, IRecord* previous, IRecord* updated);

  // The GUIDs of the fields that `record` holds or marks undefined, for
  // the fields that have one.
  int convertRecordContentIntoSetOfFieldUIDs(IRecord* record, CStdSet<_GUID>* fields);

  ORVAN_BEGIN_INTERFACE_PART(ITable, ITable)
  ITABLE_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITable)
  ORVAN_BEGIN_INTERFACE_PART(IFieldProperties, IFieldProperties)
  IFIELDPROPERTIES_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IFieldProperties)
  ORVAN_BEGIN_INTERFACE_PART(IFieldProperties3, IFieldProperties3)
  IFIELDPROPERTIES3_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IFieldProperties3)
  ORVAN_BEGIN_INTERFACE_PART(IFieldPropertiesPrivate, IFieldPropertiesPrivate)
  IFIELDPROPERTIESPRIVATE_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IFieldPropertiesPrivate)
  ORVAN_BEGIN_INTERFACE_PART(ITablePrivate, ITablePrivate)
  ITABLEPRIVATE_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITablePrivate)
  ORVAN_BEGIN_INTERFACE_PART(IUpdateSource, IUpdateSource)
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  ORVAN_END_INTERFACE_PART(IUpdateSource)

 protected:
  // The channels, in the order of g_UpdateSourceList.
  CUpdateSourceClosing<CCommonTable> m_closingSource;
  CUpdateSourceIdle m_idleSource;
  CUpdateSourceTableLayout<CCommonTable> m_layoutSource;
  CUpdateSourceTableItems<CCommonTable> m_itemsSource;
  CUpdateSourceTableRecordsInternal m_recordsSource;
  CUpdateSourceTableRecordsInternal2 m_reIndexingSource;
  static long long g_UpdateSourceList[];

  CCommonDatabase* database() const { return m_database; }
  // After a record was added and the lock released: the table-items and
  // record listeners, then the record's categories to the database.
  int announceAdded(IRecord* record, int id, IPack* positions);
  // Where a change puts the index positions of its record: `positions`
  // while record listeners are registered, else nowhere.
  IPack** positionsWanted(IPack** positions);
  // Empties the field-definition cache.
  void clearFieldDefinitionCache();
  // kdbeErrOutOfRange for kReservedField.
  static int checkFieldID(unsigned fieldID);
  // The master table's interface `iid` (kdbeErrNoInterface when it lacks
  // it; kdbeErrTableClosed once released), with a reference.
  template <class Interface>
  int masterInterface(const _GUID& iid, Interface** out);
  // Under the read lock, on an open table: `read`.
  template <class Read>
  int underReadLock(Read&& read) {
    if (!readLock()) return 0;
    const int done = checkOpen() && read();
    return readUnlock() && done;
  }
  // Under the write lock, on an open table: `change`, which writes and so
  // must never run under the read lock alone.
  template <class Change>
  int underWriteLock(Change&& change) {
    if (!writeLock()) return 0;
    const int done = checkOpen() && change();
    return writeUnlock(done, __FILE__, __LINE__) && done;
  }

 private:
  // The notices a field change sends.
  enum tFieldNotice { kNoNotice, kFieldUpdated, kFieldAddedAndUpdated, kFieldDeleted };

  // The public changing wrapper around `change` (see above).
  template <class Change>
  int changeField(unsigned fieldID, tFieldNotice notice, Change&& change);
  // On an open table: `call(master table)` as a success flag.
  template <class Call>
  int forwardToMaster(Call&& call);
  void notifyFieldChange(tFieldNotice notice, unsigned fieldID, const _GUID& guid);
  int cachedFieldDefinitions(unsigned language, IPack** definitions);
  int buildFieldDefinitions(unsigned language, IPack** definitions);
  int cacheFieldDefinitions(unsigned language, IPack* definitions);
  int cloneField(ITable* source, IFieldPropertiesPrivate* properties, unsigned fieldID, const CXString& name,
                 const tFieldType& type);
  int cloneFieldProperties(IFieldPropertiesPrivate* properties, unsigned fieldID);
  // An update under the write lock, then its notices. The by-query batch
  // converts the dates of the changes once, before its first record.
  // `formulaFields` (null: all) are the formula fields recomputed.
  int changeRecord(int id, IRecord* changes, int quiet, IRecord** formulaValues, int convertDates,
                   CStdSet<unsigned>* formulaFields = nullptr);
  // A delete under the write lock, then its notices and triggers. A
  // permission refusal releases the lock as a success (nothing changed).
  // By query: quiet, no category notice, and the triggers' outcome is the
  // result.
  int removeRecord(int id, int byQuery);

  // The trigger manager's call `fire` with the catalog's IDatabase, this
  // table's ITable and the acting user's UID.
  template <class Fire>
  int fireTrigger(Fire&& fire);

  CCommonDatabase* m_database;
  int m_hasFieldProperties = 0;
  CCthSimpleLock m_fieldDefinitionCacheLock;
  CInterfacePtr<IPack> m_fieldDefinitionCache;
};

template <class Interface>
int CCommonTable::masterInterface(const _GUID& iid, Interface** out) {
  *out = nullptr;
  if (!checkOpen()) return 0;
  IMasterTable* const master = masterTable();
  if (!master || comFailed(master->QueryInterface(iid, reinterpret_cast<void**>(out))) || !*out) {
    return uerNoError(kdbeErrNoInterface);
  }
  return 1;
}

#endif  // COMMON_TABLE_H
