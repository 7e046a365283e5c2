// The iterator of the sorted-array real index (RealIndexIterator.h).

#include "indexes/RealIndexIterator.h"

#include "ModuleIdentity.h"
#include "indexes/RealIndex.h"

CRealIndexIterator::CRealIndexIterator(ILogicalFile* file, int swapped, int pageSize, u32 count)
    : m_file(file), m_swapped(swapped), m_pageSize(pageSize), m_count(count) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CRealIndexIterator::~CRealIndexIterator() { decreaseModuleUsage(__FILE__, __LINE__); }

int CRealIndexIterator::hasNext(int* more) {
  *more = m_next < m_count ? 1 : 0;
  return 1;
}

int CRealIndexIterator::next(tAnyIndexKey* key, int* recordID) {
  if (m_next >= m_count) return 0;
  tRealIndexEntry entry = {};
  // The page is not kept between calls: the index may change in between.
  CSortedArrayEntryReader<tRealIndexKeys> reader(m_file, m_swapped, m_pageSize);
  if (!reader.read(m_next, &entry)) return 0;
  key->keyType = kAnyIndexKeyReal;
  key->realKey = entry.key;
  *recordID = entry.value;
  ++m_next;
  return 1;
}

ORVAN_BEGIN_INTERFACE_MAP(CRealIndexIterator, COrvanTarget)
ORVAN_INTERFACE_PART(CRealIndexIterator, IID_IIndexIterator, IIndexIterator)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRealIndexIterator, IIndexIterator)

#define CREALINDEXITERATOR_FORWARD(name, parameters, arguments)      \
  tResultCode CRealIndexIterator::XIIndexIterator::name parameters { \
    ORVAN_METHOD_PROLOGUE(CRealIndexIterator, IIndexIterator);       \
    return comResultOf(pThis->name arguments);                       \
  }
IINDEXITERATOR_OPERATIONS(CREALINDEXITERATOR_FORWARD)
#undef CREALINDEXITERATOR_FORWARD
