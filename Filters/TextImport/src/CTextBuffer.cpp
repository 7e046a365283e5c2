// The text of a plain text asset (CTextBuffer.h).

#include "CTextBuffer.h"

#include <cstring>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// The converter that maps every byte: text without a mark that is not
// UTF-8 is as a rule 8-bit Western text, and cp1252 holds Latin-1's
// letters where Latin-1 has them.
constexpr tMultiByteEncoding kEightBitEncoding = 11252;

constexpr u32 kReplacement = 0xFFFD;

bool isLineBreak(u32 unit) { return unit == 13 || unit == 10; }

// Keeps the first unit of every run of line breaks; the new count.
template <class Unit>
u32 collapseRuns(Unit* units, u32 count) {
  u32 kept = 0;
  bool inRun = false;
  for (u32 i = 0; i < count; ++i) {
    const bool lineBreak = isLineBreak(u32(units[i]));
    if (!(lineBreak && inRun)) units[kept++] = units[i];
    inRun = lineBreak;
  }
  return kept;
}

// How many of the `count` bytes at `at` are ASCII before the first that is
// not, eight at a time while it can: most text is.
u64 asciiRun(const u8* at, u64 count) {
  constexpr u64 kHighBits = 0x8080808080808080u;
  u64 run = 0;
  for (u64 word = 0; run + 8 <= count; run += 8) {
    std::memcpy(&word, at + run, 8);
    if (word & kHighBits) break;
  }
  while (run < count && at[run] < 0x80) ++run;
  return run;
}

// The length of the UTF-8 sequence that starts the reader's bytes: 1 to 4
// when it is well formed (no overlong form, surrogate or value past
// U+10FFFF), 0 when it is not, -1 when the bytes end inside a sequence
// that is well formed so far.
int sequenceLength(const CByteReader& reader) {
  const u8* const at = reader.current();
  const u8 lead = at[0];
  if (lead < 0x80) return 1;
  u32 length = 0;
  u8 low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (u32 i = 1; i < length; ++i) {
    if (i >= reader.left()) return -1;
    if (at[i] < low || at[i] > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return int(length);
}

// Appends characters to a text as UTF-16, in steps through a small buffer,
// with the line ends of texts read from bytes.
class CUTF16Appender {
 public:
  explicit CUTF16Appender(CXString* text) : m_text(text) {}
  ~CUTF16Appender() { flush(); }
  CUTF16Appender(const CUTF16Appender&) = delete;
  CUTF16Appender& operator=(const CUTF16Appender&) = delete;

  // Units that stand for themselves (no surrogate, line break or zero),
  // appended as they are.
  static bool isPlain(u32 unit) { return unit != 0 && !isLineBreak(unit) && (unit < 0xD800 || unit > 0xDFFF); }
  void addPlain(const u16* units, u32 count) {
    if (!count) return;
    flush();
    m_text->append(units, count);
    m_afterCR = false;
  }

  void add(u32 character) {
    const bool afterCR = m_afterCR;
    m_afterCR = character == 13;
    if (character == 10) {
      if (afterCR) return;
      character = 13;
    }
    if (character == 0 || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
      character = kReplacement;
    if (character > 0xFFFF) {
      put(u16(0xD800 + ((character - 0x10000) >> 10)));
      put(u16(0xDC00 + ((character - 0x10000) & 0x3FF)));
    } else {
      put(u16(character));
    }
  }

 private:
  void put(u16 unit) {
    if (m_used == kSize) flush();
    m_units[m_used++] = unit;
  }
  void flush() {
    m_text->append(m_units, m_used);
    m_used = 0;
  }

  static constexpr u32 kSize = 512;
  CXString* m_text;
  u16 m_units[kSize];
  u32 m_used = 0;
  bool m_afterCR = false;
};

// Appends UTF-8 bytes decoded by the text type, each byte that begins no
// well-formed sequence as U+FFFD, so that no undecodable byte vanishes
// (and, say, joins the line breaks around it).
void appendReplacingMalformed(const char* bytes, u32 length, CXString* out) {
  static const unsigned short kReplacementUnit = u16(kReplacement);
  CByteReader reader(bytes, length);
  u64 runStart = 0;
  auto appendRun = [&](u64 end) {
    CXString run;
    run.setChars(bytes + runStart, u32(end - runStart), nullptr);
    out->append(run.getUCharPtrReadOnlyTerminated(), run.length());
  };
  while (!reader.atEnd()) {
    reader.skip(asciiRun(reader.current(), reader.left()));
    if (reader.atEnd()) break;
    const int sequence = sequenceLength(reader);
    if (sequence > 0) {
      reader.skip(u64(sequence));
      continue;
    }
    appendRun(reader.offset());
    out->append(&kReplacementUnit, 1);
    reader.skip(1);
    runStart = reader.offset();
  }
  appendRun(reader.offset());
}

bool isHighSurrogate(u32 unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(u32 unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

int CTextBuffer::initFromAsset(IAssetAccess* asset, u32 maxCount, bool ignoreEmptyLines) {
  reset(false);
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream ||
      !getStreamEncoding(stream, &m_encoding) || stream->getSize(&size) != kcomSuccess)
    return 0;
  const u32 unitBytes = textEncodingUnitBytes(m_encoding);
  const u64 skip = textEncodingMarkBytes(m_encoding);
  u64 count = size > skip ? (size - skip) / unitBytes : 0;
  if (maxCount && count > maxCount) count = maxCount;
  if (!readUnits(stream, skip, count, unitBytes)) return 0;
  if (ignoreEmptyLines) collapseLineBreaks();
  if (m_bytes) {
    m_bytes[m_count] = 0;
    m_wellFormed = checkUTF8();
    if (m_encoding == kTextEncodingNone && m_wellFormed) m_encoding = kTextEncodingUTF8;
  }
  return 1;
}

int CTextBuffer::readUnits(IDataStream* stream, u64 skip, u64 count, u32 unitBytes) {
  const u64 dataBytes = count * unitBytes;
  const u64 blockBytes = dataBytes + (unitBytes == 1 ? 1 : 0);
  void* block = nullptr;
  if (blockBytes > kommMaxPtrSize || !ommNewPtr(u32(blockBytes), &block)) {
    m_outOfMemory = true;
    uerNoError(1000);
    return 0;
  }
  if (dataBytes && (stream->setPos(skip) != kcomSuccess || stream->read(block, dataBytes) != kcomSuccess)) {
    ommDisposePtr(block);
    return 0;
  }
  m_count = u32(count);
  // Wide units are turned to host order in place: each is read whole
  // before its bytes are written.
  CByteReader reader(block, dataBytes);
  if (unitBytes == 1) {
    m_bytes = static_cast<char*>(block);
  } else if (unitBytes == 2) {
    m_utf16 = static_cast<u16*>(block);
    const bool bigEndian = m_encoding == kTextEncodingUTF16BE;
    for (u32 i = 0; i < m_count; ++i) m_utf16[i] = reader.read16(bigEndian);
  } else {
    m_utf32 = static_cast<u32*>(block);
    const bool bigEndian = m_encoding == kTextEncodingUTF32BE;
    for (u32 i = 0; i < m_count; ++i) m_utf32[i] = reader.read32(bigEndian);
  }
  return 1;
}

void CTextBuffer::collapseLineBreaks() {
  if (m_bytes) m_count = collapseRuns(m_bytes, m_count);
  if (m_utf16) m_count = collapseRuns(m_utf16, m_count);
  if (m_utf32) m_count = collapseRuns(m_utf32, m_count);
}

bool CTextBuffer::checkUTF8() {
  CByteReader reader(m_bytes, std::strlen(m_bytes));
  while (!reader.atEnd()) {
    reader.skip(asciiRun(reader.current(), reader.left()));
    if (reader.atEnd()) break;
    const int length = sequenceLength(reader);
    if (length == 0) return false;
    if (length < 0) {
      m_count = u32(reader.offset());
      m_bytes[m_count] = 0;
      break;
    }
    reader.skip(u64(length));
  }
  return true;
}

int CTextBuffer::getCXString(CXString* out) const {
  *out = CXString();
  if (m_bytes) {
    const u32 length = u32(std::strlen(m_bytes));
    if (m_encoding == kTextEncodingUTF8 && m_wellFormed) {
      out->setChars(m_bytes, length, nullptr);
    } else if (m_encoding == kTextEncodingUTF8) {
      appendReplacingMalformed(m_bytes, length, out);
    } else {
      out->setChars(m_bytes, length, kEightBitEncoding);
    }
    return 1;
  }
  CUTF16Appender appender(out);
  for (u32 i = 0; m_utf16 && i < m_count; ++i) {
    u32 plain = i;
    while (plain < m_count && CUTF16Appender::isPlain(m_utf16[plain])) ++plain;
    appender.addPlain(m_utf16 + i, plain - i);
    if ((i = plain) == m_count) break;
    u32 character = m_utf16[i];
    if (isHighSurrogate(character) && i + 1 < m_count && isLowSurrogate(m_utf16[i + 1]))
      character = 0x10000 + ((character - 0xD800) << 10) + (m_utf16[++i] - 0xDC00);
    appender.add(character);
  }
  for (u32 i = 0; m_utf32 && i < m_count; ++i) appender.add(m_utf32[i]);
  return 1;
}

void CTextBuffer::reset(bool keep) {
  if (!keep) {
    ommDisposePtr(m_bytes);
    ommDisposePtr(m_utf16);
    ommDisposePtr(m_utf32);
  }
  m_encoding = kTextEncodingNone;
  m_count = 0;
  m_bytes = nullptr;
  m_utf16 = nullptr;
  m_utf32 = nullptr;
  m_outOfMemory = false;
  m_wellFormed = false;
}
