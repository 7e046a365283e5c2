// The counting client doubles and the catalog with records of the item
// collection tests.

#include "ItemCollectionTestSupport.h"

#include <gtest/gtest.h>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

template <class Double>
CInterfacePtr<Double> counted(Double* made) {
  CInterfacePtr<Double> held(made);
  made->Release();
  return held;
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
  return real->QueryInterface(iid, out);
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

tResultCode CountingTableClient::updateRecord(IRecord* record, IRecord** updated) {
  tally("updateRecord");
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

// ---- The catalog with records

RecordsCatalogScope::RecordsCatalogScope(int records) {
  CInterfacePtr<ITable> table = engineTable(client);
  const unsigned name = shortID(g_fidRecordName);
  for (int index = 0; index < records; ++index) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    EXPECT_EQ(kcomSuccess, record->putString(name, CXString(index)));
    EXPECT_EQ(kcomSuccess, table->addRecord(record, &id, 1, nullptr)) << takeError();
    ids.push_back(id);
  }
}

unsigned RecordsCatalogScope::shortID(const _GUID& field) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  u32 id = 0;
  EXPECT_EQ(1, catalog->getLayout(CXString("AssetRecords"), &layout)) << takeError();
  EXPECT_EQ(1, layout->getFieldDefinition(field, &definition)) << takeError();
  EXPECT_EQ(1, definition->getShortID(&id));
  return id;
}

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
