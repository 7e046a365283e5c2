// The GIF writer (GIFWriter.h) over the colour tables and LZW codec of the
// GIF filter (GifCodec.h).

#include "GIFWriter.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "IDataStream.h"
#include "IPixmap.h"
#include "PixmapAccess.h"
#include "WriterOutput.h"
#include "uerErrors.h"

namespace {

// Codes one pixmap as a single-image GIF in up to two passes over its rows. For pixels of 16 bits
// and more, the first pass gathers all pixels composited over white and derives the colour table;
// 1- and 8-bit pixmaps need no such pass. In the second pass the LZW codec pulls rows of indices
// through one callback and hands coded bytes to the stream through the other. The calls must run
// as init, buildColorTable, writeFile, because each uses what the one before left in the object.
// Both passes share the row buffer m_row.
constexpr unsigned kLargestSide = 65535;

// A sample of `coverage` (alpha) over white.
u8 overWhite(unsigned value, unsigned coverage) { return u8((value * coverage + 255 * (255 - coverage) + 127) / 255); }

// The table bit count b of an exact table of `colors` colours without
// alpha: the smallest from 1 to 8 with colors - 1 below 2^b.
unsigned bitsForColors(u32 colors) {
  // Five colours give 3, as 4 is not below 2 or 4 but is below 8; 256 colours stop at 8.
  unsigned bits = 1;
  while (bits < 8 && colors - 1 >= (1u << bits)) ++bits;
  return bits;
}

}  // namespace

int CEncodeGIFRefCon::init(IPixmap* pixmap, IDataStream* stream) {
  unsigned bits = 0;
  tICCColorSpace colorSpace = 0;
  if (!getPixmapInfo(pixmap, 0, &bits, &m_width, &m_height, &colorSpace)) return writerFailed("pixmap without info");
  m_bits = deliveredBitsPerPixel(bits, colorSpace);
  // The screen and image descriptors store each side in 16 bits.
  if (m_width == 0 || m_height == 0 || m_width > kLargestSide || m_height > kLargestSide) {
    return writerFailed("GIF sides are 1 to 65535 pixels");
  }
  if (m_bits != 1 && m_bits != 8 && m_bits != 16 && m_bits != 24 && m_bits != 32) {
    return writerFailed("GIF takes no pixmap of this depth");
  }
  m_rowBytes = pixmapRowBytes(m_width, m_bits);
  m_row.reset(new (std::nothrow) u8[m_rowBytes]);
  if (!m_row) return uerNoError(1000);
  // Kept as plain pointers, so both objects must outlive this one.
  m_pixmap = pixmap;
  m_stream = stream;
  return 1;
}

void CEncodeGIFRefCon::compositedColor(unsigned x, u8* rgb) const {
  // Holds for 16, 24 and 32 bits only; at 1 bit m_bits / 8 would be 0.
  const u8* pixel = m_row.get() + u64(x) * (m_bits / 8);
  switch (m_bits) {
    case 16:  // ink amount and alpha
      // Ink runs opposite to light, hence 255 minus the sample: full ink at alpha 128 gives (0 +
      // 255 * 127 + 127) / 255 = 127.
      rgb[0] = rgb[1] = rgb[2] = overWhite(255 - pixel[0], pixel[1]);
      return;
    case 32:
      for (int i = 0; i < 3; ++i) rgb[i] = overWhite(pixel[i], pixel[3]);
      return;
    default:
      std::memcpy(rgb, pixel, 3);
  }
}

int CEncodeGIFRefCon::buildColorTable() {
  if (m_bits == 1) {
    // Entry 0 keeps its initial black, so a clear bit is black and a set bit white.
    m_table[1] = {255, 255, 255};
    m_tableBits = 1;
    m_tableColors = 2;
    return 1;
  }
  if (m_bits == 8) {
    for (unsigned i = 0; i < 256; ++i) m_table[i] = {u8(i), u8(i), u8(i)};
    m_tableColors = 256;
    return 1;
  }
  // Multiplied in 64 bits so the product cannot wrap before the test: 40000 x 40000 pixels need
  // 4.8 billion bytes and are refused, as the table builders take a 32-bit size.
  const u64 size = u64(m_width) * m_height * 3;
  if (size > 0xFFFFFFFFu) return writerFailed("image too large for a GIF colour table");
  const std::unique_ptr<u8[]> rgb(new (std::nothrow) u8[size]);
  if (!rgb) return uerNoError(1000);
  u8* out = rgb.get();
  for (unsigned y = 0; y < m_height; ++y) {
    if (!getPixmapPixelsInRect(m_pixmap, 0, y, m_width, y + 1, unsigned(m_rowBytes), m_row.get())) {
      return writerFailed("pixmap read failed");
    }
    // Fully transparent pixels come out white here and so count among the colours of the table.
    for (unsigned x = 0; x < m_width; ++x, out += 3) compositedColor(x, out);
  }
  return buildFromPixels(rgb.get(), u32(size));
}

// With alpha, index 255 stays for transparent pixels alone, so the opaque
// colours get at most 255 entries.
int CEncodeGIFRefCon::buildFromPixels(const u8* rgb, u32 size) {
  const u32 limit = hasAlpha() ? 255 : 256;
  m_exact.reset(new (std::nothrow) CExactGifColorTable);
  if (!m_exact) return uerNoError(1000);
  if (m_exact->createColorTable(rgb, size, 24) && m_exact->getColorCount() <= limit) {
    m_tableColors = m_exact->getColorCount();
    m_exact->getColorTable(m_table);
    // With alpha the table always has 256 entries, since index 255 must exist however few colours
    // are used.
    m_tableBits = hasAlpha() ? 8 : bitsForColors(m_tableColors);
    return 1;
  }
  // indexOf picks its look-up by whether m_exact is set, so a table with too many colours must go
  // before the quantiser takes over.
  m_exact.reset();
  return quantize(rgb, size);
}

int CEncodeGIFRefCon::quantize(const u8* rgb, u32 size) {
  m_quantizer.reset(new (std::nothrow) CNeuralNetQuant);
  if (!m_quantizer) return uerNoError(1000);
  if (!m_quantizer->initnet(rgb, size, 1) || !m_quantizer->learn() || !m_quantizer->unbiasnet() ||
      !m_quantizer->getColorTable(m_table) || !m_quantizer->inxbuild()) {
    return writerFailed("colour quantiser failed");
  }
  // With alpha the 256th neuron's colour stays in m_table but is not counted, which keeps it out
  // of the file and out of indexOf's search.
  m_tableColors = hasAlpha() ? 255 : 256;
  return 1;
}

// The quantiser answers among all 256 neurons; a colour it gives the entry
// kept for transparency goes to the nearest of the others.
int CEncodeGIFRefCon::indexOf(const u8* rgb) {
  const int index = m_exact ? m_exact->getColorIndex(rgb[0], rgb[1], rgb[2])
                            : m_quantizer->getColorIndex(rgb[0], rgb[1], rgb[2]);
  // An exact look-up is returned as it is, a negative one included, which nextRowIndices turns
  // into an error.
  if (index < 0 || u32(index) < m_tableColors || m_exact) return index;
  // The start value exceeds the largest possible distance, 3 * 255 = 765, so entry 0 is always
  // taken first; ties keep the lower index.
  int nearest = 0, nearestDistance = 1 << 30;
  for (u32 i = 0; i < m_tableColors; ++i) {
    const int distance = std::abs(m_table[i].red - rgb[0]) + std::abs(m_table[i].green - rgb[1]) +
                         std::abs(m_table[i].blue - rgb[2]);
    if (distance < nearestDistance) {
      nearest = int(i);
      nearestDistance = distance;
    }
  }
  return nearest;
}

int CEncodeGIFRefCon::nextRowIndices(u8* row, u32 rowSize) {
  if (m_nextRow >= m_height || rowSize < m_width) return 0;
  if (!getPixmapPixelsInRect(m_pixmap, 0, m_nextRow, m_width, m_nextRow + 1, unsigned(m_rowBytes), m_row.get())) {
    return writerFailed("pixmap read failed");
  }
  // Rows are handed out once, from top to bottom, so an object serves a single write.
  ++m_nextRow;
  const u8* pixels = m_row.get();
  if (m_bits == 1) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
    for (unsigned x = 0; x < m_width; ++x) row[x] = (pixels[x >> 3] >> (7 - (x & 7))) & 1;
    return 1;
  }
  if (m_bits == 8) {
    std::memcpy(row, pixels, m_width);
    return 1;
  }
  const unsigned alphaAt = m_bits / 8 - 1;
  for (unsigned x = 0; x < m_width; ++x) {
    // Alpha 0 alone becomes transparent; alpha 1 to 254 is blended with white and written as an
    // opaque colour.
    if (hasAlpha() && pixels[u64(x) * (m_bits / 8) + alphaAt] == 0) {
      row[x] = kTransparentIndex;
      continue;
    }
    u8 rgb[3];
    compositedColor(x, rgb);
    const int index = indexOf(rgb);
    if (index < 0) return writerFailed("colour missing from the GIF colour table");
    row[x] = u8(index);
  }
  return 1;
}

int CEncodeGIFRefCon::writeFile() {
  CWriterOutput output(m_stream);
  const unsigned b = m_tableBits;
  std::string header(hasAlpha() ? "GIF89a" : "GIF87a");
  appendLE16(&header, m_width);
  appendLE16(&header, m_height);
  // Multiplying by 17 puts b - 1 into both the colour resolution and the table size field, beside
  // the flag for a global table: b = 8 gives 0xF7.
  header += {char(0x80 + 17 * (b - 1)), 0, 0};
  // Unused entries stay black: 5 colours with b = 3 fill 15 of the 24 bytes.
  std::string table(size_t(3) << b, '\0');
  for (u32 i = 0; i < m_tableColors; ++i) {
    table[3 * i] = char(m_table[i].red);
    table[3 * i + 1] = char(m_table[i].green);
    table[3 * i + 2] = char(m_table[i].blue);
  }
  if (!output.write(header) || !output.write(table)) return 0;
  if (hasAlpha() && !output.write(std::string{'\x21', '\xF9', 4, 1, 0, 0, char(kTransparentIndex), 0})) return 0;
  std::string descriptor(1, '\x2C');
  for (u32 field : {0u, 0u, m_width, m_height}) appendLE16(&descriptor, field);
  descriptor.push_back(char(b - 1));
  if (!output.write(descriptor)) return 0;
  // GIF has no LZW minimum code size below 2, so two-colour images use 2.
  CGifCodecLZW codec(b == 1 ? 2 : 8);
  if (!codec.encodeImage(m_width, m_width, m_height, gifEncodeInputFunc, gifEncodeOutputFunc, this)) {
    return writerFailed("GIF coding failed");
  }
  return output.write("\x3B", 1) && output.flush();
}

int gifEncodeInputFunc(u8* row, u32 rowSize, void* context) {
  return static_cast<CEncodeGIFRefCon*>(context)->nextRowIndices(row, rowSize);
}

int gifEncodeOutputFunc(const u8* bytes, u32 count, void* context) {
  // Writes to the same stream as writeFile's own CWriterOutput; the order of the file's parts
  // relies on neither object holding bytes back.
  return CWriterOutput(static_cast<CEncodeGIFRefCon*>(context)->stream()).write(bytes, count);
}

int writePixmapToGIF(IPixmap* pixmap, const CParameters&, IDataStream* stream) {
  if (!pixmap || !stream) return 0;
  CEncodeGIFRefCon refCon;
  // init comes before the stream is emptied, so a refused size or depth leaves the old contents in
  // place.
  return refCon.init(pixmap, stream) && CWriterOutput(stream).empty() && refCon.buildColorTable() &&
         refCon.writeFile();
}
