// Walks over the children and attributes of a DOM node, shared by the XML
// writer and the DOM utilities. Not exported.

#ifndef XML_DOM_WALK_H
#define XML_DOM_WALK_H

#include "CInterfacePtr.h"
#include "IDOMElement.h"

inline bool succeeded(tResultCode result) { return !comFailed(result); }

inline bool xmlNodeType(IDOMNode* node, tDOMNodeType* type) { return !comFailed(node->getNodeType(type)); }

// Calls `visit(child)` for each child of `node` in order until it returns
// false (then returns false). The DOM answering that there is no further
// node ends the walk. Each child's next sibling is taken before the child is
// visited, so `visit` may remove the child or insert nodes before it.
template <class Visit>
bool xmlForEachChild(IDOMNode* node, Visit visit) {
  CInterfacePtr<IDOMNode> child;
  if (comFailed(node->getFirstChild(&child))) return true;
  while (child) {
    CInterfacePtr<IDOMNode> next;
    child->getNextSibling(&next);  // a failure leaves `next` null: no further node
    if (!visit(static_cast<IDOMNode*>(child))) return false;
    child = next;
  }
  return true;
}

// Calls `visit(attribute)` for each attribute of an element in the order of
// its attribute map until it returns false. An attribute that cannot be read
// ends the walk, as do nodes without attributes.
template <class Visit>
void xmlForEachAttribute(IDOMNode* element, Visit visit) {
  CInterfacePtr<IDOMNamedNodeMap> attributes;
  unsigned count = 0;
  if (comFailed(element->getAttributes(&attributes)) || comFailed(attributes->getNumEntries(&count))) return;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IDOMNode> attribute;
    if (comFailed(attributes->item(i, &attribute)) || !visit(static_cast<IDOMNode*>(attribute))) return;
  }
}

#endif  // XML_DOM_WALK_H
