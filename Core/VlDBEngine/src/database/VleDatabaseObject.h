// CVleDatabaseObject: the catalog database object of one catalog file, the
// component that the engine's callers create by class ID
// (CLSID_CDatabase_vle, "Orvan.vle.Database.1") and reach through its
// interfaces (IDatabase.h, IMasterTable.h, IVleDB.h, IPersistence.h). The
// engine's tables see it as CVleDatabase (VleDatabase.h) and hold it
// without a reference while the catalog is open.
//
// It owns the catalog's physical file, its master and miscellaneous
// tables, the table list with every open table, the in-memory category
// tree and a temporary file. It opens an existing catalog (initFromPath)
// or makes a new one (newDatabaseFile), and closes it once: the tables,
// then the category tree written back when it changed, then the file.
// After close every operation that checks reports 8038 (the catalog's
// name as parameter); a second close succeeds, telling the closing
// listeners again.
//
// Locks, always taken in this order: the catalog's read/write lock (the
// physical file's; its write lock is re-entrant for its holder), the file
// lock (idle work, close), the object lock (name and properties caches),
// the category-tree lock. Listeners are told after every lock is
// released, on the calling thread, so they may call back into the
// catalog.
//
// The category tree is kept in memory; the miscellaneous table holds its
// stored copy. The first change after a write-back replaces the stored copy
// by a stale marker (setCategoryTreeDirty); the current tree is written
// back at close, at the final release of a catalog never closed, at
// every write unlock of a journaled catalog and by idle work.
// A catalog that stopped in between finds the marker at its next open and
// reports its category tree invalid.
//
// Class operations return 1 on success and 0 with the error raised; the
// interface parts turn that into 0 or 0x80000008. Operations that later
// parts of the engine provide raise 0x80000001 (not implemented).

#ifndef VLE_DATABASE_OBJECT_H
#define VLE_DATABASE_OBJECT_H

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "CatalogPropertiesListener.h"
#include "CategoriesListener.h"
#include "ClosingListener.h"
#include "storage/CommonLocks.h"
#include "DBMirrorManager.h"
#include "database/DatabaseLink.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IMasterTable.h"
#include "IPersistence.h"
#include "IPhysicalFile.h"
#include "ITempFile.h"
#include "IVleDB.h"
#include "database/ProgressThrottle.h"
#include "UpdateSourceIdle.h"
#include "database/VleDatabase.h"
#include "database/VleDatabaseParts.h"
#include "intf_IUpdateSource.h"

class CCategoryTree;
class CCommonCollection;
class CDBMasterTable;
class CPermissions;
class CTriggerList;
class CDBMiscTable;
class CTableList;
class ICollection;
class ICollectionPrivate;
class IIDList;
class IQuery;
class IRecord;
class IUnsortedIDList;

class CVleDatabaseObject : public COrvanTarget, public CVleDatabase {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CVleDatabaseObject)
 public:
  // Stored copy of a category tree that is out of date: 'InVa' true.
  static constexpr u32 kStaleTreeKey = "InVa"_4cc;
  // Temporary space asked before a catalog is opened or made.
  static constexpr int kTempSpaceForLoad = 0x200000;
  // Seconds between two write-backs of the category tree by idle work.
  static constexpr double kTreeWriteBackInterval = 10.0;
  // The kinds of a category, its record's Type.
  static constexpr unsigned kNormalCategory = 0;
  static constexpr unsigned kRelatedCategory = 4;
  static constexpr unsigned kDirectoryCategory = 8;
  static constexpr unsigned kPathDirectoryCategory = 24;
  static constexpr unsigned kURLDirectoryCategory = 40;
  static constexpr unsigned kMasterCategory = 64;

  // A closed object with the next catalog ID of the process.
  CVleDatabaseObject();
  ~CVleDatabaseObject() override;
  // A catalog never closed: its tables are released, a changed category
  // tree of a writable catalog is written back, and its file closes.
  void OnFinalRelease() override;

  // ---- The view of the engine's tables (CVleDatabase)
  int32 getDatabaseID() override;
  int useMirroring(_GUID* mirrorID) override;
  int isMirroringSlave(int* isSlave) override;
  int isUsersDatabase() override { return m_usersCatalog; }
  // Tells the categories listeners; needs only an open catalog.
  int notifyCategoryRecordAssignmentChanged(const CStdSet<int>& categories) override;
  // The master table's (no name check: the tables ask for their own).
  int getDateFields(const CXString& table, CStdSet<unsigned>* fields) override;
  int getAllTableNames(CStdSet<CXString>* names) override;

  // ---- Opening, creating, closing
  // Opens the catalog file at `path`. A damaged catalog opens (isDamaged
  // then says so, and the damage is logged once); any other failure
  // closes the object again.
  int initFromPath(IFileRef* path, int isUsersCatalog);
  // Makes a new, empty catalog file at `path`, named by the file's name
  // without ".vkf". A failure after the file was made deletes it.
  int newDatabaseFile(IFileRef* path);
  int close();
  int prepareForImmediateShutdown();
  // 0 catalog, 1 backup, 4 any other file; no type pointer reads nothing.
  int getFileType(IFileRef* file, unsigned* type);
  int getPath(IFileRef** path);
  int setReadOnly();
  int getDBVersion(unsigned* version, unsigned* subVersion) override;

  // ---- State
  int setID(int id);
  int getID(int* id);
  // *readOnly is 1 first; read-only when set so, when the catalog is a
  // mirroring slave or has no file, else as the file is.
  int isReadOnly(int* readOnly, int skipClosedCheck);
  int isDamaged(int* damaged);
  int isBrowseable(int* browseable);
  int isAccessible(int* accessible);
  int getSelectorClassID(_GUID* clsid);
  int getLocationString(CXString* location);
  int getFilePath(IFileRef** file, int* found);
  // 8038 when closed, 8054 under maintenance, 8059 while compressing, each
  // with the catalog's name.
  int checkNotClosedNorMaintenance();
  int checkNotClosed();
  // checkNotClosedNorMaintenance, and 8038 for an object without a file
  // (never opened).
  int checkFile();
  // 8038 when closed, 2006 when not accessible.
  int checkAccessible();
  // 1 for the formats that can be migrated (12 to 15).
  int canMigrate(int* can);
  // 1 after the closed and maintenance checks.
  int canCompress(int* can);
  // Always 1.
  int canRepair(int* can);
  int canRebuild(int* can);

  // ---- Damage
  // Sets the flags asked for; the first time a flag is set the damage is
  // logged (event 286) and the catalog-properties listeners are told.
  int notifyDBDamaged(const char* sourceFile, int line, int damaged, int categoryTreeDamaged);

  // ---- Name and catalog properties
  int getName(CXString* name);
  int setName(const CXString& name);
  int getName_func(CXString* name) override;
  int setName_func(const CXString& name);
  // A copy of the cached properties.
  int getCatalogProperties(IPack** properties);
  int setCatalogProperties(IPack* properties);
  int getCatalogProperties_alreadyLocked(IPack** properties);
  int setCatalogProperties_alreadyLocked(IPack* properties);
  int getProperties(int kind, IPack** properties);
  int setProperties(int kind, IPack* properties);
  int getFlushImmediately(int* flush);
  int setFlushImmediately(int flush);
  // The redo journal switched on or off, as the properties' switch does.
  int useJournaling(int on);
  // Every change committed before the call that made it returns.
  int setCommitEveryWrite(int on);
  int deferCommitsOfThread(int on);

  // ---- Tables
  int getTable(const CXString& name, ITable** table) override;
  int getStringListTable(const CXString& name, IStringListTable** table);
  int getIDPairTable(const CXString& name, IIDPairTable** table);
  int createTableWithFieldProperties(const CXString& name, ITable** table);
  int createStringListTable(const CXString& name, IStringListTable** table);
  int createIDPairTable(const CXString& name, IIDPairTable** table);
  // A new master-table entry of `type` opened into the table list.
  int createTableGeneric(const CXString& name, unsigned char type, ITablePrivate** table);
  int deleteTable(const CXString& name);
  int verifyTableName(const CXString& name, CXString* stored);
  // The open table at `index`, with a reference.
  int getIndTable(int index, ITablePrivate** table);
  int defineRelation(const CXString& relation, const CXString& left, const CXString& right);
  int countRelations(int* count);
  int getIndRelation(int index, CXString* relation, CXString* left, CXString* right);

  // ---- Figures and result objects (VleDatabaseResults.cpp)
  // The statistics pack: the engine, the format version as text and
  // number, the file's size and the largest size of its format.
  int getStatisticsPack(IPack** statistics);
  int enableStatistics(int enable);
  int isStatisticsEnabled(int* enabled);
  // The physical file's figures for the logical files of the catalog.
  int getMemoryUsage(unsigned* cacheKB, unsigned* fileCacheKB, unsigned* totalKB, unsigned* largestKB);
  // What a compress would reclaim and the free disk space, in KB.
  int getDiskUsage(unsigned* reclaimableKB, unsigned* freeKB);
  // A browser over what `query` finds; `ids` (may be null) is the list the
  // browser restricts each record to, its field list.
  int createRecordBrowser(IQuery* query, IIDList* ids, IRecordBrowser** browser);
  // A collection of what `query` finds, restricted by the live filter and
  // the view permission (each may be null); its ID lists live in the
  // calling session's temporary file, else in the catalog's.
  int createCollection(IQuery* query, IQuery* liveQuery, IQuery* viewPermissionQuery, ICollection** collection);
  int createCollection_alreadyLocked(IQuery* query, IQuery* liveQuery, IQuery* viewPermissionQuery,
                                     ICollection** collection);
  // A sorter of items of several catalogs on a temporary file of its own;
  // the catalog need not be open.
  int createMultiSorter(CMultiSorter** sorter);

  // ---- The master table, as IMasterTable to IMasterTable5 publish it
  // Each forwards to the master table; a table named from outside that
  // the catalog lacks is 8024, not damage. The operations the engine does
  // not offer (getAllFields, the plain tables' highest IDs) are 8033, and
  // every field name is accepted as it stands.
  VLEDB_DECLARE_MASTER_OPERATIONS()

  // ---- Locks
  int readLock();
  int tryReadLock();
  int readUnlock();
  // As IDatabasePrivate::isLocked; 8038 once closed.
  int isLocked(int* locked);
  int writeLock();
  // Writes a changed category tree back first when the file journals.
  int writeUnlock(int success, const char* sourceFile, int line);

  // ---- Idle work and notifications
  // Returns at once when the catalog is closed, under maintenance or
  // compressing, or when another thread holds the write lock.
  int doIdle(int* didWork);
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);

  // ---- Category tree
  int readCategoryTree(IPack** tree);
  // `skipChecks` skips the closed and maintenance checks; `updateDirtyFlag`
  // clears the dirty flag after a write and sets it after a failed one.
  int writeCategoryTree(IPack* tree, int skipChecks, int updateDirtyFlag);
  // Marks the stored copy stale, once until the next write-back.
  int setCategoryTreeDirty();
  // A new empty tree over the "Categories" table.
  int initCategoryMembers();
  // The field IDs of the "Categories" table (8028 for a missing field).
  int checkCategoryTable();
  // The tree from its stored copy; *invalid tells whether it could not be
  // loaded (a stale marker, missing keys or a load failure).
  int initCategoryTree(int* invalid);
  // Completes a stored tree of an older catalog with the names and types
  // of the category records.
  int addCategoryNamesAndFlagsToPack(IPack* tree);
  int hlp_getTypeField(IRecord* record, int* type);

  // ---- Category tree edits
  //
  // Every edit needs an open, accessible catalog (8038, 2006) with its tree
  // (8032). Under the write lock it checks the user's permission (3006) and,
  // for an edit that a collection forwards (`coll`; null for the engine's
  // own callers), the collection's checks, else the parent rules of the
  // adds; then, under the category-tree lock, it writes the category's
  // record, changes the tree and marks the stored tree stale. The category
  // listeners are told after both locks are released, so they may call back.
  // A failed step ends the edit without rollback: a written record stays.

  // A category of kind normal under `parent` (0: top level). With unique
  // names ('UKWN' in the catalog properties) a name that some category has
  // is 12007; a related parent is 12005, an unknown one 8009.
  int addCategory(int parent, const CXString& name, int* newID, CCommonCollection* coll);
  // A related category standing for `original`, which need not exist yet.
  int addRelatedCategory(int parent, int original, const CXString& name, int* newID, CCommonCollection* coll);
  int addDirectoryCategory(int parent, int volumeID, int directoryID, const CXString& name, int* newID,
                           CCommonCollection* coll);
  // The URL field gets the path's URI form when it has one.
  int addPathDirectoryCategory(int parent, const CXString& path, const CXString& name, int* newID,
                               CCommonCollection* coll);
  int addURLDirectoryCategory(int parent, const CXString& url, const CXString& name, int* newID,
                              CCommonCollection* coll);
  // Deletes the category with its related categories and its subtree, and
  // takes them out of the records' assignments; one categoryDeleted per ID,
  // the deepest and related ones first and `id` last. 8009 for an unknown
  // category.
  int deleteCategory(int id, CCommonCollection* coll);
  // Moves the category with its subtree; moving to the current parent
  // changes nothing. Without a collection a parent that is related,
  // read-only, the category itself or one of its descendants is 12005.
  int setParentCategory(int id, int newParent, CCommonCollection* coll);
  // The kind changes write Type and the new kind's fields and make the
  // other kind fields undefined; name and parent stay.
  int setCategoryToNormal(int id, CCommonCollection* coll);
  int setRelatedCategory(int id, int original, CCommonCollection* coll);
  int setDirectoryCategory(int id, int volumeID, int directoryID, CCommonCollection* coll);
  int setPathDirectoryCategory(int id, const CXString& path, CCommonCollection* coll);
  int setURLDirectoryCategory(int id, const CXString& url, CCommonCollection* coll);
  // A name that another master category has in any letter case, or
  // "$All" in any case, is 97.
  int setMasterCategory(int id, CCommonCollection* coll);
  // Renaming to the current name changes nothing; with unique names it is
  // 12007 (the category's own name counts). A master category keeps the
  // master-name rule of setMasterCategory.
  int setCategoryName(int id, const CXString& name, CCommonCollection* coll);
  // Tells the category listeners that the tree was reset; changes nothing.
  int resetCategoryTree();
  // 12007 naming `name` when names are unique and some category has exactly
  // this name; a missing or unreadable property means no check.
  int checkCategoryName(const CXString& name);
  // Parent 0 passes; a related parent is 12005 naming it, an unknown one
  // 8009.
  int checkParentAllowed(int parent);
  // Deletes `id` after its related categories and its children, each with
  // its subtree, and appends every deleted ID to `deleted`. Stops at the
  // first failure, keeping what it deleted.
  int deleteThisAndAllSubCategories(int id, ITable* categories, ITable* records, IUnsortedIDList* deleted);

  // ---- Category tree check, repair and rebuild
  // (VleDatabaseCategoryRepair.cpp). Progress and cancellation go through
  // `progress` (may be null); a cancellation is a failure (error 1) that
  // keeps what was written.

  // Under the write lock: mends the parents in the "Categories" table,
  // builds a new tree from it and stores it. The category listeners hear of
  // a reset before and after, also when the repair fails; after a failure
  // the tree is marked changed, so that the close writes what there is.
  int repairCategoryTree(IProgress* progress);
  // A new tree from the "Categories" table (8066 when the table fails its
  // check), each category placed after its parent, related categories whose
  // original is gone as normal ones. When a pass over the categories still
  // pending places none of them, those left are placed at the top level.
  // The caller holds the write lock and the category-tree lock.
  virtual int rebuildCategoryTree_alreadyLocked(IProgress* progress);
  // Mends the parent field in the table that `categories` (a collection of
  // every category) is over: a parent that is not a category becomes 0, and
  // each circle of parents is cut at one category, which goes to the top
  // level. The caller holds the write lock and the category-tree lock.
  virtual int verifyParentRelation_alreadyLocked(ICollection* categories, IProgress* progress);
  // The clock that paces the progress reports of these passes.
  void setProgressClock(tProgressClock clock);

  // ---- Category lookups, tree packs and category collections
  //
  // Lookups need an open, accessible catalog with its tree (8032) and their
  // outputs (8034); they take the read lock or the category-tree lock and
  // change nothing.

  // The tree as one user may see it: the pack over the sorted `accessible`
  // IDs. When they are not all categories, their missing ancestors are
  // added to the pack marked as such and handed out in `parents` (may be
  // null), and `extraID` (-1: none) joins the pack's categories; when they
  // are all, `parents` is left alone. `pack` may be null.
  int getCategoryTreePack(IUnsortedIDList* accessible, int extraID, IPack** pack, IIDList** parents);
  // The whole tree; needs only the tree.
  int getCategoryTreePack(IPack** pack);
  // The categories a query finds, as the category search gives them.
  int findCategoryIDs(IQuery* query, unsigned mode, CStdSet<int>* ids);
  int findCategoryIDs_alreadyLocked(IQuery* query, unsigned mode, CStdSet<int>* ids);
  // The records of the categories table.
  int countCategories(unsigned* count);
  // A new tree handle (dkwCategoryTree.h) that the caller disposes.
  int getCategoryTree(unsigned char*** handle);
  // The ancestors, nearest first, without the root.
  int addAllCategoriesAbove(int id, CStdVector<int>* above);
  // Adds every descendant; a related one by `mode`: 1 not at all, 2 its
  // original and the original's descendants, otherwise itself.
  int addAllKids(int id, unsigned char mode, CStdSet<int>* kids);
  // addAllKids for a caller that holds the category-tree lock.
  int addAllKids_alreadyLocked(int id, unsigned char mode, CStdSet<int>* kids);
  // The original of a related category; `original` stays as it was for any
  // other category.
  int getOriginalCategory(int id, int* original);
  // Each output may be null; the flags are written even when the category
  // is unknown (8009). `original` is written for a related category only.
  int getCategoryInfo(int id, int* parent, unsigned* flags, int* original, CXString* name);
  // *found 0, with success, when no child of `parent` has the name.
  int findCategoryByName(int parent, const CXString& name, int* found, int* id);
  // The children only; the set is emptied first.
  int getAllKids(int id, CStdSet<int>* kids);
  // The category's subtree out of the collection, children before their
  // parents, one ID per call.
  int removeCategoryFromCollection(int id, ICollection* coll);
  int removeThisAndAllSubCategoriesFromCollection(int id, ICollection* coll);
  // The category and its subtree into the collection, parents first.
  int addCategoryAndAllSubCategoriesToCollection(int id, ICollection* coll);
  int addThisAndAllSubCategoriesToCollection(int id, ICollection* coll);
  // The descendants of a collection's categories into it, quietly, for a
  // caller that holds the collection's lock (through its private interface,
  // 8016 without one). An empty collection, or one that holds every
  // category, stays as it is.
  int addAllSubCategories(ICollection* coll);
  // Marks readable exactly the collection's categories (and their
  // ancestors visible); an empty collection leaves none readable.
  int assignCategoriesReadAccess(ICollection* coll);

  // ---- Persistence
  int getClassID(_GUID* clsid);
  int saveToPack(IPack** pack);
  int loadFromPack(IPack* pack);
  int isMyPack(IPack* pack, int* mine);

  // ---- Permissions (callers without user information are not restricted)
  // Granted without a user, for a user whose session says so, by the
  // user's table permission on "Categories", else by the category's own
  // set (none for the root); a refusal is 3006 naming `permission`.
  int checkCategoryPermission(const CXString& permission, int categoryID) override;
  // Yes or no; records no error.
  int hasCatalogPermission(const CXString& permission);
  // The set of a catalog-level object; object 1 holds the initial
  // permissions of new top-level categories.
  int getPermissions(int objectID, CPermissions* permissions);
  // Stores the set (an empty set removes the object's) and forgets the
  // cached initial permissions of top-level categories.
  int setPermissions(int objectID, CPermissions& permissions);
  // Writes the initial permissions a new category under `parent` receives
  // (0: top level) into `record`, when there are any.
  int addInitialCategoryPermissions(int parent, IRecord* record);

  // ---- Triggers of the catalog (source types 2 catalog, 4 records,
  // 6 categories). Changes need "$ManageCatalogTriggers" or
  // "$TriggerAdmin"; only an administrator sees or changes the triggers
  // of other owners.
  int installTrigger(int sourceType, IPack* trigger, unsigned* triggerID);
  int removeTrigger(int sourceType, IPack* trigger);
  int removeTriggerByID(int sourceType, unsigned triggerID);
  int getTriggers(int sourceType, IPack** triggers);
  int getAllTriggers(int sourceType, IPack** triggers);
  // Of the view of the engine's tables: 1 when the catalog properties
  // cannot be read either.
  int hasCatalogTriggers() override;
  // A read-only catalog is refused (8042).
  int saveTrigger(int sourceType, int triggerID, IPack* trigger);
  // The trigger list of the source in `properties` (a new empty one when
  // there is none), with one reference.
  int getTriggersFromPropertiesPack(int sourceType, IPack* properties, IPack** triggers);
  // Puts the list under the source's key; an empty list removes the key.
  int setTriggersToPropertiesPack(int sourceType, IPack* properties, IPack* triggers);

  // ---- Field definitions and layouts (VleDatabaseFieldDefinitions.cpp)
  //
  // A field definition pack is what clients read and edit of one field:
  // its global ID ('GUID'), ID ('ShID'), type ('FTyp'), names ('FNam'),
  // index kind ('Indx'), 'ISDl', 'ISRO', 'OpFl' 1, the type's own parts
  // ('SorL', 'SELK' and 'SEVl', 'TaNa' and 'FiLi') and the settings the
  // engine keeps for its clients without reading them.

  // The definition pack of the field `field` of `table`.
  int getFieldProperties(ITable* table, const _GUID& field, IPack** definition);
  // Copies the settings kept in a field's additional-properties pack into
  // its definition pack, some under other keys, with the defaults of
  // `field` for the keys nothing is stored under.
  static int getFieldDefFromPack(const _GUID& field, IPack* additional, IPack* definition);
  // The table's layout: a list of the definition packs of its fields with
  // a global ID, in field order.
  int getLayoutProperties(const CXString& table, IPack** layout);
  // The parts of a definition that depend on the field's type.
  int putTypeParts(IFieldProperties5* properties, unsigned fieldID, const tFieldType& type, IPack* definition);
  // 'SEVl': the entries of the string-list table, empty without one.
  int putListValues(const CXString& listTable, IPack* definition);
  // Applies a layout to the table `name` (VleDatabaseLayouts.cpp): each
  // definition marked modified ('ISMD'), every one with `modifyAll`, and
  // every table field is made when the table lacks its global ID, else
  // rewritten; then the deletable fields the layout lacks are deleted. The
  // session's catalog server hears of each field made or deleted; a server
  // that cannot give the table's transaction object stops the application
  // before it starts. A failing field ends it, keeping what was changed.
  int setLayoutProperties(const CXString& name, IPack* layout, int modifyAll, IProgress* progress);
  // Deletes the tables that the string-enum and table fields of the plain
  // table `name` own, depth first; failures are left unreported to the
  // caller, which runs it quietly.
  void deleteAllSubTables(const CXString& name);

  // ---- Database properties (VleDatabasePropertiesPack.cpp)
  //
  // The database-properties pack is the client's view of the catalog's
  // settings: name, descriptions, location, the central asset location
  // settings, mirroring settings (without the mirror's password), unique
  // category names, journaling, the layouts of "AssetRecords" ('ReFL') and
  // "Categories" ('CaFL') and the statistics pack.

  // The pack, assembled under the read lock.
  int getDatabaseProperties(IPack** properties);
  // Applies an edited pack: renames, switches journaling, applies the
  // layouts and stores the catalog properties when they changed and every
  // step succeeded. Keys the user may not change ("$ModifyCentralAssetLocation",
  // "$ManageCatalogMirroring") are ignored; a read-only catalog is 8042.
  // A failing step ends the write, keeping what was applied before it.
  int setDatabaseProperties(IPack* properties);

  // ---- Server module message
  int sendServerModuleMessage(const CXString& module, const CXString& message, const CXString& table, CXString* reply);

  // ---- Table entries as a mirror or a rebuild hands them over
  // (VleDatabaseSchema.cpp). "RecordCategoryRelations" is neither stored
  // nor cloned into a catalog of format 12 or later, whose record table
  // keeps those relations itself.
  // Stores `entry` as the table's master record without its logical files
  // ('RcFl') and with only field ID and kind of each index item, then opens
  // the table.
  int addMasterTableEntry(const CXString& name, IPack* entry);
  // Applies 'GPro', 'Ilis' and 'Flis' of `entry` to a record table: fields
  // missing from 'Flis' go (the virtual ones never), new ones are made, and
  // each field takes its index kind from 'Ilis' (its own without 'Ilis').
  // Not transactional: a failing step leaves the earlier ones applied.
  int updatePlainMasterTableEntry(const CXString& name, IPack* entry);
  // 'SLMx' and 'StrL' of `entry`, when there.
  int updateStringListMasterTableEntry(const CXString& name, IPack* entry);
  // From 'Ilis': the index kind of each field ID, and the index items that
  // carry sort languages, by field ID; a later item of a field wins.
  static int buildIndexingMap(IPack* entry, IPack** indexing, IPack** languages);
  // The entry of a table like `source` of another catalog, fields included.
  int createTableClone(ITablePrivate* source);
  int deleteMasterTableEntry(const CXString& name);
  // The rebuild entry points: `kind` 0 master-table entries, 1
  // miscellaneous records (the category tree by the name "Categories"), 2
  // the records of the table `name`, added under their own IDs.
  int beginTable(tMirrorTableType kind, const CXString& name, unsigned count);
  int addTableEntry(const CXString& name, IPack* entry);
  int addTableEntry(int recordID, IPack* record);

  // ---- Backup, copy and clone (VleDatabaseBackup.cpp)
  int canBackup(int* can);
  // A full backup image of the catalog at `target`, taken while other
  // threads go on writing; a failed or cancelled backup deletes the target
  // when this call made it.
  int backup(IFileRef* target, IProgress* progress);
  int backup(const CXString& path, IProgress* progress);
  // Makes a new catalog file at `target` with the tables, fields,
  // relations, string lists and catalog properties (without statistics and
  // mirroring settings) of `source`, and leaves this object open on it. A
  // failure closes this object and deletes the target only when this call
  // made it: an existing file is never touched.
  int cloneFrom(IDatabasePrivate* source, IFileRef* target, IProgress* progress = nullptr);
  // A clone with the records of every table but the string lists, the
  // catalog properties, the category tree and the name (text 9200 before
  // it, unless restoring a backup). A failed or cancelled copy closes this
  // object and leaves no target file; *canceled tells a cancellation.
  int copyFrom(IDatabase* source, IFileRef* target, IProgress* progress, int* canceled, int fromBackup = 0);
  // A new catalog at `target` copied from the backup `backup`.
  int initFromBackup(IFileRef* backup, IFileRef* target, IProgress* progress, int* canceled);
  // Not offered: 8033.
  int cloneTo(IFileRef* target);
  // Opens a backup for reading its catalog: a backup-kind file, or a full
  // backup image (which has a catalog's header). Mirroring never starts.
  int openBackupAsDatabase(IFileRef* backup);

  // ---- Compress, migrate, repair and rebuild (VleDatabaseMaintenance.cpp)
  //
  // Each runs under the write lock (and, but for migrate, the file lock) for
  // its whole run; `progress` may be null. A cancellation through it is a
  // failure (error 1) that keeps what was done.

  // Compacts every table, then the physical file, with journaling off.
  // Meanwhile other operations fail with 8059 and the catalog-properties
  // listeners hear that the catalog is not accessible.
  int compress(IProgress* progress);
  // Brings a file of format 12 to 15 to the current one, with its tables;
  // any other succeeds without a change.
  int migrate(IProgress* progress);
  // repair(progress, 0); rebuild: the maintenance check, then
  // repair(progress, 1).
  int repair(IProgress* progress);
  int rebuild(IProgress* progress);
  // Repairs the physical file, the master and miscellaneous tables and every
  // table, fixes field definitions, rebuilds every index and the category
  // tree, and clears the damage flags that the repair mended. In a server
  // process a repair (not a rebuild) of a catalog that feeds a mirror
  // rebuilds it from the mirror (8011 when the mirroring state cannot be
  // read). Listeners hear that the catalog is not accessible meanwhile. A
  // repaired catalog no longer feeds its mirror ('UseM' 0).
  int repair(IProgress* progress, int isRebuild);
  // The repair of the file and the tables, under maintenance; a catalog
  // damaged only in its category tree keeps its file and tables untouched.
  int repair_alreadyLocked(IProgress* progress);

  // ---- Rebuild frame (VleDatabaseMaintenance.cpp)
  // Empties the catalog under maintenance so that a mirror or a rebuild
  // can fill it again table by table through the rebuild entry points.
  int beginRebuild();
  // Leaves maintenance and takes up "AssetRecords" and "Categories"; 0
  // when either is missing.
  int endRebuild();
  // Ends the table that beginTable began: the catalog's name is read again
  // after the miscellaneous records, the table is let go after its records.
  int endTable();

  // ---- Mirroring (VleDatabaseMirroring.cpp)
  // The stored mirroring settings: *on is 'ActM' of a mirroring master (0
  // for a slave); with it on, the mirror's ID, module and configuration.
  int isMirroring_alreadyLocked(int* on, _GUID* mirrorID, _GUID* module, IPack** configuration);
  // Refills the damaged catalog from its mirror, then mirrors again: waits
  // first until the mirror has delivered every change it queued (19 when
  // its queue stands still for more than 30 seconds).
  int rebuildFromMirror(const _GUID& mirrorID, const _GUID& module, IPack* configuration, IProgress* progress);
  // Mirroring as the stored settings want it, at open and after a rebuild:
  // a slave only takes its flag; settings whose mirror never got its
  // initial mirroring ('ActM' 0) are switched off (log message 17). A
  // failing start (log message 18) fails, unless the preference
  // "ResetMirroringOnError" switches mirroring off instead.
  int startMirroringFromCatalogProperties();
  // Stores `properties` with the mirroring transition that their 'Mirr'
  // asks for (start with or without initial mirroring, stop, keep), then
  // the description file. Called by the catalog-properties write.
  int storeMirroringSettings(IPack* properties);
  // Hands the whole catalog to the newly started mirror: "Prefs",
  // "Categories", the master-table entries by table name, every record.
  int performInitialMirroring();
  // The description file beside the catalog ("x.vkf" gives "x.vkm"):
  // `settings` without 'ActM' and with the password enciphered while
  // mirroring is on, else no file. Best effort: always 1.
  int updateMirroringDescriptionFile(IPack* settings);
  // The module's text `number` naming the catalog, to the system log.
  void logDatabaseMessage(unsigned number);
  // How the rebuild waits for the mirror's queue: seconds of a steady
  // clock, and a sleep of milliseconds.
  struct tMirrorQueueClock {
    std::function<double()> now;
    std::function<void(unsigned milliseconds)> sleep;
  };
  void setMirrorQueueClock(const tMirrorQueueClock& clock) { m_mirrorQueueClock = clock; }

  // ---- Receiving side of mirroring (VleDatabaseMirrorSlave.cpp)
  // The changes of a master as its mirror module hands them over, under
  // the write lock. Records of "Categories" change the in-memory tree too
  // (not during an initial mirroring), with the category notifications.
  int clearMirroringSlaveState();
  // Empties the catalog under maintenance for the master's whole content.
  int beginInitialMirroring();
  int endInitialMirroring();
  int addTableEntryToMirror(tMirrorTableType kind, const CXString& name, IPack* entry);
  int addTableEntryToMirror(const CXString& table, int recordID, IPack* record);
  int updateTableEntryInMirror(tMirrorTableType kind, const CXString& name, IPack* entry);
  // Fields that the stored record has and `record` lacks become undefined.
  int updateTableEntryInMirror(const CXString& table, int recordID, IPack* record);
  int deleteTableEntryFromMirror(tMirrorTableType kind, const CXString& name);
  int deleteTableEntryFromMirror(const CXString& table, int recordID);
  // What a mirror module copies, under the read lock: the master-table
  // entries (kind 0) or the miscellaneous records (kind 1), whose "Prefs"
  // goes out as a master's ('Slav' removed, 'ActM' 1); a table's records.
  int countRecords(tMirrorTableType kind, unsigned* count);
  int countRecords(const CXString& table, unsigned* count);
  int getIndRecord(tMirrorTableType kind, unsigned index, IPack** entry);
  int getIndRecord(const CXString& table, unsigned index, int* recordID, IPack** record);

  // The interface parts (VleDatabaseParts.h).
  VLEDB_DECLARE_PARTS()

 protected:
  // A repair, rebuild or initial mirroring runs (8054), or a compress
  // (8059), while set.
  void setMaintenance(int on) { m_maintenance = on; }
  void setCompressing(int on) { m_compressing = on; }

 private:
  // The catalog's channels, listed by g_UpdateSourceList.
  static long long g_UpdateSourceList[];

  // ---- Steps of mirroring
  // Stores 'UseM' 0 and removes the description file; nothing reported.
  void switchOffStoredMirroring(IPack* properties);
  void forgetCachedProperties();
  // A master's start by a properties write; see storeMirroringSettings.
  int startMirroringWithSettings(IPack* properties, IPack* settings, int withoutInitial);
  // The description file for the settings of `properties`; always 1.
  int describeMirroring(IPack* properties);
  // Until the mirror of `mirrorID` has no changes queued.
  int waitForMirrorQueue(const _GUID& mirrorID);
  // A slave takes the "Prefs" of its master as its own: the settings
  // marked as a slave's, the name; the listeners' calls into `notices`.
  int followMirroredPrefs(IPack* prefs, std::vector<std::function<void()>>* notices);
  // Whether changes of records of `table` change the in-memory tree too.
  int followsCategoryRecords(const CXString& table);
  int addMirroredCategory(int id, IRecord* record, std::vector<std::function<void()>>* notices);
  // The tree follows the name, parent and kind of `after`.
  int followMirroredCategory(int id, IRecord* before, IRecord* after, std::vector<std::function<void()>>* notices);

  // A new physical file of `kind` linked to this object's IDBMisc part, in
  // place of any earlier one.
  int createPhysicalFileInstance(int kind);
  // A new temporary file in place of any earlier one.
  int createTempFileInstance();
  // Opens the file at `path` with a physical file of `kind`; see
  // initFromPath.
  int openFile(IFileRef* path, int kind);
  int loadDBFromPhysFile(int* damaged, int* categoryTreeDamaged);
  int createDBInPhysFile();
  // The logical-file manager of the physical file (8016).
  int fileManager(ILogicalFileMgr** manager);
  // The steps of close under the file lock: tables, category tree, file.
  int closeCatalog();
  // Closes the tables, then writes a changed category tree of a writable
  // catalog back. 1 when both went well.
  int closeTablesAndWriteTree();
  // Drops the tables, the category tree and the master and miscellaneous
  // tables.
  void cleanup();
  // ---- Steps of the maintenance runs
  // Tells the catalog-properties listeners whether the catalog is
  // accessible now.
  void tellAccessibility();
  // The open tables, in list order.
  int openTables(std::vector<CInterfacePtr<ITablePrivate>>* tables);
  int compressAll(IProgress* progress);
  int migrateTables(IProgress* progress);
  // Steps 5 to 9 of a repair: the mirror check, the repair under
  // maintenance, the category tree and the flags.
  int repairUnderMaintenance(IProgress* progress, int isRebuild);
  // 'UseM' 0 in the stored mirroring settings, when it is not.
  int stopFeedingMirror();
  // The caption and the record count of `tables` (with `browsableOnly`,
  // those that offer ITableBrowsing) as the progress range.
  int setProgressStep(IProgress* progress, unsigned caption, const std::vector<CInterfacePtr<ITablePrivate>>& tables,
                      int browsableOnly);
  int repairTables(const std::vector<CInterfacePtr<ITablePrivate>>& tables, IProgress* progress);
  // String-enum fields get their missing string-list table; fields of other
  // than text-like types lose indexing bit 0x2.
  int fixFieldDefinitions(const std::vector<CInterfacePtr<ITablePrivate>>& tables);
  void addMissingStringList(const CXString& name);
  int rebuildAllIndices(const std::vector<CInterfacePtr<ITablePrivate>>& tables, IProgress* progress);
  // The steps of beginRebuild that cannot fail: every table removed, then
  // every logical file but 0.
  void removeAllTables();
  void removeAllLogicalFiles(ILogicalFileMgr* manager);
  // Writes the current tree under the category-tree lock, when there is
  // one and it changed.
  int writeBackCategoryTree();
  // Writes the current tree under the category-tree lock.
  int storeCategoryTree();
  // The catalog's table of `name` asked for `iid` (8016).
  int tableInterface(const CXString& name, const _GUID& iid, void** out);
  int createTableOf(const CXString& name, unsigned char type, const _GUID& iid, void** out);
  // "AssetRecords" of a catalog of format 12 or later indexes its records'
  // categories as a whole: the table-level index entry.
  int addCategoryIndexEntry(const CXString& name);
  // *skip 1 for "RecordCategoryRelations" in a catalog of format 12 or
  // later, which keeps those relations in its record table.
  int skipsTable(const CXString& name, int* skip);
  // Takes over the tables, relations and catalog properties of `source`
  // under the write lock, then builds the category tree; stops early when
  // the progress object tells a cancellation.
  int cloneSchemaFrom(IDatabasePrivate* source, IProgress* progress);
  // The records of every table of `source` but the string lists; then its
  // category tree.
  int copyRecordsFrom(IDatabase* source, IDatabasePrivate* tables, IProgress* progress, int* canceled);
  // Closes this object and deletes `target`.
  void discardTarget(IFileRef* target);
  // The master table, or 8038 when the catalog is closed.
  int masterTable(CDBMasterTable** master);
  // 8038 with the catalog's name.
  int closedError();
  // Tells a listener of catalog properties that the catalog is damaged.
  int tellDamage(IUnknown* listener);
  // The cached catalog properties, read first when none are cached; the
  // object lock is held.
  int cachedProperties_alreadyLocked(IPack** properties);
  // The categories table's IObjectPermissions; null when it offers none.
  CInterfacePtr<IObjectPermissions> categoryPermissions();
  // The set of category `id`, asked for the initial permissions of its
  // children.
  int initialChildPermissions(IObjectPermissions* categories, int id, int* defined, IPack** initial);
  // The item `key` of `pack` when it has one, else a new record pack.
  static int packItemOrNew(IPack* pack, unsigned key, IPack** item);
  // ---- Steps of the category tree's rebuild
  // The categories placed in the new tree (the root 0 first) and those
  // still to place, with what their records are read through.
  struct tCategoryPlacement {
    CInterfacePtr<ICollectionPrivate> records;
    CInterfacePtr<IIDList> fields;
    std::set<int32> placed;
    std::set<int32> pending;
  };
  // A collection of every category (8016 when it lacks ICollectionPrivate).
  int allCategories(ICollection** categories);
  // Builds the tree from the collection, in passes over the pending IDs.
  int placeAllCategories(ICollection* categories, IProgress* progress);
  // One pass in ascending ID order: each category whose parent is placed
  // (or, with `atTopLevel`, every one, under the root) goes into the tree.
  int placePendingCategories(tCategoryPlacement* placement, int atTopLevel, IProgress* progress,
                             tProgressPace& pace);
  int addToTree(const tCategoryPlacement* placement, IRecord* record, int32 id, int32 parent, const CXString& name);

  // ---- Steps of the category edits and lookups
  // The fields of a category record, in the order of m_categoryFields.
  enum tCategoryField {
    kCategoryName,
    kCategoryType,
    kCategoryOriginal,
    kCategoryParent,
    kCategoryFolderPath,
    kCategoryURL,
    kCategoryVolume,
    kCategoryDirectory,
    kCategoryFieldCount
  };
  // A kind with the values of its kind fields.
  struct tCategoryKind {
    unsigned type = kNormalCategory;
    int original = 0;
    int volumeID = 0;
    int directoryID = 0;
    CXString path;
    CXString url;
  };
  // What a forwarding collection checks of an edit.
  enum tCollectionCheck { kCollectionParentCheck, kCollectionModifyCheck, kCollectionDeleteCheck };
  // How a lookup holds the catalog.
  enum tLookupLock { kLookupReadLock, kLookupTreeLock };
  // The collection's check of `kind` on `id`.
  int checkInCollection(CCommonCollection* coll, tCollectionCheck kind, int id);
  // The frame of an edit: the state checks, then `edit` under the write
  // lock, the tree checked again once the lock is held.
  int editCategories(const std::function<int()>& edit);
  // `work` under the category-tree lock.
  int underCategoryTreeLock(const std::function<int()>& work);
  // The frame of a lookup: the state checks, 8034 without `out`, then
  // `lookUp` under `lock`, the tree checked again once it is held.
  int lookUpCategories(tLookupLock lock, const void* out, const std::function<int()>& lookUp);
  // 8009 unless the tree has the category (0, the root, it has).
  int checkCategoryExists(int id);
  // A new category of `kind`; notifies and hands out the ID on success.
  int addCategoryOfKind(int parent, const tCategoryKind& kind, const CXString& name, int* newID,
                        CCommonCollection* coll);
  // The category record's add and change, whose rights the edit has
  // checked on the category: the table does not ask them of the user again.
  int addCategoryRecord(IRecord* record, int* id);
  int updateCategoryRecord(int id, IRecord* changes);
  // Makes the category one of `kind` (record and tree); notifies.
  int changeCategoryKind(int id, const tCategoryKind& kind, CCommonCollection* coll);
  // A path directory of `path`, with the path's URI form when it has one.
  static tCategoryKind pathDirectoryKind(const CXString& path);
  // The record fields of `kind`: Type and its kind fields, and with
  // `undefineOthers` the other kind fields made undefined.
  int putKindFields(IRecord* record, const tCategoryKind& kind, int undefineOthers);
  // 97 when `name` is "$All" in any case or names a master category other
  // than `id`.
  int checkMasterCategoryName(int id, const CXString& name);
  // Whether the catalog keeps category names unique ('UKWN').
  int categoryNamesUnique();
  // The tree's IDs of the subtree of `id` (the category first, then its
  // descendants depth first).
  int subtreeIDs(int id, std::vector<int32>* ids);

  // A change of a trigger list, on the list of the caller.
  typedef std::function<int(CTriggerList& triggers)> tTriggerChange;
  // Checks that the caller may change triggers, applies `change` to the
  // source's list under the write lock and stores the properties.
  int changeTriggers(int sourceType, const tTriggerChange& change);
  // A copy of the source's list from the cached properties.
  int readTriggers(int sourceType, IPack** triggers);
  // Fills the cache of the initial permissions of top-level categories
  // from the cached properties, once; the object lock is held.
  int lookUpTopInitialPermissions_alreadyLocked();

  // What the tables and the physical file hold; cut when this object goes.
  CInterfacePtr<CDatabaseLink> m_link;

  // ---- The database part
  int32 m_id = -1;
  std::unique_ptr<CTableList> m_tables;
  CCommonRecursiveLock m_objectLock;
  CXString m_name;
  int m_nameCached = 0;
  CInterfacePtr<IPack> m_properties;
  std::atomic<int> m_closed{0};
  std::unique_ptr<CCategoryTree> m_categoryTree;
  CInterfacePtr<ITable> m_categoryTable;
  // Field IDs of the category records, by tCategoryField.
  unsigned m_categoryFields[kCategoryFieldCount] = {};
  std::atomic<int> m_categoryTreeDirty{0};
  CCommonSimpleLock m_categoryTreeLock;
  tProgressClock m_progressClock = oiuCurrentPreciseTime;
  CUpdateSourceClosing<CVleDatabaseObject> m_closingSource;
  CUpdateSourceIdle m_idleSource;
  CUpdateSourceCatalogProperties<CVleDatabaseObject> m_propertiesSource;
  CUpdateSourceCategories<CVleDatabaseObject> m_categoriesSource;
  // The initial permissions of top-level categories, once looked up;
  // forgotten by setPermissions.
  int m_topInitialPermissionsKnown = 0;
  CInterfacePtr<IPack> m_topInitialPermissions;

  // ---- The catalog file
  CInterfacePtr<IPhysicalFile> m_physicalFile;
  int m_readOnly = 0;
  CInterfacePtr<IFileRef> m_path;
  std::unique_ptr<CDBMiscTable> m_misc;
  std::unique_ptr<CDBMasterTable> m_master;
  CCommonRecursiveLock m_fileLock;
  CInterfacePtr<ITempFile> m_tempFile;
  std::atomic<int> m_maintenance{0};
  std::atomic<int> m_compressing{0};
  std::atomic<int> m_damaged{0};
  std::atomic<int> m_categoryTreeDamaged{0};
  double m_lastTreeWriteBack = 0;
  int m_useMirroring = 0;
  // Mirroring started under '!Mir': the catalog reports no changes.
  int m_mirroringWithoutFeed = 0;
  _GUID m_mirrorID = {};
  int m_mirroringSlave = 0;
  // A slave between beginInitialMirroring and endInitialMirroring.
  int m_initialMirroring = 0;
  tMirrorQueueClock m_mirrorQueueClock;
  int m_statisticsEnabled = 1;
  int m_usersCatalog = 0;

  // ---- A rebuild in progress: the kind of the table being rebuilt and,
  // for records, the table.
  tMirrorTableType m_rebuildKind = tMirrorTableType(0);
  CInterfacePtr<ITablePrivate> m_rebuildTable;
};

// The key of a source's trigger list in the catalog's triggers: 'Ctlg'
// (2, the catalog), 'Recs' (4, records), 'Cats' (6, categories); another
// source type is error 6.
int getSourceTypePackKey(int sourceType, unsigned* key);

#endif  // VLE_DATABASE_OBJECT_H
