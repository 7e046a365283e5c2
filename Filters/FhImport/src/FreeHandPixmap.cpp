// The indexed preview block of FreeHand documents (FreeHandPixmap.h).

#include "FreeHandPixmap.h"

#include <algorithm>

#include "CByteReader.h"
#include "FreeHandEnvelope.h"

namespace {

// Finds a preview from the end of the file backwards and turns palette indices into RGB on demand.
// initialize goes from the trailer to the block header, then the palette, and checks the extent of
// the rows before it keeps the stream. readPixels depends on those checks and on the offsets they
// leave, so initialize must succeed first. Each later read goes back to the stream, row by row.
constexpr u32 kTrailerMark = 0x50525657;   // 'PRVW'
constexpr u32 kTrailerKind = 0x41474432;   // 'AGD2'
constexpr u64 kTrailerSize = 12;
constexpr u64 kBlockHeaderSize = 20;
constexpr u32 kIndexedDepth = 8;
// 256 RGB triples: the entries an 8-bit index can reach.
constexpr u64 kLargestPalette = 256 * 3;

struct tBlockHeader {
  u32 width = 0, height = 0, depth = 0, rowBytes = 0, zero = 0, paletteSize = 0;
};

// The fields read take 16 of the 20 header bytes; the last four are left alone. *ok is false for a
// short read as well as for a refused value.
tBlockHeader readBlockHeader(const std::string& bytes, bool* ok) {
  CByteReader reader(bytes.data(), bytes.size());
  tBlockHeader header;
  header.width = reader.readBE16();
  header.height = reader.readBE16();
  header.depth = reader.readBE16();
  header.rowBytes = reader.readBE32();
  header.zero = reader.readBE16();
  header.paletteSize = reader.readBE32();
  *ok = reader.ok() && header.depth == kIndexedDepth && header.zero == 0 && header.paletteSize > 0 &&
        header.width > 0 && header.height > 0 && header.rowBytes >= header.width;
  return header;
}

}  // namespace

tResultCode CFreeHandPixmap::initialize(IDataStream* stream) {
  u64 size = 0;
  std::string bytes;
  if (!stream || stream->getSize(&size) != 0 || size <= kTrailerSize ||
      !readStreamRange(stream, size - kTrailerSize, kTrailerSize, &bytes))
    return kcomFailure;
  CByteReader trailer(bytes.data(), bytes.size());
  const u32 mark = trailer.readBE32(), kind = trailer.readBE32();
  // The offset is widened to 64 bits so that adding the header and palette sizes below cannot
  // wrap.
  const u64 block = trailer.readBE32();
  bool ok = false;
  if (mark != kTrailerMark || kind != kTrailerKind || !readStreamRange(stream, block, kBlockHeaderSize, &bytes))
    return kcomFailure;
  const tBlockHeader header = readBlockHeader(bytes, &ok);
  // The rows follow the palette's stated size, even when it exceeds the 768 bytes that are kept.
  const u64 palette = block + kBlockHeaderSize, firstRow = palette + header.paletteSize;
  // Every row must lie in the file before any is read.
  if (!ok || firstRow > size || u64(header.rowBytes) * header.height > size - firstRow ||
      !readStreamRange(stream, palette, std::min<u64>(header.paletteSize, kLargestPalette), &m_palette))
    return kcomFailure;
  m_stream = stream;
  m_firstRow = firstRow;
  m_rowBytes = header.rowBytes;
  describeImage(24, header.width, header.height);
  return kcomSuccess;
}

tResultCode CFreeHandPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                        unsigned char* out) {
  std::string row;
  // Whole triples count: a palette of 3 bytes has one entry, and index 1 is already past it.
  const u64 entries = m_palette.size() / 3;
  for (unsigned y = top; y < bottom; ++y) {
    // The read starts at column 0, whatever `left` is, because row[x] is indexed by the absolute
    // column. It stops at `right`, so the row's padding is not fetched.
    if (!readStreamRange(m_stream, m_firstRow + u64(y) * m_rowBytes, right, &row)) return kcomFailure;
    for (unsigned x = left; x < right; ++x) {
      const u8 index = u8(row[x]);
      for (unsigned channel = 0; channel < 3; ++channel)
        *out++ = index < entries ? u8(m_palette[size_t(index) * 3 + channel]) : 0;
    }
  }
  return kcomSuccess;
}
