// Document types (type 10), entity references (type 5), entities (type 6)
// and notations (type 12) of the DOM (IDOMDocumentType.h). A document type
// is made by the implementation object, belongs to no document and keeps
// no entities or notations; its name is its node name. An entity
// reference is a plain named node that nothing expands. Nothing in the
// system makes entities or notations: an entity is named by its notation
// name, a notation has an empty name.

#ifndef CDOM_DOCUMENT_TYPE_H
#define CDOM_DOCUMENT_TYPE_H

#include "CDOMNode.h"
#include "IDOMDocumentType.h"

// clang-format off
#define CDOM_DOCUMENT_TYPE_OPERATIONS(X)                    \
  X(getName, (CXString* name), (name))                      \
  X(getEntities, (IDOMNamedNodeMap** out), (out))           \
  X(getNotations, (IDOMNamedNodeMap** out), (out))          \
  X(getPublicId, (CXString* id), (id))                      \
  X(getSystemId, (CXString* id), (id))                      \
  X(getInternalSubset, (CXString* subset), (subset))
#define CDOM_DOCUMENT_TYPE_PRIVATE_OPERATIONS(X)            \
  X(setName, (const CXString& name), (name))                \
  X(setPublicId, (const CXString& id), (id))                \
  X(setSystemId, (const CXString& id), (id))                \
  X(setInternalSubset, (const CXString& subset), (subset))
#define CDOM_ENTITY_OPERATIONS(X)                           \
  X(getPublicId, (CXString* id), (id))                      \
  X(getSystemId, (CXString* id), (id))                      \
  X(getNotationName, (CXString* name), (name))
#define CDOM_NOTATION_OPERATIONS(X)                         \
  X(getPublicId, (CXString* id), (id))                      \
  X(getSystemId, (CXString* id), (id))
// clang-format on

#define CDOM_DECLARE_VIRTUAL(name, parameters, arguments) virtual tResultCode name parameters;

class CDOMDocumentType : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDOMDocumentType(IDOMDocument* owner, const CXString& name, const CXString& publicId, const CXString& systemId);

  // getEntities and getNotations always fail: the maps are never set.
  CDOM_DOCUMENT_TYPE_OPERATIONS(CDOM_DECLARE_VIRTUAL)
  // setName renames the node as well.
  CDOM_DOCUMENT_TYPE_PRIVATE_OPERATIONS(CDOM_DECLARE_VIRTUAL)

  ORVAN_BEGIN_INTERFACE_PART(IDOMDocumentType, IDOMDocumentType)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_DOCUMENT_TYPE_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMDocumentType)

  ORVAN_BEGIN_INTERFACE_PART(IDOMDocumentTypePrivate, IDOMDocumentTypePrivate)
  CDOM_DOCUMENT_TYPE_PRIVATE_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMDocumentTypePrivate)

 private:
  CXString m_publicId;
  CXString m_systemId;
  CXString m_internalSubset;
};

class CDOMEntityReference : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDOMEntityReference(IDOMDocument* owner, const CXString& name);

  ORVAN_BEGIN_INTERFACE_PART(IDOMEntityReference, IDOMEntityReference)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  ORVAN_END_INTERFACE_PART(IDOMEntityReference)
};

class CDOMEntity : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDOMEntity(IDOMDocument* owner, const CXString& publicId, const CXString& systemId, const CXString& notationName);

  CDOM_ENTITY_OPERATIONS(CDOM_DECLARE_VIRTUAL)

  ORVAN_BEGIN_INTERFACE_PART(IDOMEntity, IDOMEntity)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_ENTITY_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMEntity)

 private:
  CXString m_publicId;
  CXString m_systemId;
  CXString m_notationName;
};

class CDOMNotation : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDOMNotation(IDOMDocument* owner, const CXString& publicId, const CXString& systemId);

  CDOM_NOTATION_OPERATIONS(CDOM_DECLARE_VIRTUAL)

  ORVAN_BEGIN_INTERFACE_PART(IDOMNotation, IDOMNotation)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_NOTATION_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMNotation)

 private:
  CXString m_publicId;
  CXString m_systemId;
};

#undef CDOM_DECLARE_VIRTUAL

#endif  // CDOM_DOCUMENT_TYPE_H
