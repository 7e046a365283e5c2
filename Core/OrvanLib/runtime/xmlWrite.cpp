// Writing DOM nodes as XML text (xmlWrite.h): the serialiser, which chooses
// namespace prefixes in scopes of its own (CNamespaceDefs.h), and the
// writing to streams, handles and files.

#include "xmlWrite.h"

#include "CNamespaceDefs.h"
#include "CXMLOutput.h"
#include "IDOMDocument.h"
#include "IDOMDocumentType.h"
#include "IDOMProcessingInstruction.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "xmlDOMUtils.h"
#include "xmlDOMWalk.h"
#include "xmlNumberText.h"

namespace {

// The declaration of `uri` under `prefix`.
CXString declarationOf(const CXString& prefix, const CXString& uri) {
  CXString value = uri;
  xmlEscapeAttributeValue(&value);
  return CXString("xmlns:") + prefix + "=\"" + value + "\"";
}

// The name of an element or attribute as written in `scope`; when its
// namespace is not in scope yet, it is defined there and `declaration`
// receives the declaration to write (else it is emptied).
bool qualifiedName(IDOMNode* node, CNamespaceDefs* scope, CXString* name, CXString* declaration) {
  *declaration = CXString();
  CXString localName, uri;
  if (!succeeded(node->getLocalName(&localName)) || !succeeded(node->getNamespaceURI(&uri))) return false;
  if (uri.isEmpty()) {
    *name = localName;
    return true;
  }
  CXString prefix;
  if (!scope->getPrefix(uri, &prefix)) {
    CXString suggested;
    if (!succeeded(node->getPrefix(&suggested)) || !scope->defineNamespace(uri, suggested, &prefix)) return false;
    *declaration = declarationOf(prefix, uri);
  }
  *name = prefix + ":" + localName;
  return true;
}

// Defines in `scope` the namespace of `node` when it is not in scope yet,
// adding its declaration to `declarations` (separated by carriage returns).
bool addNamespaceDefinition(IDOMNode* node, CNamespaceDefs* scope, CXString* declarations) {
  CXString name, declaration;
  if (!qualifiedName(node, scope, &name, &declaration)) return false;
  if (declaration.isEmpty()) return true;
  *declarations = declarations->isEmpty() ? declaration : *declarations + "\r" + declaration;
  return true;
}

// The namespaces of the element, its attributes and everything below it,
// depth first.
bool addAllNamespaceDefinitions(IDOMNode* element, CNamespaceDefs* scope, CXString* declarations) {
  if (!addNamespaceDefinition(element, scope, declarations)) return false;
  // An attribute that cannot be read ends the attributes, as in the start tag.
  xmlForEachAttribute(element,
                      [&](IDOMNode* attribute) { return addNamespaceDefinition(attribute, scope, declarations); });
  return xmlForEachChild(element, [&](IDOMNode* child) {
    tDOMNodeType type;
    if (!xmlNodeType(child, &type)) return false;
    return type != kDOMElementNode || addAllNamespaceDefinitions(child, scope, declarations);
  });
}

// Whether the node's parent is a document (for an element: whether it is
// the document element).
bool isDocumentLevel(IDOMNode* node) {
  CInterfacePtr<IDOMNode> parent;
  tDOMNodeType type;
  return succeeded(node->getParentNode(&parent)) && xmlNodeType(parent, &type) && type == kDOMDocumentNode;
}

bool writeText(CXMLOutput& output, const CXString& text) { return output.writeString(text, 0); }
bool writeMarkup(CXMLOutput& output, const char* markup) { return output.writeString(markup, 0); }

// Writes `text` after a blank, when it is not empty.
bool writeAfterBlank(CXMLOutput& output, const CXString& text) {
  return text.isEmpty() || (writeMarkup(output, " ") && writeText(output, text));
}

// The start tag; `name` receives the element's name for the end tag.
bool writeStartTag(IDOMNode* element, CNamespaceDefs* scope, bool isDocumentElement, CXString* name,
                   CXMLOutput& output) {
  CXString declarations, declaration;
  if (isDocumentElement && !addAllNamespaceDefinitions(element, scope, &declarations)) return false;
  if (!qualifiedName(element, scope, name, &declaration)) return false;
  bool written = writeMarkup(output, "<") && writeText(output, *name) && writeAfterBlank(output, declarations) &&
                 writeAfterBlank(output, declaration);
  // An attribute that cannot be read ends the attributes.
  xmlForEachAttribute(element, [&](IDOMNode* attribute) {
    CXString attributeName, value;
    if (!written || !qualifiedName(attribute, scope, &attributeName, &declaration) ||
        !succeeded(attribute->getNodeValue(&value))) {
      return false;
    }
    xmlEscapeAttributeValue(&value);
    written = writeAfterBlank(output, declaration) && writeAfterBlank(output, attributeName) &&
              writeMarkup(output, "=\"") && writeText(output, value) && writeMarkup(output, "\"");
    return written;
  });
  return written && writeMarkup(output, ">");
}

// A system identifier between double quotes, or between apostrophes when it
// holds a double quote (it cannot hold both).
CXString quoted(const CXString& systemId) {
  const char* const quote = systemId.indexOf('"') >= 0 ? "'" : "\"";
  return CXString(quote) + systemId + quote;
}

bool writeDocType(IDOMNode* node, CXMLOutput& output) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMDocumentType> docType;
  if (!succeeded(node->QueryInterface(IID_IDOMDocument, reinterpret_cast<void**>(&document))) ||
      !succeeded(document->getDocType(&docType))) {
    return true;  // no document type
  }
  CXString name, publicId, systemId;
  if (!succeeded(docType->getName(&name)) || !succeeded(docType->getPublicId(&publicId)) ||
      !succeeded(docType->getSystemId(&systemId))) {
    return false;
  }
  CXString declaration("<!DOCTYPE");
  if (!name.isEmpty()) declaration = declaration + " " + name;
  if (!publicId.isEmpty()) {
    declaration = declaration + " PUBLIC \"" + publicId + "\" " + quoted(systemId);
  } else if (!systemId.isEmpty()) {
    declaration = declaration + " SYSTEM " + quoted(systemId);
  }
  return writeText(output, declaration + ">");
}

bool writeProcessingInstruction(IDOMNode* node, CXMLOutput& output) {
  CInterfacePtr<IDOMProcessingInstruction> instruction;
  CXString target, data;
  return succeeded(node->QueryInterface(IID_IDOMProcessingInstruction, reinterpret_cast<void**>(&instruction))) &&
         succeeded(instruction->getTarget(&target)) && succeeded(instruction->getData(&data)) &&
         writeText(output, CXString("<?") + target + " " + data + "?>");
}

// Whether `text` holds nothing but white space and line-break markers.
bool isWhiteSpace(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  for (u32 i = 0; i < count; ++i) {
    if (!xmlIsWhiteSpace(units[i]) && units[i] != kxmlLineBreakMarker) return false;
  }
  return true;
}

// Text outside the document element can only be white space between the
// markup, where a character reference is not allowed: the line ends that a
// read document keeps there are written as they are, markers as carriage
// returns.
bool writeTextNode(IDOMNode* node, bool atDocumentLevel, CXMLOutput& output) {
  CXString value;
  if (!succeeded(node->getNodeValue(&value))) return false;
  if (!atDocumentLevel || !isWhiteSpace(value)) return output.writeString(value, 1);
  const unsigned short marker = kxmlLineBreakMarker;
  value.replaceAllSubstrings(CXString().append(&marker, 1), CXString("\r"));
  return writeText(output, value);
}

// What a node other than an element writes before its children.
bool writeNodeItself(IDOMNode* node, tDOMNodeType type, bool atDocumentLevel, CXMLOutput& output) {
  CXString value;
  switch (type) {
    case kDOMTextNode:
      return writeTextNode(node, atDocumentLevel, output);
    case kDOMCDATASectionNode:
      return succeeded(node->getNodeValue(&value)) && writeMarkup(output, "<![CDATA[") && writeText(output, value) &&
             writeMarkup(output, "]]>");
    case kDOMProcessingInstructionNode:
      return writeProcessingInstruction(node, output);
    case kDOMCommentNode:
      return succeeded(node->getNodeValue(&value)) && writeMarkup(output, "<!-- ") && output.writeString(value, 1) &&
             writeMarkup(output, " -->");
    case kDOMDocumentNode:
      return writeDocType(node, output);
    default:
      return true;
  }
}

// Writes the node with everything it contains, in a scope of its own.
// `atDocumentLevel`: the node's parent is a document.
bool writeNode(IDOMNode* node, const CNamespaceDefs* enclosing, bool atDocumentLevel, CXMLOutput& output) {
  CNamespaceDefs scope(enclosing);
  tDOMNodeType type;
  if (!xmlNodeType(node, &type)) return false;
  CXString name;
  const bool started = type == kDOMElementNode ? writeStartTag(node, &scope, atDocumentLevel, &name, output)
                                               : writeNodeItself(node, type, atDocumentLevel, output);
  const bool isDocument = type == kDOMDocumentNode;
  if (!started ||
      !xmlForEachChild(node, [&](IDOMNode* child) { return writeNode(child, &scope, isDocument, output); })) {
    return false;
  }
  return type != kDOMElementNode || (writeMarkup(output, "</") && writeText(output, name) && writeMarkup(output, ">"));
}

}  // namespace

int xmlNodeToStream(IDOMNode* node, u8 encoding, IDataStream* stream) {
  CXMLStreamOutput output(stream, encoding);
  const bool written = output.writeHeader() && writeNode(node, nullptr, isDocumentLevel(node), output);
  return output.finish() && written;
}

int xmlNodeToNewHdl(IDOMNode* node, u8 encoding, unsigned char*** out) {
  *out = nullptr;
  unsigned char** handle = nullptr;
  if (!ommNewHdl(0, 0, &handle)) return 0;
  CXMLHdlOutput output(handle, encoding);
  if (!output.writeHeader() || !writeNode(node, nullptr, isDocumentLevel(node), output)) {
    ommDisposeHdl(handle);
    return 0;
  }
  *out = handle;
  return 1;
}

int xmlWriteFile(IDOMNode* node, const char* path) {
  // Indentation only arranges white space: a node that cannot be indented
  // is written as far as it got.
  xmlBeautifyNode(node);
  unsigned char** handle = nullptr;
  if (!xmlNodeToNewHdl(node, kxmlEncodingUTF8, &handle)) return 0;
  int written;
  {
    const CommHdlLock lock(handle);
    written = ofiReplaceFile(CXString(path), lock.data(), ommGetHdlSize(handle));
  }
  ommDisposeHdl(handle);
  return written;
}
