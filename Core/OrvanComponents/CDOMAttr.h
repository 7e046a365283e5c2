// CDOMAttr: the attribute node of the DOM (IDOMAttr.h), type 2. Its name
// and value are the node's; it never has children, since the node's
// insertion refuses an attribute as parent. Made by the document without
// an owner document; elements keep attributes in their maps (CDOMElement.h).

#ifndef CDOM_ATTR_H
#define CDOM_ATTR_H

#include "CDOMNode.h"
#include "IDOMAttr.h"

// clang-format off
#define CDOM_ATTR_OPERATIONS(X)                     \
  X(getName, (CXString* name), (name))              \
  X(getValue, (CXString* value), (value))           \
  X(setValue, (const CXString& value), (value))     \
  X(isSpecified, (int* specified), (specified))     \
  X(getOwnerElement, (IDOMElement** out), (out))
// clang-format on

class CDOMAttr : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Takes over one reference to `ownerElement` (may be null), given back at
  // the final release.
  CDOMAttr(IDOMDocument* document, const CXString& name, const CXString& value, IDOMNamespace* ns, int specified,
           IDOMElement* ownerElement);

  void OnFinalRelease() override;

#define CDOM_DECLARE_VIRTUAL(name, parameters, arguments) virtual tResultCode name parameters;
  CDOM_ATTR_OPERATIONS(CDOM_DECLARE_VIRTUAL)
#undef CDOM_DECLARE_VIRTUAL

  ORVAN_BEGIN_INTERFACE_PART(IDOMAttr, IDOMAttr)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_ATTR_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMAttr)

 private:
  const int m_specified;
  IDOMElement* m_ownerElement;
};

#endif  // CDOM_ATTR_H
