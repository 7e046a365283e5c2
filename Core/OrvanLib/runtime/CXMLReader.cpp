// The reader framework over expat (CXMLReader.h): the parse loop, the XML
// test and the memory and stream readers. Documents are built in
// xmlDOMBuilder.cpp.

#include "CXMLReader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "CXString.h"
#include "ommMemory.h"
#include "platform/expatLibrary.h"
#include "uerErrors.h"

namespace {

// The starts that the XML test accepts, each "<?xml" in one encoding.
struct tXMLStart {
  const char* bytes;
  // Given explicitly because the UTF-16 and UTF-32 starts contain NUL bytes, at which strlen would
  // stop.
  u32 length;
};
constexpr tXMLStart kXMLStarts[] = {
    {"<?xml", 5},
    {"\xEF\xBB\xBF<?xml", 8},
    {"\xFE\xFF\0<\0?\0x\0m\0l", 12},
    {"\xFF\xFE<\0?\0x\0m\0l\0", 12},
    {"\0\0\xFE\xFF\0\0\0<\0\0\0?\0\0\0x\0\0\0m\0\0\0l", 24},
};
constexpr u32 kMinXMLTestSize = 6;

bool startsAsXML(const unsigned char* bytes, u32 count) {
  if (count < kMinXMLTestSize) return false;
  return std::any_of(std::begin(kXMLStarts), std::end(kXMLStarts), [&](const tXMLStart& start) {
    return count >= start.length && std::memcmp(bytes, start.bytes, start.length) == 0;
  });
}

// Hands `count` bytes to the parser, in pieces that its int length takes.
bool parseBytes(const tExpatCalls* expat, XML_Parser parser, const unsigned char* bytes, u64 count, bool final) {
  constexpr u64 kMaxPiece = u64(1) << 30;
  // Runs at least once, so that an empty final block still reaches expat and ends the document.
  do {
    const u64 piece = std::min(count, kMaxPiece);
    count -= piece;
    // Only the piece that empties count may be final: 2.5 GiB go as 1, 1 and 0.5 GiB, and just the
    // third carries the flag.
    const bool last = final && count == 0;
    if (expat->XML_Parse(parser, reinterpret_cast<const char*>(bytes), int(piece), last) != XML_STATUS_OK) return false;
    bytes += piece;
  } while (count > 0);
  return true;
}

void registerCallbacks(const tExpatCalls* expat, XML_Parser parser, const CExpatCallbacks& callbacks) {
  // Expat sets both handlers of a pair in one call, so either one is enough to register the pair;
  // a null half means no handler.
  if (callbacks.startElement || callbacks.endElement) {
    expat->XML_SetElementHandler(parser, callbacks.startElement, callbacks.endElement);
  }
  if (callbacks.characterData) expat->XML_SetCharacterDataHandler(parser, callbacks.characterData);
  if (callbacks.comment) expat->XML_SetCommentHandler(parser, callbacks.comment);
  if (callbacks.externalEntityRef) expat->XML_SetExternalEntityRefHandler(parser, callbacks.externalEntityRef);
  if (callbacks.entityDecl) expat->XML_SetEntityDeclHandler(parser, callbacks.entityDecl);
  if (callbacks.startDoctype || callbacks.endDoctype) {
    expat->XML_SetDoctypeDeclHandler(parser, callbacks.startDoctype, callbacks.endDoctype);
  }
  if (callbacks.processingInstruction) {
    expat->XML_SetProcessingInstructionHandler(parser, callbacks.processingInstruction);
  }
  if (callbacks.startCdata || callbacks.endCdata) {
    expat->XML_SetCdataSectionHandler(parser, callbacks.startCdata, callbacks.endCdata);
  }
  if (callbacks.startNamespaceDecl || callbacks.endNamespaceDecl) {
    expat->XML_SetNamespaceDeclHandler(parser, callbacks.startNamespaceDecl, callbacks.endNamespaceDecl);
  }
  if (callbacks.notationDecl) expat->XML_SetNotationDeclHandler(parser, callbacks.notationDecl);
  if (callbacks.unparsedEntityDecl) expat->XML_SetUnparsedEntityDeclHandler(parser, callbacks.unparsedEntityDecl);
  if (callbacks.notStandalone) expat->XML_SetNotStandaloneHandler(parser, callbacks.notStandalone);
  // Both set the same slot: the expanding one, given last, wins.
  if (callbacks.defaultHandler) expat->XML_SetDefaultHandler(parser, callbacks.defaultHandler);
  if (callbacks.defaultExpand) expat->XML_SetDefaultHandlerExpand(parser, callbacks.defaultExpand);
  // This handler has its own data argument; the user data set below doesn't reach it.
  if (callbacks.unknownEncoding) {
    expat->XML_SetUnknownEncodingHandler(parser, callbacks.unknownEncoding, callbacks.userValue);
  }
  // External parameter entities (the external DTD subset among them) reach
  // the external entity callback, which decides whether anything is read.
  expat->XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_ALWAYS);
  expat->XML_SetUserData(parser, callbacks.userValue);
}

}  // namespace

// ---- CXMLReaderBase

CXMLReaderBase::~CXMLReaderBase() { freeBuffer(); }

int CXMLReaderBase::isXMLContents() {
  if (holdsAllBytes()) return startsAsXML(m_buffer, m_bufferLength);
  // A prefix is enough for the test. The stream reader's parse seeks back to 0, so the bytes
  // consumed here are read again there.
  const u32 count = u32(std::min<u64>(m_totalSize, kxmlTestSize));
  if (count < kMinXMLTestSize || !allocBuffer(count)) return 0;
  const bool isXML = readData(m_block, count) && startsAsXML(m_buffer, count);
  freeBuffer();
  return isXML;
}

int CXMLReaderBase::parse(const CExpatCallbacks& callbacks) {
  CXString message;
  const tExpatCalls* const expat = expatCalls(&message);
  if (!expat) return uerNoErrorParam(2000, &message);
  // With namespaces on, expat joins URI and local name with #, which splitNamespaceAndName takes
  // apart; with m_namesAsWritten the prefixes stay in the names.
  XML_Parser parser =
      m_namesAsWritten ? expat->XML_ParserCreate(nullptr) : expat->XML_ParserCreateNS(nullptr, '#');
  if (!parser) return uerNoError(1000);
  registerCallbacks(expat, parser, callbacks);
  // Set just while expat runs, so that stopParsing can reach the parser from a callback; cleared
  // before the free, so that it doesn't dangle.
  m_parser = parser;
  const int parsed = feed(parser);
  m_parser = nullptr;
  expat->XML_ParserFree(parser);
  return parsed;
}

int CXMLReaderBase::feed(XML_Parser parser) {
  const tExpatCalls* const expat = expatCalls(nullptr);  // loaded by parse, which made the parser
  if (holdsAllBytes()) return parseBytes(expat, parser, m_buffer, m_bufferLength, true);
  for (;;) {
    // The inner min keeps the unsigned subtraction from wrapping. With 10000 bytes in a 4096-byte
    // buffer, the rounds take 4096, 4096 and 1808 bytes, and the third is last.
    const u32 count = u32(std::min<u64>(m_bufferLength, m_totalSize - std::min(m_position, m_totalSize)));
    if (count > 0 && !readData(m_block, count)) return 0;
    m_position += count;
    // An empty document is last at once, with count 0, and expat reports the missing root element.
    const bool last = m_position >= m_totalSize;
    if (!parseBytes(expat, parser, m_buffer, count, last)) return 0;
    if (last) return 1;
    if (count == 0) return 0;  // bytes left but no buffer to read them into
  }
}

int CXMLReaderBase::allocBuffer(u32 length) {
  freeBuffer();
  if (!ommNewPtr(length, &m_block)) return 0;
  m_buffer = static_cast<const unsigned char*>(m_block);
  m_bufferLength = length;
  return 1;
}

void CXMLReaderBase::freeBuffer() {
  // m_block is set for memory that allocBuffer took; a buffer that belongs to a caller, as in
  // CXMLReaderPtr, leaves it null and is neither freed nor cleared.
  if (!m_block) return;
  ommDisposePtr(m_block);
  m_block = nullptr;
  m_buffer = nullptr;
  m_bufferLength = 0;
}

// For callbacks: XML_FALSE makes the stop final, so the running XML_Parse fails and parse returns
// 0.
void CXMLReaderBase::stopParsing() {
  // A parser exists only once the library was loaded.
  if (m_parser) expatCalls(nullptr)->XML_StopParser(m_parser, XML_FALSE);
}

// ---- CXMLReaderPtr

CXMLReaderPtr::CXMLReaderPtr(const void* address, u32 length) {
  // The bytes are used in place, not copied, so they must stay valid for as long as the reader
  // uses them.
  m_buffer = static_cast<const unsigned char*>(address);
  m_bufferLength = length;
  m_totalSize = length;
  m_position = length;
}

int CXMLReaderPtr::readData(void*, u32) { return 1; }

// ---- CXMLReaderStream

CXMLReaderStream::CXMLReaderStream(IDataStream* stream, u32 chunkSize) : m_stream(stream), m_chunkSize(chunkSize) {
  assert(chunkSize > 0);
  m_totalSize = streamSize();
  m_stream->setPos(0);
}

u64 CXMLReaderStream::streamSize() {
  u64 size = 0;
  // A size that can't be had counts as 0, and the document then looks empty.
  return comFailed(m_stream->getSize(&size)) ? 0 : size;
}

int CXMLReaderStream::readData(void* buffer, u32 count) { return !comFailed(m_stream->read(buffer, count)); }

int CXMLReaderStream::parse(const CExpatCallbacks& callbacks) {
  // Rewinds and measures again, so a reader can parse after isXMLContents or a second time, even
  // when the stream has changed size.
  if (comFailed(m_stream->setPos(0))) return 0;
  m_position = 0;
  m_totalSize = streamSize();
  if (!allocBuffer(u32(std::min<u64>(m_totalSize, m_chunkSize)))) return 0;
  const int parsed = CXMLReaderBase::parse(callbacks);
  freeBuffer();
  return parsed;
}

// ---- Names

void splitNamespaceAndName(const char* name, CXString* uri, CXString* localName) {
  // The last # counts, because a URI may hold one itself while a local name can't: a#b#item gives
  // a#b and item.
  const char* const separator = std::strrchr(name, '#');
  if (!separator) {
    *uri = CXString();
    *localName = name;
    return;
  }
  uri->setChars(name, u32(separator - name), nullptr);
  *localName = separator + 1;
}
