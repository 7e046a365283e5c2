// The element walk of ResourceFiles.h.

#ifndef RESOURCE_FILES_WALK_H
#define RESOURCE_FILES_WALK_H

#include "CInterfacePtr.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "xmlDOMUtils.h"

template <class Visit>
bool forEachStringElement(IDOMDocument* document, Visit visit) {
  // The document element is the document's first child element.
  CInterfacePtr<IDOMElement> root;
  if (!xmlGetFirstElement(document, &root)) return true;
  CInterfacePtr<IDOMElement> element;
  if (!xmlGetFirstElement(root, &element)) return true;
  while (element) {
    CXString name;
    if (!comFailed(element->getNodeName(&name)) && name == CXString("string") && !visit(static_cast<IDOMElement*>(element))) return false;
    CInterfacePtr<IDOMElement> next;
    if (!xmlGetNextElement(element, &next)) break;
    element = next;
  }
  return true;
}

#endif  // RESOURCE_FILES_WALK_H
