// The node interfaces of the XML document object model: what every node of
// a DOM tree answers, whatever its kind (W3C DOM Level 2 Core with
// namespaces). The DOM lives in OrvanComponents; outside it a tree is
// reached only through these interfaces, starting from the implementation
// object (IDOMDocument.h).
//
// Every operation returns a result code: 0 on success, kcomFailure for a
// missing node (no parent, no such child or sibling, an index out of range)
// or a refused change, kcomNoInterface when the node does not answer the
// interface asked for, 0x80000001 for an operation that is not implemented.
// Texts are returned by copy into a CXString the caller owns; every node
// handed out carries one reference for the caller. Booleans come back as 1
// or 0 through an int. Out-parameters are untouched on failure.
//
// Names: a node's name is kept as given; a "#" in it separates the prefix
// (before the first "#") from the local name (the rest). A colon is not a
// separator. Elements built by the XML reader carry their local name only.
//
// The slot order of each interface is its contract. Nodes hold no lock: a
// tree is used by one thread at a time.

#ifndef I_DOM_NODE_H
#define I_DOM_NODE_H

#include "IUnknown.h"

class CXString;
class IDOMDocument;
class IDOMNamedNodeMap;
class IDOMNodeList;

// The node kinds, by the numbers of the W3C recommendation.
enum tDOMNodeType : int32 {
  kDOMElementNode = 1,
  kDOMAttributeNode = 2,
  kDOMTextNode = 3,
  kDOMCDATASectionNode = 4,
  kDOMEntityReferenceNode = 5,
  kDOMEntityNode = 6,
  kDOMProcessingInstructionNode = 7,
  kDOMCommentNode = 8,
  kDOMDocumentNode = 9,
  kDOMDocumentTypeNode = 10,
  kDOMDocumentFragmentNode = 11,
  kDOMNotationNode = 12,
};

// {A58C39F2-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMNode = {0xA58C39F2, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {07E2CFB2-08AC-11D5-A086-0080AD783050}
inline constexpr _GUID IID_IDOMNodePrivate = {
    0x07E2CFB2, 0x08AC, 0x11D5, {0xA0, 0x86, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {A58C39F1-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMNodeList = {
    0xA58C39F1, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {804984D0-0E1C-11D5-A089-0080AD783050}
inline constexpr _GUID IID_IDOMNamespace = {
    0x804984D0, 0x0E1C, 0x11D5, {0xA0, 0x89, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class IDOMNode : public IUnknown {
 public:
  // ---- Changing the children. Children are linked, and compared, by the
  // interface pointer under which they were inserted. A node inserted while
  // it has a parent is first removed from it (refused when it is linked
  // there under another pointer). An attribute takes no children; a node of
  // another document, a document, and the node itself or one of its
  // ancestors are refused. Inserting a document fragment moves its children
  // instead, in their order.

  // Inserts `newChild` before `refChild`; appends it when `refChild` is
  // null or not a child of this node.
  virtual tResultCode insertBefore(IDOMNode* newChild, IDOMNode* refChild) = 0;
  // Puts `newChild` in the place of `oldChild`, which leaves the tree. A
  // null `newChild`, or one equal to `oldChild`, changes nothing.
  virtual tResultCode replaceChild(IDOMNode* newChild, IDOMNode* oldChild) = 0;
  virtual tResultCode removeChild(IDOMNode* oldChild) = 0;
  virtual tResultCode appendChild(IDOMNode* newChild) = 0;
  virtual tResultCode hasChildNodes(int* has) = 0;
  // Not implemented.
  virtual tResultCode cloneNode(int deep, IDOMNode** out) = 0;
  // Does nothing.
  virtual tResultCode normalize() = 0;
  // Answers 0.
  virtual tResultCode isSupported(const CXString& feature, const CXString& version, int* supported) = 0;
  // Elements only (kcomNoInterface for the other kinds).
  virtual tResultCode hasAttributes(int* has) = 0;

  // ---- Reading the node

  virtual tResultCode getNodeName(CXString* name) = 0;
  // The text of a text, CDATA, comment, attribute or processing-instruction
  // node.
  virtual tResultCode getNodeValue(CXString* value) = 0;
  virtual tResultCode setNodeValue(const CXString& value) = 0;
  virtual tResultCode getNodeType(tDOMNodeType* type) = 0;
  virtual tResultCode getParentNode(IDOMNode** parent) = 0;
  // The node itself as the list of its children.
  virtual tResultCode getChildNodes(IDOMNodeList** children) = 0;
  virtual tResultCode getFirstChild(IDOMNode** child) = 0;
  virtual tResultCode getLastChild(IDOMNode** child) = 0;
  virtual tResultCode getPreviousSibling(IDOMNode** sibling) = 0;
  virtual tResultCode getNextSibling(IDOMNode** sibling) = 0;
  // An element's attributes (kcomNoInterface for the other kinds).
  virtual tResultCode getAttributes(IDOMNamedNodeMap** attributes) = 0;
  // The document the node belongs to; a document answers itself. Fails for
  // a node that belongs to none (an attribute, a document type).
  virtual tResultCode getOwnerDocument(IDOMDocument** document) = 0;
  // Elements and attributes: the namespace URI, prefix and local name (each
  // empty when there is none). The other kinds answer empty texts.
  virtual tResultCode getNamespaceURI(CXString* uri) = 0;
  virtual tResultCode getPrefix(CXString* prefix) = 0;
  virtual tResultCode getLocalName(CXString* localName) = 0;

 protected:
  ~IDOMNode() = default;
};

// The tree operations of one node set the links of another through it;
// nothing outside the DOM uses it.
class IDOMNodePrivate : public IUnknown {
 public:
  virtual tResultCode setParentNode(IDOMNode* parent) = 0;
  virtual tResultCode setFirstChild(IDOMNode* child) = 0;
  virtual tResultCode setLastChild(IDOMNode* child) = 0;
  virtual tResultCode setPreviousSibling(IDOMNode* sibling) = 0;
  virtual tResultCode setNextSibling(IDOMNode* sibling) = 0;

 protected:
  ~IDOMNodePrivate() = default;
};

// The live list of a node's children. Walking by index is linear in the
// index: walk with getFirstChild and getNextSibling instead.
class IDOMNodeList : public IUnknown {
 public:
  virtual tResultCode item(unsigned index, IDOMNode** node) = 0;
  virtual tResultCode getNumEntries(unsigned* count) = 0;

 protected:
  ~IDOMNodeList() = default;
};

// A namespace URI, shared by the nodes of one document that use it.
class IDOMNamespace : public IUnknown {
 public:
  virtual tResultCode getNamespaceURI(CXString* uri) = 0;

 protected:
  ~IDOMNamespace() = default;
};

#endif  // I_DOM_NODE_H
