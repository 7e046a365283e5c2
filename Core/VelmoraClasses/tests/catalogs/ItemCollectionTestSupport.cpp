// The counting client doubles and the catalog with records of the item
// collection tests.

#include "catalogs/ItemCollectionTestSupport.h"

#include <gtest/gtest.h>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "session/ComponentResult.h"
#include "CUtils.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "RefPack.h"
#include "scSessionContext.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "TestErrors.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsComponentsFactory.h"

CInterfacePtr<IPack> layoutField(const _GUID& field, unsigned type, const char* name) {
  CInterfacePtr<IPack> definition = newRec(), names = newRec();
  names->putString(0, CXString(name));
  definition->putGUID("GUID"_4cc, field);
  definition->putLong("FTyp"_4cc, int(type));
  definition->putPack("FNam"_4cc, names);
  return definition;
}

void addRecordsLayoutField(IDatabaseClient* client, IPack* definition) {
  CInterfacePtr<IPack> settings, layout;
  const CInterfacePtr<IPack> change = newRec();
  ASSERT_EQ(kcomSuccess, client->getProperties(1, &settings)) << takeError();
  ASSERT_EQ(kcomSuccess, settings->getPack("ReFL"_4cc, &layout));
  ASSERT_EQ(kcomSuccess, layout->appendPack(definition));
  ASSERT_EQ(kcomSuccess, change->putPack("ReFL"_4cc, layout));
  ASSERT_EQ(kcomSuccess, client->setProperties(1, change)) << takeError();
}

namespace {

template <class Double>
CInterfacePtr<Double> counted(Double* made) {
  CInterfacePtr<Double> held(made);
  made->Release();
  return held;
}

// The table field that HostedRowsScope adds to the records.
const _GUID kLinesField = {0x5C2E7A10, 0x3B4D, 0x4E8F, {0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7, 0x08}};

// The records layout of `client` with a new table field `field`, applied
// through the catalog's settings as a layout editor applies it; `subTable`
// is the name of the table the field made.
void addTableField(IDatabaseClient* client, const _GUID& field, CXString* subTable) {
  CInterfacePtr<IPack> settings, layout;
  const CInterfacePtr<IPack> definition = layoutField(field, 10, "Lines");
  definition->putLong("ISMD"_4cc, 1);
  addRecordsLayoutField(client, definition);
  ASSERT_EQ(kcomSuccess, client->getProperties(1, &settings)) << takeError();
  ASSERT_EQ(kcomSuccess, settings->getPack("ReFL"_4cc, &layout));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, layout->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> item;
    _GUID guid{};
    ASSERT_EQ(kcomSuccess, layout->getIndPack(index, &item));
    if (item->getGUID("GUID"_4cc, &guid) == kcomSuccess && guid == field) {
      ASSERT_EQ(kcomSuccess, item->getString("TaNa"_4cc, subTable));
    }
  }
  ASSERT_FALSE(subTable->isEmpty());
}

}  // namespace

// ---- Call tally

void CallTally::tally(const char* name) {
  std::lock_guard<std::mutex> guard(m_mutex);
  ++m_calls[name];
}

int CallTally::calls(const std::string& name) const {
  std::lock_guard<std::mutex> guard(m_mutex);
  const auto found = m_calls.find(name);
  return found == m_calls.end() ? 0 : found->second;
}

int CallTally::allCalls() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  int all = 0;
  for (const auto& [name, count] : m_calls) all += count;
  return all;
}

// ---- Collection client

tResultCode CountingCollectionClient::QueryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_ICollectionClient) {
    *out = static_cast<ICollectionClient*>(this);
    AddRef();
    return kcomSuccess;
  }
  if (iid == IID_ICollectionRecordBatch) {
    CInterfacePtr<ICollectionRecordBatch> frames;
    *out = nullptr;
    if (withoutFrames || comFailed(real->QueryInterface(iid, reinterpret_cast<void**>(&frames)))) {
      return kcomNoInterface;
    }
    *out = static_cast<ICollectionRecordBatch*>(this);
    AddRef();
    return kcomSuccess;
  }
  return real->QueryInterface(iid, out);
}

tResultCode CountingCollectionClient::getRecordsByID(const int* ids, unsigned count, const CStdSet<unsigned>& fields,
                                                     tBatchRecord* records, unsigned* answered) {
  tally("getRecordsByID");
  CInterfacePtr<ICollectionRecordBatch> frames;
  const tResultCode result =
      comFailed(real->QueryInterface(IID_ICollectionRecordBatch, reinterpret_cast<void**>(&frames)))
          ? kcomFailure
          : frames->getRecordsByID(ids, count, fields, records, answered);
  if (afterCall) afterCall("getRecordsByID");
  return result;
}

u32 CountingCollectionClient::Release() {
  const u32 left = --m_count;
  if (left == 0) delete this;
  return left;
}

// ---- Table client

tResultCode CountingTableClient::QueryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_ITableClient) {
    *out = static_cast<ITableClient*>(this);
    AddRef();
    return kcomSuccess;
  }
  return real->QueryInterface(iid, out);
}

u32 CountingTableClient::Release() {
  const u32 left = --m_count;
  if (left == 0) delete this;
  return left;
}

std::vector<std::vector<unsigned>> CountingTableClient::recordReads() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_reads;
}

tResultCode CountingTableClient::isValid(int* valid) {
  tally("isValid");
  return real->isValid(valid);
}

tResultCode CountingTableClient::countRecords(int hostID, unsigned* count) {
  tally("countRecords");
  return real->countRecords(hostID, count);
}

tResultCode CountingTableClient::getRecord(int recordID, const CStdSet<unsigned>& fieldIDs, IRecord** record) {
  std::vector<unsigned> fields;
  CStdSet<unsigned>::CIterator it;
  fieldIDs.iterator(&it);
  unsigned field = 0;
  while (it.next(&field)) fields.push_back(field);
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    ++m_calls["getRecord"];
    m_reads.push_back(fields);
  }
  return real->getRecord(recordID, fieldIDs, record);
}

tResultCode CountingTableClient::addRecord(IRecord* record, IRecord** added) {
  tally("addRecord");
  return real->addRecord(record, added);
}

tResultCode CountingTableClient::addRecordUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined,
                                                      IRecord** added, CStdSet<int>* found) {
  tally("addRecordUnlessFound");
  return real->addRecordUnlessFound(record, guard, examined, added, found);
}

tResultCode CountingTableClient::updateRecord(IRecord* record, IRecord** updated) {
  tally("updateRecord");
  int id = 0;
  if (succeeded(record->getID(&id)) && refusedUpdates.count(id)) {
    uerNoError(28);
    return kcomFailure;
  }
  return real->updateRecord(record, updated);
}

tResultCode CountingTableClient::updateRecordsByQuery(IQuery* query, IRecord* values) {
  tally("updateRecordsByQuery");
  return real->updateRecordsByQuery(query, values);
}

tResultCode CountingTableClient::deleteRecord(int recordID) {
  tally("deleteRecord");
  return real->deleteRecord(recordID);
}

tResultCode CountingTableClient::deleteRecordsByQuery(IQuery* query) {
  tally("deleteRecordsByQuery");
  return real->deleteRecordsByQuery(query);
}

tResultCode CountingTableClient::getAllFieldDefinitions(IPack** definitions) {
  tally("getAllFieldDefinitions");
  return real->getAllFieldDefinitions(definitions);
}

tResultCode CountingTableClient::getFieldDefinition(unsigned fieldID, IPack** definition) {
  tally("getFieldDefinition");
  return real->getFieldDefinition(fieldID, definition);
}

tResultCode CountingTableClient::updateFormulaFields(int recordID, const CStdSet<unsigned>& fieldIDs,
                                                     int updateModificationDate) {
  tally("updateFormulaFields");
  return real->updateFormulaFields(recordID, fieldIDs, updateModificationDate);
}

// ---- The wanted fields

CInterfacePtr<IRecord> prepared(CItemCollection* collection, int id, CStdSet<_GUID>* loaded) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(1, collection->prepareItemCreation(id, &record, loaded)) << takeError();
  return record;
}

bool wanted(CItemCollection* collection, int id, const _GUID& field) {
  CStdSet<_GUID> loaded;
  prepared(collection, id, &loaded);
  return loaded.contains(field);
}

// ---- The catalog with records

std::vector<int> addNamedRecords(CCatalog* catalog, IDatabaseClient* client, int records) {
  std::vector<int> ids;
  CInterfacePtr<ITable> table = engineTable(client);
  const unsigned name = recordsFieldID(catalog, g_fidRecordName);
  for (int index = 0; index < records; ++index) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    EXPECT_EQ(kcomSuccess, record->putString(name, CXString(index)));
    EXPECT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
    ids.push_back(id);
  }
  return ids;
}

unsigned recordsFieldID(CCatalog* catalog, const _GUID& field) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  u32 id = 0;
  EXPECT_EQ(1, catalog->getLayout(CXString("AssetRecords"), &layout)) << takeError();
  EXPECT_EQ(1, layout->getFieldDefinition(field, &definition)) << takeError();
  EXPECT_EQ(1, definition->getShortID(&id));
  return id;
}

void linkRecordCategories(CCatalog* catalog, IDatabaseClient* client) {
  CInterfacePtr<ITable> table = engineTable(client);
  CInterfacePtr<IFieldProperties> properties;
  CInterfacePtr<IPack> additional;
  const unsigned id = recordsFieldID(catalog, g_fidCategories);
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  ASSERT_EQ(kcomSuccess, properties->getFieldAdditionalProperties(id, &additional)) << takeError();
  ASSERT_EQ(kcomSuccess,
            additional->putLong("fFlg"_4cc, kFieldFlagLinkOnAdd | kFieldFlagLinkOnUpdate | kFieldFlagLinkAllMatching));
  ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, additional)) << takeError();
}

RecordsCatalogScope::RecordsCatalogScope(int records) : ids(addNamedRecords(catalog, client, records)) {}

unsigned RecordsCatalogScope::shortID(const _GUID& field) { return recordsFieldID(catalog, field); }

CInterfacePtr<CItemCollection> RecordsCatalogScope::newCollection(const char* table, bool recordItems,
                                                                  int hostItemID) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IQuery> query;
  CInterfacePtr<ICollectionClient> collection;
  CInterfacePtr<ITableClient> records;
  EXPECT_EQ(1, catalog->getVelmoraSession(&session));
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  EXPECT_EQ(kcomSuccess, query->setTable(table));
  EXPECT_EQ(kcomSuccess, query->setSpecial(kQueryFindAll));
  EXPECT_EQ(kcomSuccess, client->createCollection(query, &collection)) << takeError();
  EXPECT_EQ(kcomSuccess, client->getTable(CXString(table), &records)) << takeError();
  m_collectionClients.push_back(counted(new CountingCollectionClient(collection)));
  m_tableClients.push_back(counted(new CountingTableClient(records)));
  collectionClient = m_collectionClients.back();
  collectionClient->withoutFrames = withoutFrames;
  tableClient = m_tableClients.back();
  CInterfacePtr<CItemCollection> made;
  if (recordItems) {
    CRecordItemCollection* recordCollection = nullptr;
    EXPECT_EQ(1, CRecordItemCollection::newObject(session, catalog, collectionClient, tableClient, hostItemID,
                                                  &recordCollection))
        << takeError();
    made = recordCollection;
    if (recordCollection) recordCollection->Release();
  } else {
    EXPECT_EQ(1, CItemCollection::newObject(session, catalog, collectionClient, tableClient, hostItemID, &made))
        << takeError();
  }
  return made;
}

// ---- The catalog with hosted rows

namespace {

// Adds rows of `subTable` for the hosts 17 and 18 through the engine table.
void addHostedRows(IDatabaseClient* client, const CXString& subTable, std::map<int, std::vector<int>>* rows) {
  CInterfacePtr<ITable> table = engineTable(client, subTable.getCharBuf());
  CInterfacePtr<IFieldProperties> fields;
  ASSERT_TRUE(table);
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&fields)));
  unsigned host = 0;
  int found = 0;
  ASSERT_EQ(kcomSuccess, fields->getByGlobalID(g_fidHostItemID, &host, nullptr, nullptr, nullptr, &found));
  ASSERT_TRUE(found);
  for (const int hostItem : {17, 18, 17, 18, 17}) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    ASSERT_EQ(kcomSuccess, record->putInteger(host, hostItem));
    ASSERT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
    (*rows)[hostItem].push_back(id);
  }
}

}  // namespace

HostedRowsScope::HostedRowsScope() : client(catalogs.create()) {
  addTableField(client, kLinesField, &subTable);
  addHostedRows(client, subTable, &rows);
  EXPECT_EQ(kcomSuccess, client->close()) << takeError();
  client = nullptr;
  const CXString path((catalogs.folder.root() + "/Photos.vkf").c_str());
  EXPECT_EQ(kcomSuccess, catalogs.manager->openCatalog(path, 0, &client)) << takeError();
  catalog = localCatalog(client);
}

// ---- What a save of the local session needs

void giveDefaultAssetHandlingSet(OptionsDouble* options, int writeMetadata,
                                 const std::vector<std::pair<unsigned, CInterfacePtr<IPack>>>& userLists,
                                 const std::vector<std::pair<unsigned, int>>& setIntegers) {
  CXString uid, userPath;
  EXPECT_EQ(1, scGetUserUID(nullptr, &uid));
  CUtils::getUserOptionsPath(uid, &userPath);
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString("Standard"));
  set->putLong("IDEF"_4cc, 1);
  set->putLong("CWMD"_4cc, writeMetadata);
  for (const auto& [key, value] : setIntegers) set->putLong(key, value);
  CInterfacePtr<IPack> sets = newList();
  sets->appendPack(set);
  CInterfacePtr<IPack> server = newRec();
  server->putPack("AHST"_4cc, sets);
  CInterfacePtr<IPack> user = newRec();
  user->putString("UNam"_4cc, CXString("me"));
  for (const auto& [key, list] : userLists) user->putPack(key, list);
  CInterfacePtr<IPack> plain = newRec();
  plain->putPack("SSET"_4cc, server);
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(plain, userPath, user));
  EXPECT_EQ(1, CRefPack::createFromPack(plain, &options->tree));
  // A session that has read the store already reloads what changed.
  options->notify(CXString("/SSET"));
  options->notify(userPath);
}

void giveAssetHandlingSets(OptionsDouble* options, const std::vector<tSetIntegers>& sets) {
  giveDefaultAssetHandlingSet(options);
  CInterfacePtr<IPack> list = newList();
  for (const tSetIntegers& given : sets) {
    CInterfacePtr<IPack> set = newRec();
    set->putString("SNam"_4cc, CXString(given.name));
    set->putLong("CWMD"_4cc, 0);
    if (&given == &sets.front()) set->putLong("IDEF"_4cc, 1);
    for (const auto& [key, value] : given.integers) set->putLong(key, value);
    list->appendPack(set);
  }
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(options->tree, CXString("/SSET/AHST"), list));
  options->notify(CXString("/SSET"));
}

void giveAssetStorage(OptionsDouble* options, const _GUID& store, int active) {
  CInterfacePtr<IPack> given, first;
  ASSERT_EQ(1, CUtils::getOptionsPackByPath(options->tree, CXString("/SSET/AHST"), &given));
  ASSERT_EQ(kcomSuccess, given->getIndPack(0, &first));
  CInterfacePtr<IPack> storages = newList(), storage = newRec();
  storage->putString("UID "_4cc, CXString(store));
  storage->putLong("APMA"_4cc, active);
  storages->appendPack(storage);
  first->putPack("AAAS"_4cc, storages);
  CInterfacePtr<IPack> sets = newList();
  sets->appendPack(first);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, given->countItems(&count));
  for (unsigned i = 1; i < count; ++i) {
    CInterfacePtr<IPack> set;
    ASSERT_EQ(kcomSuccess, given->getIndPack(i, &set));
    sets->appendPack(set);
  }
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(options->tree, CXString("/SSET/AHST"), sets));
  options->notify(CXString("/SSET"));
}
