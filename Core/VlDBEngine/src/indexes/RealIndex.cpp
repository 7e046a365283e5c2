// The sorted-array index of double keys (RealIndex.h): its iterator and its
// interface part over the shared sorted-array code (SortedArrayIndex.h).

#include "indexes/RealIndex.h"

#include "indexes/RealIndexIterator.h"

int CRealIndex::iterator(IIndexIterator** result) {
  if (!result) return uerNoError(kdbeErrOutOfRange);
  *result = nullptr;
  if (!requireEntries()) return 0;
  CRealIndexIterator* walker = new (std::nothrow) CRealIndexIterator(m_logicalFile, m_swapped, m_pageSize, m_count);
  if (!walker) return uerNoError(kdbeErrOutOfMemory);
  // The creator's reference passes to the caller.
  *result = static_cast<IIndexIterator*>(walker->GetInterface(IID_IIndexIterator));
  return 1;
}

ORVAN_BEGIN_INTERFACE_MAP(CRealIndex, COrvanTarget)
ORVAN_INTERFACE_PART(CRealIndex, IID_IRealIndex, IRealIndex)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRealIndex, IRealIndex)

#define CREALINDEX_FORWARD(name, parameters, arguments)  \
  tResultCode CRealIndex::XIRealIndex::name parameters { \
    ORVAN_METHOD_PROLOGUE(CRealIndex, IRealIndex);       \
    return comResultOf(pThis->name arguments);           \
  }
IREALINDEX_OPERATIONS(CREALINDEX_FORWARD)
#undef CREALINDEX_FORWARD
