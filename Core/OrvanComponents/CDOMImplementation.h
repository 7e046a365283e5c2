// CDOMImplementation: the DOM's implementation object (IDOMImplementation,
// IDOMDocument.h), the one DOM class created by class ID, which makes
// documents and document types. It has no state, and unlike the DOM's
// nodes it counts no module usage: it is the entry the base library keeps
// for building and reading XML.

#ifndef CDOM_IMPLEMENTATION_H
#define CDOM_IMPLEMENTATION_H

#include "COrvanObjectFactory.h"
#include "IDOMDocument.h"

class CDOMImplementation : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CDOMImplementation)
 public:
  // Answers 0 for every feature.
  virtual tResultCode hasFeature(const CXString& feature, const CXString& version, int* has);
  // A document type owned by no document.
  virtual tResultCode createDocumentType(const CXString& qualifiedName, const CXString& publicId,
                                         const CXString& systemId, IDOMDocumentType** out);
  // A document without children that holds this object and `docType` (may
  // be null); the URI and the name are not used.
  virtual tResultCode createDocument(const CXString& namespaceURI, const CXString& qualifiedName,
                                     IDOMDocumentType* docType, IDOMDocument** out);

  ORVAN_BEGIN_INTERFACE_PART(IDOMImplementation, IDOMImplementation)
  tResultCode hasFeature(const CXString& feature, const CXString& version, int* has) override;
  tResultCode createDocumentType(const CXString& qualifiedName, const CXString& publicId, const CXString& systemId,
                                 IDOMDocumentType** out) override;
  tResultCode createDocument(const CXString& namespaceURI, const CXString& qualifiedName, IDOMDocumentType* docType,
                             IDOMDocument** out) override;
  ORVAN_END_INTERFACE_PART(IDOMImplementation)
};

#endif  // CDOM_IMPLEMENTATION_H
