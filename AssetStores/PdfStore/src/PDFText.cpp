// The text value of the PDF plug-in and the written forms of its kinds
// (literal strings, hexadecimal strings, names and comments), with the
// object and dictionary-entry frames every value is written in. Heap
// buffers come from the base library's pointer blocks (ommMemory.h).

#include "PDFText.h"

#include <cstdio>
#include <cstring>

#include "IDataStream.h"
#include "ommMemory.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

u32 roundToHeapStep(u32 n) {
  // The sum is made in 64 bits so that a length near 2^32 does not wrap. If the step were 16, 17
  // would become 32 and 32 would stay 32.
  return u32((u64(n) + CPDFText::kHeapStep - 1) / CPDFText::kHeapStep * CPDFText::kHeapStep);
}

// Bytes a name writes as "#" and two digits: white space, the delimiters
// and the number sign itself.
bool nameNeedsEscape(unsigned char byte) {
  // Other bytes, those above 0x7E included, go into the name unchanged. The number sign must be
  // escaped because it starts an escape itself.
  switch (byte) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case '#':
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

// The letter escape of a literal-string byte, or 0 for none.
char literalLetter(unsigned char byte) {
  switch (byte) {
    case 0x08:
      return 'b';
    case 0x09:
      return 't';
    case 0x0A:
      return 'n';
    case 0x0C:
      return 'f';
    case 0x0D:
      return 'r';
    case '(':
    case ')':
    case '\\':
      // Both parentheses are escaped wherever they stand, so the text need not have them in
      // balanced pairs.
      return char(byte);
    default:
      return 0;
  }
}

int appendLiteral(const unsigned char* bytes, u32 length, CPDFText* out) {
  for (u32 i = 0; i < length; ++i) {
    const unsigned char byte = bytes[i];
    const char letter = literalLetter(byte);
    if (letter) {
      const char escape[2] = {'\\', letter};
      if (!out->appendBytes(escape, 2)) return 0;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      if (!out->appendChar(byte)) return 0;
    } else {
      // Three octal digits are written even for small values, so that a digit following in the
      // text is not read as part of the escape. 0xE9 becomes \351 and 0x00 becomes \000.
      const char octal[4] = {'\\', char('0' + (byte >> 6)), char('0' + (byte >> 3 & 7)), char('0' + (byte & 7))};
      if (!out->appendBytes(octal, 4)) return 0;
    }
  }
  return 1;
}

int appendHex(const unsigned char* bytes, u32 length, CPDFText* out) {
  for (u32 i = 0; i < length; ++i) {
    const char digits[2] = {kHexDigits[bytes[i] >> 4], kHexDigits[bytes[i] & 15]};
    if (!out->appendBytes(digits, 2)) return 0;
  }
  return 1;
}

int appendName(const unsigned char* bytes, u32 length, CPDFText* out) {
  for (u32 i = 0; i < length; ++i) {
    if (nameNeedsEscape(bytes[i])) {
      // A space turns into #20, so "A B" is written as A#20B.
      const char escape[3] = {'#', kHexDigits[bytes[i] >> 4], kHexDigits[bytes[i] & 15]};
      if (!out->appendBytes(escape, 3)) return 0;
    } else if (!out->appendChar(bytes[i])) {
      return 0;
    }
  }
  return 1;
}

}  // namespace

// ---- CPDFObject

int CPDFObject::writeBytes(IDataStream* stream, const void* bytes, u64 count) {
  // The stream's write answers 0 for success, the reverse of the 1 returned here; an empty count
  // succeeds without calling it.
  return count == 0 || stream->write(bytes, count) == 0 ? 1 : 0;
}

int CPDFObject::writeChars(IDataStream* stream, const char* text) { return writeBytes(stream, text, strlen(text)); }

int CPDFObject::writeObject(tPDFObjID objectID, IDataStream* stream) {
  char header[48];
  snprintf(header, sizeof header, "%d %d obj%s", int(pdfObjectNumber(objectID)), int(pdfGeneration(objectID)),
           kPDFLineEnd);
  // The return before "endobj" separates the keyword from a value that ends in a regular
  // character, such as a number. A failed part ends the chain, leaving what was already written in
  // the stream.
  return writeChars(stream, header) && writeObjectData(stream) && writeChars(stream, "\rendobj\r");
}

int CPDFObject::writeDictEntry(const char* key, int newline, IDataStream* stream) {
  CPDFText name(key);
  return writeDictEntry(&name, newline, stream);
}

int CPDFObject::writeDictEntry(CPDFText* key, int newline, IDataStream* stream) {
  // Changes the caller's key for good: it stays a name after the call.
  key->setType(kPDFTextName);
  return key->writeObjectData(stream) && writeChars(stream, " ") && writeObjectData(stream) &&
         (!newline || writeChars(stream, kPDFLineEnd));
}

// ---- CPDFText: storage

CPDFText::CPDFText(const char* chars) { setChars(chars); }

CPDFText::CPDFText(unsigned char byte) { appendChar(byte); }

CPDFText::CPDFText(const unsigned char* pascal) { setPStr(pascal); }

CPDFText::CPDFText(const CPDFText& other) : CPDFObject(), m_type(other.m_type) {
  setData(other.getDataPtr(), other.m_length);
}

CPDFText& CPDFText::operator=(const CPDFText& other) {
  // The kind is taken over only when the bytes were, so a failed assignment keeps the old text
  // together with its old kind.
  if (this != &other && setData(other.getDataPtr(), other.m_length)) m_type = other.m_type;
  return *this;
}

CPDFText::~CPDFText() {
  if (m_heap) ommDisposePtr(m_heap);
}

int CPDFText::resizeBuffer(u32 n, int keep) {
  // Sets up room for `n` bytes but leaves m_length at the bytes kept, so each caller must set the
  // final length itself. Texts shorter than kInlineSize live in the object, with m_heap null and
  // m_capacity 0; longer ones live in a heap block.
  const u32 kept = keep ? (n < m_length ? n : m_length) : 0;
  if (n < kInlineSize) {
    if (m_heap) {
      memcpy(m_inline, m_heap, kept);
      ommDisposePtr(m_heap);
      m_heap = nullptr;
      m_capacity = 0;
    }
  } else if (n > m_capacity) {
    void* block = nullptr;
    if (!ommNewPtr(roundToHeapStep(n), &block)) return 0;
    memcpy(block, getDataPtr(), kept);
    if (m_heap) ommDisposePtr(m_heap);
    m_heap = static_cast<unsigned char*>(block);
    m_capacity = roundToHeapStep(n);
  }
  m_length = kept;
  return 1;
}

int CPDFText::setData(const void* bytes, u32 length) {
  if (!bytes) return 0;
  // Setting a text to its own beginning only shortens it.
  if (bytes == getDataPtr() && length <= m_length) return setLength(length);
  // The source may lie in this value's own buffer: copy it out first when
  // the buffer is about to move.
  CPDFText staging;
  const bool overlaps = bytes >= getDataPtr() && bytes < getDataPtr() + m_length;
  if (overlaps) {
    if (!staging.setData(bytes, length)) return 0;
    bytes = staging.getDataPtr();
  }
  // Nothing is kept, as all bytes are replaced; the source must therefore be outside this buffer
  // by now.
  if (!resizeBuffer(length, 0)) return 0;
  memcpy(const_cast<unsigned char*>(getDataPtr()), bytes, length);
  m_length = length;
  return 1;
}

int CPDFText::setChars(const char* chars) { return chars ? setData(chars, u32(strlen(chars))) : 0; }

// The first byte is the length, so at most 255 bytes are taken and zero bytes among them count as
// text.
int CPDFText::setPStr(const unsigned char* pascal) { return pascal ? setData(pascal + 1, pascal[0]) : 0; }

int CPDFText::appendBytes(const void* bytes, u32 length) {
  if (length == 0) return 1;
  // The sum is made in 64 bits, since a wrapped u32 length would pass the limit and give too small
  // a buffer.
  if (!bytes || u64(m_length) + length > kommMaxPtrSize) return 0;
  const u32 start = m_length;
  // Appending a part of the text to itself: growing could free the source, so it is copied out
  // first. The staging copy has its own buffer, so the inner call does not come back to this
  // branch.
  if (bytes >= getDataPtr() && bytes < getDataPtr() + m_length) {
    CPDFText staging;
    return staging.setData(bytes, length) && appendBytes(staging.getDataPtr(), length);
  }
  if (!resizeBuffer(start + length, 1)) return 0;
  memcpy(const_cast<unsigned char*>(getDataPtr()) + start, bytes, length);
  m_length = start + length;
  return 1;
}

int CPDFText::append(const CPDFText& other) { return appendBytes(other.getDataPtr(), other.m_length); }

int CPDFText::appendChar(unsigned char byte) { return appendBytes(&byte, 1); }

int CPDFText::setLength(u32 n) {
  const u32 old = m_length;
  if (!resizeBuffer(n, 1)) return 0;
  // Grown texts are filled with zero bytes; "AB" set to length 4 becomes "AB" and two zeros.
  if (n > old) memset(const_cast<unsigned char*>(getDataPtr()) + old, 0, n - old);
  m_length = n;
  return 1;
}

void CPDFText::getPStr(unsigned char* buffer, u32 size) const {
  if (size == 0) return;
  // A length byte holds at most 255 and takes one byte of the buffer itself: 300 characters give
  // 255 in a buffer of 256 and 9 in one of 10. No terminator is written.
  u32 count = m_length < 255 ? m_length : 255;
  if (count > size - 1) count = size - 1;
  buffer[0] = static_cast<unsigned char>(count);
  memcpy(buffer + 1, getDataPtr(), count);
}

// ---- CPDFText: comparison

bool CPDFText::equals(const unsigned char* pascal) const { return pascal && equalsBytes(pascal + 1, pascal[0]); }

bool CPDFText::equals(const CPDFText& other) const { return equalsBytes(other.getDataPtr(), other.m_length); }

bool CPDFText::operator<(const CPDFText& other) const {
  // Orders by unsigned byte value, and a text sorts before its own extensions: "AB" comes before
  // "ABC". The kind is ignored, so texts that differ only in kind count as equivalent in sorted
  // containers.
  const u32 shorter = m_length < other.m_length ? m_length : other.m_length;
  const int order = shorter ? memcmp(getDataPtr(), other.getDataPtr(), shorter) : 0;
  return order < 0 || (order == 0 && m_length < other.m_length);
}

// ---- CPDFText: written forms

int CPDFText::replaceSpecialChars(CPDFText* out) const {
  // Appends to `out` without clearing it. Kinds without an escaped form answer 0; writeObjectData
  // handles those before it gets here.
  switch (m_type) {
    case kPDFTextLiteral:
      return appendLiteral(getDataPtr(), m_length, out);
    case kPDFTextHex:
      return appendHex(getDataPtr(), m_length, out);
    case kPDFTextName:
      return appendName(getDataPtr(), m_length, out);
    default:
      return 0;
  }
}

int CPDFText::writeObjectData(IDataStream* stream) {
  const char* open = nullptr;
  const char* close = nullptr;
  switch (m_type) {
    case kPDFTextLiteral:
      open = "(", close = ")";
      break;
    case kPDFTextHex:
      open = "<", close = ">";
      break;
    case kPDFTextName:
      open = "/", close = "";
      break;
    case kPDFTextComment:
      // A PDF comment runs to the end of its line, so the line end is required or the next object
      // would become part of it.
      return writeChars(stream, "%") && writeBytes(stream, getDataPtr(), m_length) && writeChars(stream, kPDFLineEnd);
    default:
      return writeBytes(stream, getDataPtr(), m_length);
  }
  CPDFText escaped;
  // The whole escaped text is built before the opening delimiter goes out, so running out of
  // memory writes nothing.
  return replaceSpecialChars(&escaped) && writeChars(stream, open) &&
         writeBytes(stream, escaped.getDataPtr(), escaped.getLength()) && writeChars(stream, close);
}
