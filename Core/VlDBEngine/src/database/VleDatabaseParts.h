// The interface parts of the catalog database object (VleDatabaseObject.h),
// one list per interface in its slot order: F(name, parameters, arguments)
// forwards to the object's operation of that name with `arguments`, whose
// success flag becomes 0 or 0x80000008; S(name, parameters) is written out
// by hand. The
// map lists the parts in the order in which QueryInterface tries them
// (VleDatabaseParts.cpp).

#ifndef VLE_DATABASE_PARTS_H
#define VLE_DATABASE_PARTS_H

#include "CStdSet.h"
#include "CStdVector.h"
#include "IDatabase.h"
#include "IMasterTable.h"
#include "IPersistence.h"
#include "IVleDB.h"
#include "intf_IUpdateSource.h"

// clang-format off
#define VLEDB_IVLEDB_OPERATIONS(F, S)                                                                             \
  F(initFromPath, (IFileRef* path, int isUsersCatalog), (path, isUsersCatalog))                                     \
  F(initFromBackup, (IFileRef* backup, IFileRef* target, IProgress* progress, int* canceled),                     \
    (backup, target, progress, canceled))                                                                           \
  F(cloneFrom, (IDatabasePrivate* source, IFileRef* target), (source, target))                                      \
  F(copyFrom, (IDatabase* source, IFileRef* target, IProgress* progress, int* canceled),                           \
    (source, target, progress, canceled))                                                                           \
  F(cloneTo, (IFileRef* target), (target))                                                                          \
  F(backup, (IFileRef* target, IProgress* progress), (target, progress))                                            \
  F(getPath, (IFileRef** path), (path))                                                                             \
  F(getFileType, (IFileRef* file, unsigned* type), (file, type))                                                    \
  F(setReadOnly, (), ())                                                                                            \
  F(prepareForImmediateShutdown, (), ())                                                                            \
  F(getDBVersion, (unsigned* version, unsigned* subVersion), (version, subVersion))                                \
  F(createMultiSorter, (CMultiSorter** sorter), (sorter))

// Two entries add fixed arguments that the interface does not expose: isReadOnly passes (readOnly,
// 0) and writeCategoryTree passes (tree, 0, 1). The others hand their parameters on unchanged.
// `backup` also stands in the IVleDB list; both forward to pThis->backup, and the type of the
// first argument, CXString here and IFileRef* there, decides which overload runs.
// sendServerModuleMessage has two overloads as well: the one with strings is forwarded, while the
// one with bytes is marked S, so it is declared in the part but must be defined by hand or the
// program does not link.
#define VLEDB_IDATABASE_OPERATIONS(F, S)                                                                          \
  F(setID, (int id), (id))                                                                                          \
  F(getID, (int* id), (id))                                                                                         \
  F(isReadOnly, (int* readOnly), (readOnly, 0))                                                                     \
  F(isDamaged, (int* damaged), (damaged))                                                                           \
  F(isBrowseable, (int* browseable), (browseable))                                                                  \
  F(getSelectorClassID, (_GUID* clsid), (clsid))                                                                    \
  F(getName, (CXString* name), (name))                                                                              \
  F(setName, (const CXString& name), (name))                                                                        \
  F(getLocationString, (CXString* location), (location))                                                            \
  F(getFilePath, (IFileRef** file, int* found), (file, found))                                                      \
  F(createRecordBrowser, (IQuery* query, IIDList* ids, IRecordBrowser** browser), (query, ids, browser))           \
  F(createCollection, (IQuery* query, IQuery* second, IQuery* third, ICollection** collection),                     \
    (query, second, third, collection))                                                                             \
  F(getTable, (const CXString& name, ITable** table), (name, table))                                                \
  F(getStringListTable, (const CXString& name, IStringListTable** table), (name, table))                           \
  F(getIDPairTable, (const CXString& name, IIDPairTable** table), (name, table))                                   \
  F(readCategoryTree, (IPack** tree), (tree))                                                                       \
  F(writeCategoryTree, (IPack* tree), (tree, 0, 1))                                                                 \
  F(createTableWithFieldProperties, (const CXString& name, ITable** table), (name, table))                          \
  F(createStringListTable, (const CXString& name, IStringListTable** table), (name, table))                         \
  F(createIDPairTable, (const CXString& name, IIDPairTable** table), (name, table))                                 \
  F(deleteTable, (const CXString& name), (name))                                                                    \
  F(verifyTableName, (const CXString& name, CXString* stored), (name, stored))                                      \
  F(canCompress, (int* can), (can))                                                                                 \
  F(compress, (IProgress* progress), (progress))                                                                                \
  F(canRepair, (int* can), (can))                                                                                   \
  F(canRebuild, (int* can), (can))                                                                                  \
  F(repair, (IProgress* progress), (progress))                                                                                  \
  F(rebuild, (IProgress* progress), (progress))                                                                                 \
  F(canBackup, (int* can), (can))                                                                                   \
  F(backup, (const CXString& path, IProgress* progress), (path, progress))                                          \
  F(canMigrate, (int* can), (can))                                                                                  \
  F(migrate, (IProgress* progress), (progress))                                                                                 \
  F(close, (), ())                                                                                                  \
  F(doIdle, (int* didWork), (didWork))                                                                              \
  F(isAccessible, (int* accessible), (accessible))                                                                  \
  F(sendServerModuleMessage, (const CXString& module, const CXString& message, const CXString& table,               \
                              CXString* reply), (module, message, table, reply))                                    \
  S(sendServerModuleMessage, (const CXString& module, const unsigned char* bytes, unsigned length,                 \
                              unsigned char** reply))                                                               \
  F(getProperties, (int kind, IPack** properties), (kind, properties))                                              \
  F(setProperties, (int kind, IPack* properties), (kind, properties))

// The five operations that change single categories (addCategory, deleteCategory,
// setParentCategory, setMasterCategory and setCategoryName) take one more argument in the object
// than in the interface, and callers through this part get nullptr for it. So addCategory(parent,
// name, newID) calls pThis->addCategory(parent, name, newID, nullptr). A caller that needs the
// last argument has to use the object directly. In addAllKids the mode is passed on, whereas
// getAllKids has no mode to pass.
#define VLEDB_IDBCATEGORIESPRIVATE_OPERATIONS(F, S)                                                               \
  F(getCategoryTree, (unsigned char*** handle), (handle))                                                          \
  F(addCategory, (int parent, const CXString& name, int* newID), (parent, name, newID, nullptr))                   \
  F(deleteCategory, (int id), (id, nullptr))                                                                        \
  F(setParentCategory, (int id, int parent), (id, parent, nullptr))                                                 \
  F(setMasterCategory, (int id), (id, nullptr))                                                                     \
  F(setCategoryName, (int id, const CXString& name), (id, name, nullptr))                                           \
  F(addAllCategoriesAbove, (int id, CStdVector<int>* above), (id, above))                                           \
  F(addAllKids, (int id, unsigned char mode, CStdSet<int>* kids), (id, mode, kids))                                 \
  F(getOriginalCategory, (int id, int* original), (id, original))                                                   \
  F(repairCategoryTree, (IProgress* progress), (progress))                                                                      \
  F(resetCategoryTree, (), ())                                                                                      \
  F(removeCategoryFromCollection, (int id, ICollection* collection), (id, collection))                              \
  F(addCategoryAndAllSubCategoriesToCollection, (int id, ICollection* collection), (id, collection))                \
  F(getCategoryInfo, (int id, int* parent, unsigned* flags, int* original, CXString* name),                        \
    (id, parent, flags, original, name))                                                                            \
  F(findCategoryByName, (int parent, const CXString& name, int* found, int* id), (parent, name, found, id))         \
  F(getAllKids, (int id, CStdSet<int>* kids), (id, kids))

// The entries come from IMASTERTABLE_OPERATIONS, which takes only F. This wrapper gives it the
// same (F, S) form as the other lists, so that VLEDB_DECLARE_PART can call every list alike. S is
// dropped, so this part cannot have an operation written by hand through this list.
#define VLEDB_IMASTERTABLE_OPERATIONS(F, S) IMASTERTABLE_OPERATIONS(F)

// The two lookups differ in their key: the first takes a position in the table and also returns
// the GUID with a hasGUID flag, the second takes the GUID itself. Both return the field's number
// in `id`, the type that setFieldProperties and getAllFormulaFields work with. Several out
// parameters share a type, such as `id`, `indexing` and `language`, so a swap in the argument list
// would still compile.
#define VLEDB_IMASTERTABLE2_OPERATIONS(F, S)                                                                      \
  F(getIndFieldProperties, (const CXString& table, int index, unsigned* id, int* hasGUID, _GUID* guid,             \
                            tFieldType* type, unsigned* indexing, CXString* name, unsigned* language,              \
                            CXString* externalName, IPack** externalNames, IPack** additionalProperties),          \
    (table, index, id, hasGUID, guid, type, indexing, name, language, externalName, externalNames,                  \
     additionalProperties))                                                                                         \
  F(getFieldProperties, (const CXString& table, const _GUID& guid, unsigned* id, tFieldType* type,                 \
                         unsigned* indexing, CXString* name, unsigned* language, CXString* externalName,            \
                         IPack** externalNames, IPack** additionalProperties),                                      \
    (table, guid, id, type, indexing, name, language, externalName, externalNames, additionalProperties))

// The field is chosen by its number, not by position or GUID. The values arrive as plain inputs,
// and the list has no parameter for the field's type or GUID, so neither can be changed through
// this call.
#define VLEDB_IMASTERTABLE3_OPERATIONS(F, S)                                                                      \
  F(setFieldProperties, (const CXString& table, unsigned id, unsigned indexing, const CXString& name,              \
                         unsigned language, const CXString& externalName, IPack* externalNames,                     \
                         IPack* additionalProperties),                                                              \
    (table, id, indexing, name, language, externalName, externalNames, additionalProperties))

// Takes only a table name and returns one pack for it, where the IMasterTable2 calls return one
// field at a time through many out parameters.
#define VLEDB_IMASTERTABLE4_OPERATIONS(F, S) F(getFieldsProperties, (const CXString& table, IPack** fields), (table, fields))

// findFieldByName reports a missing field through `found`, apart from the result code, so a caller
// has to check both before it uses `id`. getAllFormulaFields fills a set that the caller owns.
#define VLEDB_IMASTERTABLE5_OPERATIONS(F, S)                                                                      \
  F(getAllFormulaFields, (const CXString& table, CStdSet<unsigned>* ids), (table, ids))                            \
  F(findFieldByName, (const CXString& table, const CXString& name, unsigned* id, int* found), (table, name, id, found))

// countTables is marked S because it reads the object's table list itself and has no object
// operation to forward to. That makes it the second operation written by hand, next to the byte
// overload in the IDatabase list. countRelations looks similar but is forwarded, so its failure
// can reach the caller, while countTables has no failing path.
#define VLEDB_IDATABASEPRIVATE_OPERATIONS(F, S)                                                                   \
  S(countTables, (int* count))                                                                                      \
  F(getIndTable, (int index, ITablePrivate** table), (index, table))                                                \
  F(defineRelation, (const CXString& relation, const CXString& left, const CXString& right),                       \
    (relation, left, right))                                                                                        \
  F(countRelations, (int* count), (count))                                                                          \
  F(getIndRelation, (int index, CXString* relation, CXString* left, CXString* right), (index, relation, left, right)) \
  F(getCatalogProperties, (IPack** properties), (properties))                                                      \
  F(isLocked, (int* locked), (locked))

// The forwarders pass the listener on as a bare IUnknown pointer and neither add nor drop a
// reference. How long a listener is held is therefore settled by the object's operations, not by
// this part.
#define VLEDB_IUPDATESOURCE_OPERATIONS(F, S)                                                                      \
  F(registerUpdateInterface, (const _GUID& iid, IUnknown* listener), (iid, listener))                              \
  F(unregisterUpdateInterface, (const _GUID& iid, IUnknown* listener), (iid, listener))

// isMyPack answers through `mine`, while the result code only tells whether the question could be
// answered. A caller that looks at the result code alone would take a pack that is not the
// object's for one that is.
#define VLEDB_IPERSISTENCE_OPERATIONS(F, S)                                                                       \
  F(getClassID, (_GUID* clsid), (clsid))                                                                            \
  F(saveToPack, (IPack** pack), (pack))                                                                             \
  F(loadFromPack, (IPack* pack), (pack))                                                                            \
  F(isMyPack, (IPack* pack, int* mine), (pack, mine))

// Callers of notifyDBDamaged give only the source position; the part adds the fixed arguments 1
// and 0. A call with ("x.cpp", 12) reaches the object as ("x.cpp", 12, 1, 0).
#define VLEDB_IDBMISC_OPERATIONS(F, S)                                                                            \
  F(notifyDBDamaged, (const char* sourceFile, int line), (sourceFile, line, 1, 0))                                  \
  F(openBackupAsDatabase, (IFileRef* backup), (backup))

// isReadOnly is in the IDatabase list too, with the same fixed 0, so both interfaces reach one
// object operation and must give the same answer; change the two entries together. getMemoryUsage
// has four out pointers of one type and getDiskUsage two, so the compiler will not notice if their
// order is mixed up.
#define VLEDB_IVLEDBSETTINGS_OPERATIONS(F, S)                                                                     \
  F(getMemoryUsage, (unsigned* cacheKB, unsigned* fileCacheKB, unsigned* totalKB, unsigned* largestKB),           \
    (cacheKB, fileCacheKB, totalKB, largestKB))                                                                     \
  F(getDiskUsage, (unsigned* reclaimableKB, unsigned* freeKB), (reclaimableKB, freeKB))                            \
  F(getFlushImmediately, (int* flush), (flush))                                                                     \
  F(setFlushImmediately, (int flush), (flush))                                                                      \
  F(isReadOnly, (int* readOnly), (readOnly, 0))                                                                     \
  F(useJournaling, (int on), (on))                                                                                  \
  F(setCommitEveryWrite, (int on), (on))                                                                            \
  F(deferCommitsOfThread, (int on), (on))

// Each operation names the source type first, so a trigger number is passed together with its
// source type. saveTrigger takes the number as int, while installTrigger and removeTriggerByID use
// unsigned. The types here have to match the interface exactly, because the parts are declared
// with `override` from this list.
#define VLEDB_IDATABASETRIGGERS_OPERATIONS(F, S)                                                                  \
  F(installTrigger, (int sourceType, IPack* trigger, unsigned* triggerID), (sourceType, trigger, triggerID))        \
  F(removeTrigger, (int sourceType, IPack* trigger), (sourceType, trigger))                                        \
  F(removeTriggerByID, (int sourceType, unsigned triggerID), (sourceType, triggerID))                              \
  F(getTriggers, (int sourceType, IPack** triggers), (sourceType, triggers))                                       \
  F(getAllTriggers, (int sourceType, IPack** triggers), (sourceType, triggers))                                    \
  F(saveTrigger, (int sourceType, int triggerID, IPack* trigger), (sourceType, triggerID, trigger))

// The interface passes the set by pointer in both directions, but the object's setPermissions
// takes a reference. The forwarder therefore dereferences the pointer, and a null one must not be
// passed. These calls reach the catalog's own permission sets, so `id` is the number of a
// catalog-level object here; the sets of single categories are read through the same interface on
// the category table.
#define VLEDB_IOBJECTPERMISSIONS_OPERATIONS(F, S)                                                                 \
  F(getPermissions, (int id, CPermissions* permissions), (id, permissions))                                         \
  F(setPermissions, (int id, CPermissions* permissions), (id, *permissions))

// The two addTableEntry overloads are told apart by their first argument, a name or a record
// number. addTableEntry and endTable do not say which table they mean, so they depend on what
// beginTable was given before. The forwarders keep no state and check no order.
#define VLEDB_IDBREBUILD_OPERATIONS(F, S)                                                                         \
  F(beginTable, (tMirrorTableType kind, const CXString& name, unsigned count), (kind, name, count))                \
  F(addTableEntry, (const CXString& name, IPack* entry), (name, entry))                                             \
  F(addTableEntry, (int recordID, IPack* record), (recordID, record))                                               \
  F(endTable, (), ())

// The state of the switch is read through `enabled`, not through the result code, which only says
// whether the call worked.
#define VLEDB_IDATABASESTATISTICS_OPERATIONS(F, S)                                                                \
  F(getStatisticsPack, (IPack** statistics), (statistics))                                                          \
  F(enableStatistics, (int enable), (enable))                                                                       \
  F(isStatisticsEnabled, (int* enabled), (enabled))

// Five operations come in pairs: one overload takes a tMirrorTableType and, except in countRecords
// and getIndRecord, an entry name; the other takes a table name and, except in countRecords, a
// record number. Overload resolution in the forwarder picks the object's operation by the first
// argument, so the object needs both forms. The getIndRecord of a table also returns the record
// number, because an index alone does not identify the record; the other one returns just the
// entry.
#define VLEDB_IDBMIRRORING2_OPERATIONS(F, S)                                                                      \
  F(isMirroringSlave, (int* isSlave), (isSlave))                                                                    \
  F(clearMirroringSlaveState, (), ())                                                                               \
  F(beginInitialMirroring, (), ())                                                                                  \
  F(endInitialMirroring, (), ())                                                                                    \
  F(addTableEntryToMirror, (tMirrorTableType kind, const CXString& name, IPack* entry), (kind, name, entry))       \
  F(addTableEntryToMirror, (const CXString& table, int recordID, IPack* record), (table, recordID, record))        \
  F(updateTableEntryInMirror, (tMirrorTableType kind, const CXString& name, IPack* entry), (kind, name, entry))    \
  F(updateTableEntryInMirror, (const CXString& table, int recordID, IPack* record), (table, recordID, record))     \
  F(deleteTableEntryFromMirror, (tMirrorTableType kind, const CXString& name), (kind, name))                        \
  F(deleteTableEntryFromMirror, (const CXString& table, int recordID), (table, recordID))                           \
  F(countRecords, (tMirrorTableType kind, unsigned* count), (kind, count))                                          \
  F(countRecords, (const CXString& table, unsigned* count), (table, count))                                         \
  F(getIndRecord, (tMirrorTableType kind, unsigned index, IPack** entry), (kind, index, entry))                     \
  F(getIndRecord, (const CXString& table, unsigned index, int* recordID, IPack** record),                          \
    (table, index, recordID, record))

// Every part as P(Part, LIST), in the order of the interface map.
#define VLEDB_PARTS(P)                                   \
  P(IVleDB, VLEDB_IVLEDB_OPERATIONS)                     \
  P(IDatabase, VLEDB_IDATABASE_OPERATIONS)               \
  P(IDBCategoriesPrivate, VLEDB_IDBCATEGORIESPRIVATE_OPERATIONS) \
  P(IMasterTable, VLEDB_IMASTERTABLE_OPERATIONS)         \
  P(IMasterTable2, VLEDB_IMASTERTABLE2_OPERATIONS)       \
  P(IMasterTable3, VLEDB_IMASTERTABLE3_OPERATIONS)       \
  P(IMasterTable4, VLEDB_IMASTERTABLE4_OPERATIONS)       \
  P(IDatabasePrivate, VLEDB_IDATABASEPRIVATE_OPERATIONS) \
  P(IUpdateSource, VLEDB_IUPDATESOURCE_OPERATIONS)       \
  P(IPersistence, VLEDB_IPERSISTENCE_OPERATIONS)         \
  P(IDBMisc, VLEDB_IDBMISC_OPERATIONS)                   \
  P(IVleDBSettings, VLEDB_IVLEDBSETTINGS_OPERATIONS)     \
  P(IDatabaseTriggers, VLEDB_IDATABASETRIGGERS_OPERATIONS) \
  P(IObjectPermissions, VLEDB_IOBJECTPERMISSIONS_OPERATIONS) \
  P(IDBRebuild, VLEDB_IDBREBUILD_OPERATIONS)             \
  P(IDatabaseStatistics, VLEDB_IDATABASESTATISTICS_OPERATIONS) \
  P(IDBMirroring2, VLEDB_IDBMIRRORING2_OPERATIONS)       \
  P(IMasterTable5, VLEDB_IMASTERTABLE5_OPERATIONS)
// clang-format on

#define VLEDB_DECLARE_PART_OPERATION(name, parameters, ...) tResultCode name parameters override;
// Declares one nested part. The same helper is passed as F and as S: its `...` takes in the
// argument list that F entries have and S entries lack, so every operation gets declared,
// including those written by hand. As each is marked `override`, an entry whose name or parameters
// differ from the interface fails to compile instead of becoming a new function that nobody calls.
#define VLEDB_DECLARE_PART(Part, LIST)                             \
  ORVAN_BEGIN_INTERFACE_PART(Part, Part)                           \
  LIST(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION) \
  ORVAN_END_INTERFACE_PART(Part)

// In the class body: the nested parts.
#define VLEDB_DECLARE_PARTS() VLEDB_PARTS(VLEDB_DECLARE_PART)

// In the class body: the object's operations behind the master-table parts.
// Two of them also serve the engine's own view of the catalog (CVleDatabase)
// and are declared `override` like the class's other overriders: the name
// picks `override` where VLEDB_OVERRIDES_<name> is defined, else nothing.
#define VLEDB_OVERRIDES_getField ~, override
// The `~` only fills the first place. What counts is the comma after it, which moves `override`
// into second place once the macro is expanded.
#define VLEDB_OVERRIDES_getGlobalID ~, override
// Returns its second argument and drops the rest. It needs at least two arguments, plus something
// for the `...`, which is why the caller adds two empty ones.
#define VLEDB_SECOND_OF(first, second, ...) second
// The extra level expands the arguments before they are counted. Without it,
// VLEDB_OVERRIDES_getField would still be one argument when VLEDB_SECOND_OF splits them, its comma
// would not separate anything, and the result would be empty even for the names that need
// `override`.
#define VLEDB_SECOND(...) VLEDB_SECOND_OF(__VA_ARGS__)
// For getField the pasted name is a macro, so the call becomes VLEDB_SECOND_OF(~, override, , )
// and gives `override`. For getFieldProperties no such macro exists, so it becomes
// VLEDB_SECOND_OF(VLEDB_OVERRIDES_getFieldProperties, , ) and gives nothing. A new overrider needs
// only its own VLEDB_OVERRIDES_ line; a misspelled one is ignored silently.
#define VLEDB_OVERRIDE_IF_VIEW(name) VLEDB_SECOND(VLEDB_OVERRIDES_##name, , )
// The object's version returns an int success flag instead of a tResultCode; the forwarder
// converts it with comResultOf. The argument list of the entry falls into the `...` and is not
// used.
#define VLEDB_DECLARE_MASTER_OPERATION(name, parameters, ...) int name parameters VLEDB_OVERRIDE_IF_VIEW(name);
// The object's declarations are made from the interface parameters, not from the forwarded
// arguments. Entries in the master-table lists must therefore pass exactly their own parameters: a
// fixed extra argument, as isReadOnly has in the IDatabase list, would not match the declaration
// made here. A new entry in one of these lists also needs a definition in the object.
#define VLEDB_DECLARE_MASTER_OPERATIONS()                                                        \
  IMASTERTABLE_OPERATIONS(VLEDB_DECLARE_MASTER_OPERATION)                                        \
  VLEDB_IMASTERTABLE2_OPERATIONS(VLEDB_DECLARE_MASTER_OPERATION, VLEDB_DECLARE_MASTER_OPERATION) \
  VLEDB_IMASTERTABLE3_OPERATIONS(VLEDB_DECLARE_MASTER_OPERATION, VLEDB_DECLARE_MASTER_OPERATION) \
  VLEDB_IMASTERTABLE4_OPERATIONS(VLEDB_DECLARE_MASTER_OPERATION, VLEDB_DECLARE_MASTER_OPERATION) \
  VLEDB_IMASTERTABLE5_OPERATIONS(VLEDB_DECLARE_MASTER_OPERATION, VLEDB_DECLARE_MASTER_OPERATION)

#endif  // VLE_DATABASE_PARTS_H
