// The DirectDraw Surface reader (DDSReader.h). The header, the extension
// header, the blocks and the stored rows are read through the bounded
// reader (CByteReader.h); sizes from the header are computed in 64 bits
// and checked against the stream before they size anything.

#include "DDSReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "uerErrors.h"

namespace {

// Turns a texture stream into 8-bit pixels in two stages. initialize parses the header and fixes
// the format and output depth; prepare, run when pixels are first needed, picks the layout and
// sets up m_pixels. Block-compressed images are decoded whole into that buffer and readPixels
// copies from it, while the other layouts use it as a one-row buffer that readPixels refills and
// passes to convertRow. chooseOutputBits, layout, prepare and convertRow all interpret the same
// m_format, so a change to how one treats a format has to be matched in the others.
constexpr int kErrorOutOfMemory = 1000;
constexpr u64 kHeaderEnd = 128, kExtensionBytes = 20;
// Upper limit of a decoded block-compressed image; decodeBlocks divides it by 4 to get a limit in
// pixels.
constexpr u32 kLargestImageBytes = 0xFFFFFFFFu;

enum : u32 {
  kAlphaPixels = 0x1,
  kAlphaOnly = 0x2,
  kFourCC = 0x4,
  kRGB = 0x40,
  kYUV = 0x200,
  kLuminance = 0x20000,
};

// Packs four characters with the first in the lowest byte, as readLE32 delivers them from the
// file. Each character goes through u8 first, so that a negative char cannot spread sign bits over
// the others.
constexpr u32 fourCC(const char (&code)[5]) {
  return u32(u8(code[0])) | u32(u8(code[1])) << 8 | u32(u8(code[2])) << 16 | u32(u8(code[3])) << 24;
}

constexpr u32 kDX10 = fourCC("DX10"), kYUY2 = fourCC("YUY2"), kUYVY = fourCC("UYVY"), kRGBG = fourCC("RGBG"),
              kGRGB = fourCC("GRGB");

// The kind of a DXT code: 1 to 5, or 0.
unsigned dxtKind(u32 code) {
  for (unsigned kind = 1; kind <= 5; ++kind) {
    // The digit is the last character and so the top byte: adding 1 << 24 to "DXT0" gives "DXT1".
    if (code == fourCC("DXT0") + (u32(kind) << 24)) return kind;
  }
  return 0;
}

// Positions the stream before every read, so callers need not care where an earlier read left it.
bool readAt(IDataStream* stream, u64 offset, void* out, u64 count) {
  return !comFailed(stream->setPos(offset)) && !comFailed(stream->read(out, count));
}

u8 clampToByte(double value) {
  // NaN fails both comparisons and comes out 0.
  if (!(value > 0.0)) return 0;
  // The range is tested before the cast, because converting a double outside the range of u8 is
  // undefined. Fractions are cut off, not rounded: 199.9 gives 199.
  return value >= 255.0 ? 255 : u8(value);
}

u8 floatByte(float f) { return clampToByte(255.0 * f); }

// Rebuilds a 16-bit float as a 32-bit one by moving its bit fields; no value is lost, as single
// precision is wider in both exponent and mantissa.
float halfToFloat(u16 half) {
  const u32 sign = u32(half >> 15) << 31;
  u32 exponent = half >> 10 & 0x1F, mantissa = half & 0x3FF;
  // Infinity and NaN keep their kind: the exponent becomes all ones and the mantissa is carried
  // over. floatByte later turns positive infinity into 255 and NaN into 0.
  if (exponent == 0x1F) return std::bit_cast<float>(sign | 0x7F800000u | mantissa << 13);
  if (exponent == 0) {
    if (mantissa == 0) return std::bit_cast<float>(sign);
    // A subnormal: normalised into single precision.
    exponent = 1;
    while (!(mantissa & 0x400)) mantissa <<= 1, --exponent;
    // Drops the leading 1, which single precision implies. The exponent may have wrapped below
    // zero by now, but adding 112 brings it back: mantissa 1 takes 10 shifts, the exponent goes
    // from 1 to -9, and the stored exponent is 103, which is 2^-24.
    mantissa &= 0x3FF;
  }
  // 112 is the difference of the exponent biases, 127 - 15. For 0x3C00 the exponent 15 becomes
  // 127, which is 1.0.
  return std::bit_cast<float>(sign | (exponent + 112) << 23 | mantissa << 13);
}

// Full-range conversion with u and v centred on 128: u = v = 128 gives the grey y, y, y. Strong
// colours leave the byte range and rely on the clamp: y = 200 and v = 228 make red 340.2, stored
// as 255.
void yuvToRgb(int y, int u, int v, u8* rgb) {
  rgb[0] = clampToByte(y + 1.402 * (v - 128));
  rgb[1] = clampToByte(y - 0.34414 * (u - 128) - 0.71414 * (v - 128));
  rgb[2] = clampToByte(y + 1.772 * (u - 128));
}

// A mask's channel of a stored pixel, widened to 8 bits.
struct tMaskChannel {
  u32 mask = 0;
  unsigned shift = 0, bits = 0;

  // Derives shift and width from the run of ones at the mask's lowest set bit: 0x07E0 gives shift
  // 5 and 6 bits. An empty mask returns early with 0 bits, which also avoids shifting by 32.
  explicit tMaskChannel(u32 m) : mask(m) {
    if (!m) return;
    shift = unsigned(std::countr_zero(m));
    bits = unsigned(std::countr_one(m >> shift));
  }
  u8 value(u32 pixel) const {
    const u32 c = (pixel & mask) >> shift;
    // A channel without a mask reads as full, so a format with no blue mask has blue 255 and one
    // with no alpha mask is opaque.
    if (bits == 0) return 255;
    if (bits == 1) return c ? 255 : 0;
    if (bits == 2) return u8(c * 0x55);
    if (bits == 3) return u8(c << 5 | c << 2 | c >> 1);
    // Repeats the top bits in the free low bits, so that the largest value reaches 255 and zero
    // stays 0. With 5 bits, 16 gives 128 | 4 = 132 and 31 gives 255. The narrower widths above
    // need their own patterns, as 2 * bits - 8 would be negative.
    if (bits <= 7) return u8(c << (8 - bits) | c >> (2 * bits - 8));
    // Wider channels keep their top 8 bits: of 10 bits, 1023 >> 2 is 255.
    return u8(c >> (bits - 8));
  }
};

// Widens 5 and 6 bits to 8 by repeating the top bits, so 31 and 63 both become 255. Alpha starts
// opaque; decodeColourBlock changes it where needed.
void expand565(u16 c, u8* rgba) {
  const unsigned r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
  rgba[0] = u8(r << 3 | r >> 2);
  rgba[1] = u8(g << 2 | g >> 4);
  rgba[2] = u8(b << 3 | b >> 2);
  rgba[3] = 255;
}

// The alpha of each of the 16 pixels of a block of kind 2 to 5.
void decodeAlphaBlock(unsigned kind, const u8* block, u8* alpha) {
  if (kind <= 3) {
    // Kinds 2 and 3 store 4 bits a pixel, the low half of each byte first. Multiplying by 17 maps
    // 0-15 onto 0-255 exactly.
    for (unsigned p = 0; p < 16; ++p) alpha[p] = u8((block[p / 2] >> (4 * (p & 1)) & 15) * 17);
    return;
  }
  const unsigned a0 = block[0], a1 = block[1];
  u8 table[8] = {u8(a0), u8(a1)};
  // The order of the two end values selects the table. With a0 greater, six values are
  // interpolated: 200 and 60 give (6 * 200 + 60) / 7 = 180 as the first. Otherwise four are, and
  // the last two entries are fixed at 0 and 255.
  if (a0 > a1) {
    for (unsigned i = 1; i <= 6; ++i) table[1 + i] = u8(((7 - i) * a0 + i * a1) / 7);
  } else {
    for (unsigned i = 1; i <= 4; ++i) table[1 + i] = u8(((5 - i) * a0 + i * a1) / 5);
    table[6] = 0;
    table[7] = 255;
  }
  u64 indices = 0;
  // The 16 indices of 3 bits fill 48 bits and cross byte boundaries, so the six bytes are joined
  // into one integer, lowest byte first, before they are taken apart.
  for (unsigned i = 0; i < 6; ++i) indices |= u64(block[2 + i]) << (8 * i);
  for (unsigned p = 0; p < 16; ++p) alpha[p] = table[indices >> (3 * p) & 7];
}

// The pixels of a block of kind 1 to 5 into `out` (rows `rowBytes`
// apart), `width` x `height` of its 4 x 4 (less at the image's edges),
// from its colour block and, for kinds 2 to 5, the alpha of each pixel.
void decodeColourBlock(unsigned kind, const u8* block, const u8* alpha, u8* out, u64 rowBytes, unsigned width,
                       unsigned height) {
  const u16 c0 = ummReadLE16(block), c1 = ummReadLE16(block + 2);
  u8 colours[4][4];
  expand565(c0, colours[0]);
  expand565(c1, colours[1]);
  // Only kind 1 lets the order of the end colours choose the mode; the other kinds carry their own
  // alpha and are always read with four colours. For red 0xF800 and blue 0x001F in kind 1, entries
  // 2 and 3 are (170, 0, 85) and (85, 0, 170); with the two swapped they are (127, 0, 127) and
  // transparent black.
  const bool fourColours = kind > 1 || c0 > c1;
  for (unsigned c = 0; c < 3; ++c) {
    const unsigned a = colours[0][c], b = colours[1][c];
    colours[2][c] = u8(fourColours ? (2 * a + b) / 3 : (a + b) / 2);
    colours[3][c] = u8(fourColours ? (a + 2 * b) / 3 : 0);
  }
  colours[2][3] = 255;
  colours[3][3] = fourColours ? 255 : 0;
  const bool premultiplied = kind == 2 || kind == 4;
  for (unsigned y = 0; y < height; ++y, out += rowBytes) {
    // One byte holds the four 2-bit indices of a row, the leftmost pixel in the lowest bits.
    const unsigned indices = block[4 + y];
    for (unsigned x = 0; x < width; ++x) {
      u8* pixel = out + 4 * x;
      std::memcpy(pixel, colours[indices >> (2 * x) & 3], 4);
      if (kind == 1) continue;
      const unsigned a = alpha[4 * y + x];
      pixel[3] = u8(a);
      // Kinds 2 and 4 hold colours already multiplied by alpha, which is divided out here: 100 at
      // alpha 128 becomes 199. Alpha 0 is left alone to avoid dividing by zero, and the minimum
      // catches a colour larger than its alpha.
      if (premultiplied && a) {
        for (unsigned c = 0; c < 3; ++c) pixel[c] = u8(std::min(255u, pixel[c] * 255u / a));
      }
    }
  }
}

}  // namespace

bool isDDSImage(IDataStream* stream) {
  u64 size = 0;
  u8 magic[4];
  return stream && !comFailed(stream->getSize(&size)) && size > 4 && readAt(stream, 0, magic, 4) &&
         std::memcmp(magic, "DDS ", 4) == 0;
}

CDDSReader* CDDSReader::newReader() {
  CDDSReader* reader = new (std::nothrow) CDDSReader;
  if (!reader) uerNoError(kErrorOutOfMemory);
  return reader;
}

// Reads the header and fixes size, format and output depth, but touches no pixels. An unsupported
// pixel format still returns 1, so that the caller can record the image's size and colour mode; it
// is getPixmap that refuses it.
int CDDSReader::initialize(IAssetAccess* access) {
  u8 header[kHeaderEnd];
  if (!access || comFailed(access->getDataStream(0, &m_stream)) || comFailed(m_stream->getSize(&m_size)) ||
      m_size <= kHeaderEnd || !readAt(m_stream, 0, header, kHeaderEnd) || std::memcmp(header, "DDS ", 4) != 0) {
    return 0;
  }
  // Starts after the 4-byte signature, so positions in this reader are 4 less than in the file: 72
  // is file offset 76.
  CByteReader fields(header + 4, kHeaderEnd - 4);
  const u32 size = fields.readLE32();
  fields.skip(4);
  m_height = fields.readLE32();
  m_width = fields.readLE32();
  fields.seek(72);
  const u32 formatSize = fields.readLE32();
  m_format.flags = fields.readLE32();
  m_format.fourCC = fields.readLE32();
  m_format.bitCount = fields.readLE32();
  for (u32& mask : m_format.masks) mask = fields.readLE32();
  // The reads above are checked together here, before any of the values is used.
  if (!fields.ok() || size != 124 || formatSize != 32 || !m_width || !m_height) return 0;
  m_dataOffset = kHeaderEnd;
  if ((m_format.flags & kFourCC) && m_format.fourCC == kDX10) {
    u8 extension[kExtensionBytes];
    if (m_size < kHeaderEnd + kExtensionBytes || !readAt(m_stream, kHeaderEnd, extension, kExtensionBytes)) return 0;
    // The result is not needed: an unmapped number leaves "DX10" in m_format, for which layout
    // gives kNone.
    mapExtension(ummReadLE32(extension));
    m_dataOffset += kExtensionBytes;
  }
  // Has to follow mapExtension, which may have replaced the flags that the output depth depends
  // on.
  m_outputBits = chooseOutputBits();
  describeImage(m_outputBits, m_width, m_height);
  return 1;
}

// Rewrites m_format in terms of the older header, so that the rest of the reader knows one kind of
// description. Formats with a code keep the kFourCC flag that led here; those described by masks
// have all their fields replaced, which clears that flag.
bool CDDSReader::mapExtension(u32 format) {
  struct tCode {
    u32 format, code;
  };
  static const tCode kCodes[] = {{2, 116},
                                 {10, 113},
                                 {11, 36},
                                 {16, 115},
                                 {34, 112},
                                 {41, 114},
                                 {54, 111},
                                 {68, kRGBG},
                                 {69, kGRGB},
                                 {71, fourCC("DXT1")},
                                 {74, fourCC("DXT3")},
                                 {77, fourCC("DXT5")}};
  struct tMasks {
    u32 format, flags, bitCount, masks[4];
  };
  static const tMasks kMasks[] = {
      {24, kRGB | kAlphaPixels, 32, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}},
      {28, kRGB | kAlphaPixels, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
      {35, kRGB, 32, {0xFFFF, 0xFFFF0000, 0, 0}},
      {65, kAlphaOnly, 8, {0, 0, 0, 0xFF}},
      {85, kRGB, 16, {0xF800, 0x07E0, 0x001F, 0}},
      {86, kRGB | kAlphaPixels, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}},
  };
  for (const tCode& c : kCodes) {
    if (c.format != format) continue;
    m_format.fourCC = c.code;
    return true;
  }
  for (const tMasks& m : kMasks) {
    if (m.format != format) continue;
    m_format.flags = m.flags;
    m_format.fourCC = 0;
    m_format.bitCount = m.bitCount;
    std::copy(std::begin(m.masks), std::end(m.masks), m_format.masks);
    return true;
  }
  // Any other number keeps "DX10", which no decoder serves.
  return false;
}

// Gives the bytes per pixel that convertRow and decodeBlocks write, so its cases must match
// theirs. The order matters: a code outranks all other flags, and luminance outranks RGB.
unsigned CDDSReader::chooseOutputBits() const {
  const u32 flags = m_format.flags;
  const bool alpha = flags & (kAlphaPixels | kAlphaOnly);
  if (flags & kFourCC) {
    const u32 code = m_format.fourCC;
    return dxtKind(code) || code == 36 || code == 113 || code == 116 ? 32 : 24;
  }
  if (flags == kAlphaOnly) return 16;
  if (flags & kLuminance) return alpha ? 16 : 8;
  return alpha ? 32 : 24;
}

int CDDSReader::colorMode() const { return m_outputBits <= 16 ? 1 : 2; }

CDDSReader::tLayout CDDSReader::layout() const {
  if (m_format.flags & kFourCC) {
    const u32 code = m_format.fourCC;
    if (dxtKind(code)) return tLayout::kBlocks;
    switch (code) {
      case 36:
        return tLayout::kWide16;
      case 111:
      case 112:
      case 113:
        return tLayout::kHalf;
      case 114:
      case 115:
      case 116:
        return tLayout::kFloat;
      case 117:
        return tLayout::kSignedPairs;
      default:
        break;
    }
    if (code == kYUY2 || code == kUYVY) return tLayout::kPairedYuv;
    if (code == kRGBG || code == kGRGB) return tLayout::kPairedRgb;
    return tLayout::kNone;
  }
  const bool known = (m_format.flags & (kRGB | kYUV | kLuminance)) || m_format.flags == kAlphaOnly;
  const u32 bits = m_format.bitCount;
  // Masks are applied to pixels of 1 to 4 whole bytes, gathered in a u32 by convertRow.
  return known && bits >= 8 && bits <= 32 && bits % 8 == 0 ? tLayout::kMasks : tLayout::kNone;
}

// The preparation is done once; after a success m_supported skips it. A failure is not remembered,
// so a later call tries again.
tResultCode CDDSReader::getPixmap(IPixmap** out) {
  *out = nullptr;
  if (!m_supported && !prepare()) return kcomNoInterface;
  return ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
}

bool CDDSReader::endsBeforeItsPixels() {
  if (!isDescribed() || layout() == tLayout::kNone) return false;
  // Answered from the sizes alone, so that a large image is not decoded just for this question.
  if (layout() == tLayout::kBlocks) return !holdsAllBlocks();
  prepare();
  // m_supported is tested first: it implies that prepare has set a stored row size, without which
  // rowsInStream would divide by zero.
  return !m_supported || m_height > rowsInStream();
}

u64 CDDSReader::blockSize() const { return dxtKind(m_format.fourCC) == 1 ? 8 : 16; }

bool CDDSReader::holdsAllBlocks() const {
  // Up to 2^60 blocks: compared by division, so that nothing overflows.
  const u64 columns = (u64(m_width) + 3) / 4, rows = (u64(m_height) + 3) / 4;
  // The subtraction cannot wrap, as initialize made sure that the stream reaches m_dataOffset. A
  // 10 x 6 image has 3 x 2 blocks and needs 48 bytes in kind 1, 96 in the others.
  return columns * rows <= (m_size - m_dataOffset) / blockSize();
}

u64 CDDSReader::rowsInStream() const { return (m_size - m_dataOffset) / m_storedRowBytes; }

// Sets m_layout, m_channels and the stored row size, on which readPixels and convertRow depend,
// and becomes true only with m_pixels allocated.
bool CDDSReader::prepare() {
  if (!isDescribed()) return false;
  m_layout = layout();
  const u64 width = m_width;
  const u32 code = m_format.fourCC;
  m_channels = code == 111 || code == 114 ? 1 : code == 112 || code == 115 ? 2 : 4;
  switch (m_layout) {
    case tLayout::kNone:
      return false;
    case tLayout::kBlocks:
      return m_supported = decodeBlocks(dxtKind(code));
    case tLayout::kWide16:
      m_storedRowBytes = 8 * width;
      break;
    case tLayout::kHalf:
      m_storedRowBytes = 2 * m_channels * width;
      break;
    case tLayout::kFloat:
      m_storedRowBytes = 4 * m_channels * width;
      break;
    case tLayout::kSignedPairs:
      m_storedRowBytes = 2 * width;
      break;
    case tLayout::kPairedYuv:
    case tLayout::kPairedRgb:
      // Pixels come in pairs of 4 bytes: an odd last pixel has a pair too.
      m_storedRowBytes = 4 * ((width + 1) / 2);
      break;
    case tLayout::kMasks:
      m_storedRowBytes = m_format.bitCount / 8 * width;
      break;
  }
  // A row that the stream cannot hold sizes no buffer.
  if (rowsInStream() == 0) return false;
  m_pixels.reset(new (std::nothrow) u8[size_t(m_storedRowBytes)]);
  if (!m_pixels) return uerNoError(kErrorOutOfMemory);
  return m_supported = true;
}

bool CDDSReader::decodeBlocks(unsigned kind) {
  const u64 columns = (u64(m_width) + 3) / 4, rows = (u64(m_height) + 3) / 4;
  // The block check comes first and bounds dataBytes by the stream's size. The second limits the
  // output to 0x3FFFFFFF pixels: 32768 x 32768 is one too many.
  if (!holdsAllBlocks() || u64(m_width) * m_height > kLargestImageBytes / 4) return false;
  const u64 dataBytes = columns * rows * blockSize(), imageBytes = 4 * u64(m_width) * m_height;
  std::unique_ptr<u8[]> blocks(new (std::nothrow) u8[size_t(dataBytes)]);
  m_pixels.reset(new (std::nothrow) u8[size_t(imageBytes)]);
  if (!blocks || !m_pixels) {
    m_pixels.reset();
    return uerNoError(kErrorOutOfMemory);
  }
  if (!readAt(m_stream, m_dataOffset, blocks.get(), dataBytes)) {
    m_pixels.reset();
    return false;
  }
  CByteReader in(blocks.get(), dataBytes);
  const u64 rowBytes = 4 * u64(m_width);
  u8 alpha[16] = {};
  for (u64 by = 0; by < rows; ++by) {
    const unsigned height = unsigned(std::min<u64>(4, m_height - 4 * by));
    u8* out = m_pixels.get() + 4 * by * rowBytes;
    for (u64 bx = 0; bx < columns; ++bx, out += 16) {
      // The alpha half, where there is one, precedes the colour half, so the order of these two
      // reads is fixed.
      if (kind > 1) decodeAlphaBlock(kind, in.readBytes(8), alpha);
      // Edge blocks are decoded as far as the image reaches.
      const unsigned width = unsigned(std::min<u64>(4, m_width - 4 * bx));
      decodeColourBlock(kind, in.readBytes(8), alpha, out, rowBytes, width, height);
    }
  }
  return true;
}

// Writes the rows top to bottom - 1, columns left to right - 1, at the output depth. When a stored
// row is missing or unreadable the call fails, with the rows before it already written to `out`.
tResultCode CDDSReader::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  if (!m_supported && !prepare()) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  const u64 outRowBytes = pixmapRowBytes(right - left, m_outputBits);
  for (unsigned y = top; y < bottom; ++y, out += outRowBytes) {
    if (m_layout == tLayout::kBlocks) {
      std::memcpy(out, m_pixels.get() + 4 * (u64(y) * m_width + left), size_t(outRowBytes));
      continue;
    }
    if (y >= rowsInStream() ||
        !readAt(m_stream, m_dataOffset + y * m_storedRowBytes, m_pixels.get(), m_storedRowBytes)) {
      uerNoError(kErrorPixmapNotReady);
      return kcomFailure;
    }
    convertRow(m_pixels.get(), left, right, out);
  }
  return kcomSuccess;
}

void CDDSReader::convertRow(const u8* stored, unsigned left, unsigned right, u8* out) const {
  const unsigned outBytes = m_outputBits / 8;
  CByteReader row(stored, m_storedRowBytes);
  switch (m_layout) {
    case tLayout::kWide16:
    case tLayout::kHalf:
    case tLayout::kFloat: {
      const unsigned sampleBytes = m_layout == tLayout::kFloat ? 4 : 2;
      row.seek(u64(left) * m_channels * sampleBytes);
      for (unsigned x = left; x < right; ++x, out += outBytes) {
        // Channels that the format lacks stay 255: a single-channel float of 0.5 comes out as 127,
        // 255, 255. The copy below then takes 3 or 4 of these bytes.
        u8 rgba[4] = {255, 255, 255, 255};
        for (unsigned c = 0; c < m_channels; ++c) {
          if (m_layout == tLayout::kWide16) {
            rgba[c] = u8(row.readLE16() >> 8);
          } else if (m_layout == tLayout::kHalf) {
            rgba[c] = floatByte(halfToFloat(row.readLE16()));
          } else {
            rgba[c] = floatByte(std::bit_cast<float>(row.readLE32()));
          }
        }
        std::memcpy(out, rgba, outBytes);
      }
      return;
    }
    case tLayout::kSignedPairs:
      row.seek(2 * u64(left));
      for (unsigned x = left; x < right; ++x, out += 3) {
        // Moves a signed byte to 0-255 by adding 128 and letting the cast wrap: -128 (stored 0x80)
        // gives 0, 0 gives 128, 127 gives 255.
        out[0] = u8(row.readU8() + 128);
        out[1] = u8(row.readU8() + 128);
        out[2] = 255;
      }
      return;
    case tLayout::kPairedYuv:
    case tLayout::kPairedRgb: {
      const u32 code = m_format.fourCC;
      for (unsigned x = left; x < right; ++x, out += 3) {
        // Seeks for every pixel, because both pixels of a pair need the same 4 bytes and `left`
        // may be odd: pixels 6 and 7 both read from byte 12.
        row.seek(4 * u64(x / 2));
        const u8* pair = row.readBytes(4);
        const bool second = x & 1;
        if (code == kYUY2) {
          yuvToRgb(pair[second ? 2 : 0], pair[1], pair[3], out);
        } else if (code == kUYVY) {
          yuvToRgb(pair[second ? 3 : 1], pair[0], pair[2], out);
        } else {
          // GRGB: R, G0, B, G1; RGBG: G0, R, G1, B.
          const bool grgb = code == kGRGB;
          out[0] = pair[grgb ? 0 : 1];
          out[1] = grgb ? pair[second ? 3 : 1] : pair[second ? 2 : 0];
          out[2] = pair[grgb ? 2 : 3];
        }
      }
      return;
    }
    case tLayout::kMasks: {
      const unsigned pixelBytes = m_format.bitCount / 8;
      const u32 flags = m_format.flags;
      const bool alpha = flags & (kAlphaPixels | kAlphaOnly);
      const tMaskChannel red(m_format.masks[0]), green(m_format.masks[1]), blue(m_format.masks[2]),
          alphaChannel(m_format.masks[3]);
      row.seek(u64(left) * pixelBytes);
      for (unsigned x = left; x < right; ++x, out += outBytes) {
        const u8* bytes = row.readBytes(pixelBytes);
        u32 pixel = 0;
        // Assembles the pixel lowest byte first, the order in which the header's masks count bits,
        // for any size from 1 to 4 bytes.
        for (unsigned i = 0; i < pixelBytes; ++i) pixel |= u32(bytes[i]) << (8 * i);
        // These branches follow the order of chooseOutputBits, so that no more bytes are written
        // than outBytes. Grey is stored inverted, so luminance 255 becomes 0.
        if (flags == kAlphaOnly) {
          out[0] = 255;
          out[1] = alphaChannel.value(pixel);
        } else if (flags & kLuminance) {
          out[0] = u8(255 - red.value(pixel));
          if (alpha) out[1] = alphaChannel.value(pixel);
        } else {
          const u8 r = red.value(pixel), g = green.value(pixel), b = blue.value(pixel);
          if (flags & kYUV) {
            yuvToRgb(r, g, b, out);
          } else {
            out[0] = r, out[1] = g, out[2] = b;
          }
          if (alpha) out[3] = alphaChannel.value(pixel);
        }
      }
      return;
    }
    case tLayout::kBlocks:
    case tLayout::kNone:
      return;
  }
}
