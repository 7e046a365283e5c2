// Pieces and characters of Word documents (MSWordReader.h): the FIB, the
// piece table and its descriptors, and the characters of a CP range with
// their file positions, 8-bit characters mapped through Windows-1252.
// Every record is decoded through the bounded reader; counts and positions
// from the document are checked against the streams before they size a
// block or a read.

#include <algorithm>

#include "CByteReader.h"
#include "MSWordReader.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr u8 kClxPieceTable = 2;
constexpr u32 kCPSize = 4;
// Keeps the blocks of getChars within 32-bit sizes.
constexpr u32 kMostChars = 0x3FFFFFFF;

// Windows-1252 from 0x80 to 0x9F; the codes the code page leaves undefined
// give "?".
constexpr unsigned short kWindows1252High[32] = {0x20AC, '?',    0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, '?',    0x017D, '?',
                                                 '?',    0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, '?',    0x017E, 0x0178};

unsigned short windows1252(u8 byte) {
  if (byte >= 0x80 && byte < 0xA0) return kWindows1252High[byte - 0x80];
  return byte;
}

// Reads `count` bytes at `position` of `stream` into `buffer`.
int readAt(IDataStream* stream, u64 position, void* buffer, u64 count) {
  return stream->setPos(position) == kcomSuccess && stream->read(buffer, count) == kcomSuccess;
}

template <class Record, u32 kSize, class Decode>
int readRecord(IDataStream* stream, Record* record, Decode decode) {
  u8 bytes[kSize];
  if (stream->read(bytes, kSize) != kcomSuccess) return 0;
  CByteReader reader(bytes, u64(kSize));
  decode(reader, record);
  return 1;
}

// The characters of an 8-bit run of `count` bytes from `start`, and their
// positions.
int eightBitChars(IDataStream* document, u64 start, u32 count, unsigned short* chars, u32* positions) {
  if (start + count > 0xFFFFFFFFull) return 0;
  // The bytes go into the back half of the character buffer and are mapped
  // forwards, each character landing before the bytes still to be mapped.
  u8* bytes = reinterpret_cast<u8*>(chars) + count;
  if (count && !readAt(document, start, bytes, count)) return 0;
  CMSWordReader::getUnicode(kEncodingWindows1252, bytes, count, chars);
  for (u32 i = 0; i < count; ++i) positions[i] = u32(start) + i;
  return 1;
}

}  // namespace

// ---- Records

u8 tFIB::get8(u32 offset) const { return offset < kFIBSize ? bytes[offset] : 0; }

u16 tFIB::get16(u32 offset) const {
  CByteReader reader(bytes, u64(kFIBSize));
  reader.seek(offset);
  return reader.readLE16();
}

u32 tFIB::get32(u32 offset) const {
  CByteReader reader(bytes, u64(kFIBSize));
  reader.seek(offset);
  return reader.readLE32();
}

int readFIB(IDataStream* stream, tFIB* fib) { return stream->read(fib->bytes, kFIBSize) == kcomSuccess; }

int readFLD(IDataStream* stream, tFLD* fld) {
  return readRecord<tFLD, kFLDSize>(stream, fld, [](CByteReader& reader, tFLD* out) {
    out->ch = reader.readU8() & 0x1F;
    out->flt = reader.readU8();
  });
}

int readPCD(IDataStream* stream, tPCD* pcd) {
  return readRecord<tPCD, kPCDSize>(stream, pcd, [](CByteReader& reader, tPCD* out) {
    out->flags = reader.readLE16();
    out->fc = reader.readLE32();
    out->prm = reader.readLE16();
  });
}

// ---- Piece table

int CMSWordReader::getPieceTableInfo(const tFIB& fib, IDataStream* tableStream, u64* position, u32* cpCount) {
  const u32 fcClx = fib.get32(kFIBfcClx);
  const u32 lcbClx = fib.get32(kFIBfcClx + kFIBlcbAfterfc);
  u64 size = 0;
  if (tableStream->getSize(&size) != kcomSuccess) return 0;
  if (u64(fcClx) + lcbClx > size) return badDocument();
  u8* clx = nullptr;
  if (!ommNewPtr(lcbClx, reinterpret_cast<void**>(&clx))) return uerNoError(kOutOfMemory);
  int found = 0;
  if (readAt(tableStream, fcClx, clx, lcbClx)) {
    CByteReader reader(clx, u64(lcbClx));
    while (!reader.failed() && !found) {
      if (reader.readU8() != kClxPieceTable) {
        reader.skip(reader.readLE16());
        continue;
      }
      const u32 pieceTableSize = reader.readLE32();
      found = reader.ok() && u64(fcClx) + reader.offset() + pieceTableSize <= size;
      *position = fcClx + reader.offset();
      *cpCount = u32((u64(pieceTableSize) + 8) / 12);
    }
    if (!found) badDocument();
  }
  ommDisposePtr(clx);
  return found;
}

int CMSWordReader::loadPieceTable() {
  if (!getPieceTableInfo(m_fib, m_table, &m_cpArrayPosition, &m_cpCount)) return 0;
  if (m_cpCount < 2) return badDocument();
  u8* bytes = nullptr;
  const u32 size = m_cpCount * kCPSize;
  if (!ommNewPtr(size, reinterpret_cast<void**>(&bytes)) || !ommNewPtr(size, reinterpret_cast<void**>(&m_cps))) {
    ommDisposePtr(bytes);
    return uerNoError(kOutOfMemory);
  }
  const int read = readAt(m_table, m_cpArrayPosition, bytes, size);
  CByteReader reader(bytes, u64(size));
  for (u32 i = 0; read && i < m_cpCount; ++i) m_cps[i] = reader.readLE32();
  ommDisposePtr(bytes);
  if (!read) {
    ommDisposePtr(m_cps);
    m_cps = nullptr;
    m_cpCount = 0;
  }
  return read;
}

int CMSWordReader::getPCDofPiece(u32 piece, tPCD* pcd) {
  if (!m_table || u64(piece) + 1 >= m_cpCount) return badDocument();
  return m_table->setPos(m_cpArrayPosition + u64(m_cpCount) * kCPSize + u64(piece) * kPCDSize) == kcomSuccess &&
         readPCD(m_table, pcd);
}

int CMSWordReader::getNumberOfChars(u32 piece, u32* count) {
  if (u64(piece) + 1 >= m_cpCount || m_cps[piece] >= m_cps[piece + 1]) return badDocument();
  *count = m_cps[piece + 1] - m_cps[piece];
  return 1;
}

int CMSWordReader::getPieceInfo(u32 cp, u32* piece, u32* offset, tPCD* pcd) {
  for (u32 i = 0; i + 1 < m_cpCount; ++i) {
    if (m_cps[i] <= cp && cp < m_cps[i + 1]) {
      *piece = i;
      *offset = cp - m_cps[i];
      return getPCDofPiece(i, pcd);
    }
  }
  return badDocument();
}

int CMSWordReader::isUnicode(const tPCD& pcd, int* flag) {
  *flag = (pcd.fc & kPCDEightBit) == 0;
  return 1;
}

// ---- Characters

int CMSWordReader::getUnicode(tMyMultiByteEncoding encoding, const u8* bytes, u32 count, unsigned short* characters) {
  if (encoding != kEncodingWindows1252 && encoding != kEncodingSymbol) return 0;
  // Each byte is read before its character is written, so `characters`
  // may overlap the bytes from below.
  for (u32 i = 0; i < count; ++i) {
    const u8 byte = bytes[i];
    characters[i] = encoding == kEncodingWindows1252 ? windows1252(byte)
                    : byte < 0x20                    ? byte
                                                     : convertSymbolToUnicode(byte);
  }
  return 1;
}

int CMSWordReader::getCharsFromPiece(u32 piece, u32 offset, u32 max, const tPCD& pcd, unsigned short* chars,
                                     u32* positions, u32* count) {
  u32 inPiece = 0;
  if (!getNumberOfChars(piece, &inPiece) || offset >= inPiece) return badDocument();
  const u32 n = std::min(inPiece - offset, max);
  int wide = 0;
  isUnicode(pcd, &wide);
  if (!wide) {
    if (!eightBitChars(m_document, u64((pcd.fc & ~kPCDEightBit) / 2) + offset, n, chars, positions)) {
      return badDocument();
    }
  } else {
    const u64 start = u64(pcd.fc) + 2 * u64(offset);
    if (start + 2 * u64(n) > 0xFFFFFFFFull) return badDocument();
    u8* bytes = reinterpret_cast<u8*>(chars);
    if (n && !readAt(m_document, start, bytes, 2 * u64(n))) return badDocument();
    CByteReader reader(bytes, 2 * u64(n));
    for (u32 i = 0; i < n; ++i) {
      chars[i] = reader.readLE16();
      positions[i] = u32(start) + 2 * i;
    }
  }
  *count = n;
  return 1;
}

int CMSWordReader::getCharsFromTextStream(u32 cp, u32 count, unsigned short* chars, u32* positions) {
  if (!eightBitChars(m_document, u64(m_fib.get32(kFIBfcMin)) + cp, count, chars, positions)) return badDocument();
  return 1;
}

int CMSWordReader::getChars(u32 cp, u32 count, unsigned short** chars, u32** positions) {
  // A document holds no more characters than "WordDocument" has bytes: a
  // request past them fails before any block is made, and pieces that
  // show the same bytes again and again cannot make a text part longer
  // than the stream.
  const u64 bound = std::min<u64>(m_fib.get32(kFIBfcMac), m_documentSize);
  if (u64(cp) + count >= bound || count >= kMostChars) return badDocument();
  unsigned short* text = nullptr;
  u32* at = nullptr;
  if (!ommNewPtr((count + 1) * u32(sizeof *text), reinterpret_cast<void**>(&text)) ||
      !ommNewPtr(std::max<u32>(count, 1) * u32(sizeof *at), reinterpret_cast<void**>(&at))) {
    ommDisposePtr(text);
    return uerNoError(kOutOfMemory);
  }
  int ok = 1;
  if (!m_cps) {
    ok = getCharsFromTextStream(cp, count, text, at);
  } else {
    u32 piece = 0, offset = 0, got = 0;
    tPCD pcd;
    ok = count == 0 || getPieceInfo(cp, &piece, &offset, &pcd);
    for (u32 done = 0; ok && done < count; done += got, ++piece, offset = 0) {
      ok = (done == 0 || getPCDofPiece(piece, &pcd)) &&
           getCharsFromPiece(piece, offset, count - done, pcd, text + done, at + done, &got);
    }
  }
  if (!ok) {
    ommDisposePtr(text);
    ommDisposePtr(at);
    return 0;
  }
  text[count] = 0;
  *chars = text;
  *positions = at;
  return 1;
}
