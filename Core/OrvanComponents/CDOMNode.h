// CDOMNode: what every node of the XML document object model shares (the
// interfaces of IDOMNode.h): its name and value, its links into the tree,
// its document and namespace, the tree operations and the release rule that
// takes a released tree apart. Every node kind derives from it and keeps
// its operations unless it says otherwise.
//
// References: a parent holds its first and last child, every node holds its
// neighbours and its parent, and a node holds its owner document exactly
// while it has no parent. The tree is therefore full of cycles; the release
// rule (ExternalRelease) breaks them: when only a node's own children (or
// its next sibling) still hold it, it removes its children, each of which
// then follows the same rule. Teardown runs through a per-thread work list,
// never by recursion, so a tree of any depth comes apart on a fixed stack.
//
// Children are linked, handed back and compared by the interface pointer
// under which they were inserted; the parent link holds the parent's
// IDOMNode part, which is therefore the identity of a node. Node
// operations record no error; a failure is kcomFailure, an interface the
// node lacks kcomNoInterface. No lock: a tree is used by one thread at a
// time.

#ifndef CDOM_NODE_H
#define CDOM_NODE_H

#include "COrvanTarget.h"
#include "CXString.h"
#include "IDOMNode.h"

// The IDOMNode operations, as X(name, parameters, arguments). Every part of
// every node kind forwards them to the virtual method of the same name.
// clang-format off
#define CDOM_NODE_OPERATIONS(X)                                                                  \
  X(insertBefore, (IDOMNode* newChild, IDOMNode* refChild), (newChild, refChild))                \
  X(replaceChild, (IDOMNode* newChild, IDOMNode* oldChild), (newChild, oldChild))                \
  X(removeChild, (IDOMNode* oldChild), (oldChild))                                               \
  X(appendChild, (IDOMNode* newChild), (newChild))                                               \
  X(hasChildNodes, (int* has), (has))                                                            \
  X(cloneNode, (int deep, IDOMNode** out), (deep, out))                                          \
  X(normalize, (), ())                                                                           \
  X(isSupported, (const CXString& feature, const CXString& version, int* supported),             \
    (feature, version, supported))                                                               \
  X(hasAttributes, (int* has), (has))                                                            \
  X(getNodeName, (CXString* name), (name))                                                       \
  X(getNodeValue, (CXString* value), (value))                                                    \
  X(setNodeValue, (const CXString& value), (value))                                              \
  X(getNodeType, (tDOMNodeType* type), (type))                                                   \
  X(getParentNode, (IDOMNode** parent), (parent))                                                \
  X(getChildNodes, (IDOMNodeList** children), (children))                                        \
  X(getFirstChild, (IDOMNode** child), (child))                                                  \
  X(getLastChild, (IDOMNode** child), (child))                                                   \
  X(getPreviousSibling, (IDOMNode** sibling), (sibling))                                         \
  X(getNextSibling, (IDOMNode** sibling), (sibling))                                             \
  X(getAttributes, (IDOMNamedNodeMap** attributes), (attributes))                                \
  X(getOwnerDocument, (IDOMDocument** document), (document))                                     \
  X(getNamespaceURI, (CXString* uri), (uri))                                                     \
  X(getPrefix, (CXString* prefix), (prefix))                                                     \
  X(getLocalName, (CXString* localName), (localName))

#define CDOM_NODE_PRIVATE_OPERATIONS(X)                                                          \
  X(setParentNode, (IDOMNode* parent), (parent))                                                 \
  X(setFirstChild, (IDOMNode* child), (child))                                                   \
  X(setLastChild, (IDOMNode* child), (child))                                                    \
  X(setPreviousSibling, (IDOMNode* sibling), (sibling))                                          \
  X(setNextSibling, (IDOMNode* sibling), (sibling))
// clang-format on

// Inside a part: declares one forwarded operation.
#define CDOM_DECLARE_FORWARD(name, parameters, arguments) tResultCode name parameters override;
// In a source: defines Class::XPart::name as a call of the outer object's
// virtual method of the same name.
#define CDOM_DEFINE_FORWARD(Class, Part, name, parameters, arguments) \
  tResultCode Class::X##Part::name parameters {                       \
    ORVAN_METHOD_PROLOGUE(Class, Part);                               \
    return pThis->name arguments;                                     \
  }

// Inside a part of an interface derived from IDOMNode: its 24 operations.
#define CDOM_DECLARE_NODE_PART_OPERATIONS() CDOM_NODE_OPERATIONS(CDOM_DECLARE_FORWARD)

// The first three entries of every node kind's interface map, so that
// IUnknown answers the IDOMNode part of every kind.
#define CDOM_NODE_INTERFACE_PARTS(Class)                            \
  ORVAN_INTERFACE_PART(Class, IID_IDOMNode, IDOMNode)               \
  ORVAN_INTERFACE_PART(Class, IID_IDOMNodePrivate, IDOMNodePrivate) \
  ORVAN_INTERFACE_PART(Class, IID_IDOMNodeList, IDOMNodeList)

class CDOMNode : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Counts a module usage. Takes references to `ownerDocument` and `ns`
  // (either may be null) and splits the name at its first "#".
  CDOMNode(IDOMDocument* ownerDocument, tDOMNodeType type, const CXString& name, const CXString& value,
           IDOMNamespace* ns);
  ~CDOMNode() override;

  // Releases the owner document and the namespace, then destroys the node.
  void OnFinalRelease() override;

  // The release of every part of every node kind (the parts reach it by
  // name, through ORVAN_IMPLEMENT_IUNKNOWN): the ordinary release, after
  // which a node that only its own children, or only its next sibling,
  // still hold has its children taken apart. Returns the new count, 0 when
  // the node went or is being taken apart.
  u32 ExternalRelease();

#define CDOM_DECLARE_VIRTUAL(name, parameters, arguments) virtual tResultCode name parameters;
  CDOM_NODE_OPERATIONS(CDOM_DECLARE_VIRTUAL)
  CDOM_NODE_PRIVATE_OPERATIONS(CDOM_DECLARE_VIRTUAL)
#undef CDOM_DECLARE_VIRTUAL

  // The child list: the child count, and the child at `index`.
  virtual tResultCode itemNodeList(unsigned index, IDOMNode** out);
  virtual tResultCode getNumEntriesNodeList(unsigned* count);

  // Removes every child, first to last, holding a reference to the node
  // meanwhile; the ordinary release at the end destroys the node when
  // nothing else holds it.
  virtual void removeAndDeleteChildren();
  // 1 when `node` is one of the direct children, by pointer.
  virtual int hasChild(IDOMNode* node);

  // The node's own IDOMNode part, without a reference: its identity.
  IDOMNode* nodeInterface() { return &m_xIDOMNode; }
  // The node of this module behind `links`, or null for a node of another
  // implementation.
  static CDOMNode* fromLinks(IDOMNodePrivate* links);

  // `node`, just constructed with its creation reference, handed out as
  // `iid` with the only reference in *out; the creation reference goes
  // through the release rule. A null `node` (not allocated) records error
  // 1000; both failures answer kcomFailure and leave *out untouched.
  static tResultCode handOut(CDOMNode* node, const _GUID& iid, void** out);

  // The element whose attribute map links this node, or null; kept by the
  // map (CDOMElement.h) so that no node is linked into two maps.
  CDOMNode* attributeMapOwner() const { return m_attributeMapOwner; }
  void setAttributeMapOwner(CDOMNode* owner) { m_attributeMapOwner = owner; }

  ORVAN_BEGIN_INTERFACE_PART(IDOMNode, IDOMNode)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  ORVAN_END_INTERFACE_PART(IDOMNode)

  ORVAN_BEGIN_INTERFACE_PART(IDOMNodePrivate, IDOMNodePrivate)
  CDOM_NODE_PRIVATE_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMNodePrivate)

  ORVAN_BEGIN_INTERFACE_PART(IDOMNodeList, IDOMNodeList)
  tResultCode item(unsigned index, IDOMNode** node) override;
  tResultCode getNumEntries(unsigned* count) override;
  ORVAN_END_INTERFACE_PART(IDOMNodeList)

 protected:
  // Replaces the counted pointer `*slot` by `value` (either may be null).
  template <class Interface>
  static void replaceCounted(Interface** slot, Interface* value) {
    if (value) value->AddRef();
    Interface* const old = *slot;
    *slot = value;
    if (old) old->Release();
  }

  // Hands out the counted pointer `held` with a reference added: 0, or
  // kcomFailure (out untouched) when it is null.
  template <class Interface>
  static tResultCode handOutCounted(Interface* held, Interface** out) {
    if (!held) return kcomFailure;
    held->AddRef();
    *out = held;
    return kcomSuccess;
  }

  tDOMNodeType type() const { return m_type; }
  const CXString& name() const { return m_name; }
  const CXString& value() const { return m_value; }
  // Replaces the node name; prefix and local name stay as they were.
  void rename(const CXString& name) { m_name = name; }

 private:
  // The fragment's children, in order, inserted one by one before
  // `refChild`; stops at the first failure.
  tResultCode insertChildrenOf(IDOMNode* fragment, IDOMNode* refChild);
  // Links `newChild`, detached, before `refChild` or last.
  tResultCode linkChild(IDOMNode* newChild, IDOMNodePrivate* newLinks, IDOMNode* refChild);
  // 1 when `node` (its IDOMNode identity) is this node or an ancestor.
  int isSelfOrAncestor(IDOMNode* node);
  // Elements and attributes answer a namespace, prefix and local name.
  bool hasNames() const { return m_type == kDOMElementNode || m_type == kDOMAttributeNode; }

  CXString m_name;
  CXString m_value;
  const tDOMNodeType m_type;
  IDOMNode* m_parent = nullptr;
  IDOMNode* m_firstChild = nullptr;
  IDOMNode* m_lastChild = nullptr;
  IDOMNode* m_previousSibling = nullptr;
  IDOMNode* m_nextSibling = nullptr;
  IDOMDocument* m_ownerDocument = nullptr;  // only while detached
  IDOMNamespace* m_namespace = nullptr;
  CXString m_prefix;
  CXString m_localName;
  u32 m_childCount = 0;
  CDOMNode* m_attributeMapOwner = nullptr;  // no reference
};

#endif  // CDOM_NODE_H
