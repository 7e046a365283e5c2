// Reading XML into documents of the DOM component (IDOMDocument.h), and new
// empty documents. The reader framework behind them is CXMLReader.h.
//
// Each function returns 1 on success (for the tests: the bytes are XML) and
// 0 otherwise; a document handed out carries one reference for the caller.
// A parse error records no error. In a parsed document elements carry their
// local name as node name, an empty prefix and the namespace URI the text
// gave them; text pieces next to each other form one text node; white space
// around the document element becomes text of the document; a document type
// keeps its name and identifiers only (no internal subset); comments and
// CDATA sections are kept; external entities and the external DTD subset are
// never read. Elements nested deeper than kxmlMaxDepth do not parse.

#ifndef XML_READ_H
#define XML_READ_H

#include "OrvanTypes.h"

class CXString;
class IDataStream;
class IDOMDocument;

// Parses `length` bytes at `text` into a new document.
int xmlBufferToDocument(const void* text, u32 length, IDOMDocument** out);
// Parses the whole stream, from position 0, into a new document.
int xmlStreamToDocument(IDataStream* stream, IDOMDocument** out);
// The same without namespace processing: names are kept as written
// ("manifest:file-entry"), for documents that use a prefix their DTD would
// declare, which a namespace-aware parse refuses.
int xmlStreamToDocumentAsWritten(IDataStream* stream, IDOMDocument** out);
// Parses the file at the UTF-8 `path`. No error is recorded when the file
// cannot be opened.
int xmlReadFile(const char* path, IDOMDocument** out);

// A new document without document element, made by the DOM implementation
// of the component framework; fails when the framework is not running or
// has no DOM.
int xmlCreateNewDocument(IDOMDocument** out);
// The same, with a new document type of the three texts.
int xmlCreateNewDocumentOfType(const CXString& qualifiedName, const CXString& publicId, const CXString& systemId,
                               IDOMDocument** out);

// The XML test (CXMLReaderBase::isXMLContents) on a buffer, or on a
// stream's first bytes from position 0; the stream is left after the bytes
// read.
int xmlIsXMLBuffer(const void* address, u32 length);
int xmlIsXMLStream(IDataStream* stream);

#endif  // XML_READ_H
