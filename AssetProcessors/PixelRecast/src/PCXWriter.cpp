// The PCX writer (PCXWriter.h).

#include "PCXWriter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "IDataStream.h"
#include "IPixmap.h"
#include "Parameters.h"
#include "PixmapAccess.h"
#include "WriterOutput.h"
#include "uerErrors.h"

namespace {

// Writes a pixmap as a 128-byte header, its lines and, for gray, a trailing palette. layoutOf
// turns the depth into the plane layout that both headerOf and the row loop follow. Each row is
// read whole, split into planes padded to lineBytes, run through one of the two coders into a
// string and written before the next row is read. Size and depth are checked before the stream is
// emptied.
constexpr unsigned kLargestSide = 65535;
// The count shares its byte with the two marker bits of 0xC0, so 0xC0 + 63 = 0xFF is the largest.
constexpr unsigned kLongestRun = 63;

struct tPCXLayout {
  unsigned bitsPerPlane;
  unsigned planes;
  // The value 2 marks gray and also decides whether the palette follows the lines.
  unsigned paletteInformation;
};

// By the delivered depth: 1 line art, 8 gray, 24 RGB; false otherwise.
bool layoutOf(unsigned bits, tPCXLayout* layout) {
  switch (bits) {
    case 1:
      *layout = {1, 1, 1};
      return true;
    case 8:
      *layout = {8, 1, 2};
      return true;
    case 24:
      *layout = {8, 3, 1};
      return true;
    default:
      return false;
  }
}

std::string headerOf(const tPCXLayout& layout, bool rle, unsigned width, unsigned height, u32 lineBytes,
                     double resolution) {
  std::string header{10, 5, char(rle ? 1 : 0), char(layout.bitsPerPlane)};
  const auto dpi = u32(std::lround(resolution));
  // The window's far corner is inclusive, so a width of 640 is stored as 639.
  for (u32 field : {0u, 0u, width - 1, height - 1, dpi, dpi}) appendLE16(&header, field);
  // Readers colour 1-bit lines by the first two entries, which the table
  // of 15 - k would make two blacks: line art gets white then black, as
  // its samples are ink.
  for (unsigned k = 0; k < 16; ++k) {
    const bool lineArt = layout.bitsPerPlane == 1 && k < 2;
    header += std::string(3, char(lineArt ? (k == 0 ? 255 : 0) : 15 - k));
  }
  // A reserved byte, then the plane count at offset 65, right behind the 48 palette bytes.
  header += {0, char(layout.planes)};
  appendLE16(&header, lineBytes);
  appendLE16(&header, layout.paletteInformation);
  header.resize(128, '\0');
  return header;
}

}  // namespace

void comprPcxNone(const u8* line, u32 length, std::string* coded) {
  coded->append(reinterpret_cast<const char*>(line), length);
}

void comprPcxRLE(const u8* line, u32 length, std::string* coded) {
  for (u32 i = 0; i < length;) {
    u32 run = 1;
    while (i + run < length && run < kLongestRun && line[i + run] == line[i]) ++run;
    // A single byte of 0xC0 or more would be read as a count, so it gets a count of 1: 07 07 07 C5
    // becomes C3 07 C1 C5. Seventy zeros become FF 00 C7 00.
    if (run > 1 || line[i] >= 0xC0) coded->push_back(char(0xC0 + run));
    coded->push_back(char(line[i]));
    i += run;
  }
}

int writePixmapToPCX(IPixmap* pixmap, const CParameters& parameters, IDataStream* stream) {
  if (!pixmap || !stream) return 0;
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  if (!getPixmapInfo(pixmap, 0, &bits, &width, &height, &colorSpace)) return writerFailed("pixmap without info");
  bits = deliveredBitsPerPixel(bits, colorSpace);
  tPCXLayout layout = {};
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
    return writerFailed("PCX sides are 1 to 65535 pixels");
  }
  if (!layoutOf(bits, &layout)) return writerFailed("PCX takes no pixmap of this depth");
  // Rounds each plane line up to an even number of bytes: 9 pixels of 1 bit take 2 bytes, 5 pixels
  // of 8 bits take 6.
  const u32 lineBytes = (layout.bitsPerPlane * width + 15) / 16 * 2;
  const u64 rowBytes = pixmapRowBytes(width, bits);
  const std::unique_ptr<u8[]> row(new (std::nothrow) u8[rowBytes]);
  // Zeroed because the row loop may leave the padding at the end untouched, yet the coder reads
  // all lineBytes.
  const std::unique_ptr<u8[]> line(new (std::nothrow) u8[lineBytes]());
  if (!row || !line) return uerNoError(1000);
  const bool rle = parameters.m_compression != kCompressionNone;
  const auto code = rle ? comprPcxRLE : comprPcxNone;
  CWriterOutput output(stream);
  if (!output.empty() || !output.write(headerOf(layout, rle, width, height, lineBytes, parameters.m_resolution))) {
    return 0;
  }
  std::string coded;
  for (unsigned y = 0; y < height; ++y) {
    if (!getPixmapPixelsInRect(pixmap, 0, y, width, y + 1, unsigned(rowBytes), row.get())) {
      return writerFailed("pixmap read failed");
    }
    coded.clear();
    for (unsigned plane = 0; plane < layout.planes; ++plane) {
      if (layout.planes == 1) {
        std::copy(row.get(), row.get() + rowBytes, line.get());
      } else {
        for (unsigned x = 0; x < width; ++x) line[x] = row[u64(x) * 3 + plane];
      }
      // Called once per plane, so no run crosses from one plane or line into the next.
      code(line.get(), lineBytes, &coded);
    }
    if (!output.write(coded)) return 0;
  }
  if (layout.paletteInformation == 2) {
    // The byte 12 announces the 768 palette bytes; readers look for it 769 bytes before the end of
    // the file, so nothing may follow.
    std::string palette(1, char(12));
    for (unsigned i = 0; i < 256; ++i) palette += std::string(3, char(i));
    if (!output.write(palette)) return 0;
  }
  return output.flush();
}
