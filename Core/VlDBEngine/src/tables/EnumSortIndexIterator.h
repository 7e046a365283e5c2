// CEnumSortIndexIterator: the iterator of a string enumeration's sort index
// (CollectionSorting.h), answering IIndexIterator. It walks the values in
// the enumeration's sort order and yields the records of each value with
// records as (key of type 2 holding the value ID, record ID), the records
// of one value in record-ID order. The order and the counts are copies
// taken when the iterator is made; each value's block of record IDs is read
// from the integer index at once.
// Results: 1 on success, 0 with the error raised; next past the end fails
// without an error.

#ifndef ENUM_SORT_INDEX_ITERATOR_H
#define ENUM_SORT_INDEX_ITERATOR_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdMap.h"
#include "CStdVector.h"
#include "IIndexIterator.h"
#include "IIntegerIndex.h"

class CEnumSortIndexIterator : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Holds one reference for its creator.
  CEnumSortIndexIterator(IIntegerIndex* index, const CStdVector<int>& enumOrder,
                         const CStdMap<int, unsigned int>& enumCounts);
  ~CEnumSortIndexIterator() override;

  int hasNext(int* more);
  int next(tAnyIndexKey* key, int* recordID);

#define CENUMSORTINDEXITERATOR_DECLARE_PART_OPERATION(name, parameters, arguments) \
  tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IIndexIterator, IIndexIterator)
  IINDEXITERATOR_OPERATIONS(CENUMSORTINDEXITERATOR_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIndexIterator)
#undef CENUMSORTINDEXITERATOR_DECLARE_PART_OPERATION

 private:
  // Moves on until the current block holds an unread record or the values
  // are exhausted.
  int advance();
  int readBlock();
  int currentValue() const;

  CInterfacePtr<IIntegerIndex> m_index;
  CStdVector<int> m_order;
  CStdMap<int, unsigned int> m_counts;
  unsigned m_valuePosition = 0;
  unsigned m_blockPosition = 0;
  std::vector<int> m_block;
  int m_started = 0;
};

#endif  // ENUM_SORT_INDEX_ITERATOR_H
