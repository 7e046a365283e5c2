// The item collection's record cache and item loading (CItemCollection.h):
// the cache entries, loading a record with the wanted fields, completing an
// item field by field and the ageing of the wanted fields.
//
// The cache holds record packs, not items: an item can go at any time while
// its record stays cached, and every load mounts a record of its own. The
// lock guards the cache and the counters; the components are called outside
// it, so two threads loading one item may both fetch it and the later entry
// stays, and a table event may drop an entry while a load fetches its
// record: that load then keeps its record out of the cache.

#include <new>

#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "ICollectionClient.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITableClient.h"
#include "catalogs/RecordWindow.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// How many updateWantedFields calls a field stays wanted without being used.
constexpr unsigned kWantedFieldLife = 50;
constexpr int kUnsavedItemID = -1;

// The short ID of a field of the layout.
int shortIDOf(CLayout* layout, const _GUID& field, u32* shortID) {
  CInterfacePtr<CFieldDefinition> definition;
  return layout->getFieldDefinition(field, &definition) && definition->getShortID(shortID);
}

}  // namespace

// ---- Cache entries

CRecordCacheEntry::~CRecordCacheEntry() = default;

int CRecordCacheEntry::newObject(IRecord* record, CRecordCacheEntry** entry) {
  auto* const made = new (std::nothrow) CRecordCacheEntry;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(record)) {
    made->Release();
    return 0;
  }
  *entry = made;
  return 1;
}

int CRecordCacheEntry::initialize(IRecord* record) {
  m_pack = nullptr;
  return succeeded(record->getIPack(&m_pack));
}

void CRecordCacheEntry::Release() {
  if (m_references.fetch_sub(1) == 1) delete this;
}

int CRecordCacheEntry::mountRecord(int id, IRecord** record) {
  CInterfacePtr<IRecord> made;
  if (!succeeded(createRecordInstance(&made)) || !succeeded(made->mountPack(m_pack)) || !succeeded(made->setID(id)))
    return 0;
  *record = made.detach();
  return 1;
}

int CRecordCacheEntry::setFieldIDs(const CStdSet<unsigned>& fields) {
  m_fieldIDs = fields;
  return 1;
}

// ---- Loading

template <class Item>
int CItemCollection::newItemOfRecord(int id, Item** item) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IRecord> record;
  CStdSet<_GUID> loaded;
  return prepareItemCreation(id, &record, &loaded) && getVelmoraSession(&session) &&
         Item::newObject(session, this, loaded, record, item);
}

template int CItemCollection::newItemOfRecord<CItem>(int id, CItem** item);
template int CItemCollection::newItemOfRecord<CRecordItem>(int id, CRecordItem** item);

int CItemCollection::getItemByID(int id, CItem** item) { return newItemOfRecord(id, item); }

int CItemCollection::collectWantedFields_locked(CLayout* layout, CRecordCacheEntry* entry, CStdSet<unsigned>* missing,
                                                CStdSet<_GUID>* loaded, CStdSet<unsigned>* wanted) {
  CStdMap<_GUID, unsigned>::CIterator it;
  m_wantedFields.iterator(&it);
  _GUID field = {};
  while (it.next(&field, nullptr)) {
    int defined = 0;
    u32 shortID = 0;
    if (!layout->hasFieldDefinition(field, &defined)) return 0;
    if (!defined) {
      if (!it.remove()) return 0;
      continue;
    }
    if (!shortIDOf(layout, field, &shortID) || !wanted->add(shortID)) return 0;
    if ((!entry || !entry->getFieldIDs().contains(shortID)) && !missing->add(shortID)) return 0;
    if (!loaded->add(field)) return 0;
  }
  return 1;
}

// Fetches what the cache lacks: the whole record without an entry, else the
// missing fields, merged into the cached record. `made` is the new entry,
// or null when the cached one had everything.
int CItemCollection::loadRecord(ICollectionClient* client, ITableClient* table, int id, CRecordCacheEntry* cached,
                                const CStdSet<unsigned>& missing, IRecord** record, CRecordCacheEntry** made) {
  CInterfacePtr<IRecord> loaded;
  *made = nullptr;
  if (!cached) {
    if (!succeeded(client->getRecordByID(id, missing, &loaded)) || !CRecordCacheEntry::newObject(loaded, made))
      return 0;
    (*made)->setFieldIDs(missing);
  } else {
    if (!cached->mountRecord(id, &loaded)) return 0;
    if (!missing.isEmpty()) {
      CInterfacePtr<IRecord> fields;
      CStdSet<unsigned> held(cached->getFieldIDs());
      if (!succeeded(table->getRecord(id, missing, &fields)) || !succeeded(loaded->merge(fields)) ||
          !held.addAll(missing) || !CRecordCacheEntry::newObject(loaded, made))
        return 0;
      (*made)->setFieldIDs(held);
    }
  }
  *record = loaded.detach();
  return 1;
}

int CItemCollection::prepareItemCreation(int id, IRecord** record, CStdSet<_GUID>* loaded) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<ICollectionClient> client;
  CInterfacePtr<ITableClient> table;
  if (!checkConsistency(nullptr, &layout, &client, &table)) return 0;
  loaded->clear();
  CRecordCacheEntry* cached = nullptr;
  CStdSet<unsigned> missing, wanted;
  tReadAhead plan;
  int collected = 0, windowed = 0;
  unsigned drops = 0;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    if (m_recordCacheEnabled) m_recordCache.get(id, &cached);
    drops = m_recordCacheDrops;
    collected = collectWantedFields_locked(layout, cached, &missing, loaded, &wanted);
    if (collected && (!cached || !missing.isEmpty())) {
      windowed = takeFromWindow_locked(id, wanted, &cached, &missing);
      if (!windowed) collected = planReadAhead_locked(id, wanted, &plan);
    }
  }
  if (collected && plan.fetchFirst) collected = planReadAheadInFetchedBlock(client, id, wanted, &plan);
  unsigned read = 0;
  if (collected && plan.due && readAhead(plan, wanted, drops, &read)) {
    Guard guard(m_lock);
    windowed = guard.locked() && takeFromWindow_locked(id, wanted, &cached, &missing);
  }
  CRecordCacheEntry* made = nullptr;
  CInterfacePtr<IRecord> result;
  const int loadedRecord = collected && loadRecord(client, table, id, cached, missing, &result, &made);
  int stored = loadedRecord;
  // A record taken from the window is cached as one loaded alone is.
  CRecordCacheEntry* const toCache = made ? made : windowed ? cached : nullptr;
  if (toCache) {
    Guard guard(m_lock);
    stored = stored && guard.locked() &&
             (!m_recordCacheEnabled || drops != m_recordCacheDrops || m_recordCache.put(id, toCache));
  }
  if (made) made->Release();
  if (cached) cached->Release();
  if (!stored) return 0;
  *record = result.detach();
  return 1;
}

void CItemCollection::uncacheRecord(int32 recordID) {
  Guard guard(m_lock);
  m_recordCache.remove(recordID);
  if (m_window) m_window->drop(recordID);
  ++m_recordCacheDrops;
}

// ---- Completing items and the wanted fields

int CItemCollection::completeItem(const _GUID& field, IRecord* record) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<ITableClient> table;
  int id = 0;
  u32 shortID = 0;
  if (!checkConsistency(&session, &layout, nullptr, &table) || !succeeded(record->getID(&id)) ||
      !shortIDOf(layout, field, &shortID))
    return 0;
  if (id == kUnsavedItemID) {
    if (!succeeded(record->setEntryUndefined(shortID))) return 0;
  } else {
    CStdSet<unsigned> one;
    CInterfacePtr<IRecord> fetched;
    if (!one.add(shortID) || !succeeded(table->getRecord(id, one, &fetched)) || !succeeded(record->merge(fetched)))
      return 0;
  }
  Guard guard(m_lock);
  return guard.locked() && m_wantedFields.put(field, kWantedFieldLife);
}

int CItemCollection::updateWantedFields(const CStdSet<_GUID>& used) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  CStdSet<_GUID>::CIterator usedFields;
  used.iterator(&usedFields);
  _GUID field = {};
  while (usedFields.next(&field)) {
    if (!m_wantedFields.put(field, kWantedFieldLife)) return 0;
  }
  CStdMap<_GUID, unsigned>::CIterator it;
  m_wantedFields.iterator(&it);
  unsigned counter = 0;
  while (it.next(nullptr, &counter)) {
    if (!(counter == 1 ? it.remove() : it.setValue(counter - 1))) return 0;
  }
  return 1;
}
