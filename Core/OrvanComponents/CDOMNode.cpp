// The common node of the DOM (CDOMNode.h): the tree operations, the names,
// the owner document, and the release rule with its per-thread work list.

#include "CDOMNode.h"

#include "CInterfacePtr.h"
#include "CStdVector.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<IDOMNode> tNodeRef;
typedef CInterfacePtr<IDOMNodePrivate> tNodeLinksRef;

// Nodes whose children are still to be removed, each with a reference held
// for it, and whether this thread is already working through them. A node
// released while its tree is being taken apart joins the list instead of
// taking its own children apart at once, so the depth of the tree never
// becomes depth of the stack.
thread_local CStdVector<CDOMNode*> g_pendingTeardowns;
thread_local bool g_tearingDown = false;

void tearDownChildren(CDOMNode* node) {
  node->COrvanTarget::ExternalAddRef();
  if (!g_pendingTeardowns.add(node)) {
    // No room to defer it: take it apart here, as the only way left.
    node->removeAndDeleteChildren();
    node->COrvanTarget::ExternalRelease();
    return;
  }
  if (g_tearingDown) return;
  g_tearingDown = true;
  CDOMNode* next = nullptr;
  while (g_pendingTeardowns.size() != 0 && g_pendingTeardowns.remove(g_pendingTeardowns.size() - 1, &next)) {
    next->removeAndDeleteChildren();
    next->COrvanTarget::ExternalRelease();
  }
  g_tearingDown = false;
}

// The links interface of `node`, or null.
tNodeLinksRef linksOf(IDOMNode* node) {
  tNodeLinksRef links;
  if (node) node->QueryInterface(IID_IDOMNodePrivate, reinterpret_cast<void**>(&links));
  return links;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CDOMNode, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMNode)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CDOMNode, IDOMNode)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMNode, IDOMNodePrivate)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMNode, IDOMNodeList)

#define CDOM_NODE_FORWARD(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMNode, IDOMNode, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_NODE_FORWARD)
#undef CDOM_NODE_FORWARD
#define CDOM_NODE_PRIVATE_FORWARD(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMNode, IDOMNodePrivate, name, parameters, arguments)
CDOM_NODE_PRIVATE_OPERATIONS(CDOM_NODE_PRIVATE_FORWARD)
#undef CDOM_NODE_PRIVATE_FORWARD

tResultCode CDOMNode::XIDOMNodeList::item(unsigned index, IDOMNode** node) {
  ORVAN_METHOD_PROLOGUE(CDOMNode, IDOMNodeList);
  return pThis->itemNodeList(index, node);
}

tResultCode CDOMNode::XIDOMNodeList::getNumEntries(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CDOMNode, IDOMNodeList);
  return pThis->getNumEntriesNodeList(count);
}

CDOMNode::CDOMNode(IDOMDocument* ownerDocument, tDOMNodeType type, const CXString& name, const CXString& value,
                   IDOMNamespace* ns)
    : m_name(name), m_value(value), m_type(type), m_localName(name) {
  increaseModuleUsage(__FILE__, __LINE__);
  replaceCounted(&m_namespace, ns);
  replaceCounted(&m_ownerDocument, ownerDocument);
  const int32 separator = name.indexOf('#');
  if (separator >= 0) {
    m_prefix = name.substring(0, u32(separator));
    m_localName = name.substring(u32(separator) + 1, name.length());
  }
}

CDOMNode* CDOMNode::fromLinks(IDOMNodePrivate* links) {
  auto* const part = dynamic_cast<XIDOMNodePrivate*>(links);
  if (!part) return nullptr;
  ORVAN_OFFSETOF_BEGIN
  return reinterpret_cast<CDOMNode*>(reinterpret_cast<char*>(part) - offsetof(CDOMNode, m_xIDOMNodePrivate));
  ORVAN_OFFSETOF_END
}

tResultCode CDOMNode::handOut(CDOMNode* node, const _GUID& iid, void** out) {
  if (!node) return comResultOf(uerNoError(kcomsErrOutOfMemory));
  void* part = nullptr;
  const tResultCode code = node->ExternalQueryInterface(iid, &part);
  node->ExternalRelease();
  if (code != kcomSuccess) return kcomFailure;
  *out = part;
  return kcomSuccess;
}

CDOMNode::~CDOMNode() {
  // Tree links are cleared by the tree operations and the release rule
  // before the count can reach 0.
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CDOMNode::OnFinalRelease() {
  replaceCounted<IDOMDocument>(&m_ownerDocument, nullptr);
  replaceCounted<IDOMNamespace>(&m_namespace, nullptr);
  COrvanTarget::OnFinalRelease();
}

u32 CDOMNode::ExternalRelease() {
  // Read before the release, which may destroy the node.
  const u32 children = m_childCount;
  const u32 hasNext = m_nextSibling ? 1 : 0;
  const u32 remaining = COrvanTarget::ExternalRelease();
  if (remaining == 0) return 0;
  if (remaining == children || remaining == hasNext) {
    tearDownChildren(this);
    return 0;
  }
  return remaining;
}

// ---- Changing the children

tResultCode CDOMNode::insertBefore(IDOMNode* newChild, IDOMNode* refChild) {
  if (!newChild || newChild == refChild || m_type == kDOMAttributeNode) return kcomFailure;
  const tNodeRef held(newChild);
  CInterfacePtr<IDOMDocument> newDocument;
  CInterfacePtr<IDOMDocument> ownDocument;
  if (const tResultCode code = newChild->getOwnerDocument(&newDocument)) return code;
  if (const tResultCode code = getOwnerDocument(&ownDocument)) return code;
  if (static_cast<IDOMDocument*>(newDocument) != static_cast<IDOMDocument*>(ownDocument)) return kcomFailure;
  // A node cannot become its own descendant: the tree would be a cycle.
  if (isSelfOrAncestor(newChild)) return kcomFailure;

  tDOMNodeType newType = kDOMElementNode;
  if (const tResultCode code = newChild->getNodeType(&newType)) return code;
  if (newType == kDOMDocumentFragmentNode) return insertChildrenOf(newChild, refChild);
  // A document is always the top: once detached again it would hold itself
  // as its own owner document and never be freed.
  if (newType == kDOMDocumentNode) return kcomFailure;

  const tNodeLinksRef newLinks = linksOf(newChild);
  if (!newLinks) return kcomFailure;
  tNodeRef oldParent;
  if (newChild->getParentNode(&oldParent) == kcomSuccess) {
    // A node linked there under another pointer is refused rather than
    // linked into a second list.
    if (const tResultCode code = oldParent->removeChild(newChild)) return code;
  }
  return linkChild(newChild, newLinks, refChild);
}

tResultCode CDOMNode::linkChild(IDOMNode* newChild, IDOMNodePrivate* newLinks, IDOMNode* refChild) {
  newLinks->setParentNode(nodeInterface());
  if (refChild && hasChild(refChild)) {
    const tNodeLinksRef refLinks = linksOf(refChild);
    if (!refLinks) return kcomFailure;
    tNodeRef previous;
    refChild->getPreviousSibling(&previous);
    newLinks->setPreviousSibling(previous);
    if (previous) {
      const tNodeLinksRef previousLinks = linksOf(previous);
      if (previousLinks) previousLinks->setNextSibling(newChild);
    }
    newLinks->setNextSibling(refChild);
    refLinks->setPreviousSibling(newChild);
    if (m_firstChild == refChild) setFirstChild(newChild);
  } else {
    newLinks->setPreviousSibling(m_lastChild);
    newLinks->setNextSibling(nullptr);
    if (m_lastChild) {
      const tNodeLinksRef lastLinks = linksOf(m_lastChild);
      if (lastLinks) lastLinks->setNextSibling(newChild);
    } else {
      setFirstChild(newChild);
    }
    setLastChild(newChild);
  }
  ++m_childCount;
  return kcomSuccess;
}

tResultCode CDOMNode::insertChildrenOf(IDOMNode* fragment, IDOMNode* refChild) {
  // The children as they stand now: each insertion takes one out.
  CStdVector<IDOMNode*> children;
  tNodeRef child;
  fragment->getFirstChild(&child);
  while (child) {
    if (!children.add(child)) return kcomFailure;
    tNodeRef next;
    child->getNextSibling(&next);
    child = next;
  }
  tResultCode code = kcomSuccess;
  for (unsigned i = 0; i < children.size() && code == kcomSuccess; ++i) {
    IDOMNode* moving = nullptr;
    children.get(i, &moving);
    code = insertBefore(moving, refChild);
  }
  return code;
}

int CDOMNode::isSelfOrAncestor(IDOMNode* node) {
  tNodeRef identity;
  if (node->QueryInterface(IID_IDOMNode, reinterpret_cast<void**>(&identity)) != kcomSuccess) return 0;
  tNodeRef current(nodeInterface());
  while (current) {
    if (static_cast<IDOMNode*>(current) == static_cast<IDOMNode*>(identity)) return 1;
    tNodeRef parent;
    current->getParentNode(&parent);
    current = parent;
  }
  return 0;
}

tResultCode CDOMNode::appendChild(IDOMNode* newChild) { return insertBefore(newChild, nullptr); }

tResultCode CDOMNode::replaceChild(IDOMNode* newChild, IDOMNode* oldChild) {
  if (!newChild || newChild == oldChild) return kcomSuccess;
  const tResultCode code = insertBefore(newChild, oldChild);
  if (code != kcomSuccess) return code;
  removeChild(oldChild);
  return code;
}

tResultCode CDOMNode::removeChild(IDOMNode* oldChild) {
  if (!oldChild || !hasChild(oldChild)) return kcomFailure;
  const tNodeLinksRef oldLinks = linksOf(oldChild);
  if (!oldLinks) return kcomFailure;
  // Unlinking drops the tree's references; the node must last until done.
  const tNodeRef held(oldChild);
  tNodeRef previous;
  tNodeRef next;
  oldChild->getPreviousSibling(&previous);
  oldChild->getNextSibling(&next);
  if (m_firstChild == oldChild) setFirstChild(next);
  if (m_lastChild == oldChild) setLastChild(previous);
  tResultCode code = kcomSuccess;
  if (previous) {
    const tNodeLinksRef links = linksOf(previous);
    code = links ? links->setNextSibling(next) : kcomFailure;
  }
  if (next) {
    const tNodeLinksRef links = linksOf(next);
    code = links ? links->setPreviousSibling(previous) : kcomFailure;
  }
  oldLinks->setPreviousSibling(nullptr);
  oldLinks->setNextSibling(nullptr);
  // The count drops before the child lets go of this node, so that the
  // release rule counts only the children still linked: otherwise a
  // detached parent held once by its caller would lose its other children.
  if (m_childCount > 0) --m_childCount;
  const tResultCode parentCode = oldLinks->setParentNode(nullptr);
  return parentCode ? parentCode : code;
}

void CDOMNode::removeAndDeleteChildren() {
  m_childCount = 0;
  COrvanTarget::ExternalAddRef();
  while (m_firstChild) {
    const tNodeRef child(m_firstChild);
    if (removeChild(child) != kcomSuccess) {
      // Not linked as it claims: drop the links to it so the loop ends.
      setFirstChild(nullptr);
      setLastChild(nullptr);
    }
  }
  COrvanTarget::ExternalRelease();
}

int CDOMNode::hasChild(IDOMNode* node) {
  if (!node) return 0;
  tNodeRef child(m_firstChild);
  while (child) {
    if (static_cast<IDOMNode*>(child) == node) return 1;
    tNodeRef next;
    child->getNextSibling(&next);
    child = next;
  }
  return 0;
}

// ---- Links

tResultCode CDOMNode::setParentNode(IDOMNode* parent) {
  tResultCode code = kcomSuccess;
  if (parent) {
    replaceCounted<IDOMDocument>(&m_ownerDocument, nullptr);
  } else if (m_parent) {
    // Detached from now on: it holds its document itself.
    IDOMDocument* document = nullptr;
    code = getOwnerDocument(&document);
    if (code == kcomSuccess) {
      replaceCounted(&m_ownerDocument, document);
      document->Release();
    }
  }
  // The old parent goes last: its release may take it apart.
  replaceCounted(&m_parent, parent);
  return code;
}

tResultCode CDOMNode::setFirstChild(IDOMNode* child) {
  replaceCounted(&m_firstChild, child);
  return kcomSuccess;
}

tResultCode CDOMNode::setLastChild(IDOMNode* child) {
  replaceCounted(&m_lastChild, child);
  return kcomSuccess;
}

tResultCode CDOMNode::setPreviousSibling(IDOMNode* sibling) {
  replaceCounted(&m_previousSibling, sibling);
  return kcomSuccess;
}

tResultCode CDOMNode::setNextSibling(IDOMNode* sibling) {
  replaceCounted(&m_nextSibling, sibling);
  return kcomSuccess;
}

// ---- Reading the node

tResultCode CDOMNode::hasChildNodes(int* has) {
  *has = m_firstChild ? 1 : 0;
  return kcomSuccess;
}

tResultCode CDOMNode::cloneNode(int, IDOMNode**) { return kcomNotImplemented; }

tResultCode CDOMNode::normalize() { return kcomSuccess; }

tResultCode CDOMNode::isSupported(const CXString&, const CXString&, int* supported) {
  *supported = 0;
  return kcomSuccess;
}

tResultCode CDOMNode::hasAttributes(int* has) {
  CInterfacePtr<IDOMNamedNodeMap> attributes;
  if (const tResultCode code = getAttributes(&attributes)) return code;
  unsigned count = 0;
  const tResultCode code = attributes->getNumEntries(&count);
  if (code == kcomSuccess) *has = count != 0 ? 1 : 0;
  return code;
}

tResultCode CDOMNode::getNodeName(CXString* name) {
  *name = m_name;
  return kcomSuccess;
}

tResultCode CDOMNode::getNodeValue(CXString* value) {
  *value = m_value;
  return kcomSuccess;
}

tResultCode CDOMNode::setNodeValue(const CXString& value) {
  m_value = value;
  return kcomSuccess;
}

tResultCode CDOMNode::getNodeType(tDOMNodeType* type) {
  *type = m_type;
  return kcomSuccess;
}

tResultCode CDOMNode::getParentNode(IDOMNode** parent) { return handOutCounted(m_parent, parent); }
tResultCode CDOMNode::getFirstChild(IDOMNode** child) { return handOutCounted(m_firstChild, child); }
tResultCode CDOMNode::getLastChild(IDOMNode** child) { return handOutCounted(m_lastChild, child); }
tResultCode CDOMNode::getPreviousSibling(IDOMNode** sibling) { return handOutCounted(m_previousSibling, sibling); }
tResultCode CDOMNode::getNextSibling(IDOMNode** sibling) { return handOutCounted(m_nextSibling, sibling); }

tResultCode CDOMNode::getChildNodes(IDOMNodeList** children) {
  return ExternalQueryInterface(IID_IDOMNodeList, reinterpret_cast<void**>(children));
}

tResultCode CDOMNode::getAttributes(IDOMNamedNodeMap** attributes) {
  return ExternalQueryInterface(IID_IDOMNamedNodeMap, reinterpret_cast<void**>(attributes));
}

tResultCode CDOMNode::getOwnerDocument(IDOMDocument** document) {
  if (m_type == kDOMDocumentNode) {
    void* self = nullptr;
    if (ExternalQueryInterface(IID_IDOMDocument, &self) != kcomSuccess) return kcomFailure;
    *document = static_cast<IDOMDocument*>(self);
    return kcomSuccess;
  }
  if (!m_parent) {
    return handOutCounted(m_ownerDocument, document);
  }
  // The topmost ancestor answers; climbing in a loop keeps deep trees off
  // the stack.
  tNodeRef top(m_parent);
  for (tNodeRef parent; top->getParentNode(&parent) == kcomSuccess;) top = parent;
  return top->getOwnerDocument(document);
}

tResultCode CDOMNode::getNamespaceURI(CXString* uri) {
  CXString answer;
  if (m_namespace && hasNames()) m_namespace->getNamespaceURI(&answer);
  *uri = answer;
  return kcomSuccess;
}

tResultCode CDOMNode::getPrefix(CXString* prefix) {
  *prefix = hasNames() ? m_prefix : CXString();
  return kcomSuccess;
}

tResultCode CDOMNode::getLocalName(CXString* localName) {
  *localName = hasNames() ? m_localName : CXString();
  return kcomSuccess;
}

// ---- The child list

tResultCode CDOMNode::getNumEntriesNodeList(unsigned* count) {
  *count = m_childCount;
  return kcomSuccess;
}

tResultCode CDOMNode::itemNodeList(unsigned index, IDOMNode** out) {
  if (!m_firstChild || index >= m_childCount) return kcomFailure;
  tNodeRef node(m_firstChild);
  for (unsigned step = 0; step < index; ++step) {
    tNodeRef next;
    if (node->getNextSibling(&next) != kcomSuccess) return kcomFailure;
    node = next;
  }
  *out = node.detach();
  return kcomSuccess;
}
