// CDOMDocumentFragment: the document fragment of the DOM
// (IDOMProcessingInstruction.h), type 11, without name or value. It holds
// children for a while; inserting it anywhere moves its children there in
// their order and never links the fragment itself (CDOMNode::insertBefore).

#ifndef CDOM_DOCUMENT_FRAGMENT_H
#define CDOM_DOCUMENT_FRAGMENT_H

#include "CDOMNode.h"
#include "IDOMProcessingInstruction.h"

class CDOMDocumentFragment : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  explicit CDOMDocumentFragment(IDOMDocument* owner);

  ORVAN_BEGIN_INTERFACE_PART(IDOMDocumentFragment, IDOMDocumentFragment)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  ORVAN_END_INTERFACE_PART(IDOMDocumentFragment)
};

#endif  // CDOM_DOCUMENT_FRAGMENT_H
