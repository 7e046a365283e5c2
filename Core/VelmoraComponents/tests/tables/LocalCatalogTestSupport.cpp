// The in-process clients' fixture (LocalCatalogTestSupport.h).

#include "tables/LocalCatalogTestSupport.h"

#include "COrvanCOM.h"
#include "CFieldDefinition.h"
#include "CVelmora.h"
#include "remotecatalogs/CollectionLocal.h"
#include "tables/DatabaseLocal.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IConnectionManager.h"
#include "IGetBaseObject.h"
#include "IPack.h"
#include "IRecord.h"
#include "tables/StringListTableLocal.h"
#include "tables/TableLocal.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "osFileSpec.h"
#include "uerErrors.h"

// ---- Sources

ORVAN_OFFSETOF_BEGIN
long long sourceOf(IDatabaseClient* catalog) {
  return reinterpret_cast<long long>(reinterpret_cast<char*>(catalog) - offsetof(CDatabaseLocal, m_xIDatabaseClient));
}
long long sourceOf(ITableClient* table) {
  return reinterpret_cast<long long>(reinterpret_cast<char*>(table) - offsetof(CTableLocal, m_xITableClient));
}
long long sourceOf(IStringListTable* list) {
  return reinterpret_cast<long long>(reinterpret_cast<char*>(list) -
                                     offsetof(CStringListTableLocal, m_xIStringListTable));
}
long long sourceOf(ICollectionClient* collection) {
  return reinterpret_cast<long long>(reinterpret_cast<char*>(collection) -
                                     offsetof(CCollectionLocal, m_xICollectionClient));
}
ORVAN_OFFSETOF_END

// ---- The recording listener

EventRecorder::~EventRecorder() { EXPECT_EQ(0u, held()) << "a source still holds the recorder"; }

void EventRecorder::name(long long source, const std::string& text) {
  const std::lock_guard<std::mutex> guard(m_mutex);
  m_names[source] = text;
}

std::vector<std::string> EventRecorder::take() {
  const std::lock_guard<std::mutex> guard(m_mutex);
  std::vector<std::string> events;
  events.swap(m_events);
  return events;
}

tResultCode EventRecorder::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IClosingListener) *out = static_cast<IClosingListener*>(this);
  if (iid == IID_ICatalogPropertiesListener) *out = static_cast<ICatalogPropertiesListener*>(this);
  if (iid == IID_ITableItemsListener) *out = static_cast<ITableItemsListener*>(this);
  if (iid == IID_IStringListTableListener) *out = static_cast<IStringListTableListener*>(this);
  if (iid == IID_ICollectionListener) *out = static_cast<ICollectionListener*>(this);
  if (iid == IID_ICategoriesListener) *out = static_cast<ICategoriesListener*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

tResultCode EventRecorder::record(long long source, const std::string& event) {
  const std::lock_guard<std::mutex> guard(m_mutex);
  const auto named = m_names.find(source);
  const std::string space = event.find(' ') == std::string::npos ? event : event.substr(0, event.find(' '));
  const std::string rest = event.find(' ') == std::string::npos ? "" : event.substr(event.find(' '));
  m_events.push_back(space + " " + (named == m_names.end() ? "?" : named->second) + rest);
  return kcomSuccess;
}

namespace {

std::string numbers(std::initializer_list<long long> values) {
  std::string text;
  for (long long value : values) text += " " + std::to_string(value);
  return text;
}

}  // namespace

tResultCode EventRecorder::hasClosed(long long source, int32 catalog) {
  return record(source, "hasClosed" + numbers({catalog}));
}
tResultCode EventRecorder::catalogNameChanged(long long source, int32 catalog, CXString name) {
  return record(source, "catalogNameChanged" + numbers({catalog}) + " " + utf8Of(name));
}
tResultCode EventRecorder::catalogPropertiesChanged(long long source, int32 catalog) {
  return record(source, "catalogPropertiesChanged" + numbers({catalog}));
}
tResultCode EventRecorder::catalogIsDamaged(long long source, int32 catalog) {
  return record(source, "catalogIsDamaged" + numbers({catalog}));
}
tResultCode EventRecorder::catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible) {
  return record(source, "catalogAccessibilityHasChanged" + numbers({catalog, accessible}));
}
tResultCode EventRecorder::tableItemAdded(long long source, int32 catalog, int32 recordID) {
  return record(source, "tableItemAdded" + numbers({catalog, recordID}));
}
tResultCode EventRecorder::tableItemUpdated(long long source, int32 catalog, int32 recordID,
                                            const CStdSet<_GUID>& changedFields) {
  return record(source, "tableItemUpdated" + numbers({catalog, recordID, changedFields.size()}));
}
tResultCode EventRecorder::tableItemDeleted(long long source, int32 catalog, int32 recordID) {
  return record(source, "tableItemDeleted" + numbers({catalog, recordID}));
}
tResultCode EventRecorder::stringListTableEntryAdded(long long source, int32 entryID, int32 position) {
  return record(source, "entryAdded" + numbers({entryID, position}));
}
tResultCode EventRecorder::stringListTableEntryUpdated(long long source, int32 entryID) {
  return record(source, "entryUpdated" + numbers({entryID}));
}
tResultCode EventRecorder::stringListTableEntryDeleted(long long source, int32 entryID) {
  return record(source, "entryDeleted" + numbers({entryID}));
}
tResultCode EventRecorder::stringListTableEntryEntriesChanged(long long source) {
  return record(source, "entriesChanged");
}
tResultCode EventRecorder::collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position) {
  return record(source, "collectionItemAdded" + numbers({catalog, recordID, position}));
}
tResultCode EventRecorder::collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition,
                                                 int32 newPosition, int32 moved, const CStdSet<_GUID>&) {
  return record(source, "collectionItemUpdated" + numbers({catalog, recordID, oldPosition, newPosition, moved}));
}
tResultCode EventRecorder::collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position) {
  return record(source, "collectionItemDeleted" + numbers({catalog, recordID, position}));
}
tResultCode EventRecorder::collectionContentChanged(long long source, int32 catalog, int32 count) {
  return record(source, "collectionContentChanged" + numbers({catalog, count}));
}
tResultCode EventRecorder::collectionSortingChanged(long long source, int32 catalog, int32 sortType,
                                                    int32 sortDirection, const CStdVector<tSortFieldDescriptor>&) {
  return record(source, "collectionSortingChanged" + numbers({catalog, sortType, sortDirection}));
}
tResultCode EventRecorder::collectionCatalogAdded(long long source, int32 catalog) {
  return record(source, "collectionCatalogAdded" + numbers({catalog}));
}
tResultCode EventRecorder::collectionCatalogRemoved(long long source, int32 catalog) {
  return record(source, "collectionCatalogRemoved" + numbers({catalog}));
}
tResultCode EventRecorder::categoryAdded(long long source, int32 catalog, int32 parentID, int32 categoryID,
                                         unsigned type, const CXString& name) {
  return record(source, "categoryAdded" + numbers({catalog, parentID, categoryID, type}) + " " + utf8Of(name));
}
tResultCode EventRecorder::relatedCategoryAdded(long long source, int32 catalog, int32 parentID, int32 relatedID,
                                                int32 categoryID, const CXString& name) {
  return record(source, "relatedCategoryAdded" + numbers({catalog, parentID, relatedID, categoryID}) + " " +
                            utf8Of(name));
}
tResultCode EventRecorder::categoryDeleted(long long source, int32 catalog, int32 categoryID) {
  return record(source, "categoryDeleted" + numbers({catalog, categoryID}));
}
tResultCode EventRecorder::categoryChangedParent(long long source, int32 catalog, int32 categoryID, int32 parentID) {
  return record(source, "categoryChangedParent" + numbers({catalog, categoryID, parentID}));
}
tResultCode EventRecorder::categoryChangedType(long long source, int32 catalog, int32 categoryID, unsigned type) {
  return record(source, "categoryChangedType" + numbers({catalog, categoryID, type}));
}
tResultCode EventRecorder::categoryChangedToRelated(long long source, int32 catalog, int32 categoryID,
                                                    int32 relatedID) {
  return record(source, "categoryChangedToRelated" + numbers({catalog, categoryID, relatedID}));
}
tResultCode EventRecorder::categoryRenamed(long long source, int32 catalog, int32 categoryID, const CXString& name) {
  return record(source, "categoryRenamed" + numbers({catalog, categoryID}) + " " + utf8Of(name));
}
tResultCode EventRecorder::categoryTreeReset(long long source, int32 catalog) {
  return record(source, "categoryTreeReset" + numbers({catalog}));
}
tResultCode EventRecorder::recordAssignmentChanged(long long source, int32 catalog, const CStdSet<int32>& categoryIDs) {
  CStdArray<int32> ids;
  std::string text = "recordAssignmentChanged" + numbers({catalog});
  if (categoryIDs.toArray(&ids)) {
    for (u32 i = 0; i < ids.count; ++i) text += " " + std::to_string(ids.elements[i]);
  }
  return record(source, text);
}

// ---- The fixture

void LocalCatalogTest::SetUp() {
  MigrationTest::SetUp();
  const osFileSpec module(VELMORACOMPONENTS_MODULE_PATH);
  ASSERT_EQ(1, comregRegisterModule(&module));
  const osFileSpec connections(CONNECTION_MANAGER_DOUBLE_PATH);
  // The registry keeps a class's first module: the components module
  // serves the real manager unless its class is given up first.
  ASSERT_EQ(1, comregUnregister(&CLSID_CConnectionManager));
  ASSERT_EQ(1, comregRegister(&connections, &CLSID_CConnectionManager, nullptr, nullptr, 0, nullptr));
  CInterfacePtr<IConnectionManager> connectionManager;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                                             reinterpret_cast<void**>(&connectionManager)));
  ASSERT_EQ(kcomSuccess,
            connectionManager->QueryInterface(IID_IConnectionManagerRecord, reinterpret_cast<void**>(&m_connections)));
  CVelmora::g_pIConnectionManager = connectionManager;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDBManagerLocal, IID_ILocalDatabases,
                                                             reinterpret_cast<void**>(&manager)));
}

void LocalCatalogTest::TearDown() {
  for (auto& catalog : m_localCatalogs) catalog->close();
  m_localCatalogs.clear();
  uerResetError();
  manager = nullptr;
  CVelmora::g_pIConnectionManager = nullptr;
  m_connections = nullptr;
  MigrationTest::TearDown();
}

void LocalCatalogTest::keep(IDatabaseClient* catalog) {
  if (catalog) m_localCatalogs.emplace_back(catalog);
}

CInterfacePtr<IDatabaseClient> LocalCatalogTest::newLocalCatalog(const std::string& fileName) {
  CInterfacePtr<IDatabaseClient> catalog;
  EXPECT_EQ(kcomSuccess, manager->createCatalog(CXString(folder.path(fileName).c_str()), &catalog)) << takeError();
  keep(catalog);
  return catalog;
}

CInterfacePtr<IDatabaseClient> LocalCatalogTest::openLocalCatalog(const std::string& fileName, int skipMigration) {
  CInterfacePtr<IDatabaseClient> catalog;
  EXPECT_EQ(kcomSuccess, manager->openCatalog(CXString(folder.path(fileName).c_str()), skipMigration, &catalog))
      << takeError();
  keep(catalog);
  return catalog;
}

CInterfacePtr<IDatabase> LocalCatalogTest::engineOf(IDatabaseClient* catalog) {
  CInterfacePtr<IGetBaseObject> local;
  CInterfacePtr<IUnknown> base;
  CInterfacePtr<IDatabase> database;
  EXPECT_EQ(kcomSuccess, catalog->QueryInterface(IID_IGetBaseObject, reinterpret_cast<void**>(&local)));
  if (!local) return database;
  EXPECT_EQ(kcomSuccess, local->getSingleObject(&base));
  if (base) {
    EXPECT_EQ(kcomSuccess, base->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&database)));
  }
  return database;
}

CInterfacePtr<ITableClient> LocalCatalogTest::tableOf(IDatabaseClient* catalog, const char* name) {
  CInterfacePtr<ITableClient> table;
  EXPECT_EQ(kcomSuccess, catalog->getTable(CXString(name), &table)) << name << " " << takeError();
  return table;
}

CInterfacePtr<ITable> LocalCatalogTest::engineTableOf(IDatabaseClient* catalog, const char* name) {
  return MigrationTest::tableOf(engineOf(catalog), name);
}

unsigned LocalCatalogTest::nameField(IDatabaseClient* catalog) {
  return fieldID(engineTableOf(catalog), g_fidRecordName);
}

namespace {

CInterfacePtr<IRecord> namedRecord(unsigned field, const std::string& name) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  if (record) {
    EXPECT_EQ(kcomSuccess, record->putString(field, CXString(name.c_str())));
  }
  return record;
}

}  // namespace

int LocalCatalogTest::addAsset(ITable* table, const std::string& name) {
  int id = 0;
  EXPECT_EQ(kcomSuccess, table->addRecord(namedRecord(fieldID(table, g_fidRecordName), name), &id, nullptr))
      << takeError();
  return id;
}

void LocalCatalogTest::linkOnAdding(ITable* table, const _GUID& id) {
  CInterfacePtr<IFieldProperties> properties;
  CInterfacePtr<IPack> options;
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  unsigned shortID = 0, flags = 0;
  int found = 0, held = 0;
  CXString name;
  tFieldType type;
  ASSERT_EQ(kcomSuccess, properties->getByGlobalID(id, &shortID, &name, &type, &flags, &found)) << takeError();
  ASSERT_TRUE(found);
  ASSERT_EQ(kcomSuccess, properties->getFieldAdditionalProperties(shortID, &options)) << takeError();
  if (options->getLong("fFlg"_4cc, &held) != kcomSuccess) held = 0;
  uerResetError();
  options->putLong("fFlg"_4cc, held | int(kFieldFlagEditable | kFieldFlagLinkOnAdd | kFieldFlagLinkOnUpdate |
                                          kFieldFlagLinkAllMatching));
  ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(shortID, options)) << takeError();
}

int LocalCatalogTest::addAsset(ITableClient* table, unsigned nameField, const std::string& name) {
  CInterfacePtr<IRecord> added;
  int id = 0;
  EXPECT_EQ(kcomSuccess, table->addRecord(namedRecord(nameField, name), &added)) << takeError();
  if (added) {
    EXPECT_EQ(kcomSuccess, added->getID(&id));
  }
  return id;
}

namespace {

// Registers (`registering`) or unregisters the recorder's part for `iid`
// with `source`'s update source.
void setListening(IUnknown* source, const _GUID& iid, EventRecorder& listener, bool registering) {
  CInterfacePtr<IUpdateSource> updates;
  CInterfacePtr<IUnknown> part;
  ASSERT_EQ(kcomSuccess, source->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&updates)));
  ASSERT_EQ(kcomSuccess, listener.QueryInterface(iid, reinterpret_cast<void**>(&part)));
  EXPECT_EQ(kcomSuccess,
            registering ? updates->registerUpdateInterface(iid, part) : updates->unregisterUpdateInterface(iid, part));
}

}  // namespace

void LocalCatalogTest::listen(IUnknown* source, const _GUID& iid, EventRecorder& listener) {
  setListening(source, iid, listener, true);
}

void LocalCatalogTest::stopListening(IUnknown* source, const _GUID& iid, EventRecorder& listener) {
  setListening(source, iid, listener, false);
}

unsigned LocalCatalogTest::idleHandlers() { return m_connections->registeredListeners(); }
