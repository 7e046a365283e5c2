// Attributes of the XML document object model. An attribute's name and
// value are its node name and node value. Attributes are made by the
// document without an owner document or owner element and live in the
// attribute map of the element that holds them (IDOMElement.h); they never
// have children.

#ifndef I_DOM_ATTR_H
#define I_DOM_ATTR_H

#include "IDOMNode.h"

class IDOMElement;

// {A58C39F6-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMAttr = {0xA58C39F6, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IDOMAttr : public IDOMNode {
 public:
  virtual tResultCode getName(CXString* name) = 0;
  virtual tResultCode getValue(CXString* value) = 0;
  virtual tResultCode setValue(const CXString& value) = 0;
  virtual tResultCode isSpecified(int* specified) = 0;
  // Fails for attributes made by a document, which have no owner element.
  virtual tResultCode getOwnerElement(IDOMElement** out) = 0;

 protected:
  ~IDOMAttr() = default;
};

#endif  // I_DOM_ATTR_H
