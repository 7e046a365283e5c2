// CDOMProcessingInstruction: the processing instruction of the DOM
// (IDOMProcessingInstruction.h), type 7. Its target is its node name and
// cannot change; its data is its node value, so both read and change as
// one text. No namespace.

#ifndef CDOM_PROCESSING_INSTRUCTION_H
#define CDOM_PROCESSING_INSTRUCTION_H

#include "CDOMNode.h"
#include "IDOMProcessingInstruction.h"

// clang-format off
#define CDOM_PROCESSING_INSTRUCTION_OPERATIONS(X) \
  X(getTarget, (CXString* target), (target))      \
  X(getData, (CXString* data), (data))            \
  X(setData, (CXString& data), (data))
// clang-format on

class CDOMProcessingInstruction : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDOMProcessingInstruction(IDOMDocument* owner, const CXString& target, const CXString& data);

#define CDOM_DECLARE_VIRTUAL(name, parameters, arguments) virtual tResultCode name parameters;
  CDOM_PROCESSING_INSTRUCTION_OPERATIONS(CDOM_DECLARE_VIRTUAL)
#undef CDOM_DECLARE_VIRTUAL

  ORVAN_BEGIN_INTERFACE_PART(IDOMProcessingInstruction, IDOMProcessingInstruction)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_PROCESSING_INSTRUCTION_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMProcessingInstruction)
};

#endif  // CDOM_PROCESSING_INSTRUCTION_H
