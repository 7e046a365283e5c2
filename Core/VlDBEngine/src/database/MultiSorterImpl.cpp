// The multi-sorter (MultiSorterImpl.h): sort descriptors, catalogs, item
// changes, sorting items and record IDs, insert positions, and the sort
// time limit with its log.

#include "database/MultiSorterImpl.h"

#include <new>

#include "FieldIdentifiers.h"
#include "database/SortTimeLimit.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// What one sort hands its comparisons.
struct CMultiSorterImpl::tSortCompareData {
  CMultiSorterImpl* sorter;
  IProgress* progress;
  unsigned comparisons;
  // The only sort field when it compares by ordinals, else null.
  CFieldSorter* ordinalField;
};

// An item of the one-field path with its ordinal, the direction folded in.
struct CMultiSorterImpl::tSortEntry {
  int32 catalogID;
  int32 recordID;
  int32 ordinal;
};

namespace {

// Thrown by a comparison to stop the sort; the thread's error tells why.
struct tSortStopped {};

template <class T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

CProblemLog g_sortProblems("SortProblems.log");

}  // namespace

int CMultiSorter::newObject(ITempFile* tempFile, CMultiSorter** out) {
  CMultiSorterImpl* made = new (std::nothrow) CMultiSorterImpl();
  *out = made;
  if (!made) return uerNoError(kdbeErrOutOfMemory);
  return made->initialize(tempFile);
}

CMultiSorterImpl::CMultiSorterImpl() : CObjectHeap("MultiSorter"), problemLog(&g_sortProblems) {}

CMultiSorterImpl::~CMultiSorterImpl() { CMultiSorterImpl::reset(); }

void CMultiSorterImpl::reset() {
  fieldSorters.clear();
  collections.clear();
}

int CMultiSorterImpl::initialize(ITempFile* file) {
  tempFile = file;
  return 1;
}

template <class Body>
int CMultiSorterImpl::locked(Body&& body, int line) {
  if (!tempFile) return uerNoError(kdbeErrInternal);
  if (comFailed(tempFile->writeLock())) return 0;
  const int result = body();
  tempFile->writeUnlock(result, __FILE__, line);
  return result;
}

template <class Visit>
int CMultiSorterImpl::eachFieldSorter(Visit&& visit) {
  for (unsigned i = 0; i < fieldSorters.size(); ++i) {
    CInterfacePtr<CFieldSorter> sorter;
    if (!fieldSorters.get(i, &sorter) || !visit(static_cast<CFieldSorter*>(sorter))) return 0;
  }
  return 1;
}

// ---- Sort descriptors and catalogs

int CMultiSorterImpl::findFieldSorter(const CStdPtrVector<CFieldSorter*>& sorters, const _GUID& field,
                                      CFieldSorter** found) {
  *found = nullptr;
  for (unsigned i = 0; i < sorters.size(); ++i) {
    CInterfacePtr<CFieldSorter> sorter;
    _GUID sorted{};
    if (!sorters.get(i, &sorter) || !sorter->getFieldUID(&sorted)) return 0;
    if (sorted == field) {
      *found = sorter.detach();
      return 1;
    }
  }
  return 1;
}

int CMultiSorterImpl::newFieldSorter(const tSortFieldDescriptor& descriptor, IProgress* progress, CFieldSorter** made) {
  *made = nullptr;
  CInterfacePtr<CFieldSorter> sorter;
  if (!CFieldSorter::newObject(tempFile, descriptor.field, descriptor.direction, &sorter)) return 0;
  CStdPtrMap<int, ICollection*>::CIterator it;
  collections.iterator(&it);
  int32 catalogID = 0;
  CInterfacePtr<ICollection> collection;
  while (it.next(&catalogID, &collection)) {
    if (!sorter->addCollection(catalogID, collection, progress)) return 0;
  }
  *made = sorter.detach();
  return 1;
}

int CMultiSorterImpl::setSorting(const CStdVector<tSortFieldDescriptor>& descriptors, IProgress* progress) {
  return locked(
      [&] {
        // The new list is complete before anything of the current one
        // changes; a field named twice gets a sorter for each direction.
        CStdPtrVector<CFieldSorter*> sorters;
        for (unsigned i = 0; i < descriptors.size(); ++i) {
          tSortFieldDescriptor descriptor{};
          CInterfacePtr<CFieldSorter> sorter;
          if (!descriptors.get(i, &descriptor) || !findFieldSorter(fieldSorters, descriptor.field, &sorter)) return 0;
          if (sorter && sorters.contains(sorter)) sorter = nullptr;
          if (!sorter && !newFieldSorter(descriptor, progress, &sorter)) return 0;
          if (!sorters.add(sorter)) return 0;
        }
        for (unsigned i = 0; i < descriptors.size(); ++i) {
          tSortFieldDescriptor descriptor{};
          CInterfacePtr<CFieldSorter> sorter;
          if (!descriptors.get(i, &descriptor) || !sorters.get(i, &sorter) ||
              !sorter->setSortDirection(descriptor.direction)) {
            return 0;
          }
        }
        return int(fieldSorters.clear() && fieldSorters.addAll(sorters));
      },
      __LINE__);
}

int CMultiSorterImpl::resetSorting() {
  return locked([&] { return fieldSorters.clear(); }, __LINE__);
}

int CMultiSorterImpl::addCollection(int32 catalogID, ICollection* collection, IProgress* progress) {
  return locked(
      [&] {
        return collections.put(catalogID, collection) && eachFieldSorter([&](CFieldSorter* sorter) {
                 return sorter->addCollection(catalogID, collection, progress);
               });
      },
      __LINE__);
}

int CMultiSorterImpl::removeCollection(int32 catalogID, ICollection* collection) {
  return locked(
      [&] {
        return collections.remove(catalogID, nullptr) &&
               eachFieldSorter([&](CFieldSorter* sorter) { return sorter->removeCollection(catalogID, collection); });
      },
      __LINE__);
}

int CMultiSorterImpl::countItemsWithValues(const _GUID& field, unsigned* count) {
  *count = 0;
  return locked(
      [&] {
        CInterfacePtr<CFieldSorter> sorter;
        return findFieldSorter(fieldSorters, field, &sorter) && (!sorter || sorter->countItemsWithValues(count));
      },
      __LINE__);
}

// ---- Item changes

int CMultiSorterImpl::itemAdded(int32 catalogID, int32 recordID, IRecord* record) {
  return locked(
      [&] {
        return eachFieldSorter([&](CFieldSorter* sorter) { return sorter->itemAdded(catalogID, recordID, record); });
      },
      __LINE__);
}

int CMultiSorterImpl::itemDeleted(int32 catalogID, int32 recordID, IRecord* record) {
  return locked(
      [&] {
        return eachFieldSorter([&](CFieldSorter* sorter) { return sorter->itemDeleted(catalogID, recordID, record); });
      },
      __LINE__);
}

int CMultiSorterImpl::itemUpdated(int32 catalogID, int32 recordID, IRecord* oldRecord, IRecord* newRecord,
                                  const CStdSet<_GUID>& changedFields, int* affected) {
  *affected = fieldSorters.isEmpty();
  return locked(
      [&] {
        *affected = fieldSorters.isEmpty();
        return eachFieldSorter([&](CFieldSorter* sorter) {
          _GUID field{};
          if (!sorter->getFieldUID(&field)) return 0;
          if (!changedFields.isEmpty() && !changedFields.contains(field)) return 1;
          *affected = 1;
          return sorter->itemUpdated(catalogID, recordID, oldRecord, newRecord);
        });
      },
      __LINE__);
}

// ---- Comparing

int CMultiSorterImpl::prepareForSorting() {
  return eachFieldSorter([](CFieldSorter* sorter) { return sorter->prepareForSorting(); });
}

// Field by field while equal; only the last field breaks ties by catalog
// and record.
int CMultiSorterImpl::compare_alreadyLocked(const tItemIdentifier& a, const tItemIdentifier& b, int* result) {
  *result = 0;
  const unsigned count = fieldSorters.size();
  for (unsigned i = 0; i < count && *result == 0; ++i) {
    CInterfacePtr<CFieldSorter> sorter;
    if (!fieldSorters.get(i, &sorter) || !sorter->compare(a, b, i + 1 < count, result)) return 0;
  }
  return 1;
}

int CMultiSorterImpl::orderEntries(const tSortEntry& a, const tSortEntry& b) {
  if (a.ordinal != b.ordinal) return threeWay(a.ordinal, b.ordinal);
  return a.catalogID != b.catalogID ? threeWay(a.catalogID, b.catalogID) : threeWay(a.recordID, b.recordID);
}

int CMultiSorterImpl::startSort(IProgress* progress, tSortCompareData* data) {
  *data = tSortCompareData{this, progress, 0, nullptr};
  CInterfacePtr<CFieldSorter> only;
  _GUID field{};
  if (!prepareForSorting()) return 0;
  if (fieldSorters.size() != 1) return 1;
  if (!fieldSorters.get(0, &only) || !only->getFieldUID(&field)) return 0;
  // The record ID and the catalog name have no ordinals: they compare.
  if (field != g_fidRecordID && field != g_fidCatalogName) data->ordinalField = only;
  return 1;
}

int CMultiSorterImpl::compareItems(const tSortCompareData& data, const tItemIdentifier& a, const tItemIdentifier& b,
                                   int* result) {
  if (!data.ordinalField) return compare_alreadyLocked(a, b, result);
  tSortEntry first{a.catalogID, a.recordID, 0}, second{b.catalogID, b.recordID, 0};
  if (!data.ordinalField->getItemOrdinal(a, &first.ordinal) || !data.ordinalField->getItemOrdinal(b, &second.ordinal)) {
    return 0;
  }
  *result = orderEntries(first, second);
  return 1;
}

int CMultiSorterImpl::comparePrepared(const tItemIdentifier& a, const tItemIdentifier& b, int* result) {
  return locked(
      [&] {
        tSortCompareData data{};
        return startSort(nullptr, &data) && compareItems(data, a, b, result);
      },
      __LINE__);
}

// Every step of comparisons reports progress and checks the deadline.
void CMultiSorterImpl::countComparison(tSortCompareData* data) {
  if (++data->comparisons < data->sorter->comparisonsPerStep) return;
  data->comparisons = 0;
  if (data->progress) data->progress->addValue(data->sorter->comparisonsPerStep);
  if (!checkSortTimeLimit()) throw tSortStopped{};
}

bool CMultiSorterImpl::itemBefore(void* context, const tItemIdentifier& a, const tItemIdentifier& b) {
  tSortCompareData* data = static_cast<tSortCompareData*>(context);
  countComparison(data);
  int result = 0;
  if (!data->sorter->compareItems(*data, a, b, &result)) throw tSortStopped{};
  return result < 0;
}

bool CMultiSorterImpl::entryBefore(void* context, const tSortEntry& a, const tSortEntry& b) {
  countComparison(static_cast<tSortCompareData*>(context));
  return orderEntries(a, b) < 0;
}

// ---- Sorting

int CMultiSorterImpl::sortByOrdinals(CStdVector<tItemIdentifier>* items, tSortCompareData* data) {
  CStdVector<tSortEntry> entries;
  if (!entries.ensureCapacity(items->size())) return 0;
  for (unsigned i = 0; i < items->size(); ++i) {
    tItemIdentifier item{};
    int ordinal = 0;
    if (!items->get(i, &item) || !data->ordinalField->getItemOrdinal(item, &ordinal) ||
        !entries.add(tSortEntry{item.catalogID, item.recordID, ordinal})) {
      return 0;
    }
  }
  if (!entries.sort(entryBefore, data)) return 0;
  for (unsigned i = 0; i < entries.size(); ++i) {
    tSortEntry entry{};
    if (!entries.get(i, &entry) || !items->set(i, tItemIdentifier{entry.catalogID, entry.recordID})) return 0;
  }
  return 1;
}

int CMultiSorterImpl::sortItems_alreadyLocked(CStdVector<tItemIdentifier>& items, IProgress* progress) {
  tSortCompareData data{};
  CStdVector<tItemIdentifier> sorted;
  if (!startSort(progress, &data) || !sorted.addAll(items)) return 0;
  const int done = data.ordinalField ? sortByOrdinals(&sorted, &data) : sorted.sort(itemBefore, &data);
  if (!done) return 0;
  // Same size: setting the elements cannot fail half-way.
  for (unsigned i = 0; i < sorted.size(); ++i) {
    tItemIdentifier item{};
    if (!sorted.get(i, &item) || !items.set(i, item)) return 0;
  }
  return 1;
}

int CMultiSorterImpl::sort(CStdVector<tItemIdentifier>& items, IProgress* progress) {
  return locked([&] { return sortItems_alreadyLocked(items, progress); }, __LINE__);
}

int CMultiSorterImpl::sort(int32 recordIDs[], unsigned count, IProgress* progress) {
  return locked(
      [&] {
        CStdPtrMap<int, ICollection*>::CIterator it;
        collections.iterator(&it);
        int32 catalogID = 0;
        tSortCompareData data{};
        if (!startSort(progress, &data)) return 0;
        if (!it.next(&catalogID, nullptr)) return uerNoError(kdbeErrNoSortIndex);
        // Record IDs always compare field by field.
        data.ordinalField = nullptr;
        CStdVector<tItemIdentifier> sorted;
        if (!sorted.ensureCapacity(count)) return 0;
        for (unsigned i = 0; i < count; ++i) {
          if (!sorted.add(tItemIdentifier{catalogID, recordIDs[i]})) return 0;
        }
        if (!sorted.sort(itemBefore, &data)) return 0;
        for (unsigned i = 0; i < count; ++i) {
          tItemIdentifier item{};
          if (!sorted.get(i, &item)) return 0;
          recordIDs[i] = item.recordID;
        }
        return 1;
      },
      __LINE__);
}

int CMultiSorterImpl::findInsertPosition(CStdVector<tItemIdentifier>& sorted, const tItemIdentifier& item,
                                         int* position) {
  return locked(
      [&] {
        tSortCompareData data{};
        unsigned at = 0;
        int found = 0;
        if (!startSort(nullptr, &data) || !sorted.binarySearch(itemBefore, &data, item, &at, &found)) return 0;
        *position = int(at);
        return 1;
      },
      __LINE__);
}

// ---- Time limit

void CMultiSorterImpl::setSortTimeLimit(double* deadline) { ::setSortTimeLimit(deadline); }

void CMultiSorterImpl::logSortTimeLimit(double start, const CStdSet<CXString>& catalogNames, unsigned count,
                                        const CStdVector<tSortFieldDescriptor>& descriptors) {
  unsigned error = 0;
  uerGetError(&error);
  if (error != unsigned(kdbeErrSortTimeLimit)) return;
  CuerSilentScope silent;
  CXString names, fields;
  CStdSet<CXString>::CIterator it;
  catalogNames.iterator(&it);
  for (CXString name; it.next(&name);) names += (names.isEmpty() ? CXString() : CXString(",")) + name;
  for (unsigned i = 0; i < descriptors.size(); ++i) {
    tSortFieldDescriptor descriptor{};
    if (descriptors.get(i, &descriptor)) fields += CXString(i ? "," : "") + CXString(descriptor.field);
  }
  problemLog->append(CProblemLog::line(start, {CXString(static_cast<unsigned long long>(count)), names, fields}));
}
