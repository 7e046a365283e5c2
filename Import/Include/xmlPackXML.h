// The XML form of packs: writing a pack handle as pack XML (a document with
// its header, into a data stream, or one element of a DOM document) and
// reading it back (from a buffer, a stream or a DOM node).
//
// Every function returns 1 on success and 0 on failure. The readers hand out
// a new pack handle owned by the caller (upkDispose) and leave *out untouched
// on failure; they record no error of their own.

#ifndef XML_PACK_XML_H
#define XML_PACK_XML_H

#include "OrvanTypes.h"

class IDataStream;
class IDOMDocument;
class IDOMNode;
class IPack;

// ---- Writers

// Empties `stream` and writes the XML header and the pack from position 0.
// `encoding`: 0 UTF-8, 1 UTF-16; `indent`: nonzero indents the elements.
int xmlPackToXMLDataStream(unsigned char** pack, int encoding, int indent, IDataStream* stream);
// The same for a pack component.
int xmlIPackToXMLDataStream(IPack* pack, int encoding, int indent, IDataStream* stream);
// Builds the pack's element in `document`; the element is not inserted
// anywhere and carries one reference for the caller.
int xmlPackToNode(unsigned char** pack, IDOMDocument* document, IDOMNode** out);

// ---- Readers

// Parses exactly one pack from `length` bytes of UTF-8 text.
int xmlBufferToPack(const char* utf8, int length, unsigned char*** out);
// Parses the whole stream, from position 0.
int xmlDataStreamToPack(IDataStream* stream, unsigned char*** out);
// Reads a pack from an element, or from a document's document element.
int xmlNodeToPack(IDOMNode* node, unsigned char*** out);

#endif  // XML_PACK_XML_H
