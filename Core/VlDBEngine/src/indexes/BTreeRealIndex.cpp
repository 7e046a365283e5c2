// The B-tree index of double keys (BTreeRealIndex.h).

#include "indexes/BTreeRealIndex.h"

// Generates the interface methods of the real index from the two operation lists, so both parts
// act on one object and share its state. A call enters a nested part, moves to the owner through
// pThis, and its result comes back converted by comResultOf. The helper macros are undefined once
// the lists are expanded.
ORVAN_BEGIN_INTERFACE_MAP(CBTreeRealIndex, COrvanTarget)
ORVAN_INTERFACE_PART(CBTreeRealIndex, IID_IRealIndex, IRealIndex)
ORVAN_INTERFACE_PART(CBTreeRealIndex, IID_IAdvancedIndex, IAdvancedIndex)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CBTreeRealIndex, IRealIndex)
ORVAN_IMPLEMENT_IUNKNOWN(CBTreeRealIndex, IAdvancedIndex)

#define CBTREEREALINDEX_FORWARD(Part, name, parameters, arguments) \
  tResultCode CBTreeRealIndex::X##Part::name parameters {          \
    ORVAN_METHOD_PROLOGUE(CBTreeRealIndex, Part);                  \
    return comResultOf(pThis->name arguments);                     \
  }
#define CBTREEREALINDEX_FORWARD_INDEX(name, parameters, arguments) \
  CBTREEREALINDEX_FORWARD(IRealIndex, name, parameters, arguments)
#define CBTREEREALINDEX_FORWARD_ADVANCED(name, parameters, arguments) \
  CBTREEREALINDEX_FORWARD(IAdvancedIndex, name, parameters, arguments)
IREALINDEX_OPERATIONS(CBTREEREALINDEX_FORWARD_INDEX)
IADVANCEDINDEX_OPERATIONS(CBTREEREALINDEX_FORWARD_ADVANCED)
#undef CBTREEREALINDEX_FORWARD_INDEX
#undef CBTREEREALINDEX_FORWARD_ADVANCED
#undef CBTREEREALINDEX_FORWARD

void CBTreeRealIndex::OnFinalRelease() {
  // Must precede the base call, which destroys the object that releaseFile works on.
  releaseFile();
  COrvanTarget::OnFinalRelease();
}
