// The B-tree index of 64-bit keys (BTreeLongIntegerIndex.h).

#include "indexes/BTreeLongIntegerIndex.h"

// Exposes the index through two interfaces whose methods hold no logic of their own. The operation
// lists expand once per interface into nested part methods. Each recovers the owning object as
// pThis, calls its member of the same name and turns the result into a tResultCode with
// comResultOf. An operation added to either list therefore needs a matching member on the index.
ORVAN_BEGIN_INTERFACE_MAP(CBTreeLongIntegerIndex, COrvanTarget)
ORVAN_INTERFACE_PART(CBTreeLongIntegerIndex, IID_ILongIntegerIndex, ILongIntegerIndex)
ORVAN_INTERFACE_PART(CBTreeLongIntegerIndex, IID_IAdvancedIndex, IAdvancedIndex)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CBTreeLongIntegerIndex, ILongIntegerIndex)
ORVAN_IMPLEMENT_IUNKNOWN(CBTreeLongIntegerIndex, IAdvancedIndex)

#define CBTREELONGINTEGERINDEX_FORWARD(Part, name, parameters, arguments) \
  tResultCode CBTreeLongIntegerIndex::X##Part::name parameters {          \
    ORVAN_METHOD_PROLOGUE(CBTreeLongIntegerIndex, Part);                  \
    return comResultOf(pThis->name arguments);                            \
  }
#define CBTREELONGINTEGERINDEX_FORWARD_INDEX(name, parameters, arguments) \
  CBTREELONGINTEGERINDEX_FORWARD(ILongIntegerIndex, name, parameters, arguments)
#define CBTREELONGINTEGERINDEX_FORWARD_ADVANCED(name, parameters, arguments) \
  CBTREELONGINTEGERINDEX_FORWARD(IAdvancedIndex, name, parameters, arguments)
ILONGINTEGERINDEX_OPERATIONS(CBTREELONGINTEGERINDEX_FORWARD_INDEX)
IADVANCEDINDEX_OPERATIONS(CBTREELONGINTEGERINDEX_FORWARD_ADVANCED)
#undef CBTREELONGINTEGERINDEX_FORWARD_INDEX
#undef CBTREELONGINTEGERINDEX_FORWARD_ADVANCED
#undef CBTREELONGINTEGERINDEX_FORWARD

void CBTreeLongIntegerIndex::OnFinalRelease() {
  // The file goes first, while the object still exists; the base call ends its life, so no member
  // may be touched after it.
  releaseFile();
  COrvanTarget::OnFinalRelease();
}
