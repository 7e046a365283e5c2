// The Targa reader (TGAReader.h). The header, the footer and the
// run-length packets are read through the bounded reader (CByteReader.h);
// every size taken from the header is checked against the stream before
// it sizes a buffer.

#include "TGAReader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "uerErrors.h"

namespace {

// Turns a Targa stream into top-down rows of grey, RGB or RGBA in two stages. initialize takes the
// stream, has isTGA parse and test the header, and lets chooseKind settle the pixel kind and
// stored pixel size that all later steps rely on. The first readPixels runs decode, which fills
// the palette if one is needed and brings the raw or run-length rows into m_image exactly as the
// file orders them. Row order, mirroring and colour conversion are applied only on the way out, by
// readPixels and writeRow.
constexpr int kErrorOutOfMemory = 1000;
constexpr u64 kHeaderBytes = 18, kFooterBytes = 26;
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";  // with its zero byte: 18 bytes at 8
// With both bits clear the rows are stored bottom row first, each from left to right.
constexpr u8 kRightToLeft = 0x10, kTopToBottom = 0x20;
constexpr unsigned kLongestPacket = 128;

// kRunLength is a flag on top of the other three: type 10 is 8 + 2, run-length true colour.
enum : u8 { kColorMapped = 1, kTrueColor = 2, kGrey = 3, kRunLength = 8 };

bool readAt(IDataStream* stream, u64 offset, void* out, u64 count) {
  return !comFailed(stream->setPos(offset)) && !comFailed(stream->read(out, count));
}

// The reads must stay in this order, since a field's position follows from the sizes before it.
// The file packs the fields without padding, so the bytes cannot simply be copied over the struct.
tTGAHeader parseHeader(const u8* bytes) {
  CByteReader fields(bytes, kHeaderBytes);
  tTGAHeader header;
  header.idLength = fields.readU8();
  header.colorMapType = fields.readU8();
  header.imageType = fields.readU8();
  header.colorMapFirst = fields.readLE16();
  header.colorMapLength = fields.readLE16();
  header.colorMapEntrySize = fields.readU8();
  header.xOrigin = fields.readLE16();
  header.yOrigin = fields.readLE16();
  header.width = fields.readLE16();
  header.height = fields.readLE16();
  header.pixelDepth = fields.readU8();
  header.descriptor = fields.readU8();
  return header;
}

// A Targa header has no signature of its own, so a file without the footer is judged by whether
// its values make sense together. An entry size of 15 bits fails here, though chooseKind takes it:
// such a file needs the footer.
bool isPlausible(const tTGAHeader& h) {
  const u8 type = h.imageType & ~kRunLength;
  const bool knownType = type >= kColorMapped && type <= kGrey;
  const bool knownEntries = h.colorMapEntrySize == 16 || h.colorMapEntrySize == 24 || h.colorMapEntrySize == 32 ||
                            (h.colorMapType == 0 && h.colorMapEntrySize == 0);
  return h.width && h.height && h.colorMapType <= 1 && knownType &&
         (h.pixelDepth == 8 || h.pixelDepth == 16 || h.pixelDepth == 24 || h.pixelDepth == 32) && knownEntries;
}

void widen555(u16 value, u8* rgb) {
  // Repeating the top bits in the low ones spreads 0 to 31 over the full 0 to 255: 31 gives 248 |
  // 7 = 255, where a plain shift would stop at 248.
  const auto widen = [](unsigned five) { return u8(five << 3 | five >> 2); };
  rgb[0] = widen(value >> 10 & 31);
  rgb[1] = widen(value >> 5 & 31);
  rgb[2] = widen(value & 31);
}

}  // namespace

bool isTGA(IDataStream* stream, tTGAHeader* header) {
  u64 size = 0;
  u8 bytes[kFooterBytes];
  if (!stream || comFailed(stream->getSize(&size)) || size <= kHeaderBytes) return false;
  // The size test comes first because the unsigned subtraction would wrap for a shorter stream.
  // The comparison takes in the zero byte, so it covers bytes 8 to 25, the rest of the footer.
  const bool signed_ = size > kFooterBytes && readAt(stream, size - kFooterBytes, bytes, kFooterBytes) &&
                       std::memcmp(bytes + 8, kFooterSignature, sizeof kFooterSignature) == 0;
  // This overwrites the footer in the shared buffer, so the signature has to be compared before.
  // `header` is filled in from here on even if the answer is false.
  if (!readAt(stream, 0, bytes, kHeaderBytes)) return false;
  *header = parseHeader(bytes);
  return signed_ || isPlausible(*header);
}

CTGAReader* CTGAReader::newReader() {
  CTGAReader* reader = new (std::nothrow) CTGAReader;
  if (!reader) uerNoError(kErrorOutOfMemory);
  return reader;
}

int CTGAReader::initialize(IAssetAccess* access) {
  // A stream that is no Targa file ends here without raising an error, unlike the refusals below.
  if (!access || comFailed(access->getDataStream(0, &m_stream)) || !isTGA(m_stream, &m_header)) return 0;
  // The footer lets a header in without isPlausible, so zero sizes are tested again. chooseKind
  // must run first, as storedRowBytes uses the pixel size it sets. The product is taken in 64
  // bits: 65535 x 65535 at 4 bytes is about 17 billion and is refused.
  if (!chooseKind() || !m_header.width || !m_header.height || storedRowBytes() * m_header.height > 0xFFFFFFFFu) {
    uerNoError(kErrorPixmapNotReady);
    return 0;
  }
  // These depths must agree with the 4, 1 or 3 bytes per pixel that writeRow puts out.
  const unsigned outputBits = m_kind == tPixelKind::kBgra32                                   ? 32
                              : m_kind == tPixelKind::kGrey8 || m_kind == tPixelKind::kGrey16 ? 8
                                                                                              : 24;
  describeImage(outputBits, m_header.width, m_header.height);
  return 1;
}

bool CTGAReader::chooseKind() {
  // Only the run-length flag and the two low type bits may be set. Type 0 or 8 passes this line
  // but matches no case below.
  if (m_header.imageType & ~u8(kRunLength | 3)) return false;
  const u8 type = m_header.imageType & 3;
  m_bytesPerPixel = m_header.pixelDepth / 8u;
  switch (m_header.pixelDepth) {
    case 8:
      if (type == kGrey) {
        m_kind = tPixelKind::kGrey8;
        return true;
      }
      m_kind = tPixelKind::kIndexed8;
      // A stored colour map must have entries this reader can convert.
      return type == kColorMapped &&
             (m_header.colorMapLength == 0 || m_header.colorMapEntrySize == 0 || m_header.colorMapEntrySize == 15 ||
              m_header.colorMapEntrySize == 16 || m_header.colorMapEntrySize == 24 || m_header.colorMapEntrySize == 32);
    case 16:
      m_kind = type == kGrey ? tPixelKind::kGrey16 : tPixelKind::kRgb555;
      return type == kGrey || type == kTrueColor;
    case 24:
    case 32:
      m_kind = m_header.pixelDepth == 24 ? tPixelKind::kBgr24 : tPixelKind::kBgra32;
      // A colour-mapped file of this depth holds colours already; decode steps over its map
      // without reading it.
      return type == kColorMapped || type == kTrueColor;
    default:
      return false;
  }
}

u64 CTGAReader::storedRowBytes() const { return u64(m_header.width) * m_bytesPerPixel; }

bool CTGAReader::decode() {
  assert(isDescribed());
  if (m_image) return true;
  u64 size = 0;
  // Entry bits are rounded up to whole bytes, so 15-bit entries take 2.
  const u64 mapBytes = u64(m_header.colorMapLength) * ((m_header.colorMapEntrySize + 7u) / 8u);
  const u64 mapOffset = kHeaderBytes + m_header.idLength, pixelOffset = mapOffset + mapBytes;
  // The order matters: pixelOffset must be known to lie within the stream before it is subtracted
  // from size, or the difference would wrap to a huge allowance.
  const bool decoded = !comFailed(m_stream->getSize(&size)) && pixelOffset <= size &&
                       (m_kind != tPixelKind::kIndexed8 || readColorMap(mapOffset, mapBytes)) &&
                       ((m_header.imageType & kRunLength) ? readRunLength(pixelOffset, size - pixelOffset)
                                                          : readRaw(pixelOffset, size - pixelOffset));
  if (!decoded) {
    // A buffer left half filled would pass the m_image test at the top of the next call as a
    // finished image.
    m_image.reset();
    uerNoError(kErrorPixmapNotReady);
  }
  return decoded;
}

bool CTGAReader::readColorMap(u64 offset, u64 size) {
  // Pixel values index the whole map; the file stores its entries from the
  // first index on.
  std::unique_ptr<u8[]> entries(new (std::nothrow) u8[size_t(size) + 1]);
  if (!entries) return uerNoError(kErrorOutOfMemory);
  if (size && !readAt(m_stream, offset, entries.get(), size)) return false;
  const unsigned entryBytes = (m_header.colorMapEntrySize + 7u) / 8u;
  // All 256 values get a colour, so writeRow can look up any stored byte without a range check.
  for (unsigned value = 0; value < 256; ++value) {
    u8* rgb = m_palette + 3 * value;
    // This wraps for values below the first index, which is why they are tested separately. With
    // first index 5 and length 2, value 6 is entry 1, and values 4 and 7 come out black.
    const unsigned entry = value - m_header.colorMapFirst;
    if (size == 0) {
      rgb[0] = rgb[1] = rgb[2] = u8(value);
    } else if (value < m_header.colorMapFirst || entry >= m_header.colorMapLength) {
      rgb[0] = rgb[1] = rgb[2] = 0;
    } else if (const u8* stored = entries.get() + entry * entryBytes; entryBytes == 2) {
      widen555(ummReadLE16(stored), rgb);
    } else {
      // Entries here have 3 or 4 bytes, blue first; a fourth byte is ignored.
      rgb[0] = stored[2];
      rgb[1] = stored[1];
      rgb[2] = stored[0];
    }
  }
  return true;
}

bool CTGAReader::readRaw(u64 offset, u64 available) {
  const u64 bytes = storedRowBytes() * m_header.height;
  if (bytes > available) return false;
  m_image.reset(new (std::nothrow) u8[size_t(bytes)]);
  if (!m_image) return uerNoError(kErrorOutOfMemory);
  return readAt(m_stream, offset, m_image.get(), bytes);
}

bool CTGAReader::readRunLength(u64 offset, u64 available) {
  // A row takes at least one packet per 128 pixels and at most a packet per
  // pixel: data that cannot hold the rows fail before anything is sized,
  // and no more than the rows can use is read.
  const u64 width = m_header.width, height = m_header.height, packet = 1 + m_bytesPerPixel;
  // For 300 grey pixels a row needs at least 3 packets of 2 bytes, so 6 bytes per row must be
  // there.
  if (available < height * ((width + kLongestPacket - 1) / kLongestPacket) * packet) return false;
  const u64 encodedBytes = std::min(available, height * width * packet);
  std::unique_ptr<u8[]> encoded(new (std::nothrow) u8[size_t(encodedBytes)]);
  m_image.reset(new (std::nothrow) u8[size_t(storedRowBytes() * height)]);
  if (!encoded || !m_image) return uerNoError(kErrorOutOfMemory);
  if (!readAt(m_stream, offset, encoded.get(), encodedBytes)) return false;
  CByteReader packets(encoded.get(), encodedBytes);
  const unsigned pixelBytes = m_bytesPerPixel;
  u8* out = m_image.get();
  // A packet never runs on into the next row: its count is cut at the
  // row's end, and the row after starts with a packet of its own.
  for (u64 row = 0; row < height && packets.ok(); ++row) {
    for (u64 left = width; left > 0 && packets.ok();) {
      const u8 head = packets.readU8();
      // The low seven bits hold the count less one: 0x83 means 4 pixels, cut to 2 when only 2 are
      // left in the row. The cut also keeps `out` within m_image.
      const unsigned count = unsigned(std::min<u64>((head & 0x7Fu) + 1, left));
      if (head & 0x80) {
        const u8* pixel = packets.readBytes(pixelBytes);
        for (unsigned i = 0; pixel && i < count; ++i, out += pixelBytes) std::memcpy(out, pixel, pixelBytes);
      } else {
        // Bytes of a raw packet beyond the cut are not skipped; the next one is read as the head
        // of the next row's first packet.
        packets.copyBytes(out, u64(count) * pixelBytes);
        out += u64(count) * pixelBytes;
      }
      left -= count;
    }
  }
  // Running out of data anywhere stops both loops and fails the whole image, so a partly filled
  // one is not delivered.
  return packets.ok();
}

tResultCode CTGAReader::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  if (!decode()) return kcomFailure;
  unsigned bits = 0, width = 0, height = 0;
  getInfo(&bits, &width, &height);
  const u64 outRowBytes = pixmapRowBytes(right - left, bits);
  const bool bottomUp = !(m_header.descriptor & kTopToBottom);
  for (unsigned y = top; y < bottom; ++y, out += outRowBytes) {
    // In a bottom-up file of 3 rows, output row 0 is stored row 2.
    const u64 stored = bottomUp ? height - 1 - y : y;
    writeRow(m_image.get() + stored * storedRowBytes(), left, right, out);
  }
  return kcomSuccess;
}

void CTGAReader::writeRow(const u8* stored, unsigned left, unsigned right, u8* out) const {
  const bool mirrored = m_header.descriptor & kRightToLeft;
  const int64 step = mirrored ? -1 : 1;
  // Mirrored, column 0 of a 4-pixel row is stored pixel 3. The index is signed because stepping
  // down from pixel 0 leaves it at -1 when the loop ends.
  int64 x = mirrored ? int64(m_header.width) - 1 - left : left;
  const unsigned count = right - left;
  switch (m_kind) {
    case tPixelKind::kGrey8:
      for (unsigned i = 0; i < count; ++i, x += step) *out++ = u8(~stored[x]);
      break;
    case tPixelKind::kGrey16:
      // The index is doubled to pick the grey byte and pass over the alpha after it.
      for (unsigned i = 0; i < count; ++i, x += step) *out++ = u8(~stored[2 * x]);
      break;
    case tPixelKind::kIndexed8:
      for (unsigned i = 0; i < count; ++i, x += step, out += 3) std::memcpy(out, m_palette + 3 * stored[x], 3);
      break;
    case tPixelKind::kRgb555:
      for (unsigned i = 0; i < count; ++i, x += step, out += 3) widen555(ummReadLE16(stored + 2 * x), out);
      break;
    case tPixelKind::kBgr24:
      for (unsigned i = 0; i < count; ++i, x += step, out += 3) {
        const u8* p = stored + 3 * x;
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
      break;
    case tPixelKind::kBgra32:
      for (unsigned i = 0; i < count; ++i, x += step, out += 4) {
        const u8* p = stored + 4 * x;
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        out[3] = p[3];
      }
      break;
  }
}
