// The DOM reader of the pack XML form (xmlPackXML.h): reads a pack from an
// element tree of the DOM component. The form is described in
// doc/pack_xml_form.md.
//
// Stricter than the streaming reader: an element outside the package
// namespace is skipped with everything inside it, a record member needs a
// valid key, and "stored_as" and "byte_order" need known values. The walk
// recurses once per level and stops at kxmlPackMaxDepth levels, so that a
// deep tree (which need not come from the parser) cannot exhaust the stack;
// records and lists nest at most kupkMaxNesting levels within one pack.

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "xmlDOMUtils.h"
#include "xmlPackForm.h"
#include "xmlPackXML.h"

namespace {

// The value of the attribute `name` of the package namespace: 1, or 0 when
// the element has none.
bool attributeOf(IDOMElement* element, const char* name, CXString* value) {
  return !comFailed(element->getAttributeNS(xmlPackNamespace(), CXString(name), value));
}

// A member of a record needs a valid key; list members need none.
bool keyOf(IDOMElement* element, bool parentIsRecord, u32* key) {
  *key = 0;
  CXString text;
  return !parentIsRecord || (attributeOf(element, kxmlPackKeyAttribute, &text) && stringToKey(text, key));
}

// The concatenated values of the element's text-node children.
CXString textOf(IDOMElement* element) {
  CXString text;
  CInterfacePtr<IDOMNode> child;
  for (element->getFirstChild(&child); child;) {
    tDOMNodeType type;
    CXString value;
    if (!comFailed(child->getNodeType(&type)) && type == kDOMTextNode && !comFailed(child->getNodeValue(&value))) {
      text.append(value);
    }
    CInterfacePtr<IDOMNode> next;
    if (comFailed(child->getNextSibling(&next))) break;
    child = next;
  }
  return text;
}

// Stores `pack` (a record or list, or the typed block of a simple element
// with "stored_as") into `parent`: as a nested pack, or as the held pack of
// the item type named by "stored_as" in the byte order named by
// "byte_order".
int addToPack(IDOMElement* element, unsigned char** parent, bool parentIsRecord, unsigned char** pack) {
  u32 key;
  if (!keyOf(element, parentIsRecord, &key)) return 0;
  CXString storedAs;
  if (!attributeOf(element, kxmlPackStoredAsAttribute, &storedAs)) {
    return parentIsRecord ? upkRecPutPack(parent, key, pack) : upkListAppendPack(parent, pack);
  }
  u32 storedType;
  if (!xmlPackStoredType(storedAs, &storedType)) return 0;
  CXString byteOrder;
  bool bigEndian = false;
  if (attributeOf(element, kxmlPackByteOrderAttribute, &byteOrder)) {
    bigEndian = byteOrder == CXString(kxmlPackBigEndian);
    if (!bigEndian && byteOrder != CXString(kxmlPackLittleEndian)) return 0;
  }
  return xmlPackStoreHeld(parent, parentIsRecord, key, storedType, pack, bigEndian);
}

int elemToPack(IDOMElement* element, unsigned char** parent, bool parentIsRecord, u32 depth, u32 nesting);

// Reads every child element of `element` into `pack`, which lies `nesting`
// levels below the outermost pack of its bytes.
int childrenToPack(IDOMElement* element, unsigned char** pack, bool record, u32 depth, u32 nesting) {
  CInterfacePtr<IDOMNode> child;
  for (element->getFirstChild(&child); child;) {
    CInterfacePtr<IDOMElement> childElement;
    if (!comFailed(child->QueryInterface(IID_IDOMElement, reinterpret_cast<void**>(&childElement))) &&
        !elemToPack(childElement, pack, record, depth + 1, nesting + 1)) {
      return 0;
    }
    CInterfacePtr<IDOMNode> next;
    if (comFailed(child->getNextSibling(&next))) break;
    child = next;
  }
  return 1;
}

int containerToPack(IDOMElement* element, u32 type, unsigned char** parent, bool parentIsRecord, u32 depth,
                    u32 nesting) {
  // A held pack is bytes of its own, whose nesting starts afresh.
  CXString storedAs;
  if (attributeOf(element, kxmlPackStoredAsAttribute, &storedAs)) nesting = 0;
  if (nesting > kupkMaxNesting) return uerNoError(1003);
  const bool record = type == "reco"_4cc;
  unsigned char** pack = nullptr;
  if (!(record ? upkNewRec(&pack) : upkNewList(&pack))) return 0;
  const int read =
      childrenToPack(element, pack, record, depth, nesting) && addToPack(element, parent, parentIsRecord, pack);
  upkDispose(pack);
  return read;
}

int simpleToPack(IDOMElement* element, u32 type, unsigned char** parent, bool parentIsRecord) {
  CXString doubleBits;
  attributeOf(element, kxmlPackDoubleBinaryAttribute, &doubleBits);
  unsigned char** bytes = nullptr;
  if (!xmlPackItemBytes(type, textOf(element), doubleBits, &bytes)) return 0;
  int read = 0;
  CXString storedAs;
  if (attributeOf(element, kxmlPackStoredAsAttribute, &storedAs)) {
    unsigned char** block = nullptr;
    read = upkNewFromHdl(type, bytes, &block) && addToPack(element, parent, parentIsRecord, block);
    upkDispose(block);
  } else {
    u32 key;
    const CommHdlLock lock(bytes);
    read = keyOf(element, parentIsRecord, &key) &&
           xmlPackStoreItem(parent, parentIsRecord, key, type, lock.data(), ommGetHdlSize(bytes));
  }
  ommDisposeHdl(bytes);
  return read;
}

// Reads the element `depth` levels below the top into `parent`; a record or
// list it holds lies `nesting` levels below the outermost pack of its bytes.
// An element outside the package namespace is skipped and succeeds.
int elemToPack(IDOMElement* element, unsigned char** parent, bool parentIsRecord, u32 depth, u32 nesting) {
  if (depth >= kxmlPackMaxDepth) return uerNoError(1003);
  CXString uri, name;
  if (comFailed(element->getNamespaceURI(&uri))) return 0;
  if (uri != xmlPackNamespace()) return 1;
  u32 type;
  if (comFailed(element->getLocalName(&name)) || !stringToPackType(name, &type)) return 0;
  if (type == "reco"_4cc || type == "list"_4cc) {
    return containerToPack(element, type, parent, parentIsRecord, depth, nesting);
  }
  return simpleToPack(element, type, parent, parentIsRecord);
}

// The element to read from `node`: a document's document element (or its
// first child element), or the node itself.
bool topElementOf(IDOMNode* node, CInterfacePtr<IDOMElement>& element) {
  tDOMNodeType type;
  if (comFailed(node->getNodeType(&type))) return false;
  if (type != kDOMDocumentNode) {
    return !comFailed(node->QueryInterface(IID_IDOMElement, reinterpret_cast<void**>(&element)));
  }
  CInterfacePtr<IDOMDocument> document;
  if (!comFailed(node->QueryInterface(IID_IDOMDocument, reinterpret_cast<void**>(&document))) &&
      !comFailed(document->getDocumentElement(&element))) {
    return true;
  }
  return xmlGetFirstElement(node, &element);
}

}  // namespace

int xmlNodeToPack(IDOMNode* node, unsigned char*** out) {
  CInterfacePtr<IDOMElement> element;
  if (!node || !out || !topElementOf(node, element)) return 0;
  unsigned char** list = nullptr;
  if (!upkNewList(&list)) return 0;
  u32 count = 0;
  const int read = elemToPack(element, list, false, 0, 0) && upkCountItems(list, &count) && count == 1 &&
                   upkListGetIndPack(list, 0, out);
  upkDispose(list);
  return read;
}
