// The entry into the XML document object model: the implementation object,
// the one DOM class created by class ID, which makes documents and document
// types; and the document, the node at the top of a tree and the factory of
// every other node kind. Node operations and result codes: IDOMNode.h.
//
// A new node is detached: it belongs to its document but has no parent
// until it is inserted. A document's document type is not one of its
// children. A document keeps a document element only when it has a
// document type whose name equals the element's; code that needs the root
// element of any document takes the document's first element child.

#ifndef I_DOM_DOCUMENT_H
#define I_DOM_DOCUMENT_H

#include "IDOMNode.h"

class IDOMAttr;
class IDOMCDATASection;
class IDOMComment;
class IDOMDocumentFragment;
class IDOMDocumentType;
class IDOMElement;
class IDOMEntityReference;
class IDOMProcessingInstruction;
class IDOMText;

// {323D0961-040A-11D5-B50B-0050BAEBA6C7}, ProgID "Orvan.coms.DOMImplementation.1"
inline constexpr _GUID CLSID_CDOMImplementation = {
    0x323D0961, 0x040A, 0x11D5, {0xB5, 0x0B, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {A58C39FA-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMImplementation = {
    0xA58C39FA, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {A58C39F3-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMDocument = {
    0xA58C39F3, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {07E2CFB1-08AC-11D5-A086-0080AD783050}
inline constexpr _GUID IID_IDOMDocumentPrivate = {
    0x07E2CFB1, 0x08AC, 0x11D5, {0xA0, 0x86, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class IDOMImplementation : public IUnknown {
 public:
  // Answers 0 for every feature.
  virtual tResultCode hasFeature(const CXString& feature, const CXString& version, int* has) = 0;
  // A new document type holding the three texts, owned by no document.
  virtual tResultCode createDocumentType(const CXString& qualifiedName, const CXString& publicId,
                                         const CXString& systemId, IDOMDocumentType** out) = 0;
  // A new document without children; `docType` (may be null) becomes its
  // type. The URI and the name are not used.
  virtual tResultCode createDocument(const CXString& namespaceURI, const CXString& qualifiedName,
                                     IDOMDocumentType* docType, IDOMDocument** out) = 0;

 protected:
  ~IDOMImplementation() = default;
};

// The factories make detached nodes of the document and check no name or
// text. An empty namespace URI means no namespace.
class IDOMDocument : public IDOMNode {
 public:
  virtual tResultCode createElement(const CXString& tagName, IDOMElement** out) = 0;
  virtual tResultCode createDocumentFragment(IDOMDocumentFragment** out) = 0;
  virtual tResultCode createTextNode(const CXString& data, IDOMText** out) = 0;
  virtual tResultCode createComment(const CXString& data, IDOMComment** out) = 0;
  virtual tResultCode createCDATASection(const CXString& data, IDOMCDATASection** out) = 0;
  virtual tResultCode createProcessingInstruction(const CXString& target, const CXString& data,
                                                  IDOMProcessingInstruction** out) = 0;
  // Attributes belong to no document until an element holds them.
  virtual tResultCode createAttribute(const CXString& name, IDOMAttr** out) = 0;
  virtual tResultCode createEntityReference(const CXString& name, IDOMEntityReference** out) = 0;
  // Not implemented.
  virtual tResultCode getElementsByTagName(const CXString& tagName, IDOMNodeList** out) = 0;
  // Not implemented.
  virtual tResultCode importNode(IDOMNode* node, int deep) = 0;
  // The qualified name is the node name; a "#" in it splits prefix and
  // local name (IDOMNode.h).
  virtual tResultCode createElementNS(const CXString& namespaceURI, const CXString& qualifiedName,
                                      IDOMElement** out) = 0;
  virtual tResultCode createAttributeNS(const CXString& namespaceURI, const CXString& qualifiedName,
                                        IDOMAttr** out) = 0;
  // Not implemented.
  virtual tResultCode getElementsByTagNameNS(const CXString& namespaceURI, const CXString& localName,
                                             IDOMNodeList** out) = 0;
  // Not implemented.
  virtual tResultCode getElementById(const CXString& elementId, IDOMElement** out) = 0;
  virtual tResultCode getDocType(IDOMDocumentType** out) = 0;
  virtual tResultCode getImplementation(IDOMImplementation** out) = 0;
  virtual tResultCode getDocumentElement(IDOMElement** out) = 0;

 protected:
  ~IDOMDocument() = default;
};

// Bookkeeping of the document; the XML reader gives a parsed document its
// type through it. Each setter replaces the stored pointer (null clears).
class IDOMDocumentPrivate : public IUnknown {
 public:
  virtual tResultCode setDocType(IDOMDocumentType* docType) = 0;
  virtual tResultCode setDocumentElement(IDOMElement* element) = 0;

 protected:
  ~IDOMDocumentPrivate() = default;
};

#endif  // I_DOM_DOCUMENT_H
