// The character-data nodes of the XML document object model: text nodes,
// CDATA sections and comments. Their data is their node value; offsets and
// counts are UTF-16 units. Their node name is empty.

#ifndef I_DOM_CHARACTER_DATA_H
#define I_DOM_CHARACTER_DATA_H

#include "IDOMNode.h"

// {A58C39F8-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMCharacterData = {
    0xA58C39F8, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {1D9AD976-C691-11D4-B4D7-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMText = {0x1D9AD976, 0xC691, 0x11D4, {0xB4, 0xD7, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {A58C39F7-C605-11D4-B4D6-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMCDATASection = {
    0xA58C39F7, 0xC605, 0x11D4, {0xB4, 0xD6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {1D9AD977-C691-11D4-B4D7-0050BAEBA6C7}
inline constexpr _GUID IID_IDOMComment = {0x1D9AD977, 0xC691, 0x11D4, {0xB4, 0xD7, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IDOMCharacterData : public IDOMNode {
 public:
  // Fails when offset + count exceeds the length (the range is not clipped).
  virtual tResultCode substringData(unsigned offset, unsigned count, CXString* out) = 0;
  virtual tResultCode appendData(const CXString& text) = 0;
  // Fails when the offset exceeds the length.
  virtual tResultCode insertData(unsigned offset, const CXString& text) = 0;
  // Fails when the offset exceeds the length; a count past the end removes
  // up to the end.
  virtual tResultCode deleteData(unsigned offset, unsigned count) = 0;
  virtual tResultCode replaceData(unsigned offset, unsigned count, const CXString& text) = 0;
  virtual tResultCode getLength(unsigned* length) = 0;
  virtual tResultCode getData(CXString* data) = 0;
  // `data` is not changed.
  virtual tResultCode setData(CXString& data) = 0;

 protected:
  ~IDOMCharacterData() = default;
};

class IDOMText : public IDOMCharacterData {
 public:
  // Not implemented.
  virtual tResultCode splitText(unsigned offset, IDOMText** out) = 0;

 protected:
  ~IDOMText() = default;
};

class IDOMCDATASection : public IDOMText {
 protected:
  ~IDOMCDATASection() = default;
};

class IDOMComment : public IDOMCharacterData {
 protected:
  ~IDOMComment() = default;
};

#endif  // I_DOM_CHARACTER_DATA_H
