// Writing DOM nodes (IDOMNode.h) as XML text: to a data stream, to a new
// memory handle, or to a file. Text is escaped as CXMLOutput.h describes.
//
// A node is written with everything it contains. Elements are always
// written with a start and an end tag, never in the empty-element form.
// Namespace prefixes are chosen afresh: a node's own prefix when it has one,
// else "ns", then "ns1", "ns2" ... while a prefix is taken in scope; the
// document element (an element whose parent is a document) declares every
// namespace of the document on its start tag, the declarations separated by
// carriage returns; other elements declare what they use where it is not
// yet in scope. The XML namespace is written with the prefix "xml" and no
// declaration. Attribute values and namespace URIs are escaped with
// xmlEscapeAttributeValue. A document is written with its DOCTYPE
// declaration (name and identifiers, no internal subset), a CDATA section
// unescaped, a comment as "<!-- " text " -->", a processing instruction as
// "<?" target, a blank, data "?>".
//
// Each function returns 1 on success and 0 on failure; a failing DOM
// operation makes it fail without an error of its own. A document must not
// be written while another thread uses it.

#ifndef XML_WRITE_H
#define XML_WRITE_H

#include "OrvanTypes.h"

class IDataStream;
class IDOMNode;

// Writes the header (CXMLOutput::writeHeader) and the node to the stream at
// its position, in kxmlEncodingUTF8 or kxmlEncodingUTF16, then flushes the
// stream. The stream is not emptied first.
int xmlNodeToStream(IDOMNode* node, u8 encoding, IDataStream* stream);
// Writes the header and the node into a new memory handle for the caller;
// on failure no handle is handed out.
int xmlNodeToNewHdl(IDOMNode* node, u8 encoding, unsigned char*** out);
// Indents the node in place (xmlBeautifyNode, which stays done), writes it
// in UTF-8 and replaces the file at the UTF-8 `path` with it, through a new
// file that takes the file's name only once every byte is written
// (ofiReplaceFile): a failure leaves the file as it was.
int xmlWriteFile(IDOMNode* node, const char* path);

#endif  // XML_WRITE_H
