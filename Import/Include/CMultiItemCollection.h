// CMultiItemCollection: one ordered list of items of one table drawn from
// several open catalogs. The list, its order, its searches and sorting are
// kept by a multi-catalog collection component (ISuperCollectionClient.h),
// in process for a local session or on a catalog server; this object adds
// one item collection per member catalog (CItemCollection.h), through which
// items are read, a cache of the list's identifiers in blocks of 4096
// positions, named filters across the catalogs, and the component's events
// passed on to listeners of its own (collection events also to class-wide
// listeners). An item is named by its tItemIdentifier {catalog ID, item ID};
// positions are unsigned from 0. CMultiRecordItemCollection and
// CMultiCategoryItemCollection (CItemCollection.h) are those of the records
// and categories tables.
//
// Operations return 1 on success and 0 on failure, the error on the calling
// thread or the component's failure standing; out-parameters get one added
// reference. A failing component call leaves the identifier cache as it
// was; each successful call that changes the list or its order empties it,
// as does every event of the component except an item update that keeps
// the item at its position. The recursive lock guards the members only;
// the component is called outside it (identifier blocks are fetched
// without it, CPositionBlocks.h) except to add, remove or clone member
// catalogs and reset. After reset every
// operation that needs the component fails with error 54.

#ifndef C_MULTI_ITEM_COLLECTION_H
#define C_MULTI_ITEM_COLLECTION_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CPositionBlocks.h"
#include "CStdIndexedPtrMap.h"
#include "CStdMap.h"
#include "CStdPtrMap.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CUpdateSourceBase.h"
#include "CXString.h"
#include "ClosingListener.h"
#include "CollectionListener.h"
#include "ISuperCollectionClient.h"
#include "ItemIdentifier.h"
#include "OrvanGUID.h"

class CAsset;
class CAssetCollection;
class CFieldValueRange;
class CItem;
class CItemCollection;
class CServer;
class CVelmoraSession;
class IPack;
class IProgress;
class IQuery;

class CMultiItemCollection : public virtual CObjectHeap,
                             public CUpdateSourceBase,
                             private CClosingListener,
                             private CCollectionListener {
 public:
  // An empty collection of `table` over `client`; `server` is null for a
  // local collection. A collection whose initialisation fails is not handed
  // out.
  static int newObject(CVelmoraSession* session, CServer* server, const CXString& table,
                       ISuperCollectionClient* client, CMultiItemCollection** collection);
  // The same in the process's local session, without a server.
  static int newObject(const CXString& table, ISuperCollectionClient* client, CMultiItemCollection** collection);
  ~CMultiItemCollection() override;

  // ---- Channels (closing, collection)
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  // The class-wide collection channel, which hears every multi-catalog
  // collection of the process.
  static int registerStaticUpdateInterface(const _GUID& iid, IUnknown* listener);
  static int unregisterStaticUpdateInterface(const _GUID& iid, IUnknown* listener);

  // ---- Creation and identity
  // A new collection of the same table over the same catalogs: with `empty`
  // 1 without items, else with the same items; a collection sorted by
  // fields is sorted by the same fields, otherwise the order is copied.
  virtual int clone(int empty, CMultiItemCollection** copy);
  // The members asked for, each optional; error 54 for a missing one.
  int checkConsistency(CVelmoraSession** session, ISuperCollectionClient** client);
  int getVelmoraSession(CVelmoraSession** session);
  // The server, or null for a local collection.
  int getParent(CServer** server);
  int getTableName(CXString* name);
  u32 hashCode();
  // The collection whose address is `address` (as events carry it), with
  // one added reference, when a collection lives there and its final
  // release has not begun; 0 without an error otherwise. Every collection
  // is known from its construction to its destruction, so an address that
  // comes from outside is never taken on trust.
  static int getLiveCollection(long long address, CMultiItemCollection** out);
  // Whether both wrap the same component.
  int equals(CMultiItemCollection* other);
  // The member catalogs' IDs, in ascending order respectively in the order
  // of adding.
  int getCatalogIDs(CStdSet<int>* ids);
  int getCatalogIDsInOrder(CStdVector<int>* ids);
  // Error 28 for a catalog that is not a member.
  int getItemCollection(int catalogID, CItemCollection** collection);

  // ---- Member catalogs
  // Adds the catalog of `collection` with that collection as its share of
  // the list. Error 28 for an all-categories collection or one of another
  // table (names compared exactly), 266 for a catalog already a member.
  int addItemCollection(CItemCollection* collection);
  // Error 28 for a catalog that is not a member; the catalog-removed event
  // is fired in every case.
  int removeItemCollection(int catalogID);

  // ---- Items
  // The list's length and, when asked for, the number of records of the
  // member catalogs' tables (at least the length).
  int countItems(unsigned* count, unsigned* total);
  // The identifiers at positions `start` to `start + count - 1`; fewer past
  // the end.
  int getItemIdentifiers(unsigned start, unsigned count, CStdVector<tItemIdentifier>* identifiers);
  // -1 with success for an item not in the list.
  int getItemPosition(const tItemIdentifier& item, int* position);
  // 0 with success for a catalog that is not a member.
  int hasItem(int catalogID, int itemID, int* has);
  virtual int getItemByID(int catalogID, int itemID, CItem** item);
  int moveItem(unsigned from, unsigned to);
  int addItem(int catalogID, int itemID, unsigned* position);
  int addItems(CStdVector<tItemIdentifier>& items, IProgress* progress);
  int removeItem(int catalogID, int itemID, int* position);
  int removeItems(const CStdVector<tItemIdentifier>& items);
  // A new search that finds nothing in any member catalog.
  int removeAllItems();
  int getItemFieldValues(CStdVector<tItemIdentifier>* items, const CStdSet<_GUID>& fields, IPack** values);
  // `counts` has `dayCount` entries.
  int getDailyStatistics(const _GUID& field, unsigned start, unsigned* counts, unsigned dayCount);

  // ---- Field statistics (CFieldValueRange.h). The component forms the
  // ranges of every field but Categories, whose ranges come from the
  // member catalogs' category trees. A failure keeps the ranges appended
  // before it.
  // The whole-field ranges of the `fields` that have statistics, in the
  // component's order, then always the Categories range, its count the
  // number of member catalogs, expandable (none without members: 0).
  int getItemFieldsWithStatistics(const CStdSet<_GUID>& fields, const CXString& locale,
                                  CStdPtrVector<CFieldValueRange*>* ranges);
  // The finer ranges of `range`: for the Categories field one per member
  // catalog in the order of adding ({catalog, 0}, its name and its
  // table's record count), for a category its sub-categories with their
  // record counts (nothing when top items are asked for); for the other
  // fields the component's, the range given the local time offset first
  // unless it has one.
  int getItemFieldStatistics(CFieldValueRange* range, CStdPtrVector<CFieldValueRange*>* ranges);

  // ---- Searching, filters and sorting
  // One query per member catalog ID.
  int find(const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine);
  int findAll();
  // The items that the record filter set `recordFilterName` reaches from
  // `sourceItems` of the table `sourceTable`.
  int find(const CXString& sourceTable, const CStdVector<tItemIdentifier>& sourceItems,
           const CXString& recordFilterName);
  // Adds the filter `name` to each member catalog's collection (every one
  // needs its query), then searches within the current items.
  int addFilter(const CXString& name, const CStdPtrMap<int, IQuery*>& queries);
  int removeFilter(const CXString& name);
  int updateWantedFields(const CStdSet<_GUID>& fields);
  int setSortDirection(int direction);
  int setSorting(const _GUID& field, IProgress* progress);
  // Keeps the identifier cache until the component reports the new order.
  int setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress);
  int setFreesorted();
  // Mode 1 sorted by fields, 2 free order.
  int getSorting(int* mode, _GUID* field, int* direction);
  int getSorting(int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields);

  // ---- Other
  // Runs the asset action `action` on the list's items: in this process
  // for a local session or in the command-line tool, else in a worker.
  int doAssetAction(const CXString& action, CAsset* asset, CAssetCollection** result);
  // The same as reset; always 1.
  int close();
  // Removes every member catalog (each with its event) and closes its
  // collection, closes the component and lets go of it.
  void reset() override;
  // Stops listening, so that the sources do not keep the collection alive.
  void clearChildren() override;

  // ---- Incoming events
  // A member catalog's collection closed (`catalog` its ID), or with -1 the
  // component: the catalog leaves, respectively the collection is reset.
  int hasClosed(long long source, int32 catalog) override;
  int collectionItemAdded(long long source, int32 catalog, int32 itemID, int32 position) override;
  int collectionItemUpdated(long long source, int32 catalog, int32 itemID, int32 oldPosition, int32 newPosition,
                            int32 flag, const CStdSet<_GUID>& changedFields) override;
  int collectionItemDeleted(long long source, int32 catalog, int32 itemID, int32 position) override;
  int collectionContentChanged(long long source, int32 catalog, int32 count) override;
  int collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                               const CStdVector<tSortFieldDescriptor>& sortFields) override;
  int collectionCatalogAdded(long long source, int32 catalog) override;
  int collectionCatalogRemoved(long long source, int32 catalog) override;

 protected:
  CMultiItemCollection();
  // For the derived collections, which name their own heap type.
  explicit CMultiItemCollection(const char* heapType);

  int initialize(CVelmoraSession* session, CServer* server, const CXString& table, ISuperCollectionClient* client);
  // Hands out `made` (null when memory ran out) once it is initialised;
  // one that fails is reset and released.
  template <class Collection>
  static int handOutInitialized(Collection* made, CVelmoraSession* session, CServer* server, const CXString& table,
                                ISuperCollectionClient* client, Collection** out) {
    if (!initialized(made, session, server, table, client)) return 0;
    *out = made;
    return 1;
  }

  CCthRecursiveLock m_lock;

 private:
  static int initialized(CMultiItemCollection* made, CVelmoraSession* session, CServer* server,
                         const CXString& table, ISuperCollectionClient* client);

  static long long g_UpdateSourceList[];
  static long long g_StaticUpdateSourceList[];
  static CUpdateSourceCollection<CMultiItemCollection> g_updateSourceCollection;

  void stopListening();
  // Forgets every identifier block.
  void clearIDCache();
  // Runs a component call that changes the list or its order and empties
  // the identifier cache when it succeeds.
  template <class Call>
  int changeContent(Call call);
  // Runs `call` on each member catalog's collection in the order of adding,
  // under the lock, until one fails.
  template <class Call>
  int forEachMember(Call call);
  // Takes the member catalog out of the map and the component.
  int dropMember(int catalogID);
  // The member catalogs' collections with their IDs, in the order of adding.
  int membersInOrder(CStdVector<int>* ids, CStdPtrVector<CItemCollection*>* collections);
  // Fills `copy`, made for the same table, with this collection's members
  // and items or order.
  int fillClone(ISuperCollectionClient* client, int empty, CMultiItemCollection* copy);
  // The Categories ranges (MultiItemCollectionStatistics.cpp): one per
  // member catalog, respectively one per sub-category of a category.
  int catalogRanges(CFieldValueRange* range, CStdPtrVector<CFieldValueRange*>* ranges);
  int subCategoryRanges(CVelmoraSession* session, CFieldValueRange* range, const tItemIdentifier& category,
                        CStdPtrVector<CFieldValueRange*>* ranges);
  // The new, empty collection that a clone fills.
  int newCollectionLikeThis(CMultiItemCollection** copy);
  void fireCatalogAdded(int32 catalog);
  void fireCatalogRemoved(int32 catalog);

  CVelmoraSession* m_session = nullptr;
  CServer* m_server = nullptr;
  CXString m_tableName;
  CInterfacePtr<ISuperCollectionClient> m_client;
  CStdIndexedPtrMap<int, CItemCollection*> m_catalogs;
  CPositionBlocks<tItemIdentifier> m_idBlocks;
  CUpdateSourceClosing<CMultiItemCollection> m_closingChannel;
  CUpdateSourceCollection<CMultiItemCollection> m_collectionChannel;
};

#endif  // C_MULTI_ITEM_COLLECTION_H
