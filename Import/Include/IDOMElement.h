// Elements of the XML document object model and their attribute maps. An
// element answers IDOMNamedNodeMap itself, for its own attributes, which it
// keeps in the order they were added. Attributes are told apart by
// namespace URI and local name; the operations by plain name are those by
// namespace with an empty URI. A missing attribute is a failure
// (kcomFailure, out-parameter untouched), never an empty text.

#ifndef I_DOM_ELEMENT_H
#define I_DOM_ELEMENT_H

#include "IDOMNode.h"

class IDOMAttr;

// {A58C39F9-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMElement = {0xA58C39F9, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {A58C39F5-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMNamedNodeMap = {
    0xA58C39F5, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IDOMElement : public IDOMNode {
 public:
  virtual tResultCode getAttribute(const CXString& name, CXString* value) = 0;
  virtual tResultCode setAttribute(const CXString& name, const CXString& value) = 0;
  // Hands the removed attribute back.
  virtual tResultCode removeAttribute(const CXString& name, IDOMAttr** out) = 0;
  virtual tResultCode getAttributeNode(const CXString& name, IDOMAttr** out) = 0;
  virtual tResultCode setAttributeNode(IDOMAttr* attr) = 0;
  // Removes the attribute without namespace named as `attr`.
  virtual tResultCode removeAttributeNode(IDOMAttr* attr) = 0;
  // Not implemented.
  virtual tResultCode getElementsByTagName(const CXString& name, IDOMNodeList** out) = 0;
  virtual tResultCode getAttributeNS(const CXString& namespaceURI, const CXString& localName, CXString* value) = 0;
  // Adds a new attribute node, which takes the place of one of the same URI
  // and local name.
  virtual tResultCode setAttributeNS(const CXString& namespaceURI, const CXString& qualifiedName,
                                     const CXString& value) = 0;
  virtual tResultCode removeAttributeNS(const CXString& namespaceURI, const CXString& localName, IDOMAttr** out) = 0;
  virtual tResultCode getAttributeNodeNS(const CXString& namespaceURI, const CXString& localName, IDOMAttr** out) = 0;
  virtual tResultCode setAttributeNodeNS(const IDOMAttr* attr) = 0;
  // Not implemented.
  virtual tResultCode getElementsByTagNameNS(const CXString& namespaceURI, const CXString& localName,
                                             IDOMNodeList** out) = 0;
  // Set `has` and succeed whether or not the attribute exists.
  virtual tResultCode hasAttribute(const CXString& name, int* has) = 0;
  virtual tResultCode hasAttributeNS(const CXString& namespaceURI, const CXString& localName, int* has) = 0;
  // The node name.
  virtual tResultCode getTagName(CXString* name) = 0;

 protected:
  ~IDOMElement() = default;
};

class IDOMNamedNodeMap : public IUnknown {
 public:
  // The attribute of that local name without namespace.
  virtual tResultCode getNamedItem(const CXString& name, IDOMNode** out) = 0;
  // Adds the attribute last, replacing one of the same URI and local name;
  // the replaced one is not handed back. A node without a name, or one in
  // another element's map, is refused.
  virtual tResultCode setNamedItem(IDOMNode* node) = 0;
  virtual tResultCode removeNamedItem(const CXString& name, IDOMNode** out) = 0;
  // The attribute at `index` in the order they were added.
  virtual tResultCode item(unsigned index, IDOMNode** out) = 0;
  virtual tResultCode getNamedItemNS(const CXString& namespaceURI, const CXString& localName, IDOMNode** out) = 0;
  virtual tResultCode setNamedItemNS(IDOMNode* node) = 0;
  virtual tResultCode removeNamedItemNS(const CXString& namespaceURI, const CXString& localName, IDOMNode** out) = 0;
  virtual tResultCode getNumEntries(unsigned* count) = 0;

 protected:
  ~IDOMNamedNodeMap() = default;
};

#endif  // I_DOM_ELEMENT_H
