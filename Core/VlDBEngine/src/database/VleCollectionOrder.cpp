// The display order of the engine's collection (VleCollection.h): by record
// ID, sorted by fields, or a free order; setting and reading it, dropping or
// re-applying it after a search, the loss of a sort field, and the sort
// indexes that the collection keeps per field (counts, and copies handed to
// sorters across catalogs). How records joining, changing and leaving keep
// the order is in VleCollectionRecordOrder.cpp.

#include <vector>

#include "common/QueryPart.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleCollection.h"
#include "uerErrors.h"

namespace {

// Bit 0 of a field's indexing flags: the field has a sort index.
constexpr unsigned kSortIndexFlag = 1;

// The descriptor at `index`, which the caller knows to be there.
tSortFieldDescriptor descriptorAt(const CStdVector<tSortFieldDescriptor>& descriptors, unsigned index) {
  tSortFieldDescriptor descriptor{};
  descriptors.get(index, &descriptor);
  return descriptor;
}

int sortsBy(const CStdVector<tSortFieldDescriptor>& descriptors, const _GUID& field) {
  for (unsigned index = 0; index < descriptors.size(); ++index) {
    if (descriptorAt(descriptors, index).field == field) return 1;
  }
  return 0;
}

}  // namespace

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
  // A multi-field order is in the order list already.
  if (switches && !(m_sortMode == 1 && !m_singleFieldSorting)) {
    int32 n = 0;
    done = ensureOrderList() && ok(m_orderList->removeAllIDs()) && countRecordIDs(&n);
    int32 chunk[kScanChunk];
    for (int32 start = 0; done && start < n; start += kScanChunk) {
      int32 got = 0;
      done = getIDsHelper(start, kScanChunk, chunk, &got) && (got == 0 || ok(m_orderList->appendIDs(chunk, got)));
    }
  }
  // The order list holds the order as shown: it is read forward now.
  if (switches && done) {
    m_sortMode = 2;
    m_freeSortDirection = 0;
    m_singleFieldSorting = 0;
    m_multiSorter = nullptr;
  }
  if (!writeUnlock() || !done) return 0;
  if (switches) notifyFreeOrder();
  return 1;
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

// ---- Sorting by fields

int CVleCollection::setSorting(const CStdVector<tSortFieldDescriptor>& descriptors) {
  return setSorting(descriptors, 1);
}

int CVleCollection::setSorting(const CStdVector<tSortFieldDescriptor>& descriptors, int32 notify) {
  if (!checkAccessible()) return 0;
  // The table stays while the collection sorts, even should it close.
  const CInterfacePtr<ITableBrowsing> table = m_table;
  if (!table) return uerNoError(kdbeErrTableClosed);
  if (!writeLock()) return 0;
  int changed = 0;
  int done = checkNotClosed() && sortBy_alreadyLocked(descriptors, &changed);
  done = writeUnlock() && done;
  if (done && changed && notify) {
    m_collectionSource.notifyCollectionSortingChanged(this, m_catalogID, 1, m_freeSortDirection, descriptors);
  }
  return done;
}

int CVleCollection::sortBy_alreadyLocked(const CStdVector<tSortFieldDescriptor>& descriptors, int* changed) {
  const int single = descriptors.size() == 1;
  *changed = !sameSorting(descriptors);
  unsigned fieldID = 0;
  int created = 0;
  for (unsigned index = 0; index < descriptors.size(); ++index) {
    if (!sortableField(descriptorAt(descriptors, index).field, &fieldID)) return 0;
    if (single && !m_fieldSortings.contains(fieldID)) {
      CCollectionSorting* made = nullptr;
      if (!CCollectionSorting::newObject(m_tempFile, fieldID, &made)) return 0;
      created = m_fieldSortings.put(fieldID, made);
      made->Release();
      if (!created) return 0;
    }
  }
  if (*changed) {
    if (!(single ? sortBySingleField(fieldID, descriptorAt(descriptors, 0).direction, created)
                 : sortByFields(descriptors))) {
      return 0;
    }
    m_sortMode = 1;
    m_sortDescriptors = descriptors;
    m_singleFieldSorting = single;
    m_activeFieldID = fieldID;
  }
  // The settings for the next search, when they can be read here: a thread
  // without a user or a process without an options store keeps the ones it
  // has, and the order stands.
  const CuerSilentScope silent;
  readSearchPreferences(nullptr);
  return 1;
}

int CVleCollection::sameSorting(const CStdVector<tSortFieldDescriptor>& descriptors) const {
  if (m_sortMode != 1 || descriptors.size() != m_sortDescriptors.size()) return 0;
  for (unsigned index = 0; index < descriptors.size(); ++index) {
    const tSortFieldDescriptor given = descriptorAt(descriptors, index);
    const tSortFieldDescriptor current = descriptorAt(m_sortDescriptors, index);
    if (!(given.field == current.field) || given.direction != current.direction) return 0;
  }
  return 1;
}

int CVleCollection::fieldByGUID(const _GUID& field, unsigned* fieldID, int* found) {
  CInterfacePtr<IFieldProperties> fields;
  *found = 0;
  return queryPart(m_table, IID_IFieldProperties, &fields) &&
         ok(fields->getByGlobalID(field, fieldID, nullptr, nullptr, nullptr, found));
}

int CVleCollection::sortableField(const _GUID& field, unsigned* fieldID) {
  CInterfacePtr<ITablePrivate> table;
  int found = 0;
  unsigned flags = 0;
  return fieldByGUID(field, fieldID, &found) && (found || uerNoError(kdbeErrUnknownField)) && tablePrivate(&table) &&
         ok(table->getIndexing_alreadyLocked(*fieldID, &flags)) &&
         ((flags & kSortIndexFlag) || uerNoError(kdbeErrNoSortIndex));
}

int CVleCollection::sortBySingleField(unsigned fieldID, int32 direction, int created) {
  CCollectionSorting* sorting = nullptr;
  if (!m_fieldSortings.get(fieldID, &sorting)) return uerNoError(kdbeErrNotFound);
  const int done = sorting->sortIDs(m_table, m_recordIDs) && sorting->setSortDirection(direction);
  sorting->Release();
  // An index whose first build failed would fail every later change of the
  // set: it goes again.
  if (!done && created) m_fieldSortings.remove(fieldID, nullptr);
  if (done) m_multiSorter = nullptr;
  return done;
}

int CVleCollection::sortByFields(const CStdVector<tSortFieldDescriptor>& descriptors) {
  if (!m_multiSorter) {
    CMultiSorter* made = nullptr;
    if (!CMultiSorter::newObject(m_tempFile, &made)) return 0;
    m_multiSorter = made;
    made->Release();
    if (!m_multiSorter->addCollection(m_catalogID, &m_xICollection, nullptr)) {
      m_multiSorter = nullptr;
      return 0;
    }
  }
  if (m_multiSorter->setSorting(descriptors, nullptr) && sortIntoOrderList()) return 1;
  // The order list still holds the previous multi-field order: the sorter
  // goes back to its fields, so that changes keep placing records by them.
  if (m_sortMode == 1 && !m_singleFieldSorting) {
    const CuerSilentScope silent;
    m_multiSorter->setSorting(m_sortDescriptors, nullptr);
  }
  return 0;
}

int CVleCollection::sortIntoOrderList() {
  int32 n = 0;
  if (!countRecordIDs(&n)) return 0;
  std::vector<int32> ids(size_t(n), 0);
  int got = 0;
  if (n > 0 && (!ok(m_recordIDs->getIDs(0, n, ids.data(), &got)) || got != n)) return 0;
  if (!m_multiSorter->sort(ids.data(), unsigned(n), nullptr)) return 0;
  return ensureOrderList() && ok(m_orderList->removeAllIDs()) && (n == 0 || ok(m_orderList->appendIDs(ids.data(), n)));
}

int CVleCollection::resetSorting_alreadyLocked(int32) {
  m_sortMode = 0;
  m_freeSortDirection = 0;
  m_sortDescriptors.clear();
  m_singleFieldSorting = 0;
  const int cleared = m_fieldSortings.clear();
  return (!m_multiSorter || m_multiSorter->resetSorting()) && cleared;
}

// ---- After a search

int CVleCollection::updateSorting_locked(int32* sortingDropped) {
  int32 n = 0;
  const int counted = countRecordIDs(&n);
  if (!counted || !m_keepSortedAfterSearch || m_sortMode != 1 || m_resortBarrier <= unsigned(n)) {
    // A free order goes with every search, without a sorting event.
    *sortingDropped = m_sortMode == 1;
    return resetSorting_alreadyLocked(0);
  }
  *sortingDropped = 0;
  const CStdVector<tSortFieldDescriptor> descriptors = m_sortDescriptors;
  return resetSorting_alreadyLocked(0) && setSorting(descriptors, 0);
}

// ---- The sort indexes of fields

int CVleCollection::countItemsWithValues(const _GUID& field, int32* available, unsigned* count) {
  if (!checkAccessible() || !readLock()) return 0;
  *available = 0;
  unsigned fieldID = 0;
  int found = 0;
  CCollectionSorting* sorting = nullptr;
  int done = checkNotClosed() && fieldByGUID(field, &fieldID, &found);
  if (done && found && m_fieldSortings.get(fieldID, &sorting)) {
    done = sorting->countItemsWithValues(count);
    *available = done;
    sorting->Release();
  }
  return readUnlock() && done;
}

int CVleCollection::cloneCollectionFieldSorting(const _GUID& field, ITempFile* target, CCollectionSorting** sorting) {
  *sorting = nullptr;
  if (!checkAccessible()) return 0;
  unsigned fieldID = 0;
  int found = 0;
  if (!fieldByGUID(field, &fieldID, &found)) return 0;
  if (!found) return uerNoError(kdbeErrNoSortIndex);
  if (!writeLock()) return 0;
  CCollectionSorting* kept = nullptr;
  int done = checkNotClosed();
  if (done && !m_fieldSortings.get(fieldID, &kept)) {
    // Built once and kept current with the set, for the next sorter too.
    done = CCollectionSorting::newObject(m_tempFile, fieldID, &kept) && kept->sortIDs(m_table, m_recordIDs) &&
           m_fieldSortings.put(fieldID, kept);
  }
  done = done && kept->clone(target, sorting);
  if (kept) kept->Release();
  return writeUnlock() && done;
}

// ---- Fields of the table changing

int CVleCollection::fieldAdded(int32, const CXString&, const _GUID&, unsigned) { return 1; }

int CVleCollection::fieldUpdated(int32, const CXString&, const _GUID& field, unsigned fieldID) {
  if (!m_table) return 1;
  CInterfacePtr<ITable> table;
  unsigned flags = 0;
  if (!queryPart(m_table, IID_ITable, &table) || !ok(table->getIndexing(fieldID, &flags))) return 0;
  return (flags & kSortIndexFlag) || dropSortField(field, fieldID);
}

int CVleCollection::fieldDeleted(int32, const CXString&, const _GUID& field, unsigned fieldID) {
  return dropSortField(field, fieldID);
}

int CVleCollection::dropSortField(const _GUID& field, unsigned fieldID) {
  if (m_closed) return 1;
  // The free order is taken while the field's index still shows the order.
  int32 mode = 0;
  CStdVector<tSortFieldDescriptor> descriptors;
  if (!getSorting(&mode, nullptr, &descriptors) || (mode == 1 && sortsBy(descriptors, field) && !setFreesorted())) {
    return 0;
  }
  if (!writeLock()) return 0;
  m_fieldSortings.remove(fieldID, nullptr);
  return writeUnlock();
}
