// Document types, entities, entity references and notations of the XML
// document object model. A document type is made by the implementation
// object (IDOMDocument.h) from its name and identifiers, belongs to no
// document and keeps no entities or notations: getEntities and
// getNotations always fail. No operation of the system makes entities or
// notations; entity references are plain named nodes that nothing expands.

#ifndef I_DOM_DOCUMENT_TYPE_H
#define I_DOM_DOCUMENT_TYPE_H

#include "IDOMNode.h"

// {A58C39F4-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMDocumentType = {
    0xA58C39F4, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {07E2CFB0-08AC-11D5-A086-0080AD783050}
inline constexpr _GUID IID_IDOMDocumentTypePrivate = {
    0x07E2CFB0, 0x08AC, 0x11D5, {0xA0, 0x86, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {1D9AD975-C691-11D4-B4D7-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMEntityReference = {
    0x1D9AD975, 0xC691, 0x11D4, {0xB4, 0xD7, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {1D9AD974-C691-11D4-B4D7-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMEntity = {0x1D9AD974, 0xC691, 0x11D4, {0xB4, 0xD7, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {1D9AD971-C691-11D4-B4D7-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMNotation = {
    0x1D9AD971, 0xC691, 0x11D4, {0xB4, 0xD7, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};


class IDOMDocumentType : public IDOMNode {
 public:
  // The node name.
  virtual tResultCode getName(CXString* name) = 0;
  virtual tResultCode getEntities(IDOMNamedNodeMap** out) = 0;
  virtual tResultCode getNotations(IDOMNamedNodeMap** out) = 0;
  virtual tResultCode getPublicId(CXString* id) = 0;
  virtual tResultCode getSystemId(CXString* id) = 0;
  virtual tResultCode getInternalSubset(CXString* subset) = 0;

 protected:
  ~IDOMDocumentType() = default;
};

// Replaces the stored texts; setName replaces the node name too.
class IDOMDocumentTypePrivate : public IUnknown {
 public:
  virtual tResultCode setName(const CXString& name) = 0;
  virtual tResultCode setPublicId(const CXString& id) = 0;
  virtual tResultCode setSystemId(const CXString& id) = 0;
  virtual tResultCode setInternalSubset(const CXString& subset) = 0;

 protected:
  ~IDOMDocumentTypePrivate() = default;
};

class IDOMEntityReference : public IDOMNode {
 protected:
  ~IDOMEntityReference() = default;
};

class IDOMEntity : public IDOMNode {
 public:
  virtual tResultCode getPublicId(CXString* id) = 0;
  virtual tResultCode getSystemId(CXString* id) = 0;
  virtual tResultCode getNotationName(CXString* name) = 0;

 protected:
  ~IDOMEntity() = default;
};

class IDOMNotation : public IDOMNode {
 public:
  virtual tResultCode getPublicId(CXString* id) = 0;
  virtual tResultCode getSystemId(CXString* id) = 0;

 protected:
  ~IDOMNotation() = default;
};

#endif  // I_DOM_DOCUMENT_TYPE_H
