// The character-data nodes (CDOMCharacterData.h).

#include "CDOMCharacterData.h"

// ---- Interface maps and parts

ORVAN_BEGIN_INTERFACE_MAP(CDOMCharacterData, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMCharacterData)
ORVAN_INTERFACE_PART(CDOMCharacterData, IID_IDOMCharacterData, IDOMCharacterData)
ORVAN_END_INTERFACE_MAP()

ORVAN_BEGIN_INTERFACE_MAP(CDOMText, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMText)
ORVAN_INTERFACE_PART(CDOMText, IID_IDOMCharacterData, IDOMCharacterData)
ORVAN_INTERFACE_PART(CDOMText, IID_IDOMText, IDOMText)
ORVAN_END_INTERFACE_MAP()

ORVAN_BEGIN_INTERFACE_MAP(CDOMCDATASection, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMCDATASection)
ORVAN_INTERFACE_PART(CDOMCDATASection, IID_IDOMCharacterData, IDOMCharacterData)
ORVAN_INTERFACE_PART(CDOMCDATASection, IID_IDOMText, IDOMText)
ORVAN_INTERFACE_PART(CDOMCDATASection, IID_IDOMCDATASection, IDOMCDATASection)
ORVAN_END_INTERFACE_MAP()

ORVAN_BEGIN_INTERFACE_MAP(CDOMComment, COrvanTarget)
CDOM_NODE_INTERFACE_PARTS(CDOMComment)
ORVAN_INTERFACE_PART(CDOMComment, IID_IDOMCharacterData, IDOMCharacterData)
ORVAN_INTERFACE_PART(CDOMComment, IID_IDOMComment, IDOMComment)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CDOMCharacterData, IDOMCharacterData)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMText, IDOMText)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMCDATASection, IDOMCDATASection)
ORVAN_IMPLEMENT_IUNKNOWN(CDOMComment, IDOMComment)

#define CDOM_FORWARD_DATA(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMCharacterData, IDOMCharacterData, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_DATA)
CDOM_CHARACTER_DATA_OPERATIONS(CDOM_FORWARD_DATA)
#undef CDOM_FORWARD_DATA

#define CDOM_FORWARD_TEXT(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMText, IDOMText, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_TEXT)
CDOM_CHARACTER_DATA_OPERATIONS(CDOM_FORWARD_TEXT)
CDOM_TEXT_OPERATIONS(CDOM_FORWARD_TEXT)
#undef CDOM_FORWARD_TEXT

#define CDOM_FORWARD_CDATA(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMCDATASection, IDOMCDATASection, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_CDATA)
CDOM_CHARACTER_DATA_OPERATIONS(CDOM_FORWARD_CDATA)
CDOM_TEXT_OPERATIONS(CDOM_FORWARD_CDATA)
#undef CDOM_FORWARD_CDATA

#define CDOM_FORWARD_COMMENT(name, parameters, arguments) \
  CDOM_DEFINE_FORWARD(CDOMComment, IDOMComment, name, parameters, arguments)
CDOM_NODE_OPERATIONS(CDOM_FORWARD_COMMENT)
CDOM_CHARACTER_DATA_OPERATIONS(CDOM_FORWARD_COMMENT)
#undef CDOM_FORWARD_COMMENT

// ---- Construction

CDOMCharacterData::CDOMCharacterData(IDOMDocument* document, tDOMNodeType type, const CXString& data)
    : CDOMNode(document, type, CXString(), data, nullptr) {}

// Goes through the protected constructor, so that plain text and CDATA sections are set up the
// same way and differ only in the node type passed on.
CDOMText::CDOMText(IDOMDocument* document, const CXString& data) : CDOMText(document, kDOMTextNode, data) {}

CDOMText::CDOMText(IDOMDocument* document, tDOMNodeType type, const CXString& data)
    : CDOMCharacterData(document, type, data) {}

// Passes its own type through CDOMText, and so inherits the editing operations and splitText
// unchanged.
CDOMCDATASection::CDOMCDATASection(IDOMDocument* document, const CXString& data)
    : CDOMText(document, kDOMCDATASectionNode, data) {}

CDOMComment::CDOMComment(IDOMDocument* document, const CXString& data)
    : CDOMCharacterData(document, kDOMCommentNode, data) {}

// ---- Editing. Sums of offset and count are taken in 64 bits.

tResultCode CDOMCharacterData::substringData(unsigned offset, unsigned count, CXString* out) {
  // In 32 bits, offset 2 with count 0xFFFFFFFF would add up to 1 and pass the test. With a text of
  // 5 units, offset 5 and count 0 succeed with an empty result, while offset 3 and count 3 give 6
  // and fail, leaving the output untouched.
  if (u64(offset) + count > value().length()) return kcomFailure;
  *out = value().substring(offset, count);
  return kcomSuccess;
}

tResultCode CDOMCharacterData::appendData(const CXString& text) {
  // The edit is made on a copy and stored by setNodeValue, so its result code decides whether the
  // append succeeded.
  CXString data = value();
  data += text;
  return setNodeValue(data);
}

tResultCode CDOMCharacterData::insertData(unsigned offset, const CXString& text) {
  const CXString& data = value();
  // An offset equal to the length is allowed and appends. Inserting "XY" at 2 in "abcd" joins
  // "ab", "XY" and "cd".
  if (offset > data.length()) return kcomFailure;
  CXString changed = data.substring(0, offset);
  changed += text;
  // The tail is still read from the present value, so nothing may be stored before this piece has
  // been added.
  changed += data.substring(offset, data.length() - offset);
  return setNodeValue(changed);
}

tResultCode CDOMCharacterData::deleteData(unsigned offset, unsigned count) {
  const CXString& data = value();
  if (offset > data.length()) return kcomFailure;
  // The end is taken in 64 bits so that a huge count, used to mean "to the end", does not wrap to
  // a small position.
  const u64 end = u64(offset) + count;
  CXString changed = data.substring(0, offset);
  // Without a tail the text is simply cut at the offset: for "abcdef", offset 4 and count 10 give
  // end 14 and leave "abcd". With offset 1 and count 2 the tail from 3 is kept, giving "adef". The
  // narrowing loses nothing, since the end is below the length here.
  if (end < data.length()) changed += data.substring(u32(end), data.length() - u32(end));
  return setNodeValue(changed);
}

// Works as two stored edits: replacing 2 units at 1 of "abcdef" by "X" first stores "adef", then
// "aXdef". The deletion keeps all units before the offset, so the same offset is still valid for
// the insertion. Either step's error code is reported as plain kcomFailure.
tResultCode CDOMCharacterData::replaceData(unsigned offset, unsigned count, const CXString& text) {
  if (deleteData(offset, count) != kcomSuccess) return kcomFailure;
  if (insertData(offset, text) != kcomSuccess) return kcomFailure;
  return kcomSuccess;
}

// Counts UTF-16 units, so a character outside the basic plane counts as 2.
tResultCode CDOMCharacterData::getLength(unsigned* length) {
  *length = value().length();
  return kcomSuccess;
}

tResultCode CDOMCharacterData::getData(CXString* data) { return getNodeValue(data); }

// The same store as setNodeValue; the parameter is not changed here, though its type would permit
// it.
tResultCode CDOMCharacterData::setData(CXString& data) { return setNodeValue(data); }

// The output pointer is not written, so a caller must check the result code before using it.
tResultCode CDOMText::splitText(unsigned, IDOMText**) { return kcomNotImplemented; }
