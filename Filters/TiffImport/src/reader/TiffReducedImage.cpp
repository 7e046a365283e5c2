// TIFF images at a reduced size (TiffReducedImage.h).

#include "reader/TiffReducedImage.h"

#include <algorithm>
#include <cmath>

#include "reader/TiffImageDecoder.h"
#include "reader/TiffOrientation.h"

namespace {

// Averages of the source pixels that fall on each reduced pixel: source
// column x falls on reduced column x x reducedWidth / width, and rows
// alike. Rows arrive top to bottom.
class CBoxReducer {
 public:
  CBoxReducer(u32 width, u32 height, u32 reducedWidth, u32 reducedHeight, bool alpha)
      : m_height(height), m_reducedWidth(reducedWidth), m_reducedHeight(reducedHeight), m_alpha(alpha),
        m_sums(size_t(reducedWidth) * 4), m_reduced(size_t(reducedWidth) * reducedHeight * 4) {
    // The first source column of each reduced column, and one past the last.
    m_columnStarts.resize(size_t(reducedWidth) + 1);
    for (u32 column = 0; column <= reducedWidth; ++column) {
      m_columnStarts[column] = u32((u64(column) * width + reducedWidth - 1) / reducedWidth);
    }
  }

  void addRow(u32 row, const u8* rgba) {
    const u32 reducedRow = u32(u64(row) * m_reducedHeight / m_height);
    if (m_rows && reducedRow != m_row) emitRow();
    m_row = reducedRow;
    ++m_rows;
    for (u32 column = 0; column < m_reducedWidth; ++column) {
      u64* sums = &m_sums[size_t(column) * 4];
      for (u32 x = m_columnStarts[column]; x < m_columnStarts[column + 1]; ++x) {
        const u8* pixel = rgba + size_t(x) * 4;
        const u64 weight = m_alpha ? pixel[3] : 1;
        sums[0] += pixel[0] * weight;
        sums[1] += pixel[1] * weight;
        sums[2] += pixel[2] * weight;
        sums[3] += pixel[3];
      }
    }
  }

  // The reduced pixels, RGBA, once every row was added.
  std::vector<u8>& finish() {
    if (m_rows) emitRow();
    return m_reduced;
  }

 private:
  void emitRow() {
    u8* out = &m_reduced[size_t(m_row) * m_reducedWidth * 4];
    for (u32 column = 0; column < m_reducedWidth; ++column, out += 4) {
      u64* sums = &m_sums[size_t(column) * 4];
      const u64 count = u64(m_columnStarts[column + 1] - m_columnStarts[column]) * m_rows;
      const u64 divisor = m_alpha ? sums[3] : count;
      for (int c = 0; c < 3; ++c) out[c] = divisor ? u8((sums[c] + divisor / 2) / divisor) : 0;
      out[3] = count ? u8((sums[3] + count / 2) / count) : 0;
      std::fill_n(sums, 4, 0);
    }
    m_rows = 0;
  }

  const u32 m_height, m_reducedWidth, m_reducedHeight;
  const bool m_alpha;
  std::vector<u32> m_columnStarts;
  std::vector<u64> m_sums;
  std::vector<u8> m_reduced;
  u32 m_row = 0, m_rows = 0;
};

// The stored RGBA pixels of `width` x `height` upright, packed to 24 or 32
// bits.
void placeUpright(const std::vector<u8>& stored, u32 width, u32 height, tTiffOrientation orientation,
                  tTiffPicture* out) {
  out->width = orientation.uprightWidth(width, height);
  out->height = orientation.uprightHeight(width, height);
  const unsigned bytes = out->bitsPerPixel / 8;
  out->pixels.resize(size_t(out->width) * out->height * bytes);
  u8* target = out->pixels.data();
  for (u32 y = 0; y < out->height; ++y) {
    for (u32 x = 0; x < out->width; ++x, target += bytes) {
      const u32 a = orientation.transposed ? y : x, b = orientation.transposed ? x : y;
      const u32 column = orientation.columnsReversed ? width - 1 - a : a;
      const u32 row = orientation.rowsReversed ? height - 1 - b : b;
      std::copy_n(&stored[(size_t(row) * width + column) * 4], bytes, target);
    }
  }
}

}  // namespace

void tiffReducedSize(const tTiffImage& image, u32 wantedWidth, u32 wantedHeight, tTiffFit fit, u32* width,
                     u32* height) {
  const tTiffOrientation orientation = tTiffOrientation::of(image.orientation);
  const double uprightWidth = orientation.uprightWidth(image.width, image.height);
  const double uprightHeight = orientation.uprightHeight(image.width, image.height);
  const double across = wantedWidth / uprightWidth, down = wantedHeight / uprightHeight;
  const double scale = std::min(1.0, fit == tTiffFit::kWithin ? std::min(across, down) : std::max(across, down));
  *width = u32(std::clamp(std::llround(uprightWidth * scale), 1LL, (long long)uprightWidth));
  *height = u32(std::clamp(std::llround(uprightHeight * scale), 1LL, (long long)uprightHeight));
}

const tTiffImage& tiffSourceImage(const tTiffPage& page, u32 width, u32 height) {
  const tTiffImage* chosen = &page;
  const auto area = [](const tTiffImage& image) { return u64(image.width) * image.height; };
  for (const tTiffImage& copy : page.reduced) {
    const tTiffOrientation orientation = tTiffOrientation::of(copy.orientation);
    const bool largeEnough = orientation.uprightWidth(copy.width, copy.height) >= width &&
                             orientation.uprightHeight(copy.width, copy.height) >= height;
    if (largeEnough && area(copy) < area(*chosen)) chosen = &copy;
  }
  return *chosen;
}

int tiffDecodeReduced(CTiffReader* reader, u32 width, u32 height, tTiffPicture* out) {
  CTiffImageDecoder decoder;
  if (!decoder.begin(reader)) return 0;
  u16 orientationTag = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(reader->tiff(), TIFFTAG_ORIENTATION, &orientationTag);
  const tTiffOrientation orientation = tTiffOrientation::of(orientationTag);
  // The reduced size in the stored orientation.
  const u32 storedWidth = std::clamp<u32>(orientation.transposed ? height : width, 1, decoder.width());
  const u32 storedHeight = std::clamp<u32>(orientation.transposed ? width : height, 1, decoder.height());
  CBoxReducer reducer(decoder.width(), decoder.height(), storedWidth, storedHeight, decoder.hasAlpha());
  std::vector<u8> band;
  for (u32 index = 0; index < decoder.bandCount(); ++index) {
    if (!decoder.decodeBand(index, &band)) return 0;
    const u32 first = index * decoder.bandRows(), rows = u32(band.size() / (size_t(decoder.width()) * 4));
    for (u32 row = 0; row < rows; ++row) reducer.addRow(first + row, &band[size_t(row) * decoder.width() * 4]);
  }
  out->bitsPerPixel = decoder.hasAlpha() ? 32 : 24;
  placeUpright(reducer.finish(), storedWidth, storedHeight, orientation, out);
  return 1;
}
