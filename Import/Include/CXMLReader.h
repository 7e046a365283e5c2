// The reader framework through which the system reads all XML: it feeds the
// expat parser from a memory buffer or a data stream and hands the parser's
// events to a table of callbacks. Documents are built from those events by
// parseToNewDocument (xmlRead.h has the plain functions), packs by
// parseToNewPack (xmlPackXML.h).
//
// By default the parser runs with namespace processing and the separator
// "#": a name in a namespace reaches the callbacks as the namespace URI, "#"
// and the local name (splitNamespaceAndName undoes that); a name in no
// namespace arrives alone. A reader set to read names as written
// (setNamesAsWritten) hands every element and attribute name over as the
// document spells it, prefix and colon included. Expat takes the encoding from the byte-order mark or the XML
// declaration (UTF-8, UTF-16 in either order, ISO-8859-1, US-ASCII).
//
// Readers, parsers and their state belong to one call: several threads may
// parse at once, each with readers of its own. Callbacks are called from the
// parser's C frames and must not throw.

#ifndef CXML_READER_H
#define CXML_READER_H

#include <expat.h>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CXString;
class IDOMDocument;

// Streams are parsed in chunks of at most this many bytes, through one
// buffer per parse.
constexpr u32 kxmlReadChunkSize = 4096;
// The XML test reads at most this many bytes of a stream.
constexpr u32 kxmlTestSize = 24;
// Elements nested deeper than this make a document build fail, so that the
// recursive walks over documents (writing, compacting, indenting) stay
// within a thread's stack whatever the input.
constexpr u32 kxmlMaxDepth = 1000;

// The optional callbacks of a parse, in expat's own types; every callback
// gets `userValue` (the external entity reference callback gets the
// parser). Construction clears them all.
struct CExpatCallbacks {
  XML_StartElementHandler startElement = nullptr;
  XML_EndElementHandler endElement = nullptr;
  XML_CharacterDataHandler characterData = nullptr;
  XML_CommentHandler comment = nullptr;
  XML_ExternalEntityRefHandler externalEntityRef = nullptr;
  XML_EntityDeclHandler entityDecl = nullptr;
  XML_StartDoctypeDeclHandler startDoctype = nullptr;
  XML_EndDoctypeDeclHandler endDoctype = nullptr;
  XML_ProcessingInstructionHandler processingInstruction = nullptr;
  XML_StartCdataSectionHandler startCdata = nullptr;
  XML_EndCdataSectionHandler endCdata = nullptr;
  XML_StartNamespaceDeclHandler startNamespaceDecl = nullptr;
  XML_EndNamespaceDeclHandler endNamespaceDecl = nullptr;
  XML_NotationDeclHandler notationDecl = nullptr;
  XML_UnparsedEntityDeclHandler unparsedEntityDecl = nullptr;
  XML_NotStandaloneHandler notStandalone = nullptr;
  // When both default callbacks are given the expanding one is used, so
  // that internal entities are expanded.
  XML_DefaultHandler defaultHandler = nullptr;
  XML_DefaultHandler defaultExpand = nullptr;
  XML_UnknownEncodingHandler unknownEncoding = nullptr;
  void* userValue = nullptr;
};

// The source of the bytes of one parse.
class CXMLReaderBase {
 public:
  CXMLReaderBase(const CXMLReaderBase&) = delete;
  CXMLReaderBase& operator=(const CXMLReaderBase&) = delete;
  virtual ~CXMLReaderBase();

  // Whether the bytes begin as XML does: "<?xml" (lower case) in single
  // bytes, after the UTF-8 byte-order mark, in UTF-16 after the byte-order
  // mark of either order, or in big-endian 32-bit units after 00 00 FE FF.
  // A memory buffer is examined whole, a stream from its start through at
  // most kxmlTestSize bytes (the stream is left after the bytes read).
  // Fewer than 6 bytes are not XML. Returns 1 or 0.
  virtual int isXMLContents();
  // Reads exactly `count` bytes of the source into `buffer`: 1 or 0.
  virtual int readData(void* buffer, u32 count) = 0;
  // Parses the whole source with the callbacks: 1 when every part parsed.
  // A parse error records no error; a source of no bytes does not parse.
  // Error 2000, naming it, when the XML library cannot be loaded.
  virtual int parse(const CExpatCallbacks& callbacks);
  // The reader's own buffer of `length` bytes (a pointer block), freed by
  // freeBuffer or the destructor: 1, or 0 (error 1000).
  virtual int allocBuffer(u32 length);
  virtual void freeBuffer();

  // Parses the source into a new document (the DOM component,
  // xmlCreateNewDocument); *out carries one reference for the caller. On
  // failure the half-built document is released and *out is null.
  int parseToNewDocument(IDOMDocument** out);
  // Parses the source as the pack XML form into a new pack handle for the
  // caller (xmlPackXML.h, xmlBufferToPack); on failure *out is untouched.
  int parseToNewPack(unsigned char*** out);
  // Ends the running parse with failure; for callbacks that meet input they
  // refuse.
  void stopParsing();
  // The parses that follow run without namespace processing: names reach
  // the callbacks as written ("p:sldId", "r:id"), for formats whose readers
  // compare prefixed names.
  void setNamesAsWritten() { m_namesAsWritten = true; }

 protected:
  CXMLReaderBase() = default;
  // A memory source: the bytes are all there, handed to the parser at once.
  bool holdsAllBytes() const { return m_position == m_totalSize && m_totalSize == m_bufferLength; }

  u64 m_totalSize = 0;  // bytes to parse
  const unsigned char* m_buffer = nullptr;
  u32 m_bufferLength = 0;
  u64 m_position = 0;       // bytes handed to the parser so far
  void* m_block = nullptr;  // the reader's own buffer, or null

 private:
  int feed(XML_Parser parser);

  XML_Parser m_parser = nullptr;  // while a parse runs
  bool m_namesAsWritten = false;
};

// Reads a memory buffer that the caller keeps for the reader's lifetime.
class CXMLReaderPtr : public CXMLReaderBase {
 public:
  CXMLReaderPtr(const void* address, u32 length);
  // Nothing to read: succeeds.
  int readData(void* buffer, u32 count) override;
};

// Reads a data stream from its start, holding a reference to it.
class CXMLReaderStream : public CXMLReaderBase {
 public:
  // Takes the stream's size (0 when it cannot tell) and sets its position
  // to 0. The stream is read in chunks of at most `chunkSize` bytes.
  // REQUIRES: chunkSize > 0.
  explicit CXMLReaderStream(IDataStream* stream, u32 chunkSize = kxmlReadChunkSize);
  int readData(void* buffer, u32 count) override;
  // Sets the stream's position to 0, takes its size again and parses it
  // through a buffer of at most the chunk size.
  int parse(const CExpatCallbacks& callbacks) override;

 private:
  u64 streamSize();

  CInterfacePtr<IDataStream> m_stream;
  u32 m_chunkSize;
};

// Splits a name as the parser delivers it into namespace URI and local name:
// at its last "#", since a local name never holds one (so a URI holding "#"
// stays whole); a name without "#" has an empty URI.
void splitNamespaceAndName(const char* name, CXString* uri, CXString* localName);

#endif  // CXML_READER_H
