// The record collection (CItemCollection.h): the item collection of a
// catalog's records, whose items are record items.

#include <new>

#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "ICollectionClient.h"
#include "IRecord.h"
#include "ITableClient.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

ORVAN_OFFSETOF_BEGIN
long long CRecordItemCollection::g_UpdateSourceList[] = {
    UPDATE_SOURCE_ENTRY(CRecordItemCollection, m_closingChannel),
    UPDATE_SOURCE_ENTRY(CRecordItemCollection, m_collectionChannel),
    UPDATE_SOURCE_ENTRY(CRecordItemCollection, m_tableItemsChannel),
    UPDATE_SOURCE_ENTRY(CRecordItemCollection, m_catalogingChannel), 0};
ORVAN_OFFSETOF_END

CRecordItemCollection::CRecordItemCollection() : CObjectHeap("RecordItemCollection"), CItemCollection("RecordItemCollection") {}

CRecordItemCollection::~CRecordItemCollection() { CRecordItemCollection::reset(); }

int CRecordItemCollection::newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client,
                                     ITableClient* table, int hostItemID, CRecordItemCollection** collection) {
  return handOutInitialized(new (std::nothrow) CRecordItemCollection, session, catalog, client, table, hostItemID,
                            collection);
}

int CRecordItemCollection::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CRecordItemCollection::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CRecordItemCollection::clone(CRecordItemCollection** copy) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<ICollectionClient> client;
  CInterfacePtr<ITableClient> table;
  int hostItemID = 0;
  return prepareClone(&session, &catalog, &client, &table, &hostItemID) &&
         newObject(session, catalog, client, table, hostItemID, copy);
}

int CRecordItemCollection::clone(CItemCollection** copy) {
  CRecordItemCollection* made = nullptr;
  if (!clone(&made)) return 0;
  *copy = made;
  return 1;
}

int CRecordItemCollection::createRecordItem(const CXString& name, CRecordItem** item) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<CRecordItem> made;
  if (!getVelmoraSession(&session) || !succeeded(createRecordInstance(&record)) ||
      !CRecordItem::newObject(session, this, CStdSet<_GUID>(), record, &made) || !prepareNewItem(name, made))
    return 0;
  *item = made.detach();
  return 1;
}

int CRecordItemCollection::createItem(const CXString& name, CItem** item) {
  CRecordItem* made = nullptr;
  if (!createRecordItem(name, &made)) return 0;
  *item = made;
  return 1;
}

int CRecordItemCollection::getRecordItemByID(int id, CRecordItem** item) { return newItemOfRecord(id, item); }

int CRecordItemCollection::getItemByID(int id, CItem** item) {
  CRecordItem* made = nullptr;
  if (!getRecordItemByID(id, &made)) return 0;
  *item = made;
  return 1;
}

void CRecordItemCollection::reset() {
  clearCatalogingProcessPurposes();
  CItemCollection::reset();
}
