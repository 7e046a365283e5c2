// The multi-catalog collection of the records table (CItemCollection.h):
// its making, clone and reset, its records by catalog, and its item list
// saved as and loaded from a collection set (CCollectionSet.h) by the
// multi-catalog collection component.

#include <new>

#include "CCollectionSet.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "session/ComponentResult.h"
#include "IPack.h"
#include "ISuperCollectionClient.h"
#include "catalogs/TypedMultiItemCollection.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr char kRecordsTable[] = "AssetRecords";

}  // namespace

CMultiRecordItemCollection::CMultiRecordItemCollection() : CObjectHeap("MultiRecordItemCollection") {}

CMultiRecordItemCollection::~CMultiRecordItemCollection() { CMultiRecordItemCollection::reset(); }

int CMultiRecordItemCollection::newObject(CVelmoraSession* session, CServer* server, ISuperCollectionClient* client,
                                          CMultiRecordItemCollection** collection) {
  return handOutInitialized(new (std::nothrow) CMultiRecordItemCollection, session, server, CXString(kRecordsTable),
                            client, collection);
}

int CMultiRecordItemCollection::newObject(ISuperCollectionClient* client, CMultiRecordItemCollection** collection) {
  return newLocalTypedCollection(client, collection);
}

int CMultiRecordItemCollection::clone(int empty, CMultiRecordItemCollection** copy) {
  return cloneTypedCollection(this, empty, copy);
}

int CMultiRecordItemCollection::clone(int empty, CMultiItemCollection** copy) {
  CMultiRecordItemCollection* typed = nullptr;
  if (!clone(empty, &typed)) return 0;
  *copy = typed;
  return 1;
}

void CMultiRecordItemCollection::reset() {
  Guard guard(m_lock);
  if (guard.locked()) CMultiItemCollection::reset();
}

int CMultiRecordItemCollection::getItemByID(int catalogID, int itemID, CItem** item) {
  CRecordItem* record = nullptr;
  if (!getRecordItemByID(catalogID, itemID, &record)) return 0;
  *item = record;
  return 1;
}

int CMultiRecordItemCollection::getRecordItemCollection(int catalogID, CRecordItemCollection** collection) {
  return typedMemberCollection(this, catalogID, collection);
}

int CMultiRecordItemCollection::getRecordItemByID(int catalogID, int recordID, CRecordItem** item) {
  CInterfacePtr<CRecordItemCollection> records;
  return getRecordItemCollection(catalogID, &records) && records->getRecordItemByID(recordID, item);
}

int CMultiRecordItemCollection::save(const CXString& name, int setOption, unsigned flags, CCollectionSet** set) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<ISuperCollectionClient> client;
  CInterfacePtr<IPack> pack;
  if (!checkConsistency(&session, &client)) return 0;
  Guard guard(m_lock);
  return guard.locked() && succeeded(client->save(name, setOption, flags, &pack)) &&
         (!set || CCollectionSet::createCollectionSet(session, 0, pack, setOption, set));
}

int CMultiRecordItemCollection::load(const CXString& name) {
  CInterfacePtr<ISuperCollectionClient> client;
  if (!checkConsistency(nullptr, &client)) return 0;
  Guard guard(m_lock);
  return guard.locked() && succeeded(client->load(name));
}
