// CCommonCollection: the abstract base of the engine's collections, the
// result sets of queries on one table of an open catalog. The derived
// collection supplies the record set, its display order, the searches and
// the locks (the operations declared pure below); the base owns what every
// collection shares:
// - the interface parts (CommonCollectionParts.h) through which clients,
//   server components and the engine reach the collection;
// - the record operations by ID with their checks and notifications
//   (CommonCollectionRecords.cpp);
// - the reactions to the record events of its table and, for a collection
//   of the table "Categories" (a category collection), to the category
//   events of its database, the category edits that go to the database with
//   the collection as the checking argument and the category tree pack
//   (CommonCollectionCategories.cpp);
// - the named user filters, the restriction sequence after a search and
//   the master-category query, registration at the table's and the
//   database's update sources, and closing (CommonCollection.cpp);
// - the four channels to which the collection's listeners register.
//
// Operations return 1 on success and 0 with the error raised on the thread;
// the interface parts turn that into 0 or 0x80000008. Every record
// operation holds the write lock only around the derived _alreadyLocked
// step and tells its listeners after releasing it, so that a listener may
// call back into the collection. Every event carries the collection's
// address as its source and the catalog ID.
//
// The database is not counted: the collection is closed, through its
// table's closing event, before the catalog goes.

#ifndef COMMON_COLLECTION_H
#define COMMON_COLLECTION_H

#include <atomic>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdPtrMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "CategoriesListener.h"
#include "ClosingListener.h"
#include "CollectionListener.h"
#include "database/CommonCollectionParts.h"
#include "IIDList.h"
#include "IQuery.h"
#include "ItemListener.h"

class CVleDatabaseObject;

class CCommonCollection : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // The category ID with which a category announced twice in a row is
  // first added and deleted, so that listeners see the second announcement
  // as a distinct event.
  static constexpr int32 kRepeatedCategoryPlaceholder = -42;
  // Clients of this version or later also see the record events of a
  // category collection as collection item events.
  static constexpr unsigned kItemEventsClientVersion = 0x80000;
  // Additions of at least this many IDs advance a progress object, one
  // step per this many IDs.
  static constexpr int32 kProgressStep = 500;

  CCommonCollection() = default;
  ~CCommonCollection() override;

  // ---- Searches (derived)
  virtual int findAll() = 0;
  virtual int queryNew(IQuery* query) = 0;
  virtual int queryIn(IQuery* query) = 0;
  virtual int queryExtend(IQuery* query) = 0;

  // ---- User filters
  // Installs `query` (its boolean operation set to AND) under `name`,
  // restricts the set by the filters, clears holds-all and tells the
  // collection listeners.
  virtual int addFilter(const CXString& name, IQuery* query);
  // Forgets the filter; an unknown name succeeds. The set stays as it is
  // and nobody is told.
  virtual int removeFilter(const CXString& name);

  // ---- Content, order and records (derived)
  virtual int getCount(int32* count) = 0;
  virtual int setUnsorted() = 0;
  virtual int setFreesorted() = 0;
  virtual int setFreeSortDirection(int32 direction) = 0;
  virtual int setSorting(const CStdVector<tSortFieldDescriptor>& descriptors) = 0;
  virtual int getSorting(int32* mode, int32* direction, CStdVector<tSortFieldDescriptor>* descriptors) = 0;
  virtual int countItemsWithValues(const _GUID& field, int32* available, unsigned* count) = 0;
  virtual int logUsage(int32 recordID, tAssetUsage usage, const CXString* comment) = 0;
  virtual int getPrincipalTableName(CXString* name) = 0;
  virtual int getRecordByID(int32 recordID, IIDList* fields, IRecord** record) = 0;
  virtual int hasRecord(int32 recordID, int32* has) = 0;
  virtual int getRecords(IIDList* recordIDs, IIDList* fields, IRecordBrowser** browser) = 0;
  virtual int getIDs(int32 start, int32 count, IUnsortedIDList** ids) = 0;

  // ---- Adding, removing and moving records
  // Adds one record of the table; *added is 0 when the table lacks it.
  // With `notify` the listeners hear of a new member. `position`, `added`,
  // `record` and `pack` may be null.
  virtual int addRecordByID(int32 recordID, int32* position, int32* added, IRecord* record, IPack* pack, int32 notify);
  virtual int addRecordsByID(int32* recordIDs, int32 count, int32* added, IProgress* progress);
  // Adds the ID when the table holds it and the restrictions let it pass;
  // *wasMember tells whether it was in the set already, *exists whether it
  // is now. The caller holds the write lock.
  virtual int addRecordByID_func_alreadyLocked(int32 recordID, IRecord* record, int32* wasMember, int32* position,
                                               int32* exists, IPack* pack) = 0;
  // Removes each ID in order; *removed counts the members removed.
  virtual int removeRecordsByID(int32* recordIDs, int32 count, int32* removed);
  virtual int removeRecords(int32 start, int32 count, int32* removed) = 0;
  // `fromTable` 1 when the table deleted the record: the collection then
  // still holds all records of its table. `record` and `pack` may be null.
  virtual int removeOneRecord(int32 recordID, int32* removed, int32 fromTable, IRecord* record, IPack* pack);
  virtual int removeOneRecord_func_alreadyLocked(int32 recordID, int32* removed, int32* position, IRecord* record,
                                                 IPack* pack) = 0;
  // Moves the record at display position `from` to `to`, switching the
  // collection to the free order first.
  virtual int moveRecord(int32 from, int32 to);
  virtual int moveRecord_func_alreadyLocked(int32 from, int32 to) = 0;
  virtual int moveRecordByID(int32 recordID, int32 to, int32* from) = 0;
  virtual int getRecordPosition(int32 recordID, int32* position, int32* found) = 0;
  // Closes the collection; a closed one succeeds at once.
  virtual int close();
  virtual int clone(ICollection** copy) = 0;

  // ---- The engine's private view (derived but addRecordsByIDUpdate)
  virtual int getCount_alreadyLocked(int32* count) = 0;
  virtual int findAll_tableAlreadyLocked() = 0;
  virtual int getRecordByID_tableAlreadyLocked(int32 recordID, IIDList* fields, IRecord** record) = 0;
  virtual int getPrincipalTableName_tableAlreadyLocked(CXString* name) = 0;
  virtual int addRecordsByIDUpdate(int32* recordIDs, int32 count, int32* added, int32 notify);
  virtual int getIDs_alreadyLocked(int32 start, int32 count, IUnsortedIDList** ids) = 0;
  virtual int addRecordsByIDProgressUpdate_alreadyLocked(int32* recordIDs, int32 count, int32* added,
                                                         IProgress* progress, int32 notify) = 0;
  virtual int cloneCollectionFieldSorting(const _GUID& field, ITempFile* target, CCollectionSorting** sorting) = 0;
  virtual int getIDatabase(IDatabase** database) = 0;
  virtual int getITable(ITable** table) = 0;
  virtual int getRecordsByID(const int32* recordIDs, int32 count, IIDList* fields, IRecord** records) = 0;

  // ---- Record events of the table
  // A new record joins a collection that holds all records (never a
  // category collection, whose categories join through categoryAdded).
  virtual int recordAdded(int32 recordID, IRecord* record, IPack* pack);
  virtual int recordUpdated(int32 recordID, IRecord* previous, IRecord* updated, IPack* pack,
                            const CStdSet<_GUID>& changedFields);
  // Under the write lock; *isMember tells whether the record is in the
  // set, with its display positions before and after.
  virtual int recordUpdated_func_alreadyLocked(int32 recordID, IRecord* previous, IRecord* updated, int32* isMember,
                                               int32* oldPosition, int32* newPosition, IPack* pack,
                                               const CStdSet<_GUID>& changedFields) = 0;
  virtual int recordDeleted(int32 recordID, IRecord* record, IPack* pack);

  // ---- Category events of the database (category collections)
  // A category is "in the tree" when the last tree pack showed it (the
  // category-tree list) or the collection holds it.
  virtual int categoryAdded(int32 catalog, int32 parent, int32 id, unsigned flags, const CXString& name);
  virtual int relatedCategoryAdded(int32 catalog, int32 parent, int32 original, int32 id, const CXString& name);
  // Nothing: the record leaves through recordDeleted.
  virtual int categoryDeleted(int32 catalog, int32 id);
  virtual int categoryChangedParent(int32 catalog, int32 id, int32 newParent);
  virtual int categoryChangedType(int32 catalog, int32 id, unsigned flags);
  virtual int categoryChangedToRelated(int32 catalog, int32 id, int32 original);
  virtual int categoryRenamed(int32 catalog, int32 id, const CXString& name);
  virtual int categoryTreeReset(int32 catalog);
  virtual int recordAssignmentChanged(int32 catalog, const CStdSet<int32>& categoryIDs);
  // The table closed: the collection closes and tells its closing
  // listeners.
  virtual int tableHasClosed(int32 id);

  // ---- Listeners of the collection
  virtual int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  virtual int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);
  virtual int fieldAdded(int32 catalog, const CXString& table, const _GUID& field, unsigned fieldID) = 0;
  virtual int fieldUpdated(int32 catalog, const CXString& table, const _GUID& field, unsigned fieldID) = 0;
  virtual int fieldDeleted(int32 catalog, const CXString& table, const _GUID& field, unsigned fieldID) = 0;

  // ---- Categories through the collection
  // The tree of the collection's categories with their ancestors (and the
  // master category); the whole tree when it holds every category.
  virtual int getCategoryTreePack(IPack** tree);
  // The edits go to the database with this collection as the checking
  // argument; an added category joins the collection.
  virtual int addCategory(int parent, const CXString& name, int* newID);
  virtual int addRelatedCategory(int parent, int original, const CXString& name, int* newID);
  virtual int addDirectoryCategory(int parent, int volumeID, int directoryID, const CXString& name, int* newID);
  virtual int addPathDirectoryCategory(int parent, const CXString& path, const CXString& name, int* newID);
  virtual int addURLDirectoryCategory(int parent, const CXString& url, const CXString& name, int* newID);
  virtual int deleteCategory(int id);
  virtual int setParentCategory(int id, int parent);
  virtual int setCategoryToNormal(int id);
  virtual int setRelatedCategory(int id, int original);
  virtual int setDirectoryCategory(int id, int volumeID, int directoryID);
  virtual int setPathDirectoryCategory(int id, const CXString& path);
  virtual int setURLDirectoryCategory(int id, const CXString& url);
  virtual int setCategoryName(int id, const CXString& name);
  virtual int setMasterCategory(int id);
  // Searches restricted to the master category `master` (null: none).
  virtual int findAll(const CXString* master) = 0;
  virtual int queryNew(IQuery* query, const CXString* master) = 0;
  virtual int queryIn(IQuery* query, const CXString* master) = 0;
  virtual int queryExtend(IQuery* query, const CXString* master) = 0;
  virtual int findCategoryIDs(IQuery* query, unsigned mode, CStdSet<int>* ids);
  // The collection's part of the checks of a category edit: a parent must
  // be in the collection and not related, and the top level (0) is refused
  // under a live filter (3006; a related parent is 12005 naming it); a
  // category to delete or change must be in the collection (3006).
  virtual int checkParentAllowed(int parent);
  virtual int checkDeleteAllowed(int id);
  virtual int checkModifyAllowed(int id);

  // ---- Closing, notifying, restricting
  // Once: unregisters from the table and the database and sets the closed
  // flag, serialised over all collections of the process.
  virtual int setClosed();
  // The announcement of a record that joined the collection.
  virtual int notifyRecordAdded(int32 recordID, int32 position);
  // A content change: categoryTreeReset for a category collection, else
  // collectionContentChanged with the count. Always succeeds.
  virtual int notifyCollectionChanged();
  // The restrictions after a search: the master category `name` (null:
  // none), the live filter and view permissions, the user filters.
  virtual int preselectRecords(const CXString* name);
  virtual int preselectRecordsUsingQuery(IQuery* query, int32 subCategories);
  // Here only clears holds-all when a user filter is installed.
  virtual int preselectRecordsUsingUserFilters();
  virtual int applyLiveQueryAndViewPermissions(int32 subCategories);
  // 8036 when closed.
  virtual int checkNotClosed();
  // 8036 when closed, else the database's checkAccessible.
  virtual int checkAccessible();
  // The base does not lock; the derived collection does.
  virtual int readLock();
  virtual int readUnlock();
  virtual int writeLock();
  virtual int writeUnlock();
  // The base adds few IDs one by one (one ID as addRecordByID), then
  // re-applies the restrictions and tells of the content change.
  virtual int addRecordsByIDProgressUpdate(int32* recordIDs, int32 count, int32* added, IProgress* progress,
                                           int32 notify);

  // ---- Not virtual
  // A new query on "Categories" that finds the master categories named
  // `name`, with one reference.
  int buildMasterCategoryQuery(const CXString* name, IQuery** query);
  void resetMasterCategory() { m_masterCategoryID = -1; }
  // Register the closing, record and layout listener parts at the table
  // (succeeds when all three did) and, for a category collection, the
  // categories listener part at the database; the source is kept in any
  // case.
  int registerMeAtTable(IUpdateSource* source);
  int registerMeAtDatabase(IUpdateSource* source);
  int unregisterMeAtTable();
  int unregisterMeAtDatabase();
  int isClosed() const { return m_closed; }

  COMMON_COLLECTION_DECLARE_PARTS()

 protected:
  // ---- Set by the derived collection as it initialises.
  CVleDatabaseObject* m_database = nullptr;
  int32 m_catalogID = -1;
  int m_isCategoryCollection = 0;
  int m_holdsAll = 0;
  int m_closed = 0;
  CInterfacePtr<IUpdateSource> m_tableSource;
  CInterfacePtr<IUpdateSource> m_databaseSource;
  CInterfacePtr<IQuery> m_liveQuery;
  CInterfacePtr<IQuery> m_viewPermissionQuery;
  CStdPtrMap<CXString, IQuery*> m_userFilters;
  // The ancestors that the last tree pack of a partial category
  // collection showed without holding them; under the collection's lock.
  CInterfacePtr<IIDList> m_categoryTreeList;
  // The display order, kept by the collection's sorting: 0 by record ID,
  // 1 by fields, 2 free order; direction 1 reversed.
  int32 m_sortMode = 0;
  int32 m_freeSortDirection = 0;
  CStdVector<tSortFieldDescriptor> m_sortDescriptors;
  int m_singleFieldSorting = 0;
  unsigned m_activeFieldID = 0;
  // Announced on the threads that add categories.
  std::atomic<int32> m_lastAddedCategory{-1};
  // The master category the last search by name found, and that name.
  int32 m_masterCategoryID = -1;
  CXString m_preselectionName;

  // The channels, in the order of g_UpdateSourceList.
  CUpdateSourceClosing<CCommonCollection> m_closingSource;
  CUpdateSourceCategories<CCommonCollection> m_categoriesSource;
  CUpdateSourceCollection<CCommonCollection> m_collectionSource;
  CUpdateSourceItem<CCommonCollection> m_itemSource;
  static long long g_UpdateSourceList[];

  // Whether the calling thread's client sees record events of a category
  // collection as collection item events.
  static bool clientSeesCategoryItemEvents();

 private:
  // Whether the category counts as shown by the collection.
  int isInTree(int32 id, int* inTree);
  int isMember(int32 id, int* member);
  // Whether the collection restricts by a live filter or view permissions.
  bool hasRestrictionQuery() const { return m_liveQuery || m_viewPermissionQuery; }
  // An added category joins the collection when the database added it.
  int joinAddedCategory(int added, int* newID, int id);
  // Error 9 for a collection that has not been given its database.
  int checkDatabase();
};

#endif  // COMMON_COLLECTION_H
