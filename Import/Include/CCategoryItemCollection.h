// CCategoryItemCollection: the item collection of a catalog's "Categories"
// table. Besides the found categories (its result set, which queries fill)
// it keeps a client copy of the catalog's category tree (dkwCategoryTree.h)
// and answers every tree question from that copy: lookups, paths, walks,
// the rows of an expandable tree view and the search by name. It creates,
// changes and deletes categories through the record set's IDBCategories and
// mirrors each change on its copy at once; the record set's announcements
// (ICategoriesListener) keep the copy current and are republished on the
// collection's categories channel with the collection as origin.
//
// CAllCategoriesItemCollection is the catalog's one collection of all its
// categories, against which category values resolve IDs; it refuses
// searches.
//
// Category IDs: 0 is the catalog root, which has no tree entry and is
// handed out as an item named after the catalog (kind kCategoryRoot).
// Tree paths join the names from the top level down with ':', a ':' inside
// a name written "::" (the category b:c under a has the path a:b::c); names
// compare exactly, unit for unit.
//
// Operations return 1 on success and 0 on failure, the error on the calling
// thread; out-items get one reference. Errors: 54 for a missing member, 28
// for a path part without a matching child, a null item argument, a
// related category as new parent, or a category without a tree row; 98 for
// a master category below the top level; 22 for a search of the
// all-categories collection.
//
// The tree copy is loaded by the first operation that needs it and kept.
// The collection's lock guards the copy only: nothing calls the record set
// or the catalog while holding it, because the catalog announces its
// changes (which take the lock) from threads that may hold its own locks.
// So a load reads the tree pack and the sibling order unlocked and installs
// them under the lock, replaying the announcements that arrived meanwhile
// (each counted by m_treeChanges); an edit calls IDBCategories unlocked and
// mirrors its change on the copy only when no announcement arrived since,
// else the announcement of it brings the change. A creation is the
// exception: it is mirrored unless a deletion was announced or made since
// (counted by m_treeDeletions), because the copy refuses a category it
// already has, so only a deletion could be undone by it, while another
// announcement arriving first (on a served catalog, an earlier creation's
// or another client's) would leave the new category out of the copy until
// its own arrives, and the caller's next step, a child of it, would find no
// parent. A load that keeps meeting resets of the catalog's tree gives up
// with 54.
//
// Announcements of changes made at once on different threads may arrive in
// another order than the catalog made them (a deletion is announced while
// the catalog deletes, a move once it has moved). An announcement that the
// copy cannot take for that reason (the deleted category still has
// sub-categories in the copy, or the move would make a cycle there) shows
// that the copy no longer matches the catalog: it is dropped, and the next
// operation loads it again.

#ifndef C_CATEGORY_ITEM_COLLECTION_H
#define C_CATEGORY_ITEM_COLLECTION_H

#include <functional>
#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "IQuery.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "CategoriesListener.h"

class CAllCategoriesItemCollection;
class IDBCategories;

class CCategoryItemCollection : public CItemCollection, private CCategoriesListener {
 public:
  // The categories of `client`, whose category interface `categories` is.
  // `masterCategoryName` is the name of the master category to which the
  // collection is limited, "" for the whole tree (the catalog's factory
  // calls it a path).
  static int newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                       int hostItemID, IDBCategories* categories, const CXString& masterCategoryName,
                       CCategoryItemCollection** collection);
  ~CCategoryItemCollection() override;

  // The members asked for (each optional) in this order; the first missing
  // one gives error 54 and the later ones are not handed out.
  int checkConsistency(CVelmoraSession** session, CCatalog** catalog, CLayout** layout, ICollectionClient** client,
                       ITableClient** table, IDBCategories** categories);

  // ---- Channels: closing, collection, table items and categories; the
  // cataloging channel of plain collections is not offered (its listeners
  // are accepted and hear nothing).
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  // ---- The result set
  // A collection over a copy of the record set, limited to the same master
  // category.
  int clone(CCategoryItemCollection** copy);
  int clone(CItemCollection** copy) override;
  // Whether the tree copy has the category (1 for the root), whatever was
  // found.
  int hasItem(int id, int* has) override;
  // The found IDs of the range that the tree copy has.
  int getItemIDs(int start, int count, CStdVector<int>* ids) override;
  int getItemByID(int id, CItem** item) override;
  int find(IQuery* query, tQueryCombine mode) override;
  // Empties the collection: an asset has no categories to find here.
  int find(CAsset* asset) override;
  int findAll() override;
  // Stops listening and drops the tree copy besides the base's reset.
  void reset() override;
  void clearChildren() override;

  // ---- Tree lookups
  int getCategoryItemByID(int id, CCategoryItem** category);
  int getCategoryTreeCatalogRootCategory(CCategoryItem** root);
  // Null (and success) when there is no such category.
  int getFirstChildCategoryItem(int id, CCategoryItem** child);
  int getNextSiblingCategoryItem(int id, CCategoryItem** sibling);
  // The original of a related category.
  int getOriginalCategory(int id, CCategoryItem** original);
  int hasCategoryTreeItem(int id, int* has);
  int hasSubCategories(int id, int* has);
  // The direct sub-categories in sibling order.
  int getSubCategories(int id, CStdVector<int>* ids);
  // The descendants of every level whose flags share a bit with
  // `flagMask` (0: all).
  int getSubCategories(int id, unsigned flagMask, CStdSet<int>* ids);
  int getRelatedCategories(int id, CStdSet<int>* ids);
  int categoryItemCanBeChildOf(int id, int parentID, int* allowed);
  // The IDs from the top level down to `id`; empty for the root.
  int getCategoryTreePathIDs(int id, CStdVector<int>* ids);
  int getCategoryTreePath(int id, CXString* path);
  // The category that `path` names below `start` (null: the root); the
  // empty path names the start.
  int getCategoryTreeItemIDByPath(const CXString& path, int* id);
  int getCategoryTreeItemIDByPath(CCategoryItem* start, const CXString& path, int* id);

  // ---- Record-set operations
  // Records assigned to each category; flag 0x00100000 stands for the
  // user's category-search flags.
  int getCategoryStatistics(const CStdSet<int>& ids, unsigned flags, CStdMap<int, unsigned>* counts);
  // Fetches the permission entry of the stored category `loaded` into it;
  // one the catalog does not hold is marked undefined.
  int getPermissions(IRecord* loaded);
  void destroyCategoryTree();

  // ---- Editing (each creation needs "$CreateItem" on the parent, each
  // change "$ModifyItem" on the category; `assetHandlingSet` "" is the
  // catalog's).
  int createItem(const CXString& permissionTemplate, CItem** item) override;
  int createCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet, const CXString& name,
                         CCategoryItem** created);
  // The categories of `path` that are missing below `parent` (null: the
  // root); the last one reached (the parent for "").
  int createCategoryItems(CCategoryItem* parent, const CXString& assetHandlingSet, const CXString& path,
                          CCategoryItem** deepest);
  int createRelatedCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet, CCategoryItem* original,
                                const CXString& name, CCategoryItem** created);
  int createDirectoryCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet, int volumeID,
                                  int directoryID, const CXString& name, CCategoryItem** created);
  int createPathDirectoryCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet,
                                      const CXString& folderPath, const CXString& name, CCategoryItem** created);
  int createURLDirectoryCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet, const CXString& urlPath,
                                     const CXString& name, CCategoryItem** created);
  int setCategoryName(CCategoryItem* category, const CXString& name);
  // A related category cannot be a parent (28); the root can.
  int setParentCategory(CCategoryItem* category, CCategoryItem* parent);
  int setCategoryToNormal(CCategoryItem* category);
  int setRelatedCategory(CCategoryItem* category, CCategoryItem* original);
  int setDirectoryCategory(CCategoryItem* category, int volumeID, int directoryID);
  int setPathDirectoryCategory(CCategoryItem* category, const CXString& folderPath);
  int setURLDirectoryCategory(CCategoryItem* category, const CXString& urlPath);
  // Only a top-level category (98).
  int setMasterCategory(CCategoryItem* category);
  // Deletes the related categories of `id`, then each subtree, each
  // through its own item (with its permission check), then the category;
  // what was deleted before a failure stays deleted.
  int deleteItem(int id) override;

  // ---- Tree rows: row 0 is the root, rows 1 on the categories depth first,
  // the sub-categories of a category only when it is in `expanded`.
  // Either count may be null; with 0 not expanded one row is visible.
  int countCategoryTreeItems(const CStdSet<int>& expanded, unsigned* visibleRows, unsigned* allRows);
  // `skipReadOnly`: read-only ancestors take their row but are left out.
  int getCategoryTreeItemIDs(unsigned startRow, unsigned count, const CStdSet<int>& expanded, int skipReadOnly,
                             CStdVector<int>* ids);
  int getCategoryTreeItemIndex(int id, const CStdSet<int>& expanded, unsigned* row);
  int getCategoryTreeItemByIndex(unsigned row, const CStdSet<int>& expanded, CCategoryItem** category);
  // The descendants of `startID` (-1: the root) whose names match: `op` 0
  // begins with, 1 contains, 2 does not contain, 5 equals, 6 differs (others
  // match nothing); `mode` 1 ignores case. In tree order.
  int getCategoryTreeItemIDsByName(int startID, tQueryFindOperation op, tStringComparisonMode mode,
                                   const CXString& pattern, CStdVector<int>* ids);
  // `ids` in tree order, 0 first; IDs the tree lacks are dropped.
  int sortCategoryIDsAccordingToCategoryTree(const CStdSet<int>& ids, CStdVector<int>* sorted);

  // ---- Incoming events
  int collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                            int32 moved, const CStdSet<_GUID>& changedFields) override;
  int collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                               const CStdVector<tSortFieldDescriptor>& sortFields) override;
  // The record set's announcements; the all-categories collection also
  // hears creations of the other collections directly (origin -1).
  int categoryAdded(long long source, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                    const CXString& name) override;
  int relatedCategoryAdded(long long source, int32 catalog, int32 parentID, int32 originalID, int32 categoryID,
                           const CXString& name) override;
  int categoryDeleted(long long source, int32 catalog, int32 categoryID) override;
  int categoryChangedParent(long long source, int32 catalog, int32 categoryID, int32 parentID) override;
  int categoryChangedType(long long source, int32 catalog, int32 categoryID, unsigned type) override;
  int categoryChangedToRelated(long long source, int32 catalog, int32 categoryID, int32 originalID) override;
  int categoryRenamed(long long source, int32 catalog, int32 categoryID, const CXString& name) override;
  int categoryTreeReset(long long source, int32 catalog) override;
  int recordAssignmentChanged(long long source, int32 catalog, const CStdSet<int32>& categoryIDs) override;

 protected:
  CCategoryItemCollection();
  int initialize(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                 int hostItemID, IDBCategories* categories, const CXString& masterCategoryName);
  // Initialises `made` (null when memory ran out) with the arguments of
  // initialize; one that fails is reset and released.
  static int initialized(CCategoryItemCollection* made, CVelmoraSession* session, CCatalog* catalog,
                         ICollectionClient* client, ITableClient* table, int hostItemID, IDBCategories* categories,
                         const CXString& masterCategoryName);

 private:
  static long long g_UpdateSourceList[];

  // What an announcement does to a tree copy: false when the copy cannot
  // take it because it no longer matches the catalog.
  typedef std::function<bool(unsigned char**)> AnnouncedChange;
  // An announcement's change, kept while loads are under way so that each
  // can replay what its tree pack may miss. A null change is a reset of the
  // catalog's tree.
  struct TreeChange {
    unsigned long long number;
    AnnouncedChange change;
    bool reordered;
  };
  // What a tree operation found under the lock before reading the record
  // set unlocked.
  struct TreeSnapshot {
    unsigned long long seen = 0;
    bool loaded = false;
    CStdSet<int> orderExtras;
  };

  // Loads the tree copy or resorts it, reading the record set unlocked: 1
  // when done or when it should be looked at again, 0 on failure.
  int refreshCategoryTree(const TreeSnapshot& snapshot);
  int loadCategoryTree(const TreeSnapshot& snapshot);
  int resortCategoryTree(const TreeSnapshot& snapshot);
  // Takes `fresh` as the copy unless another load was faster or a reset
  // arrived since `seen`; whether it took it.
  bool installCategoryTree_locked(unsigned long long seen, unsigned char** fresh, bool sorted,
                                  const CStdVector<int>& order);
  // The categories that order siblings but are not among the found ones:
  // the read-only ancestors and the master category.
  int siblingOrderExtras(unsigned char** tree, CStdSet<int>* extra) const;
  // The IDs that order the siblings, when the collection is sorted by its
  // sort fields (`sorted`).
  int readSiblingOrder(const CStdSet<int>& extra, bool* sorted, CStdVector<int>* order);
  // Counts an announcement, or a change of the sibling order, and keeps it
  // for the loads under way.
  void noteTreeChange_locked(AnnouncedChange change, bool reordered);
  void noteSiblingOrderChanged();
  unsigned long long treeChanges();
  unsigned long long treeDeletions();
  // Counts a deletion made through this collection.
  void noteDeletion();
  // The master category's name for IDBCategories: null when unlimited.
  const CXString* masterName() const;
  // Runs the announced `change` on the tree copy, silently, when there is
  // one; drops the copy when it no longer matches the catalog.
  void changeTree_locked(const AnnouncedChange& change, bool resort);
  // Mirrors an edit on the copy under the lock while `counter` (one of the
  // counts below) still equals `before`.
  template <class Change>
  void mirrorWhileUnchanged(const unsigned long long& counter, unsigned long long before, Change change, bool resort);
  // Mirrors an edit on the copy unless an announcement arrived since
  // `before`.
  template <class Change>
  void mirrorEdit(unsigned long long before, Change change, bool resort);
  // Mirrors a creation on the copy unless a deletion was counted since
  // `deletionsBefore`.
  template <class Change>
  void mirrorCreation(unsigned long long deletionsBefore, Change change);
  // Applies an announcement to the tree copy under the lock; `deletes`
  // counts it as a deletion.
  void applyAnnouncement(const AnnouncedChange& change, bool resort, bool deletes = false);
  // A creation announced by the catalog (`since` null) or heard directly
  // from another collection of the catalog before the catalog announces
  // it: republished either way, but applied to the copy only while no
  // deletion was counted since `*since`, as the catalog's may already
  // have undone it.
  int addAnnounced(const unsigned long long* since, bool related, int32 catalog, int32 parentID, int32 originalID,
                   int32 categoryID, unsigned type, const CXString& name);
  // Runs `read` with the loaded tree under the lock.
  template <class Read>
  int withTree(Read read);
  // The ID of `category` (0 for null when `nullIsRoot`, else error 28).
  static int categoryID(CCategoryItem* category, bool nullIsRoot, int* id);
  // Adds the category `id` after the catalog made it: to the tree copy
  // (when no deletion was counted since `deletionsBefore`), the result set
  // (but a related one) and `all`, the all-categories collection (when
  // none was counted there since `allBefore`).
  int createCategory(unsigned long long deletionsBefore, int parent, int original, int id, tCategoryType kind,
                     const CXString& name, CAllCategoriesItemCollection* all, unsigned long long allBefore);
  // The catalog's all-categories collection when this is another
  // collection; `*all` stays null otherwise.
  void otherAllCategories(CAllCategoriesItemCollection** all);
  template <class Add>
  int createOne(CCategoryItem* parent, CCategoryItem* original, const CXString& assetHandlingSet,
                tCategoryType kind, const CXString& name, Add add, CCategoryItem** created);
  template <class Change, class Mirror>
  int changeOne(CCategoryItem* category, CCategoryItem* second, bool secondRequired, Change change, Mirror mirror);
  int readCategoryItemMetadata(CCategoryItem* category, const CXString& assetHandlingSet);
  int rootItem(CCategoryItem** root);
  int applyDisplayNames(CCatalog* catalog, CCategoryItem* root);

  CXString m_masterCategoryName;
  unsigned char** m_categoryTree = nullptr;
  int32 m_treeNeedsResort = 0;
  unsigned long long m_treeChanges = 0;
  unsigned long long m_treeDeletions = 0;
  int m_treeLoads = 0;
  std::vector<TreeChange> m_changesWhileLoading;
  std::mutex m_loadTurn;
  CInterfacePtr<IDBCategories> m_dbCategories;
  CUpdateSourceCategories<CItemCollection> m_categoriesChannel;
};

class CAllCategoriesItemCollection : public CCategoryItemCollection {
 public:
  // The catalog's collection of all categories: it holds its catalog only
  // as a child reference, since the catalog keeps it.
  static int newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                       IDBCategories* categories, const CXString& masterCategoryName,
                       CAllCategoriesItemCollection** collection);
  ~CAllCategoriesItemCollection() override;

  // The categories that match `query`, without changing the collection.
  int getCategoryItemIDs(IQuery* query, unsigned flags, CStdSet<int>* ids);
  // Refused (22): the collection always holds all categories.
  int find(IQuery* query, tQueryCombine mode) override;
  int find(CAsset* asset) override;
  int findAll() override;
  void reset() override;

 protected:
  CAllCategoriesItemCollection();

 private:
  int32 m_catalogHeldAsChild = 0;
};

#endif  // C_CATEGORY_ITEM_COLLECTION_H
