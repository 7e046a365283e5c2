// The element and its attribute map (CDOMElement.h).

#include "CDOMElement.h"

#include "CInterfacePtr.h"
#include "IDOMAttr.h"
#include "IDOMDocument.h"

namespace {

typedef CInterfacePtr<IDOMNode> tNodeRef;
typedef CInterfacePtr<IDOMNodePrivate> tNodeLinksRef;

const CXString kNoNamespace;

tNodeLinksRef linksOf(IDOMNode* node) {
  tNodeLinksRef links;
  if (node) node->QueryInterface(IID_IDOMNodePrivate, reinterpret_cast<void**>(&links));
  return links;
}

// The attribute node `node` queried for IDOMAttr into *out.
tResultCode attrOf(IDOMNode* node, IDOMAttr** out) {
  return comResultOf(node->QueryInterface(IID_IDOMAttr, reinterpret_cast<void**>(out)) == kcomSuccess);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CDOMElement, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMElement)
ORVAN_INTERFACE_PART(CDOMElement, IID_IDOMNamedNodeMap, IDOMNamedNodeMap)
ORVAN_INTERFACE_PART(CDOMElement, IID_IDOMElement, IDOMElement)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CDOMElement, IDOMNamedNodeMap)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMElement, IDOMElement)

// ---- IDOMElement: the node's operations, the element's own, and those by
// plain name, which are the namespaced ones without a namespace.

#define CDOM_FORWARD_ELEMENT(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMElement, IDOMElement, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_ELEMENT)
CDOM_ELEMENT_OPERATIONS(CDOM_FORWARD_ELEMENT)
#undef CDOM_FORWARD_ELEMENT

// clang-format off
#define CDOM_ELEMENT_BY_PLAIN_NAME(X)                                                               \
  X(getAttribute, (const CXString& name, CXString* value), getAttributeNS(kNoNamespace, name, value)) \
  X(setAttribute, (const CXString& name, const CXString& value), setAttributeNS(kNoNamespace, name, value)) \
  X(removeAttribute, (const CXString& name, IDOMAttr** out), removeAttributeNS(kNoNamespace, name, out)) \
  X(getAttributeNode, (const CXString& name, IDOMAttr** out), getAttributeNodeNS(kNoNamespace, name, out)) \
  X(getElementsByTagName, (const CXString& name, IDOMNodeList** out), getElementsByTagNameNS(kNoNamespace, name, out)) \
  X(hasAttribute, (const CXString& name, int* has), hasAttributeNS(kNoNamespace, name, has))         \
  X(setAttributeNodeNS, (const IDOMAttr* attr), setAttributeNode(const_cast<IDOMAttr*>(attr)))
#define CDOM_MAP_BY_PLAIN_NAME(X)                                                                   \
  X(getNamedItem, (const CXString& name, IDOMNode** out), getNamedItemNS(kNoNamespace, name, out))    \
  X(setNamedItem, (IDOMNode* node), setNamedItem(node))                                             \
  X(removeNamedItem, (const CXString& name, IDOMNode** out), removeNamedItemNS(kNoNamespace, name, out)) \
  X(item, (unsigned index, IDOMNode** out), itemNamedNodeMap(index, out))                           \
  X(getNamedItemNS, (const CXString& namespaceURI, const CXString& localName, IDOMNode** out),       \
    getNamedItemNS(namespaceURI, localName, out))                                                   \
  X(setNamedItemNS, (IDOMNode* node), setNamedItemNS(node))                                         \
  X(removeNamedItemNS, (const CXString& namespaceURI, const CXString& localName, IDOMNode** out),    \
    removeNamedItemNS(namespaceURI, localName, out))                                                \
  X(getNumEntries, (unsigned* count), getNumEntriesNamedNodeMap(count))
// clang-format on

#define CDOM_ELEMENT_CALL(name, parameters, call)          \
  tResultCode CDOMElement::XIDOMElement::name parameters { \
    ORVAN_METHOD_PROLOGUE(CDOMElement, IDOMElement);       \
    return pThis->call;                                    \
  }
CDOM_ELEMENT_BY_PLAIN_NAME(CDOM_ELEMENT_CALL)
#undef CDOM_ELEMENT_CALL

#define CDOM_MAP_CALL(name, parameters, call)                   \
  tResultCode CDOMElement::XIDOMNamedNodeMap::name parameters { \
    ORVAN_METHOD_PROLOGUE(CDOMElement, IDOMNamedNodeMap);       \
    return pThis->call;                                         \
  }
CDOM_MAP_BY_PLAIN_NAME(CDOM_MAP_CALL)
#undef CDOM_MAP_CALL

CDOMElement::CDOMElement(IDOMDocument* document, const CXString& name, IDOMNamespace* ns)
    : CDOMNode(document, kDOMElementNode, name, CXString(), ns) {}

void CDOMElement::OnFinalRelease() {
  removeAndDeleteAttributes();
  CDOMNode::OnFinalRelease();
}

tResultCode CDOMElement::getTagName(CXString* name) { return getNodeName(name); }

// ---- The attribute map

tResultCode CDOMElement::getNumEntriesNamedNodeMap(unsigned* count) {
  *count = m_attributeCount;
  return kcomSuccess;
}

tResultCode CDOMElement::itemNamedNodeMap(unsigned index, IDOMNode** out) {
  if (!m_firstAttribute || index >= m_attributeCount) return kcomFailure;
  tNodeRef attribute(m_firstAttribute);
  for (unsigned step = 0; step < index; ++step) {
    tNodeRef next;
    if (attribute->getNextSibling(&next) != kcomSuccess) return kcomFailure;
    attribute = next;
  }
  *out = attribute.detach();
  return kcomSuccess;
}

tResultCode CDOMElement::getNamedItemNS(const CXString& namespaceURI, const CXString& localName, IDOMNode** out) {
  if (!m_firstAttribute || m_attributeCount == 0) return kcomFailure;
  tNodeRef attribute(m_firstAttribute);
  while (attribute) {
    CXString uri, name;
    attribute->getNamespaceURI(&uri);
    attribute->getLocalName(&name);
    if (uri == namespaceURI && name == localName) {
      *out = attribute.detach();
      return kcomSuccess;
    }
    tNodeRef next;
    attribute->getNextSibling(&next);
    attribute = next;
  }
  return kcomFailure;
}

tResultCode CDOMElement::setNamedItemNS(IDOMNode* node) { return setNamedItem(node); }

tResultCode CDOMElement::setNamedItem(IDOMNode* node) {
  const tNodeLinksRef links = linksOf(node);
  if (!links) return kcomFailure;
  // Only this module's nodes are linked, each into one map at a time.
  CDOMNode* const member = fromLinks(links);
  if (!member || (member->attributeMapOwner() && member->attributeMapOwner() != this)) return kcomFailure;
  const tNodeRef held(node);
  CXString uri, name, localName;
  node->getNamespaceURI(&uri);
  node->getNodeName(&name);
  node->getLocalName(&localName);
  // A nameless node could never be found again: refused, so that the count
  // stays the chain's length.
  if (name.isEmpty()) return kcomFailure;
  // The attribute of the same namespace and local name goes; also the node
  // itself when it is already in this map, so that it moves to the end.
  tNodeRef replaced;
  removeNamedItemNS(uri, localName.isEmpty() ? name : localName, &replaced);
  if (m_attributeCount > 0) {
    tNodeRef last;
    if (itemNamedNodeMap(m_attributeCount - 1, &last) != kcomSuccess) return kcomFailure;
    const tNodeLinksRef lastLinks = linksOf(last);
    if (!lastLinks) return kcomFailure;
    links->setNextSibling(nullptr);
    links->setPreviousSibling(last);
    lastLinks->setNextSibling(node);
  } else {
    links->setPreviousSibling(nullptr);
    links->setNextSibling(nullptr);
    replaceCounted(&m_firstAttribute, node);
  }
  member->setAttributeMapOwner(this);
  ++m_attributeCount;
  return kcomSuccess;
}

tResultCode CDOMElement::removeNamedItemNS(const CXString& namespaceURI, const CXString& localName, IDOMNode** out) {
  if (m_attributeCount == 0) return kcomFailure;
  tNodeRef attribute;
  if (const tResultCode code = getNamedItemNS(namespaceURI, localName, &attribute)) return code;
  return unlinkAttribute(attribute, out);
}

tResultCode CDOMElement::unlinkAttribute(IDOMNode* attribute, IDOMNode** out) {
  const tNodeLinksRef links = linksOf(attribute);
  if (!links) return kcomFailure;
  tNodeRef next, previous;
  attribute->getNextSibling(&next);
  attribute->getPreviousSibling(&previous);
  if (m_firstAttribute == attribute) replaceCounted(&m_firstAttribute, static_cast<IDOMNode*>(next));
  if (next) {
    if (const tNodeLinksRef nextLinks = linksOf(next)) nextLinks->setPreviousSibling(previous);
  }
  if (previous) {
    if (const tNodeLinksRef previousLinks = linksOf(previous)) previousLinks->setNextSibling(next);
  }
  links->setPreviousSibling(nullptr);
  links->setNextSibling(nullptr);
  if (CDOMNode* const member = fromLinks(links)) member->setAttributeMapOwner(nullptr);
  if (m_attributeCount > 0) --m_attributeCount;
  if (out) {
    attribute->AddRef();
    *out = attribute;
  }
  return kcomSuccess;
}

void CDOMElement::removeAndDeleteAttributes() {
  while (m_firstAttribute) {
    const tNodeRef first(m_firstAttribute);
    unlinkAttribute(first, nullptr);
  }
  m_attributeCount = 0;
}

// ---- The element's attribute operations

tResultCode CDOMElement::setAttributeNS(const CXString& namespaceURI, const CXString& qualifiedName,
                                        const CXString& value) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMAttr> attribute;
  if (getOwnerDocument(&document) != kcomSuccess ||
      document->createAttributeNS(namespaceURI, qualifiedName, &attribute) != kcomSuccess ||
      attribute->setValue(value) != kcomSuccess) {
    return kcomFailure;
  }
  return setAttributeNode(attribute);
}

tResultCode CDOMElement::getAttributeNS(const CXString& namespaceURI, const CXString& localName, CXString* value) {
  tNodeRef attribute;
  if (getNamedItemNS(namespaceURI, localName, &attribute) != kcomSuccess) return kcomFailure;
  return comResultOf(attribute->getNodeValue(value) == kcomSuccess);
}

tResultCode CDOMElement::getAttributeNodeNS(const CXString& namespaceURI, const CXString& localName, IDOMAttr** out) {
  tNodeRef attribute;
  if (getNamedItemNS(namespaceURI, localName, &attribute) != kcomSuccess) return kcomFailure;
  return attrOf(attribute, out);
}

tResultCode CDOMElement::removeAttributeNS(const CXString& namespaceURI, const CXString& localName, IDOMAttr** out) {
  tNodeRef attribute;
  CInterfacePtr<IDOMAttr> attr;
  if (getNamedItemNS(namespaceURI, localName, &attribute) != kcomSuccess || attrOf(attribute, &attr) != kcomSuccess ||
      unlinkAttribute(attribute, nullptr) != kcomSuccess) {
    return kcomFailure;
  }
  *out = attr.detach();
  return kcomSuccess;
}

tResultCode CDOMElement::hasAttributeNS(const CXString& namespaceURI, const CXString& localName, int* has) {
  tNodeRef attribute;
  *has = getNamedItemNS(namespaceURI, localName, &attribute) == kcomSuccess ? 1 : 0;
  return kcomSuccess;
}

tResultCode CDOMElement::setAttributeNode(IDOMAttr* attr) { return comResultOf(setNamedItem(attr) == kcomSuccess); }

tResultCode CDOMElement::removeAttributeNode(IDOMAttr* attr) {
  CXString name;
  if (!attr || attr->getNodeName(&name) != kcomSuccess) return kcomFailure;
  tNodeRef removed;
  return removeNamedItemNS(kNoNamespace, name, &removed);
}

tResultCode CDOMElement::getElementsByTagNameNS(const CXString&, const CXString&, IDOMNodeList**) {
  return kcomNotImplemented;
}
