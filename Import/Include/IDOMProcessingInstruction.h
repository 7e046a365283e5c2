// Processing instructions and document fragments of the XML document object
// model. A processing instruction's target is its node name and its data its
// node value. A fragment holds children for a while: inserting it moves its
// children, in order, and never links the fragment itself.

#ifndef I_DOM_PROCESSING_INSTRUCTION_H
#define I_DOM_PROCESSING_INSTRUCTION_H

#include "IDOMNode.h"

// {1D9AD973-C691-11D4-B4D7-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMProcessingInstruction = {
    0x1D9AD973, 0xC691, 0x11D4, {0xB4, 0xD7, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {1D9AD972-C691-11D4-B4D7-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMDocumentFragment = {
    0x1D9AD972, 0xC691, 0x11D4, {0xB4, 0xD7, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IDOMProcessingInstruction : public IDOMNode {
 public:
  virtual tResultCode getTarget(CXString* target) = 0;
  virtual tResultCode getData(CXString* data) = 0;
  // `data` is not changed.
  virtual tResultCode setData(CXString& data) = 0;

 protected:
  ~IDOMProcessingInstruction() = default;
};

class IDOMDocumentFragment : public IDOMNode {
 protected:
  ~IDOMDocumentFragment() = default;
};

#endif  // I_DOM_PROCESSING_INSTRUCTION_H
