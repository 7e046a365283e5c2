// The DOM writer of the pack XML form (xmlPackXML.h): builds the same
// elements as the streaming writer as nodes of a DOM document, in the
// package namespace without prefixes; the node serialiser (xmlWrite.h)
// chooses the prefixes. The form is described in doc/pack_xml_form.md.

#include <cstring>

#include "CInterfacePtr.h"
#include "CXMLOutput.h"
#include "CXString.h"
#include "IDOMCharacterData.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "xmlPackForm.h"
#include "xmlPackXML.h"

namespace {

// The state of one build, tPackToNodeRefCon.
struct tPackToNodeRefCon {
  CInterfacePtr<IDOMDocument> document;
  u32 depth = 0;  // of the element being built
};

bool setAttribute(IDOMElement* element, const char* name, const char* value) {
  return !comFailed(element->setAttributeNS(xmlPackNamespace(), CXString(name), CXString(value)));
}

bool newElement(tPackToNodeRefCon* state, const char* name, CInterfacePtr<IDOMElement>& element) {
  return !comFailed(state->document->createElementNS(xmlPackNamespace(), CXString(name), &element));
}

int packToNode(u32 type, u32 size, const unsigned char* data, tPackToNodeRefCon* state,
               CInterfacePtr<IDOMElement>& out);

// Builds the element of the typed block at `bytes` (a record or list whole,
// any other type as its value bytes).
int blockToNode(const unsigned char* bytes, u32 size, tPackToNodeRefCon* state, CInterfacePtr<IDOMElement>& out) {
  u32 type;
  std::memcpy(&type, bytes, sizeof type);
  if (type == "reco"_4cc || type == "list"_4cc) return packToNode(type, size, bytes, state, out);
  return packToNode(type, size - 4, bytes + 4, state, out);
}

// Appends the element of each member to `element`; a record's members
// carry their key text.
int membersToNode(u32 type, u32 size, const unsigned char* data, tPackToNodeRefCon* state, IDOMElement* element) {
  const bool record = type == "reco"_4cc;
  if (record && !xmlPackRecordKeysUnique(data, size)) return uerNoError(1003);
  ++state->depth;
  const int built =
      upkEnumerateWith(record, data, size,
                       [=](u32 keyOrIndex, u32 itemType, u32 itemSize, const unsigned char* itemData, unsigned char*) {
                         CInterfacePtr<IDOMElement> member;
                         if (!packToNode(itemType, itemSize, itemData, state, member)) return false;
                         char keyText[kxmlPackKeyTextSize];
                         if (record) xmlPackKeyText(keyOrIndex, keyText);
                         return (!record || setAttribute(member, kxmlPackKeyAttribute, keyText)) &&
                                !comFailed(element->appendChild(member));
                       });
  --state->depth;
  return built;
}

int simpleToNode(u32 type, u32 size, const unsigned char* data, tPackToNodeRefCon* state, IDOMElement* element) {
  CXString content;
  if (!xmlPackContentText(type, data, size, kxmlLineBreakMarker, &content)) return 0;
  if (type == "Dble"_4cc && size >= 8) {
    const CXString text = xmlPackDoubleBits(data, size);
    const char* const bits = text.getCharBuf();
    if (!bits || !setAttribute(element, kxmlPackDoubleBinaryAttribute, bits)) return 0;
  }
  CInterfacePtr<IDOMText> text;
  return !comFailed(state->document->createTextNode(content, &text)) && !comFailed(element->appendChild(text));
}

// The element of a held pack, with the element name of the item holding it
// and the byte order of the item's bytes.
int heldToNode(u32 itemType, const CxmlHeldPack& held, tPackToNodeRefCon* state, CInterfacePtr<IDOMElement>& out) {
  const char* const storedAs = xmlPackElementName(itemType);
  if (!storedAs) return 0;
  return blockToNode(held.bytes(), held.size(), state, out) && setAttribute(out, kxmlPackStoredAsAttribute, storedAs) &&
         setAttribute(out, kxmlPackByteOrderAttribute, held.byteOrder());
}

// Builds the element of one item (for a record or list the whole pack,
// type word included). A type without XML form fails without an error.
int packToNode(u32 type, u32 size, const unsigned char* data, tPackToNodeRefCon* state,
               CInterfacePtr<IDOMElement>& out) {
  if (state->depth >= kxmlPackMaxDepth) return uerNoError(1003);
  CxmlHeldPack held;
  switch (held.recognise(type, data, size)) {
    case 1:
      return heldToNode(type, held, state, out);
    case -1:
      return 0;
  }
  const char* const name = xmlPackElementName(type);
  CInterfacePtr<IDOMElement> element;
  if (!name || !newElement(state, name, element)) return 0;
  const int built = type == "reco"_4cc || type == "list"_4cc ? membersToNode(type, size, data, state, element)
                                                             : simpleToNode(type, size, data, state, element);
  if (built) out = element;
  return built;
}

}  // namespace

int xmlPackToNode(unsigned char** pack, IDOMDocument* document, IDOMNode** out) {
  if (!pack || !document || !out) return 0;
  const u32 size = ommGetHdlSize(pack);
  if (size < 4) return uerNoError(1003);
  tPackToNodeRefCon state;
  state.document = document;
  CInterfacePtr<IDOMElement> element;
  const CommHdlLock lock(pack);
  if (!blockToNode(lock.data(), size, &state, element)) return 0;
  *out = static_cast<IDOMElement*>(element.detach());
  return 1;
}
