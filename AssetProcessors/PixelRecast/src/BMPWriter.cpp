// The BMP writer (BMPWriter.h).

#include "BMPWriter.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "IDataStream.h"
#include "IPixmap.h"
#include "Parameters.h"
#include "PixmapAccess.h"
#include "WriterOutput.h"
#include "uerErrors.h"

namespace {

// File header of 14 bytes and info header of 40; the pixel data starts after these and the
// palette.
constexpr u32 kHeadersSize = 14 + 40;

// The palette of the depth: 256 grays for 8 bits, white then black for 1,
// none for 24. False for other depths.
bool paletteOf(unsigned bits, std::string* palette) {
  if (bits == 24) return true;
  if (bits == 8) {
    for (unsigned i = 0; i < 256; ++i) *palette += {char(i), char(i), char(i), 0};
    return true;
  }
  if (bits == 1) {
    *palette = std::string{'\xFF', '\xFF', '\xFF', 0, 0, 0, 0, 0};
    return true;
  }
  return false;
}

std::string headersOf(u32 fileSize, unsigned bits, unsigned width, unsigned height, u32 paletteSize,
                      u32 imageSize, double resolution) {
  // Dots per inch to pixels per metre: 72 / 2.54 * 100 = 2834.6, rounded to 2835.
  const auto perMetre = u32(std::lround(resolution / 2.54 * 100));
  std::string headers("BM");
  // With "BM" the fields come to 2 + 24 + 2 + 2 + 24 = 54 bytes, which must equal kHeadersSize. A
  // positive height marks the rows as bottom-up.
  for (u32 field : {fileSize, 0u, kHeadersSize + paletteSize, 40u, width, height}) appendLE32(&headers, field);
  appendLE16(&headers, 1);
  appendLE16(&headers, bits);
  // A palette entry takes 4 bytes, so 1024 bytes count as 256 colours, 8 as 2 and none as 0.
  for (u32 field : {0u, imageSize, perMetre, perMetre, paletteSize / 4, paletteSize / 4}) {
    appendLE32(&headers, field);
  }
  return headers;
}

}  // namespace

int writePixmapToBMP(IPixmap* pixmap, const CParameters& parameters, IDataStream* stream) {
  if (!pixmap || !stream) return 0;
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  if (!getPixmapInfo(pixmap, 0, &bits, &width, &height, &colorSpace)) return writerFailed("pixmap without info");
  bits = deliveredBitsPerPixel(bits, colorSpace);
  std::string palette;
  if (width == 0 || height == 0 || !paletteOf(bits, &palette)) return writerFailed("BMP takes no pixmap of this depth");
  const u64 rowBytes = pixmapRowBytes(width, bits);
  // Rows are padded to a multiple of 4 bytes: 15 becomes 18 & ~3 = 16, while 16 stays 16.
  const u64 storedRowBytes = (rowBytes + 3) & ~u64(3);
  // The image size counts the padded rows, as readers that trust it expect.
  const u64 imageSize = storedRowBytes * height;
  // Summed in 64 bits, so an oversized image is refused before anything is written.
  if (kHeadersSize + palette.size() + imageSize > 0xFFFFFFFFu) return writerFailed("BMP files stay below 4 GB");
  const std::unique_ptr<u8[]> row(new (std::nothrow) u8[storedRowBytes]());
  if (!row) return uerNoError(1000);
  CWriterOutput output(stream);
  // Zeros hold the place of the headers until the file size is known.
  if (!output.write(std::string(kHeadersSize, '\0')) || !output.write(palette)) return 0;
  // The test comes before the decrement, so the unsigned y runs from height - 1 down to 0 without
  // wrapping.
  for (unsigned y = height; y-- > 0;) {
    if (!getPixmapPixelsInRect(pixmap, 0, y, width, y + 1, unsigned(storedRowBytes), row.get())) {
      return writerFailed("pixmap read failed");
    }
    if (bits == 24) {
      // BMP stores blue first. The loop stops at rowBytes to leave the padding alone.
      for (u64 i = 0; i < rowBytes; i += 3) std::swap(row[i], row[i + 2]);
    }
    if (!output.write(row.get(), storedRowBytes)) return 0;
  }
  u64 fileSize = 0;
  if (!output.flush() || !output.size(&fileSize)) return 0;
  // The earlier sum covers only what is written here; this checks the size the output reports
  // before it is cut to 32 bits.
  if (fileSize > 0xFFFFFFFFu) return writerFailed("BMP files stay below 4 GB");
  const std::string headers = headersOf(u32(fileSize), bits, width, height, u32(palette.size()), u32(imageSize),
                                        parameters.m_resolution);
  return output.setPos(0) && output.write(headers) && output.flush();
}
