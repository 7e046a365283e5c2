// The record tables of the catalog engine: ITable reads and changes records
// and fields and searches, ITablePrivate serves the engine's own callers
// (names, maintenance, records under a lock the caller holds),
// IFieldProperties to IFieldProperties5 and IFieldPropertiesPrivate
// describe the fields, ITableServer serves the catalog server (records
// under a given ID, a field's index rebuild, statistics), ITableBrowsing and
// ITableBrowsingPrivate serve searches, sorting and record enumeration,
// ITableMisc the copy of a table, IRecordTriggers the triggers kept in a
// record and IObjectPermissions a record's permissions. The slot orders are
// fixed: implementations in other modules depend on them. Results: 0, or
// kcomFailure with the error recorded; null out-arguments are skipped. The
// `_alreadyLocked` forms expect the caller to hold the catalog's lock.

#ifndef I_TABLE_H
#define I_TABLE_H

#include "CXString.h"
#include "IUnknown.h"

template <typename T>
class CStdSet;
template <typename T>
class CStdVector;
template <typename K, typename V>
class CStdMap;
class CPermissions;
class CSingleCondition;
class CSingleResult;
class IIDList;
class IPack;
class IProgress;
class IQuery;
class IRecord;
struct tItemFieldStatisticsEntry;
enum tQueryFindOperation : int32;
enum tSortIndexType : int32;

// How the values of a string-enumeration field are ordered, as its field
// definition reports it (CFieldDefinition::getStringEnumIDs).
typedef int32 tStringEnumSortType;

// A field's type: a code (0 text, 1 boolean, 2 32-bit integer, 3 real, 4
// date, 5 binary, 6 picture, 7 string enumeration, 8 audio, 9 64-bit
// integer, 10 table) and a qualifier (for code 7 the name of the field's
// string-list table).
struct tFieldType {
  u32 type = 0;
  CXString qualifier;
};

// {A18E3B3A-7BE9-4946-9240-C3ABE342DB0B}
inline constexpr _GUID IID_ITable = {0xA18E3B3A, 0x7BE9, 0x4946, {0x92, 0x40, 0xC3, 0xAB, 0xE3, 0x42, 0xDB, 0x0B}};
// {10C295EE-3239-40CF-B5A2-AA488E392309}
inline constexpr _GUID IID_ITablePrivate = {
    0x10C295EE, 0x3239, 0x40CF, {0xB5, 0xA2, 0xAA, 0x48, 0x8E, 0x39, 0x23, 0x09}};
// {301E79E6-B208-4AAB-930F-825A0D14CFA2}
inline constexpr _GUID IID_IFieldProperties = {
    0x301E79E6, 0xB208, 0x4AAB, {0x93, 0x0F, 0x82, 0x5A, 0x0D, 0x14, 0xCF, 0xA2}};
// {9F28D2E7-5811-42D1-BE87-E427C48FE0F5}
inline constexpr _GUID IID_IFieldProperties2 = {
    0x9F28D2E7, 0x5811, 0x42D1, {0xBE, 0x87, 0xE4, 0x27, 0xC4, 0x8F, 0xE0, 0xF5}};
// {60D285E3-6183-48F3-84AC-18FAE2381CAE}
inline constexpr _GUID IID_IFieldProperties3 = {
    0x60D285E3, 0x6183, 0x48F3, {0x84, 0xAC, 0x18, 0xFA, 0xE2, 0x38, 0x1C, 0xAE}};
// {B335EC9D-46DB-4564-A32A-5E73719BBADC}
inline constexpr _GUID IID_IFieldProperties4 = {
    0xB335EC9D, 0x46DB, 0x4564, {0xA3, 0x2A, 0x5E, 0x73, 0x71, 0x9B, 0xBA, 0xDC}};
// {3F9FB6FB-F535-4B59-8020-3C04F1C95EA6}
inline constexpr _GUID IID_IFieldProperties5 = {
    0x3F9FB6FB, 0xF535, 0x4B59, {0x80, 0x20, 0x3C, 0x04, 0xF1, 0xC9, 0x5E, 0xA6}};
// {82C98471-AA03-4546-93A2-900E33ED2FA5}
inline constexpr _GUID IID_IFieldPropertiesPrivate = {
    0x82C98471, 0xAA03, 0x4546, {0x93, 0xA2, 0x90, 0x0E, 0x33, 0xED, 0x2F, 0xA5}};
// {C0655205-40EB-415B-B16C-DB8B742FF377}
inline constexpr _GUID IID_ITableServer = {
    0xC0655205, 0x40EB, 0x415B, {0xB1, 0x6C, 0xDB, 0x8B, 0x74, 0x2F, 0xF3, 0x77}};
// {481CF7FF-3F70-4AEA-A027-C397D05C667C}
inline constexpr _GUID IID_ITableBrowsing = {
    0x481CF7FF, 0x3F70, 0x4AEA, {0xA0, 0x27, 0xC3, 0x97, 0xD0, 0x5C, 0x66, 0x7C}};
// {554FC63A-1AED-488F-AE3F-796B7D34F2C0}
inline constexpr _GUID IID_ITableBrowsingPrivate = {
    0x554FC63A, 0x1AED, 0x488F, {0xAE, 0x3F, 0x79, 0x6B, 0x7D, 0x34, 0xF2, 0xC0}};
// {EB8CAB4F-A169-4A43-9943-5D188BAF9AD9}
inline constexpr _GUID IID_ITableMisc = {0xEB8CAB4F, 0xA169, 0x4A43, {0x99, 0x43, 0x5D, 0x18, 0x8B, 0xAF, 0x9A, 0xD9}};
// {E5239F69-881A-406C-B5E6-689D1CF4BAF4}
inline constexpr _GUID IID_IRecordTriggers = {
    0xE5239F69, 0x881A, 0x406C, {0xB5, 0xE6, 0x68, 0x9D, 0x1C, 0xF4, 0xBA, 0xF4}};
// {AD3E858E-EF79-4748-A39A-AC0A2436C91F}
inline constexpr _GUID IID_IObjectPermissions = {
    0xAD3E858E, 0xEF79, 0x4748, {0xA3, 0x9A, 0xAC, 0x0A, 0x24, 0x36, 0xC9, 0x1F}};

class ITable : public IUnknown {
 public:
  // `hostItemID` -2 counts every record.
  virtual tResultCode countRecords(int hostItemID, unsigned* count) = 0;
  // `fields` null reads every field.
  virtual tResultCode getRecord(int id, IIDList* fields, IRecord** record) = 0;
  // Every change is checked against the rights of the calling thread's
  // current user (a refusal is error 3006); a thread without one works with
  // every right. There is no way around the check through this interface.
  virtual tResultCode addRecord(IRecord* record, int* newID, IRecord** stored) = 0;
  virtual tResultCode updateRecord(int id, IRecord* changes, IRecord** stored) = 0;
  virtual tResultCode updateRecordsByQuery(IQuery* query, IRecord* changes) = 0;
  // `fields` null recomputes every formula field.
  virtual tResultCode updateFormulaFields(int id, CStdSet<unsigned>* fields, int touchModificationDate) = 0;
  virtual tResultCode deleteRecord(int id) = 0;
  virtual tResultCode deleteRecordsByQuery(IQuery* query) = 0;
  virtual tResultCode setIndexing(unsigned fieldID, unsigned flags) = 0;
  virtual tResultCode getIndexing(unsigned fieldID, unsigned* flags) = 0;
  virtual tResultCode createField(unsigned fieldID, const CXString& name, const tFieldType& type) = 0;
  virtual tResultCode deleteField(unsigned fieldID) = 0;
  virtual tResultCode countFields(int* count) = 0;
  virtual tResultCode getIndField(int index, unsigned* fieldID, CXString* name, tFieldType* type) = 0;
  virtual tResultCode makeNewFieldID(unsigned* fieldID) = 0;
  // The searches put the IDs they find into `found`: a new search, within
  // the list's IDs, adding to them; searchAll gives every record.
  virtual tResultCode search(IQuery* query, IIDList* found) = 0;
  virtual tResultCode searchIn(IQuery* query, IIDList* found) = 0;
  virtual tResultCode searchExtend(IQuery* query, IIDList* found) = 0;
  virtual tResultCode searchAll(IIDList* found) = 0;

 protected:
  ~ITable() = default;
};

class ITablePrivate : public IUnknown {
 public:
  virtual tResultCode close() = 0;
  // Deletes the table's files and its master-table entry, then closes it.
  virtual tResultCode remove() = 0;
  virtual tResultCode countRecords_alreadyLocked(int hostItemID, unsigned* count) = 0;
  // Copies the field definitions of `source`; copyFrom copies its records.
  virtual tResultCode cloneFrom_alreadyLocked(ITablePrivate* source) = 0;
  virtual tResultCode copyFrom_alreadyLocked(ITablePrivate* source, IProgress* progress, int* canceled) = 0;
  virtual tResultCode getName_alreadyLocked(CXString* name) = 0;
  // The table's name ("AssetRecords", "Categories", ...).
  virtual tResultCode getName(CXString* name) = 0;
  // 1 record table, 2 string-list table, 3 relation table.
  virtual tResultCode getType_alreadyLocked(unsigned char* type) = 0;
  virtual tResultCode repair_alreadyLocked(IProgress* progress, int* canceled) = 0;
  virtual tResultCode compress_alreadyLocked(IProgress* progress, int* canceled) = 0;
  virtual tResultCode compressionWouldReclaim_alreadyLocked(u64* bytes) = 0;
  // Under a new ID, checking permissions.
  virtual tResultCode addRecord_func_alreadyLocked(IRecord* record, int* newID) = 0;
  virtual tResultCode updateRecord_func_alreadyLocked(int id, IRecord* changes) = 0;
  virtual tResultCode deleteRecord_func_alreadyLocked(int id) = 0;
  virtual tResultCode getIndexing_alreadyLocked(unsigned fieldID, unsigned* flags) = 0;
  // Under the given ID, checked as addRecord is.
  virtual tResultCode addRecord_func_alreadyLocked(int id, IRecord* record) = 0;
  virtual tResultCode getRecord_alreadyLocked(int id, IIDList* fields, IRecord** record, int searchInProgress) = 0;

 protected:
  ~ITablePrivate() = default;
};

class IFieldProperties : public IUnknown {
 public:
  virtual tResultCode setExternalName(unsigned fieldID, const CXString& name, unsigned language) = 0;
  virtual tResultCode getExternalName(unsigned fieldID, unsigned language, CXString* name, int* found) = 0;
  virtual tResultCode setGlobalID(unsigned fieldID, _GUID guid) = 0;
  virtual tResultCode getGlobalID(unsigned fieldID, _GUID* guid, int* found) = 0;
  // `found` tells whether the table has a field of that GUID.
  virtual tResultCode getByGlobalID(_GUID guid, unsigned* fieldID, CXString* name, tFieldType* type, unsigned* flags,
                                    int* found) = 0;
  virtual tResultCode getFieldAdditionalProperties(unsigned fieldID, IPack** properties) = 0;
  virtual tResultCode setFieldAdditionalProperties(unsigned fieldID, IPack* properties) = 0;
  // The properties of the table as a whole.
  virtual tResultCode getGlobalAdditionalProperties(IPack** properties) = 0;
  virtual tResultCode setGlobalAdditionalProperties(IPack* properties) = 0;
  // A record pack of every field's definition keyed by field ID, with the
  // external names of `language`.
  virtual tResultCode getAllFieldDefinitions(unsigned language, IPack** definitions) = 0;

 protected:
  ~IFieldProperties() = default;
};

// Every property of a field at once; `language` is in and out: the
// language of the external name found, 0 for the fallback. `externalNames`
// is a record pack of the names keyed by language ID.
class IFieldProperties2 : public IUnknown {
 public:
  virtual tResultCode getFieldProperties(_GUID guid, unsigned* fieldID, tFieldType* type, unsigned* indexing,
                                         CXString* name, unsigned* language, CXString* externalName,
                                         IPack** externalNames, IPack** additional) = 0;
  virtual tResultCode getIndFieldProperties(int index, unsigned* fieldID, int* hasGUID, _GUID* guid, tFieldType* type,
                                            unsigned* indexing, CXString* name, unsigned* language,
                                            CXString* externalName, IPack** externalNames, IPack** additional) = 0;

 protected:
  ~IFieldProperties2() = default;
};

class IFieldProperties3 : public IUnknown {
 public:
  // Every property of a stored field at once: indexing flags, name, the
  // external name in `language`, the external names by language and the
  // additional properties.
  virtual tResultCode setFieldProperties(unsigned fieldID, unsigned indexing, const CXString& name, unsigned language,
                                         const CXString& externalName, IPack* externalNames, IPack* additional) = 0;

 protected:
  ~IFieldProperties3() = default;
};

class IFieldProperties4 : public IUnknown {
 public:
  // The table's field list as the master table keeps it.
  virtual tResultCode getFieldsProperties(IPack** fields) = 0;

 protected:
  ~IFieldProperties4() = default;
};

class IFieldProperties5 : public IUnknown {
 public:
  // The sort languages of a text field's sort indexes, in a memory handle
  // of language IDs.
  virtual tResultCode getSortLanguages(unsigned fieldID, unsigned*** languages) = 0;
  virtual tResultCode setSortLanguages(unsigned fieldID, unsigned* languages, unsigned count) = 0;

 protected:
  ~IFieldProperties5() = default;
};

// IFieldProperties's readings for a caller that holds the catalog's lock.
class IFieldPropertiesPrivate : public IUnknown {
 public:
  virtual tResultCode getExternalName_alreadyLocked(unsigned fieldID, unsigned language, CXString* name,
                                                    int* found) = 0;
  virtual tResultCode getGlobalID_alreadyLocked(unsigned fieldID, _GUID* guid, int* found) = 0;
  virtual tResultCode getByGlobalID_alreadyLocked(_GUID guid, unsigned* fieldID, CXString* name, tFieldType* type,
                                                  unsigned* flags, int* found) = 0;
  virtual tResultCode getFieldAdditionalProperties_alreadyLocked(unsigned fieldID, IPack** properties) = 0;
  virtual tResultCode getGlobalAdditionalProperties_alreadyLocked(IPack** properties) = 0;

 protected:
  ~IFieldPropertiesPrivate() = default;
};

class ITableServer : public IUnknown {
 public:
  // Under the given ID, checked as ITable::addRecord is; `notify` non-zero
  // tells the listeners.
  virtual tResultCode addRecord(IRecord* record, int id, int notify) = 0;
  // Builds the field's indexes anew aside and puts them in place; with
  // `newField` set (a field that holds no values yet) they start empty
  // without a record being read. `progressArgument` is handed to the
  // progress object's init.
  virtual tResultCode rebuildFieldIndex(unsigned fieldID, int newField, IProgress* progress, int progressArgument) = 0;
  // The number of records per day from `startDate`, `days` of them.
  virtual tResultCode getDailyStatistics(unsigned fieldID, unsigned startDate, unsigned* counts, unsigned days) = 0;
  virtual tResultCode removeCategoryAssignments(int categoryID) = 0;
  virtual tResultCode getCategoryStatistics(int* categoryIDs, unsigned count, unsigned options, IQuery* query1,
                                            IQuery* query2, unsigned* counts) = 0;
  // The field statistics of the records that the queries and `ids` select
  // (either query may be null; null `ids` stands for all records).
  virtual tResultCode getRecordFieldValueRange(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,
                                               unsigned* count, tItemFieldStatisticsEntry* range) = 0;
  virtual tResultCode addRecordFieldStatistics(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,
                                               tItemFieldStatisticsEntry* entries, unsigned count) = 0;
  virtual tResultCode addTopRecordFieldStatistics(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,
                                                  unsigned top, tItemFieldStatisticsEntry* range,
                                                  CStdVector<tItemFieldStatisticsEntry>* entries) = 0;

 protected:
  ~ITableServer() = default;
};

class ITableBrowsing : public IUnknown {
 public:
  // The records whose field value meets `operation` with `value` into
  // `found`.
  virtual tResultCode singleStringSearch(unsigned fieldID, tQueryFindOperation operation, const CXString& value,
                                         IIDList* found) = 0;
  virtual tResultCode singleStringSearch_alreadyLocked(unsigned fieldID, tQueryFindOperation operation,
                                                       const CXString& value, IIDList* found) = 0;
  virtual tResultCode getRecord(int id, IIDList* fields, IRecord** record) = 0;
  // getRecord for a search that runs under the caller's read lock.
  virtual tResultCode getRecord_searchInProgress(int id, IIDList* fields, IRecord** record) = 0;
  virtual tResultCode getSortIndexType(unsigned fieldID, tSortIndexType* type) = 0;
  // Orders `ids` by the field's sort index into `target`; the IDs without
  // a value into *withoutValue.
  virtual tResultCode sortIDs(IIDList* ids, unsigned fieldID, tSortIndexType type, IUnknown* target,
                              IIDList** withoutValue) = 0;
  // Empties every index and fills it again from the records; *canceled
  // (may be null) tells whether `progress` canceled the pass.
  virtual tResultCode rebuildIndices_alreadyLocked(IProgress* progress, int* canceled) = 0;
  virtual tResultCode countRecords(int hostItemID, unsigned* count) = 0;
  // The records in the record file's order; *cursor carries the place from
  // call to call.
  virtual tResultCode getFirstRecord(unsigned* cursor, IRecord** record) = 0;
  virtual tResultCode getNextRecord(unsigned* cursor, IRecord** record) = 0;
  // Holds the catalog's read lock across several `_alreadyLocked` calls.
  virtual tResultCode readLock() = 0;
  virtual tResultCode readUnlock() = 0;
  // The records of `ids` (`count` of them, in any order) as getRecord reads
  // each, under one read lock and in one walk of the stored records, into
  // records[i]: null for an ID without a record or whose record the current
  // user may not view. A failure (a damaged record among them) leaves every
  // record null. REQUIRES: `records` has room for `count`.
  virtual tResultCode getRecords(const int* ids, int count, IIDList* fields, IRecord** records) = 0;

 protected:
  ~ITableBrowsing() = default;
};

class ITableBrowsingPrivate : public IUnknown {
 public:
  virtual tResultCode search_alreadyLocked(IQuery* query, IIDList* found) = 0;
  virtual tResultCode findAll_alreadyLocked(IIDList* found) = 0;
  virtual tResultCode getSortIndexInfo_alreadyLocked(unsigned fieldID, tFieldType* type, tSortIndexType* sortType,
                                                     tStringEnumSortType* enumSortType, CStdVector<int>* valueIDs,
                                                     CStdMap<int, CXString>* valueNames) = 0;
  virtual tResultCode getRecord_alreadyLocked(int id, IIDList* fields, IRecord** record, int searchInProgress) = 0;
  // Binds `result` to the index files that fit `condition`.
  virtual tResultCode createResult(CSingleCondition& condition, CSingleResult* result) = 0;
  // Converts the table's files to the catalog's format version.
  virtual tResultCode migrate_alreadyLocked(IProgress* progress) = 0;

 protected:
  ~ITableBrowsingPrivate() = default;
};

class ITableMisc : public IUnknown {
 public:
  // The number of progress steps that copyFrom_alreadyLocked reports.
  virtual tResultCode getCopyProgressTotal_alreadyLocked(unsigned* total) = 0;

 protected:
  ~ITableMisc() = default;
};

// The triggers kept in a record, as the acting user may see and change
// them.
class IRecordTriggers : public IUnknown {
 public:
  virtual tResultCode installTrigger(int id, IPack* trigger, unsigned* triggerID) = 0;
  virtual tResultCode removeTrigger(int id, IPack* trigger) = 0;
  virtual tResultCode removeTriggerByID(int id, unsigned triggerID) = 0;
  virtual tResultCode getTriggers(int id, IPack** triggers) = 0;
  virtual tResultCode saveTrigger(int id, int triggerID, IPack* trigger) = 0;

 protected:
  ~IRecordTriggers() = default;
};

class IObjectPermissions : public IUnknown {
 public:
  virtual tResultCode getPermissions(int id, CPermissions* permissions) = 0;
  // In and out: the permissions stored are handed back as the record
  // keeps them.
  virtual tResultCode setPermissions(int id, CPermissions* permissions) = 0;

 protected:
  ~IObjectPermissions() = default;
};

// The operations of each interface as X(name, parameters, arguments), in
// slot order, for classes that declare and forward them in one go.
// clang-format off
#define ITABLE_OPERATIONS(X)                                                                            \
  X(countRecords, (int hostItemID, unsigned* count), (hostItemID, count))                               \
  X(getRecord, (int id, IIDList* fields, IRecord** record), (id, fields, record))                       \
  X(addRecord, (IRecord* record, int* newID, IRecord** stored), (record, newID, stored))                \
  X(updateRecord, (int id, IRecord* changes, IRecord** stored), (id, changes, stored))                  \
  X(updateRecordsByQuery, (IQuery* query, IRecord* changes), (query, changes))                          \
  X(updateFormulaFields, (int id, CStdSet<unsigned>* fields, int touchModificationDate),                \
    (id, fields, touchModificationDate))                                                                \
  X(deleteRecord, (int id), (id))                                                                       \
  X(deleteRecordsByQuery, (IQuery* query), (query))                                                     \
  X(setIndexing, (unsigned fieldID, unsigned flags), (fieldID, flags))                                  \
  X(getIndexing, (unsigned fieldID, unsigned* flags), (fieldID, flags))                                 \
  X(createField, (unsigned fieldID, const CXString& name, const tFieldType& type), (fieldID, name, type)) \
  X(deleteField, (unsigned fieldID), (fieldID))                                                         \
  X(countFields, (int* count), (count))                                                                 \
  X(getIndField, (int index, unsigned* fieldID, CXString* name, tFieldType* type),                      \
    (index, fieldID, name, type))                                                                       \
  X(makeNewFieldID, (unsigned* fieldID), (fieldID))                                                     \
  X(search, (IQuery* query, IIDList* found), (query, found))                                            \
  X(searchIn, (IQuery* query, IIDList* found), (query, found))                                          \
  X(searchExtend, (IQuery* query, IIDList* found), (query, found))                                      \
  X(searchAll, (IIDList* found), (found))
#define ITABLEPRIVATE_OPERATIONS(X)                                                                     \
  X(close, (), ())                                                                                      \
  X(remove, (), ())                                                                                     \
  X(countRecords_alreadyLocked, (int hostItemID, unsigned* count), (hostItemID, count))                 \
  X(cloneFrom_alreadyLocked, (ITablePrivate* source), (source))                                         \
  X(copyFrom_alreadyLocked, (ITablePrivate* source, IProgress* progress, int* canceled),                \
    (source, progress, canceled))                                                                       \
  X(getName_alreadyLocked, (CXString* name), (name))                                                    \
  X(getName, (CXString* name), (name))                                                                  \
  X(getType_alreadyLocked, (unsigned char* type), (type))                                               \
  X(repair_alreadyLocked, (IProgress* progress, int* canceled), (progress, canceled))                   \
  X(compress_alreadyLocked, (IProgress* progress, int* canceled), (progress, canceled))                 \
  X(compressionWouldReclaim_alreadyLocked, (u64* bytes), (bytes))                                       \
  X(addRecord_func_alreadyLocked, (IRecord* record, int* newID), (record, newID))                       \
  X(updateRecord_func_alreadyLocked, (int id, IRecord* changes), (id, changes))                         \
  X(deleteRecord_func_alreadyLocked, (int id), (id))                                                    \
  X(getIndexing_alreadyLocked, (unsigned fieldID, unsigned* flags), (fieldID, flags))                   \
  X(addRecord_func_alreadyLocked, (int id, IRecord* record), (id, record))                              \
  X(getRecord_alreadyLocked, (int id, IIDList* fields, IRecord** record, int searchInProgress),         \
    (id, fields, record, searchInProgress))
#define IFIELDPROPERTIES_OPERATIONS(X)                                                                  \
  X(setExternalName, (unsigned fieldID, const CXString& name, unsigned language), (fieldID, name, language)) \
  X(getExternalName, (unsigned fieldID, unsigned language, CXString* name, int* found),                 \
    (fieldID, language, name, found))                                                                   \
  X(setGlobalID, (unsigned fieldID, _GUID guid), (fieldID, guid))                                       \
  X(getGlobalID, (unsigned fieldID, _GUID* guid, int* found), (fieldID, guid, found))                   \
  X(getByGlobalID, (_GUID guid, unsigned* fieldID, CXString* name, tFieldType* type, unsigned* flags, int* found), \
    (guid, fieldID, name, type, flags, found))                                                          \
  X(getFieldAdditionalProperties, (unsigned fieldID, IPack** properties), (fieldID, properties))        \
  X(setFieldAdditionalProperties, (unsigned fieldID, IPack* properties), (fieldID, properties))         \
  X(getGlobalAdditionalProperties, (IPack** properties), (properties))                                  \
  X(setGlobalAdditionalProperties, (IPack* properties), (properties))                                   \
  X(getAllFieldDefinitions, (unsigned language, IPack** definitions), (language, definitions))
#define IFIELDPROPERTIES2_OPERATIONS(X)                                                                 \
  X(getFieldProperties, (_GUID guid, unsigned* fieldID, tFieldType* type, unsigned* indexing, CXString* name, \
    unsigned* language, CXString* externalName, IPack** externalNames, IPack** additional),             \
    (guid, fieldID, type, indexing, name, language, externalName, externalNames, additional))           \
  X(getIndFieldProperties, (int index, unsigned* fieldID, int* hasGUID, _GUID* guid, tFieldType* type,  \
    unsigned* indexing, CXString* name, unsigned* language, CXString* externalName, IPack** externalNames, \
    IPack** additional),                                                                                \
    (index, fieldID, hasGUID, guid, type, indexing, name, language, externalName, externalNames, additional))
#define IFIELDPROPERTIES3_OPERATIONS(X)                                                                 \
  X(setFieldProperties, (unsigned fieldID, unsigned indexing, const CXString& name, unsigned language,   \
    const CXString& externalName, IPack* externalNames, IPack* additional),                             \
    (fieldID, indexing, name, language, externalName, externalNames, additional))
#define IFIELDPROPERTIES4_OPERATIONS(X) X(getFieldsProperties, (IPack** fields), (fields))
#define IFIELDPROPERTIES5_OPERATIONS(X)                                                                 \
  X(getSortLanguages, (unsigned fieldID, unsigned*** languages), (fieldID, languages))                  \
  X(setSortLanguages, (unsigned fieldID, unsigned* languages, unsigned count), (fieldID, languages, count))
#define IFIELDPROPERTIESPRIVATE_OPERATIONS(X)                                                           \
  X(getExternalName_alreadyLocked, (unsigned fieldID, unsigned language, CXString* name, int* found),   \
    (fieldID, language, name, found))                                                                   \
  X(getGlobalID_alreadyLocked, (unsigned fieldID, _GUID* guid, int* found), (fieldID, guid, found))     \
  X(getByGlobalID_alreadyLocked, (_GUID guid, unsigned* fieldID, CXString* name, tFieldType* type,      \
    unsigned* flags, int* found), (guid, fieldID, name, type, flags, found))                            \
  X(getFieldAdditionalProperties_alreadyLocked, (unsigned fieldID, IPack** properties), (fieldID, properties)) \
  X(getGlobalAdditionalProperties_alreadyLocked, (IPack** properties), (properties))
#define ITABLESERVER_OPERATIONS(X)                                                                      \
  X(addRecord, (IRecord* record, int id, int notify), (record, id, notify))                             \
  X(rebuildFieldIndex, (unsigned fieldID, int newField, IProgress* progress, int progressArgument),     \
    (fieldID, newField, progress, progressArgument))                                                    \
  X(getDailyStatistics, (unsigned fieldID, unsigned startDate, unsigned* counts, unsigned days),        \
    (fieldID, startDate, counts, days))                                                                 \
  X(removeCategoryAssignments, (int categoryID), (categoryID))                                          \
  X(getCategoryStatistics, (int* categoryIDs, unsigned count, unsigned options, IQuery* query1,         \
    IQuery* query2, unsigned* counts), (categoryIDs, count, options, query1, query2, counts))           \
  X(getRecordFieldValueRange, (unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,          \
    unsigned* count, tItemFieldStatisticsEntry* range), (fieldID, query1, query2, ids, count, range))   \
  X(addRecordFieldStatistics, (unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,          \
    tItemFieldStatisticsEntry* entries, unsigned count), (fieldID, query1, query2, ids, entries, count)) \
  X(addTopRecordFieldStatistics, (unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,       \
    unsigned top, tItemFieldStatisticsEntry* range, CStdVector<tItemFieldStatisticsEntry>* entries),    \
    (fieldID, query1, query2, ids, top, range, entries))
#define ITABLEBROWSING_OPERATIONS(X)                                                                    \
  X(singleStringSearch, (unsigned fieldID, tQueryFindOperation operation, const CXString& value,        \
    IIDList* found), (fieldID, operation, value, found))                                                \
  X(singleStringSearch_alreadyLocked, (unsigned fieldID, tQueryFindOperation operation,                 \
    const CXString& value, IIDList* found), (fieldID, operation, value, found))                          \
  X(getRecord, (int id, IIDList* fields, IRecord** record), (id, fields, record))                       \
  X(getRecord_searchInProgress, (int id, IIDList* fields, IRecord** record), (id, fields, record))      \
  X(getSortIndexType, (unsigned fieldID, tSortIndexType* type), (fieldID, type))                        \
  X(sortIDs, (IIDList* ids, unsigned fieldID, tSortIndexType type, IUnknown* target,                    \
    IIDList** withoutValue), (ids, fieldID, type, target, withoutValue))                                \
  X(rebuildIndices_alreadyLocked, (IProgress* progress, int* canceled), (progress, canceled))           \
  X(countRecords, (int hostItemID, unsigned* count), (hostItemID, count))                               \
  X(getFirstRecord, (unsigned* cursor, IRecord** record), (cursor, record))                             \
  X(getNextRecord, (unsigned* cursor, IRecord** record), (cursor, record))                              \
  X(readLock, (), ())                                                                                   \
  X(readUnlock, (), ())                                                                                 \
  X(getRecords, (const int* ids, int count, IIDList* fields, IRecord** records),                       \
    (ids, count, fields, records))
#define ITABLEBROWSINGPRIVATE_OPERATIONS(X)                                                             \
  X(search_alreadyLocked, (IQuery* query, IIDList* found), (query, found))                              \
  X(findAll_alreadyLocked, (IIDList* found), (found))                                                   \
  X(getSortIndexInfo_alreadyLocked, (unsigned fieldID, tFieldType* type, tSortIndexType* sortType,      \
    tStringEnumSortType* enumSortType, CStdVector<int>* valueIDs, CStdMap<int, CXString>* valueNames),  \
    (fieldID, type, sortType, enumSortType, valueIDs, valueNames))                                      \
  X(getRecord_alreadyLocked, (int id, IIDList* fields, IRecord** record, int searchInProgress),         \
    (id, fields, record, searchInProgress))                                                             \
  X(createResult, (CSingleCondition& condition, CSingleResult* result), (condition, result))            \
  X(migrate_alreadyLocked, (IProgress* progress), (progress))
#define ITABLEMISC_OPERATIONS(X) X(getCopyProgressTotal_alreadyLocked, (unsigned* total), (total))
#define IRECORDTRIGGERS_OPERATIONS(X)                                                                   \
  X(installTrigger, (int id, IPack* trigger, unsigned* triggerID), (id, trigger, triggerID))            \
  X(removeTrigger, (int id, IPack* trigger), (id, trigger))                                             \
  X(removeTriggerByID, (int id, unsigned triggerID), (id, triggerID))                                   \
  X(getTriggers, (int id, IPack** triggers), (id, triggers))                                            \
  X(saveTrigger, (int id, int triggerID, IPack* trigger), (id, triggerID, trigger))
#define IOBJECTPERMISSIONS_OPERATIONS(X)                                                                \
  X(getPermissions, (int id, CPermissions* permissions), (id, permissions))                             \
  X(setPermissions, (int id, CPermissions* permissions), (id, permissions))
// clang-format on

#endif  // I_TABLE_H
