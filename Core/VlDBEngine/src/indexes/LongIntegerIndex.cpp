// The sorted-array index of 64-bit keys (LongIntegerIndex.h): its interface
// part over the shared sorted-array code (SortedArrayIndex.h).

#include "indexes/LongIntegerIndex.h"

int CLongIntegerIndex::iterator(IIndexIterator** result) {
  if (result) *result = nullptr;
  return uerNoError(kdbeErrNotOffered);
}

ORVAN_BEGIN_INTERFACE_MAP(CLongIntegerIndex, COrvanTarget)
ORVAN_INTERFACE_PART(CLongIntegerIndex, IID_ILongIntegerIndex, ILongIntegerIndex)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CLongIntegerIndex, ILongIntegerIndex)

#define CLONGINTEGERINDEX_FORWARD(name, parameters, arguments)         \
  tResultCode CLongIntegerIndex::XILongIntegerIndex::name parameters { \
    ORVAN_METHOD_PROLOGUE(CLongIntegerIndex, ILongIntegerIndex);       \
    return comResultOf(pThis->name arguments);                         \
  }
ILONGINTEGERINDEX_OPERATIONS(CLONGINTEGERINDEX_FORWARD)
#undef CLONGINTEGERINDEX_FORWARD
