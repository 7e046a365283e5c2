// The XML form of packs: writing a pack handle as pack XML (a document with
// its header, into a data stream, or one element of a DOM document) and
// reading it back (from a buffer, a stream or a DOM node). The form, and
// where the two readers differ on input the writers never produce, is
// described in Core/OrvanLib/doc/pack_xml_form.md; every element and
// attribute lies in the namespace kVelmoraPackageNamespace
// (VelmoraNamespaces.h).
//
// What the writers write reads back as a pack equal byte for byte to the
// one written, through either reader. A pack holding an item whose type has
// no element ('PACK' among them) cannot be written. Elements nest at most
// kxmlMaxDepth deep (CXMLReader.h): a pack that would need deeper elements
// (packs held in 'Byte' items of packs, many times over) is not written
// (error 1003), and a deeper document or tree is not read.
//
// Every function returns 1 on success and 0 on failure. The readers hand out
// a new pack handle owned by the caller (upkDispose) and leave *out untouched
// on failure. They refuse with error 1003 what packs cannot hold: records
// and lists nested more than kupkMaxNesting levels within one pack (a held
// pack is a pack of its own), or elements nested kxmlMaxDepth deep; they
// record no other error of their own.

#ifndef XML_PACK_XML_H
#define XML_PACK_XML_H

#include "OrvanTypes.h"

class IDataStream;
class IDOMDocument;
class IDOMNode;
class IPack;

// ---- Writers

// Empties `stream` and writes the XML header and the pack from position 0,
// then flushes the stream. `encoding`: 0 UTF-8, 1 UTF-16 (other values fail
// with error 505); `indent`: nonzero puts every element on a line of its
// own. An item type without element fails with error 505; after a failure
// what was written stays in the stream. The handle is locked meanwhile.
int xmlPackToXMLDataStream(unsigned char** pack, int encoding, int indent, IDataStream* stream);
// The same for a pack component, whose bytes are borrowed (IPack::getPtr)
// for the time of the call.
int xmlIPackToXMLDataStream(IPack* pack, int encoding, int indent, IDataStream* stream);
// Builds the pack's element in `document`, in the package namespace without
// prefixes (the node serialiser of xmlWrite.h chooses them); the element is
// not inserted anywhere and carries one reference for the caller. An item
// type without element fails without an error.
int xmlPackToNode(unsigned char** pack, IDOMDocument* document, IDOMNode** out);

// ---- Readers

// The streaming reader: parses `length` bytes of XML text (UTF-8, or any
// encoding its declaration or byte-order mark names) whose document element
// is a record or list element.
int xmlBufferToPack(const char* utf8, int length, unsigned char*** out);
// The streaming reader on the whole stream, from position 0.
int xmlDataStreamToPack(IDataStream* stream, unsigned char*** out);
// The DOM reader: reads an element, or a document's document element (or
// else its first child element). A simple element gives a typed block of
// its type.
int xmlNodeToPack(IDOMNode* node, unsigned char*** out);

#endif  // XML_PACK_XML_H
