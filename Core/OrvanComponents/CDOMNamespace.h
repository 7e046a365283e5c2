// CDOMNamespace: one namespace URI of a document (IDOMNamespace), fixed at
// construction. A document keeps one per distinct URI and its nodes of that
// URI share it.

#ifndef CDOM_NAMESPACE_H
#define CDOM_NAMESPACE_H

#include "COrvanTarget.h"
#include "CXString.h"
#include "IDOMNode.h"

class CDOMNamespace : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  explicit CDOMNamespace(const CXString& uri);
  ~CDOMNamespace() override;

  ORVAN_BEGIN_INTERFACE_PART(IDOMNamespace, IDOMNamespace)
  tResultCode getNamespaceURI(CXString* uri) override;
  ORVAN_END_INTERFACE_PART(IDOMNamespace)

 private:
  const CXString m_uri;
};

#endif  // CDOM_NAMESPACE_H
