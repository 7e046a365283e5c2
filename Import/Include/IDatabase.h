// The catalog database as its neighbours see it: IDBMisc receives the
// damage reports of the catalog's physical file, IDatabase names the catalog
// and opens its tables, IDatabasePrivate lists its relations,
// IDatabaseTriggers keeps its trigger lists, IDBCategoriesPrivate answers its
// category tree, IDBMirroring2 its mirroring state, IDBMirroring sends a
// catalog's or table's records to a newly started mirror, IDBRebuild is what
// a mirror rebuilds it through. The slot order below is the interfaces'
// contract.
// Results: 0, or kcomFailure with the error recorded.

#ifndef I_DATABASE_H
#define I_DATABASE_H

#include "IUnknown.h"

#include "CStdSet.h"
#include "CStdVector.h"

class CXString;
class ICollection;
class IFileRef;
class IIDList;
class IIDPairTable;
class IPack;
class IProgress;
class IQuery;
class IRecordBrowser;
class IStringListTable;
class ITable;
class ITablePrivate;

// The kind of a mirrored entry (DBMirrorManager.h).
enum tMirrorTableType : int32;

// {498FEF41-F33F-11D2-A773-0000C000CDD3}
inline constexpr _GUID IID_IDBMisc = {0x498FEF41, 0xF33F, 0x11D2, {0xA7, 0x73, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {44594660-4172-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IDatabase = {0x44594660, 0x4172, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {BBFF4071-218E-465E-A70B-0D4FD2F13F36}
inline constexpr _GUID IID_IDatabaseTriggers = {
    0xBBFF4071, 0x218E, 0x465E, {0xA7, 0x0B, 0x0D, 0x4F, 0xD2, 0xF1, 0x3F, 0x36}};
// {8A73EAC0-8ABE-11D3-9F43-0080AD783050}
inline constexpr _GUID IID_IDBCategoriesPrivate = {
    0x8A73EAC0, 0x8ABE, 0x11D3, {0x9F, 0x43, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {B69D8819-8680-4780-BF37-A5CB8F39C578}
inline constexpr _GUID IID_IDBMirroring2 = {
    0xB69D8819, 0x8680, 0x4780, {0xBF, 0x37, 0xA5, 0xCB, 0x8F, 0x39, 0xC5, 0x78}};
// {97C0B687-F3BB-4014-A915-B5CB427E9737}
inline constexpr _GUID IID_IDBMirroring = {
    0x97C0B687, 0xF3BB, 0x4014, {0xA9, 0x15, 0xB5, 0xCB, 0x42, 0x7E, 0x97, 0x37}};
// {4EF28CC5-52C9-11D2-A7F2-0000C000CDD3}
inline constexpr _GUID IID_IDatabasePrivate = {
    0x4EF28CC5, 0x52C9, 0x11D2, {0xA7, 0xF2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {6B0ECCF2-D240-4030-8D5D-1B1B4133A1F0}
inline constexpr _GUID IID_IDBRebuild = {0x6B0ECCF2, 0xD240, 0x4030, {0x8D, 0x5D, 0x1B, 0x1B, 0x41, 0x33, 0xA1, 0xF0}};

class IDBMisc : public IUnknown {
 public:
  // The catalog got damaged at `sourceFile` (`line`): it is marked damaged.
  virtual tResultCode notifyDBDamaged(const char* sourceFile, int line) = 0;
  virtual tResultCode openBackupAsDatabase(IFileRef* backup) = 0;

 protected:
  ~IDBMisc() = default;
};

class IDatabase : public IUnknown {
 public:
  virtual tResultCode setID(int id) = 0;
  virtual tResultCode getID(int* id) = 0;
  virtual tResultCode isReadOnly(int* readOnly) = 0;
  virtual tResultCode isDamaged(int* damaged) = 0;
  virtual tResultCode isBrowseable(int* browseable) = 0;
  virtual tResultCode getSelectorClassID(_GUID* clsid) = 0;
  // The catalog's name.
  virtual tResultCode getName(CXString* name) = 0;
  virtual tResultCode setName(const CXString& name) = 0;
  virtual tResultCode getLocationString(CXString* location) = 0;
  virtual tResultCode getFilePath(IFileRef** file, int* found) = 0;
  virtual tResultCode createRecordBrowser(IQuery* query, IIDList* ids, IRecordBrowser** browser) = 0;
  virtual tResultCode createCollection(IQuery* query, IQuery* second, IQuery* third, ICollection** collection) = 0;
  // Opens a table of the catalog by name ("AssetRecords" for the records).
  virtual tResultCode getTable(const CXString& name, ITable** table) = 0;
  // Opens a string-list table of the catalog by name.
  virtual tResultCode getStringListTable(const CXString& name, IStringListTable** list) = 0;
  // Opens a relation table of the catalog by name.
  virtual tResultCode getIDPairTable(const CXString& name, IIDPairTable** table) = 0;
  // The stored copy of the category tree (an empty record pack when there
  // is none), and its replacement.
  virtual tResultCode readCategoryTree(IPack** tree) = 0;
  virtual tResultCode writeCategoryTree(IPack* tree) = 0;
  // New tables of the three kinds: record, string-list and relation table.
  virtual tResultCode createTableWithFieldProperties(const CXString& name, ITable** table) = 0;
  virtual tResultCode createStringListTable(const CXString& name, IStringListTable** list) = 0;
  virtual tResultCode createIDPairTable(const CXString& name, IIDPairTable** table) = 0;
  // Removes a table with its files and its master-table entry.
  virtual tResultCode deleteTable(const CXString& name) = 0;
  // The name of a table as the catalog stores it.
  virtual tResultCode verifyTableName(const CXString& name, CXString* stored) = 0;
  virtual tResultCode canCompress(int* can) = 0;
  virtual tResultCode compress(IProgress* progress) = 0;
  virtual tResultCode canRepair(int* can) = 0;
  virtual tResultCode canRebuild(int* can) = 0;
  virtual tResultCode repair(IProgress* progress) = 0;
  virtual tResultCode rebuild(IProgress* progress) = 0;
  virtual tResultCode canBackup(int* can) = 0;
  // A backup of the catalog into the file at `path`.
  virtual tResultCode backup(const CXString& path, IProgress* progress) = 0;
  virtual tResultCode canMigrate(int* can) = 0;
  virtual tResultCode migrate(IProgress* progress) = 0;
  // Closes the catalog: its tables, the category tree and the file. Every
  // later operation that checks reports the catalog closed.
  virtual tResultCode close() = 0;
  // Idle work of the catalog and of the idle listeners registered with it.
  virtual tResultCode doIdle(int* didWork) = 0;
  // 0 while the catalog is closed or under maintenance.
  virtual tResultCode isAccessible(int* accessible) = 0;
  // A message for a server module, as texts or as bytes (the reply a block
  // of the base library's allocator that the caller frees).
  virtual tResultCode sendServerModuleMessage(const CXString& module, const CXString& message, const CXString& table,
                                              CXString* reply) = 0;
  virtual tResultCode sendServerModuleMessage(const CXString& module, const unsigned char* bytes, unsigned length,
                                              unsigned char** reply) = 0;
  // Kind 0: the catalog properties (a copy); any other kind: the database
  // properties.
  virtual tResultCode getProperties(int kind, IPack** properties) = 0;
  virtual tResultCode setProperties(int kind, IPack* properties) = 0;

 protected:
  ~IDatabase() = default;
};

// The catalog's open tables, its relations (each names a relation table
// and the record tables of its left and right IDs) and its catalog
// properties.
class IDatabasePrivate : public IUnknown {
 public:
  // Always succeeds.
  virtual tResultCode countTables(int* count) = 0;
  // The open table at `index`, with a reference.
  virtual tResultCode getIndTable(int index, ITablePrivate** table) = 0;
  virtual tResultCode defineRelation(const CXString& relation, const CXString& left, const CXString& right) = 0;
  virtual tResultCode countRelations(int* count) = 0;
  virtual tResultCode getIndRelation(int index, CXString* relation, CXString* left, CXString* right) = 0;
  virtual tResultCode getCatalogProperties(IPack** properties) = 0;
  // *locked 1 while any thread holds the catalog's read or write lock, else
  // 0: for checks that a request let go of every lock it took.
  virtual tResultCode isLocked(int* locked) = 0;

 protected:
  ~IDatabasePrivate() = default;
};

// The catalog's trigger lists by source type: 2 catalog triggers, 4 the
// triggers of the "AssetRecords" table, 6 those of the other table.
class IDatabaseTriggers : public IUnknown {
 public:
  virtual tResultCode installTrigger(int sourceType, IPack* trigger, unsigned* triggerID) = 0;
  virtual tResultCode removeTrigger(int sourceType, IPack* trigger) = 0;
  virtual tResultCode removeTriggerByID(int sourceType, unsigned triggerID) = 0;
  // The acting user's own triggers (every trigger for a trigger
  // administrator).
  virtual tResultCode getTriggers(int sourceType, IPack** triggers) = 0;
  // Every user's triggers; a source without a list gives an empty record
  // pack.
  virtual tResultCode getAllTriggers(int sourceType, IPack** triggers) = 0;
  virtual tResultCode saveTrigger(int sourceType, int triggerID, IPack* trigger) = 0;

 protected:
  ~IDatabaseTriggers() = default;
};

class IDBCategoriesPrivate : public IUnknown {
 public:
  virtual tResultCode getCategoryTree(unsigned char*** handle) = 0;
  virtual tResultCode addCategory(int parent, const CXString& name, int* newID) = 0;
  virtual tResultCode deleteCategory(int id) = 0;
  virtual tResultCode setParentCategory(int id, int parent) = 0;
  virtual tResultCode setMasterCategory(int id) = 0;
  virtual tResultCode setCategoryName(int id, const CXString& name) = 0;
  // Appends the IDs of the categories above `id`: its parent first, then
  // upwards to the one whose parent is 0.
  virtual tResultCode addAllCategoriesAbove(int id, CStdVector<int>* above) = 0;
  virtual tResultCode addAllKids(int id, unsigned char mode, CStdSet<int>* kids) = 0;
  virtual tResultCode getOriginalCategory(int id, int* original) = 0;
  virtual tResultCode repairCategoryTree(IProgress* progress) = 0;
  virtual tResultCode resetCategoryTree() = 0;
  virtual tResultCode removeCategoryFromCollection(int id, ICollection* collection) = 0;
  virtual tResultCode addCategoryAndAllSubCategoriesToCollection(int id, ICollection* collection) = 0;
  // Null out-arguments are skipped.
  virtual tResultCode getCategoryInfo(int id, int* parent, unsigned* flags, int* original, CXString* name) = 0;
  virtual tResultCode findCategoryByName(int parent, const CXString& name, int* found, int* id) = 0;
  virtual tResultCode getAllKids(int id, CStdSet<int>* kids) = 0;

 protected:
  ~IDBCategoriesPrivate() = default;
};

// A mirroring slave catalog as its mirror module keeps it up to date:
// entries by kind and name, and records by table name and record ID.
class IDBMirroring2 : public IUnknown {
 public:
  // The catalog's stored mirroring-slave flag; always succeeds.
  virtual tResultCode isMirroringSlave(int* isSlave) = 0;
  virtual tResultCode clearMirroringSlaveState() = 0;
  virtual tResultCode beginInitialMirroring() = 0;
  virtual tResultCode endInitialMirroring() = 0;
  virtual tResultCode addTableEntryToMirror(tMirrorTableType kind, const CXString& name, IPack* entry) = 0;
  virtual tResultCode addTableEntryToMirror(const CXString& table, int recordID, IPack* record) = 0;
  virtual tResultCode updateTableEntryInMirror(tMirrorTableType kind, const CXString& name, IPack* entry) = 0;
  virtual tResultCode updateTableEntryInMirror(const CXString& table, int recordID, IPack* record) = 0;
  virtual tResultCode deleteTableEntryFromMirror(tMirrorTableType kind, const CXString& name) = 0;
  virtual tResultCode deleteTableEntryFromMirror(const CXString& table, int recordID) = 0;
  virtual tResultCode countRecords(tMirrorTableType kind, unsigned* count) = 0;
  virtual tResultCode countRecords(const CXString& table, unsigned* count) = 0;
  virtual tResultCode getIndRecord(tMirrorTableType kind, unsigned index, IPack** entry) = 0;
  virtual tResultCode getIndRecord(const CXString& table, unsigned index, int* recordID, IPack** record) = 0;

 protected:
  ~IDBMirroring2() = default;
};

class IDBMirroring : public IUnknown {
 public:
  // Hands every record to the mirror that mirroring has just started for.
  virtual tResultCode performInitialMirroring() = 0;

 protected:
  ~IDBMirroring() = default;
};

// What a mirror rebuilds a catalog through, table by table: each table's
// entries or records between beginTable and endTable.
class IDBRebuild : public IUnknown {
 public:
  virtual tResultCode beginTable(tMirrorTableType kind, const CXString& name, unsigned count) = 0;
  virtual tResultCode addTableEntry(const CXString& name, IPack* entry) = 0;
  virtual tResultCode addTableEntry(int recordID, IPack* record) = 0;
  virtual tResultCode endTable() = 0;

 protected:
  ~IDBRebuild() = default;
};

#endif  // I_DATABASE_H
