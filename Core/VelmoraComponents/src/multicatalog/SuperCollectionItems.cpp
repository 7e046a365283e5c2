// The item operations of the in-process multi-catalog collection
// (SuperCollectionLocal.h): reading the list, moving an item by hand,
// adding and removing items one by one and in batches, and copying the
// list of another collection. Items are added and removed through their
// catalog's collection, so that the members and the list stay in step: a
// single item reaches the list through the event that its collection
// sends on this thread (SuperCollectionChanges.cpp), while a batch drops
// those events and changes the list itself, announcing it once.

#include <vector>

#include "CCthLockGuard.h"
#include "IProgress.h"
#include "ModuleIdentity.h"
#include "multicatalog/SuperCollectionLocal.h"

namespace {

using tItemsLockGuard = CCthLockGuard<CCthRecursiveLock>;

constexpr int kItemsSortedByFields = 1;
// The text that a batch's progress starts with.
constexpr unsigned kAddingItemsResource = 105;
// Every item of a source list.
constexpr unsigned kAllOfTheSource = 0x7FFFFFFF;

// The record IDs of the catalog's identifiers in `items`, in their order.
std::vector<int32> recordIDsOfCatalog(const CStdVector<tItemIdentifier>& items, int catalogID) {
  std::vector<int32> ids;
  for (unsigned i = 0; i < items.size(); ++i) {
    tItemIdentifier item{};
    if (items.get(i, &item) && item.catalogID == catalogID) ids.push_back(item.recordID);
  }
  return ids;
}

}  // namespace

// ---- Reading

int CSuperCollectionLocal::countItems(unsigned int* count) {
  tItemsLockGuard items(m_itemsLock);
  if (!items.locked()) return 0;
  *count = m_items.size();
  return 1;
}

int CSuperCollectionLocal::getItemIdentifiers(unsigned int start, unsigned int count,
                                              CStdVector<tItemIdentifier>* identifiers) {
  tItemsLockGuard items(m_itemsLock);
  if (!items.locked() || !identifiers->clear()) return 0;
  const unsigned first = start < m_items.size() ? start : m_items.size();
  const unsigned n = count < m_items.size() - first ? count : m_items.size() - first;
  return identifiers->addAll(m_items, first, n);
}

int CSuperCollectionLocal::getItemIndex(int catalogID, int recordID) {
  tItemsLockGuard items(m_itemsLock);
  int index = -1;
  return items.locked() && m_items.indexOf({catalogID, recordID}, &index) ? index : -1;
}

int CSuperCollectionLocal::getItemIndex_deprecatedIn8(int catalogID, int recordID, int* index) {
  *index = getItemIndex(catalogID, recordID);
  return 1;
}

// ---- Moving

int CSuperCollectionLocal::moveItem(unsigned int from, unsigned int to) {
  tItemIdentifier item{};
  unsigned insertAt = 0, removeAt = 0;
  {
    tItemsLockGuard items(m_itemsLock);
    if (!items.locked() || from >= m_items.size() || to >= m_items.size() || !m_items.get(from, &item)) return 0;
    // The copy goes in first, so the positions announced are those of the
    // list holding both.
    insertAt = from < to ? to + 1 : to;
    removeAt = insertAt < from ? from + 1 : from;
    if (!m_items.add(insertAt, item)) return uerNoError(kgdbErrOutOfMemory);
    m_items.remove(removeAt, nullptr);
  }
  // An order set by hand is no sorting by fields.
  if (!setFreesorted()) return 0;
  notifyCollectionItemUpdated(item.catalogID, item.recordID, int(removeAt), int(insertAt), 1, CStdSet<_GUID>());
  return 1;
}

// ---- Single items

int CSuperCollectionLocal::addItem(int catalogID, int recordID, unsigned int* index) {
  CCthLockGuard<CCthRecursiveLock> state(m_stateLock);
  if (!state.locked()) return 0;
  CCollectionEntry entry;
  if (!m_catalogs.get(catalogID, &entry)) return uerNoError(kgdbErrInvalidArgument);
  // The collection reports a record that it held before as added, at the
  // place of its ID among the collection's IDs rather than in any order.
  int32 held = 0, collectionIndex = -1, added = 0;
  if (!succeeded(entry.collection()->hasRecord(recordID, &held)) ||
      !succeeded(entry.collection()->addRecordByID(recordID, &collectionIndex, &added))) {
    return 0;
  }
  if (index && added && !held) {
    *index = m_catalogs.size() == 1 ? unsigned(collectionIndex) : unsigned(getItemIndex(catalogID, recordID));
  }
  return 1;
}

int CSuperCollectionLocal::removeItem(int catalogID, int recordID, int* index) {
  if (!index) return uerNoError(kgdbErrInvalidArgument);
  CCollectionEntry entry;
  {
    CCthLockGuard<CCthRecursiveLock> state(m_stateLock);
    if (!state.locked() || !m_catalogs.get(catalogID, &entry)) return 0;
    *index = getItemIndex(catalogID, recordID);
  }
  int32 removed = 0;
  return succeeded(entry.collection()->removeRecordsByID(&recordID, 1, &removed));
}

// ---- Batches

int CSuperCollectionLocal::dropListedOrForeign(CStdVector<tItemIdentifier>& items) {
  CStdSet<tItemIdentifier> taken;
  for (unsigned i = 0; i < m_items.size(); ++i) {
    tItemIdentifier item{};
    if (!m_items.get(i, &item) || !taken.add(item)) return uerNoError(kgdbErrOutOfMemory);
  }
  struct tContext {
    CStdSet<tItemIdentifier>* taken;
    CStdIndexedMap<int32, CCollectionEntry>* catalogs;
    int failed;
  } context{&taken, &m_catalogs, 0};
  // A repeat in the batch is taken by its first occurrence.
  items.removeAll(
      [](void* c, const tItemIdentifier& item) {
        auto* const context = static_cast<tContext*>(c);
        if (context->taken->contains(item) || !context->catalogs->contains(item.catalogID)) return true;
        context->failed = context->failed || !context->taken->add(item);
        return false;
      },
      &context);
  return !context.failed || uerNoError(kgdbErrOutOfMemory);
}

int CSuperCollectionLocal::dropMissing(CStdVector<tItemIdentifier>& items, int catalogID, ICollection* collection) {
  struct tContext {
    int catalogID;
    ICollection* collection;
  } context{catalogID, collection};
  return items.removeAll(
      [](void* c, const tItemIdentifier& item) {
        auto* const context = static_cast<tContext*>(c);
        if (item.catalogID != context->catalogID) return false;
        int32 has = 0;
        const CuerSilentScope silent;
        return !succeeded(context->collection->hasRecord(item.recordID, &has)) || !has;
      },
      &context);
}

int CSuperCollectionLocal::addToMember_locked(int catalogID, ICollection* collection, tAddWay way,
                                              CStdVector<tItemIdentifier>& items, IProgress* progress) {
  std::vector<int32> ids = recordIDsOfCatalog(items, catalogID);
  if (way == kAddSingleSorted && !succeeded(collection->setSorting(m_sortFields))) return 0;
  int32 added = 0;
  if (!succeeded(collection->addRecordsByID(ids.data(), int32(ids.size()), &added, progress))) return 0;
  if (way != kAddAppending) {
    unsigned appended = 0;
    return appendItemsOf(catalogID, collection, 0, &appended);
  }
  return added == int32(ids.size()) || dropMissing(items, catalogID, collection);
}

int CSuperCollectionLocal::skipMember_locked(int catalogID, ICollection* collection, tAddWay way,
                                             CStdVector<tItemIdentifier>& items) {
  unsigned appended = 0;
  return items.removeAll(
             [](void* context, const tItemIdentifier& item) { return item.catalogID == *static_cast<int*>(context); },
             &catalogID) &&
         (way == kAddAppending || appendItemsOf(catalogID, collection, 0, &appended));
}

int CSuperCollectionLocal::addItems_locked(CStdVector<tItemIdentifier>& items, IProgress* progress, int* changed,
                                           int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
  tAddWay way = kAddAppending;
  {
    tItemsLockGuard list(m_itemsLock);
    if (!list.locked() || !dropListedOrForeign(items)) return 0;
    if (m_sortMode == kItemsSortedByFields) {
      way = m_catalogs.size() == 1 ? kAddSingleSorted : kAddMultiSorted;
      // The list is read anew from the members, which hold every change
      // queued until now.
      ++m_rebuilds;
      if (!m_items.clear()) return 0;
    }
  }
  int canceled = 0;
  if (!eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
        // The members report their progress but stop for nobody: a
        // cancellation takes effect between them.
        int asked = 0;
        canceled = canceled || (progress && succeeded(progress->getCanceled(&asked)) && asked);
        return canceled ? skipMember_locked(catalogID, entry.collection(), way, items)
                        : addToMember_locked(catalogID, entry.collection(), way, items, progress);
      })) {
    return 0;
  }
  if (way == kAddMultiSorted) return updateSorting_locked(0, changed, mode, direction, fields);
  if (way == kAddAppending) {
    tItemsLockGuard list(m_itemsLock);
    return list.locked() && m_items.addAll(items);
  }
  return 1;
}

int CSuperCollectionLocal::addItems(CStdVector<tItemIdentifier>& items, IProgress* progress) {
  if (progress) {
    CXString text;
    text.loadRsrc(getModuleRsrcFile(), kAddingItemsResource, getModuleDefaultLanguage());
    if (!succeeded(progress->init(text, 0, 1)) || !succeeded(progress->setMaxValue(items.size()))) return 0;
  }
  return changeAsBatch([&](int* changed, int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
    return addItems_locked(items, progress, changed, mode, direction, fields);
  });
}

int CSuperCollectionLocal::removeListed(const CStdVector<tItemIdentifier>& items) {
  CStdSet<tItemIdentifier> leaving;
  for (unsigned i = 0; i < items.size(); ++i) {
    tItemIdentifier item{};
    if (!items.get(i, &item) || !leaving.add(item)) return uerNoError(kgdbErrOutOfMemory);
  }
  tItemsLockGuard list(m_itemsLock);
  if (!list.locked()) return 0;
  m_items.removeAll(
      [](void* context, const tItemIdentifier& item) {
        return static_cast<CStdSet<tItemIdentifier>*>(context)->contains(item) != 0;
      },
      &leaving);
  return 1;
}

int CSuperCollectionLocal::removeItems(const CStdVector<tItemIdentifier>& items) {
  return changeAsBatch([&](int* changed, int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
    return eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
             std::vector<int32> ids = recordIDsOfCatalog(items, catalogID);
             return succeeded(entry.collection()->removeRecordsByID(ids.data(), int32(ids.size()), nullptr));
           }) &&
           removeListed(items) && updateSorting_locked(0, changed, mode, direction, fields);
  });
}

// ---- Copying another list

int CSuperCollectionLocal::cloneItemIDs(ISuperCollection* source) {
  if (!source) return uerNoError(kgdbErrInvalidArgument);
  // Read before this list's lock is taken: two lists cloning each other
  // take no two item-list locks at once, and a list cloning itself keeps
  // its items.
  CStdVector<tItemIdentifier> copied;
  if (!succeeded(source->getItemIdentifiers(0, kAllOfTheSource, &copied))) return 0;
  unsigned count = 0;
  {
    tItemsLockGuard items(m_itemsLock);
    if (!items.locked() || !m_items.clear() || !m_items.addAll(copied)) return 0;
    count = m_items.size();
  }
  notifyCollectionContentChanged(count);
  return 1;
}
