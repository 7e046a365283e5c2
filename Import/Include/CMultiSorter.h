// CMultiSorter: sorts items of one or more catalogs by a list of sort
// fields, each ascending or descending, and finds where a new item belongs
// in a sorted list. Made by the catalog engine (`IVleDB::createMultiSorter`)
// for multi-catalog collections, and by a collection sorted by several
// fields for its own record IDs. Each sort field is served by one field
// sorter fed by the collection of every catalog added.
//
// Every operation but prepareForSorting, setSortTimeLimit and
// logSortTimeLimit takes the sorter's lock for its whole run, so one sorter
// serves several threads one at a time. Results: 1 on success, 0 with the
// thread's error set (14 when the sort time limit passed).
//
// A sort that fails, by the time limit or by a failing field comparison,
// leaves the caller's list exactly as it was.

#ifndef C_MULTI_SORTER_H
#define C_MULTI_SORTER_H

#include "CObjectHeap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "ICollection.h"
#include "IProgress.h"
#include "IRecord.h"
#include "ITempFile.h"
#include "ItemIdentifier.h"

class CMultiSorter : public virtual CObjectHeap {
 public:
  // A new sorter keeping its index clones in `tempFile`, with one reference
  // (1000 when memory runs out).
  static int newObject(ITempFile* tempFile, CMultiSorter** out);

  ~CMultiSorter() override = default;
  void reset() override {}

  // One field sorter per descriptor, in order; a field already sorted keeps
  // its sorter and takes the new direction.
  virtual int setSorting(const CStdVector<tSortFieldDescriptor>& descriptors, IProgress* progress) = 0;
  virtual int resetSorting() = 0;
  virtual int addCollection(int32 catalogID, ICollection* collection, IProgress* progress) = 0;
  virtual int removeCollection(int32 catalogID, ICollection* collection) = 0;

  virtual int itemAdded(int32 catalogID, int32 recordID, IRecord* record) = 0;
  // *affected is 1 when the item's place in a sorted list may have changed:
  // no sort field, an empty `changedFields`, or one naming a sort field.
  virtual int itemUpdated(int32 catalogID, int32 recordID, IRecord* oldRecord, IRecord* newRecord,
                          const CStdSet<_GUID>& changedFields, int* affected) = 0;
  virtual int itemDeleted(int32 catalogID, int32 recordID, IRecord* record) = 0;

  // Reorders `items`; ties on every field order by catalog, then record ID.
  virtual int sort(CStdVector<tItemIdentifier>& items, IProgress* progress) = 0;
  // Where `item` belongs in `sorted`, a list this sorter sorted.
  virtual int findInsertPosition(CStdVector<tItemIdentifier>& sorted, const tItemIdentifier& item,
                                 int* position) = 0;
  // Makes the field sorters' ordinals current; the caller holds the lock.
  virtual int prepareForSorting() = 0;
  // Below 0 when a sorts first, after prepareForSorting.
  virtual int comparePrepared(const tItemIdentifier& a, const tItemIdentifier& b, int* result) = 0;
  // Sorts record IDs of the catalog with the lowest ID added.
  virtual int sort(int32 recordIDs[], unsigned count, IProgress* progress) = 0;
  // 0 items, and success, for a field that is no sort field.
  virtual int countItemsWithValues(const _GUID& field, unsigned* count) = 0;

  // Arms the calling thread's deadline from the "MaxSortTime" setting,
  // writing it to *deadline, which must outlive the sort; null disarms it.
  virtual void setSortTimeLimit(double* deadline) = 0;
  // After a sort that failed with 14, appends one line describing it to
  // "SortProblems.log" in the logs folder; nothing for any other error.
  virtual void logSortTimeLimit(double start, const CStdSet<CXString>& catalogNames, unsigned count,
                                const CStdVector<tSortFieldDescriptor>& descriptors) = 0;
  // For tests of its users: the deadline is checked, and progress reported,
  // once every `comparisons` comparisons (0 counts as 1) instead of once
  // every 1,000,000, so that a short sort can run out of time.
  virtual void setComparisonsPerStep(unsigned comparisons) = 0;

 protected:
  CMultiSorter() : CObjectHeap("MultiSorter") {}
};

#endif  // C_MULTI_SORTER_H
