// Walking, finding, compacting and indenting DOM trees (xmlDOMUtils.h).

#include "xmlDOMUtils.h"

#include "CXMLOutput.h"
#include "CXString.h"
#include "IDOMCharacterData.h"
#include "IDOMDocument.h"
#include "xmlDOMWalk.h"

namespace {

// `node` itself or its first following sibling that is an element.
int getNextElement(IDOMNode* node, IDOMElement** out) {
  // The smart pointer holds a reference to the node being examined, so the caller's `node` is only
  // read. A null `node` skips the loop and gives 0.
  CInterfacePtr<IDOMNode> current(node);
  while (current) {
    tDOMNodeType type;
    // A node whose type cannot be read ends the search with 0 rather than being passed over.
    if (!xmlNodeType(current, &type)) return 0;
    if (type == kDOMElementNode)
      return succeeded(current->QueryInterface(IID_IDOMElement, reinterpret_cast<void**>(out)));
    CInterfacePtr<IDOMNode> next;
    current->getNextSibling(&next);
    current = next;
  }
  return 0;
}

// The first child element of `node` for which `matches(element)` holds.
template <class Matches>
int findChildElement(IDOMNode* node, IDOMElement** out, Matches matches) {
  CInterfacePtr<IDOMElement> element;
  for (int found = xmlGetFirstElement(node, &element); found;) {
    if (matches(static_cast<IDOMElement*>(element))) {
      *out = element.detach();
      return 1;
    }
    // The sibling goes into a pointer of its own because `element` must stay alive while it is
    // asked for its successor. The reference to the old element is given up only by the assignment
    // below.
    CInterfacePtr<IDOMElement> next;
    found = xmlGetNextElement(element, &next);
    element = next;
  }
  return 0;
}

// A name that cannot be read counts as a mismatch, so the searches built on this go on to the next
// child instead of failing.
bool hasNodeName(IDOMNode* node, const CXString& name, tStringComparisonMode mode) {
  CXString nodeName;
  return succeeded(node->getNodeName(&nodeName)) && nodeName.equals(name, mode);
}

// Whether `node` has, for each attribute of `wanted`, one of the same name
// with a value equal to it ignoring case (and, with `exactCount`, no others).
bool hasAttributesOf(IDOMNode* node, IDOMNamedNodeMap* wanted, int exactCount) {
  unsigned wantedCount = 0, ownCount = 0;
  if (!succeeded(wanted->getNumEntries(&wantedCount))) return false;
  CInterfacePtr<IDOMNamedNodeMap> own;
  // A node that has no attribute map leaves `own` null and `ownCount` 0. It still matches an empty
  // `wanted`, but the loop below turns it down as soon as one attribute is wanted.
  if (succeeded(node->getAttributes(&own)) && !succeeded(own->getNumEntries(&ownCount))) return false;
  // Comparing the counts is enough to rule out extra attributes, since the loop then finds each
  // wanted name on the node.
  if (exactCount && ownCount != wantedCount) return false;
  for (unsigned i = 0; i < wantedCount; ++i) {
    CInterfacePtr<IDOMNode> attribute, match;
    CXString name, value, matchValue;
    if (!own || !succeeded(wanted->item(i, &attribute)) || !succeeded(attribute->getNodeName(&name)) ||
        !succeeded(attribute->getNodeValue(&value)) || !succeeded(own->getNamedItem(name, &match)) ||
        !succeeded(match->getNodeValue(&matchValue)) || !matchValue.equals(value, kStringCompareIgnoreCase)) {
      return false;
    }
  }
  return true;
}

// A text of the line-break marker and `depth` tabs; empty for depth -1.
bool newIndentation(IDOMDocument* document, int depth, IDOMText** out) {
  CXString text;
  const unsigned short marker = kxmlLineBreakMarker, tab = '\t';
  if (depth >= 0) text.append(&marker, 1);
  for (int i = 0; i < depth; ++i) text.append(&tab, 1);
  return succeeded(document->createTextNode(text, out));
}

// Puts an indentation text before each element child and, when the last child is an element, one
// after it for the parent's end tag. For a holding b holding c, started at depth 0 on a: b gets a
// marker, c gets a marker and one tab, the text after c is a marker alone, and the text after b is
// empty.
bool addIndentationToNode(IDOMNode* node, IDOMDocument* document, int depth) {
  return xmlForEachChild(node, [&](IDOMNode* child) {
    tDOMNodeType type;
    if (!xmlNodeType(child, &type)) return false;
    if (type != kDOMElementNode) return true;
    CInterfacePtr<IDOMText> before, after;
    CInterfacePtr<IDOMNode> next;
    // The walk fetched the following sibling before this call, so the text inserted here is not
    // visited as a child.
    if (!newIndentation(document, depth, &before) || !succeeded(node->insertBefore(before, child)) ||
        !addIndentationToNode(child, document, depth + 1)) {
      return false;
    }
    if (succeeded(child->getNextSibling(&next))) return true;  // not the last child
    // One level less than the children, because what follows is the end tag of `node` itself.
    return newIndentation(document, depth - 1, &after) && succeeded(node->appendChild(after));
  });
}

}  // namespace

int xmlGetFirstElement(IDOMNode* node, IDOMElement** out) {
  CInterfacePtr<IDOMNode> child;
  return succeeded(node->getFirstChild(&child)) && getNextElement(child, out);
}

// The search starts at the sibling, so `element` itself is not returned; getNextElement would
// accept the node it is given.
int xmlGetNextElement(IDOMNode* element, IDOMElement** out) {
  CInterfacePtr<IDOMNode> sibling;
  return succeeded(element->getNextSibling(&sibling)) && getNextElement(sibling, out);
}

int xmlGetElementByName(IDOMNode* node, const CXString& name, IDOMElement** out) {
  return findChildElement(node, out,
                          [&](IDOMElement* element) { return hasNodeName(element, name, kStringCompareExact); });
}

// Joins the text and CDATA children in order, without descending into elements. The result tells
// whether the node has a child, not whether text was found: an element holding only other elements
// gives 1 and an empty `text`. `text` is emptied first, so it is also empty when 0 is returned.
int getChildNodeText(IDOMNode* node, CXString* text) {
  *text = CXString();
  CInterfacePtr<IDOMNode> first;
  if (!node || !succeeded(node->getFirstChild(&first)) || !first) return 0;
  xmlForEachChild(node, [&](IDOMNode* child) {
    tDOMNodeType type;
    CXString value;
    if (!xmlNodeType(child, &type)) return false;
    if (type != kDOMTextNode && type != kDOMCDATASectionNode) return true;
    if (!succeeded(child->getNodeValue(&value))) return false;
    text->append(value);
    return true;
  });
  return 1;
}

int xmlGetElementByNameNS(IDOMNode* element, const CXString& namespaceURI, const CXString& localName,
                          IDOMElement** out) {
  // The namespace is asked for only once the name matches, and a child whose namespace cannot be
  // read is no match.
  return findChildElement(element, out, [&](IDOMElement* child) {
    CXString uri;
    return hasNodeName(child, localName, kStringCompareExact) && succeeded(child->getNamespaceURI(&uri)) &&
           uri == namespaceURI;
  });
}

// Finds the first child whose name matches ignoring case, unlike the exact match of
// xmlGetElementByName. Null `attributes` accept any attributes. `out` is written only on a match.
int xmlGetNamedChildNode(const CXString& name, IDOMNamedNodeMap* attributes, int exactCount, IDOMNode* node,
                         IDOMNode** out) {
  bool found = false;
  xmlForEachChild(node, [&](IDOMNode* child) {
    found = hasNodeName(child, name, kStringCompareIgnoreCase) &&
            (!attributes || hasAttributesOf(child, attributes, exactCount));
    if (found) {
      // The walk releases its own reference to the child when it ends, so the caller needs one of
      // its own, which it must release.
      child->AddRef();
      *out = child;
    }
    // A match stops the walk by returning false, which is why the answer is taken from `found` and
    // not from the result of the walk.
    return !found;
  });
  return found;
}

// Looks at all children before changing any, since text may go only where an element stands beside
// it. A node with text alone keeps it; beside an element every text child is removed, whatever it
// contains, while CDATA sections and comments stay.
int xmlCompactNode(IDOMNode* node) {
  bool hasElement = false;
  const bool kindsRead = xmlForEachChild(node, [&](IDOMNode* child) {
    tDOMNodeType type;
    if (!xmlNodeType(child, &type)) return false;
    hasElement = hasElement || type == kDOMElementNode;
    return true;
  });
  if (!kindsRead) return 0;
  if (!hasElement) return 1;
  return xmlForEachChild(node, [&](IDOMNode* child) {
    tDOMNodeType type;
    if (!xmlNodeType(child, &type)) return false;
    // Removing the child during the walk works because its next sibling has already been taken.
    if (type == kDOMTextNode) return succeeded(node->removeChild(child));
    return type != kDOMElementNode || xmlCompactNode(child);
  });
}

// Compacting comes first so that indentation from an earlier run is removed instead of being added
// to. A failure part way leaves the changes made up to then in the tree.
int xmlBeautifyNode(IDOMNode* node) {
  CInterfacePtr<IDOMDocument> document;
  return xmlCompactNode(node) && succeeded(node->getOwnerDocument(&document)) &&
         addIndentationToNode(node, document, 0);
}

void xmlTest() {}
