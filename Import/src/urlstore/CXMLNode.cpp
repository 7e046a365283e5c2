// The cursor over a DOM node and its children.

#include "CXMLNode.h"

#include "IUnknown.h"

CXMLNode::CXMLNode(IDOMNode* node) {
  m_node = node;
  if (!node || comFailed(node->getChildNodes(&m_children)) || !m_children) return;
  if (comFailed(m_children->getNumEntries(&m_childCount))) m_childCount = 0;
}

int CXMLNode::getNextChild(CXMLNode& child) {
  if (m_nextChild >= m_childCount) return 0;
  CInterfacePtr<IDOMNode> node;
  if (comFailed(m_children->item(m_nextChild++, &node)) || !node) return 0;
  child = CXMLNode(node);
  return 1;
}

int CXMLNode::getName(CXString& name) const { return m_node && !comFailed(m_node->getLocalName(&name)); }

int CXMLNode::getValue(CXString& value) const { return m_node && !comFailed(m_node->getNodeValue(&value)); }

int CXMLNode::getType(tDOMNodeType& type) const { return m_node && !comFailed(m_node->getNodeType(&type)); }
