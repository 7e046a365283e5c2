// How records joining, changing and leaving the engine's collection
// (VleCollection.h) keep its order: every sort index of a field and the
// multi-sorter follow the change, then the order list, and the item
// listeners hear of it at the record's display position. A multi-field
// order places a record by a binary search with the multi-sorter's prepared
// comparison, so that the collection is never sorted again as a whole.

#include "tables/ItemListenerRecordProvider.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleCollection.h"
#include "uerErrors.h"

template <class Index, class Sorter>
int CVleCollection::followInSortings(int32 recordID, IRecord* given, CInterfacePtr<IRecord>& loaded, IRecord** record,
                                     int32* first, int32* second, Index index, Sorter sorter) {
  const int byActiveField = m_sortMode == 1 && m_singleFieldSorting;
  CStdPtrMap<unsigned, CCollectionSorting*>::CIterator walk;
  if (!m_fieldSortings.iterator(&walk)) return 0;
  unsigned fieldID = 0;
  CCollectionSorting* sorting = nullptr;
  while (walk.next(&fieldID, &sorting)) {
    int from = -1, to = -1;
    const int done = recordOf(recordID, given, loaded, record) && index(sorting, *record, &from, &to);
    sorting->Release();
    if (!done) return 0;
    if (byActiveField && fieldID == m_activeFieldID) {
      *first = from;
      if (second) *second = to;
    }
  }
  return !m_multiSorter || (recordOf(recordID, given, loaded, record) && sorter(*record));
}

int CVleCollection::recordOf(int32 recordID, IRecord* given, CInterfacePtr<IRecord>& held, IRecord** record) {
  if (!given && !held &&
      !((m_table || uerNoError(kdbeErrTableClosed)) && ok(m_table->getRecord(recordID, nullptr, &held)))) {
    return 0;
  }
  *record = given ? given : static_cast<IRecord*>(held);
  return 1;
}

int CVleCollection::findInsertPosition(int32 recordID, int32* position) {
  *position = 0;
  const PtrReference<CMultiSorter> sorter = m_multiSorter;
  // The sorter compares nothing it could not prepare: the record goes first.
  int32 low = 0, high = 0;
  if (!sorter || !m_orderList || !sorter->prepareForSorting() || !ok(m_orderList->countIDs(&high))) return 1;
  const tItemIdentifier item = {m_catalogID, recordID};
  // A step that fails ends the search where it stands: the record is kept
  // in the order list whatever the sorter can tell of it.
  while (low < high) {
    const int32 mid = low + (high - low) / 2;
    int32 atMid = 0, got = 0;
    int result = 0;
    if (!ok(m_orderList->getIDs(mid, 1, &atMid, &got)) || got != 1 ||
        !sorter->comparePrepared(item, tItemIdentifier{m_catalogID, atMid}, &result) || result == 0) {
      low = mid;
      break;
    }
    if (result < 0)
      high = mid;
    else
      low = mid + 1;
  }
  *position = low;
  return 1;
}

// ---- A record joins

int CVleCollection::addRecordToSorting(int32 recordID, IPack*, int32* position, IRecord* record) {
  CInterfacePtr<IRecord> loaded;
  IRecord* current = record;
  if (!followInSortings(
          recordID, record, loaded, &current, position, nullptr,
          [&](CCollectionSorting* sorting, IRecord* one, int* at, int*) {
            return sorting->addRecord(recordID, one, at);
          },
          [&](IRecord* one) { return m_multiSorter->itemAdded(m_catalogID, recordID, one); })) {
    return 0;
  }
  int32 n = 0;
  if (!countRecordIDs(&n)) return 0;
  if (m_sortMode == 1 && !m_singleFieldSorting) {
    if (!ensureOrderList() || !findInsertPosition(recordID, position) ||
        !ok(m_orderList->insertID(recordID, *position))) {
      return 0;
    }
  } else if (m_sortMode == 0) {
    if (isReversed()) *position = n - *position - 1;
  } else if (m_sortMode == 2) {
    // A new record goes to the end of the order as shown, either way: the
    // front of the list when it is read backwards.
    if (!ensureOrderList() ||
        !ok(isReversed() ? m_orderList->insertID(recordID, 0) : m_orderList->appendIDs(&recordID, 1))) {
      return 0;
    }
    *position = n - 1;
  }
  if (m_itemSource.countUpdateInterfaces()) {
    CItemListenerRecordProviderImpl records(m_table, recordID, nullptr, current);
    m_itemSource.notifyItemAdded(this, m_catalogID, recordID, *position, &records);
  }
  return 1;
}

// ---- A record leaves (it has left the set already)

int CVleCollection::removeRecordFromSorting(int32 recordID, IPack*, int32* position, IRecord* record) {
  CInterfacePtr<IRecord> loaded;
  IRecord* current = record;
  if (!followInSortings(
          recordID, record, loaded, &current, position, nullptr,
          [&](CCollectionSorting* sorting, IRecord* one, int* at, int*) {
            return sorting->removeRecord(recordID, one, at);
          },
          [&](IRecord* one) { return m_multiSorter->itemDeleted(m_catalogID, recordID, one); })) {
    return 0;
  }
  if (m_sortMode == 2 || (m_sortMode == 1 && !m_singleFieldSorting)) {
    int found = 0, at = -1;
    if (!m_orderList || !ok(m_orderList->hasID(recordID, &found, &at))) return 0;
    if (found && !ok(m_orderList->removeID(at))) return 0;
    *position = found ? at : -1;
  }
  int32 n = 0;
  if (!countRecordIDs(&n)) return 0;
  if (isReversed() && *position >= 0) *position = n - *position;
  if (m_itemSource.countUpdateInterfaces()) {
    CItemListenerRecordProviderImpl records(m_table, recordID, current, nullptr);
    m_itemSource.notifyItemDeleted(this, m_catalogID, recordID, *position, &records);
  }
  return 1;
}

// ---- A member changes

int CVleCollection::recordUpdated_func_alreadyLocked(int32 recordID, IRecord* previous, IRecord* updated,
                                                     int32* isMember, int32* oldPosition, int32* newPosition,
                                                     IPack* pack, const CStdSet<_GUID>& changedFields) {
  int32 found = 0, position = -1;
  if (!getRecordPosition_alreadyLocked(recordID, &position, &found)) return 0;
  *isMember = found;
  *oldPosition = *newPosition = found ? position : -1;
  return !found || updateRecordInSorting(recordID, pack, previous, updated, oldPosition, newPosition, changedFields);
}

int CVleCollection::updateRecordInSorting(int32 recordID, IPack*, IRecord* previous, IRecord* updated,
                                          int32* oldPosition, int32* newPosition, const CStdSet<_GUID>& changedFields) {
  int32 n = 0;
  if (!countRecordIDs(&n)) return 0;
  // Display and stored positions of a reversed order mirror each other.
  const int reversed = isReversed();
  const auto mirror = [reversed, n](int32* position) {
    if (reversed && *position >= 0) *position = n - *position - 1;
  };
  mirror(oldPosition);
  mirror(newPosition);
  CInterfacePtr<IRecord> loaded;
  IRecord* current = updated;
  int affected = 0;
  if (!followInSortings(
          recordID, updated, loaded, &current, oldPosition, newPosition,
          [&](CCollectionSorting* sorting, IRecord* one, int* from, int* to) {
            return sorting->updateRecord(recordID, previous, one, from, to);
          },
          [&](IRecord* one) {
            return m_multiSorter->itemUpdated(m_catalogID, recordID, previous, one, changedFields, &affected);
          })) {
    return 0;
  }
  if (m_sortMode == 2 || (m_sortMode == 1 && !m_singleFieldSorting)) {
    int found = 0, at = -1;
    if (!m_orderList || !ok(m_orderList->hasID(recordID, &found, &at))) return 0;
    *oldPosition = found ? at : -1;
    *newPosition = *oldPosition;
    // A free order leaves a changed record where the user put it.
    if (m_sortMode == 1 && ((found && !ok(m_orderList->removeID(at))) || !findInsertPosition(recordID, newPosition) ||
                            !ok(m_orderList->insertID(recordID, *newPosition)))) {
      return 0;
    }
  }
  mirror(oldPosition);
  mirror(newPosition);
  CItemListenerRecordProviderImpl records(m_table, recordID, previous, current);
  m_itemSource.notifyItemUpdated(this, m_catalogID, recordID, *oldPosition, *newPosition, &records, changedFields);
  return 1;
}
