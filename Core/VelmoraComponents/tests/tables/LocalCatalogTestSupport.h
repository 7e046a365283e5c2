// What the tests of the in-process catalog clients share: the built
// component module registered beside the engine's, its local catalog
// manager made by class ID, the connection-manager double of the class
// library's tests installed as the process's connection manager, local
// catalogs made through the manager in the test's own folder (closed again
// when the test ends), and a listener that records every event it hears as
// text, with the event's source shown as the object the test names.

#ifndef VELMORACOMPONENTS_TESTS_LOCAL_CATALOG_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_LOCAL_CATALOG_TEST_SUPPORT_H

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "ConnectionManagerRecord.h"
#include "ICollectionClient.h"
#include "IDatabaseClient.h"
#include "ILocalDatabases.h"
#include "IStringListTable.h"
#include "ITableClient.h"
#include "serverroot/MigrationTestSupport.h"
#include "intf_ICatalogPropertiesListener.h"
#include "intf_ICategoriesListener.h"
#include "intf_IClosingListener.h"
#include "intf_ICollectionListener.h"
#include "intf_IStringListTableListener.h"
#include "intf_ITableItemsListener.h"

// The source values of the events that the in-process clients fire: the
// address of the object behind the interface the test holds.
long long sourceOf(IDatabaseClient* catalog);
long long sourceOf(ITableClient* table);
long long sourceOf(IStringListTable* list);
long long sourceOf(ICollectionClient* collection);

// Records events as "<event> <source> <values...>", the source being the
// name given to it with `name` ("?" for an unnamed one). Answers the
// listener interfaces of the catalog, table, string-list and collection
// clients and of the category tree; it lives on the test's stack and counts its references only to
// check that the sources let go of them.
class EventRecorder : public IClosingListener,
                      public ICatalogPropertiesListener,
                      public ITableItemsListener,
                      public IStringListTableListener,
                      public ICollectionListener,
                      public ICategoriesListener {
 public:
  EventRecorder() = default;
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  void name(long long source, const std::string& text);
  // The events so far, which are then forgotten.
  std::vector<std::string> take();

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }
  // References held by others.
  u32 held() const { return m_count; }

  tResultCode hasClosed(long long source, int32 catalog) override;
  tResultCode catalogNameChanged(long long source, int32 catalog, CXString name) override;
  tResultCode catalogPropertiesChanged(long long source, int32 catalog) override;
  tResultCode catalogIsDamaged(long long source, int32 catalog) override;
  tResultCode catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible) override;
  tResultCode tableItemAdded(long long source, int32 catalog, int32 recordID) override;
  tResultCode tableItemUpdated(long long source, int32 catalog, int32 recordID,
                               const CStdSet<_GUID>& changedFields) override;
  tResultCode tableItemDeleted(long long source, int32 catalog, int32 recordID) override;
  tResultCode stringListTableEntryAdded(long long source, int32 entryID, int32 position) override;
  tResultCode stringListTableEntryUpdated(long long source, int32 entryID) override;
  tResultCode stringListTableEntryDeleted(long long source, int32 entryID) override;
  tResultCode stringListTableEntryEntriesChanged(long long source) override;
  tResultCode collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position) override;
  tResultCode collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition,
                                    int32 newPosition, int32 moved, const CStdSet<_GUID>& changedFields) override;
  tResultCode collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position) override;
  tResultCode collectionContentChanged(long long source, int32 catalog, int32 count) override;
  tResultCode collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                                       const CStdVector<tSortFieldDescriptor>& sortFields) override;
  tResultCode collectionCatalogAdded(long long source, int32 catalog) override;
  tResultCode collectionCatalogRemoved(long long source, int32 catalog) override;
  tResultCode categoryAdded(long long source, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                            const CXString& name) override;
  tResultCode relatedCategoryAdded(long long source, int32 catalog, int32 parentID, int32 relatedID,
                                   int32 categoryID, const CXString& name) override;
  tResultCode categoryDeleted(long long source, int32 catalog, int32 categoryID) override;
  tResultCode categoryChangedParent(long long source, int32 catalog, int32 categoryID, int32 parentID) override;
  tResultCode categoryChangedType(long long source, int32 catalog, int32 categoryID, unsigned type) override;
  tResultCode categoryChangedToRelated(long long source, int32 catalog, int32 categoryID, int32 relatedID) override;
  tResultCode categoryRenamed(long long source, int32 catalog, int32 categoryID, const CXString& name) override;
  tResultCode categoryTreeReset(long long source, int32 catalog) override;
  tResultCode recordAssignmentChanged(long long source, int32 catalog, const CStdSet<int32>& categoryIDs) override;

 private:
  tResultCode record(long long source, const std::string& event);

  std::mutex m_mutex;
  std::map<long long, std::string> m_names;
  std::vector<std::string> m_events;
  std::atomic<u32> m_count{0};
};

class LocalCatalogTest : public MigrationTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new catalog made by the manager at `fileName` of the test's folder.
  CInterfacePtr<IDatabaseClient> newLocalCatalog(const std::string& fileName = "Local.vkf");
  // Opens a catalog file of the test's folder through the manager.
  CInterfacePtr<IDatabaseClient> openLocalCatalog(const std::string& fileName, int skipMigration = 0);
  // Keeps `catalog` to be closed when the test ends.
  void keep(IDatabaseClient* catalog);
  // The engine database behind a local catalog.
  static CInterfacePtr<IDatabase> engineOf(IDatabaseClient* catalog);

  CInterfacePtr<ITableClient> tableOf(IDatabaseClient* catalog, const char* name = "AssetRecords");
  // The engine's record table of a local catalog.
  CInterfacePtr<ITable> engineTableOf(IDatabaseClient* catalog, const char* name = "AssetRecords");
  // Adds a record named `name` through the engine table; its ID.
  int addAsset(ITable* table, const std::string& name);
  // Makes the engine table's field `id` take the values a tag is given when
  // a record is added or updated, as its own fields do.
  static void linkOnAdding(ITable* table, const _GUID& id);
  // The same through a local table, given the name field; its ID.
  int addAsset(ITableClient* table, unsigned nameField, const std::string& name);
  // The record name field of "AssetRecords".
  unsigned nameField(IDatabaseClient* catalog);

  // Registers the recorder's interface `iid` with `source`'s update source.
  static void listen(IUnknown* source, const _GUID& iid, EventRecorder& listener);
  static void stopListening(IUnknown* source, const _GUID& iid, EventRecorder& listener);

  // The number of idle handlers the connection-manager double holds.
  unsigned idleHandlers();

  CInterfacePtr<ILocalDatabases> manager;

 private:
  std::vector<CInterfacePtr<IDatabaseClient>> m_localCatalogs;
  CInterfacePtr<IConnectionManagerRecord> m_connections;
};

#endif  // VELMORACOMPONENTS_TESTS_LOCAL_CATALOG_TEST_SUPPORT_H
