// CMultiSorterImpl: the multi-sorter (CMultiSorter.h) on a temporary file,
// whose write lock is its lock. One field sorter per sort descriptor holds
// the ordinals of that field over every catalog added.
//
// With a single sort field that has ordinals, items order by ordinal, then
// by catalog and record ascending in either direction; otherwise field by
// field, the last field breaking ties by catalog and record in its own
// direction. Sorts, insert positions and comparePrepared all follow the
// same order, so that a list sorted here is searched consistently.
//
// Sorts work on a copy of the caller's list and write it back only when
// the sort finished, so that a sort stopped by the time limit or by a
// failing field comparison leaves the list as it was. Comparisons always
// give their true answers (a strict weak ordering); a sort is stopped by
// an exception from the comparison, which the vector's sort catches.

#ifndef MULTI_SORTER_IMPL_H
#define MULTI_SORTER_IMPL_H

#include "CInterfacePtr.h"
#include "CMultiSorter.h"
#include "CStdPtrMap.h"
#include "CStdPtrVector.h"
#include "database/FieldSorter.h"
#include "tables/ProblemLog.h"

class CMultiSorterImpl : public CMultiSorter {
 public:
  // Progress is reported, and the deadline checked, once per this many
  // comparisons.
  static constexpr unsigned kComparisonsPerStep = 1000000;

  CMultiSorterImpl();
  ~CMultiSorterImpl() override;
  // Releases the field sorters and the collections.
  void reset() override;
  int initialize(ITempFile* tempFile);
  // For tests: a shorter step, so that a sort stops after a chosen number
  // of comparisons; another log file for "SortProblems.log".
  void setComparisonsPerStep(unsigned comparisons) override { comparisonsPerStep = comparisons ? comparisons : 1; }
  void setProblemLog(CProblemLog* log) { problemLog = log; }

  int setSorting(const CStdVector<tSortFieldDescriptor>& descriptors, IProgress* progress) override;
  int resetSorting() override;
  int addCollection(int32 catalogID, ICollection* collection, IProgress* progress) override;
  int removeCollection(int32 catalogID, ICollection* collection) override;
  int itemAdded(int32 catalogID, int32 recordID, IRecord* record) override;
  int itemUpdated(int32 catalogID, int32 recordID, IRecord* oldRecord, IRecord* newRecord,
                  const CStdSet<_GUID>& changedFields, int* affected) override;
  int itemDeleted(int32 catalogID, int32 recordID, IRecord* record) override;
  int sort(CStdVector<tItemIdentifier>& items, IProgress* progress) override;
  int findInsertPosition(CStdVector<tItemIdentifier>& sorted, const tItemIdentifier& item, int* position) override;
  int prepareForSorting() override;
  int comparePrepared(const tItemIdentifier& a, const tItemIdentifier& b, int* result) override;
  int sort(int32 recordIDs[], unsigned count, IProgress* progress) override;
  int countItemsWithValues(const _GUID& field, unsigned* count) override;
  void setSortTimeLimit(double* deadline) override;
  void logSortTimeLimit(double start, const CStdSet<CXString>& catalogNames, unsigned count,
                        const CStdVector<tSortFieldDescriptor>& descriptors) override;

 private:
  struct tSortCompareData;
  struct tSortEntry;

  // Runs `body` under the temporary file's write lock.
  template <class Body>
  int locked(Body&& body, int line);
  int findFieldSorter(const CStdPtrVector<CFieldSorter*>& sorters, const _GUID& field, CFieldSorter** found);
  int newFieldSorter(const tSortFieldDescriptor& descriptor, IProgress* progress, CFieldSorter** made);
  // Calls visit(field sorter) for each in order, stopping at a failure.
  template <class Visit>
  int eachFieldSorter(Visit&& visit);
  int compare_alreadyLocked(const tItemIdentifier& a, const tItemIdentifier& b, int* result);
  // Prepares the field sorters and the compare data of one sort, search or
  // comparison.
  int startSort(IProgress* progress, tSortCompareData* data);
  // As the sort orders: by the ordinals of a single indexed sort field,
  // then catalog and record ascending, or else field by field.
  int compareItems(const tSortCompareData& data, const tItemIdentifier& a, const tItemIdentifier& b, int* result);
  static int orderEntries(const tSortEntry& a, const tSortEntry& b);
  static void countComparison(tSortCompareData* data);
  static bool itemBefore(void* context, const tItemIdentifier& a, const tItemIdentifier& b);
  static bool entryBefore(void* context, const tSortEntry& a, const tSortEntry& b);
  // Sorts a copy of `items` and writes it back when the sort finished.
  int sortItems_alreadyLocked(CStdVector<tItemIdentifier>& items, IProgress* progress);
  int sortByOrdinals(CStdVector<tItemIdentifier>* items, tSortCompareData* data);

  CInterfacePtr<ITempFile> tempFile;
  CStdPtrMap<int, ICollection*> collections;
  CStdPtrVector<CFieldSorter*> fieldSorters;
  unsigned comparisonsPerStep = kComparisonsPerStep;
  CProblemLog* problemLog;
};

#endif  // MULTI_SORTER_IMPL_H
