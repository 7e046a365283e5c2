// The document reader's opening, positions, lexer, dictionaries and
// streams (see PDFDoc.h). The cross-reference sections are read in
// PDFXRef.cpp, the page tree in PDFPages.cpp, image dictionaries in
// PDFImageDict.cpp and collections in PDFCollections.cpp.

#include "PDFDoc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "DecodeParams.h"
#include "DecodeParamsReader.h"
#include "PDFEncodings.h"
#include "PDFFilters.h"
#include "PDFUtils.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Byte classes of PDF syntax: white space and delimiters; the others are
// regular bytes that make up tokens.
enum : u8 { kWhite = 1, kDelimiter = 2 };
// Built at compile time. Bytes not listed keep 0 and count as regular, so classifying a byte is a
// single lookup.
constexpr std::array<u8, 256> kByteClass = [] {
  std::array<u8, 256> classes{};
  for (unsigned char byte : {'\0', '\t', '\n', '\f', '\r', ' '}) classes[byte] = kWhite;
  for (unsigned char byte : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) classes[byte] = kDelimiter;
  return classes;
}();
bool isRegular(unsigned char byte) { return kByteClass[byte] == 0; }
bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
// Gives 0 to 15, or -1 for a byte that is no hex digit; callers test the sign before they combine
// digits.
int hexValue(unsigned char byte) {
  if (isDigit(byte)) return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

// The scratch record of one stream read.
struct tReadStreamPosRefCon {
  // Set only once Length has been read; readStreamPos gives up without it, since nothing else
  // tells where the data ends.
  bool lengthGiven = false;
  u32 length = 0;
  CPDFText type;
  u32 count = 0;
  u32 first = 0;
  CDecodeParams params;
  // Borrowed from readStreamPos, which owns the scratch image and sets this before parsing.
  CPDFImage* image = nullptr;
  std::list<CPDFText> filters;
};

}  // namespace

CPDFDoc::~CPDFDoc() {
  // The object reader may still hold data of a cached object stream.
  m_objReader.exit();
}

// ---- Opening

int CPDFDoc::isPDFAsset(IAssetAccess* asset, int mode, unsigned* headerOffset) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!asset || asset->getDataStream(mode, &stream) != 0 || !stream || stream->getSize(&size) != 0 || size < 5)
    return 0;
  unsigned char head[1024];
  // Only the first 1024 bytes are searched, so a header that starts later is not found.
  const unsigned n = unsigned(std::min<u64>(size, sizeof head));
  if (stream->setPos(0) != 0 || stream->read(head, n) != 0) return 0;
  // The bound leaves at least one byte behind the four that match: with n = 5 only offset 0 is
  // tried.
  for (unsigned i = 0; i + 4 < n; ++i) {
    if (std::memcmp(head + i, "%PDF", 4) == 0 || std::memcmp(head + i, "%JTF", 4) == 0) {
      *headerOffset = i;
      return 1;
    }
  }
  return 0;
}

bool CPDFDoc::isPDFData(IAssetAccess* asset) {
  CuerSilentScope silent;
  unsigned headerOffset = 0;
  return isPDFAsset(asset, 0, &headerOffset) != 0;
}

int CPDFDoc::initialize(IAssetAccess* asset, int mode) {
  CPDFDocLock lock(m_lock);
  // A second call on an open document answers 0 and leaves the open state untouched.
  if (m_initialized) return 0;
  m_damage = tDamage::kNone;
  m_damagedAt = 0;
  const bool sectionsRead = readSections(asset, mode);
  if (sectionsRead && countPages()) {
    m_hostAsset = asset;
    m_initialized = 1;
    return 1;
  }
  if (sectionsRead) {
    // The sections were read, so the failure lies in the page tree. m_objectOffset is the place
    // gotoObject last noted; it counts from the header, so with the header at 20 and an object at
    // 500 the damage is reported at 520.
    m_damage = tDamage::kPageTree;
    m_damagedAt = m_headerOffset + m_objectOffset;
  } else if (m_damage == tDamage::kCrossReferences) {
    m_damagedAt = m_headerOffset + m_sectionOffset;
  }
  // The object reader may still hold data of a cached stream, so it lets go before the cache is
  // emptied.
  m_objReader.exit();
  m_inObjStream = false;
  m_objStreams.removeAll();
  closeStream();
  // With m_bufferEnd null, refillBuffer answers false instead of loading from the closed stream.
  m_cursor = m_bufferEnd = nullptr;
  m_pages.clear();
  m_documents.clear();
  m_decryptStrings = false;
  m_encryptInfo.reset();
  return 0;
}

int CPDFDoc::readSections(IAssetAccess* asset, int mode) {
  unsigned headerOffset = 0;
  if (!isPDFAsset(asset, mode, &headerOffset) || !openData(asset, mode, headerOffset) || !readHeader()) return 0;
  m_headerOffset = headerOffset;
  if (!readXRef()) {
    // readXRef tells a file without "startxref" itself.
    if (m_damage == tDamage::kNone) m_damage = tDamage::kCrossReferences;
    return 0;
  }
  // The outcome of the password check does not stop the opening.
  readEncryption();
  return 1;
}

void CPDFDoc::readEncryption() {
  if (m_trailer.m_encrypt == 0) return;
  readEncryptionDict(&m_encryptInfo);
  // Without a usable string filter this stays false, and strings are then handed out as stored.
  m_decryptStrings = m_encryptInfo.findStringFilter(&m_stringFilter) != 0;
}

// The caller receives its own reference and has to release it. Nothing is handed out before a
// successful initialize.
int CPDFDoc::getAssetAccess(IAssetAccess** out) {
  *out = nullptr;
  if (!m_hostAsset) return 0;
  *out = m_hostAsset;
  (*out)->AddRef();
  return 1;
}

int CPDFDoc::readEncryptionDict(CEncryptInfo* info) {
  CPDFDocLock lock(m_lock);
  const CPDFPos back = getPos();
  const int result = CEncryptDictReader<CPDFDoc>::readEncryptionDict(this, m_trailer, info);
  // The old position is restored even when the dictionary could not be read, and failing to get
  // back fails the call too.
  return setPos(back) && result;
}

int CPDFDoc::openData(IAssetAccess* asset, int mode, unsigned headerOffset) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (asset->getDataStream(mode, &stream) != 0 || !stream || stream->getSize(&size) != 0 || size <= 9) return 0;
  CInterfacePtr<IDataStream> fromHeader;
  // Offsets in the document count from its header, so bytes in front of it are cut off by a
  // sub-stream and offset 0 is the "%".
  if (headerOffset != 0 && createSubStreamInstance(stream, headerOffset, size - headerOffset, &fromHeader) != 0)
    return 0;
  if (!setStream(headerOffset ? static_cast<IDataStream*>(fromHeader) : static_cast<IDataStream*>(stream), &m_cursor, 0, kBufferSize)) return 0;
  // m_bufferEnd has to follow each reload or change of source, because the lexer compares m_cursor
  // with it directly.
  m_bufferEnd = m_cursor + getBytesInBuffer(&m_cursor);
  return 1;
}

int CPDFDoc::readHeader() {
  // The data starts with the header: isPDFAsset found it there.
  if (!moveToFile(0) || !loadData(&m_cursor, 5) || std::memcmp(m_cursor + 4, "-", 1) != 0)
    return 0;
  // Now behind "%PDF-": for "%PDF-1.7" the major version is 1, the "." is skipped and the minor
  // version is 7. A comment on the next line, if there is one, is kept as well.
  m_cursor += 5;
  if (!readULong(&m_majorVersion) || !skipBehind(".") || !readULong(&m_minorVersion)) return 0;
  int found = 0;
  if (!skipBlanks(false) || !startsWith("%", 0, &found)) return 0;
  return !found || readComment(&m_headerComment);
}

int CPDFDoc::getNumPages(unsigned* count) const {
  if (!m_initialized) return 0;
  *count = unsigned(m_pages.size());
  return 1;
}

int CPDFDoc::getIndPageID(unsigned index, tPDFObjID* id) const {
  if (index >= m_pages.size()) return 0;
  *id = m_pages[index];
  return 1;
}

// ---- Positions

CPDFPos CPDFDoc::getPos() {
  // A stream ID of 0 marks a position in the file itself; setPos relies on that to tell the two
  // kinds apart.
  if (!m_inObjStream) return CPDFPos(0, 0, cursorOffset(), m_currentObjID);
  return CPDFPos(m_objReader.getStreamObjID(), m_objReader.getStreamObjIndex(), cursorOffset(), m_currentObjID);
}

int CPDFDoc::setPos(const CPDFPos& pos) {
  const tPDFObjID streamID = pos.getObjStreamObjID();
  // There are three cases: a place in the file, a place in another object stream, which must be
  // entered first, and a place in the object stream already entered, where moving the cursor is
  // enough.
  if (streamID == 0) {
    if (!moveToFile(pos.getOffset())) return 0;
  } else if (!m_inObjStream || m_objReader.getStreamObjID() != streamID ||
             m_objReader.getStreamObjIndex() != pos.getObjStreamIndex()) {
    // Re-entering an object stream needs it decoded in the cache.
    CPDFStream* stream = nullptr;
    if (!m_objStreams.getStreamByID(streamID, &stream) || !enterObjStream(stream, pos.getObjStreamIndex()) ||
        !moveCursor(pos.getOffset()))
      return 0;
  } else if (!moveCursor(pos.getOffset())) {
    return 0;
  }
  // Restored with the offset because readByteString decrypts with this ID; a stale one would give
  // the wrong key for the object.
  m_currentObjID = pos.getCurrentObjID();
  return 1;
}

int CPDFDoc::moveToFile(u64 offset) {
  // The object reader is left first, so that the cursor and the buffer end set below belong to the
  // file again.
  if (m_inObjStream) {
    m_objReader.exit();
    m_inObjStream = false;
  }
  if (!CDataLoading::setPos(offset, &m_cursor)) return 0;
  m_bufferEnd = m_cursor + getBytesInBuffer(&m_cursor);
  return 1;
}

int CPDFDoc::enterObjStream(CPDFStream* stream, unsigned index) {
  unsigned char* cursor = nullptr;
  // m_inObjStream and the cursor change only after the reader has accepted the stream and index.
  if (!m_objReader.setObjData(stream, index, &cursor)) return 0;
  m_inObjStream = true;
  m_cursor = cursor;
  m_bufferEnd = m_cursor + m_objReader.getBytesInBuffer(&m_cursor);
  return 1;
}

int CPDFDoc::read(void* destination, const unsigned long long& count) {
  // Naming CDataLoading:: calls the base version directly, so no override, such as this method, is
  // entered again.
  return active()->CDataLoading::read(&m_cursor, destination, count);
}

int CPDFDoc::getSize(unsigned long long* size) { return active()->CDataLoading::getSize(size); }

int CPDFDoc::getBufferSize(unsigned* size) { return active()->CDataLoading::getBufferSize(size); }

const CXRefEntry* CPDFDoc::xrefEntry(u32 number) const {
  // An object number comes from the file and may be beyond the table; callers get null for it and
  // must check.
  u32 count = 0;
  if (!m_xrefList.countEntries(&count) || number >= count) return nullptr;
  return &m_xrefList[number];
}

int CPDFDoc::encryptStringForWrite(CPDFText* text, tPDFObjID id) const {
  return m_decryptStrings && m_stringFilter.encryptString(text, id);
}

int CPDFDoc::objStream(u32 number, CPDFStream** stream) {
  const tPDFObjID id = pdfMakeObjID(number, 0);
  if (m_objStreams.getStreamByID(id, stream)) return 1;
  const CXRefEntry* entry = xrefEntry(number);
  // A stream whose dictionary needs an object of itself (a Length inside
  // it) cannot be decoded.
  if (!entry || entry->m_type != 'n' || !m_objStreamsDecoding.insert(number).second) return 0;
  // Owned here until append takes it over, so a stream that fails to read or is not of type
  // "ObjStm" is freed on return.
  std::unique_ptr<CPDFStream> read(new CPDFStream);
  const int result = readStream(id, read.get()) && read->getStreamType().equals("ObjStm");
  // Taken out of the set after success and failure alike; otherwise a later request for the same
  // stream would be mistaken for a loop.
  m_objStreamsDecoding.erase(number);
  if (!result) return 0;
  *stream = read.get();
  m_objStreams.append(read.release());
  return 1;
}

int CPDFDoc::gotoObject(const tPDFObjID& id) {
  // readStream already holds this lock when it calls here, so the lock must let the same thread
  // take it again.
  CPDFDocLock lock(m_lock);
  const CXRefEntry* entry = xrefEntry(pdfObjectNumber(id));
  if (!entry) return 0;
  if (entry->m_type == 'o') {
    // Compressed objects have generation 0.
    CPDFStream* stream = nullptr;
    const u32 index = entry->m_objStreamIndex;
    const CXRefEntry* container = xrefEntry(entry->m_objStreamNumber);
    // A compressed object has no file offset of its own, so its container's offset is noted for
    // the damage report of initialize.
    if (container && container->m_type == 'n') m_objectOffset = container->m_offset;
    if (pdfGeneration(id) != 0 || !objStream(entry->m_objStreamNumber, &stream) || !enterObjStream(stream, index))
      return 0;
    m_currentObjID = id;
    return 1;
  }
  u32 number = 0, generation = 0;
  int found = 0;
  // Noted before the object is read, so that a failure below still leaves the place that was
  // tried.
  if (entry->m_type == 'n') m_objectOffset = entry->m_offset;
  if (entry->m_type != 'n' || !moveToFile(entry->m_offset) || !readULong(&number) || !readULong(&generation) ||
      !startsWith("obj", 1, &found) || !found)
    return 0;
  // The object's own header must agree with the request: asking for 12 0 and finding "13 0 obj"
  // means the table points elsewhere. After success the cursor stands behind "obj", at the value.
  if (number != pdfObjectNumber(id) || generation != pdfGeneration(id)) return 0;
  m_currentObjID = id;
  return 1;
}

// ---- Lexer

bool CPDFDoc::refillBuffer() {
  CDataLoading* loader = active();
  return m_bufferEnd && !loader->CDataLoading::hasEndReached(&m_cursor) &&
         loader->CDataLoading::fillBuffer(&m_cursor) && m_cursor < m_bufferEnd;
}

u64 CPDFDoc::bytesLeft() {
  unsigned long long size = 0;
  if (!active()->CDataLoading::getSize(&size)) return 0;
  const u64 pos = cursorOffset();
  // A cursor at or beyond the end gives 0 instead of wrapping; a failed size query also gives 0,
  // so callers treat both as no more data.
  return pos < size ? size - pos : 0;
}

int CPDFDoc::skipBlanks(bool skipComments) {
  unsigned char byte = 0;
  // Running out of bytes ends the loop and is no error. A skipped comment stops at its line end,
  // which the next round takes as white space.
  while (peekByte(&byte)) {
    if (kByteClass[byte] == kWhite) {
      ++m_cursor;
    } else if (byte == '%' && skipComments) {
      while (peekByte(&byte) && byte != '\r' && byte != '\n') ++m_cursor;
    } else {
      break;
    }
  }
  return 1;
}

// Takes at most one line end: CR, LF or CR LF. It must not take more, as stream data may itself
// begin with a line feed: of "\r\n\n" the last byte stays.
int CPDFDoc::skipEOL() {
  unsigned char byte = 0;
  if (!peekByte(&byte)) return 1;
  if (byte == '\r') {
    ++m_cursor;
    if (!peekByte(&byte)) return 1;
  }
  if (byte == '\n') ++m_cursor;
  return 1;
}

// The return value tells only whether the data could be loaded; the answer is in `found`. A
// mismatch returns 1 with `found` 0, so callers test both. Without `consume` the cursor stays at
// the matched text, though blanks before it are gone.
int CPDFDoc::startsWith(const char* text, int consume, int* found) {
  *found = 0;
  // Comments are skipped as blanks are, except when the text sought starts with "%" and would be
  // skipped itself.
  skipToToken(text[0] != '%');
  // Most asks are answered by the first byte: "]" or ">>" before every
  // value of an array or dictionary, "null" before every reference.
  unsigned char byte = 0;
  if (peekByte(&byte) && byte != static_cast<unsigned char>(text[0])) return 1;
  const unsigned length = unsigned(std::strlen(text));
  // The text may straddle the end of the buffer; the compare below needs all its bytes in memory
  // at once.
  if (m_bufferEnd - m_cursor < ptrdiff_t(length)) {
    if (bytesLeft() < length) return 1;
    if (!active()->CDataLoading::loadData(&m_cursor, length)) return 0;
  }
  if (std::memcmp(m_cursor, text, length) != 0) return 1;
  *found = 1;
  if (consume) m_cursor += length;
  return 1;
}

// Leaves the cursor right behind the first match. If there is none the answer is 0 and the cursor
// is not put back.
int CPDFDoc::skipBehind(const char* marker) {
  const unsigned length = unsigned(std::strlen(marker));
  while (bytesLeft() >= length) {
    // A buffer-full at a time; the last length - 1 bytes are looked at
    // again with the next one, so a marker across two reads is found.
    const unsigned piece = unsigned(std::min<u64>(bytesLeft(), kBufferSize));
    if (!active()->CDataLoading::loadData(&m_cursor, piece)) return 0;
    const unsigned char* hit = static_cast<const unsigned char*>(memmem(m_cursor, piece, marker, length));
    if (hit) {
      m_cursor += (hit - m_cursor) + length;
      return 1;
    }
    // The piece was all that is left, so stepping on would only search its tail again.
    if (piece == bytesLeft()) break;
    // For "stream" and a piece of 8192 bytes the cursor moves 8187, and the last five bytes are
    // searched again.
    m_cursor += piece - (length - 1);
  }
  return 0;
}

int CPDFDoc::readULong(u32* value) {
  skipToToken(true);
  u64 number = 0;
  unsigned digits = 0;
  unsigned char byte = 0;
  for (;;) {
    // A number needs the byte that ends it, or the end of an object's bytes.
    if (!peekByte(&byte)) {
      if (!hasStreamEndReached()) return 0;
      break;
    }
    if (!isDigit(byte)) break;
    number = number * 10 + (byte - '0');
    // Checked after each digit, so the 64-bit sum cannot wrap however long the run: 4294967295
    // passes, 4294967296 fails.
    if (number > 0xFFFFFFFFu) return 0;
    ++digits;
    ++m_cursor;
  }
  if (digits == 0) return 0;
  *value = u32(number);
  return 1;
}

// True only for "-". A "+" is consumed too, and without a sign the cursor stays at the first byte
// of the token.
bool CPDFDoc::readSign() {
  skipToToken(true);
  unsigned char byte = 0;
  if (!peekByte(&byte) || (byte != '-' && byte != '+')) return false;
  ++m_cursor;
  return byte == '-';
}

int CPDFDoc::readInt(int32* value) {
  const bool negative = readSign();
  u32 magnitude = 0;
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not. Negating in
  // 64 bits avoids overflow at that end.
  if (!readULong(&magnitude) || magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return 0;
  *value = negative ? int32(-int64(magnitude)) : int32(magnitude);
  return 1;
}

// Unlike readInt, takes unsigned values above the signed range as bit patterns: 4294967292 and -4
// give the same result.
int CPDFDoc::readIntBits(int32* value) {
  const bool negative = readSign();
  u32 magnitude = 0;
  if (!readULong(&magnitude) || (negative && magnitude > 0x80000000u)) return 0;
  *value = int32(negative ? 0u - magnitude : magnitude);
  return 1;
}

int CPDFDoc::readFloat(double* value) {
  const bool negative = readSign();
  unsigned char byte = 0;
  u64 number = 0;
  unsigned digits = 0, fraction = 0;
  bool separator = false;
  for (;;) {
    if (!peekByte(&byte)) {
      if (!hasStreamEndReached()) return 0;
      break;
    }
    // A comma counts as a decimal point too. A second separator ends the number and is left
    // unread.
    if ((byte == '.' || byte == ',') && !separator) {
      separator = true;
    } else if (isDigit(byte)) {
      ++digits;
      // Digits gather in one integer and `fraction` counts those behind the point: "3.14" gives
      // 314 and 2. Once another digit might pass 32 bits, further decimals are read but dropped:
      // "0.12345678901" loses its last 1.
      if (number * 10 + 9 <= 0xFFFFFFFFu) {
        number = number * 10 + (byte - '0');
        if (separator) ++fraction;
      } else if (!separator) {
        return 0;  // the whole part does not fit 32 bits
      }
    } else {
      break;
    }
    ++m_cursor;
  }
  if (digits == 0) return 0;
  double result = double(number);
  for (unsigned i = 0; i < fraction; ++i) result /= 10;
  *value = negative ? -result : result;
  return 1;
}

int CPDFDoc::readBool(bool* value) {
  int found = 0;
  if (startsWith("true", 1, &found) && found) {
    *value = true;
    return 1;
  }
  if (startsWith("false", 1, &found) && found) {
    *value = false;
    return 1;
  }
  return 0;
}

int CPDFDoc::readText(CPDFText* text) {
  skipToToken(true);
  text->setLength(0);
  text->setType(kPDFTextRaw);
  unsigned char byte = 0;
  while (peekByte(&byte) && isRegular(byte)) {
    if (!text->appendChar(byte)) return 0;
    ++m_cursor;
  }
  // Standing at a delimiter or at the end reads nothing, which is a failure and not an empty
  // token.
  return !text->isEmpty();
}

int CPDFDoc::readName(CPDFText* name) {
  CPDFDocLock lock(m_lock);
  return readNameHeld(name);
}

// For callers that already hold m_lock, such as parseDictionary for its keys. A value that is no
// name is tried as a reference to one.
int CPDFDoc::readNameHeld(CPDFText* name) {
  skipToToken(true);
  unsigned char byte = 0;
  if (!peekByte(&byte)) return 0;
  if (byte != '/') return followReference([&] { return readName(name); });
  ++m_cursor;
  name->setLength(0);
  name->setType(kPDFTextName);
  while (peekByte(&byte) && isRegular(byte)) {
    // The bytes up to a "#" or the buffer's end go in at once.
    const unsigned char* run = m_cursor;
    while (m_cursor < m_bufferEnd && isRegular(*m_cursor) && *m_cursor != '#') ++m_cursor;
    if (m_cursor > run) {
      if (!name->appendBytes(run, u32(m_cursor - run))) return 0;
      continue;
    }
    ++m_cursor;
    if (byte == '#') {
      unsigned char high = 0, low = 0;
      if (!peekByte(&high)) break;
      ++m_cursor;
      if (hexValue(high) < 0) {
        // "#" before anything else stands for itself; the byte is dropped.
        if (!name->appendChar('#')) return 0;
        continue;
      }
      if (!peekByte(&low) || hexValue(low) < 0) continue;
      ++m_cursor;
      // Two hex digits form one byte: "#2F" gives 2 << 4 | 15 = 0x2F, a "/" that is part of the
      // name and does not end it.
      byte = u8(hexValue(high) << 4 | hexValue(low));
    }
    if (!name->appendChar(byte)) return 0;
  }
  // A "/" with no regular byte behind it is accepted as an empty name.
  return 1;
}

int CPDFDoc::readObjectReference(int* isNull, int* isReference, u32* number, u32* generation) {
  int found = 0;
  *isNull = *isReference = 0;
  *number = *generation = 0;
  if (startsWith("null", 1, &found) && found) {
    *isNull = 1;
    return 1;
  }
  // Kept as an offset and not as a pointer, because reading the numbers may refill the buffer.
  const u64 back = cursorOffset();
  u32 first = 0, second = 0;
  if (!readULong(&first) || !readULong(&second)) {
    moveCursor(back);
    return 0;
  }
  if (startsWith("R", 1, &found) && found) {
    *isReference = 1;
    *number = first;
    *generation = second;
    return 1;
  }
  // Two numbers without "R", as in the array "12 0 5", are no error: the result is 1 with both
  // flags 0 and the cursor back at the first number. With "12 0 R" the flags and numbers are set
  // above.
  return moveCursor(back);
}

int CPDFDoc::readObjectID(tPDFObjID* id, int* isNull) {
  CPDFDocLock lock(m_lock);
  int null = 0, reference = 0;
  u32 number = 0, generation = 0;
  if (!readObjectReference(&null, &reference, &number, &generation)) return 0;
  if (isNull) *isNull = null;
  if (null) {
    *id = 0;
    // A null is acceptable only to a caller that passed `isNull` and can tell it from an object;
    // for others it fails.
    return isNull != nullptr;
  }
  if (!reference) return 0;
  *id = pdfMakeObjID(number, generation);
  return 1;
}

int CPDFDoc::readRectangle(CPDFRect* rect) {
  CPDFDocLock lock(m_lock);
  int found = 0;
  if (!startsWith("[", 1, &found)) return 0;
  if (!found) return followReference([&] { return readRectangle(rect); });
  // The numbers are taken in stored order as left, bottom, right, top; nothing here swaps corners
  // given the other way round.
  double values[4];
  for (double& value : values)
    if (!readFloat(&value)) return 0;
  rect->m_left = values[0];
  rect->m_bottom = values[1];
  rect->m_right = values[2];
  rect->m_top = values[3];
  return startsWith("]", 1, &found) && found;
}

// The caller must have seen the "%", as the first byte is skipped unchecked. The line end is
// consumed but not kept.
int CPDFDoc::readComment(CPDFText* text) {
  unsigned char byte = 0;
  text->setLength(0);
  text->setType(kPDFTextComment);
  ++m_cursor;  // the "%"
  while (peekByte(&byte) && byte != '\r' && byte != '\n') {
    if (!text->appendChar(byte)) return 0;
    ++m_cursor;
  }
  return skipEOL();
}

int CPDFDoc::readHexString(CPDFText* text) {
  unsigned char byte = 0;
  int high = -1;
  text->setLength(0);
  text->setType(kPDFTextHex);
  ++m_cursor;  // the "<"
  for (;;) {
    // Data that ends before the ">" is an error, not a short string.
    if (!peekByte(&byte)) return 0;
    ++m_cursor;
    if (byte == '>') break;
    if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n') continue;
    const int value = hexValue(byte);
    if (value < 0) return 0;
    if (high < 0) {
      high = value;
    } else {
      if (!text->appendChar(u8(high << 4 | value))) return 0;
      high = -1;
    }
  }
  // A last digit without a partner counts as if a 0 followed: "<414>" gives the bytes 0x41 and
  // 0x40.
  return high < 0 || text->appendChar(u8(high << 4));
}

int CPDFDoc::readLiteralString(CPDFText* text) {
  unsigned char byte = 0;
  unsigned depth = 1;
  text->setLength(0);
  text->setType(kPDFTextLiteral);
  ++m_cursor;  // the "("
  for (;;) {
    if (!peekByte(&byte)) return 0;
    ++m_cursor;
    // Only the ")" that matches the opening one ends the string. Inner pairs are kept as text:
    // "(a(b)c)" gives a(b)c.
    if (byte == ')' && --depth == 0) return 1;
    if (byte == '(') ++depth;
    if (byte == '\\') {
      if (!peekByte(&byte)) return 0;
      // The escaped byte is taken here, behind the depth count, so "\(" and "\)" add a parenthesis
      // without changing the nesting.
      ++m_cursor;
      switch (byte) {
        case 'n': byte = '\n'; break;
        case 'r': byte = '\r'; break;
        case 't': byte = '\t'; break;
        case 'b': byte = '\b'; break;
        case 'f': byte = '\f'; break;
        case '\r':
        case '\n':
          // A backslash before a line end joins the two lines: nothing is added, and CR LF counts
          // as one line end.
          if (byte == '\r' && peekByte(&byte) && byte == '\n') ++m_cursor;
          continue;
        default:
          if (byte >= '0' && byte <= '7') {
            unsigned value = byte - '0';
            // Takes up to three octal digits while the value fits a byte: "\101" gives 65. For
            // "\400" the third digit would make 256, so the value stays 32 and the last 0 is read
            // as text. peekByte overwrites `byte`, hence the separate `value`.
            for (int i = 0; i < 2 && peekByte(&byte) && byte >= '0' && byte <= '7' && value * 8 + (byte - '0') < 256;
                 ++i, ++m_cursor)
              value = value * 8 + (byte - '0');
            byte = u8(value);
          }
          break;
      }
    }
    if (!text->appendChar(byte)) return 0;
  }
}

int CPDFDoc::readByteString(bool decrypt, CPDFText* text) {
  CPDFDocLock lock(m_lock);
  // Comments are not skipped here, because one standing in this place is returned as the text.
  skipBlanks(false);
  unsigned char byte = 0;
  if (!peekByte(&byte)) return 0;
  if (byte == '%') return readComment(text);
  if (byte == '(' || byte == '<') {
    if (!(byte == '(' ? readLiteralString(text) : readHexString(text))) return 0;
    // Objects inside an object stream were decrypted with their stream.
    // A string that cannot be decrypted stays as stored.
    if (decrypt && m_decryptStrings && !m_inObjStream) m_stringFilter.decryptString(text, m_currentObjID);
    return 1;
  }
  int found = 0;
  if (startsWith("null", 1, &found) && found) {
    // A null counts as an empty string and succeeds.
    text->setLength(0);
    return 1;
  }
  return followReference([&] { return readByteString(decrypt, text); });
}

int CPDFDoc::readAsciiString(CPDFText* text) {
  if (!readByteString(true, text)) return 0;
  // Hex strings are already decoded to bytes by now, so every result is marked literal whichever
  // way it was written.
  text->setType(kPDFTextLiteral);
  return 1;
}

int CPDFDoc::readTextString(CXString* text) {
  CPDFText bytes;
  if (!readByteString(true, &bytes)) return 0;
  *text = CXString();
  const unsigned char* data = bytes.getDataPtr();
  const u32 length = bytes.getLength();
  if (length <= 2 || data[0] != 0xFE || data[1] != 0xFF)
    return CPDFUtils::mapStringToUnicode(bytes, kPDFDocEncoding, nullptr, nullptr, text);
  std::vector<unsigned short> units;
  // High byte first: 0x00 0x41 gives the unit 0x0041. An odd last byte has no partner and is
  // dropped.
  for (u32 i = 2; i + 1 < length; i += 2) units.push_back(u16(data[i] << 8 | data[i + 1]));
  // A language escape: ESC, a language code, ESC.
  size_t start = 0;
  // A two-letter language code fills one unit, so ESC, "en", ESC is 0x1B, 0x656E, 0x1B and the
  // text starts at unit 3. With a country code there are two units in between, and it starts at 4.
  if (units.size() > 2 && units[0] == 0x1B && units[2] == 0x1B) {
    start = 3;
  } else if (units.size() > 3 && units[0] == 0x1B && units[3] == 0x1B) {
    start = 4;
  }
  if (start < units.size()) text->append(units.data() + start, u32(units.size() - start));
  return 1;
}

int CPDFDoc::skipContainer(unsigned openLength, const char* close) {
  // Containers inside containers come back here through skipValueHeld, so the depth is checked
  // before going further down.
  CNesting nesting(this);
  if (!nesting.allowed()) return 0;
  m_cursor += openLength;
  // A dictionary's keys are names, skipped as values are.
  for (int found = 0;;) {
    if (!startsWith(close, 1, &found)) return 0;
    if (found) return 1;
    if (!skipValueHeld()) return 0;
  }
}

int CPDFDoc::skipValue() {
  CPDFDocLock lock(m_lock);
  return skipValueHeld();
}

int CPDFDoc::skipValueHeld() {
  skipToToken(true);
  unsigned char byte = 0;
  int found = 0;
  if (!peekByte(&byte)) return 0;
  // Has to be tested before the hex string, which also starts with "<".
  if (byte == '<' && startsWith("<<", 0, &found) && found) return skipContainer(2, ">>");
  if (byte == '[') return skipContainer(1, "]");
  if (byte == '(' || byte == '<') {
    CPDFText ignored;
    return byte == '(' ? readLiteralString(&ignored) : readHexString(&ignored);
  }
  if (byte == '/') {
    ++m_cursor;
    while (peekByte(&byte) && isRegular(byte)) ++m_cursor;
    return 1;
  }
  int null = 0, reference = 0;
  u32 number = 0, generation = 0;
  // Three tokens such as "12 0 R" are one value. If it is no reference the cursor is back at the
  // start, and only the first token is skipped below.
  if (readObjectReference(&null, &reference, &number, &generation) && (null || reference)) return 1;
  // A bare token (a number, a keyword): its bytes, not kept.
  unsigned skipped = 0;
  for (; peekByte(&byte) && isRegular(byte); ++skipped) ++m_cursor;
  // Nothing skipped means a stray delimiter such as ")". Failing here keeps skipContainer from
  // looping at the same byte forever.
  return skipped != 0;
}

// ---- Dictionaries

int CPDFDoc::parseDictionary(tPDFDictProc callback, void* refcon) {
  CPDFDocLock lock(m_lock);
  int found = 0;
  if (!startsWith("<<", 1, &found)) return 0;
  if (!found) return followReference([&] { return parseDictionary(callback, refcon); });
  CNesting nesting(this);
  if (!nesting.allowed()) return 0;
  for (;;) {
    if (!startsWith(">>", 1, &found)) return 0;
    if (found) return 1;
    CPDFText key;
    if (!startsWith("/", 0, &found) || !found || !readNameHeld(&key)) return 0;
    // The callback may read part of the value, none of it or follow a reference elsewhere; parsing
    // goes on from this place whatever it did.
    const CPDFPos value = getPos();
    bool more = true;
    if (!callback(key, this, refcon, &more)) return 0;
    // The callback has what it wanted: parsing succeeds, but the cursor stays where the callback
    // left it, not behind ">>".
    if (!more) return 1;
    if (!setPos(value) || !skipValueHeld()) return 0;
  }
}

// Leaves the cursor at the value when the key is found, so the caller can read it at once. A
// missing key also returns 1, with `found` 0; a return of 0 means the dictionary could not be
// read.
int CPDFDoc::findDictEntry(const CPDFPos& dictionary, const char* key, int* found) {
  CPDFDocLock lock(m_lock);
  *found = 0;
  int is = 0;
  if (!setPos(dictionary) || !startsWith("<<", 1, &is) || !is) return 0;
  for (;;) {
    if (!startsWith(">>", 1, &is)) return 0;
    if (is) return 1;
    CPDFText name;
    if (!startsWith("/", 0, &is) || !is || !readNameHeld(&name)) return 0;
    if (name.equals(key)) {
      *found = 1;
      return 1;
    }
    if (!skipValueHeld()) return 0;
  }
}

// ---- Streams

int CPDFDoc::readStreamPosProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  tReadStreamPosRefCon* scratch = static_cast<tReadStreamPosRefCon*>(refcon);
  if (key.equals("Length")) {
    u32 length = 0;
    // Length may be written as a number or as a reference to one. `followed` tells which, so that
    // a reference that failed is not read again as a plain number.
    bool followed = false;
    int result = doc->followIfReference([&] { return doc->readULong(&length); }, &followed);
    if (!followed) result = doc->readULong(&length);
    scratch->lengthGiven = result != 0;
    scratch->length = length;
    return result;
  }
  if (key.equals("Type")) return doc->readName(&scratch->type);
  if (key.equals("N")) return doc->readULong(&scratch->count);
  if (key.equals("First")) return doc->readULong(&scratch->first);
  if (key.equals("Width")) return doc->readULong(&scratch->image->m_width);
  if (key.equals("Height")) return doc->readULong(&scratch->image->m_height);
  if (key.equals("Filter")) return readStreamFilters(doc, &scratch->filters);
  if (key.equals("DecodeParms")) return readDecodeParams2(doc, &scratch->params);
  if (key.equals("ColorSpace")) {
    // A colour space the reader does not know leaves the family unknown;
    // the stream itself still reads.
    CPDFImageRef probe;
    if (doc->readColorSpace(0, probe.get())) scratch->image->m_colorKind = probe->m_colorKind;
    return 1;
  }
  return 1;
}

int CPDFDoc::readStreamData(u32 length, CPDFStream* stream) {
  // Compared with the bytes left before anything is allocated, so a wrong Length cannot ask for
  // more memory than the data could fill.
  if (length > bytesLeft() || !stream->newStream(length)) return 0;
  if (length == 0) return 1;
  unsigned char* data = stream->getDataPtr();
  const int result = data && read(data, length);
  stream->releaseDataPtr();
  return result;
}

int CPDFDoc::readStreamPos(const CPDFPos& dictionary, const tPDFObjID& id, CPDFStream* stream, CPDFImage* image) {
  CPDFDocLock lock(m_lock);
  CPDFImageRef scratchImage;
  tReadStreamPosRefCon scratch;
  scratch.image = scratchImage.get();
  // A complete parse leaves the cursor behind the closing ">>", where the search for the keyword
  // has to start.
  int result = setPos(dictionary) && parseDictionary(readStreamPosProc, &scratch) && scratch.lengthGiven;
  // The data follows the dictionary's end: a "stream" inside the
  // dictionary, as in the MIME type "/application#2Foctet-stream" of an
  // embedded file, is no keyword.
  const bool inObjStream = m_inObjStream;
  result = result && skipBehind("stream") && skipEOL() && readStreamData(scratch.length, stream);
  // Decrypting comes before the filters, because encryption is applied to the already encoded
  // bytes. What lies in an object stream was decrypted with that stream.
  if (result && m_trailer.m_encrypt != 0 && !inObjStream)
    result = decryptStreamData(scratch.type, id ? id : m_currentObjID, stream);
  if (result) {
    stream->setStreamObjID(id);
    if (!scratch.type.isEmpty()) stream->setStreamType(scratch.type);
    if (scratch.type.equals("ObjStm")) stream->setObjStmInfo(scratch.count, scratch.first);
    // Each filter works on the output of the one before, so they run in the order the dictionary
    // lists them.
    for (const CPDFText& filter : scratch.filters) {
      if (!stream->applyFilter(filter, scratchImage.get(), &scratch.params)) {
        result = 0;
        break;
      }
    }
  }
  // The caller's image changes only when the whole stream has been read and decoded. An unknown
  // colour family does not overwrite what the caller already has.
  if (result && image) {
    image->m_width = scratchImage->m_width;
    image->m_height = scratchImage->m_height;
    if (scratchImage->m_colorKind) image->m_colorKind = scratchImage->m_colorKind;
  }
  return result;
}

int CPDFDoc::decryptStreamData(const CPDFText& type, tPDFObjID id, CPDFStream* stream) {
  if (!m_encryptInfo.isStreamEncrypted(type)) return 1;
  CCryptFilter filter;
  // Unlike a string, which stays as stored, an encrypted stream without a usable filter fails the
  // read.
  return m_encryptInfo.findStreamFilter(type, &filter) && filter.decryptStream(stream, id);
}

int CPDFDoc::readStream(const tPDFObjID& id, CPDFStream* stream) {
  CPDFDocLock lock(m_lock);
  // gotoObject leaves the cursor at the object's value, so the position taken right after it is
  // that of the dictionary.
  return gotoObject(id) && readStreamPos(getPos(), id, stream, nullptr);
}

int CPDFDoc::readImageStream(const tPDFObjID& id, CPDFImage* image, CPDFStream* stream) {
  CPDFDocLock lock(m_lock);
  return gotoObject(id) && readStreamPos(getPos(), id, stream, image);
}
