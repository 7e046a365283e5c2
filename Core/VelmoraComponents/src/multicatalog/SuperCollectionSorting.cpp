// The sorting of the in-process multi-catalog collection
// (SuperCollectionLocal.h): the sort state, its four setters, the re-sort
// after the list changed and the place of an arriving item. A list of one
// catalog is copied from that catalog's own sorted collection; a list of
// several is sorted by the engine's multi-catalog sorter, which puts items
// without a value after those with one in both directions and breaks ties
// by catalog, then record.

#include <vector>

#include "CCthLockGuard.h"
#include "ITable.h"
#include "multicatalog/SuperCollectionLocal.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

using tGuard = CCthLockGuard<CCthRecursiveLock>;

constexpr int kSortedByFields = 1;
constexpr int kFreeSorted = 2;
// A list of this table also has each catalog's own collection sorted when it spans several
// catalogs; see sortByFields_locked.
constexpr const char* kCategoriesTable = "Categories";
// The indexing flag of a field with a sort index.
constexpr unsigned kSortIndexFlag = 1;

// Directions other than 0 count as 1, so the result is always 0 or 1.
int flipped(int direction) { return direction == 0 ? 1 : 0; }

}  // namespace

// Sets the wanted and the effective mode together. updateSorting_locked may lower m_sortMode
// alone, and the wanted mode is what lets it sort again later.
void CSuperCollectionLocal::setModes(int mode) {
  m_requestedMode = mode;
  m_sortMode = mode;
}

int CSuperCollectionLocal::reverseItems(unsigned start, unsigned count) {
  tGuard items(m_itemsLock);
  return items.locked() && m_items.reverse(start, count);
}

// ---- Reading the state

int CSuperCollectionLocal::getSorting(int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
  // Mode, direction and fields are copied under one hold of the lock, so they belong together. The
  // direction is that of the free order even when the list is sorted by fields; the fields carry
  // their own.
  tGuard state(m_stateLock);
  if (!state.locked()) return 0;
  if (mode) *mode = m_sortMode;
  if (direction) *direction = m_freeDirection;
  return !fields || (fields->clear() && fields->addAll(m_sortFields));
}

int CSuperCollectionLocal::getSorting(int* mode, _GUID* field, int* direction) {
  tGuard state(m_stateLock);
  if (!state.locked()) return 0;
  if (mode) *mode = m_sortMode;
  // In free order there is no sort field, so *field is left as the caller set it. Sorted by
  // fields, the direction is that of the first field, unlike in the overload above.
  if (m_sortMode != kSortedByFields) {
    if (direction) *direction = m_freeDirection;
    return 1;
  }
  tSortFieldDescriptor first{};
  if (!m_sortFields.get(0, &first)) return 0;
  if (field) *field = first.field;
  if (direction) *direction = first.direction;
  return 1;
}

// ---- Sorting the list

int CSuperCollectionLocal::sortCatalogCollections_locked(const CStdVector<tSortFieldDescriptor>& fields) {
  return eachCatalog([&](int32, CCollectionEntry& entry) { return succeeded(entry.collection()->setSorting(fields)); });
}

int CSuperCollectionLocal::sortByFields_locked(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress) {
  // With one catalog the catalog sorts and this list copies its record IDs in order; the
  // multi-catalog sorter is not used.
  if (m_catalogs.size() == 1) {
    int32 catalogID = 0;
    CCollectionEntry entry;
    CStdIndexedMap<int32, CCollectionEntry>::CIterator it;
    m_catalogs.iterator(&it);
    int32 count = 0;
    std::vector<int32> ids;
    // The IDs are fetched before the item lock is taken, so a failure here leaves the list
    // untouched and readers do not wait for the catalog's sort.
    if (!it.next(&catalogID, &entry) || !succeeded(entry.collection()->setSorting(fields)) ||
        !succeeded(entry.collection()->getCount(&count)) || !recordIDsOf(entry.collection(), count, &ids)) {
      return 0;
    }
    tGuard items(m_itemsLock);
    // Clearing and refilling happen under one hold of the lock, so another thread that takes it
    // never sees a half-filled list.
    if (!items.locked() || !m_items.clear() || !m_items.ensureCapacity(unsigned(ids.size()))) return 0;
    for (const int32 recordID : ids) {
      if (!m_items.add({catalogID, recordID})) return 0;
    }
    return 1;
  }
  int result = 1;
  if (m_tableName.equals(CXString(kCategoriesTable), kStringCompareExact))
    result = sortCatalogCollections_locked(fields);
  // Without a sorter the items keep their order, and the result is that of the catalogs' own
  // sorting, or 1 if none was needed.
  if (!m_sorter) return result;
  return sortAcrossCatalogs_locked(fields, progress, result);
}

// Sorts the list across catalogs and cleans up after a failure. `ready` is the result of the steps
// before: with 0 no sort is tried, but the clean-up and logging below still run.
int CSuperCollectionLocal::sortAcrossCatalogs_locked(const CStdVector<tSortFieldDescriptor>& fields,
                                                     IProgress* progress, int ready) {
  int result = ready;
  const double start = oiuCurrentPreciseTime();
  unsigned count = 0;
  countItems(&count);
  if (progress && result) {
    // The scale is one and a half times the item count, so 1000 items give a maximum of 1500. The
    // product is formed in 64 bits because three times a large 32-bit count would overflow.
    result = succeeded(progress->init(CXString(), 1, 1)) && succeeded(progress->setString(CXString())) &&
             succeeded(progress->setMaxValue(u64(count) * 3 / 2));
  }
  double deadline = 0;
  // Remembered now because `result` changes below: the sorter's fields need restoring only if it
  // was asked to take new ones.
  const int sorterTakesFields = result;
  m_sorter->setSortTimeLimit(&deadline);
  if (result) {
    result = m_sorter->setSorting(fields, progress);
    tGuard items(m_itemsLock);
    // The item lock is held for the whole sort, since the sorter reorders m_items in place.
    result = result && items.locked() && m_sorter->sort(m_items, progress);
  }
  // The sorter was given the address of a local variable, so it has to be withdrawn on every path
  // before this method returns.
  m_sorter->setSortTimeLimit(nullptr);
  if (result) return 1;
  if (sorterTakesFields) restoreSorterFields_locked();
  CStdSet<CXString> names;
  eachCatalog([&](int32, CCollectionEntry& entry) {
    CXString name;
    return succeeded(entry.database()->getName(&name)) && names.add(name);
  });
  countItems(&count);
  m_sorter->logSortTimeLimit(start, names, count, fields);
  return 0;
}

void CSuperCollectionLocal::restoreSorterFields_locked() {
  // The sort's own failure stays the thread's error.
  const CuerSilentScope silent;
  // Sorting no items prepares the field sorters taken back, as a sort does:
  // an arriving item needs the ordinals of the values around its own.
  CStdVector<tItemIdentifier> none;
  // m_sortFields still holds the fields of the last successful sort, because callers store new
  // ones only afterwards. In free order, or if the old fields cannot be taken back, the sorter is
  // reset.
  if (m_sortMode != kSortedByFields || !m_sorter->setSorting(m_sortFields, nullptr) || !m_sorter->sort(none, nullptr))
    m_sorter->resetSorting();
}

// ---- The setters

int CSuperCollectionLocal::applySorting_locked(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress) {
  CStdVector<tSortFieldDescriptor> copy;
  // The copy protects against a caller that passes m_sortFields itself, which is cleared here
  // before it is refilled. Fields and mode change only once the sort has succeeded, so a failed
  // sort keeps the old state.
  if (!copy.addAll(fields) || !sortByFields_locked(copy, progress) || !m_sortFields.clear() ||
      !m_sortFields.addAll(copy)) {
    return 0;
  }
  setModes(kSortedByFields);
  return 1;
}

int CSuperCollectionLocal::setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress) {
  tGuard state(m_stateLock);
  if (!state.locked() || !applySorting_locked(fields, progress)) return 0;
  const int direction = m_freeDirection;
  // The guard is given up before listeners are told, so the notification does not run under it;
  // the direction was copied beforehand for that reason.
  state.unlock();
  notifyCollectionSortingChanged(kSortedByFields, direction, fields);
  return 1;
}

int CSuperCollectionLocal::setSorting(const _GUID& field, IProgress* progress) {
  tGuard state(m_stateLock);
  if (!state.locked()) return 0;
  // The new field inherits a direction: that of the first sort field if the list is sorted by
  // fields, otherwise the free direction. A list sorted by one field with direction 1 is thus
  // sorted by the next chosen field with direction 1 too.
  tSortFieldDescriptor first{NULL_GUID, m_freeDirection};
  const int sorted = m_sortMode == kSortedByFields && m_sortFields.get(0, &first);
  // Choosing the field that already comes first does nothing: no sort, no notification, and
  // further sort fields stay in place.
  if (sorted && first.field == field) return 1;
  CStdVector<tSortFieldDescriptor> one;
  if (!one.add({field, first.direction}) || !applySorting_locked(one, progress)) return 0;
  const int direction = m_freeDirection;
  state.unlock();
  notifyCollectionSortingChanged(kSortedByFields, direction, one);
  return 1;
}

int CSuperCollectionLocal::setFreesorted() {
  tGuard state(m_stateLock);
  if (!state.locked()) return 0;
  // Already free: neither the direction nor the catalogs are touched, so a reversed free order
  // stays reversed.
  if (m_sortMode == kFreeSorted) return 1;
  if (m_sorter) m_sorter->resetSorting();
  // m_sortFields is not cleared; from here on the mode tells that the list does not follow those
  // fields.
  setModes(kFreeSorted);
  m_freeDirection = 0;
  if (!eachCatalog([](int32, CCollectionEntry& entry) { return succeeded(entry.collection()->setFreesorted()); })) {
    return 0;
  }
  state.unlock();
  notifyCollectionSortingChanged(kFreeSorted, 0, CStdVector<tSortFieldDescriptor>());
  return 1;
}

int CSuperCollectionLocal::setSortDirection(int direction) {
  tGuard state(m_stateLock);
  if (!state.locked()) return 0;
  if (m_sortMode == kFreeSorted) {
    if (direction == m_freeDirection) return 1;
    unsigned count = 0;
    if (!eachCatalog([&](int32, CCollectionEntry& entry) {
          return succeeded(entry.collection()->setFreeSortDirection(direction));
        }) ||
        !countItems(&count) || !reverseItems(0, count)) {
      // The free order has no key to sort by, so a change of direction turns the whole list round:
      // a, b, c becomes c, b, a. The new direction is stored only after the catalogs and the list
      // have followed.
      return 0;
    }
    m_freeDirection = direction;
    CStdVector<tSortFieldDescriptor> fields;
    const int copied = fields.addAll(m_sortFields);
    state.unlock();
    notifyCollectionSortingChanged(kFreeSorted, direction, fields);
    return copied;
  }
  tSortFieldDescriptor first{};
  if (!m_sortFields.get(0, &first)) return 0;
  // The first field stands for the whole sort when directions are compared.
  if (first.direction == direction) return 1;
  CStdVector<tSortFieldDescriptor> fields;
  if (!fields.addAll(m_sortFields)) return 0;
  for (unsigned i = 0; i < fields.size(); ++i) {
    tSortFieldDescriptor descriptor{};
    fields.get(i, &descriptor);
    // Every field is flipped, not set to the requested direction, so mixed directions stay mixed:
    // 0, 1 becomes 1, 0.
    descriptor.direction = flipped(descriptor.direction);
    fields.set(i, descriptor);
  }
  // The flipped fields are kept even when the list cannot follow them; they
  // are stored only afterwards, so that a failed sort gives the sorter back
  // the fields the list is still ordered by.
  const int flippedInPlace = sortCatalogCollections_locked(fields) && reverseOrResort_locked(fields);
  if (!m_sortFields.clear() || !m_sortFields.addAll(fields) || !flippedInPlace) return 0;
  const int freeDirection = m_freeDirection;
  state.unlock();
  notifyCollectionSortingChanged(kSortedByFields, freeDirection, fields);
  return 1;
}

// Brings the list into the order of the flipped fields, by reversing it where that is enough. That
// needs a single sort field and a known number of items with values; otherwise the sorter sorts
// again.
int CSuperCollectionLocal::reverseOrResort_locked(const CStdVector<tSortFieldDescriptor>& fields) {
  if (fields.size() == 1) {
    tSortFieldDescriptor only{};
    fields.get(0, &only);
    // Starts at 1 because only the single-catalog count can report that it does not know; the
    // sorter's count has no such output.
    int32 known = 1;
    unsigned withValues = 0;
    CCollectionEntry entry;
    CStdIndexedMap<int32, CCollectionEntry>::CIterator it;
    m_catalogs.iterator(&it);
    const int counted = m_catalogs.size() == 1
                            ? it.next(nullptr, &entry) &&
                                  succeeded(entry.collection()->countItemsWithValues(only.field, &known, &withValues))
                            : m_sorter && m_sorter->countItemsWithValues(only.field, &withValues);
    if (!counted) return 0;
    if (known) {
      // Items without a value stay behind those with one.
      tGuard items(m_itemsLock);
      if (!items.locked()) return 0;
      const unsigned count = m_items.size();
      // The limit keeps count - n from wrapping below zero. With v1, v2, v3 followed by two items
      // without a value, n is 3 and the two reversals give v3, v2, v1 and then the other two,
      // swapped but still last.
      const unsigned n = withValues < count ? withValues : count;
      return m_items.reverse(0, n) && m_items.reverse(n, count - n);
    }
  }
  return !m_sorter || sortAcrossCatalogs_locked(fields, nullptr, 1);
}

// ---- After the list changed

int CSuperCollectionLocal::sortFieldsIndexedIn_locked(IDatabase* database, int* indexed) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldProperties> properties;
  if (!memberTable(database, &table, &properties)) return 0;
  // Ends as soon as one field has no sort index, since one is enough to decide.
  for (unsigned i = 0; i < m_sortFields.size() && *indexed; ++i) {
    tSortFieldDescriptor descriptor{};
    m_sortFields.get(i, &descriptor);
    unsigned fieldID = 0, flags = 0;
    tFieldType type{};
    int found = 0;
    // A lookup that fails is an error and returns 0; a field that is simply not in the catalog
    // counts as not indexed.
    if (!succeeded(properties->getByGlobalID(descriptor.field, &fieldID, nullptr, &type, &flags, &found))) return 0;
    *indexed = found && (flags & kSortIndexFlag);
  }
  return 1;
}

int CSuperCollectionLocal::sortFieldsIndexed_locked(int* indexed) {
  *indexed = 1;
  // The visit stops at the first catalog that fails or lacks a sort index.
  const int read = eachCatalog([&](int32, CCollectionEntry& entry) {
    return sortFieldsIndexedIn_locked(entry.database(), indexed) && *indexed;
  });
  // The visit ends with 0 both for an error and for a missing index. A missing index has set
  // *indexed to 0, so it counts as a successful answer; an error leaves it at 1 and is returned as
  // a failure.
  return read || !*indexed;
}

// Brings the order up to date after the list changed. The wanted mode is kept while the effective
// one may drop to free order, so with a limit of 1000 a list of 1200 items is left unsorted and is
// sorted again once an update finds 900.
int CSuperCollectionLocal::updateSorting_locked(int reverseRebuilt, int* changed, int* mode, int* direction,
                                                CStdVector<tSortFieldDescriptor>* fields) {
  const int before = m_sortMode;
  if (m_sorter) m_sorter->resetSorting();
  // Drops the wanted mode as well, so the sort does not come back with later updates.
  if (!m_keepSorted) setModes(kFreeSorted);
  if (m_requestedMode == kSortedByFields) {
    unsigned count = 0;
    if (!countItems(&count)) {
      m_sortMode = kFreeSorted;
      return 0;
    }
    int indexed = 0;
    if (count > m_sortLimit) {
      m_sortMode = kFreeSorted;
    } else if (!sortFieldsIndexed_locked(&indexed)) {
      m_sortMode = kFreeSorted;
      return 0;
    } else if (!indexed) {
      m_sortMode = kFreeSorted;
    } else {
      // Over the limit, or with an unindexed field, the list goes unsorted without an error; a
      // sort is tried only when both tests pass.
      CStdVector<tSortFieldDescriptor> copy;
      if (!copy.addAll(m_sortFields) || !sortByFields_locked(copy, nullptr)) return 0;
      m_sortMode = kSortedByFields;
    }
  } else if (reverseRebuilt && m_freeDirection == 1) {
    unsigned count = 0;
    // A rebuilt list arrives in forward order, so it is turned round once to match free direction
    // 1. Without a rebuild the list already has that direction, and another reversal would undo
    // it.
    if (!countItems(&count) || !reverseItems(0, count)) return 0;
  }
  // Compares effective modes, so a re-sort that ends in the same mode is not reported as a change.
  if (changed) *changed = m_sortMode != before;
  if (mode) *mode = m_sortMode;
  if (direction) *direction = m_freeDirection;
  return !fields || (fields->clear() && fields->addAll(m_sortFields));
}

int CSuperCollectionLocal::findInsertPosition_locked(const tItemIdentifier& item, int* position) {
  int mode = 0, direction = 0;
  _GUID field = NULL_GUID;
  if (!getSorting(&mode, &field, &direction)) return 0;
  tGuard items(m_itemsLock);
  if (!items.locked()) return 0;
  // The sorter is asked only for a non-empty list sorted by fields. Otherwise the item goes to the
  // end: with 7 items the position is 7. The method finds the place but does not insert.
  if (!m_items.isEmpty() && mode == kSortedByFields && m_sorter) {
    return m_sorter->findInsertPosition(m_items, item, position);
  }
  *position = int(m_items.size());
  return 1;
}
