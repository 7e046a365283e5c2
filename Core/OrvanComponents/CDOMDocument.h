// CDOMDocument: the document of the DOM (IDOMDocument.h), type 9, at the
// top of a tree: the factory of every other node kind, the keeper of its
// namespace objects (one per distinct URI, in order of first use), its
// document type and its document element. It is its own owner document.
//
// The document type is not a child and holds no reference back. The
// document element is the first element inserted directly under the
// document whose name equals the document type's name; a document without
// a document type has none.

#ifndef CDOM_DOCUMENT_H
#define CDOM_DOCUMENT_H

#include "CDOMNode.h"
#include "CInterfaceList.h"
#include "IDOMDocument.h"

class IDOMElement;
class IDOMDocumentType;

// clang-format off
#define CDOM_DOCUMENT_OPERATIONS(X)                                                                        \
  X(createElement, (const CXString& tagName, IDOMElement** out), (tagName, out))                           \
  X(createDocumentFragment, (IDOMDocumentFragment** out), (out))                                           \
  X(createTextNode, (const CXString& data, IDOMText** out), (data, out))                                   \
  X(createComment, (const CXString& data, IDOMComment** out), (data, out))                                 \
  X(createCDATASection, (const CXString& data, IDOMCDATASection** out), (data, out))                       \
  X(createProcessingInstruction, (const CXString& target, const CXString& data, IDOMProcessingInstruction** out), \
    (target, data, out))                                                                                   \
  X(createAttribute, (const CXString& name, IDOMAttr** out), (name, out))                                  \
  X(createEntityReference, (const CXString& name, IDOMEntityReference** out), (name, out))                 \
  X(getElementsByTagName, (const CXString& tagName, IDOMNodeList** out), (tagName, out))                   \
  X(importNode, (IDOMNode* node, int deep), (node, deep))                                                  \
  X(createElementNS, (const CXString& namespaceURI, const CXString& qualifiedName, IDOMElement** out),     \
    (namespaceURI, qualifiedName, out))                                                                    \
  X(createAttributeNS, (const CXString& namespaceURI, const CXString& qualifiedName, IDOMAttr** out),      \
    (namespaceURI, qualifiedName, out))                                                                    \
  X(getElementsByTagNameNS, (const CXString& namespaceURI, const CXString& localName, IDOMNodeList** out), \
    (namespaceURI, localName, out))                                                                        \
  X(getElementById, (const CXString& elementId, IDOMElement** out), (elementId, out))                      \
  X(getDocType, (IDOMDocumentType** out), (out))                                                           \
  X(getImplementation, (IDOMImplementation** out), (out))                                                  \
  X(getDocumentElement, (IDOMElement** out), (out))
#define CDOM_DOCUMENT_PRIVATE_OPERATIONS(X)                                                                \
  X(setDocType, (IDOMDocumentType* docType), (docType))                                                    \
  X(setDocumentElement, (IDOMElement* element), (element))
// clang-format on

class CDOMDocument : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Takes references to both (either may be null).
  CDOMDocument(IDOMImplementation* implementation, IDOMDocumentType* docType);

  // Releases the document type, the implementation and the document
  // element, then the node's final release.
  void OnFinalRelease() override;

  // The node's tree operations, keeping the document element.
  tResultCode insertBefore(IDOMNode* newChild, IDOMNode* refChild) override;
  // After the removal, which clears a replaced document element, the new
  // child may take its place.
  tResultCode replaceChild(IDOMNode* newChild, IDOMNode* oldChild) override;
  tResultCode removeChild(IDOMNode* oldChild) override;
  void removeAndDeleteChildren() override;

  // The factories make detached nodes owned by this document (attributes:
  // owned by none), checking no name or text; an empty URI is no
  // namespace. The searches and importNode are not provided.
#define CDOM_DECLARE_VIRTUAL(name, parameters, arguments) virtual tResultCode name parameters;
  CDOM_DOCUMENT_OPERATIONS(CDOM_DECLARE_VIRTUAL)
  CDOM_DOCUMENT_PRIVATE_OPERATIONS(CDOM_DECLARE_VIRTUAL)
#undef CDOM_DECLARE_VIRTUAL

  // The document's namespace object for `uri`, made on first use, with a
  // reference.
  tResultCode getNamespace(const CXString& uri, IDOMNamespace** out);

  ORVAN_BEGIN_INTERFACE_PART(IDOMDocument, IDOMDocument)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_DOCUMENT_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMDocument)

  ORVAN_BEGIN_INTERFACE_PART(IDOMDocumentPrivate, IDOMDocumentPrivate)
  CDOM_DOCUMENT_PRIVATE_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMDocumentPrivate)

 private:
  // Makes `node` the document element when there is none yet, the document
  // has a type and `node` is an element of the type's name.
  tResultCode setDocumentElementIfNotSet(IDOMNode* node);
  // The namespace object for a factory's URI, with a reference: null for
  // the empty URI.
  tResultCode namespaceFor(const CXString& uri, IDOMNamespace** out);

  IDOMDocumentType* m_docType = nullptr;
  IDOMImplementation* m_implementation = nullptr;
  IDOMElement* m_documentElement = nullptr;
  CInterfaceList m_namespaces;
};

#endif  // CDOM_DOCUMENT_H
