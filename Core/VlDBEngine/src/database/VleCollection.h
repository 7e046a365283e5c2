// CVleCollection: the engine's collection, the result set of a query on one
// table of an open catalog, made by the database's createCollection. It
// keeps the record IDs in a sorted ID list of a temporary file (the
// session's, shared by every collection of that session, or the catalog's),
// and the display order over them: by record ID or in a free order that the
// user arranges (each forward or reversed), or sorted by fields. One field
// sorts through the collection's sort index of that field; several fields
// through a multi-sorter whose result is kept as an ordered ID list.
//
// The collection's lock is the catalog's read lock followed by the
// temporary file's read or write lock, so a collection never holds its
// catalog for writing and the collections of one session serialise on
// their shared temporary file.
//
// The database is not counted. The collection closes when its table
// closes, which the catalog does as it goes; from then on every operation
// fails as on a closed collection (8036) before it reaches the database,
// so a collection that a caller keeps past its catalog stays safe to call
// and to release.
//
// Operations return 1 on success and 0 with the error raised on the
// thread (CommonCollection.h).

#ifndef VLE_COLLECTION_H
#define VLE_COLLECTION_H

#include "CInterfacePtr.h"
#include "CMultiSorter.h"
#include "CStdPtrMap.h"
#include "database/CollectionSorting.h"
#include "database/CommonCollection.h"
#include "ICollectionStatistics.h"
#include "IIDList.h"
#include "INotifyOptionsMgr.h"
#include "IPhysicalFile.h"
#include "ITable.h"
#include "ITempFile.h"
#include "Preferences.h"
#include "PtrReference.h"

class CSearchStatisticsLogger;

// Keeps in `ids` those that `first` or `second` finds in `table` (either
// alone when only one is given; neither: all stay); with `secondKeys`, a
// record `second` finds counts only when `secondKeys` finds it too. `work`
// is emptied and used for the search.
int getValidItemIDsForQuery(IQuery* first, IQuery* second, ITable* table, IIDList* work, CStdSet<int>* ids,
                            IQuery* secondKeys = nullptr);

class CVleCollection : public CCommonCollection {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // Position scans read the display order in chunks of this many IDs.
  static constexpr int32 kScanChunk = 1024;
  // Bulk additions of fewer IDs to an empty, unrestricted collection take
  // the base's simple path.
  static constexpr int32 kSimpleAddLimit = 100;
  // The user filter under which a category collection's tree view keeps
  // the categories needed to show the found ones as a tree.
  static constexpr const char* kCategoryTreeFilterName = "{44DFFC68-23F7-4c72-A485-9B5585D1B8DD}";

  explicit CVleCollection(tByteOrderState byteOrder);
  ~CVleCollection() override;
  void OnFinalRelease() override;

  // Searches `query` on `table` into the set and applies the restrictions
  // (either query may be null); registers at the table, the database and
  // the search preferences.
  int initialize(ITable* table, IQuery* query, IQuery* liveQuery, IQuery* viewPermissionQuery, ITempFile* tempFile,
                 CVleDatabaseObject* database);
  // The table with one reference (null: not handed out); 8026 when the
  // table is gone.
  int checkConsistency(ITableBrowsing** table);

  // ---- Locks
  int readLock() override;
  int readUnlock() override;
  int writeLock() override;
  int writeUnlock() override;

  // ---- Content
  int getCount(int32* count) override;
  int getCount_alreadyLocked(int32* count) override;
  int hasRecord(int32 recordID, int32* has) override;
  // 8008 when the record is not in the collection.
  int getRecordByID(int32 recordID, IIDList* fields, IRecord** record) override;
  int getRecordByID_tableAlreadyLocked(int32 recordID, IIDList* fields, IRecord** record) override;
  int getRecordsByID(const int32* recordIDs, int32 count, IIDList* fields, IRecord** records) override;
  // A browser over those of `recordIDs` that the collection holds: the
  // caller sees no record past the restrictions of the collection.
  int getRecords(IIDList* recordIDs, IIDList* fields, IRecordBrowser** browser) override;
  // The IDs at display positions [start, start + count); 8010 for a
  // negative start or count; past the end the list is shorter.
  int getIDs(int32 start, int32 count, IUnsortedIDList** ids) override;
  int getIDs_alreadyLocked(int32 start, int32 count, IUnsortedIDList** ids) override;
  // *found 0 (and success) when the record is not in the collection.
  int getRecordPosition(int32 recordID, int32* position, int32* found) override;
  int getRecordPosition_alreadyLocked(int32 recordID, int32* position, int32* found);
  // 8008 for a position outside [0, count).
  int getIndRecord_alreadyLocked(int32 position, IIDList* fields, IRecord** record);
  int getIndRecord_tableAlreadyLocked(int32 position, IIDList* fields, IRecord** record);

  // ---- Records
  int addRecordByID_func_alreadyLocked(int32 recordID, IRecord* record, int32* wasMember, int32* position,
                                       int32* exists, IPack* pack) override;
  int addRecordsByIDProgressUpdate(int32* recordIDs, int32 count, int32* added, IProgress* progress,
                                   int32 notify) override;
  // *added counts every given ID that the table holds, repeated and
  // present ones included.
  int addRecordsByIDProgressUpdate_alreadyLocked(int32* recordIDs, int32 count, int32* added, IProgress* progress,
                                                 int32 notify) override;
  int removeOneRecord_func_alreadyLocked(int32 recordID, int32* removed, int32* position, IRecord* record,
                                         IPack* pack) override;
  int removeRecords(int32 start, int32 count, int32* removed) override;
  // Switches to the free order first; *from is -1 on failure.
  int moveRecordByID(int32 recordID, int32 to, int32* from) override;
  int moveRecord_func_alreadyLocked(int32 from, int32 to) override;
  int recordUpdated_func_alreadyLocked(int32 recordID, IRecord* previous, IRecord* updated, int32* isMember,
                                       int32* oldPosition, int32* newPosition, IPack* pack,
                                       const CStdSet<_GUID>& changedFields) override;

  // ---- Order (VleCollectionOrder.cpp)
  int setUnsorted() override;
  // The current display order becomes the free order.
  int setFreesorted() override;
  // Direction 1 reverses the order by record ID and the free order.
  int setFreeSortDirection(int32 direction) override;
  int setSorting(const CStdVector<tSortFieldDescriptor>& descriptors) override;
  // Sorts by the fields, the first deciding first; the same single field
  // again sorts nothing. With `notify` the collection listeners hear of a
  // change. 8028 for an unknown field, 8049 for one without a sort index;
  // a failure leaves the previous order.
  int setSorting(const CStdVector<tSortFieldDescriptor>& descriptors, int32 notify);
  int getSorting(int32* mode, int32* direction, CStdVector<tSortFieldDescriptor>* descriptors) override;
  // *available 1 when the collection keeps a sort index of the field, whose
  // count of records with a value is then *count.
  int countItemsWithValues(const _GUID& field, int32* available, unsigned* count) override;
  // A copy in `target` of the collection's sort index of the field, built
  // and kept by the collection when it had none.
  int cloneCollectionFieldSorting(const _GUID& field, ITempFile* target, CCollectionSorting** sorting) override;
  int fieldAdded(int32 catalog, const CXString& table, const _GUID& field, unsigned fieldID) override;
  // A field that sorts the collection and loses its sort index, or goes,
  // turns the order into a free order of the same sequence.
  int fieldUpdated(int32 catalog, const CXString& table, const _GUID& field, unsigned fieldID) override;
  int fieldDeleted(int32 catalog, const CXString& table, const _GUID& field, unsigned fieldID) override;
  // Back to the record-ID order, forward; the sort indexes go (the
  // multi-sorter stays, without fields). The argument is not used.
  int resetSorting_alreadyLocked(int32 unused);
  // Where the record belongs in a multi-field order: 0 without a usable
  // multi-sorter. Always succeeds.
  int findInsertPosition(int32 recordID, int32* position);

  // ---- Field statistics (VleCollectionStatistics.cpp): the table's, over
  // the records the collection's restrictions admit (restrictedSet), not
  // over the search result.
  // A new list of the records that a search finding every record would
  // leave in the set: the preselection, the live filter and the view
  // permission as the collection joins them, and every user filter. The
  // set itself stays as it is.
  int restrictedSet(IIDList** set);
  int getItemFieldValueRange(unsigned fieldID, unsigned* count, tItemFieldStatisticsEntry* range);
  int addItemFieldStatistics(unsigned fieldID, tItemFieldStatisticsEntry* entries, unsigned count);
  int addTopItemFieldStatistics(unsigned fieldID, unsigned top, tItemFieldStatisticsEntry* range,
                                CStdVector<tItemFieldStatisticsEntry>* entries);

  // ---- Searches (VleCollectionSearches.cpp) and the usage log
  // (VleCollectionUsageLog.cpp)
  int findAll() override;
  int queryNew(IQuery* query) override;
  int queryIn(IQuery* query) override;
  int queryExtend(IQuery* query) override;
  int findAll(const CXString* master) override;
  int queryNew(IQuery* query, const CXString* master) override;
  int queryIn(IQuery* query, const CXString* master) override;
  int queryExtend(IQuery* query, const CXString* master) override;
  int findAll_tableAlreadyLocked() override;
  // Stamps the record's last-usage date and adds an entry to the usage
  // history; fields the tables lack are skipped; 0 when a step fails.
  int logUsage(int32 recordID, tAssetUsage usage, const CXString* comment) override;
  // Those of `candidates` that pass the live filter or the view permission
  // and every user filter.
  int getValidItemIDs(const CStdSet<int>& candidates, CStdSet<int>* valid);
  int preferencesChanged(const CXString& path, const CXString& key);
  // Restricting the whole set. A failing step empties the set, leaves the
  // failed query finding nothing from then on and reports 12.
  int preselectRecordsUsingQuery(IQuery* query, int32 subCategories) override;
  int applyLiveQueryAndViewPermissions(int32 subCategories) override;
  int preselectRecordsUsingUserFilters() override;
  // After a search: the sorting follows the new set; *sortingDropped
  // tells whether a sorting by fields was given up.
  int updateSorting_locked(int32* sortingDropped);
  int performSearchPostProcessing(const CXString* name, int32* sortingDropped);

  // ---- Catalog, table and lifecycle
  int getIDatabase(IDatabase** database) override;
  int getITable(ITable** table) override;
  int getPrincipalTableName(CXString* name) override;
  int getPrincipalTableName_tableAlreadyLocked(CXString* name) override;
  int registerForUpdates();
  int setClosed() override;
  int close() override;
  int tableHasClosed(int32 id) override;
  int clone(ICollection** copy) override;
  int initFromExistingCollection(CVleCollection* source);

  ORVAN_BEGIN_INTERFACE_PART(ICollectionStatistics, ICollectionStatistics)
  tResultCode getItemFieldValueRange(unsigned fieldID, unsigned* count, tItemFieldStatisticsEntry* range) override;
  tResultCode addItemFieldStatistics(unsigned fieldID, tItemFieldStatisticsEntry* entries, unsigned count) override;
  tResultCode addTopItemFieldStatistics(unsigned fieldID, unsigned top, tItemFieldStatisticsEntry* range,
                                        CStdVector<tItemFieldStatisticsEntry>* entries) override;
  ORVAN_END_INTERFACE_PART(ICollectionStatistics)

  ORVAN_BEGIN_INTERFACE_PART(INotifyPrefsChanged, INotifyPrefsChanged)
  tResultCode preferencesChanged(const CXString& changedPath, const CXString& listenerPath) override;
  ORVAN_END_INTERFACE_PART(INotifyPrefsChanged)

 private:
  enum tSearchKind { kSearchAll, kSearchNew, kSearchIn, kSearchExtend };
  // The frame of every search: locks, searches, restricts, tells.
  int search(tSearchKind kind, IQuery* query, const CXString* name);
  int search_locked(tSearchKind kind, IQuery* query, const CXString* name, int32* sortingDropped);
  void notifySearched(int sortingDropped);
  // The thread's search-statistics logger when it and the catalog's
  // statistics are active, else null.
  int searchStatistics(CSearchStatisticsLogger** logger);
  // A query on the view-permission keys of the calling user, with one
  // reference; null for a thread without user information.
  int ownViewPermissionKeys(IQuery** keys);
  int emptyAfterFailedRestriction(IQuery* query);
  // The steps of a category collection's restriction by `query` on the
  // found categories in `work`.
  int restrictCategories(IQuery* query, int32 subCategories, IIDList* work);
  int addSubCategories(IIDList* work);
  // The set keeps what every user filter finds.
  int intersectUserFilters(ITable* table, IIDList* work);
  // The catalog's read lock, then the temporary file's read or write lock.
  int lock(int write);
  int unlock(int write);
  // The display order: `count` IDs from display position `start` into
  // `buffer`, *got of them.
  int getIDsHelper(int32 start, int32 count, int32* buffer, int32* got);
  int isReversed() const { return m_freeSortDirection == 1 && m_sortMode != 1; }
  int countRecordIDs(int32* count);
  // The record at the display position, loaded by `load`.
  template <class Load>
  int recordAtPosition(int32 position, IIDList* fields, IRecord** record, Load load);
  // The table's private views; 8016 when the table lacks them, 8026 when
  // it is gone.
  int tableBrowsingPrivate(ITableBrowsingPrivate** part);
  int tablePrivate(ITablePrivate** part);
  // Creates the order list when it is missing.
  int ensureOrderList();
  // A change of the set or of a member reaches every sort index, the
  // multi-sorter and the order list (VleCollectionRecordOrder.cpp);
  // positions become display positions and the item listeners hear of it.
  int addRecordToSorting(int32 recordID, IPack* pack, int32* position, IRecord* record);
  int removeRecordFromSorting(int32 recordID, IPack* pack, int32* position, IRecord* record);
  int updateRecordInSorting(int32 recordID, IPack* pack, IRecord* previous, IRecord* updated, int32* oldPosition,
                            int32* newPosition, const CStdSet<_GUID>& changedFields);
  // Every sort index, then the multi-sorter, follows a change of the
  // record: index(sorting, record, &first, &second) and sorter(record).
  // The record is `given`, or else loaded from the table into `loaded`
  // the first time a step needs it, and handed out in *record. The index
  // of the active field reports its positions to *first and *second (may
  // be null).
  template <class Index, class Sorter>
  int followInSortings(int32 recordID, IRecord* given, CInterfacePtr<IRecord>& loaded, IRecord** record, int32* first,
                       int32* second, Index index, Sorter sorter);
  int recordOf(int32 recordID, IRecord* given, CInterfacePtr<IRecord>& held, IRecord** record);
  // The order of `descriptors` under the write lock; *changed whether it
  // differs from the current one.
  int sortBy_alreadyLocked(const CStdVector<tSortFieldDescriptor>& descriptors, int* changed);
  int sameSorting(const CStdVector<tSortFieldDescriptor>& descriptors) const;
  // The table's ID of the field; 8028 when there is none, 8049 when it has
  // no sort index.
  int sortableField(const _GUID& field, unsigned* fieldID);
  // The field's ID, *found 0 when the table has no such field.
  int fieldByGUID(const _GUID& field, unsigned* fieldID, int* found);
  // Builds the field's index over the set; an index `created` for this
  // sorting goes again when its build fails.
  int sortBySingleField(unsigned fieldID, int32 direction, int created);
  // A failure keeps the order list and the multi-sorter's previous fields.
  int sortByFields(const CStdVector<tSortFieldDescriptor>& descriptors);
  // The multi-sorter sorts the collection's records into the order list.
  int sortIntoOrderList();
  // The free order in place of a sorting by `field`, and its index gone.
  int dropSortField(const _GUID& field, unsigned fieldID);
  int restrictedSet_locked(IIDList** set);
  // The table's statistics part (8016 when it has none, 8026 when the
  // table is gone).
  int tableServer(ITableServer** server);
  // The sorting-changed event of a switch to the free order.
  void notifyFreeOrder();
  int bulkAdd(int32* recordIDs, int32 count, int32* added, IProgress* progress);
  int startProgress(IProgress* progress, int32 count);
  // Registers the preference listener at the search preferences path.
  int listenToSearchPreferences(const CXString& path);
  // 'KSPS' and the resort barrier; *path (may be null) the preferences path.
  int readSearchPreferences(CXString* path);
  // The database's interface `iid` into *part (an interface pointer).
  int databasePart(const _GUID& iid, void* part);
  void stopListeningToPreferences();
  static int ok(tResultCode result) { return !comFailed(result); }

  CInterfacePtr<ITempFile> m_tempFile;
  CInterfacePtr<IIDList> m_recordIDs;
  CInterfacePtr<ITableBrowsing> m_table;
  tByteOrderState m_byteOrder;
  PtrReference<CMultiSorter> m_multiSorter;
  // One sort index per field ID, each kept current with the set.
  CStdPtrMap<unsigned, CCollectionSorting*> m_fieldSortings;
  CInterfacePtr<IUnsortedIDList> m_orderList;
  CXString m_tableName;
  int32 m_keepSortedAfterSearch = 1;
  unsigned m_resortBarrier = kNoResortBarrier;
  // Whether the preference listener was registered with the options store.
  int m_listensToPreferences = 0;
};

#endif  // VLE_COLLECTION_H
