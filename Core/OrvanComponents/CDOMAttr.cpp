// The attribute node (CDOMAttr.h).

#include "CDOMAttr.h"

#include "IDOMElement.h"

// Links the attribute's interface to the node code: name and value calls end in the node's own
// operations, and only the specified flag and the owner element are kept here. The owner is held
// by one counted reference from construction to the final release.
ORVAN_BEGIN_INTERFACE_MAP(CDOMAttr, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMAttr)
ORVAN_INTERFACE_PART(CDOMAttr, IID_IDOMAttr, IDOMAttr)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CDOMAttr, IDOMAttr)
#define CDOM_ATTR_FORWARD(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMAttr, IDOMAttr, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_ATTR_FORWARD)
CDOM_ATTR_OPERATIONS(CDOM_ATTR_FORWARD)
#undef CDOM_ATTR_FORWARD

CDOMAttr::CDOMAttr(IDOMDocument* document, const CXString& name, const CXString& value, IDOMNamespace* ns,
                   int specified, IDOMElement* ownerElement)
    : CDOMNode(document, kDOMAttributeNode, name, value, ns), m_specified(specified), m_ownerElement(ownerElement) {}

void CDOMAttr::OnFinalRelease() {
  if (m_ownerElement) {
    IDOMElement* const element = m_ownerElement;
    // The member is cleared before the release, so code that runs during it cannot reach the
    // element through this attribute.
    m_ownerElement = nullptr;
    element->Release();
  }
  CDOMNode::OnFinalRelease();
}

tResultCode CDOMAttr::getName(CXString* name) { return getNodeName(name); }
tResultCode CDOMAttr::getValue(CXString* value) { return getNodeValue(value); }
tResultCode CDOMAttr::setValue(const CXString& value) { return setNodeValue(value); }

// The flag is fixed at construction; a later setValue leaves it as it was.
tResultCode CDOMAttr::isSpecified(int* specified) {
  *specified = m_specified;
  return kcomSuccess;
}

tResultCode CDOMAttr::getOwnerElement(IDOMElement** out) { return handOutCounted(m_ownerElement, out); }
