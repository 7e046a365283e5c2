// CXMLNode: a cursor over one node of a DOM document (IDOMNode.h) and its
// children, which the WebDAV reader walks in document order. A value:
// copying one copies its position.

#ifndef C_XML_NODE_H
#define C_XML_NODE_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDOMNode.h"

class CXMLNode {
 public:
  // No node and no children.
  CXMLNode() = default;
  // The node's children, from the first.
  explicit CXMLNode(IDOMNode* node);

  // The next child as a cursor of its own, moving past it; 0 after the last.
  int getNextChild(CXMLNode& child);
  // The local name (without namespace prefix), the value (the text of a text
  // node) and the type: 1 when the DOM answered.
  int getName(CXString& name) const;
  int getValue(CXString& value) const;
  int getType(tDOMNodeType& type) const;

 private:
  CInterfacePtr<IDOMNode> m_node;
  CInterfacePtr<IDOMNodeList> m_children;
  unsigned m_childCount = 0;
  unsigned m_nextChild = 0;
};

#endif  // C_XML_NODE_H
