// Document types, entity references, entities and notations
// (CDOMDocumentType.h).

#include "CDOMDocumentType.h"

namespace {

tResultCode copyText(const CXString& text, CXString* out) {
  *out = text;
  return kcomSuccess;
}

}  // namespace

// ---- Interface maps and parts

ORVAN_BEGIN_INTERFACE_MAP(CDOMDocumentType, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMDocumentType)
ORVAN_INTERFACE_PART(CDOMDocumentType, IID_IDOMDocumentType, IDOMDocumentType)
ORVAN_INTERFACE_PART(CDOMDocumentType, IID_IDOMDocumentTypePrivate, IDOMDocumentTypePrivate)
ORVAN_END_INTERFACE_MAP()

ORVAN_BEGIN_INTERFACE_MAP(CDOMEntityReference, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMEntityReference)
ORVAN_INTERFACE_PART(CDOMEntityReference, IID_IDOMEntityReference, IDOMEntityReference)
ORVAN_END_INTERFACE_MAP()

ORVAN_BEGIN_INTERFACE_MAP(CDOMEntity, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMEntity)
ORVAN_INTERFACE_PART(CDOMEntity, IID_IDOMEntity, IDOMEntity)
ORVAN_END_INTERFACE_MAP()

ORVAN_BEGIN_INTERFACE_MAP(CDOMNotation, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMNotation)
ORVAN_INTERFACE_PART(CDOMNotation, IID_IDOMNotation, IDOMNotation)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CDOMDocumentType, IDOMDocumentType)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMDocumentType, IDOMDocumentTypePrivate)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMEntityReference, IDOMEntityReference)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMEntity, IDOMEntity)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMNotation, IDOMNotation)

#define CDOM_FORWARD_TYPE(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMDocumentType, IDOMDocumentType, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_TYPE)
CDOM_DOCUMENT_TYPE_OPERATIONS(CDOM_FORWARD_TYPE)
#undef CDOM_FORWARD_TYPE
#define CDOM_FORWARD_TYPE_PRIVATE(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMDocumentType, IDOMDocumentTypePrivate, name, parameters, arguments)
CDOM_DOCUMENT_TYPE_PRIVATE_OPERATIONS(CDOM_FORWARD_TYPE_PRIVATE)
#undef CDOM_FORWARD_TYPE_PRIVATE
#define CDOM_FORWARD_REFERENCE(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMEntityReference, IDOMEntityReference, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_REFERENCE)
#undef CDOM_FORWARD_REFERENCE
#define CDOM_FORWARD_ENTITY(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMEntity, IDOMEntity, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_ENTITY)
CDOM_ENTITY_OPERATIONS(CDOM_FORWARD_ENTITY)
#undef CDOM_FORWARD_ENTITY
#define CDOM_FORWARD_NOTATION(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMNotation, IDOMNotation, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_NOTATION)
CDOM_NOTATION_OPERATIONS(CDOM_FORWARD_NOTATION)
#undef CDOM_FORWARD_NOTATION

// ---- Document type

CDOMDocumentType::CDOMDocumentType(IDOMDocument* owner, const CXString& name, const CXString& publicId,
                                   const CXString& systemId)
    : CDOMNode(owner, kDOMDocumentTypeNode, name, CXString(), nullptr), m_publicId(publicId), m_systemId(systemId) {}

tResultCode CDOMDocumentType::getName(CXString* name) { return getNodeName(name); }
tResultCode CDOMDocumentType::getEntities(IDOMNamedNodeMap**) { return kcomFailure; }
tResultCode CDOMDocumentType::getNotations(IDOMNamedNodeMap**) { return kcomFailure; }
tResultCode CDOMDocumentType::getPublicId(CXString* id) { return copyText(m_publicId, id); }
tResultCode CDOMDocumentType::getSystemId(CXString* id) { return copyText(m_systemId, id); }
tResultCode CDOMDocumentType::getInternalSubset(CXString* subset) { return copyText(m_internalSubset, subset); }

tResultCode CDOMDocumentType::setName(const CXString& name) {
  rename(name);
  return kcomSuccess;
}

tResultCode CDOMDocumentType::setPublicId(const CXString& id) { return copyText(id, &m_publicId); }
tResultCode CDOMDocumentType::setSystemId(const CXString& id) { return copyText(id, &m_systemId); }
tResultCode CDOMDocumentType::setInternalSubset(const CXString& subset) { return copyText(subset, &m_internalSubset); }

// ---- Entity reference, entity, notation

CDOMEntityReference::CDOMEntityReference(IDOMDocument* owner, const CXString& name)
    : CDOMNode(owner, kDOMEntityReferenceNode, name, CXString(), nullptr) {}

CDOMEntity::CDOMEntity(IDOMDocument* owner, const CXString& publicId, const CXString& systemId,
                       const CXString& notationName)
    : CDOMNode(owner, kDOMEntityNode, notationName, CXString(), nullptr),
      m_publicId(publicId),
      m_systemId(systemId),
      m_notationName(notationName) {}

tResultCode CDOMEntity::getPublicId(CXString* id) { return copyText(m_publicId, id); }
tResultCode CDOMEntity::getSystemId(CXString* id) { return copyText(m_systemId, id); }
tResultCode CDOMEntity::getNotationName(CXString* name) { return copyText(m_notationName, name); }

CDOMNotation::CDOMNotation(IDOMDocument* owner, const CXString& publicId, const CXString& systemId)
    : CDOMNode(owner, kDOMNotationNode, CXString(), CXString(), nullptr), m_publicId(publicId), m_systemId(systemId) {}

tResultCode CDOMNotation::getPublicId(CXString* id) { return copyText(m_publicId, id); }
tResultCode CDOMNotation::getSystemId(CXString* id) { return copyText(m_systemId, id); }
