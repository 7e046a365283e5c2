// The DOM's implementation object (CDOMImplementation.h).

#include "CDOMImplementation.h"

#include <new>

#include "CDOMDocument.h"
#include "CDOMDocumentType.h"

// Answers feature queries and makes detached document types and new documents for callers that
// hold the IDOMImplementation part. Each call on the part is passed to the outer object's virtual
// method of the same name. Both create methods allocate a node and leave the result, the reference
// count and the failure code to CDOMNode::handOut.
ORVAN_BEGIN_INTERFACE_MAP(CDOMImplementation, COrvanTarget)
ORVAN_INTERFACE_PART(CDOMImplementation, IID_IDOMImplementation, IDOMImplementation)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDOMImplementation, IDOMImplementation)
ORVAN_IMPLEMENT_CREATABLE(CDOMImplementation, CLSID_CDOMImplementation, "Orvan.coms.DOMImplementation.1",
                          "Orvan DOM Implementation")

tResultCode CDOMImplementation::XIDOMImplementation::hasFeature(const CXString& feature, const CXString& version,
                                                                int* has) {
  // The prologue supplies pThis, the outer object around this part; the call through it is
  // virtual, so an override in a derived class is reached.
  ORVAN_METHOD_PROLOGUE(CDOMImplementation, IDOMImplementation);
  return pThis->hasFeature(feature, version, has);
}

tResultCode CDOMImplementation::XIDOMImplementation::createDocumentType(const CXString& qualifiedName,
                                                                        const CXString& publicId,
                                                                        const CXString& systemId,
                                                                        IDOMDocumentType** out) {
  ORVAN_METHOD_PROLOGUE(CDOMImplementation, IDOMImplementation);
  return pThis->createDocumentType(qualifiedName, publicId, systemId, out);
}

tResultCode CDOMImplementation::XIDOMImplementation::createDocument(const CXString& namespaceURI,
                                                                    const CXString& qualifiedName,
                                                                    IDOMDocumentType* docType, IDOMDocument** out) {
  ORVAN_METHOD_PROLOGUE(CDOMImplementation, IDOMImplementation);
  return pThis->createDocument(namespaceURI, qualifiedName, docType, out);
}

// The answer is in *has, not in the result code: kcomSuccess comes with 0, and `has` must not be
// null.
tResultCode CDOMImplementation::hasFeature(const CXString&, const CXString&, int* has) {
  *has = 0;
  return kcomSuccess;
}

tResultCode CDOMImplementation::createDocumentType(const CXString& qualifiedName, const CXString& publicId,
                                                   const CXString& systemId, IDOMDocumentType** out) {
  // The nothrow new yields null when memory runs out, which handOut turns into an error result
  // with *out untouched. Otherwise handOut queries the interface first and drops the creation
  // reference after, leaving the caller's as the only one.
  return CDOMNode::handOut(new (std::nothrow) CDOMDocumentType(nullptr, qualifiedName, publicId, systemId),
                           IID_IDOMDocumentType, reinterpret_cast<void**>(out));
}

tResultCode CDOMImplementation::createDocument(const CXString&, const CXString&, IDOMDocumentType* docType,
                                               IDOMDocument** out) {
  // The document receives the interface part, not `this`, as it refers to its implementation
  // through IDOMImplementation.
  return CDOMNode::handOut(new (std::nothrow) CDOMDocument(&m_xIDOMImplementation, docType), IID_IDOMDocument,
                           reinterpret_cast<void**>(out));
}
