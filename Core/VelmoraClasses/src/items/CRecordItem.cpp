// The record item (CItem.h): an asset record with the record collection it
// came from, whose categories field reads and writes as a categories value
// over the catalog's all-categories collection.

#include <new>

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "comsComponentsFactory.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "session/HeldReference.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

}  // namespace

// "Record" is the heap type that the library's stop order names.
CRecordItem::CRecordItem() : CObjectHeap("Record"), CItem("Record") {}

CRecordItem::~CRecordItem() { CRecordItem::reset(); }

int CRecordItem::newObject(CVelmoraSession* session, CItemCollection* collection, const CStdSet<_GUID>& fields,
                           IRecord* record, CRecordItem** item) {
  auto* const records = dynamic_cast<CRecordItemCollection*>(collection);
  if (!records) return uerNoError(kMissingMember);
  auto* const made = new (std::nothrow) CRecordItem;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(session, records, fields, record)) {
    made->Release();
    return 0;
  }
  *item = made;
  return 1;
}

int CRecordItem::initialize(CVelmoraSession* session, CRecordItemCollection* collection, const CStdSet<_GUID>& fields,
                            IRecord* record) {
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    m_recordCollection = collection;
  }
  return CItem::initialize(session, collection, fields, record);
}

// The record collection goes with the generic members, so that the
// library's stop, which resets items, leaves no collection held. Like the
// generic members it is released outside the item's lock.
void CRecordItem::reset() {
  CItem::reset();
  CRecordItemCollection* collection = nullptr;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return;
    collection = m_recordCollection.detach();
  }
  if (collection) collection->Release();
}

int CRecordItem::checkConsistency(CVelmoraSession** session, CRecordItemCollection** collection) {
  Guard guard(m_lock);
  if (!guard.locked() || (session && !CItem::checkConsistency(session, nullptr))) return 0;
  if (handOutMember(static_cast<CRecordItemCollection*>(m_recordCollection), collection)) return 1;
  if (session) (*session)->Release();
  return uerNoError(kMissingMember);
}

int CRecordItem::getParent(CRecordItemCollection** collection) { return checkConsistency(nullptr, collection); }

int CRecordItem::clone(CRecordItem** copy) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CRecordItemCollection> collection;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<CRecordItem> made;
  if (!checkConsistency(&session, &collection) || !succeeded(createRecordInstance(&record)) ||
      !newObject(session, collection, CStdSet<_GUID>(), record, &made) || !fillClone(made))
    return 0;
  *copy = made.detach();
  return 1;
}

// The value is made after the item's lock is released: it calls into the
// category collection, whose lock comes after the value's.
int CRecordItem::getCategoriesValue(CCategoriesFieldValue** value) {
  CInterfacePtr<CRecordItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CStdArray<int> ids;
  if (!checkConsistency(nullptr, &collection)) return 0;
  {
    Guard guard(m_lock);
    if (!guard.locked() || !collection->getCatalog(&catalog) ||
        !catalog->getAllCategoriesItemCollection(&categories) || !getCategoryIDs_locked(&ids))
      return 0;
  }
  return CCategoriesFieldValue::newObject(categories, ids, value);
}

int CRecordItem::setCategoriesValue(CCategoriesFieldValue* value) {
  CStdArray<int> ids;
  if (!value->getCoreValue(&ids)) return 0;
  Guard guard(m_lock);
  return guard.locked() && setCategoryIDs_locked(ids);
}

int CRecordItem::getStringValue(const _GUID& field, CXString* value) {
  if (field != g_fidCategories) return CItem::getStringValue(field, value);
  CInterfacePtr<CCategoriesFieldValue> categories;
  return getCategoriesValue(&categories) && categories->getDisplayString(value);
}
