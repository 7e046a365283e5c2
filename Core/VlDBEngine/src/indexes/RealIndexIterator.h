// CRealIndexIterator: the iterator of the sorted-array real index
// (RealIndex.h), answering IIndexIterator (IIndexIterator.h). It walks the
// entries that the index counted when the iterator was made, reading each
// through the index's logical file, and hands out keys tagged 4 (real).
// Results: 1 on success, 0 with the error raised; next past the end fails
// without an error.

#ifndef REAL_INDEX_ITERATOR_H
#define REAL_INDEX_ITERATOR_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IIndexIterator.h"
#include "ILogicalFile.h"

class CRealIndexIterator : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Walks the first `count` entries of the index in `file` (whose byte
  // order and page size are given), with one reference for the caller.
  CRealIndexIterator(ILogicalFile* file, int swapped, int pageSize, u32 count);
  ~CRealIndexIterator() override;

  int hasNext(int* more);
  int next(tAnyIndexKey* key, int* recordID);

#define CREALINDEXITERATOR_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IIndexIterator, IIndexIterator)
  IINDEXITERATOR_OPERATIONS(CREALINDEXITERATOR_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIndexIterator)
#undef CREALINDEXITERATOR_DECLARE_PART_OPERATION

 private:
  CInterfacePtr<ILogicalFile> m_file;
  int m_swapped;
  int m_pageSize;
  u32 m_count;
  u32 m_next = 0;
};

#endif  // REAL_INDEX_ITERATOR_H
