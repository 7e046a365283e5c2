// The catalog events of the in-process multi-catalog collection
// (SuperCollectionLocal.h): item changes that the member collections
// report are queued under the change-list lock alone, so that a thread
// that changes a catalog never waits for a search, a sort or a load of the
// list; they are applied one by one, in order of arrival, by whichever
// thread finds the state lock free, and announced after it is released.
// A member collection's new content replaces its catalog's items at once.

#include "CCthLockGuard.h"
#include "common/VelmoraComponentsErrors.h"
#include "multicatalog/IgnoredCollectionChanges.h"
#include "multicatalog/SuperCollectionLocal.h"

CCthLocalStorage<int> g_pIgnoreCollectionChanges(0);

namespace {

using tGuard = CCthLockGuard<CCthRecursiveLock>;

constexpr int kSortedByFields = 1;
constexpr int kFreeSorted = 2;

// `position` within a list of `count` items; -1 and beyond go to the end.
int clampedToEnd(int position, unsigned count) {
  return position < 0 || unsigned(position) > count ? int(count) : position;
}

}  // namespace

// ---- Queueing

int CSuperCollectionLocal::queueChange(const tChangeListEntry& change) {
  CCthLockGuard<CCthSimpleLock> changes(m_changesLock);
  if (!changes.locked()) return 0;
  if (!m_changes.add(change)) return uerNoError(kgdbErrOutOfMemory);
  return 1;
}

// The records are read before the change-list lock is taken: a provider
// may load them from the table, and no lock may be waited for while that
// one is held.
int CSuperCollectionLocal::itemAdded(int catalogID, int recordID, int index, CItemListenerRecordProvider* records) {
  if (g_pIgnoreCollectionChanges) return 1;
  tChangeListEntry change;
  change.kind = kChangeItemAdded;
  change.rebuilds = m_rebuilds;
  change.catalogID = catalogID;
  change.recordID = recordID;
  change.newIndex = index;
  if (!records || !records->getNewRecord(&change.newRecord) || !queueChange(change)) return 0;
  return applyChangeList();
}

int CSuperCollectionLocal::itemUpdated(int catalogID, int recordID, int oldIndex, int newIndex,
                                       CItemListenerRecordProvider* records, const CStdSet<_GUID>& changedFields) {
  if (g_pIgnoreCollectionChanges) return 1;
  tChangeListEntry change;
  change.kind = kChangeItemUpdated;
  change.rebuilds = m_rebuilds;
  change.catalogID = catalogID;
  change.recordID = recordID;
  change.oldIndex = oldIndex;
  change.newIndex = newIndex;
  change.changedFields = changedFields;
  if (!records || !records->getOldRecord(&change.oldRecord) || !records->getNewRecord(&change.newRecord) ||
      !queueChange(change)) {
    return 0;
  }
  return applyChangeList();
}

int CSuperCollectionLocal::itemDeleted(int catalogID, int recordID, int index, CItemListenerRecordProvider* records) {
  if (g_pIgnoreCollectionChanges) return 1;
  tChangeListEntry change;
  change.kind = kChangeItemDeleted;
  change.rebuilds = m_rebuilds;
  change.catalogID = catalogID;
  change.recordID = recordID;
  change.oldIndex = index;
  if (!records || !records->getOldRecord(&change.oldRecord) || !queueChange(change)) return 0;
  return applyChangeList();
}

int CSuperCollectionLocal::doIdle(int* busy) {
  if (busy) *busy = 0;
  applyChangeList();
  return 1;
}

// The catalog's changes queued so far happened before its collection is
// read next: what it holds then takes them over, while applying them after
// it could bring back records that it no longer holds.
int CSuperCollectionLocal::dropQueuedChangesOf(int catalogID) {
  CCthLockGuard<CCthSimpleLock> changes(m_changesLock);
  return changes.locked() && m_changes.removeAll(
                                 [](void* context, const tChangeListEntry& change) {
                                   return change.catalogID == *static_cast<int*>(context);
                                 },
                                 &catalogID);
}

// ---- Applying

int CSuperCollectionLocal::takeOldestChange(tChangeListEntry* change, int* more) {
  CCthLockGuard<CCthSimpleLock> changes(m_changesLock);
  if (!changes.locked() || !m_changes.remove(0, change)) return 0;
  *more = !m_changes.isEmpty();
  return 1;
}

int CSuperCollectionLocal::applyChangeList() {
  int more = 1;
  while (more) {
    // Whoever holds the state lock meanwhile leaves the entries queued for
    // the next event or idle call.
    if (!m_stateLock.tryLock()) return 1;
    tChangeListEntry change;
    if (!takeOldestChange(&change, &more)) {
      m_stateLock.unlock();
      return 1;
    }
    // Entries of a catalog that left before they came up would put items
    // of a non-member into the list; a closing list applies none.
    int announce = !m_closing && m_catalogs.contains(change.catalogID);
    int applied = 1;
    if (announce && change.rebuilds == m_rebuilds) {
      applied = applyChange_locked(change);
    } else if (announce) {
      // The rebuild read the member after this change and any later one:
      // applying it again could bring back a record deleted since.
      announce = settledPlace(change);
    }
    m_stateLock.unlock();
    if (!applied) return 0;
    if (announce) announceChange(change);
  }
  return 1;
}

int CSuperCollectionLocal::applyChange_locked(tChangeListEntry& change) {
  const int32 catalogID = change.catalogID, recordID = change.recordID;
  switch (change.kind) {
    case kChangeItemAdded:
      return (!m_sorter || m_sorter->itemAdded(catalogID, recordID, change.newRecord)) &&
             itemAddedInternal(catalogID, recordID, change.newIndex, &change.newIndex);
    case kChangeItemUpdated: {
      int reposition = 1;
      if (m_sorter && !m_sorter->itemUpdated(catalogID, recordID, change.oldRecord, change.newRecord,
                                             change.changedFields, &reposition)) {
        return 0;
      }
      if (reposition) {
        return itemUpdatedInternal(catalogID, recordID, change.oldIndex, change.newIndex, &change.oldIndex,
                                   &change.newIndex);
      }
      // The item keeps its place, which is what is announced: the member
      // collection's positions mean nothing in this list, and listeners
      // that see two positions differ drop what they cached of it.
      tGuard items(m_itemsLock);
      if (!items.locked()) return 0;
      change.oldIndex = change.newIndex = positionOf({catalogID, recordID}, change.oldIndex);
      return 1;
    }
    case kChangeItemDeleted:
      return (!m_sorter || m_sorter->itemDeleted(catalogID, recordID, change.oldRecord)) &&
             itemDeletedInternal(catalogID, recordID, change.oldIndex, &change.oldIndex);
  }
  return 0;
}

int CSuperCollectionLocal::settledPlace(tChangeListEntry& change) {
  tGuard items(m_itemsLock);
  if (!items.locked() || change.kind == kChangeItemDeleted) return 0;
  change.oldIndex = change.newIndex = positionOf({change.catalogID, change.recordID}, -1);
  return change.newIndex >= 0;
}

void CSuperCollectionLocal::announceChange(const tChangeListEntry& change) {
  switch (change.kind) {
    case kChangeItemAdded:
      notifyCollectionItemAdded(change.catalogID, change.recordID, change.newIndex);
      break;
    case kChangeItemUpdated:
      notifyCollectionItemUpdated(change.catalogID, change.recordID, change.oldIndex, change.newIndex, 0,
                                  change.changedFields);
      break;
    case kChangeItemDeleted:
      // A record the list did not hold is no news.
      if (change.oldIndex != -1) notifyCollectionItemDeleted(change.catalogID, change.recordID, change.oldIndex);
      break;
  }
}

// ---- The list's side

int CSuperCollectionLocal::positionOf(const tItemIdentifier& item, int hint) {
  tItemIdentifier at{};
  if (hint >= 0 && m_items.get(unsigned(hint), &at) && at == item) return hint;
  int found = -1;
  return m_items.indexOf(item, &found) ? found : -1;
}

int CSuperCollectionLocal::itemAddedInternal(int catalogID, int recordID, int index, int* newIndex) {
  const tItemIdentifier item{catalogID, recordID};
  tGuard state(m_stateLock);
  tGuard items(m_itemsLock);
  if (!state.locked() || !items.locked()) return 0;
  // A second report of the same item inserts nothing.
  const int present = positionOf(item, -1);
  if (present >= 0) {
    *newIndex = present;
    return 1;
  }
  int position = 0;
  if (m_catalogs.size() != 1) {
    if (!findInsertPosition_locked(item, &position)) return 0;
    position = clampedToEnd(position, m_items.size());
  } else if (m_sortMode == kFreeSorted) {
    position = int(m_items.size());
  } else {
    position = index < 0 ? 0 : clampedToEnd(index, m_items.size());
  }
  if (!m_items.add(unsigned(position), item)) return uerNoError(kgdbErrOutOfMemory);
  *newIndex = position;
  return 1;
}

int CSuperCollectionLocal::itemUpdatedInternal(int catalogID, int recordID, int oldIndex, int newIndex,
                                               int* foundOldIndex, int* foundNewIndex) {
  const tItemIdentifier item{catalogID, recordID};
  tGuard state(m_stateLock);
  tGuard items(m_itemsLock);
  if (!state.locked() || !items.locked()) return 0;
  const int from = positionOf(item, oldIndex);
  if (from < 0 || !m_items.remove(unsigned(from), nullptr)) return 0;
  int to = from;
  if (m_sortMode == kSortedByFields) {
    if (m_catalogs.size() == 1) {
      to = newIndex;
    } else if (!findInsertPosition_locked(item, &to)) {
      // The item goes back where it was: the list loses nothing.
      m_items.add(unsigned(from), item);
      return 0;
    }
  }
  to = clampedToEnd(to, m_items.size());
  if (!m_items.add(unsigned(to), item)) return uerNoError(kgdbErrOutOfMemory);
  *foundOldIndex = from;
  *foundNewIndex = to;
  return 1;
}

int CSuperCollectionLocal::itemDeletedInternal(int catalogID, int recordID, int index, int* foundIndex) {
  tGuard items(m_itemsLock);
  if (!items.locked()) return 0;
  *foundIndex = positionOf({catalogID, recordID}, index);
  return *foundIndex < 0 || m_items.remove(unsigned(*foundIndex), nullptr);
}

// ---- New content of a member

int CSuperCollectionLocal::collectionContentChanged(int catalogID) {
  // The thread's own search rebuilds the list from every member.
  if (g_pIgnoreCollectionChanges) return 1;
  tGuard state(m_stateLock);
  if (!state.locked()) return 0;
  CCollectionEntry entry;
  if (!m_catalogs.get(catalogID, &entry) || !dropQueuedChangesOf(catalogID)) return 0;
  removeItemsOf(catalogID);
  unsigned added = 0, count = 0;
  if (!appendItemsOf(catalogID, entry.collection(), 0, &added) || !countItems(&count)) return 0;
  state.unlock();
  notifyCollectionContentChanged(count);
  return 1;
}
