// What the item collection and item tests share: a local catalog with
// records in its records table, and item collections made over its
// collection and table clients wrapped in call-counting doubles, so that a
// test sees every server call the collection makes; the fields a
// collection wants; and a catalog whose records have a table field, with
// rows of two host items.

#ifndef VELMORA_CLASSES_TESTS_ITEM_COLLECTION_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_ITEM_COLLECTION_TEST_SUPPORT_H

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "ICollectionClient.h"
#include "ICollectionRecordBatch.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITableClient.h"
#include "catalogs/LocalCatalogTestSupport.h"

// Calls counted by operation name, from any thread.
class CallTally {
 public:
  int calls(const std::string& name) const;
  int allCalls() const;

 protected:
  void tally(const char* name);

  mutable std::mutex m_mutex;
  std::map<std::string, int> m_calls;
};

// Forwards every call to the real client and counts it by operation name;
// the real client's channels answer for it. It reads frames of records
// (ICollectionRecordBatch) as the real client does, unless `withoutFrames`
// is set before the collection over it is made.
class CountingCollectionClient final : public ICollectionClient, public ICollectionRecordBatch, public CallTally {
 public:
  explicit CountingCollectionClient(ICollectionClient* client) : real(client) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override;

#define COUNTING_COLLECTION_FORWARD(name, params, args) \
  tResultCode name params override {                    \
    tally(#name);                                       \
    const tResultCode result = real->name args;         \
    if (afterCall) afterCall(#name);                    \
    return result;                                      \
  }
  ICOLLECTIONCLIENT_OPERATIONS(COUNTING_COLLECTION_FORWARD)
#undef COUNTING_COLLECTION_FORWARD
  tResultCode getRecordsByID(const int* ids, unsigned count, const CStdSet<unsigned>& fields, tBatchRecord* records,
                             unsigned* answered) override;

  bool withoutFrames = false;

  CInterfacePtr<ICollectionClient> real;
  // Runs after each call has returned from the real client, with the
  // operation's name: what happens between a server call and its caller's
  // next step. Set before use.
  std::function<void(const char*)> afterCall;

 private:
  std::atomic<u32> m_count{1};
};

// As CountingCollectionClient, for the table; getRecord also records the
// field IDs it was asked for.
class CountingTableClient final : public ITableClient, public CallTally {
 public:
  explicit CountingTableClient(ITableClient* table) : real(table) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override;

  tResultCode isValid(int* valid) override;
  tResultCode countRecords(int hostID, unsigned* count) override;
  tResultCode getRecord(int recordID, const CStdSet<unsigned>& fieldIDs, IRecord** record) override;
  tResultCode addRecord(IRecord* record, IRecord** added) override;
  tResultCode addRecordUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined, IRecord** added,
                                   CStdSet<int>* found) override;
  tResultCode updateRecord(IRecord* record, IRecord** updated) override;
  tResultCode updateRecordsByQuery(IQuery* query, IRecord* values) override;
  tResultCode deleteRecord(int recordID) override;
  tResultCode deleteRecordsByQuery(IQuery* query) override;
  tResultCode getAllFieldDefinitions(IPack** definitions) override;
  tResultCode getFieldDefinition(unsigned fieldID, IPack** definition) override;
  tResultCode updateFormulaFields(int recordID, const CStdSet<unsigned>& fieldIDs,
                                  int updateModificationDate) override;

  // The field sets of the getRecord calls, in order.
  std::vector<std::vector<unsigned>> recordReads() const;

  // Records whose update is refused with error 28, as a server refuses a
  // record it will not change, without reaching the table. Set before use.
  std::set<int> refusedUpdates;

  CInterfacePtr<ITableClient> real;

 private:
  std::atomic<u32> m_count{1};
  std::vector<std::vector<unsigned>> m_reads;
};

// The layout definition of a field `field` of the type code `type` named
// `name`; a table field (10) lists its sub-table's fields under 'FiLi'.
CInterfacePtr<IPack> layoutField(const _GUID& field, unsigned type, const char* name);
// Applies the records layout of `client` with `definition` appended, as a
// layout editor applies it: a table field's sub-tables are made with their
// host-item fields indexed.
void addRecordsLayoutField(IDatabaseClient* client, IPack* definition);

// Adds `records` records to the records table of the local catalog
// `client`, whose catalog object `catalog` is, each named by its index;
// their IDs in the order of addition.
std::vector<int> addNamedRecords(CCatalog* catalog, IDatabaseClient* client, int records);
// The short ID of a field of the records table of `catalog`.
unsigned recordsFieldID(CCatalog* catalog, const _GUID& field);
// Links the records' categories of the local catalog `client` (whose
// catalog object `catalog` is) to every matching source field on add and
// on update, as an administrator does for the stores' folder categories.
void linkRecordCategories(CCatalog* catalog, IDatabaseClient* client);

// A started library with a local catalog whose records table holds
// `records` records (IDs in `ids`, in the order of addition).
struct RecordsCatalogScope : LocalCatalogScope {
  explicit RecordsCatalogScope(int records);

  // A collection over every record of `table`, its clients counted; a
  // record collection for the records table when `recordItems` is set.
  CInterfacePtr<CItemCollection> newCollection(const char* table = "AssetRecords", bool recordItems = false,
                                               int hostItemID = -2);
  // The short ID of a field of the records table.
  unsigned shortID(const _GUID& field);

  std::vector<int> ids;
  // Whether the collection components of the collections made from now on
  // withhold their frames of records.
  bool withoutFrames = false;
  // The doubles of the last collection made.
  CountingCollectionClient* collectionClient = nullptr;
  CountingTableClient* tableClient = nullptr;

 private:
  std::vector<CInterfacePtr<CountingCollectionClient>> m_collectionClients;
  std::vector<CInterfacePtr<CountingTableClient>> m_tableClients;
};

// The record the collection hands out for a new item of `id`, and in
// `loaded` the fields it holds, the fields the collection wants.
CInterfacePtr<IRecord> prepared(CItemCollection* collection, int id, CStdSet<_GUID>* loaded);
// Whether the collection's record of `id` comes with `field`.
bool wanted(CItemCollection* collection, int id, const _GUID& field);

// A started library with a local catalog whose records carry a table field
// made as a layout makes it (its sub-table's host-item field indexed), rows
// of that sub-table for hosts 17 and 18 (IDs in `rows`, by host), and a
// catalog object over the catalog opened again afterwards, as a later
// session finds it.
struct HostedRowsScope {
  HostedRowsScope();

  StartedLibrary library;
  LocalCatalogs catalogs;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
  CXString subTable;
  std::map<int, std::vector<int>> rows;
};

// Gives the process's user an entry in `options` and the server part one
// asset-handling set, the default, with the write-metadata mode
// `writeMetadata` (0: nothing written back) and the integer items
// `setIntegers`, and in the user's entry the lists `userLists` under their
// keys: what a save of the local session
// needs (with ServedAssetStoreMgr, AppEnvDoubles.h). Sessions that read the
// options already reload them.
void giveDefaultAssetHandlingSet(OptionsDouble* options, int writeMetadata = 0,
                                 const std::vector<std::pair<unsigned, CInterfacePtr<IPack>>>& userLists = {},
                                 const std::vector<std::pair<unsigned, int>>& setIntegers = {});

// One asset-handling set of giveAssetHandlingSets: its name and integer
// items.
struct tSetIntegers {
  const char* name;
  std::vector<std::pair<unsigned, int>> integers;
};
// As giveDefaultAssetHandlingSet, with `sets` as the server part's sets
// (none writing metadata back), the first of them the default.
void giveAssetHandlingSets(OptionsDouble* options, const std::vector<tSetIntegers>& sets);
// Gives the first set of giveAssetHandlingSets an asset-storage list that
// names `store` alone, active as a store or not; the asset-store manager
// keeps the ZIP and URL stores off as stores unless such a list names them
// active.
void giveAssetStorage(OptionsDouble* options, const _GUID& store, int active);

#endif  // VELMORA_CLASSES_TESTS_ITEM_COLLECTION_TEST_SUPPORT_H
