// CDOMElement: the element of the DOM (IDOMElement.h), type 1, which is
// also the map of its own attributes (IDOMNamedNodeMap). The attributes form
// a chain in the order they were added, linked through their own sibling
// links: the element holds the first, each attribute its neighbours. An
// attribute in a map has no parent and holds no reference to the element.
//
// Attributes are told apart by namespace URI and local name; the operations
// by plain name are those by namespace with the empty URI. A node is linked
// into one map at a time, and the count always equals the chain's length.

#ifndef CDOM_ELEMENT_H
#define CDOM_ELEMENT_H

#include "CDOMNode.h"
#include "IDOMElement.h"

// clang-format off
// The element's own operations, as X(name, parameters, arguments).
#define CDOM_ELEMENT_OPERATIONS(X)                                                                     \
  X(setAttributeNode, (IDOMAttr* attr), (attr))                                                        \
  X(removeAttributeNode, (IDOMAttr* attr), (attr))                                                     \
  X(getAttributeNS, (const CXString& namespaceURI, const CXString& localName, CXString* value),         \
    (namespaceURI, localName, value))                                                                  \
  X(setAttributeNS, (const CXString& namespaceURI, const CXString& qualifiedName, const CXString& value),\
    (namespaceURI, qualifiedName, value))                                                              \
  X(removeAttributeNS, (const CXString& namespaceURI, const CXString& localName, IDOMAttr** out),       \
    (namespaceURI, localName, out))                                                                    \
  X(getAttributeNodeNS, (const CXString& namespaceURI, const CXString& localName, IDOMAttr** out),      \
    (namespaceURI, localName, out))                                                                    \
  X(getElementsByTagNameNS, (const CXString& namespaceURI, const CXString& localName, IDOMNodeList** out),\
    (namespaceURI, localName, out))                                                                    \
  X(hasAttributeNS, (const CXString& namespaceURI, const CXString& localName, int* has),                \
    (namespaceURI, localName, has))                                                                    \
  X(getTagName, (CXString* name), (name))
// The map's operations that have a method of their own.
#define CDOM_NAMED_NODE_MAP_OPERATIONS(X)                                                              \
  X(setNamedItem, (IDOMNode* node), (node))                                                            \
  X(getNamedItemNS, (const CXString& namespaceURI, const CXString& localName, IDOMNode** out),          \
    (namespaceURI, localName, out))                                                                    \
  X(removeNamedItemNS, (const CXString& namespaceURI, const CXString& localName, IDOMNode** out),       \
    (namespaceURI, localName, out))
// clang-format on

class CDOMElement : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // `ns` may be null (no namespace).
  CDOMElement(IDOMDocument* document, const CXString& name, IDOMNamespace* ns);

  // Releases the attributes, then the node's final release.
  void OnFinalRelease() override;

#define CDOM_DECLARE_VIRTUAL(name, parameters, arguments) virtual tResultCode name parameters;
  CDOM_ELEMENT_OPERATIONS(CDOM_DECLARE_VIRTUAL)
  CDOM_NAMED_NODE_MAP_OPERATIONS(CDOM_DECLARE_VIRTUAL)
#undef CDOM_DECLARE_VIRTUAL
  // setNamedItem.
  virtual tResultCode setNamedItemNS(IDOMNode* node);
  // The attribute at `index`, in the order they were added.
  virtual tResultCode itemNamedNodeMap(unsigned index, IDOMNode** out);
  virtual tResultCode getNumEntriesNamedNodeMap(unsigned* count);
  // Takes every attribute out of the chain, first to last; each goes unless
  // a client still holds it.
  virtual void removeAndDeleteAttributes();

  ORVAN_BEGIN_INTERFACE_PART(IDOMNamedNodeMap, IDOMNamedNodeMap)
  tResultCode getNamedItem(const CXString& name, IDOMNode** out) override;
  tResultCode setNamedItem(IDOMNode* node) override;
  tResultCode removeNamedItem(const CXString& name, IDOMNode** out) override;
  tResultCode item(unsigned index, IDOMNode** out) override;
  tResultCode getNamedItemNS(const CXString& namespaceURI, const CXString& localName, IDOMNode** out) override;
  tResultCode setNamedItemNS(IDOMNode* node) override;
  tResultCode removeNamedItemNS(const CXString& namespaceURI, const CXString& localName, IDOMNode** out) override;
  tResultCode getNumEntries(unsigned* count) override;
  ORVAN_END_INTERFACE_PART(IDOMNamedNodeMap)

  ORVAN_BEGIN_INTERFACE_PART(IDOMElement, IDOMElement)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  tResultCode getAttribute(const CXString& name, CXString* value) override;
  tResultCode setAttribute(const CXString& name, const CXString& value) override;
  tResultCode removeAttribute(const CXString& name, IDOMAttr** out) override;
  tResultCode getAttributeNode(const CXString& name, IDOMAttr** out) override;
  tResultCode getElementsByTagName(const CXString& name, IDOMNodeList** out) override;
  tResultCode hasAttribute(const CXString& name, int* has) override;
  tResultCode setAttributeNodeNS(const IDOMAttr* attr) override;
  CDOM_ELEMENT_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMElement)

 private:
  // Unlinks `attribute`, a member of the chain, and hands it to *out.
  tResultCode unlinkAttribute(IDOMNode* attribute, IDOMNode** out);

  IDOMNode* m_firstAttribute = nullptr;
  u32 m_attributeCount = 0;
};

#endif  // CDOM_ELEMENT_H
