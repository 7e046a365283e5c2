// The record tables of the catalog engine: ITable reads and changes records
// and fields and searches, ITablePrivate serves the engine's own callers
// (names, maintenance, records under a lock the caller holds),
// ITableBrowsingPrivate searches under the caller's lock, ITableMisc sizes
// a copy, IFieldProperties and IFieldProperties2 describe the fields. The slot
// orders are fixed: implementations in other modules depend on them.
// Results: 0, or kcomFailure with the error recorded; null out-arguments
// are skipped. The `_alreadyLocked` forms expect the caller to hold the
// catalog's lock.

#ifndef I_TABLE_H
#define I_TABLE_H

#include "CXString.h"
#include "IUnknown.h"

template <typename T>
class CStdSet;
class IIDList;
class IPack;
class IProgress;
class IQuery;
class IRecord;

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
// {9F15B885-2E57-41DD-ACB7-1B01CBAA6D6C}
inline constexpr _GUID IID_ITableBrowsingPrivate = {
    0x9F15B885, 0x2E57, 0x41DD, {0xAC, 0xB7, 0x1B, 0x01, 0xCB, 0xAA, 0x6D, 0x6C}};
// {650226A1-93D6-4C70-9982-8C64BF021A21}
inline constexpr _GUID IID_ITableMisc = {0x650226A1, 0x93D6, 0x4C70, {0x99, 0x82, 0x8C, 0x64, 0xBF, 0x02, 0x1A, 0x21}};

class ITable : public IUnknown {
 public:
  // `hostItemID` -2 counts every record.
  virtual tResultCode countRecords(int hostItemID, unsigned* count) = 0;
  // `fields` null reads every field.
  virtual tResultCode getRecord(int id, IIDList* fields, IRecord** record) = 0;
  // With `skipPermissionCheck` non-zero the "$CreateItem" permission is not
  // checked.
  virtual tResultCode addRecord(IRecord* record, int* newID, int skipPermissionCheck, IRecord** stored) = 0;
  virtual tResultCode updateRecord(int id, IRecord* changes, int skipPermissionCheck, IRecord** stored) = 0;
  virtual tResultCode updateRecordsByQuery(IQuery* query, IRecord* changes) = 0;
  // `fields` null recomputes every formula field.
  virtual tResultCode updateFormulaFields(int id, CStdSet<unsigned>* fields, int touchModificationDate) = 0;
  virtual tResultCode deleteRecord(int id) = 0;
  virtual tResultCode deleteRecordsByQuery(IQuery* query, int skipPermissionCheck) = 0;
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
  // Under the given ID, without permission check.
  virtual tResultCode addRecord_func_alreadyLocked(int id, IRecord* record) = 0;
  virtual tResultCode getRecord_alreadyLocked(int id, IIDList* fields, IRecord** record, int searchInProgress) = 0;

 protected:
  ~ITablePrivate() = default;
};

// Searches for a caller that holds the catalog's read lock. The record
// table declares the operations that follow these two in slot order.
class ITableBrowsingPrivate : public IUnknown {
 public:
  // A new search into `found`.
  virtual tResultCode search_alreadyLocked(IQuery* query, IIDList* found) = 0;
  // Every record ID of the table into `found`.
  virtual tResultCode findAll_alreadyLocked(IIDList* found) = 0;

 protected:
  ~ITableBrowsingPrivate() = default;
};

class ITableMisc : public IUnknown {
 public:
  // The number of progress steps that copyFrom_alreadyLocked reports when
  // it copies from this table.
  virtual tResultCode getCopyProgressTotal_alreadyLocked(unsigned* total) = 0;

 protected:
  ~ITableMisc() = default;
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

// The operations of ITablePrivate and ITableMisc as X(name, parameters,
// arguments), in slot order, for classes that declare and forward them in
// one go.
// clang-format off
#define ITABLEPRIVATE_OPERATIONS(X)                                                                   \
  X(close, (), ())                                                                                    \
  X(remove, (), ())                                                                                   \
  X(countRecords_alreadyLocked, (int hostItemID, unsigned* count), (hostItemID, count))               \
  X(cloneFrom_alreadyLocked, (ITablePrivate* source), (source))                                       \
  X(copyFrom_alreadyLocked, (ITablePrivate* source, IProgress* progress, int* canceled),              \
    (source, progress, canceled))                                                                     \
  X(getName_alreadyLocked, (CXString* name), (name))                                                  \
  X(getName, (CXString* name), (name))                                                                \
  X(getType_alreadyLocked, (unsigned char* type), (type))                                             \
  X(repair_alreadyLocked, (IProgress* progress, int* canceled), (progress, canceled))                 \
  X(compress_alreadyLocked, (IProgress* progress, int* canceled), (progress, canceled))               \
  X(compressionWouldReclaim_alreadyLocked, (u64* bytes), (bytes))                                     \
  X(addRecord_func_alreadyLocked, (IRecord* record, int* newID), (record, newID))                     \
  X(updateRecord_func_alreadyLocked, (int id, IRecord* changes), (id, changes))                       \
  X(deleteRecord_func_alreadyLocked, (int id), (id))                                                  \
  X(getIndexing_alreadyLocked, (unsigned fieldID, unsigned* flags), (fieldID, flags))                 \
  X(addRecord_func_alreadyLocked, (int id, IRecord* record), (id, record))                            \
  X(getRecord_alreadyLocked, (int id, IIDList* fields, IRecord** record, int searchInProgress),       \
    (id, fields, record, searchInProgress))
#define ITABLEMISC_OPERATIONS(X) \
  X(getCopyProgressTotal_alreadyLocked, (unsigned* total), (total))
// clang-format on

#endif  // I_TABLE_H
