// Building a document from the parser's events (CXMLReaderBase::
// parseToNewDocument). Elements get their local name as node name and the
// namespace URI the document gave them; adjacent text goes into one text
// node; a document type keeps its name and identifiers only; external
// entities and the external DTD subset are never read.

#include <algorithm>
#include <cstring>

#include "CXMLReader.h"
#include "CXString.h"
#include "IDOMCharacterData.h"
#include "IDOMDocument.h"
#include "IDOMDocumentType.h"
#include "IDOMElement.h"
#include "xmlNumberText.h"
#include "xmlRead.h"

namespace {

// The state of one document build.
struct tParameters {
  CXMLReaderBase* reader = nullptr;
  CInterfacePtr<IDOMDocument> document;
  // Where the next node is appended.
  CInterfacePtr<IDOMNode> current;
  // The CDATA node of the open CDATA section, which takes the rest of the
  // section's text (the parser hands a section over in several pieces).
  CInterfacePtr<IDOMNode> cdata;
  u32 depth = 0;  // elements open below the document
  // Elements open below one that could not be made or inserted: they and
  // everything inside them are left out.
  u32 skipped = 0;
  bool inDoctype = false;
  bool inCDATA = false;
};

tParameters* parametersOf(void* user) { return static_cast<tParameters*>(user); }

CXString textOf(const XML_Char* bytes, int length) {
  CXString text;
  text.setChars(bytes, u32(length), nullptr);
  return text;
}

bool isNodeOfType(IDOMNode* node, tDOMNodeType wanted) {
  tDOMNodeType type;
  return !comFailed(node->getNodeType(&type)) && type == wanted;
}

// Adds `text` to the value of `node`.
void appendToValue(IDOMNode* node, const CXString& text) {
  CXString value;
  if (comFailed(node->getNodeValue(&value))) return;
  value.append(text);
  node->setNodeValue(value);
}

void appendText(tParameters* p, const CXString& text) {
  CInterfacePtr<IDOMNode> last;
  if (!comFailed(p->current->getLastChild(&last)) && isNodeOfType(last, kDOMTextNode)) {
    appendToValue(last, text);
    return;
  }
  CInterfacePtr<IDOMText> node;
  if (!comFailed(p->document->createTextNode(text, &node))) p->current->appendChild(node);
}

void appendCDATA(tParameters* p, const CXString& text) {
  if (p->cdata) {
    appendToValue(p->cdata, text);
    return;
  }
  CInterfacePtr<IDOMCDATASection> node;
  if (comFailed(p->document->createCDATASection(text, &node))) return;
  if (!comFailed(p->current->appendChild(node))) p->cdata = static_cast<IDOMCDATASection*>(node);
}

bool building(const tParameters* p) { return p->skipped == 0; }

// Makes the element with its attributes (the first attribute that cannot be
// set ends them).
bool newElement(tParameters* p, const XML_Char* name, const XML_Char** attributes, IDOMElement** element) {
  CXString uri, localName;
  splitNamespaceAndName(name, &uri, &localName);
  if (comFailed(p->document->createElementNS(uri, localName, element))) return false;
  for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
    splitNamespaceAndName(attribute[0], &uri, &localName);
    if (comFailed((*element)->setAttributeNS(uri, localName, CXString(attribute[1])))) break;
  }
  return true;
}

void XMLCALL startElementHandler(void* user, const XML_Char* name, const XML_Char** attributes) {
  tParameters* const p = parametersOf(user);
  if (!building(p)) {
    ++p->skipped;
    return;
  }
  if (p->depth >= kxmlMaxDepth) {
    p->reader->stopParsing();
    return;
  }
  CInterfacePtr<IDOMElement> element;
  if (!newElement(p, name, attributes, &element) || comFailed(p->current->appendChild(element))) {
    ++p->skipped;
    return;
  }
  p->current = static_cast<IDOMElement*>(element);
  ++p->depth;
}

void XMLCALL endElementHandler(void* user, const XML_Char*) {
  tParameters* const p = parametersOf(user);
  if (p->skipped > 0) {
    --p->skipped;
    return;
  }
  CInterfacePtr<IDOMNode> parent;
  if (!comFailed(p->current->getParentNode(&parent))) p->current = parent;
  --p->depth;
}

void XMLCALL characterDataHandler(void* user, const XML_Char* bytes, int length) {
  tParameters* const p = parametersOf(user);
  if (!building(p)) return;
  const CXString text = textOf(bytes, length);
  if (p->inCDATA) {
    appendCDATA(p, text);
  } else {
    appendText(p, text);
  }
}

void XMLCALL commentHandler(void* user, const XML_Char* data) {
  tParameters* const p = parametersOf(user);
  // Comments of the internal subset go with it.
  if (!building(p) || p->inDoctype) return;
  CInterfacePtr<IDOMComment> comment;
  if (!comFailed(p->document->createComment(CXString(data), &comment))) p->current->appendChild(comment);
}

// Reads nothing, so that no external entity and no external DTD subset is
// ever loaded.
int XMLCALL externalEntityRefHandler(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
  return XML_STATUS_OK;
}

void XMLCALL startDoctypeDeclHandler(void* user, const XML_Char* name, const XML_Char* systemId,
                                     const XML_Char* publicId, int) {
  tParameters* const p = parametersOf(user);
  p->inDoctype = true;
  CInterfacePtr<IDOMDocumentType> docType;
  if (!comFailed(p->document->getDocType(&docType))) return;
  CInterfacePtr<IDOMImplementation> implementation;
  CInterfacePtr<IDOMDocumentPrivate> document;
  if (comFailed(p->document->getImplementation(&implementation)) ||
      comFailed(implementation->createDocumentType(CXString(name), CXString(publicId), CXString(systemId), &docType)) ||
      comFailed(p->document->QueryInterface(IID_IDOMDocumentPrivate, reinterpret_cast<void**>(&document)))) {
    return;
  }
  document->setDocType(docType);
}

void XMLCALL endDoctypeDeclHandler(void* user) { parametersOf(user)->inDoctype = false; }

void XMLCALL startCdataSectionHandler(void* user) {
  tParameters* const p = parametersOf(user);
  p->inCDATA = true;
  p->cdata = nullptr;
}

void XMLCALL endCdataSectionHandler(void* user) {
  tParameters* const p = parametersOf(user);
  p->inCDATA = false;
  p->cdata = nullptr;
}

bool isWhiteSpace(const XML_Char* bytes, int length) {
  return std::all_of(bytes, bytes + length, [](char c) { return xmlIsWhiteSpace(static_cast<unsigned char>(c)); });
}

// What the parser has no callback for: white space around the document
// element becomes text of the document, and processing instructions inside
// it become text, except the XML declaration and those whose text starts as
// it does. Outside the document element only white space is kept: no text
// could be written back there.
void XMLCALL defaultExpandHandler(void* user, const XML_Char* bytes, int length) {
  static constexpr char kDeclarationStart[] = "<?xml";
  constexpr int kStartLength = sizeof kDeclarationStart - 1;
  const tParameters* const p = parametersOf(user);
  if (p->inDoctype || (p->depth == 0 && !isWhiteSpace(bytes, length))) return;
  if (length >= kStartLength && std::memcmp(bytes, kDeclarationStart, kStartLength) == 0) return;
  characterDataHandler(user, bytes, length);
}

}  // namespace

int CXMLReaderBase::parseToNewDocument(IDOMDocument** out) {
  *out = nullptr;
  tParameters parameters;
  if (!xmlCreateNewDocument(&parameters.document)) return 0;
  parameters.reader = this;
  parameters.current = static_cast<IDOMDocument*>(parameters.document);

  CExpatCallbacks callbacks;
  callbacks.startElement = startElementHandler;
  callbacks.endElement = endElementHandler;
  callbacks.characterData = characterDataHandler;
  callbacks.comment = commentHandler;
  callbacks.externalEntityRef = externalEntityRefHandler;
  callbacks.startDoctype = startDoctypeDeclHandler;
  callbacks.endDoctype = endDoctypeDeclHandler;
  callbacks.startCdata = startCdataSectionHandler;
  callbacks.endCdata = endCdataSectionHandler;
  callbacks.defaultExpand = defaultExpandHandler;
  callbacks.userValue = &parameters;
  if (!parse(callbacks)) return 0;
  *out = parameters.document.detach();
  return 1;
}
