// The B-tree indexes' iterator (BTreeIndexIterator.h).

#include "indexes/BTreeIndexIterator.h"

#include <new>

#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CBTreeIndexIterator, COrvanTarget)
ORVAN_INTERFACE_PART(CBTreeIndexIterator, IID_IIndexIterator, IIndexIterator)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CBTreeIndexIterator, IIndexIterator)

#define CBTREEINDEXITERATOR_FORWARD(name, parameters, arguments)      \
  tResultCode CBTreeIndexIterator::XIIndexIterator::name parameters { \
    ORVAN_METHOD_PROLOGUE(CBTreeIndexIterator, IIndexIterator);       \
    return comResultOf(pThis->name arguments);                        \
  }
IINDEXITERATOR_OPERATIONS(CBTREEINDEXITERATOR_FORWARD)
#undef CBTREEINDEXITERATOR_FORWARD

CBTreeIndexIterator::CBTreeIndexIterator(COrvanTarget* index, tBTreeKeyDecoder decoder, int compareUnsigned)
    : m_index(index), m_decoder(decoder), m_compareUnsigned(compareUnsigned) {
  m_index->ExternalAddRef();
  increaseModuleUsage(__FILE__, __LINE__);
}

CBTreeIndexIterator::~CBTreeIndexIterator() {
  m_walk.reset();
  m_index->ExternalRelease();
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CBTreeIndexIterator::make(COrvanTarget* index, dbtBTree5Rec* tree, tBTreeKeyDecoder decoder, int compareUnsigned,
                              IIndexIterator** result) {
  CBTreeIndexIterator* made = new (std::nothrow) CBTreeIndexIterator(index, decoder, compareUnsigned);
  if (!made) return uerNoError(kdbeErrOutOfMemory);
  if (!dbtIterator(tree, &made->m_walk)) {
    made->ExternalRelease();
    return 0;
  }
  *result = &made->m_xIIndexIterator;
  return 1;
}

int CBTreeIndexIterator::hasNext(int* more) {
  *more = m_walk.hasNext();
  return 1;
}

int CBTreeIndexIterator::next(tAnyIndexKey* key, int* recordID) {
  tBTreeEntry entry;
  if (!m_walk.next(&entry)) return 0;
  m_decoder(entry, m_compareUnsigned, key);
  *recordID = entry.value;
  return 1;
}
