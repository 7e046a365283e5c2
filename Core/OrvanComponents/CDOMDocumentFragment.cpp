// The document fragment (CDOMDocumentFragment.h).

#include "CDOMDocumentFragment.h"

ORVAN_BEGIN_INTERFACE_MAP(CDOMDocumentFragment, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMDocumentFragment)
ORVAN_INTERFACE_PART(CDOMDocumentFragment, IID_IDOMDocumentFragment, IDOMDocumentFragment)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CDOMDocumentFragment, IDOMDocumentFragment)
#define CDOM_FORWARD_FRAGMENT(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMDocumentFragment, IDOMDocumentFragment, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_FRAGMENT)
#undef CDOM_FORWARD_FRAGMENT

CDOMDocumentFragment::CDOMDocumentFragment(IDOMDocument* owner)
    : CDOMNode(owner, kDOMDocumentFragmentNode, CXString(), CXString(), nullptr) {}
