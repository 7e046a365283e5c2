// The element walk of ResourceFiles.h.

#ifndef RESOURCE_FILES_WALK_H
#define RESOURCE_FILES_WALK_H

#include "CInterfacePtr.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "xmlDOMUtils.h"

// Visits the direct children of the document element whose node name equals the given one, in
// sibling order. The result is false only when the visitor stops the walk; a missing root or a
// root without child elements counts as a finished walk.
template <class Visit>
bool forEachElementNamed(IDOMDocument* document, const char* name, Visit visit) {
  // The document element is the document's first child element.
  CInterfacePtr<IDOMElement> root;
  if (!xmlGetFirstElement(document, &root)) return true;
  CInterfacePtr<IDOMElement> element;
  if (!xmlGetFirstElement(root, &element)) return true;
  while (element) {
    CXString elementName;
    if (!comFailed(element->getNodeName(&elementName)) && elementName == CXString(name) &&
        !visit(static_cast<IDOMElement*>(element))) {
      return false;
    }
    CInterfacePtr<IDOMElement> next;
    if (!xmlGetNextElement(element, &next)) break;
    element = next;
  }
  return true;
}

#endif  // RESOURCE_FILES_WALK_H
