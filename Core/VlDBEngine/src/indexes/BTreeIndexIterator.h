// CBTreeIndexIterator: the IIndexIterator (IIndexIterator.h) that the
// B-tree indexes hand out. It walks the tree with a CBTreeIterator (BTree.h)
// and turns each entry's key bytes into the index's typed key with the
// index's decoder and the compare mode the index had when it made the
// iterator. It holds a reference on the index, which therefore outlives
// it; the index must not change while the iterator is in use.

#ifndef BTREE_INDEX_ITERATOR_H
#define BTREE_INDEX_ITERATOR_H

#include "indexes/BTree.h"
#include "COrvanTarget.h"
#include "IIndexIterator.h"

// Fills `key` from the key bytes of `entry`.
typedef void (*tBTreeKeyDecoder)(const tBTreeEntry& entry, int compareUnsigned, tAnyIndexKey* key);

class CBTreeIndexIterator : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new iterator before the first entry of `tree`, which `index` holds,
  // its IIndexIterator in *result with the caller's reference (1000
  // without memory).
  static int make(COrvanTarget* index, dbtBTree5Rec* tree, tBTreeKeyDecoder decoder, int compareUnsigned,
                  IIndexIterator** result);

  int hasNext(int* more);
  // Fails when no entry remains.
  int next(tAnyIndexKey* key, int* recordID);

#define CBTREEINDEXITERATOR_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IIndexIterator, IIndexIterator)
  IINDEXITERATOR_OPERATIONS(CBTREEINDEXITERATOR_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IIndexIterator)
#undef CBTREEINDEXITERATOR_DECLARE_OPERATION

 private:
  CBTreeIndexIterator(COrvanTarget* index, tBTreeKeyDecoder decoder, int compareUnsigned);
  ~CBTreeIndexIterator() override;

  COrvanTarget* const m_index;
  CBTreeIterator m_walk;
  const tBTreeKeyDecoder m_decoder;
  const int m_compareUnsigned;
};

#endif  // BTREE_INDEX_ITERATOR_H
