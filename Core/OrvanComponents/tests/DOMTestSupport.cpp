// The stand-in document and the helpers of the DOM tests (DOMTestSupport.h).

#include "DOMTestSupport.h"

#include <new>

#include "CDOMDocument.h"
#include "CDOMDocumentType.h"
#include "IDOMElement.h"

namespace {

class CStandInDocument : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CStandInDocument() : CDOMNode(nullptr, kDOMDocumentNode, CXString(), CXString(), nullptr) {}

  ORVAN_BEGIN_INTERFACE_PART(IDOMDocument, IDOMDocument)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  tResultCode createElement(const CXString&, IDOMElement**) override { return kcomNotImplemented; }
  tResultCode createDocumentFragment(IDOMDocumentFragment**) override { return kcomNotImplemented; }
  tResultCode createTextNode(const CXString&, IDOMText**) override { return kcomNotImplemented; }
  tResultCode createComment(const CXString&, IDOMComment**) override { return kcomNotImplemented; }
  tResultCode createCDATASection(const CXString&, IDOMCDATASection**) override { return kcomNotImplemented; }
  tResultCode createProcessingInstruction(const CXString&, const CXString&, IDOMProcessingInstruction**) override {
    return kcomNotImplemented;
  }
  tResultCode createAttribute(const CXString&, IDOMAttr**) override { return kcomNotImplemented; }
  tResultCode createEntityReference(const CXString&, IDOMEntityReference**) override { return kcomNotImplemented; }
  tResultCode getElementsByTagName(const CXString&, IDOMNodeList**) override { return kcomNotImplemented; }
  tResultCode importNode(IDOMNode*, int) override { return kcomNotImplemented; }
  tResultCode createElementNS(const CXString&, const CXString&, IDOMElement**) override { return kcomNotImplemented; }
  tResultCode createAttributeNS(const CXString&, const CXString&, IDOMAttr**) override { return kcomNotImplemented; }
  tResultCode getElementsByTagNameNS(const CXString&, const CXString&, IDOMNodeList**) override {
    return kcomNotImplemented;
  }
  tResultCode getElementById(const CXString&, IDOMElement**) override { return kcomNotImplemented; }
  tResultCode getDocType(IDOMDocumentType**) override { return kcomNotImplemented; }
  tResultCode getImplementation(IDOMImplementation**) override { return kcomNotImplemented; }
  tResultCode getDocumentElement(IDOMElement**) override { return kcomNotImplemented; }
  ORVAN_END_INTERFACE_PART(IDOMDocument)
};

ORVAN_BEGIN_INTERFACE_MAP(CStandInDocument, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CStandInDocument)
ORVAN_INTERFACE_PART(CStandInDocument, IID_IDOMDocument, IDOMDocument)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CStandInDocument, IDOMDocument)
#define STAND_IN_FORWARD(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CStandInDocument, IDOMDocument, name, parameters, arguments)
CDOM_NODE_OPERATIONS(STAND_IN_FORWARD)
#undef STAND_IN_FORWARD

}  // namespace

tDocumentRef newStandInDocument() { return handOut<IDOMDocument>(new CStandInDocument, IID_IDOMDocument); }

tDocumentRef newDocument(IDOMDocumentType* type) {
  return handOut<IDOMDocument>(new CDOMDocument(nullptr, type), IID_IDOMDocument);
}

tElementRef newElement(IDOMDocument* document, const char* name) {
  tElementRef made;
  EXPECT_EQ(kcomSuccess, document->createElement(name, &made));
  return made;
}

tNodeRef newNamedNode(IDOMDocument* document, const char* name) {
  return handOut<IDOMNode>(new CDOMEntityReference(document, name), IID_IDOMNode);
}

std::string nameOf(IDOMNode* node) {
  CXString name;
  node->getNodeName(&name);
  if (name.isEmpty()) node->getNodeValue(&name);
  return utf8Of(name);
}

std::string childNames(IDOMNode* node) {
  std::string names;
  tNodeRef previous;
  tNodeRef child;
  node->getFirstChild(&child);
  while (child) {
    if (!names.empty()) names += ",";
    tNodeRef linkedPrevious;
    child->getPreviousSibling(&linkedPrevious);
    if (static_cast<IDOMNode*>(linkedPrevious) != static_cast<IDOMNode*>(previous)) names += "!";
    names += nameOf(child);
    previous = child;
    tNodeRef next;
    child->getNextSibling(&next);
    child = next;
  }
  return names;
}

unsigned childCount(IDOMNode* node) {
  CInterfacePtr<IDOMNodeList> list;
  unsigned count = 99;
  if (node->getChildNodes(&list) == kcomSuccess) list->getNumEntries(&count);
  return count;
}

namespace {

// "{uri}name" for a node with a namespace, else its name.
std::string qualifiedNameOf(IDOMNode* node) {
  CXString uri;
  node->getNamespaceURI(&uri);
  return uri.isEmpty() ? nameOf(node) : "{" + utf8Of(uri) + "}" + nameOf(node);
}

std::string attributesOf(IDOMNode* element) {
  CInterfacePtr<IDOMNamedNodeMap> map;
  unsigned count = 0;
  if (element->getAttributes(&map) != kcomSuccess || map->getNumEntries(&count) != kcomSuccess || count == 0) {
    return "";
  }
  std::string attributes = "[";
  for (unsigned i = 0; i < count; ++i) {
    tNodeRef attribute;
    if (map->item(i, &attribute) != kcomSuccess) return attributes + "?]";
    CXString value;
    attribute->getNodeValue(&value);
    attributes += (i ? "," : "") + qualifiedNameOf(attribute) + "=" + utf8Of(value);
  }
  return attributes + "]";
}

std::string childrenOf(IDOMNode* node) {
  std::string children;
  tNodeRef child;
  node->getFirstChild(&child);
  while (child) {
    children += (children.empty() ? "" : " ") + describe(child);
    tNodeRef next;
    child->getNextSibling(&next);
    child = next;
  }
  return children;
}

}  // namespace

std::string describe(IDOMNode* node) {
  tDOMNodeType type = kDOMElementNode;
  node->getNodeType(&type);
  CXString value;
  node->getNodeValue(&value);
  const std::string text = utf8Of(value);
  switch (type) {
    case kDOMDocumentNode:
      return childrenOf(node);
    case kDOMElementNode: {
      const std::string children = childrenOf(node);
      return qualifiedNameOf(node) + attributesOf(node) + (children.empty() ? "" : "(" + children + ")");
    }
    case kDOMTextNode:
      return "'" + text + "'";
    case kDOMCDATASectionNode:
      return "<![CDATA[" + text + "]]>";
    case kDOMCommentNode:
      return "<!--" + text + "-->";
    case kDOMProcessingInstructionNode:
      return "<?" + nameOf(node) + " " + text + "?>";
    default:
      return nameOf(node);
  }
}
