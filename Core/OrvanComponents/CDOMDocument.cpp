// The document (CDOMDocument.h).

#include "CDOMDocument.h"

#include <new>

#include "CDOMAttr.h"
#include "CDOMCharacterData.h"
#include "CDOMDocumentFragment.h"
#include "CDOMDocumentType.h"
#include "CDOMElement.h"
#include "CDOMNamespace.h"
#include "CDOMProcessingInstruction.h"
#include "CInterfacePtr.h"
#include "IDOMAttr.h"
#include "IDOMCharacterData.h"
#include "IDOMDocumentType.h"
#include "IDOMElement.h"
#include "IDOMProcessingInstruction.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

namespace {

// Makes the nodes of a DOM tree and keeps what belongs to the document as a whole: its
// implementation, document type, document element and namespaces. A factory method allocates a
// node and passes it through handOutAs, which gives the caller the interface asked for; the node
// is not in the tree until it is inserted. The insertBefore and replaceChild overrides let
// CDOMNode do the linking, then offer the new child to setDocumentElementIfNotSet. That choice
// needs the document type, so the type must be set before the element is inserted. Removing the
// document element drops the reference to it.
typedef CInterfacePtr<IDOMNode> tNodeRef;

// The IDOMNode identity of `node`, without a reference (null for none).
IDOMNode* identityOf(IUnknown* node) {
  // One object has several interface parts at different addresses, so two pointers can be compared
  // only after both are asked for the same interface. The result serves for comparison while the
  // caller keeps the node alive.
  tNodeRef identity;
  if (node) node->QueryInterface(IID_IDOMNode, reinterpret_cast<void**>(&identity));
  return identity;
}

// `node` handed out as `iid` (CDOMNode::handOut).
template <class Interface>
tResultCode handOutAs(CDOMNode* node, const _GUID& iid, Interface** out) {
  // The factories pass a fresh allocation straight in, so the node is null here when memory ran
  // out. The typed output parameter keeps the interface pointer type visible up to this single
  // cast.
  return CDOMNode::handOut(node, iid, reinterpret_cast<void**>(out));
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CDOMDocument, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMDocument)
ORVAN_INTERFACE_PART(CDOMDocument, IID_IDOMDocument, IDOMDocument)
ORVAN_INTERFACE_PART(CDOMDocument, IID_IDOMDocumentPrivate, IDOMDocumentPrivate)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CDOMDocument, IDOMDocument)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMDocument, IDOMDocumentPrivate)

#define CDOM_FORWARD_DOCUMENT(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMDocument, IDOMDocument, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_DOCUMENT)
CDOM_DOCUMENT_OPERATIONS(CDOM_FORWARD_DOCUMENT)
#undef CDOM_FORWARD_DOCUMENT
#define CDOM_FORWARD_DOCUMENT_PRIVATE(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMDocument, IDOMDocumentPrivate, name, parameters, arguments)
CDOM_DOCUMENT_PRIVATE_OPERATIONS(CDOM_FORWARD_DOCUMENT_PRIVATE)
#undef CDOM_FORWARD_DOCUMENT_PRIVATE

CDOMDocument::CDOMDocument(IDOMImplementation* implementation, IDOMDocumentType* docType)
    : CDOMNode(nullptr, kDOMDocumentNode, CXString(), CXString(), nullptr) {
  // Both references are held until the final release or a replacement. The document type may be
  // supplied later by setDocType; until then no document element is chosen automatically.
  replaceCounted(&m_implementation, implementation);
  replaceCounted(&m_docType, docType);
}

void CDOMDocument::OnFinalRelease() {
  // The interface type is written out because it cannot be deduced from nullptr.
  replaceCounted<IDOMDocumentType>(&m_docType, nullptr);
  replaceCounted<IDOMImplementation>(&m_implementation, nullptr);
  replaceCounted<IDOMElement>(&m_documentElement, nullptr);
  // The node's part comes last, after the last use of this class's own members.
  CDOMNode::OnFinalRelease();
}

// ---- Tree operations and the document element

tResultCode CDOMDocument::insertBefore(IDOMNode* newChild, IDOMNode* refChild) {
  const tResultCode code = CDOMNode::insertBefore(newChild, refChild);
  // Only a child that was really inserted is considered. The result of the choice is dropped,
  // since the insertion itself has already succeeded.
  if (code == kcomSuccess) setDocumentElementIfNotSet(newChild);
  return code;
}

tResultCode CDOMDocument::replaceChild(IDOMNode* newChild, IDOMNode* oldChild) {
  const tResultCode code = CDOMNode::replaceChild(newChild, oldChild);
  // The null test is needed because the choice calls methods on the node.
  if (code == kcomSuccess && newChild) setDocumentElementIfNotSet(newChild);
  return code;
}

tResultCode CDOMDocument::removeChild(IDOMNode* oldChild) {
  const tResultCode code = CDOMNode::removeChild(oldChild);
  // The caller's pointer and the stored one have different interface types, so they are compared
  // by identity. Removing another child leaves the document element in place.
  if (code == kcomSuccess && m_documentElement && identityOf(oldChild) == identityOf(m_documentElement)) {
    replaceCounted<IDOMElement>(&m_documentElement, nullptr);
  }
  return code;
}

void CDOMDocument::removeAndDeleteChildren() {
  // The document's own reference goes first, so it does not keep hold of an element that is about
  // to be removed with the children.
  replaceCounted<IDOMElement>(&m_documentElement, nullptr);
  CDOMNode::removeAndDeleteChildren();
}

// Chooses the first inserted element whose name equals that of the document type. With a type
// named "profile", a comment and an element "settings" are passed over, and a following "profile"
// is taken. Later elements of that name change nothing while one is set. A node that does not
// qualify is no error.
tResultCode CDOMDocument::setDocumentElementIfNotSet(IDOMNode* node) {
  if (m_documentElement || !m_docType) return kcomSuccess;
  // Starts as a type that is not an element, so the test below cannot pass on an unset value.
  tDOMNodeType type = kDOMDocumentNode;
  tResultCode code = node->getNodeType(&type);
  if (code != kcomSuccess || type != kDOMElementNode) return code;
  CXString name, typeName;
  code = node->getNodeName(&name);
  if (code == kcomSuccess) code = m_docType->getName(&typeName);
  if (code != kcomSuccess || name != typeName) return code;
  CInterfacePtr<IDOMElement> element;
  code = node->QueryInterface(IID_IDOMElement, reinterpret_cast<void**>(&element));
  // The local pointer gives up its reference on return, so the member takes one of its own.
  if (code == kcomSuccess) replaceCounted<IDOMElement>(&m_documentElement, element);
  return code;
}

tResultCode CDOMDocument::getDocType(IDOMDocumentType** out) { return handOutCounted(m_docType, out); }

tResultCode CDOMDocument::getImplementation(IDOMImplementation** out) { return handOutCounted(m_implementation, out); }

tResultCode CDOMDocument::getDocumentElement(IDOMElement** out) { return handOutCounted(m_documentElement, out); }

tResultCode CDOMDocument::setDocType(IDOMDocumentType* docType) {
  // Children already in the tree are not examined again, so a new type affects only later
  // insertions.
  replaceCounted(&m_docType, docType);
  return kcomSuccess;
}

tResultCode CDOMDocument::setDocumentElement(IDOMElement* element) {
  // Neither name nor tree membership is checked here. An element set this way blocks the automatic
  // choice until it is removed; null opens it again.
  replaceCounted(&m_documentElement, element);
  return kcomSuccess;
}

// ---- Namespaces

tResultCode CDOMDocument::getNamespace(const CXString& uri, IDOMNamespace** out) {
  // Searches the list in order, so that equal URIs share one namespace object and a new one is
  // made only when none matches.
  int count = 0;
  if (!m_namespaces.getCount(&count)) return kcomFailure;
  for (int i = 0; i < count; ++i) {
    CInterfacePtr<IUnknown> entry;
    CInterfacePtr<IDOMNamespace> ns;
    CXString known;
    if (!m_namespaces.get(i, &entry) ||
        entry->QueryInterface(IID_IDOMNamespace, reinterpret_cast<void**>(&ns)) != kcomSuccess ||
        ns->getNamespaceURI(&known) != kcomSuccess) {
      // An entry that cannot be read ends the search with a failure; going on might add a second
      // object for a URI already listed.
      return kcomFailure;
    }
    // The comparison is exact: "urn:a" and "urn:A" get separate objects.
    if (known.equals(uri, kStringCompareExact)) {
      *out = ns.detach();
      return kcomSuccess;
    }
  }
  CDOMNamespace* const made = new (std::nothrow) CDOMNamespace(uri);
  if (!made) return comResultOf(uerNoError(kcomsErrOutOfMemory));
  CInterfacePtr<IDOMNamespace> ns;
  made->ExternalQueryInterface(IID_IDOMNamespace, reinterpret_cast<void**>(&ns));
  // Gives back the reference from creation. If the query succeeded, the pointer's reference keeps
  // the object alive; if not, this release is the last one and the object goes.
  made->ExternalRelease();
  // The namespace is handed out only once it is in the list, so the next request for this URI
  // finds the same object.
  if (!ns || !m_namespaces.append(ns)) return kcomFailure;
  *out = ns.detach();
  return kcomSuccess;
}

tResultCode CDOMDocument::namespaceFor(const CXString& uri, IDOMNamespace** out) {
  *out = nullptr;
  // An empty URI means no namespace, which is a success with a null result. createElementNS with
  // an empty URI therefore builds the same element as createElement.
  return uri.isEmpty() ? kcomSuccess : getNamespace(uri, out);
}

// ---- Factories

tResultCode CDOMDocument::createElement(const CXString& tagName, IDOMElement** out) {
  // The element receives the document's embedded interface part as its owner document, not the
  // address of the class object.
  return handOutAs(new (std::nothrow) CDOMElement(&m_xIDOMDocument, tagName, nullptr), IID_IDOMElement, out);
}

tResultCode CDOMDocument::createElementNS(const CXString& namespaceURI, const CXString& qualifiedName,
                                          IDOMElement** out) {
  CInterfacePtr<IDOMNamespace> ns;
  // The lookup's own error code is not passed on; a caller sees kcomFailure even when memory ran
  // out.
  if (namespaceFor(namespaceURI, &ns) != kcomSuccess) return kcomFailure;
  return handOutAs(new (std::nothrow) CDOMElement(&m_xIDOMDocument, qualifiedName, ns), IID_IDOMElement, out);
}

tResultCode CDOMDocument::createAttribute(const CXString& name, IDOMAttr** out) {
  // A new attribute has an empty value, counts as not specified and belongs to no element; the
  // value is given afterwards with setValue.
  return handOutAs(new (std::nothrow) CDOMAttr(nullptr, name, CXString(), nullptr, 0, nullptr), IID_IDOMAttr, out);
}

tResultCode CDOMDocument::createAttributeNS(const CXString& namespaceURI, const CXString& qualifiedName,
                                            IDOMAttr** out) {
  CInterfacePtr<IDOMNamespace> ns;
  if (namespaceFor(namespaceURI, &ns) != kcomSuccess) return kcomFailure;
  // Differs from createAttribute only in the namespace; here too the owner document stays null.
  return handOutAs(new (std::nothrow) CDOMAttr(nullptr, qualifiedName, CXString(), ns, 0, nullptr), IID_IDOMAttr, out);
}

tResultCode CDOMDocument::createDocumentFragment(IDOMDocumentFragment** out) {
  return handOutAs(new (std::nothrow) CDOMDocumentFragment(&m_xIDOMDocument), IID_IDOMDocumentFragment, out);
}

tResultCode CDOMDocument::createTextNode(const CXString& data, IDOMText** out) {
  return handOutAs(new (std::nothrow) CDOMText(&m_xIDOMDocument, data), IID_IDOMText, out);
}

tResultCode CDOMDocument::createComment(const CXString& data, IDOMComment** out) {
  return handOutAs(new (std::nothrow) CDOMComment(&m_xIDOMDocument, data), IID_IDOMComment, out);
}

tResultCode CDOMDocument::createCDATASection(const CXString& data, IDOMCDATASection** out) {
  return handOutAs(new (std::nothrow) CDOMCDATASection(&m_xIDOMDocument, data), IID_IDOMCDATASection, out);
}

tResultCode CDOMDocument::createProcessingInstruction(const CXString& target, const CXString& data,
                                                      IDOMProcessingInstruction** out) {
  return handOutAs(new (std::nothrow) CDOMProcessingInstruction(&m_xIDOMDocument, target, data),
                   IID_IDOMProcessingInstruction, out);
}

tResultCode CDOMDocument::createEntityReference(const CXString& name, IDOMEntityReference** out) {
  // Takes the name as given; whether an entity of that name is declared is not checked here.
  return handOutAs(new (std::nothrow) CDOMEntityReference(&m_xIDOMDocument, name), IID_IDOMEntityReference, out);
}

// Like the other unimplemented operations here, it leaves its output untouched, so the result code
// must be checked before the pointer is used.
tResultCode CDOMDocument::getElementsByTagName(const CXString&, IDOMNodeList**) { return kcomNotImplemented; }
tResultCode CDOMDocument::importNode(IDOMNode*, int) { return kcomNotImplemented; }
tResultCode CDOMDocument::getElementsByTagNameNS(const CXString&, const CXString&, IDOMNodeList**) {
  return kcomNotImplemented;
}
tResultCode CDOMDocument::getElementById(const CXString&, IDOMElement**) { return kcomNotImplemented; }
