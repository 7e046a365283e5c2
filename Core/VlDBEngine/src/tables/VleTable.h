// CVleTable: a record table kept in a catalog file. To CCommonTable it adds
// the storage: the table's record files (TableRecordFiles.h) and index
// files (TableIndexFiles.h), the catalog file's logical-file manager (which
// also answers IPhysicalFile and IInterrupt) and the engine's temporary
// file, and the interface parts ITableBrowsing, ITableServer,
// ITableBrowsingPrivate, IIDList, IIDListPrivate, INotifyIdle, ITableMisc,
// IFieldProperties2, IRecordTriggers, IFieldProperties4, IFieldProperties5,
// IObjectPermissions and IDBMirroring.
//
// The database loads the table once (files created or opened), may close it
// (every later operation reports kdbeErrTableClosed) and the final release
// deletes the file objects. All tables of a catalog share the catalog
// file's read/write lock. Operations that touch the files check the state
// first, in this order: closed (kdbeErrTableClosed), repairing or
// rebuilding indexes (kdbeErrTableBusy), compressing
// (kdbeErrTableCompressing), each with the table's name. The busy flags and
// the field-rebuild state change only under the write lock.
//
// The table is a read-only IIDList of its record IDs: the changing list
// operations report kdbeErrInternal and change nothing.
//
// Source files: VleTable.cpp (construction, load, close, locks, firing
// triggers, removal, idle), VleTableParts.cpp (the interface map and the
// parts), VleTableRecords.cpp (counting, the ID list, enumeration,
// relation IDs, the disk-space and file-size guards, reading records,
// dates), VleTableRecordChanges.cpp (add, update, delete and the by-query
// batches), VleTablePermissions.cpp (record permissions and the
// view-permission index), VleTableTriggers.cpp (record triggers),
// VleTableFields.cpp (field definitions, string-enumeration values),
// VleTableCategories.cpp (category assignments, the table's relation),
// VleTableFormulas.cpp (formula fields), VleTableQueryText.cpp (the
// readable query text and the query log), VleTableSearchResults.cpp (the
// index files of a condition's result, all records),
// VleTableSorting.cpp (record-ID sorting), VleTableStatistics.cpp (field
// statistics),
// VleTableMaintenance.cpp (compression, repair and the index rebuilds),
// VleTableMigration.cpp (migration, copy, clone and initial mirroring).
// Operations return 1 on success and 0 with the error raised.

#ifndef VLE_TABLE_H
#define VLE_TABLE_H

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CPermissions.h"
#include "tables/CommonTable.h"
#include "ExpressionParser.h"
#include "IDatabase.h"
#include "IIDListExtension.h"
#include "IPhysicalFile.h"
#include "IProgress.h"
#include "IQuery.h"
#include "IRecordFile.h"
#include "ITempFile.h"
#include "schema/RecordPassProgress.h"
#include "schema/TableIndexFiles.h"
#include "schema/TableRecordFiles.h"
#include "database/VleDatabase.h"
#include "intf_INotifyIdle.h"
#include "oiuTime.h"
#include "tables/VolumeSpaceAnswer.h"

class CCategoryIDs;
class IIDPairTable;

// The valid values of a table's string-enumeration fields: the fields that
// have a list of values, and (field << 32) | value ID for each value.
struct tStringEnumValues {
  CStdSet<unsigned> fields;
  CStdSet<unsigned long long> keys;
};

class CVleTable : public CCommonTable {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // The field of a record's permissions pack.
  static constexpr unsigned kPermissionsField = 0xFFFFFFFC;
  // The field of a record's trigger list.
  static constexpr unsigned kTriggersField = 0xFFFFFFFD;

  // Holds the master table, the logical-file manager and the temporary
  // file; reads the catalog's format version. Nothing is opened until load.
  CVleTable(CVleDatabase* database, IMasterTable* master, ILogicalFileMgr* files, ITempFile* tempFile);
  ~CVleTable() override;

  void OnFinalRelease() override;
  // The clock (seconds) by which an answer of the volume's free space ages.
  void setSpaceCheckClock(std::function<double()> now) { m_spaceClock = std::move(now); }

  // ---- CAbstractTable
  // Closes the base table (closing listeners told, master table released)
  // and unregisters the table's idle part from the master table.
  int close() override;
  // Under the write lock: the record files, the index files, then the
  // master-table entry (and close).
  int remove() override;
  // Into an empty table only (else kdbeErrTableNotEmpty, nothing read):
  // every record of `source` (ITableBrowsing, else kdbeErrNoInterface)
  // that can be read is added under its own ID. A failed add is reported
  // to the system log and the copy goes on; the third in a row stops it
  // with failure. *canceled tells whether the progress object canceled.
  int copyFrom_alreadyLocked(ITablePrivate* source, IProgress* progress, int* canceled) override;
  // The source's field definitions, then the index files they require.
  int cloneFrom_alreadyLocked(ITablePrivate* source) override;
  // Loads the base table, creates and opens the record files and the index
  // files (the index-file set drops obsolete and adds missing files; *flag
  // tells what the file sets report), registers the idle part with the
  // master table and opens the logical files.
  int load(int* flag) override;
  // The catalog file's lock.
  int readLock() override;
  int readUnlock() override;
  int writeLock() override;
  int writeUnlock(int success, const char* sourceFile, int line) override;

  // ---- CCommonTable slots
  using CCommonTable::addRecord;
  // Search under the read lock, then one record at a time under the write
  // lock: update quietly (a record gone meanwhile ends the batch), delete
  // (a record gone meanwhile is skipped).
  int updateRecordsByQuery(IQuery* query, IRecord* changes) override;
  int deleteRecordsByQuery(IQuery* query) override;
  int search(IQuery* query, IIDList* found) override;
  int searchIn(IQuery* query, IIDList* found) override;
  int searchExtend(IQuery* query, IIDList* found) override;
  int searchAll(IIDList* found) override;
  // `hostItemID` -2 counts every record; any other value the records whose
  // host item ID equals it. A stripped catalog has no records.
  int countRecords_alreadyLocked(int hostItemID, unsigned* count) override;
  // Repairs the record file; the field-definition cache is emptied.
  int repair_alreadyLocked(IProgress* progress, int* canceled) override;
  // Compacts the record file (the catalog file is compacted by the
  // database).
  int compress_alreadyLocked(IProgress* progress, int* canceled) override;
  int compressionWouldReclaim_alreadyLocked(u64* bytes) override;
  int addRecord_func_alreadyLocked(IRecord* record, int* newID) override;
  int updateRecord_func_alreadyLocked(int id, IRecord* changes) override;
  int deleteRecord_func_alreadyLocked(int id) override;
  int getIndexing_alreadyLocked(unsigned fieldID, unsigned* flags) override;
  // The stored record with the requested fields (null: all, with the
  // categories); see getRecord. A record that cannot be read is reported to
  // the system log and fails with the record file's error.
  int getRecord_alreadyLocked(int id, IIDList* fields, IRecord** record, int searchInProgress) override;
  int addRecord_func_alreadyLocked(IRecord* record, int* newID, IPack** indexInfo, int id, int skipPermissionCheck,
                                   IRecord** formulaValues) override;
  int updateRecord_func_alreadyLocked(int id, IRecord* changes, IRecord** previous, int* existed, IRecord** updated,
                                      IPack** indexInfo, int quiet, int skipPermissionCheck,
                                      CStdSet<unsigned>* formulaFields, IRecord** formulaValues) override;
  int deleteRecord_func_alreadyLocked(int id, IRecord** deleted, int* existed, IPack** indexInfo, int quiet,
                                      int skipPermissionCheck) override;
  int setIndexing_func_alreadyLocked(unsigned fieldID, unsigned flags) override;
  int createField_func_alreadyLocked(unsigned fieldID, const CXString& name, const tFieldType& type) override;
  int deleteField_func_alreadyLocked(unsigned fieldID) override;
  int countFields_alreadyLocked(int* count) override;
  int getIndField_alreadyLocked(int index, unsigned* fieldID, CXString* name, tFieldType* type) override;
  int makeNewFieldID_alreadyLocked(unsigned* fieldID) override;
  int setFieldProperties_func_alreadyLocked(unsigned fieldID, unsigned indexing, const CXString& name,
                                            unsigned language, const CXString& externalName, IPack* externalNames,
                                            IPack* additional) override;
  // Dates are stored in UTC from format version 12 on, else in local
  // time; a caller uses UTC unless its client release is older than 7.0.
  int adjustDateValues(IRecord* record, int outgoing) override;
  // Under the read lock, with dates for the caller. In `fields`
  // 0xFFFFFFF3 leaves the categories out, 0xFFFFFFFE adds the record ID
  // and 0xFFFFFFFB the catalog's name; fields asked for and not stored are
  // marked undefined. With `searchInProgress` the stored pack comes as it
  // is and the logical files are taken as open.
  int getRecord(int id, IIDList* fields, IRecord** record) override;
  int getRecord(int id, IIDList* fields, IRecord** record, int searchInProgress);
  // The records of `ids` as getRecord reads each, under one read lock and
  // in one walk of the record file, into records[i]: null for an ID that
  // is not stored or whose record the user may not view (not reported as
  // unreadable). A failure leaves every record null.
  int getRecords(const int* ids, int count, IIDList* fields, IRecord** records);
  // Builds the field's indexes aside and commits them; see ITableServer.
  // While it runs, the published field-rebuild state lets record changes
  // reach the index being built. A canceled pass commits nothing and fails
  // with kdbeErrCanceled.
  int rebuildFieldIndex_alreadyLocked(unsigned fieldID, int newField, IProgress* progress,
                                      int progressArgument) override;
  // In a mirroring-slave catalog no trigger fires (and the call succeeds).
  int fireRecordAdded(IRecord* record, int id) override;
  int fireRecordUpdated(IRecord* previous, IRecord* updated, int id) override;
  int fireRecordDeleted(IRecord* record, int id) override;
  // Every field type is supported.
  int supportsFieldType(unsigned type) override;
  // A new search under the caller's lock, without deadline or log.
  int search_alreadyLocked(IQuery* query, IIDList* found);
  // Every record into the list; reports only closed and compressing.
  int findAll_alreadyLocked(IIDList* found);
  // Under the caller's lock, for the field statistics: the restriction
  // itself without queries; else the records with a value in `fieldID`
  // among those the queries find (both: either), cut to the restriction.
  int getRecordsWithFieldValue_alreadyLocked(unsigned fieldID, IQuery* first, IQuery* second, IIDList* restriction,
                                             IIDList** found);

  // ---- ITableBrowsing, ITableBrowsingPrivate
  // A search for one text condition on a field of this table.
  int singleStringSearch(unsigned fieldID, tQueryFindOperation operation, const CXString& value, IIDList* found);
  int singleStringSearch_alreadyLocked(unsigned fieldID, tQueryFindOperation operation, const CXString& value,
                                       IIDList* found);
  int getRecord_searchInProgress(int id, IIDList* fields, IRecord** record);
  int getSortIndexType(unsigned fieldID, tSortIndexType* type);
  int sortIDs(IIDList* ids, unsigned fieldID, tSortIndexType type, IUnknown* target, IIDList** withoutValue);
  // Empties every index and adds every record again in one record-file
  // transaction, firing re-indexing started, one notice per record and
  // finished. A canceled pass ends the transaction and fails with
  // kdbeErrCanceled, *canceled set.
  int rebuildIndices_alreadyLocked(IProgress* progress, int* canceled);
  // Under the read lock: the record at the cursor with its stored fields
  // (no category assignments); *record is null on failure.
  int getFirstRecord(unsigned* cursor, IRecord** record);
  int getNextRecord(unsigned* cursor, IRecord** record);
  int getSortIndexInfo_alreadyLocked(unsigned fieldID, tFieldType* type, tSortIndexType* sortType,
                                     tStringEnumSortType* enumSortType, CStdVector<int>* valueIDs,
                                     CStdMap<int, CXString>* valueNames);
  int createResult(CSingleCondition& condition, CSingleResult* result);
  // Converts the table from the catalog format version read when it was
  // made: records of version 12 get the current permission names, a
  // version 15 table rebuilds its view-permission index; other versions
  // need nothing. Then the version is read again, so that a second call
  // does nothing.
  int migrate_alreadyLocked(IProgress* progress);
  // One record's conversion in a migration pass, after its entries went
  // into the index files being filled.
  typedef int (CVleTable::*tRecordMigrationStep)(IRecordFile* records, IRecord* record, int id);
  // The pass: the index files convert themselves; those they emptied are
  // filled again, and `step` (may be null) runs for every record, in one
  // record-file transaction with re-indexing notices. Nothing to fill and
  // no step: nothing to do.
  int migrate_alreadyLocked(tRecordMigrationStep step, IProgress* progress);
  int migrateFrom_7_0_alreadyLocked(IRecordFile* records, IRecord* record, int id);
  int migrateFrom_8_1_alreadyLocked(IRecordFile* records, IRecord* record, int id);

  // ---- ITableServer
  int addRecord(IRecord* record, int id, int notify);
  // Under the write lock.
  int rebuildFieldIndex(unsigned fieldID, int newField, IProgress* progress, int progressArgument);
  int getDailyStatistics(unsigned fieldID, unsigned startDate, unsigned* counts, unsigned days);
  int removeCategoryAssignments(int categoryID);
  int getCategoryStatistics(int* categoryIDs, unsigned count, unsigned options, IQuery* query1, IQuery* query2,
                            unsigned* counts);
  int getRecordFieldValueRange(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids, unsigned* count,
                               tItemFieldStatisticsEntry* range);
  int addRecordFieldStatistics(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,
                               tItemFieldStatisticsEntry* entries, unsigned count);
  int addTopRecordFieldStatistics(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids, unsigned top,
                                  tItemFieldStatisticsEntry* range, CStdVector<tItemFieldStatisticsEntry>* entries);

  // ---- IIDList, IIDListPrivate: the record IDs in ascending order.
  int countIDs(int* count);
  int getIDs(int start, int maxCount, int* ids, int* gotCount);
  int hasID(int id, int* present, int* position);
  int countIDs_alreadyLocked(int* count);
  int getIDs_alreadyLocked(int start, int maxCount, int* ids, int* gotCount);
  // Checks the state but does not open the logical files.
  int hasID_alreadyLocked(int id, int* present, int* position);
  // The changing operations: kdbeErrInternal.
  int removeID(int id, int* wasPresent, int* position);
  int removeID_alreadyLocked(int id, int* wasPresent, int* position);
  int addID(int id, int* wasPresent, int* position);
  int intersect(IIDList* other);
  int subtract(IIDList* other);
  int merge(IIDList* other);
  int removeAllIDs();
  int copyFrom(IIDList* other);

  // ---- INotifyIdle: the table's idle listeners; always succeeds.
  int doIdle(int* flag);

  // ---- ITableMisc, IFieldProperties2, 4 and 5, IRecordTriggers,
  // IObjectPermissions, IDBMirroring
  // The number of records, the progress total of a copy.
  int getCopyProgressTotal_alreadyLocked(unsigned* total);
  // Under the read lock: the record's permissions, names adapted to the
  // client.
  int getPermissions(int id, CPermissions* permissions);
  // Under the write lock, with "$ModifyItemPermissions": stores the set
  // (names adapted from the client's release), keeps the view-permission
  // index in step and tells the item listeners.
  int setPermissions(int id, CPermissions* permissions);
  int getFieldProperties(_GUID guid, unsigned* fieldID, tFieldType* type, unsigned* indexing, CXString* name,
                         unsigned* language, CXString* externalName, IPack** externalNames, IPack** additional);
  int getIndFieldProperties(int index, unsigned* fieldID, int* hasGUID, _GUID* guid, tFieldType* type,
                            unsigned* indexing, CXString* name, unsigned* language, CXString* externalName,
                            IPack** externalNames, IPack** additional);
  int getFieldsProperties(IPack** fields);
  int getSortLanguages(unsigned fieldID, unsigned*** languages);
  int setSortLanguages(unsigned fieldID, unsigned* languages, unsigned count);
  // The record triggers (VleTableTriggers.cpp): a record's trigger list
  // lives in its field kTriggersField like the permissions pack. Changes
  // need write access (else kdbeErrReadOnly) and, unless the user holds
  // "$TriggerAdmin", "$ModifyItemTriggers" in the record; a user who is no
  // trigger administrator removes or replaces only his own triggers (a
  // foreign or unknown one changes nothing) and reads only his own.
  int installTrigger(int id, IPack* trigger, unsigned* triggerID);
  int removeTrigger(int id, IPack* trigger);
  int removeTriggerByID(int id, unsigned triggerID);
  int getTriggers(int id, IPack** triggers);
  int saveTrigger(int id, int triggerID, IPack* trigger);
  // The stored record pack (may be null) and its trigger list (empty when
  // it has none).
  int getRecordTriggers_alreadyLocked(int id, IPack** recordPack, IPack** triggers);
  // Writes the list into the record pack (an empty list deletes the field)
  // and the record file, and hands the record to the mirror.
  int updateRecordTriggers_alreadyLocked(int id, IPack* recordPack, IPack* triggers);
  // When the catalog mirrors: every record, its texts filtered for the
  // mirror, to the mirror manager, with the calling thread's progress
  // advanced once per 50 records.
  int performInitialMirroring();

  // ---- Guards that the write operations call before they change the
  // catalog file.
  // kdbeErrDiskFull when the free pages of the catalog file and the free
  // space of its volume together fall short of (logical files + 16) pages.
  // The volume's answer serves the checks of the next second and 4 MiB of
  // growth while it shows room (CVolumeSpaceAnswer).
  int checkDiskSpace();
  int checkDiskSpace(IPhysicalFile* file);
  // The bytes that `freeKB` of free pages inside the catalog file fall
  // short of (logicalFiles + 16) pages of `pageSize` bytes; 0 when none.
  static unsigned long long spaceShortfall(unsigned freeKB, int logicalFiles, int pageSize);
  // kdbeErrFileTooLarge, with the file's name, above
  // CVleDatabase::getMaxDatabaseSize for the catalog's format version.
  int checkDatabaseFileSize();
  int checkDatabaseFileSize(IPhysicalFile* file);
  // Both checks, in that order, of the one catalog file.
  int checkRoomToWrite();

  // Opens the record files and, unless the catalog file is a backup file,
  // the index files, once.
  int logicalFilesOpen();
  // 1 when the catalog file has fewer than 8 logical files (a stripped
  // catalog, which keeps no records); the count is cached once it reaches 8.
  int databaseIsStripped(int* stripped);

  // ---- The query text and the query log (VleTableQueryText.cpp), for a
  // caller that holds the lock.
  // What a search does with the caller's list: replace it, restrict it to
  // the records that also match, add the matching records to it.
  enum tQueryMode : int32 { kQueryNew = 0, kQueryIn = 1, kQueryExtend = 2 };
  // When error 12 (kdbeErrSearchNotCompleted: the search ran out of its
  // time limit) is the thread's current error, appends one line to
  // "Queries.log" in the logs folder: time, user, milliseconds since
  // `startTime`, the number of IDs in `list`, catalog, table and the query
  // (`query` null: "ALL"), tab-separated, with the tabs and line ends
  // inside the fields escaped. Writes nothing, with success, for any other
  // error or none. The thread's error is left as it was; a part of the
  // line that could not be read makes the result 0, but the line is
  // written with what was gathered.
  int logSearchQuery_locked(double startTime, IQuery* query, tQueryMode mode, IIDList* list);
  // Appends the readable text form of `query` to *out; with
  // `operatorWanted` the first condition, or the first part of a complex
  // query, is preceded by its operator (a complex query's first part by
  // `operation`). Fails when a condition names a field that the master
  // table does not know; *out then holds the text up to there.
  int getQueryString_locked(IQuery* query, int operatorWanted, tQueryBoolOperation operation, CXString* out);
  // Appends the symbol of `operation` ("== " and the like; "!*" and "*"
  // without a blank); nothing for values above 12.
  static void appendFindOpString(tQueryFindOperation operation, CXString* out);
  // The 'UChr' value of condition `index`, of `valueSize` bytes, as text.
  static int getWordIndexRangeQueryStringValue(IQuery* query, int index, unsigned valueSize, CXString* out);

  // ---- Relation IDs, for a caller that holds the lock.
  // Removes from `ids` those the related table does not hold; *remaining
  // (may be null) receives the count left.
  int verifyRelationIDs(IIDList* ids, const CXString& relatedTable, int* remaining);
  // Stores the pairs of (record, related IDs) in the table's first relation
  // after verifying them; a null or empty list changes nothing.
  int restoreRelationIDs(int id, IIDList* relatedIDs);
  // The table's first relation table, whether this table is its first
  // table and the other table's name; none, with success, when the table
  // takes part in no relation.
  int findFirstRelation(IIDPairTable** relation, int* isFirst, CXString* otherTable);

  // ---- Formula fields (VleTableFormulas.cpp): computed into `target`
  // (all, or those of `fields`) in ascending field order, so that a formula
  // reads what lower fields computed; a changed value also goes into
  // `changes` and the formula-values record. A formula that fails stores
  // as its field's failure setting says ('DEFB': 1 clears, 2 stores the
  // fallback text 'FalV') or is reported to the system log.
  int calculateFormulaFields(IRecord* target, IRecord* changes, int id, CStdSet<unsigned>* fields,
                             IRecord** formulaValues);
  int setFieldValueInIRecords(IRecord* target, IRecord* changes, IRecord* formulaValues, unsigned field,
                              IPack* properties, const CExpressionValue& value);
  // Stores one computed value converted to the field's type (null deletes
  // the entry and marks it undefined, an error stores nothing); errors are
  // not recorded.
  int setFieldValue(IRecord* record, unsigned field, IPack* properties, const CExpressionValue& value, int* changed);
  // "fieldvalue"(field [, as text]) and "fieldhasvalue"(field): a field
  // named by ID, GUID text or name, or as "<ancestor table>:<field>" of the
  // host record in that table.
  static void fieldValueFunc(CExpressionValue* result, const std::vector<CExpressionValue>& arguments,
                             void* userData);
  static void fieldHasValueFunc(CExpressionValue* result, const std::vector<CExpressionValue>& arguments,
                                void* userData);

  // ---- Field definitions (VleTableFields.cpp): the master table's, with
  // the state check (countFields and getIndField leave out the rebuilding
  // check) and the upkeep of the index files after indexing changes.
  // The value ID of the entry `text` of the string list `listName`; fails
  // quietly (no error raised) when there is none.
  int findStringEnumValue(const CXString& listName, const CXString& text, int* valueID);
  // The valid values of every string-enumeration field of the table.
  int getValidStringEnumValues(tStringEnumValues* valid);
  // Adds the valid values of `field` of `type` when it is a
  // string-enumeration field; nothing for another type.
  int addValidStringEnumValues(unsigned field, const tFieldType& type, tStringEnumValues* valid);
  // Drops from the record pack of record `id` the values of the fields of
  // `valid` that their lists no longer hold, keeping the others in their
  // order; a field left without values is deleted. *changed becomes 1 when
  // something was dropped (it is not cleared otherwise).
  static int removeInvalidStringEnumValues(IPack* pack, int id, const tStringEnumValues& valid, int* changed);

  // ---- Category assignments (VleTableCategories.cpp), for a caller that
  // holds the lock. Only "AssetRecords" has assignments; in catalogs below
  // format version 12 they are also kept as pairs (record, category) of
  // the relation table "RecordCategoryRelations", from 12 on only in the
  // record, indexed under the categories field. The operations succeed
  // without doing anything where they do not apply.
  // Old format: stores the record's categories as pairs.
  int addAssignedCategories(IRecord* record, int id);
  // Old format: replaces the pairs when `changes` holds the categories
  // field, removes them when it marks the field undefined.
  int updateAssignedCategories(IRecord* changes, int id);
  // Old format: removes the record's pairs.
  int removeAssignedCategories(int id);
  // Old format: the record's categories field becomes the stored pairs.
  // New format: drops the categories that "Categories" no longer holds
  // (the record is written only when some were dropped).
  int getAssignedCategories(IRecord* record, int id);
  // "Categories" only: deletes the key `categoryID` from the table's index
  // of the categories field.
  int removeAssignedRecords(int categoryID);
  // For each ID the number of records assigned to it; 0 stands for every
  // record of the table.
  int getAssignedRecordCount(const int* categoryIDs, unsigned count, unsigned* counts);

  // ---- Record permissions (VleTablePermissions.cpp). A record's
  // permissions pack lives in its field kPermissionsField as the bytes of
  // a record pack in stream order; an empty pack is never stored.
  // The record's pack (*permissions, with a reference), or null when it
  // has none.
  static int getPermissionsPackFromRecord(IRecord* record, IPack** permissions);
  // Stores the pack, or deletes the field when the pack has no items.
  static int putPermissionsPackToRecord(IRecord* record, IPack* permissions);
  // The stored record pack and its permissions pack; either out may be null.
  int getRecordPermissions_alreadyLocked(int id, IPack** recordPack, IPack** permissions);
  // Writes `permissions` into `recordPack` and the record file, and hands
  // the record to the mirror when the catalog mirrors.
  int setRecordPermissions_alreadyLocked(int id, IPack* recordPack, IPack* permissions);
  // Adapts the permission names of a record pack read for a client to the
  // client's release; the pack is written only when a name was added.
  int downgradePermissionsPack(IPack* recordPack);
  // Refuses with kdbeErrPermissionDenied (the name as parameter) unless the
  // current user holds `name` for the table or, with `record`, in the
  // record's permissions. No current user, or a logged-in one, is granted;
  // a user without write access is refused.
  int checkPermission(const CXString& name, IRecord* record);
  // The same against a permissions pack (may be null), without the
  // write-access and logged-in rules; no current user: kdbeErrNoCurrentUser.
  int checkPermission(const CXString& name, IPack* permissions);
  // "$CreateItem" for a new record of this table, for the current user:
  // none in the users catalog (the authenticator adds its records for
  // users without rights in it); in "Categories" on the record's parent
  // category, as the category operations ask for it; else on the table.
  int checkAddPermission(IRecord* record);
  // The parent category a category record names (0, the root, when none).
  int parentCategoryOf(IRecord* record, int* parent);
  // Whether the current user holds the catalog permission; 0 without
  // error when not.
  int hasCatalogPermission(const CXString& name);
  // 1 without a current user; else whether the catalog is writable and the
  // user has write access.
  int hasWriteAccess();
  // The view-permission index: one entry (user-or-role key, record ID) for
  // each holder of the view permission. A null pack has none.
  int addViewPermissionIndex(IPack* permissions, int id);
  int addViewPermissionIndex(IRecord* record, int id);
  int removeViewPermissionIndex(IPack* permissions, int id);
  int removeViewPermissionIndex(IRecord* record, int id);
  // Deletes the entries of the holders only in `previous`, adds those only
  // in `current`.
  int updateViewPermissionIndex(IPack* previous, IPack* current, int id);
  // 1 when the index still holds user and role IDs themselves as keys (or
  // there is no index); the answer is cached until invalidated.
  int uses70xUserAndRoleIndexKeys();
  int invalidate70xUserAndRoleIndexKeysUsage();

#define VLETABLE_DECLARE_PRIVATE_OPERATION(name, plain, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ITableBrowsing, ITableBrowsing)
  ITABLEBROWSING_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITableBrowsing)
  ORVAN_BEGIN_INTERFACE_PART(ITableServer, ITableServer)
  ITABLESERVER_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITableServer)
  ORVAN_BEGIN_INTERFACE_PART(ITableBrowsingPrivate, ITableBrowsingPrivate)
  ITABLEBROWSINGPRIVATE_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITableBrowsingPrivate)
  ORVAN_BEGIN_INTERFACE_PART(IIDList, IIDList)
  IIDLIST_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIDList)
  ORVAN_BEGIN_INTERFACE_PART(IIDListPrivate, IIDListPrivate)
  IIDLISTPRIVATE_OPERATIONS(VLETABLE_DECLARE_PRIVATE_OPERATION)
  ORVAN_END_INTERFACE_PART(IIDListPrivate)
  ORVAN_BEGIN_INTERFACE_PART(INotifyIdle, INotifyIdle)
  tResultCode doIdle(int* flag) override;
  ORVAN_END_INTERFACE_PART(INotifyIdle)
  ORVAN_BEGIN_INTERFACE_PART(ITableMisc, ITableMisc)
  ITABLEMISC_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITableMisc)
  ORVAN_BEGIN_INTERFACE_PART(IFieldProperties2, IFieldProperties2)
  IFIELDPROPERTIES2_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IFieldProperties2)
  ORVAN_BEGIN_INTERFACE_PART(IRecordTriggers, IRecordTriggers)
  IRECORDTRIGGERS_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IRecordTriggers)
  ORVAN_BEGIN_INTERFACE_PART(IFieldProperties4, IFieldProperties4)
  IFIELDPROPERTIES4_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IFieldProperties4)
  ORVAN_BEGIN_INTERFACE_PART(IFieldProperties5, IFieldProperties5)
  IFIELDPROPERTIES5_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IFieldProperties5)
  ORVAN_BEGIN_INTERFACE_PART(IObjectPermissions, IObjectPermissions)
  IOBJECTPERMISSIONS_OPERATIONS(TABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IObjectPermissions)
  ORVAN_BEGIN_INTERFACE_PART(IDBMirroring, IDBMirroring)
  tResultCode performInitialMirroring() override;
  ORVAN_END_INTERFACE_PART(IDBMirroring)
#undef VLETABLE_DECLARE_PRIVATE_OPERATION

 private:
  // The state check with the table's name: closed, then repairing or
  // (with `rebuilding`) rebuilding indexes, then compressing.
  int checkState(int rebuilding = 1);
  // The catalog's IDatabase, from the master table.
  int catalogDatabase(IDatabase** catalog);
  int isAssetRecords() const;
  int keepsCategoryPairs() const { return m_version < 12; }
  int categoryRelation(IIDPairTable** relation);
  // The record's categories that "Categories" still holds; *removed tells
  // whether some were dropped.
  int existingCategories(IRecord* record, CCategoryIDs* categories, int* removed);
  // The number of entries with `key` in the field's integer index; 0 when
  // there is no such index.
  int countIndexKey(unsigned fieldID, int key, unsigned* count);
  // Deletes `key` from the integer index of the categories field, if any.
  int deleteCategoryKey(int key);
  // After a change of a field's indexing: drops the index files that the
  // master table no longer defines.
  int removeObsoleteIndexFiles();
  // Before a change of a field's indexing (`withProperties`: given with
  // its properties): 8010 for flags that ask for an index kind the field
  // type cannot have, which would keep the table from loading; flags the
  // master table does not store pass.
  int checkStoredIndexing(unsigned fieldID, unsigned flags, bool withProperties);
  // ---- Binding a condition's result (VleTableSearchResults.cpp): the
  // first of the field's index files of `kinds` that exists (*bound 1),
  // or none (*bound 0, success).
  int bindStringIndex(CSingleResult* result, unsigned field, std::initializer_list<unsigned> kinds, int* bound);
  int bindIntegerIndex(CSingleResult* result, unsigned field, std::initializer_list<unsigned> kinds, int* bound);
  int resultFromPlainCondition(CSingleCondition& condition, CSingleResult* result);
  int bindByOperation(CSingleCondition& condition, CSingleResult* result, int* bound);
  // The field's sort index for the comparing operations and has-value
  // conditions of values that are not text, integers or GUIDs.
  int bindSortIndex(CSingleCondition& condition, CSingleResult* result, int* bound);
  // The relation or the categories index, the category table for names
  // and the category tree.
  int resultFromCategoryCondition(CSingleCondition& condition, CSingleResult* result);
  // The sort indexes of the mean and deviation fields; 8033 without either.
  int resultFromThumbnailCondition(CSingleCondition& condition, CSingleResult* result);
  // ---- Record-ID sorting (VleTableSorting.cpp): the sort language of a
  // text field ('Lang' of a multi-language field, else the module's
  // language) and the order of a string-enumeration field's values from
  // its definition in the catalog open in the process (none open: the
  // outputs stay as they are).
  int sortLanguage(unsigned fieldID, unsigned* language);
  int stringEnumOrder(unsigned fieldID, tStringEnumSortType* enumSortType, CStdVector<int>* valueIDs,
                      CStdMap<int, CXString>* valueNames);
  // ---- Field statistics (VleTableStatistics.cpp), under the caller's read
  // lock, of the records of `ids` (null: all records).
  int getRecordFieldValueRange_alreadyLocked(unsigned fieldID, IIDList* ids, unsigned* count,
                                             tItemFieldStatisticsEntry* range);
  int addRecordFieldStatistics_alreadyLocked(unsigned fieldID, IIDList* ids, tItemFieldStatisticsEntry* entries,
                                             unsigned count);
  int addTopRecordFieldStatistics_alreadyLocked(unsigned fieldID, IIDList* ids, unsigned top,
                                                tItemFieldStatisticsEntry* range,
                                                CStdVector<tItemFieldStatisticsEntry>* entries);
  int dailyStatistics_alreadyLocked(unsigned fieldID, unsigned startDate, unsigned* counts, unsigned days);
  int categoryStatistics_alreadyLocked(int* categoryIDs, unsigned count, unsigned options, IQuery* query1,
                                       IQuery* query2, unsigned* counts);
  // On "AssetRecords" only (other tables succeed untouched), under the read
  // lock: `statistics` of the records of `ids` that the queries select and
  // that have a value in the field (getRecordsWithFieldValue_alreadyLocked).
  template <class Statistics>
  int overSelection(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids, Statistics&& statistics);
  // The records that either query finds (or both, with `intersect`); a
  // missing query is left out.
  int searchQueries(IQuery* query1, IQuery* query2, int intersect, IIDList** selection);
  // The first of the field's index files of `kinds` that the set has, with
  // a reference; null when it has none.
  int firstIndexFile(unsigned fieldID, std::initializer_list<unsigned> kinds, CIndexFile** file);
  int recordIDRange(IIDList* ids, unsigned* count, tItemFieldStatisticsEntry* range);
  int stringEnumRange(unsigned fieldID, IIDList* ids, unsigned* count, tItemFieldStatisticsEntry* range);
  // The size of the largest group of equal keys of the index (of `file`)
  // among the records of `ids`.
  int largestGroup(CIndexFile* file, IIntegerIndex* index, IIDList* ids, unsigned* count,
                   tItemFieldStatisticsEntry* range);
  int addRecordIDBuckets(IIDList* ids, tItemFieldStatisticsEntry* entries, unsigned count);
  // The number of records of `ids`, or of the table.
  int selectedCount(IIDList* ids, unsigned* count);
  int countCategory(int categoryID, unsigned options, IIDList* selection, unsigned* count);
  template <class Interface>
  int query(const _GUID& iid, Interface** out);
  // The catalog file's IPhysicalFile; kdbeErrNoInterface when missing.
  int physicalFile(IPhysicalFile** file);
  int interrupt(IInterrupt** out);
  int standardRecordFile(IRecordFile** file);
  // A record made from the stored pack of `id`, with the values that left
  // their string lists dropped (and the stored pack written back then).
  int readRecordForIndexing(IRecordFile* records, int id, const tStringEnumValues& valid, IRecord** record);
  // Every record into every index, between the started and (unless a
  // step fails) the finished notice.
  int reIndexAll(IRecordFile* records, IInterrupt* stop, const tStringEnumValues& valid, CRecordPassProgress* pass);
  // Every record ID of the record file, for a field rebuild.
  int readPending(IRecordFile* records, IProgress* progress, std::deque<int>* pending);
  // Publishes the field-rebuild state, indexes the pending records into
  // `temp` and commits it once none is left.
  int indexPending(IRecordFile* records, CTempIndex* temp, std::deque<int>* pending, IInterrupt* stop, unsigned fieldID,
                   IProgress* progress);
  // The valid values of the field when it is a string-enumeration field
  // with a list of values; none otherwise.
  int validValuesOfField(unsigned fieldID, tStringEnumValues* valid);
  int countHostItems(int hostItemID, unsigned* count);
  // The parts of getQueryString_locked.
  int appendComplexQueryText(IComplexQuery* query, int operatorWanted, tQueryBoolOperation operation, CXString* out);
  int appendPlainConditionText(IQuery* query, int index, int withOperator, CXString* out);
  int appendCategoryConditionText(IQuery* query, int index, int withOperator, CXString* out);
  // The path of names from the top category down to `id`, joined by ":",
  // with every ":" inside a name doubled.
  int appendCategoryPath(int id, CXString* out);
  // The catalog's name (IDatabase of the master table).
  int catalogName(CXString* name);
  // The view permission's name in this catalog and table.
  CXString viewPermissionName();
  // The holders of the view permission in `permissions` (none for a null
  // pack) and the view-permission index.
  int viewHoldersAndIndex(IPack* permissions, CStdSet<CXString>* holders, IStringIndex** index);
  // Deletes the holder's entry of record `id`, and first its release 7.0
  // entry while the index holds such keys (its failure counts only with
  // `checkOldEntry`).
  int removeHolderEntries(IStringIndex* index, const CXString& holder, int id, int checkOldEntry);
  int readNextRecord(unsigned* cursor, IRecord** record, int first);
  // ---- The search (VleTableSearch.cpp).
  // search, searchIn and searchExtend: under the read lock, with the
  // thread's deadline, then the query log.
  int searchWithDeadline(IQuery* query, IIDList* found, tQueryMode mode);
  // The query walk: a complex query part by part, a special kind, or the
  // query's conditions, folded into `list` as `mode` says.
  int searchHelper(IQuery* query, IIDList* list, tQueryMode mode);
  int searchParts(IComplexQuery* query, IIDList* list, tQueryMode mode);
  int searchSpecial(tQueryType kind, IIDList* list, tQueryMode mode);
  int searchConditions(IQuery* query, unsigned count, IIDList* list, tQueryMode mode);
  // The conditions of one query, left to right, from `operation` on.
  int workConditions(IQuery* query, tQueryBoolOperation operation, IIDList* list);
  // One condition of this table.
  int findInIDList(CSingleCondition& condition, tQueryBoolOperation operation, IIDList* list);
  // Whether `name` is this table's name (ignoring case), "/" and more.
  int isBelowThisTable(const CXString& name) const;
  // Condition `index`, on the sub-table `subTable` (8010 for a name that is
  // not below this table), mapped to the host records here and folded in
  // with `*initial`, or the condition's own operation when null.
  int findInSubTable(IQuery* query, int index, const CXString& subTable, const tQueryBoolOperation* initial,
                     IIDList* list);
  // Replaces the IDs of records of `subTable` by their host records (those
  // without the host field dropped, when the table has it) and keeps the
  // hosts that the table above has; *above becomes that table's name.
  int mapToHosts(IDatabase* catalog, const CXString& subTable, std::vector<int>* ids, CXString* above);
  // A two-condition word range on a word index, answered in one lookup;
  // *handled 0 leaves the query to the normal walk.
  int handleWordIndexRangeMultipleConditionsQuery(IQuery* query, tQueryBoolOperation operation, IIDList* list,
                                                  int* handled);
  int newTempList(IIDList** list);
  // ---- The parts of the formula fields.
  struct tFormulaFuncData;
  static const tExpressionFunction g_functions[4];
  int calculateFormulaField(IRecord* target, IRecord* changes, IRecord* values, int id, unsigned field);
  // The field's external name in the module's language, else language 0.
  int externalNameOf(unsigned field, CXString* name);
  int storeAsType(IRecord* record, unsigned field, int has, const tFieldType& type, int interpretation,
                  const CExpressionValue& value, int* changed);
  template <class Read, class Write>
  int storeInteger(int interpretation, const CExpressionValue& value, int* changed, int has, Read&& read,
                   Write&& write);
  // *known: whether the string list holds the value ID.
  int isStringEnumValue(const CXString& listName, int valueID, int* known);
  static int findField(tFormulaFuncData* context, const CExpressionValue& value, int* found, CXString* table,
                       CInterfacePtr<IRecord>& record, unsigned* field);
  static int findFieldIn(IMasterTable* master, const CXString& table, const CXString& text, unsigned* field,
                         int* found);
  // Walks from the record in *table up to its host record in `ancestor`.
  int hostRecordIn(IMasterTable* master, const CXString& ancestor, CInterfacePtr<IRecord>& record, CXString* table);
  int readFieldValue(tFormulaFuncData* context, const CXString& table, IRecord* record, unsigned field, int asText,
                     CExpressionValue* result);
  int categoriesText(IRecord* record, int asText, CExpressionValue* result);
  int readAsType(IRecord* record, unsigned field, const tFieldType& type, int interpretation, int asText,
                 CExpressionValue* result);
  int readStringEnum(IRecord* record, unsigned field, const tFieldType& type, int interpretation, int asText,
                     CExpressionValue* result);
  // Reads the record's trigger list for the acting user, lets `change`
  // apply itself to it (setting *changed) and stores the list when it
  // changed, under the write lock.
  template <class Change>
  int changeTriggers(int id, Change&& change);
  // ---- Migration and copy (VleTableMigration.cpp).
  int migrateRecords(IRecordFile* records, int count, CStdPtrVector<CIndexFile*>& toFill, tRecordMigrationStep step,
                     IInterrupt* stop, IProgress* progress);
  int migrateRecord(IRecordFile* records, int id, CStdPtrVector<CIndexFile*>& toFill, tRecordMigrationStep step);
  // Quietly: a record that cannot be read is skipped.
  static int readSourceRecord(ITableBrowsing* source, int first, unsigned* cursor, IRecord** record);
  // Adds the record under its ID; counts failures in a row in *failures.
  int copyRecord(IRecord* record, int* failures);

  // ---- Record changes (VleTableRecordChanges.cpp) and reads.
  // What a read adds besides the stored fields.
  struct tRecordExtras {
    int categories = 1;
    int recordID = 0;
    int catalogName = 0;
  };
  // kdbeErrDamaged, and the catalog marked damaged.
  int transactionFailed();
  // Hands the record's pack (filtered) to the mirror when the catalog
  // mirrors; a null pack removes the record there.
  int mirrorRecord(int id, IPack* pack, int added);
  // All fields of the stored record; errors silenced with `quiet`. With
  // `forUser`, a record the current user may not view reads as one that
  // does not exist.
  int readStoredRecord(int id, int quiet, int forUser, IRecord** record);
  // Whether the running field rebuild has still to index record `id`.
  int fieldRebuildPending(int id) const;
  int mergeChanges(IRecord* previous, IRecord* changes, IRecord** updated);
  // What a change does to the record's permissions, read and checked
  // before anything is written: `touched` when it gives or removes them,
  // the stored pack and the new one (null: none).
  struct tPermissionsChange {
    int touched = 0;
    CInterfacePtr<IPack> before, after;
  };
  // Permission bytes that do not make a permissions pack: kdbeErrBadArgument.
  int readPermissionsChange(IRecord* previous, IRecord* changes, tPermissionsChange* change);
  // A change of the permissions needs "$ModifyItemPermissions", as
  // setPermissions does; permissions given back as they were read are no
  // change.
  int checkPermissionsChange(IRecord* previous, IRecord* changes, const tPermissionsChange& change);
  int updateViewPermissions(const tPermissionsChange& change, int id);
  // A change of the trigger list through an update, for the current user,
  // into `updated`: as the trigger operations allow (a user who is no
  // trigger administrator needs "$ModifyItemTriggers" and changes only
  // his own triggers; foreign ones stay). Broken bytes:
  // kdbeErrBadArgument.
  int applyTriggersChange(IRecord* previous, IRecord* changes, IRecord* updated);
  // Leaves in a record read for the current user only the triggers that
  // getTriggers gives him.
  int hideForeignTriggers(IRecord* record);
  // *visible: whether the current user may view the record (the table's
  // view right, or the view permission in the record). No current user,
  // or a logged-in one, views every record.
  int mayView(IPack* recordPack, int* visible);
  // The same for a stored record; one that cannot be read counts as
  // visible, to be refused by the read.
  int mayViewRecord(int id, int* visible);
  // A record the user may not view fails as a missing one
  // (kdbeErrNotFound, reported as unreadable); the second form judges the
  // stored pack the caller has read.
  int checkVisible(int id);
  int checkVisible(IPack* stored, int id);
  int refuseAsMissing(int id);
  // "<table>/<name>" without a further "/".
  int isSubTableName(const CXString& name) const;
  int deleteSubTableRecords(int id);
  int deleteHostedRecords(const CXString& subTable, int id);
  int removeFromIndexes(IRecord* record, int id, IPack** indexInfo);
  int reportUnreadableRecord(int id);
  // The IDs that the query finds, searched under the read lock into an ID
  // list of the temporary file.
  int findForBatch(IQuery* query, IIDList** found);
  // `change` for each ID found, in order, until one fails.
  template <class Change>
  int forEachFound(IQuery* query, Change&& change);
  // The stored pack of record `id`; a failed read is reported as
  // unreadable.
  int readStoredPack(int id, IPack** pack);
  // What a read asks of each record: every stored field (no list), or the
  // stored fields `ids` (ascending) and the extras.
  struct tFieldRequest {
    int all = 1;
    std::vector<int> ids;
    tRecordExtras extras;
  };
  // The request of the requested-field list `requested` (may be null).
  static int fieldRequestOf(IIDList* requested, tFieldRequest* request);
  // Leaves in a stored pack, which must be the read's own, the items that
  // `request` asks for, its permissions converted; *left receives the
  // requested fields that it does not hold.
  int selectFields(IPack* stored, const tFieldRequest& request, std::vector<int>* left);
  int addRecordExtras(IRecord* record, int id, const std::vector<int>& left, const tRecordExtras& extras);
  // The record a read of `fields` hands out, made from the stored pack.
  int recordOfPack(int id, IPack* stored, IIDList* fields, IRecord** record, int searchInProgress);
  // The same for `request` (null: the stored pack as it is, no extras).
  int recordOf(int id, IPack* stored, const tFieldRequest* request, IRecord** record);
  // The read of a caller: a record the current user may not view fails as
  // a missing one. One read of the stored record serves both.
  int readVisibleRecord_alreadyLocked(int id, IIDList* fields, IRecord** record);
  // Those of getRecords, into (*records)[i], which must be empty.
  int readVisibleRecords_alreadyLocked(const int* ids, int count, IIDList* fields,
                                       std::vector<CInterfacePtr<IRecord>>* records);
  int callerUsesUTC();
  // The last client release that uses local time, and the last format
  // version that stores it.
  static constexpr unsigned kLastLocalTimeClient = 0x6FFFF;
  static constexpr unsigned kLastLocalTimeFormat = 11;

  std::unique_ptr<CTableRecordFiles> m_recordFiles;
  std::unique_ptr<CTableIndexFiles> m_indexFiles;
  CInterfacePtr<ILogicalFileMgr> m_files;
  CInterfacePtr<ITempFile> m_tempFile;
  CVolumeSpaceAnswer m_volumeSpace;
  std::function<double()> m_spaceClock = [] { return oiuCurrentPreciseTime(); };
  int m_logicalFileCount = -1;
  CVleDatabase* m_database;
  int m_logicalFilesOpen = 0;
  // The field-rebuild state: published only while a field rebuild runs.
  CTempIndex* m_fieldRebuildIndex = nullptr;
  std::deque<int>* m_fieldRebuildPending = nullptr;
  int m_repairing = 0;
  int m_rebuildingIndices = 0;
  int m_compressing = 0;
  unsigned m_version = 0;
  // The cached answer of uses70xUserAndRoleIndexKeys.
  int m_userAndRoleKeysValid = 0;
  int m_usesUserAndRoleKeys = 1;
};

// The number of record IDs at the positions first .. first + count - 1 of
// the index file that `list` has (every ID without a list); 8030 for an
// index of unknown key type. The caller holds the table's lock.
int getIntersectCount(CIndexFile* indexFile, unsigned first, unsigned count, IIDList* list, unsigned* intersectCount);

// The record pack kept in the binary item `field` of a stored record pack
// (*pack, with a reference), in stream order: an empty record pack when
// there is none.
int getPackFromRecordPack(IPack* recordPack, unsigned field, IPack** pack);
// Stores the pack into the item, or deletes the item when the pack has no
// items.
int putPackToRecordPack(IPack* recordPack, unsigned field, IPack* pack);
// The same on the binary field `field` of a record; no field gives null.
int getPackFromRecord(IRecord* record, unsigned field, IPack** pack);
int putPackToRecord(IRecord* record, unsigned field, IPack* pack);
// *same: whether both records hold the same bytes in `field`, or neither
// holds it.
int sameFieldBytes(IRecord* first, IRecord* second, unsigned field, int* same);
// The permissions pack of a stored record pack (*permissions, with a
// reference): an empty record pack when it has none.
int getPermissionsPackFromRecordPack(IPack* recordPack, IPack** permissions);
// Stores the pack into a stored record pack, or deletes the item when the
// pack has no items.
int putPermissionsPackToRecordPack(IPack* recordPack, IPack* permissions);

#endif  // VLE_TABLE_H
