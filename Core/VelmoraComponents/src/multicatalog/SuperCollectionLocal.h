// CSuperCollectionLocal: the in-process collection of one table over
// several catalogs of this process, which the local catalog manager makes
// (DBManagerLocal.h) and names with initialize. It keeps one list of item
// identifiers (catalog, record) drawn from one engine collection per member
// catalog, in its own order, and the sorting of that list
// (SuperCollectionSorting.cpp). It answers ISuperCollection with the
// catalogs' engine objects and ISuperCollectionClient with their in-process
// clients; a client that is a proxy of a remote catalog is refused.
//
// Locks: the state lock guards the catalogs, the sorter and the sort
// state; the item-list lock guards the item list. Where both are taken the
// state lock comes first. Methods whose names end in _locked expect the
// caller to hold the state lock. Events go to the listeners after the
// state lock is released, through the six notify operations, which the
// server form overrides.
//
// The member collections' item events are queued and applied to the list
// (SuperCollectionChanges.cpp) without making the reporting thread wait;
// searches run in every member collection and rebuild the list from them
// (SuperCollectionSearch.cpp). Items are read, moved, added and removed
// one by one or in batches (SuperCollectionItems.cpp), and the values of
// a few fields of many items are read at once (SuperCollectionFieldValues.cpp).
//
// Field statistics (SuperCollectionStatistics.cpp) count the items of all
// members into common value buckets of a field, through each member
// collection's statistics.
//
// A list of the record table is saved under a name in the collection sets
// and loaded again (SuperCollectionSavedLists.cpp): the set names the
// member catalogs and a list file in the "Collections" folder, which holds
// the items.
//
// A record filter (SuperCollectionRecordFilters.cpp) replaces the list by
// the items that stand in a relation of a record filter set of the user's
// preferences to a set of selected items: the assets they contain or
// reference, their alternates, themselves, the records sharing their
// categories, or the related records of a sub-table or super-table.

#ifndef SUPER_COLLECTION_LOCAL_H
#define SUPER_COLLECTION_LOCAL_H

#include <atomic>
#include <map>
#include <vector>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CMultiSorter.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CStdIndexedMap.h"
#include "CXString.h"
#include "ClosingListener.h"
#include "CollectionListener.h"
#include "ICollectionStatistics.h"
#include "IFileRef.h"
#include "IGetBaseObject.h"
#include "INotifyOptionsMgr.h"
#include "IQuery.h"
#include "ISuperCollection.h"
#include "ISuperCollectionClient.h"
#include "ITable.h"
#include "common/ComponentCalls.h"
#include "intf_IItemListener.h"
#include "intf_INotifyIdle.h"
#include "intf_IUpdateSource.h"
#include "multicatalog/ChangeListEntry.h"
#include "multicatalog/CollectionEntry.h"
#include "multicatalog/FieldWithStatistics.h"
#include "multicatalog/FilterApplyState.h"
#include "multicatalog/IgnoredCollectionChanges.h"

// {05BF235E-3BE7-424E-8F38-EAB8C085C6AA}
inline constexpr _GUID CLSID_CSuperCollectionLocal = {
    0x05BF235E, 0x3BE7, 0x424E, {0x8F, 0x38, 0xEA, 0xB8, 0xC0, 0x85, 0xC6, 0xAA}};

class CSuperCollectionLocal : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CSuperCollectionLocal)
 public:
  CSuperCollectionLocal();
  // Closes the collection when that was not done.
  ~CSuperCollectionLocal() override;

  // Fixes the table and reads the search preferences of it (sorting after
  // opening, the default sort, keep-sorted and the sort limit); then
  // registers for idle time and preference changes, whose failures are not
  // reported. 1 on success.
  int initialize(const CXString& tableName);

  // ---- Membership. 1 on success, 0 with the error on the thread.
  // Refuses (error 6) a collection of another table; a catalog that is a
  // member already fails without an error. A failure leaves the object as
  // it was.
  int addCatalog(IDatabase* database, ICollection* collection);
  // The same for the in-process clients of a catalog and its collection;
  // error 6 when either is not one.
  int addCatalog(IDatabaseClient* database, ICollectionClient* collection);
  // Drops the catalog and its items; a non-member fails without an error.
  int removeCatalog(int catalogID);
  // Final: detaches and closes every member collection and empties the
  // list; every call tells the closing listeners hasClosed(-1).
  int close();

  // ---- The items (SuperCollectionItems.cpp). Reading and moving take
  // only the item-list lock. A single item is added or removed through its
  // catalog's collection, whose event on this thread changes the list; a
  // batch changes the collections with its thread's events ignored and
  // then the list itself, announcing one content change.
  int countItems(unsigned int* count);
  // The items from `start` on, at most `count` of them; fewer or none past
  // the end.
  int getItemIdentifiers(unsigned int start, unsigned int count, CStdVector<tItemIdentifier>* identifiers);
  // The item's position, or -1.
  int getItemIndex(int catalogID, int recordID);
  // The same for older clients of the server form; always 1.
  int getItemIndex_deprecatedIn8(int catalogID, int recordID, int* index);
  // Moves the item at `from` so that it ends at `to` and makes the list
  // free-sorted; both must be positions of the list.
  int moveItem(unsigned int from, unsigned int to);
  // Error 6 for a catalog that is not a member. `index` (may be null)
  // receives the new item's position, and is left alone when the record
  // was an item already or is not in the catalog.
  int addItem(int catalogID, int recordID, unsigned int* index);
  // On return `items` holds those that were new and of member catalogs;
  // appended to an unsorted list, also without those that their collection
  // refused. `progress` may be null; once it is cancelled, the members
  // after the one at work get none of their items.
  int addItems(CStdVector<tItemIdentifier>& items, IProgress* progress);
  // A non-member catalog fails without an error; *index receives the
  // item's position before, or -1.
  int removeItem(int catalogID, int recordID, int* index);
  // Identifiers that are not items are ignored.
  int removeItems(const CStdVector<tItemIdentifier>& items);
  // The source's items in its order, unchecked against the member
  // catalogs: the caller clones between lists of the same catalogs.
  int cloneItemIDs(ISuperCollection* source);
  // Error 6 for a source that is no in-process list.
  int cloneItemIDs(ISuperCollectionClient* source);

  // ---- Field values (SuperCollectionFieldValues.cpp), under the state
  // lock. The values of `fields` of `items` (null: every item, in list
  // order) as one pack: 'List' of one pack per item whose record can be
  // read, each with 'CaID', 'RcID' and 'List' of a pack per field with a
  // value ('GUID', 'Type', 'Val '). An item of a non-member catalog fails
  // the call.
  int getItemFieldValues(CStdVector<tItemIdentifier>* items, const CStdSet<_GUID>& fields, IPack** values);
  // For older clients of the server form: the fields of every member
  // table, each once, in order of first appearance.
  int getFieldUIDs_deprecatedIn8(CStdVector<_GUID>* fields);
  // What the first member table that has `field` tells of it; error 10
  // when none has it. Any output may be null.
  int getFieldInfo_deprecatedIn8(const _GUID& field, unsigned int* type, unsigned int* flags, CXString* name,
                                 int* fieldFlagBit10);
  // The records of every member table, found or not.
  int countItemsTotal_deprecatedIn8(unsigned int* total);

  // ---- Sorting (SuperCollectionSorting.cpp).
  // In mode 2 `field` is left alone; mode 1 without a descriptor fails.
  int getSorting(int* mode, _GUID* field, int* direction);
  int getSorting(int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields);
  // Sorts by one field; nothing happens when it is already the first.
  int setSorting(const _GUID& field, IProgress* progress);
  int setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress);
  // Mode 2 ascending; the list keeps its order and the fields are kept.
  int setFreesorted();
  int setSortDirection(int direction);
  // Orders the item list by `fields`.
  int sortByFields_locked(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress);
  // Sorts the list again after it changed, when the requested sort can be
  // kept; `reverseRebuilt` reverses a descending free-sorted list that was
  // rebuilt in catalog order. Any output may be null.
  int updateSorting_locked(int reverseRebuilt, int* changed, int* mode, int* direction,
                           CStdVector<tSortFieldDescriptor>* fields);
  // Where an arriving item belongs in a list of several catalogs.
  int findInsertPosition_locked(const tItemIdentifier& item, int* position);
  // For tests: the multi-catalog sorter, made with the first catalog
  // added; null before.
  CMultiSorter* multiSorter() const { return m_sorter; }

  // ---- Searches (SuperCollectionSearch.cpp): every member collection
  // searches, then the list is rebuilt from them in catalog order and
  // sorted. A failing member ends the search unannounced; members that
  // searched before it keep their new results.
  // `combine` 0 searches anew, 1 within and 2 adding to each catalog's
  // items with its query; catalogs without one find nothing, and under any
  // other value those with one keep their items. A log of the search terms
  // that cannot be written leaves its error on the thread, not failing the
  // search.
  int find(const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine);
  int findAll();
  // Every member finds nothing.
  int removeAllItems();
  // The list rebuilt from the member collections and sorted again; the new
  // count and the sort update's outputs, any of them null.
  int reloadItemsAfterFind_locked(unsigned int* count, int* sortingChanged, int* mode, int* direction,
                                  CStdVector<tSortFieldDescriptor>* sortFields);

  // ---- Record filters (SuperCollectionRecordFilters.cpp). Empties the
  // list, then fills it with the items in the relation of the record filter
  // set `recordFilterName` (the default set when empty) to `sourceItems`
  // of the table `sourceTable`, narrowed by asset type and, when the set
  // uses its query, by `queries` (catalog ID to the query made of the
  // set's query text); the list stays empty when the run fails. A newer run
  // on another thread, or close, takes the collection over: this run then
  // fails at its next check, without an error of its own, having added
  // nothing.
  int find(const CXString& sourceTable, const CStdVector<tItemIdentifier>& sourceItems,
           const CXString& recordFilterName, const CStdPtrMap<int, IQuery*>& queries);
  // Whether the run on this thread still owns the collection.
  int filterNotCanceled();
  // Catalog ID to the member's table `tableName`, in catalog order;
  // members without such a table are left out.
  int buildTableMap(const CXString& tableName, CStdPtrMap<int, ITable*>* map);

  // ---- Field statistics (SuperCollectionStatistics.cpp and
  // SuperCollectionNumericStatistics.cpp). Answers are record packs, one
  // reference each held by `results`; an answer with no item in the field
  // leaves `results` as it was, so callers pass an empty vector.
  // The fields with statistics of every member (all the table's fields
  // when `fields` is empty), each once with the items of all members that
  // have a value, ordered by name in `locale`.
  int getItemFieldsWithStatistics(const CStdSet<_GUID>& fields, const CXString& locale,
                                  CStdPtrVector<IPack*>* results);
  // A request pack (a field pack or a bucket pack of an earlier answer)
  // answered with the buckets of its field's kind.
  int getItemFieldStatistics(IPack* request, CStdPtrVector<IPack*>* results);
  // Counts the items of every member into `buckets` and answers one pack
  // for each non-empty bucket, in array order; text buckets are relabelled
  // and bounded from the values found in them.
  int getItemFieldStatistics(const _GUID& field, unsigned type, unsigned valueInterpretation, const CXString& locale,
                             int timeZoneOffset, tItemFieldStatisticsEntry* buckets, unsigned bucketCount,
                             unsigned level, CStdPtrVector<IPack*>* results);
  // The field's type and value interpretation (the last member having the
  // field decides), items with a value and value range over all members,
  // and each member's string-list table of the field; null outputs are
  // not computed.
  int prepareItemFieldStatistics(const _GUID& field, unsigned* type, unsigned* valueInterpretation,
                                 CStdPtrMap<int, IStringListTable*>* stringLists, unsigned* itemCount,
                                 tItemFieldStatisticsEntry* range);
  static int fieldIsSuppressedForStatistics(IPack* properties);
  static bool compareFieldWithStatistics(void* collator, tFieldWithStatistics* const& first,
                                         tFieldWithStatistics* const& second);
  // Buckets of numbers, zooming in while a single bucket holds every item
  // and can be split; the interval [min, max] is inclusive.
  int getItemIntFieldStatistics(const _GUID& field, const CXString& locale, long long min, long long max,
                                unsigned level, CStdPtrVector<IPack*>* results);
  int getItemDataSizeFieldStatistics(const _GUID& field, const CXString& locale, long long min, long long max,
                                     unsigned level, CStdPtrVector<IPack*>* results);
  int getItemFloat64FieldStatistics(const _GUID& field, const CXString& locale, double min, double max,
                                    unsigned level, CStdPtrVector<IPack*>* results);
  int getItemBoolFieldStatistics(const _GUID& field, const CXString& locale, int min, int max, unsigned level,
                                 CStdPtrVector<IPack*>* results);
  // Calendar buckets (SuperCollectionCalendarStatistics.cpp): years,
  // months or days of local time (`timeZoneOffset` seconds from UTC);
  // centuries, years, months or days of date-only values, whose packs
  // carry the granularity as level; hours down to milliseconds of
  // time-only values.
  int getItemDateFieldStatistics(const _GUID& field, const CXString& locale, int timeZoneOffset, unsigned min,
                                 unsigned max, unsigned level, CStdPtrVector<IPack*>* results);
  int getItemDateOnlyFieldStatistics(const _GUID& field, const CXString& locale, unsigned min, unsigned max,
                                     unsigned level, CStdPtrVector<IPack*>* results);
  int getItemTimeOnlyFieldStatistics(const _GUID& field, const CXString& locale, unsigned min, unsigned max,
                                     unsigned level, CStdPtrVector<IPack*>* results);
  // counts[i]: the records of every member's table with a value on day i
  // from `start` (seconds since 1970 UTC).
  int getDailyStatistics(const _GUID& field, unsigned int start, unsigned int* counts, unsigned int dayCount);
  // Text buckets (SuperCollectionTextStatistics.cpp): by the unit after
  // the prefix the interval's ends share, one per member catalog name (the
  // interval is not used), one per string-list entry ID; and up to
  // `topCount` most frequent values within [min, max].
  int getItemStringFieldStatistics(const _GUID& field, const CXString& locale, const CXString& min,
                                   const CXString& max, unsigned level, CStdPtrVector<IPack*>* results);
  int getItemCatalogNameFieldStatistics(const _GUID& field, const CXString& locale, const CXString& min,
                                        const CXString& max, unsigned level, CStdPtrVector<IPack*>* results);
  int getItemStringListFieldStatistics(const _GUID& field, const CXString& locale, int min, int max, unsigned level,
                                       CStdPtrVector<IPack*>* results);
  int getTopItemStringFieldStatistics(const _GUID& field, const CXString& locale, const CXString& min,
                                      const CXString& max, unsigned topCount, CStdPtrVector<IPack*>* results);
  int getTopItemFieldStatistics(const _GUID& field, unsigned type, unsigned valueInterpretation, const CXString& locale,
                                int timeZoneOffset, unsigned topCount, tItemFieldStatisticsEntry* range,
                                CStdPtrVector<IPack*>* results);

  // ---- Saved lists (SuperCollectionSavedLists.cpp), of the record table
  // only: for another table they fail without an error.
  // Registers the set `name` (a server set unless `serverSet` is 0) with
  // `flags` and a new list file; `setPack` receives the finished set pack.
  // A failure removes the list file and the set again.
  int save(const CXString& name, int serverSet, unsigned int flags, IPack** setPack);
  // Empties the list, free-sorted, and adds the saved items of the member
  // catalogs, found by location or else by file name; a set without
  // catalogs leaves the list empty. A set whose list file is no plain file
  // name fails, the list left empty.
  int load(const CXString& name);
  // Puts the member catalogs' locations under 'List' of `setPack` and
  // writes the items, as (catalog index, record) pairs, to `file`.
  int saveRecordListToFile(IFileRef* file, IPack* setPack);
  // A new empty list file with a GUID name in the "Collections" folder;
  // either output may be null.
  int createUniqueCollectionFile(int serverSet, IFileRef** file, CXString* fileName);
  // The file `name` in the "Collections" folder of the server or of the
  // current user, which is made when missing and `create` is set. Only a
  // plain file name is taken (error 6 otherwise): no path separator, no
  // "." or ".." and no NUL, so that no name reaches outside the folder.
  static int collectionFileOf(int serverSet, int create, const CXString& name, IFileRef** file);
  static int isPlainFileName(const CXString& name);

  // Entries by lower bound under a CCollator; by label in a language ID
  // (-1, 0 or 1); the larger item count first.
  static int compareItemFieldStatisticsEntries(const void* first, const void* second, void* collator);
  static int compareStatisticEntries(const void* first, const void* second, void* language);
  static bool reduceTopItems(void*, tItemFieldStatisticsEntry* const& first, tItemFieldStatisticsEntry* const& second);

  // ---- Catalog events (SuperCollectionChanges.cpp). An item change is
  // queued, then applied when no other thread holds the state lock, else
  // at a later event or idle call; each is announced after it is applied.
  int itemAdded(int catalogID, int recordID, int index, CItemListenerRecordProvider* records);
  int itemUpdated(int catalogID, int recordID, int oldIndex, int newIndex, CItemListenerRecordProvider* records,
                  const CStdSet<_GUID>& changedFields);
  int itemDeleted(int catalogID, int recordID, int index, CItemListenerRecordProvider* records);
  // A member collection replaced its content: its catalog's items and
  // queued changes go and its new items follow the others', unsorted.
  int collectionContentChanged(int catalogID);
  // Applies the queued changes in order of arrival until the list is empty,
  // another thread holds the state lock or one fails; 0 when one failed,
  // which is dropped while those behind it wait. A change queued before
  // the list was last rebuilt is in the list already and only announced.
  int applyChangeList();
  // The list's side of a change; the positions given are those of the
  // member collection, those reported the list's.
  int itemAddedInternal(int catalogID, int recordID, int index, int* newIndex);
  int itemUpdatedInternal(int catalogID, int recordID, int oldIndex, int newIndex, int* foundOldIndex,
                          int* foundNewIndex);
  int itemDeletedInternal(int catalogID, int recordID, int index, int* foundIndex);

  // ---- Events and services.
  int hasClosed(long long source, int catalogID);
  // Applies the queued changes; always 1.
  int doIdle(int* busy);
  int preferencesChanged(const CXString& changedPath, const CXString& listenerPath);
  int getSingleObject(IUnknown** object);
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);

  // ---- Announcements: the list's listeners hear catalog -1.
  virtual void notifyCollectionItemAdded(int catalogID, int recordID, int index);
  virtual void notifyCollectionItemUpdated(int catalogID, int recordID, int oldIndex, int newIndex, int moved,
                                           const CStdSet<_GUID>& fields);
  virtual void notifyCollectionItemDeleted(int catalogID, int recordID, int index);
  virtual void notifyCollectionContentChanged(unsigned int count);
  virtual void notifyCollectionSortingChanged(int mode, int direction, const CStdVector<tSortFieldDescriptor>& fields);
  virtual void notifyHasClosed();

#define SUPER_COLLECTION_LOCAL_DECLARE_SLOT(name, parameters) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ISuperCollection, ISuperCollection)
  SUPER_COLLECTION_SLOTS(SUPER_COLLECTION_LOCAL_DECLARE_SLOT)
  ORVAN_END_INTERFACE_PART(ISuperCollection)

  ORVAN_BEGIN_INTERFACE_PART(ISuperCollectionClient, ISuperCollectionClient)
  SUPER_COLLECTION_CLIENT_SLOTS(SUPER_COLLECTION_LOCAL_DECLARE_SLOT)
  ORVAN_END_INTERFACE_PART(ISuperCollectionClient)
#undef SUPER_COLLECTION_LOCAL_DECLARE_SLOT

  GDB_DECLARE_CLOSING_LISTENER_PART()

  ORVAN_BEGIN_INTERFACE_PART(ICollectionListener, ICollectionListener)
  tResultCode collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position) override;
  tResultCode collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition,
                                    int32 newPosition, int32 moved, const CStdSet<_GUID>& changedFields) override;
  tResultCode collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position) override;
  tResultCode collectionContentChanged(long long source, int32 catalog, int32 count) override;
  tResultCode collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                                       const CStdVector<tSortFieldDescriptor>& sortFields) override;
  tResultCode collectionCatalogAdded(long long source, int32 catalog) override;
  tResultCode collectionCatalogRemoved(long long source, int32 catalog) override;
  ORVAN_END_INTERFACE_PART(ICollectionListener)

  ORVAN_BEGIN_INTERFACE_PART(IItemListener, IItemListener)
  tResultCode itemAdded(long long source, int32 catalog, int32 recordID, int32 position,
                        CItemListenerRecordProvider* records) override;
  tResultCode itemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                          CItemListenerRecordProvider* records, const CStdSet<_GUID>& changedFields) override;
  tResultCode itemDeleted(long long source, int32 catalog, int32 recordID, int32 position,
                          CItemListenerRecordProvider* records) override;
  ORVAN_END_INTERFACE_PART(IItemListener)

  ORVAN_BEGIN_INTERFACE_PART(INotifyIdle, INotifyIdle)
  tResultCode doIdle(int* busy) override;
  ORVAN_END_INTERFACE_PART(INotifyIdle)

  GDB_DECLARE_UPDATE_SOURCE_PART()

  ORVAN_BEGIN_INTERFACE_PART(INotifyPrefsChanged, INotifyPrefsChanged)
  tResultCode preferencesChanged(const CXString& changedPath, const CXString& listenerPath) override;
  ORVAN_END_INTERFACE_PART(INotifyPrefsChanged)

  ORVAN_BEGIN_INTERFACE_PART(IGetBaseObject, IGetBaseObject)
  tResultCode getSingleObject(IUnknown** object) override;
  ORVAN_END_INTERFACE_PART(IGetBaseObject)

 protected:
  // Called after each reference that a record filter's relation walk
  // follows, before the run checks whether it was cancelled; does nothing
  // here (a test's subclass holds a run there).
  virtual void filterStepTaken(const tItemIdentifier& reached);

 private:
  // Saved lists: whether this is the record table; the catalog that each
  // index of a saved 'List' stands for (none: no entry); the saved items of
  // those catalogs, from the list file of the set of that kind.
  int isRecordTable() const;
  int catalogsOfSavedList_locked(IPack* catalogList, std::map<int32, int32>* catalogOfIndex);
  int readSavedItems_locked(IPack* set, int serverSet, CStdVector<tItemIdentifier>* items);

  // The keep-sorted flag and the sort limit from the search preferences,
  // with the option path and the default sort; any output may be null.
  int readSearchPreferences(CXString* path, int* sortAfterOpen, _GUID* sortField, int* sortDescending);
  static int hasSearchPreferences();
  // ---- Record filters: the steps of a run, each 1 or 0 (the error on
  // the thread; none when the run was cancelled).
  int readFilterSet(const CXString& name, tFilterApplyState& state);
  // Both table maps and a find-nothing query per catalog of the list's.
  int prepareFilterTables(const CXString& sourceTable, tFilterApplyState& state);
  int selectByRelation(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items);
  // Follows the cross-references of the state's relation and direction
  // from `items`, depth first, as far as the state's scope says.
  int enumerateAssetXRefs(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items);
  // One reference from `from` to `to`: `to` joins the result unless it
  // was met before; *descend says whether its references are followed.
  static int applyFilterToReferencedRecord(tFilterApplyState& state, const tItemIdentifier& from,
                                           const tItemIdentifier& to, int* descend);
  int applyAssetTypeFilter(tFilterApplyState& state);
  // The list becomes the records sharing a category (every category with
  // `matchAll`) with the items.
  int applyCategoryFilter(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items, int matchAll);
  // The items lie in a table below the list's, or the list's table below
  // theirs: the related records of each table between, in turn.
  int applySuperTableFilter(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items);
  int applySubTableFilter(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items);
  // The host records of sub-table records, one per record that has one;
  // the records of the table `lowerName` hosted by the given records.
  int getSuperTableItems(const CStdPtrMap<int, ITable*>& lowerTables, const CStdVector<tItemIdentifier>& lowerItems,
                         const CStdPtrMap<int, ITable*>& upperTables, CStdVector<tItemIdentifier>* hosts);
  int getSubTableItems(const CStdPtrMap<int, ITable*>& upperTables, const CStdVector<tItemIdentifier>& upperItems,
                       const CStdPtrMap<int, ITable*>& lowerTables, const CXString& lowerName,
                       CStdVector<tItemIdentifier>* hosted);
  // Each of `items` whose catalog has a table in `upperTables` and a host
  // field in its table of `lowerTables`, through `visit(lower, hostField,
  // item)` under the state lock, until it answers 0.
  template <class Visit>
  int eachItemWithHostField(const CStdPtrMap<int, ITable*>& lowerTables, const CStdPtrMap<int, ITable*>& upperTables,
                            const CStdVector<tItemIdentifier>& items, Visit visit);
  // The result added, then the set's query applied (or the list read anew
  // and sorted without one).
  int applyQuery(tFilterApplyState& state, const CStdPtrMap<int, IQuery*>& queries);
  // Adds `items` and runs the search in one batch, announced once, while
  // this thread's run owns the collection.
  int filterSearch(CStdVector<tItemIdentifier>& items, const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine);
  // Every member's side of find(queries, combine).
  int searchMembers_locked(const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine);

  // The three listener parts, with the collection's update source.
  int listenTo(ICollection* collection);
  void stopListeningTo(ICollection* collection);
  // The first `count` record IDs of a collection, in its order.
  static int recordIDsOf(ICollection* collection, int32 count, std::vector<int32>* ids);
  // A member's table of the list's table, with its field properties.
  int memberTable(IDatabase* database, ITable** table, IFieldProperties** properties);
  // The ways a batch is added: appended to the list, or the list read
  // anew from sorted collections.
  enum tAddWay { kAddAppending, kAddSingleSorted, kAddMultiSorted };
  // The batch's side under the state lock with the thread's events
  // ignored; *changed and the rest as updateSorting_locked reports them.
  int addItems_locked(CStdVector<tItemIdentifier>& items, IProgress* progress, int* changed, int* mode, int* direction,
                      CStdVector<tSortFieldDescriptor>* fields);
  // The catalog's collection given the batch's records of it; in a sorted
  // way its whole content then follows in the list.
  int addToMember_locked(int catalogID, ICollection* collection, tAddWay way, CStdVector<tItemIdentifier>& items,
                         IProgress* progress);
  // The same for a member that gets none of the batch: its items leave
  // `items`, and in a sorted way its content follows in the list.
  int skipMember_locked(int catalogID, ICollection* collection, tAddWay way, CStdVector<tItemIdentifier>& items);
  // Drops from `items` repeats and those that are listed already or of no
  // member catalog. The caller holds both locks.
  int dropListedOrForeign(CStdVector<tItemIdentifier>& items);
  // Drops from `items` those of the catalog that its collection does not
  // hold, or whose check fails.
  static int dropMissing(CStdVector<tItemIdentifier>& items, int catalogID, ICollection* collection);
  // Takes every item that `items` holds out of the list.
  int removeListed(const CStdVector<tItemIdentifier>& items);
  // The catalog's collection's items added to the list, after the others
  // or, with `inFront`, reversed before them; *added tells how many.
  int appendItemsOf(int catalogID, ICollection* collection, int inFront, unsigned* added);
  // Removes every item of the catalog from the list; the new count.
  unsigned removeItemsOf(int catalogID);
  // Detaches the entry from the sorter and the listeners and closes it;
  // 0 when the sorter refused, after everything else was done.
  int detach(int catalogID, CCollectionEntry& entry);
  // Undoes an addCatalog that failed after entering the catalog.
  void undoAdd(int catalogID, CCollectionEntry& entry, int sorterHasIt);
  // Every catalog entry in catalog order, through `visit(catalogID, entry)`
  // until it answers 0; 0 when one did.
  template <class Visit>
  int eachCatalog(Visit visit);
  // Runs `search(catalogID, collection)` in every member under the state
  // lock with the thread's catalog events ignored, rebuilds the list and
  // announces it.
  template <class Search>
  int searchEachCatalog(Search search);
  // Runs `work(changed, mode, direction, fields)` under the state lock with
  // the thread's catalog events ignored; then announces the new count and,
  // when the work reports a change, the sorting it reports.
  template <class Work>
  int changeAsBatch(Work work);
  // Every member's table through `visit(table, properties)` until it
  // answers 0; 0 when one did or a table cannot be had.
  template <class Visit>
  int eachMemberTable(Visit visit);
  // What a member knows of a statistics field; `visit(catalogID, entry,
  // field)` for each member whose collection counts the field, under the
  // state lock, until one answers 0; 0 when a member could not be read.
  struct tStatisticsField {
    int found = 0;
    unsigned index = 0;
    tFieldType type;
    unsigned indexing = 0;
    CInterfacePtr<IPack> properties;
    CInterfacePtr<ICollectionStatistics> statistics;

    bool counted() const { return found && statistics && !fieldIsSuppressedForStatistics(properties); }
  };
  int statisticsFieldIn(CCollectionEntry& entry, const _GUID& field, tStatisticsField* found);
  template <class Visit>
  int eachCatalogCounting(const _GUID& field, Visit visit);
  // Queues a filled entry.
  int queueChange(const tChangeListEntry& change);
  // Discards the catalog's queued changes, which its new content holds.
  int dropQueuedChangesOf(int catalogID);
  // Takes the oldest entry off the change list; 0 when it is empty.
  int takeOldestChange(tChangeListEntry* change, int* more);
  // The sorter's and the list's side of a change.
  int applyChange_locked(tChangeListEntry& change);
  // A change that a rebuild of the list took over: where its item stands
  // now, and whether that is to be announced.
  int settledPlace(tChangeListEntry& change);
  void announceChange(const tChangeListEntry& change);
  // Where the item stands: at `hint` when it is there, else wherever it
  // is; -1 when it is not in the list. The caller holds the item-list lock.
  int positionOf(const tItemIdentifier& item, int hint);
  // Both sort modes at once.
  void setModes(int mode);
  // Reverses items [start, start + count) under the item-list lock.
  int reverseItems(unsigned start, unsigned count);
  // Sorts and stores `fields` as the sort, mode 1; nothing changes on
  // failure but the order of the list.
  int applySorting_locked(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress);
  // Sorts through the multi-catalog sorter, logging a failed sort; with
  // `ready` 0 an earlier step failed and only the failure is logged.
  int sortAcrossCatalogs_locked(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress, int ready);
  // After a sort across catalogs failed: the sorter gets back the fields
  // the list is still ordered by (none in mode 2), prepared, so that
  // arriving items are placed by that order.
  void restoreSorterFields_locked();
  // A flipped sort put in place: two blocks reversed for one field whose
  // items with values can be counted, else sorted again.
  int reverseOrResort_locked(const CStdVector<tSortFieldDescriptor>& fields);
  // Whether every sort field is sort-indexed in every catalog; 0 when a
  // call failed.
  int sortFieldsIndexed_locked(int* indexed);
  // The same for one catalog; *indexed is left alone when a call fails.
  int sortFieldsIndexedIn_locked(IDatabase* database, int* indexed);
  // The collections told the same sorting, stopping at the first failure.
  int sortCatalogCollections_locked(const CStdVector<tSortFieldDescriptor>& fields);

  CCthRecursiveLock m_stateLock;
  CXString m_tableName;
  CStdIndexedMap<int32, CCollectionEntry> m_catalogs;
  CCthRecursiveLock m_itemsLock;
  CStdVector<tItemIdentifier> m_items;
  int m_requestedMode = 2;
  int m_sortMode = 2;
  int m_freeDirection = 0;
  CStdVector<tSortFieldDescriptor> m_sortFields;
  int m_closing = 0;
  long long m_filterOwner = 0;
  CInterfacePtr<CMultiSorter> m_sorter;
  int m_keepSorted = 1;
  unsigned int m_sortLimit = 0xFFFFFFFF;
  CCthSimpleLock m_changesLock;
  // Oldest first.
  CStdVector<tChangeListEntry> m_changes;
  // Counts the rebuilds of the list from its members; read when a change
  // is queued, without the state lock.
  std::atomic<u32> m_rebuilds{0};
  CUpdateSourceCollection<CSuperCollectionLocal> m_collectionSource;
  CUpdateSourceClosing<CSuperCollectionLocal> m_closingSource;
  static long long g_UpdateSourceList[];
};

template <class Visit>
inline int CSuperCollectionLocal::eachCatalog(Visit visit) {
  CStdIndexedMap<int32, CCollectionEntry>::CIterator it;
  m_catalogs.iterator(&it);
  int32 catalogID = 0;
  CCollectionEntry entry;
  while (it.next(&catalogID, &entry)) {
    if (!visit(catalogID, entry)) return 0;
  }
  return 1;
}

template <class Work>
inline int CSuperCollectionLocal::changeAsBatch(Work work) {
  CCthLockGuard<CCthRecursiveLock> state(m_stateLock);
  if (!state.locked()) return 0;
  unsigned count = 0;
  int changed = 0, mode = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  {
    const CIgnoredCollectionChanges ignored;
    if (!work(&changed, &mode, &direction, &fields) || !countItems(&count)) return 0;
  }
  state.unlock();
  notifyCollectionContentChanged(count);
  if (changed) notifyCollectionSortingChanged(mode, direction, fields);
  return 1;
}

template <class Visit>
inline int CSuperCollectionLocal::eachCatalogCounting(const _GUID& field, Visit visit) {
  CCthLockGuard<CCthRecursiveLock> state(m_stateLock);
  if (!state.locked()) return 0;
  return eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
    tStatisticsField found;
    if (!statisticsFieldIn(entry, field, &found)) return 0;
    return int(!found.counted() || visit(catalogID, entry, found));
  });
}

#endif  // SUPER_COLLECTION_LOCAL_H
