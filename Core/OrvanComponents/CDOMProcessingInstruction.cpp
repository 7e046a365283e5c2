// The processing instruction (CDOMProcessingInstruction.h).

#include "CDOMProcessingInstruction.h"

ORVAN_BEGIN_INTERFACE_MAP(CDOMProcessingInstruction, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMProcessingInstruction)
ORVAN_INTERFACE_PART(CDOMProcessingInstruction, IID_IDOMProcessingInstruction, IDOMProcessingInstruction)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CDOMProcessingInstruction, IDOMProcessingInstruction)
#define CDOM_FORWARD_PI(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMProcessingInstruction, IDOMProcessingInstruction, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_PI)
CDOM_PROCESSING_INSTRUCTION_OPERATIONS(CDOM_FORWARD_PI)
#undef CDOM_FORWARD_PI

CDOMProcessingInstruction::CDOMProcessingInstruction(IDOMDocument* owner, const CXString& target, const CXString& data)
    : CDOMNode(owner, kDOMProcessingInstructionNode, target, data, nullptr) {}

tResultCode CDOMProcessingInstruction::getTarget(CXString* target) { return getNodeName(target); }
tResultCode CDOMProcessingInstruction::getData(CXString* data) { return getNodeValue(data); }
tResultCode CDOMProcessingInstruction::setData(CXString& data) { return setNodeValue(data); }
