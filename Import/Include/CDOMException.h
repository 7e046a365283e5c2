// The exception of the XML document object model, with the exception codes
// of the W3C DOM. Nothing raises it: DOM operations report failures as
// result codes (IDOMNode.h). It exists for code that names the codes.

#ifndef C_DOM_EXCEPTION_H
#define C_DOM_EXCEPTION_H

#include "OrvanTypes.h"

enum tDOMExceptionCode : int32 {
  kDOMIndexSizeErr = 1,
  kDOMStringSizeErr = 2,
  kDOMHierarchyRequestErr = 3,
  kDOMWrongDocumentErr = 4,
  kDOMInvalidCharacterErr = 5,
  kDOMNoDataAllowedErr = 6,
  kDOMNoModificationAllowedErr = 7,
  kDOMNotFoundErr = 8,
  kDOMNotSupportedErr = 9,
  kDOMInuseAttributeErr = 10,
  kDOMInvalidStateErr = 11,
  kDOMSyntaxErr = 12,
  kDOMInvalidModificationErr = 13,
  kDOMNamespaceErr = 14,
  kDOMInvalidAccessErr = 15,
};

class CDOMException {
 public:
  explicit CDOMException(tDOMExceptionCode code) : code(code) {}
  virtual ~CDOMException() = default;

  tDOMExceptionCode code;
};

#endif  // C_DOM_EXCEPTION_H
