// The walks the readers of the document server's answers share: a direct
// child element by exact tag name, and each child element in order with
// its tag name. A null parent has no children.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_DOM_H
#define QUARK_SERVER_STORE_QUARK_DDS_DOM_H

#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDOMElement.h"
#include "xmlDOMUtils.h"

// The first child element of `parent` named `name` (exact), or null.
inline CInterfacePtr<IDOMElement> childElement(IDOMNode* parent, const char* name) {
  CInterfacePtr<IDOMElement> found;
  if (!parent || !xmlGetElementByName(parent, CXString(name), &found)) return CInterfacePtr<IDOMElement>();
  return found;
}

// Calls visit(element, tag) for each child element of `parent`, in order.
template <class Visit>
void forEachChildElement(IDOMNode* parent, Visit visit) {
  CInterfacePtr<IDOMElement> element;
  if (!parent || !xmlGetFirstElement(parent, &element)) return;
  while (element) {
    CXString tag;
    if (element->getTagName(&tag) == kcomSuccess) visit(static_cast<IDOMElement*>(element), tag.getUTF8String());
    CInterfacePtr<IDOMElement> next;
    if (!xmlGetNextElement(element, &next)) break;
    element = next;
  }
}

#endif  // QUARK_SERVER_STORE_QUARK_DDS_DOM_H
