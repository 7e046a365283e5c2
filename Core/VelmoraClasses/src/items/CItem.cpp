// The item object (CItem.h): creation over a loaded record, identity, the
// members and the lifecycle.

#include "CItem.h"

#include <cstdint>
#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "session/HeldReference.h"
#include "IRecord.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Builds an item over a record and keeps its identity, lifecycle and links to session and
// collection. Creation runs from newObject through initialized to initialize, and a failed
// initialize releases the half-built item. A saved item keeps the record as its loaded values; an
// unsaved one given fields takes it as pending changes over a fresh record. The item's recursive
// lock guards these members, and reset gives the two counted references back after leaving it.
typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int32 kUnsavedItemID = -1;

// Keeps the low 32 bits of the address. Two objects may share them where pointers are wider, so
// this serves hashing, not equality.
u32 identityOf(const void* object) { return u32(reinterpret_cast<uintptr_t>(object)); }

}  // namespace

CItem::CItem() : CObjectHeap("Item") {}

CItem::CItem(const char* heapType) : CObjectHeap(heapType) {}

// Named in full since no derived override can run by now: a derived class must clear its own
// members in its own destructor.
CItem::~CItem() { CItem::reset(); }

int CItem::newObject(CVelmoraSession* session, CItemCollection* collection, const CStdSet<_GUID>& fields,
                     IRecord* record, CItem** item) {
  return handOutInitialized(new (std::nothrow) CItem, session, collection, fields, record, item);
}

int CItem::initialized(CItem* made, CVelmoraSession* session, CItemCollection* collection,
                       const CStdSet<_GUID>& fields, IRecord* record) {
  if (!made) return uerNoError(kOutOfMemory);
  if (made->initialize(session, collection, fields, record)) return 1;
  made->Release();
  return 0;
}

// The item is not shared yet; the lock is taken for the helpers that expect
// it.
int CItem::initialize(CVelmoraSession* session, CItemCollection* collection, const CStdSet<_GUID>& fields,
                      IRecord* record) {
  if (!session || !collection || !record) return uerNoError(kMissingMember);
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  // Each AddRef is followed at once by storing the member, so if a later step fails, reset finds
  // exactly the references it has to give back.
  session->AddRef();
  m_session = session;
  collection->AddRef();
  m_parent = collection;
  m_loaded = record;
  if (!m_loadedFields.addAll(fields)) return 0;
  CInterfacePtr<CCatalog> catalog;
  int catalogID = -1;
  int itemID = -1;
  if (!collection->getCatalog(&catalog) || !catalog->getID(&catalogID) || !succeeded(record->getID(&itemID)))
    return 0;
  m_catalogID = catalogID;
  m_itemID = itemID;
  // Item 57 is finished here whatever its fields; item -1 with an empty set is too. Item -1 with
  // three fields goes on to have those three marked as modified.
  return m_itemID != kUnsavedItemID || fields.isEmpty() || takeGivenValuesAsPending_locked(collection, fields, record);
}

int CItem::takeGivenValuesAsPending_locked(CItemCollection* collection, const CStdSet<_GUID>& fields,
                                           IRecord* record) {
  m_pending = record;
  // Cleared first, so that the new record is written into an empty pointer.
  m_loaded = nullptr;
  CInterfacePtr<CLayout> layout;
  if (!succeeded(createRecordInstance(&m_loaded)) || !collection->getLayout(&layout)) return 0;
  CStdSet<_GUID>::CIterator it;
  fields.iterator(&it);
  _GUID field = {};
  while (it.next(&field)) {
    CInterfacePtr<CFieldDefinition> definition;
    u32 shortID = 0;
    // The modified fields are keyed by the layout's short ID. One field the layout cannot resolve
    // fails the whole creation.
    if (!layout->getFieldDefinition(field, &definition) || !definition->getShortID(&shortID) ||
        !m_modifiedFields.put(shortID, field))
      return 0;
  }
  return 1;
}

// ---- Lifecycle

void CItem::reset() {
  CVelmoraSession* session = nullptr;
  CItemCollection* parent = nullptr;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return;
    session = m_session;
    // Nulling the members makes a second reset release nothing.
    m_session = nullptr;
    parent = m_parent;
    m_parent = nullptr;
    if (parent) {
      // Clearing must go on whatever the collection answers, so its errors are silenced and its
      // result is dropped. The call has to precede the clear of m_usedFields, which it still
      // reads.
      CuerSilentScope silent;
      parent->updateWantedFields(m_usedFields);
    }
    m_modifiedFields.clear();
    m_loadedFields.clear();
    m_usedFields.clear();
  }
  // Released outside the lock, since a last release can run code that takes other locks.
  if (session) session->Release();
  if (parent) parent->Release();
}

// ---- Identity and members

int CItem::getID(int* catalogID, int* itemID) {
  Guard guard(m_lock);
  if (catalogID) *catalogID = m_catalogID;
  if (itemID) *itemID = m_itemID;
  return 1;
}

u32 CItem::hashCode() {
  Guard guard(m_lock);
  // Built from the two values equals compares, so equal items hash alike. A parent identity of 100
  // and item 3 give 13 + 1700 + 51 = 1764; larger sums wrap.
  return 13u + 17u * identityOf(m_parent) + 17u * u32(m_itemID);
}

int CItem::equals(CItem* other) {
  if (!other) return 0;
  if (other == this) return 1;
  CItemCollection* parent = nullptr;
  int32 itemID = 0;
  {
    // The two locks are held in turn, not together, so threads comparing a with b and b with a
    // cannot deadlock. The parent is copied without a reference because just its address is
    // compared.
    Guard guard(other->m_lock);
    parent = other->m_parent;
    itemID = other->m_itemID;
  }
  Guard guard(m_lock);
  return parent == m_parent && itemID == m_itemID ? 1 : 0;
}

int CItem::checkConsistency(CVelmoraSession** session, CItemCollection** collection) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  return handOutMember(m_session, session) && handOutMember(m_parent, collection) ? 1 : uerNoError(kMissingMember);
}

int CItem::getParent(CItemCollection** collection) { return checkConsistency(nullptr, collection); }

int CItem::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session, nullptr); }

