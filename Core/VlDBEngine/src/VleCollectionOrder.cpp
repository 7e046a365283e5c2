// The display order of the engine's collection (VleCollection.h): by record
// ID or a free order, forward or reversed, the order's side of records
// joining and leaving, and a field sort index of the collection's records
// built for a field sorter. Sorting the collection itself by fields needs
// the multi-sorter; until it exists that fails as not implemented, and a
// collection never enters that mode, so field events have no index to
// drop.

#include "CollectionSorting.h"
#include "ItemListenerRecordProvider.h"
#include "VlDBEngineErrors.h"
#include "VleCollection.h"
#include "uerErrors.h"

int CVleCollection::ensureOrderList() {
  return m_orderList || (m_tempFile && ok(m_tempFile->createUnsortedIDListFile(&m_orderList)));
}

int CVleCollection::setUnsorted() {
  if (!checkAccessible() || !writeLock()) return 0;
  m_sortMode = 0;
  m_singleFieldSorting = 0;
  return writeUnlock();
}

int CVleCollection::setFreesorted() {
  if (!checkAccessible() || !writeLock()) return 0;
  const bool switches = m_sortMode != 2;
  int done = 1;
  if (switches) {
    int32 n = 0;
    done = ensureOrderList() && ok(m_orderList->removeAllIDs()) && countRecordIDs(&n);
    int32 chunk[kScanChunk];
    for (int32 start = 0; done && start < n; start += kScanChunk) {
      int32 got = 0;
      done = getIDsHelper(start, kScanChunk, chunk, &got) && (got == 0 || ok(m_orderList->appendIDs(chunk, got)));
    }
    // The order list holds the order as shown: it is read forward now.
    if (done) {
      m_sortMode = 2;
      m_freeSortDirection = 0;
    }
  }
  return writeUnlock() && done;
}

int CVleCollection::setFreeSortDirection(int32 direction) {
  if (!checkAccessible() || !writeLock()) return 0;
  m_freeSortDirection = direction;
  return writeUnlock();
}

int CVleCollection::getSorting(int32* mode, int32* direction, CStdVector<tSortFieldDescriptor>* descriptors) {
  if (!checkAccessible() || !readLock()) return 0;
  if (mode) *mode = m_sortMode;
  if (direction) *direction = m_freeSortDirection;
  if (descriptors) *descriptors = m_sortDescriptors;
  return readUnlock();
}

int CVleCollection::setSorting(const CStdVector<tSortFieldDescriptor>&) { return uerNoError(kdbeErrNotImplemented); }

int CVleCollection::countItemsWithValues(const _GUID&, int32*, unsigned*) { return uerNoError(kdbeErrNotImplemented); }

// A fresh sort index of the field over the collection's records, built in
// the sorter's own file: the sorter owns it and keeps it current itself.
int CVleCollection::cloneCollectionFieldSorting(const _GUID& field, ITempFile* target, CCollectionSorting** sorting) {
  *sorting = nullptr;
  if (!checkAccessible()) return 0;
  CInterfacePtr<IFieldProperties> fields;
  unsigned fieldID = 0;
  int found = 0;
  if (!m_table || comFailed(m_table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&fields))) ||
      !fields) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (!ok(fields->getByGlobalID(field, &fieldID, nullptr, nullptr, nullptr, &found))) return 0;
  if (!found) return uerNoError(kdbeErrNoSortIndex);
  // Sorting writes temporary lists to the collection's file.
  if (!writeLock()) return 0;
  CCollectionSorting* made = nullptr;
  const int done = CCollectionSorting::newObject(target, fieldID, &made) && made->sortIDs(m_table, m_recordIDs);
  if (done) *sorting = made;
  else if (made) made->Release();
  return writeUnlock() && done;
}

int CVleCollection::fieldAdded(int32, const CXString&, const _GUID&, unsigned) { return 1; }
int CVleCollection::fieldUpdated(int32, const CXString&, const _GUID&, unsigned) { return 1; }
int CVleCollection::fieldDeleted(int32, const CXString&, const _GUID&, unsigned) { return 1; }

// ---- Records joining and leaving

int CVleCollection::addRecordToSorting(int32 recordID, IPack*, int32* position, IRecord* record) {
  int32 n = 0;
  if (!countRecordIDs(&n)) return 0;
  if (m_sortMode == 1) return uerNoError(kdbeErrNotImplemented);
  if (m_sortMode == 0) {
    if (isReversed()) *position = n - *position - 1;
  } else if (isReversed()) {
    if (!ok(m_orderList->insertID(recordID, 0))) return 0;
    *position = 0;
  } else {
    int count = 0;
    if (!ok(m_orderList->appendIDs(&recordID, 1)) || !ok(m_orderList->countIDs(&count))) return 0;
    *position = count - 1;
  }
  if (m_itemSource.countUpdateInterfaces()) {
    CItemListenerRecordProviderImpl records(m_table, recordID, nullptr, record);
    m_itemSource.notifyItemAdded(this, m_catalogID, recordID, *position, &records);
  }
  return 1;
}

int CVleCollection::removeRecordFromSorting(int32 recordID, IPack*, int32* position, IRecord* record) {
  if (m_sortMode == 1 && m_singleFieldSorting) return uerNoError(kdbeErrNotImplemented);
  if (m_sortMode != 0) {
    int found = 0, at = -1;
    if (!m_orderList || !ok(m_orderList->hasID(recordID, &found, &at))) return 0;
    if (found && !ok(m_orderList->removeID(at))) return 0;
    *position = found ? at : -1;
  }
  int32 n = 0;
  if (!countRecordIDs(&n)) return 0;
  if (isReversed() && *position >= 0) *position = n - *position;
  if (m_itemSource.countUpdateInterfaces()) {
    CItemListenerRecordProviderImpl records(m_table, recordID, record, nullptr);
    m_itemSource.notifyItemDeleted(this, m_catalogID, recordID, *position, &records);
  }
  return 1;
}

// ---- After a search

int CVleCollection::updateSorting_locked(int32* sortingDropped) {
  // The collection never sorts by fields yet (setSorting fails), so every
  // search falls back to the record-ID order; a free order is dropped
  // without a sorting event.
  *sortingDropped = m_sortMode == 1;
  m_sortMode = 0;
  m_freeSortDirection = 0;
  m_singleFieldSorting = 0;
  m_sortDescriptors.clear();
  return 1;
}
