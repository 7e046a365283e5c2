// CItemCollection: the items of one table of a catalog, a filtered and
// ordered view kept by the collection component (ICollectionClient.h) over
// the table component (ITableClient.h). It searches, lists item IDs in
// blocks of 4096 that it keeps until the collection changes, keeps a
// bounded cache of recently loaded records (CRecordCacheEntry) with the
// fields its items read, turns record IDs into items (CItem.h), forwards
// record writes, and passes the components' events on to listeners of its
// own (and collection and cataloging events to class-wide listeners).
// CRecordItemCollection is the collection of the records table, whose items
// are record items.
//
// CMultiRecordItemCollection and CMultiCategoryItemCollection are the
// multi-catalog collections (CMultiItemCollection.h) of the records and
// categories tables. The category collections are in
// CCategoryItemCollection.h.
//
// Operations return 1 on success and 0 on failure, the error on the calling
// thread or the component's failure standing; out-parameters get one added
// reference.
//
// A caller that walks the items in their order (the IDs of getItemIDs, one
// getItemByID after the other) is read ahead: from the second item of the
// walk on, a load that misses the record cache reads, in one frame of the
// collection component (ICollectionRecordBatch.h), the records of the
// following positions with the wanted fields, and the next loads take
// them from there. getRecordsAt reads the records of a run of positions
// in frames from the start. A frame asks for at most the records of the
// local preference "{387860D6-314B-4B5D-875E-D8C8D6A93C8B}" (default 4096,
// the most a frame takes); the component answers as many of them as its
// frame's bytes hold. Each collection's recursive lock guards its members only:
// components and listeners are called outside it, so a listener may call
// back into the collection, and a notice of a change that waits for the
// lock never waits for a component call, whose answer may need the
// notice's thread (CPositionBlocks.h). After reset every operation that
// needs a member fails with error 54.

#ifndef C_ITEM_COLLECTION_H
#define C_ITEM_COLLECTION_H

#include <atomic>
#include <memory>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CMultiItemCollection.h"
#include "CObjectHeap.h"
#include "CPositionBlocks.h"
#include "CStdLimitedIndexedPtrMap.h"
#include "CStdMap.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CUpdateSourceBase.h"
#include "CatalogingListener.h"
#include "ClosingListener.h"
#include "CollectionListener.h"
#include "ICollection.h"
#include "ICollectionRecordBatch.h"
#include "OrvanGUID.h"
#include "TableItemsListener.h"

class CAsset;
class CAssetCollection;
class CAllCategoriesItemCollection;
class CCatalog;
class CCategoryItemCollection;
class CCategoryItem;
class CCollectionSet;
class CFieldDefinition;
class CItem;
class CLayout;
class CRecordItem;
class CRecordWindow;
class CServer;
class CVelmoraSession;
class CXString;
class ICollectionClient;
class IDBCategories;
class IOrvanErrorList;
class IPack;
class IProgress;
class IQuery;
class IRecord;
class ISuperCollectionClient;
class ITableAddBatch;
class ITableClient;

// tQueryCombine: how a search meets the items already found.
typedef int32 tQueryCombine;
constexpr tQueryCombine kQueryCombineNew = 0;
constexpr tQueryCombine kQueryCombineWithin = 1;
constexpr tQueryCombine kQueryCombineExtend = 2;

// One cached record: its pack form, from which every load mounts a record
// of its own, and the short field IDs whose values it holds. Counted
// atomically, so an entry handed out stays valid while the cache evicts it.
class CRecordCacheEntry {
 public:
  // An entry of `record` with one reference for the caller (error 1000 when
  // memory runs out).
  static int newObject(IRecord* record, CRecordCacheEntry** entry);
  // Takes the pack form of `record` in place of what the entry held.
  int initialize(IRecord* record);
  void AddRef() { m_references.fetch_add(1); }
  void Release();
  // A new record mounted from the pack, with the ID `id`.
  int mountRecord(int id, IRecord** record);
  const CStdSet<unsigned>& getFieldIDs() const { return m_fieldIDs; }
  int setFieldIDs(const CStdSet<unsigned>& fields);

 private:
  CRecordCacheEntry() = default;
  ~CRecordCacheEntry();

  std::atomic<int32> m_references{1};
  CInterfacePtr<IPack> m_pack;
  CStdSet<unsigned> m_fieldIDs;
};

class CItemCollection : public virtual CObjectHeap,
                        public CUpdateSourceBase,
                        private CClosingListener,
                        private CCollectionListener,
                        private CTableItemsListener,
                        private CCatalogingListener {
 public:
  // A collection of `catalog` over `client` and `table`; `hostItemID` -2
  // when it belongs to no host item, else it shows only that host item's
  // records. A collection whose initialisation fails is not handed out.
  static int newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                       int hostItemID, CItemCollection** collection);
  ~CItemCollection() override;

  // ---- Channels (closing, collection, table items, cataloging)
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  // The class-wide collection and cataloging channels, which hear every
  // item collection of the process.
  static int registerStaticUpdateInterface(const _GUID& iid, IUnknown* listener);
  static int unregisterStaticUpdateInterface(const _GUID& iid, IUnknown* listener);
  // Purposes of cataloging runs for this collection, told to listeners by
  // the run's start.
  int addCatalogingProcessPurpose(const _GUID& process, tCatalogingPurpose purpose);
  // Fails when the process has none.
  int removeCatalogingProcessPurpose(const _GUID& process);
  // The collection as the listener of the cataloging runs that its items
  // start, which tells the collection's listeners what each run is for.
  CCatalogingListener* asCatalogingListener() { return this; }

  // ---- Creation and identity
  // A new collection over a copy of the server collection; error 54 when
  // the catalog is gone.
  virtual int clone(CItemCollection** copy);
  // The members asked for, each optional; error 54 for a missing one.
  int checkConsistency(CVelmoraSession** session, CLayout** layout, ICollectionClient** client, ITableClient** table);
  int getVelmoraSession(CVelmoraSession** session);
  int getLayout(CLayout** layout);
  // Error 54 without a catalog.
  int getCatalog(CCatalog** catalog);
  // The catalog, or null without an error.
  int getParent(CCatalog** catalog);
  int getTableName(CXString* name);
  u32 hashCode();
  // The collection whose address is `address` (as events carry it), with
  // one added reference, when a collection lives there and its final
  // release has not begun; 0 without an error otherwise. Every collection
  // is known from its construction to its destruction, so an address that
  // comes from outside is never taken on trust.
  static int getLiveCollection(long long address, CItemCollection** out);
  // Whether both wrap the same collection client.
  int equals(CItemCollection* other);
  // Closes the server collection; always 1.
  int close();
  // Stops listening, lets go of the members and closes the server
  // collection. The record cache, the wanted fields and the purposes stay.
  void reset() override;
  // Stops listening, so that the sources do not keep the collection alive.
  void clearChildren() override;

  // ---- Searching and listing
  // A null query finds nothing; a mode other than new, within or extend
  // searches nothing and succeeds.
  virtual int find(IQuery* query, tQueryCombine mode);
  // Holds exactly the items of the table that describe the asset, in
  // ascending ID order; empty when a failure follows the emptying.
  virtual int find(CAsset* asset);
  virtual int findAll();
  int addFilter(const CXString& name, IQuery* query);
  int removeFilter(const CXString& name);
  // The collection's count and the table's (each optional).
  virtual int countItems(int* count, unsigned* tableCount);
  virtual int hasItem(int id, int* has);
  // The IDs at positions `start` to `start + count - 1`; fewer past the end.
  virtual int getItemIDs(int start, int count, CStdVector<int>* ids);
  int getItemPosition(int id, int* position);
  virtual int getItemByID(int id, CItem** item);
  // The records at positions `first` to `first + count - 1` (fewer past
  // the end), in order, each as one read found it with the layout's fields
  // `fields` (those it holds no value of marked undefined), read in as few
  // frames of the collection component as hold them: a page of records
  // for a caller that shows them rather than edits them. A record gone
  // since the search (deleted, or no longer for the user to see) is left
  // out. A record holds its categories only when `fields` names
  // g_fidCategories. Neither the record cache nor the wanted fields change.
  // A field the layout lacks fails with error 146; a component that reads
  // no frames is asked for each record, and one it cannot read fails the
  // call.
  int getRecordsAt(unsigned first, unsigned count, const CStdSet<_GUID>& fields, CStdPtrVector<IRecord*>* records);

  // ---- Changing the collection
  int addItemByID(int id, int* position, int* valid);
  int addItemsByID(const CStdVector<int>& ids, unsigned* added, IProgress* progress);
  int addItemsByID(const CStdSet<int>& ids, unsigned* added, IProgress* progress);
  int removeItemsByID(const CStdVector<int>& ids, unsigned* removed);
  int removeItemsByID(const CStdSet<int>& ids, unsigned* removed);
  int moveItem(unsigned from, unsigned to);
  int moveItemByID(int id, unsigned to, int* oldPosition);
  int setSorting(const _GUID& field);
  int setSortDirection(int direction);
  int setFreesorted();
  // Keeps the ID blocks until the component reports the new order.
  int setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress);
  int getSorting(int* kind, _GUID* field, int* direction);
  int getSorting(int* kind, int* direction, CStdVector<tSortFieldDescriptor>* fields);

  // ---- Cataloging through the collection (ItemCollectionCataloging.cpp).
  // Runs in process for a local catalog or in the command-line tool, else
  // in a worker; the collection's listeners hear the run `run`, whose
  // purpose it keeps until the run starts. Cataloging needs "$CreateItem";
  // `flags` and `categories` go to the run unchanged.
  int catalogAssets(const _GUID& run, CAssetCollection* assets, const CXString& setName,
                    const CXString& templateName, u32 flags, const CStdSet<int>& categories,
                    IOrvanErrorList** errors);
  int catalogAsset(const _GUID& run, CAsset* asset, const CXString& setName, const CXString& templateName,
                   u32 flags, const CStdSet<int>& categories, IOrvanErrorList** errors);
  // Re-reads the items' assets; `fields` (null: none given) go to the run.
  // With `gone` it reports the items the items contained before and no
  // longer contain afterwards; a failure there fails the call although the
  // update was made.
  int updateItems(const _GUID& run, const CStdSet<int>& ids, const CXString& setName, const CXString& templateName,
                  int force, int includeContained, const CStdSet<_GUID>* fields, CStdSet<int>* gone,
                  IOrvanErrorList** errors);
  // The same, then with `includeContained` and `deleteGone` deletes,
  // silently, the items that are no longer contained.
  int updateItems(const _GUID& run, const CStdSet<int>& ids, const CXString& setName, const CXString& templateName,
                  int force, int includeContained, int deleteGone, const CStdSet<_GUID>* fields,
                  IOrvanErrorList** errors);

  // ---- Records, for the items
  // A new item made with the presets of the permission template `name`.
  virtual int createItem(const CXString& name, CItem** item);
  virtual int createItem(IRecord* record, IRecord** stored);
  // The add of `record` unless `guard` finds records that `examined` lacks
  // (ITableClient::addRecordUnlessFound): then `found` gets their IDs and
  // nothing is stored.
  int createItemUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined, IRecord** stored,
                            CStdSet<int>* found);
  // The adds of several records together (ITableAddBatch), which a table
  // of a served catalog offers; 0, recording nothing, for a table without
  // them.
  int getAddBatch(ITableAddBatch** batch);
  virtual int saveItem(IRecord* record, IRecord** stored);
  virtual int deleteItem(int id);
  // The presets of the layout's fields, and the permissions of the
  // template `name` (an empty name changes nothing), for a new item.
  // Presetting stops at the first field that fails.
  int setInitialItemValues(CItem* item);
  // Writes the field's initial value into the item as its type reads it;
  // a value that reads as nothing writes nothing and succeeds.
  int presetFieldCustom(CItem* item, CFieldDefinition* definition);
  int applyPermissionTemplate(const CXString& name, CItem* item);
  // Recomputes the formula fields among `fields` (all of the layout's when
  // empty).
  int updateFormulaFields(int id, const CStdSet<_GUID>& fields, int updateModificationDate);
  // Logs the usage when the layout keeps a usage record; always 1.
  int logUsage(int id, tAssetUsage usage, const CXString* text);

  // ---- Record cache and item loading
  // Loads the record of `id` with the wanted fields, from the cache where it
  // can; `loaded` names the wanted fields the layout defines.
  virtual int prepareItemCreation(int id, IRecord** record, CStdSet<_GUID>* loaded);
  // Loads the field `field` into an item's `record` (marks it undefined for
  // a record never stored) and makes it wanted.
  virtual int completeItem(const _GUID& field, IRecord* record);
  // Marks `used` wanted and ages the other wanted fields.
  int updateWantedFields(const CStdSet<_GUID>& used);

  // ---- Incoming events
  int hasClosed(long long source, int32 catalog) override;
  int collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position) override;
  int collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                            int32 moved, const CStdSet<_GUID>& changedFields) override;
  int collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position) override;
  int collectionContentChanged(long long source, int32 catalog, int32 count) override;
  int collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                               const CStdVector<tSortFieldDescriptor>& sortFields) override;
  // Catalogs joining or leaving concern multi-catalog collections only:
  // accepted and passed on to nobody.
  using CCollectionListener::collectionCatalogAdded;
  using CCollectionListener::collectionCatalogRemoved;
  int tableItemAdded(long long source, int32 catalog, int32 recordID) override;
  int tableItemUpdated(long long source, int32 catalog, int32 recordID, const CStdSet<_GUID>& changedFields) override;
  int tableItemDeleted(long long source, int32 catalog, int32 recordID) override;
  int catalogingStarted(const long long& source, const _GUID& run, tCatalogingPurpose purpose) override;
  int catalogingFinished(const long long& source, const _GUID& run, int32 cancelled) override;
  int countingAssets(const long long& source, const _GUID& run, unsigned total) override;
  int assetAdded(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                 int32 recordID) override;
  int assetUpdated(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                   int32 recordID) override;
  int assetIgnored(const long long& source, const _GUID& run, unsigned count, const CXString& name, const CXString& reason) override;
  int assetFailed(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                  const CXString& error) override;
  int assetWarned(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                  const CXString& problems) override;

 protected:
  CItemCollection();
  // For the derived collections, which name their own heap type.
  explicit CItemCollection(const char* heapType);

  int initialize(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                 int hostItemID);
  // Hands out `made` (null when memory ran out) once it is initialised;
  // one that fails is reset and released.
  template <class Collection>
  static int handOutInitialized(Collection* made, CVelmoraSession* session, CCatalog* catalog,
                                ICollectionClient* client, ITableClient* table, int hostItemID, Collection** out) {
    if (!initialized(made, session, catalog, client, table, hostItemID)) return 0;
    *out = made;
    return 1;
  }
  // The item of `id` made by `Item::newObject` over its loaded record.
  template <class Item>
  int newItemOfRecord(int id, Item** item);
  // The copy of the server collection that a clone wraps, with the members
  // that it shares with this one.
  int prepareClone(CVelmoraSession** session, CCatalog** catalog, ICollectionClient** copy, ITableClient** table,
                   int* hostItemID);
  // Under the lock, forgets the purposes of runs that have not started.
  void clearCatalogingProcessPurposes();
  // Gives a new item its presets, silently, and the permission template
  // `name`, which must apply.
  int prepareNewItem(const CXString& name, CItem* item);
  // Forgets every ID block.
  void clearIDCache();

  CCthRecursiveLock m_lock;

 private:
  static int initialized(CItemCollection* made, CVelmoraSession* session, CCatalog* catalog,
                         ICollectionClient* client, ITableClient* table, int hostItemID);

  // The record and category collections list the same channels in their
  // own tables.
  friend class CRecordItemCollection;
  friend class CCategoryItemCollection;

  static long long g_UpdateSourceList[];
  static long long g_StaticUpdateSourceList[];
  static CUpdateSourceCollection<CItemCollection> g_updateSourceCollection;
  static CUpdateSourceCataloging<CItemCollection> g_updateSourceCataloging;

  int readTableLayout(CCatalog* catalog, ICollectionClient* client);
  int filterByHostItem(CCatalog* catalog, int hostItemID);
  int listen(ICollectionClient* client, ITableClient* table);
  void stopListening();
  // The IDs of the block `number`, kept or fetched (CPositionBlocks.h).
  // REQUIRES: the lock is not held by this thread.
  int idBlock(ICollectionClient* client, unsigned number, CPositionBlocks<int>::tBlock* ids);
  // Runs a component call that changes the content or order and drops the
  // ID blocks when it succeeds.
  template <class Call>
  int changeContent(Call call);
  // The short IDs of the wanted fields (*wanted), those of them that the
  // cached entry of `id` lacks (all without an entry), and the loaded
  // wanted fields.
  int collectWantedFields_locked(CLayout* layout, CRecordCacheEntry* entry, CStdSet<unsigned>* missing,
                                 CStdSet<_GUID>* loaded, CStdSet<unsigned>* wanted);
  // ---- Reading ahead (ItemCollectionReadAhead.cpp).
  // A read-ahead to make: the records of the positions from `first` on.
  struct tReadAhead {
    int due = 0;
    unsigned first = 0;
    CStdVector<int> ids;
    // The walk goes on in a block of IDs that is not kept: it is fetched
    // (without the lock) before the walk is planned again.
    bool fetchFirst = false;
    unsigned block = 0;
  };
  // Takes the record of `id` from the read-ahead window when it holds it
  // with every wanted field, in place of *cached (which it releases), and
  // empties *missing: 1 when it did. The walk goes on behind it.
  int takeFromWindow_locked(int id, const CStdSet<unsigned>& wanted, CRecordCacheEntry** cached,
                            CStdSet<unsigned>* missing);
  // Whether a load of `id` that the window could not serve continues a
  // walk, and then the read-ahead it makes (*plan); otherwise where a walk
  // from `id` would go on.
  int planReadAhead_locked(int id, const CStdSet<unsigned>& wanted, tReadAhead* plan);
  // planReadAhead_locked once more after the block it asked for is fetched.
  // REQUIRES: the lock is not held by this thread.
  int planReadAheadInFetchedBlock(ICollectionClient* client, int id, const CStdSet<unsigned>& wanted,
                                  tReadAhead* plan);
  // Reads the window of `plan` with `fields` and puts it in place,
  // unless a table event dropped a record since `drops` was read: 1 when
  // it did, with the count of positions it read. Its failures are no
  // load's: the load reads its record alone.
  int readAhead(const tReadAhead& plan, const CStdSet<unsigned>& fields, unsigned drops, unsigned* read);
  // The short IDs of `fields` in the layout; error 146 for one it lacks.
  static int shortIDsOf(CLayout* layout, const CStdSet<_GUID>& fields, CStdSet<unsigned>* ids);
  int loadRecord(ICollectionClient* client, ITableClient* table, int id, CRecordCacheEntry* cached,
                 const CStdSet<unsigned>& missing, IRecord** record, CRecordCacheEntry** made);
  void uncacheRecord(int32 recordID);

  CVelmoraSession* m_session = nullptr;
  CCatalog* m_catalog = nullptr;
  int32 m_hostItemID = -2;
  CInterfacePtr<ICollectionClient> m_client;
  CInterfacePtr<ITableClient> m_table;
  CLayout* m_layout = nullptr;
  CStdMap<_GUID, unsigned> m_wantedFields;
  CPositionBlocks<int> m_idBlocks;
  int32 m_recordCacheEnabled = 0;
  CStdLimitedIndexedPtrMap<int, CRecordCacheEntry*> m_recordCache;
  // Entries dropped for table events so far. A load whose fetch overlapped
  // a drop may hold the record as it was before the change, so it keeps
  // its record out of the cache (and a read-ahead its window).
  unsigned m_recordCacheDrops = 0;
  // The collection component's frames of records, when it reads them.
  CInterfacePtr<ICollectionRecordBatch> m_batch;
  // The records read ahead for a walk, and the position at which the walk
  // is expected to go on.
  std::unique_ptr<CRecordWindow> m_window;
  unsigned m_walkNext = 0;
  // The records one frame asks for at most (the preference of the frame
  // size, read when the collection is made).
  unsigned m_frameSize = kCollectionRecordBatchIDs;
  CUpdateSourceClosing<CItemCollection> m_closingChannel;
  CUpdateSourceCollection<CItemCollection> m_collectionChannel;
  CUpdateSourceTableItems<CItemCollection> m_tableItemsChannel;
  CStdMap<_GUID, tCatalogingPurpose> m_purposes;
  CUpdateSourceCataloging<CItemCollection> m_catalogingChannel;
};

class CRecordItemCollection : public CItemCollection {
 public:
  static int newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                       int hostItemID, CRecordItemCollection** collection);
  ~CRecordItemCollection() override;

  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  // A record collection over a copy of the server collection.
  int clone(CRecordItemCollection** copy);
  int clone(CItemCollection** copy) override;
  // A new record item, not stored until it is saved, with the presets and
  // the permission template `name`.
  int createRecordItem(const CXString& name, CRecordItem** item);
  int createItem(const CXString& name, CItem** item) override;
  int getRecordItemByID(int id, CRecordItem** item);
  int getItemByID(int id, CItem** item) override;
  // Also forgets the purposes of runs that have not started.
  void reset() override;

 protected:
  CRecordItemCollection();

 private:
  static long long g_UpdateSourceList[];
};

// The multi-catalog collection of the records table ("AssetRecords"),
// whose member catalogs' collections are record collections. Its item list
// can be saved as a named collection set and loaded again.
class CMultiRecordItemCollection : public CMultiItemCollection {
 public:
  // An empty collection over `client`; `server` is null for a local one.
  static int newObject(CVelmoraSession* session, CServer* server, ISuperCollectionClient* client,
                       CMultiRecordItemCollection** collection);
  // The same in the process's local session, without a server.
  static int newObject(ISuperCollectionClient* client, CMultiRecordItemCollection** collection);
  ~CMultiRecordItemCollection() override;

  int clone(int empty, CMultiRecordItemCollection** copy);
  int clone(int empty, CMultiItemCollection** copy) override;
  // The base's reset under the collection's lock.
  void reset() override;
  // getRecordItemByID, handed out as an item.
  int getItemByID(int catalogID, int itemID, CItem** item) override;

  // The records of one of the collection's catalogs (error 28 for a
  // catalog that is not a member; a member whose collection is of another
  // kind fails without an error of its own), and one record.
  int getRecordItemCollection(int catalogID, CRecordItemCollection** collection);
  int getRecordItemByID(int catalogID, int recordID, CRecordItem** item);
  // Saves the item list as the collection set `name`; `setOption` and
  // `flags` are the component's. With `set` given, the saved set comes
  // back as a collection set that keeps `setOption`.
  int save(const CXString& name, int setOption, unsigned flags, CCollectionSet** set);
  // Loads the item list saved for the collection set `name`.
  int load(const CXString& name);

 protected:
  CMultiRecordItemCollection();
};

// The multi-catalog collection of the categories table ("Categories"),
// whose member catalogs' collections are category collections.
class CMultiCategoryItemCollection : public CMultiItemCollection {
 public:
  static int newObject(CVelmoraSession* session, CServer* server, ISuperCollectionClient* client,
                       CMultiCategoryItemCollection** collection);
  static int newObject(ISuperCollectionClient* client, CMultiCategoryItemCollection** collection);
  ~CMultiCategoryItemCollection() override;

  int clone(int empty, CMultiCategoryItemCollection** copy);
  int clone(int empty, CMultiItemCollection** copy) override;
  void reset() override;
  // getCategoryItemByID, handed out as an item.
  int getItemByID(int catalogID, int itemID, CItem** item) override;

  // The categories of one of the collection's catalogs, with the failures
  // of getRecordItemCollection, and one category.
  int getCategoryItemCollection(int catalogID, CCategoryItemCollection** collection);
  int getCategoryItemByID(int catalogID, int categoryID, CCategoryItem** item);

 protected:
  CMultiCategoryItemCollection();
};

#endif  // C_ITEM_COLLECTION_H
