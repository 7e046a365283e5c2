// The character-data nodes of the DOM (IDOMCharacterData.h): the common
// CDOMCharacterData, never made on its own, and its kinds CDOMText (type 3),
// CDOMCDATASection (type 4, a kind of text) and CDOMComment (type 8). The
// data is the node value, so the node and data operations read and change
// one text; its length is always the text's length in UTF-16 units. Their
// node name is empty and they have no namespace.

#ifndef CDOM_CHARACTER_DATA_H
#define CDOM_CHARACTER_DATA_H

#include "CDOMNode.h"
#include "IDOMCharacterData.h"

// clang-format off
#define CDOM_CHARACTER_DATA_OPERATIONS(X)                                                          \
  X(substringData, (unsigned offset, unsigned count, CXString* out), (offset, count, out))         \
  X(appendData, (const CXString& text), (text))                                                    \
  X(insertData, (unsigned offset, const CXString& text), (offset, text))                           \
  X(deleteData, (unsigned offset, unsigned count), (offset, count))                                \
  X(replaceData, (unsigned offset, unsigned count, const CXString& text), (offset, count, text))   \
  X(getLength, (unsigned* length), (length))                                                       \
  X(getData, (CXString* data), (data))                                                             \
  X(setData, (CXString& data), (data))
#define CDOM_TEXT_OPERATIONS(X) X(splitText, (unsigned offset, IDOMText** out), (offset, out))
// clang-format on

class CDOMCharacterData : public CDOMNode {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDOMCharacterData(IDOMDocument* document, tDOMNodeType type, const CXString& data);

  // Offsets and counts are UTF-16 units; a range is never wrapped at 32
  // bits. substringData fails when offset + count passes the end; insert
  // and delete fail only for an offset past the end, and delete clips its
  // count there.
#define CDOM_DECLARE_VIRTUAL(name, parameters, arguments) virtual tResultCode name parameters;
  CDOM_CHARACTER_DATA_OPERATIONS(CDOM_DECLARE_VIRTUAL)
#undef CDOM_DECLARE_VIRTUAL

  ORVAN_BEGIN_INTERFACE_PART(IDOMCharacterData, IDOMCharacterData)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_CHARACTER_DATA_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMCharacterData)
};

class CDOMText : public CDOMCharacterData {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDOMText(IDOMDocument* document, const CXString& data);

  // Not implemented: changes nothing.
  virtual tResultCode splitText(unsigned offset, IDOMText** out);

  ORVAN_BEGIN_INTERFACE_PART(IDOMText, IDOMText)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_CHARACTER_DATA_OPERATIONS(CDOM_DECLARE_FORWARD)
  CDOM_TEXT_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMText)

 protected:
  // For the kinds of text.
  CDOMText(IDOMDocument* document, tDOMNodeType type, const CXString& data);
};

class CDOMCDATASection : public CDOMText {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDOMCDATASection(IDOMDocument* document, const CXString& data);

  ORVAN_BEGIN_INTERFACE_PART(IDOMCDATASection, IDOMCDATASection)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_CHARACTER_DATA_OPERATIONS(CDOM_DECLARE_FORWARD)
  CDOM_TEXT_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMCDATASection)
};

class CDOMComment : public CDOMCharacterData {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDOMComment(IDOMDocument* document, const CXString& data);

  ORVAN_BEGIN_INTERFACE_PART(IDOMComment, IDOMComment)
  CDOM_DECLARE_NODE_PART_OPERATIONS()
  CDOM_CHARACTER_DATA_OPERATIONS(CDOM_DECLARE_FORWARD)
  ORVAN_END_INTERFACE_PART(IDOMComment)
};

#endif  // CDOM_CHARACTER_DATA_H
