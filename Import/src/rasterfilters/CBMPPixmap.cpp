// The pixels of a described bitmap (CBMPPixmap.h); its masks and stored
// pixels are read through the bounded reader (CByteReader.h).

#include "CBMPPixmap.h"

#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "CByteReader.h"
#include "IAssetAccess.h"
#include "uerErrors.h"

namespace {

// Turns a bitmap whose headers are already parsed into a tBitmapInfo into rows of pixels.
// initialize gathers what later reads depend on: channel masks, colour table, an icon's AND mask
// or the fully expanded run-length data, and the output depth. Uncompressed pixels stay in the
// stream, and readPixels fetches them one row at a time through storedRow. Each row then goes
// through the colour table or is copied and reordered directly, so callers get rows from the top
// down with red before blue.
constexpr int kErrorOutOfMemory = 1000;

// The `bits` bits at bit `position` of `row`, most significant first.
unsigned bitField(const u8* row, u64 position, unsigned bits) {
  // At 4 bits per pixel, pixel 3 starts at position 12: byte 1, shifts 3 down to 0, hence the low
  // half of that byte.
  unsigned value = 0;
  for (unsigned i = 0; i < bits; ++i, ++position)
    value = value << 1 | ((row[position >> 3] >> (7 - (position & 7))) & 1);
  return value;
}

}  // namespace

// Widens the field to 8 bits by repeating its own bits, so that full intensity reaches 255: a
// 5-bit 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. Fields wider than 8 bits keep their
// top 8, and a channel without bits gives 0.
u8 CBMPPixmap::tChannel::value(u32 pixel) const {
  // This shift runs before the test for zero bits, so `shift` has to stay below 32 even when the
  // mask is empty.
  const u32 c = (pixel & mask) >> shift;
  if (bits == 0) return 0;
  if (bits == 1) return c ? 255 : 0;
  if (bits == 2) return u8(c | c << 2 | c << 4 | c << 6);
  if (bits == 3) return u8(c << 5 | c << 2 | c >> 1);
  if (bits <= 7) return u8(c << (8 - bits) | c >> (2 * bits - 8));
  return u8(c >> (bits - 8));
}

tResultCode CBMPPixmap::createPixmap(IDataStream* stream, const tBitmapInfo* info, IPixmap** out) {
  *out = nullptr;
  CBMPPixmap* pixmap = new (std::nothrow) CBMPPixmap;
  if (!pixmap) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  const tResultCode result = pixmap->initialize(stream, *info);
  if (result == kcomSuccess) pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  // Drops the creator's own reference: after success the one obtained through `out` keeps the
  // pixmap alive, after a failure `out` stays null.
  pixmap->ExternalRelease();
  return result;
}

tResultCode CBMPPixmap::createPixmap(IAssetAccess* access, const tBitmapInfo* info, IPixmap** out) {
  *out = nullptr;
  CInterfacePtr<IDataStream> stream;
  const tResultCode result = access->getDataStream(0, &stream);
  if (comFailed(result)) return result;
  return createPixmap(stream, info, out);
}

tResultCode CBMPPixmap::initialize(IDataStream* stream, const tBitmapInfo& info) {
  // Tested first, so that an unknown compression is reported as unsupported rather than as a
  // broken bitmap.
  if (info.compression > kBitmapCompressionBitFields) return kcomNotImplemented;
  if (!stream || !isBitmapDescribable(info)) return kcomFailure;
  m_stream = stream;
  m_dataOffset = info.dataOffset;
  m_width = unsigned(info.width);
  // Widened before abs, since the most negative 32-bit height has no positive 32-bit counterpart.
  // The sign itself only gives the row order.
  m_height = unsigned(std::abs(int64(info.height)));
  m_bottomUp = info.height >= 0;
  m_compression = info.compression;
  m_kind = info.kind;
  m_storedBits = info.bitsPerPixel;
  m_stride = u32(bitmapStride(m_storedBits, m_width));
  // Default layouts as mask, bit count and shift; readMasks replaces them when the bitmap carries
  // its own.
  if (m_storedBits == 16) {
    m_red = {0x7C00, 5, 10};
    m_green = {0x03E0, 5, 5};
    m_blue = {0x001F, 5, 0};
  } else {
    m_red = {0xFF0000, 8, 16};
    m_green = {0xFF00, 8, 8};
    m_blue = {0xFF, 8, 0};
  }
  m_alpha = {};
  const bool compressed = m_compression == kBitmapCompressionRLE8 || m_compression == kBitmapCompressionRLE4;
  // Runs after the stride, kind and default masks are set, because the helpers use those members.
  // Any failure drops both buffers.
  if ((compressed && !expandRLE(info)) || (isIconImage() && m_storedBits <= 8 && !readAndMask(info)) ||
      (m_compression == kBitmapCompressionBitFields && !readMasks(info)) ||
      !readBitmapColorTable(stream, info, &m_colorTable)) {
    m_expanded.reset();
    m_andMask.reset();
    return kcomFailure;
  }
  // Indexed, 16-bit and non-icon 32-bit images come out as 24 bits, or as 32 for icons, which need
  // alpha. The rest keep their stored depth: a 1-bit image without a colour table stays at 1 bit.
  const bool wide = m_storedBits == 16 || (!isIconImage() && m_storedBits == 32);
  if (!m_colorTable.empty() || wide)
    m_outputBits = isIconImage() ? 32 : 24;
  else
    m_outputBits = m_storedBits;
  describeImage(m_outputBits, m_width, m_height);
  return kcomSuccess;
}

bool CBMPPixmap::readMasks(const tBitmapInfo& info) {
  // The masks are sought from the start of the stream, so the 14-byte file header counts only if
  // present: with it, a Windows bitmap's masks start at 14 + 40 = 54.
  const u64 fileHeader = info.hasFileHeader ? 14 : 0;
  u64 at = 0;
  switch (info.kind) {
    case kBitmapKindWindows:
    case kBitmapKindWindows4:
    case kBitmapKindWindows5:
      at = fileHeader + 40;
      break;
    case kBitmapKindOS2:
      at = fileHeader + 12;
      break;
    case kBitmapKindOS2v2:
      at = fileHeader + 64;
      break;
    case kBitmapKindIcon:
    case kBitmapKindCursor:
      at = u64(info.infoHeaderOffset) + 40;
      break;
    default:
      return false;
  }
  u8 masks[16];
  if (comFailed(m_stream->setPos(at)) || comFailed(m_stream->read(masks, sizeof masks))) return false;
  CByteReader fields(masks, sizeof masks);
  for (tChannel* channel : {&m_red, &m_green, &m_blue, &m_alpha}) {
    channel->mask = fields.readLE32();
    channel->bits = u32(std::popcount(channel->mask));
    // A mask of 0x07E0 gives 6 bits and shift 5. An empty mask would count 32 trailing zeros, too
    // many to shift by, so the earlier shift is kept.
    if (channel->mask) channel->shift = u32(std::countr_zero(channel->mask));
  }
  return true;
}

bool CBMPPixmap::expandRLE(const tBitmapInfo& info) {
  u64 streamSize = 0;
  if (comFailed(m_stream->getSize(&streamSize)) || streamSize < info.dataOffset) return false;
  const u64 sourceBytes = streamSize - info.dataOffset;
  // The decoders take the source length as a u32.
  if (sourceBytes > std::numeric_limits<u32>::max()) return false;
  const u32 bytes = m_stride * m_height;  // within 32 bits: isBitmapDescribable
  std::unique_ptr<u8[]> source(new (std::nothrow) u8[sourceBytes ? sourceBytes : 1]);
  // Zero-filled, so every pixel starts as index 0. The buffer has the stride and row order of an
  // uncompressed bitmap, which lets storedRow treat both alike.
  m_expanded.reset(new (std::nothrow) u8[bytes ? bytes : 1]());
  if (!source || !m_expanded) {
    uerNoError(kErrorOutOfMemory);
    return false;
  }
  if (comFailed(m_stream->setPos(info.dataOffset)) || comFailed(m_stream->read(source.get(), sourceBytes)))
    return false;
  if (m_compression == kBitmapCompressionRLE8)
    decodeRLE8(source.get(), u32(sourceBytes), m_expanded.get(), bytes, m_stride);
  else
    decodeRLE4(source.get(), u32(sourceBytes), m_expanded.get(), bytes, m_stride);
  return true;
}

bool CBMPPixmap::readAndMask(const tBitmapInfo& info) {
  const u64 bytes = bitmapStride(1, m_width) * m_height;
  m_andMask.reset(new (std::nothrow) u8[bytes]);
  if (!m_andMask) {
    uerNoError(kErrorOutOfMemory);
    return false;
  }
  // The AND mask follows directly after the colour pixels, whose size is imageSize.
  return !comFailed(m_stream->setPos(u64(info.dataOffset) + info.imageSize)) &&
         !comFailed(m_stream->read(m_andMask.get(), bytes));
}

// Returns row `y` counted from the top, or null if the stream fails. The result points into
// m_expanded or into `rowBuffer`, so in the second case the next call with that buffer overwrites
// it.
const u8* CBMPPixmap::storedRow(unsigned y, u8* rowBuffer) {
  const u64 row = m_bottomUp ? m_height - 1 - y : y;
  if (m_expanded) return m_expanded.get() + row * m_stride;
  if (comFailed(m_stream->setPos(m_dataOffset + row * m_stride)) || comFailed(m_stream->read(rowBuffer, m_stride)))
    return nullptr;
  return rowBuffer;
}

unsigned CBMPPixmap::pixelIndex(const u8* row, unsigned x) const {
  if (m_storedBits < 8) return bitField(row, u64(x) * m_storedBits, m_storedBits);
  return row[(u64(x) * m_storedBits) >> 3];
}

bool CBMPPixmap::isMasked(unsigned x, unsigned y) const {
  // The mask is stored bottom row first: in an image 32 high, y = 0 reads mask row 31.
  const u8* maskRow = m_andMask.get() + u64(m_height - 1 - y) * bitmapStride(1, m_width);
  return bitField(maskRow, x, 1) != 0;
}

void CBMPPixmap::writeIndexedRow(const u8* row, unsigned y, unsigned left, unsigned right, u8* out) const {
  const u8* table = m_colorTable.data();
  // Older OS/2 tables have 3-byte entries, the others 4: 768 / 3 and 1024 / 4 both make 256
  // entries.
  const u32 entryBytes = m_kind == kBitmapKindOS2 ? 3 : 4;
  const u32 entries = u32(m_colorTable.size() / entryBytes);
  const bool alpha = m_outputBits == 32;
  for (unsigned x = left; x < right; ++x) {
    const u8 index = u8(pixelIndex(row, x));
    if (isIconImage() && isMasked(x, y)) {
      // Masked pixels become white with alpha 0, whatever their index.
      out = std::fill_n(out, 3, u8(255));
      if (alpha) *out++ = 0;
    } else if (entryBytes == 3) {
      insertPixelFromColorTableOS2(&index, out, 1, table, entries);
      out += 3;
    } else {
      insertPixelFromColorTableWin(&index, out, 1, table, entries, alpha);
      out += alpha ? 4 : 3;
    }
  }
}

// `out` is passed by reference so that it advances by 3 or 4 bytes for the caller's next pixel.
void CBMPPixmap::writeBitFieldPixel(u32 value, u8*& out) const {
  *out++ = m_red.value(value);
  *out++ = m_green.value(value);
  *out++ = m_blue.value(value);
  if (m_outputBits == 32) *out++ = m_alpha.value(value);
}

bool CBMPPixmap::writeDirectRow(const u8* row, unsigned left, unsigned right, u8* out) const {
  const bool alpha = m_outputBits == 32;
  switch (m_storedBits) {
    case 1:
      // Cleared first because the loop only sets bits. Pixels are repacked so that `left` lands on
      // the top bit: for 3..13, two bytes are cleared and x = 12 sets 0x40 in the second.
      std::memset(out, 0, (right - left + 7) / 8);
      for (unsigned x = left; x < right; ++x)
        if (bitField(row, x, 1)) out[(x - left) >> 3] |= u8(0x80 >> ((x - left) & 7));
      return true;
    case 8:
      std::memcpy(out, row + left, right - left);
      return true;
    case 16: {
      CByteReader pixels(row + 2 * u64(left), 2 * u64(right - left));
      for (unsigned x = left; x < right; ++x) writeBitFieldPixel(pixels.readLE16(), out);
      return true;
    }
    case 24:
    case 32: {
      const unsigned bytes = m_storedBits / 8;
      for (unsigned x = left; x < right; ++x) {
        const u8* p = row + u64(x) * bytes;
        // Custom masks decide the channel positions here; otherwise the bytes are stored blue
        // first and are swapped below.
        if (bytes == 4 && m_compression == kBitmapCompressionBitFields) {
          writeBitFieldPixel(CByteReader(p, 4).readLE32(), out);
          continue;
        }
        *out++ = p[2];
        *out++ = p[1];
        *out++ = p[0];
        if (alpha) *out++ = bytes == 4 ? p[3] : 255;
      }
      return true;
    }
    default:
      return false;
  }
}

tResultCode CBMPPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  std::unique_ptr<u8[]> rowBuffer;
  if (!m_expanded) {
    rowBuffer.reset(new (std::nothrow) u8[m_stride]);
    if (!rowBuffer) return kcomFailure;
  }
  // Output rows are rounded up to whole bytes but not padded further: 10 pixels take 2 bytes at 1
  // bit and 30 at 24 bits.
  const u64 outRowBytes = (u64(right - left) * m_outputBits + 7) >> 3;
  for (unsigned y = top; y < bottom; ++y, out += outRowBytes) {
    const u8* row = storedRow(y, rowBuffer.get());
    if (!row) return kcomFailure;
    if (isIndexed())
      writeIndexedRow(row, y, left, right, out);
    else if (!writeDirectRow(row, left, right, out))
      return kcomFailure;
  }
  return kcomSuccess;
}
