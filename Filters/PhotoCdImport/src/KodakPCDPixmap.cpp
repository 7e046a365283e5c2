// Decoding Photo CD image and overview packs (KodakPCDPixmap.h).

#include "KodakPCDPixmap.h"

#include <algorithm>
#include <new>
#include <string>

#include "StreamBytes.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorNoMemory = 1000;
constexpr u64 kRotationOffset = 194635;

struct tKindLayout {
  u32 width, height;
  u64 offset;  // 0: not read
};
// Indexed by tPCDImageKind, so the order of the rows must follow that enumeration. The
// kPCDOverview row describes one cell of the overview, not the whole sheet.
const tKindLayout kKinds[] = {
    {96, 64, 0},     {192, 128, 8192},    {384, 256, 47104},    {768, 512, 196608},
    {1536, 1024, 0}, {3072, 2048, 0},     {6144, 4096, 0},      {192, 128, 10240},
};

constexpr u32 kOverviewColumns = 6;
// One 192 x 128 cell: 128 / 2 = 64 blocks of two rows, each 192 * 3 = 576 bytes.
constexpr u64 kOverviewImageBytes = 36864;  // 64 blocks of 576

// The terms of the conversion for every sample value, each computed as the
// formula does, so that a sum of them equals the formula's.
struct tConversionTables {
  double luma[256], d1[256], d2[256], greenD1[256], greenD2[256];
  // The green terms are built from the already scaled d1 and d2, so those must be filled first. A
  // chroma of 156 (c1) or 137 (c2) makes its terms zero.
  tConversionTables() {
    for (int v = 0; v < 256; ++v) {
      luma[v] = 1.3584 * v;
      d1[v] = 2.2179 * (v - 156);
      d2[v] = 1.8215 * (v - 137);
      greenD1[v] = 0.194 * d1[v];
      greenD2[v] = 0.509 * d2[v];
    }
  }
};
const tConversionTables& conversionTables() {
  static const tConversionTables tables;
  return tables;
}

u8 clamped(double value) {
  // Truncation toward zero, then the clamp: values in (-1, 0) give 0 too.
  return value >= 255.0 ? 255 : value <= 0.0 ? 0 : u8(value);
}

// Converts the H / 2 blocks of a W-wide image in `data` and hands each
// pixel to place(x, y, rgb) in stored coordinates.
template <class Place>
void convertBlocks(const u8* data, u32 width, u32 blockCount, Place place) {
  // A block holds two luma rows of `width` bytes, then a row of each chroma at half that width: 3
  // * width bytes for 2 * width pixels. The width must be even, and `data` must hold blockCount
  // such blocks, as nothing here checks its length.
  const tConversionTables& t = conversionTables();
  for (u32 k = 0; k < blockCount; ++k) {
    const u8* upper = data + u64(k) * 3 * width;
    const u8* lower = upper + width;
    const u8* chroma1 = lower + width;
    const u8* chroma2 = chroma1 + width / 2;
    for (u32 i = 0; i < width / 2; ++i) {
      const u8 c1 = chroma1[i], c2 = chroma2[i];
      // One chroma pair serves a square of 2 x 2 pixels, so its terms are looked up once for four
      // lumas.
      const double d1 = t.d1[c1], d2 = t.d2[c2], g1 = t.greenD1[c1], g2 = t.greenD2[c2];
      const u32 x = 2 * i, y = 2 * k;
      const u8 lumas[4] = {upper[x], upper[x + 1], lower[x], lower[x + 1]};
      for (unsigned p = 0; p < 4; ++p) {
        const double l = t.luma[lumas[p]];
        const u8 rgb[3] = {clamped(l + d2), clamped(l - g1 - g2), clamped(l + d1)};
        // The low bit of p picks the column and the high bit the row, matching the order of
        // `lumas`: p = 2 is lower[x], placed at (x, y + 1).
        place(x + (p & 1), y + (p >> 1), rgb);
      }
    }
  }
}

}  // namespace

// Uses the same tables and order of terms as convertBlocks, so both give equal results. For y =
// 100, c1 = 156, c2 = 147: l = 135.84 and d2 = 18.215, which gives red 154, green 126 and blue
// 135.
void convertYCbCrPixelToRGB(u8 y, u8 c1, u8 c2, u8* rgb) {
  const tConversionTables& t = conversionTables();
  const double l = t.luma[y];
  rgb[0] = clamped(l + t.d2[c2]);
  rgb[1] = clamped(l - t.greenD1[c1] - t.greenD2[c2]);
  rgb[2] = clamped(l + t.d1[c1]);
}

bool readPCDRotation(IDataStream* stream, unsigned* rotation) {
  std::string byte;
  // On failure `rotation` is left as the caller set it.
  if (!readStreamRange(stream, kRotationOffset, 1, &byte)) return false;
  *rotation = u8(byte[0]) & 3;
  return true;
}

bool CKodakPCDPixmap::createPixmap(IDataStream* stream, tPCDImageKind kind, IPixmap** pixmap) {
  *pixmap = nullptr;
  // The new object starts with a reference of its own, which every path below gives up through
  // ExternalRelease.
  CKodakPCDPixmap* object = new (std::nothrow) CKodakPCDPixmap;
  if (!object) {
    uerNoError(kErrorNoMemory);
    return false;
  }
  bool decoded = false;
  // The pixel and stream buffers can be large; a failed allocation is caught here so that the
  // object is released and the caller gets false instead of an exception.
  try {
    decoded = object->initialize(stream, kind);
  } catch (const std::bad_alloc&) {
    uerNoError(kErrorNoMemory);
    object->ExternalRelease();
    return false;
  }
  if (!decoded) {
    uerNoError(kErrorPixmapNotReady);
    object->ExternalRelease();
    return false;
  }
  // The query takes the caller's reference before the creation reference is dropped; the other
  // order would destroy the object first.
  object->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap));
  object->ExternalRelease();
  return true;
}

bool CKodakPCDPixmap::initialize(IDataStream* stream, tPCDImageKind kind) {
  const bool decoded = kind == kPCDOverview ? decodeOverview(stream) : decodeImagePack(stream, kind);
  // The size is known only after decoding, which sets m_width and m_height.
  if (decoded) describeImage(24, m_width, m_height);
  return decoded;
}

bool CKodakPCDPixmap::decodeImagePack(IDataStream* stream, tPCDImageKind kind) {
  // The range test must come first, as it guards the table index after it.
  if (kind >= std::size(kKinds) || kKinds[kind].offset == 0 || kind == kPCDOverview) return false;
  const tKindLayout& layout = kKinds[kind];
  unsigned rotation = 0;
  std::string data;
  // Two chroma samples for four pixels make 1.5 bytes a pixel: 768 x 512 needs 589824 bytes.
  if (streamSizeOf(stream) < kPCDImagePackMinimumSize || !readPCDRotation(stream, &rotation) ||
      !readStreamRange(stream, layout.offset, u64(layout.width) * layout.height / 2 * 3, &data))
    return false;
  const u32 w = layout.width, h = layout.height;
  const bool portrait = rotation == 1 || rotation == 3;
  m_width = portrait ? h : w;
  m_height = portrait ? w : h;
  m_pixels.assign(u64(w) * h * 3, 0);
  u8* pixels = m_pixels.data();
  const u8* samples = reinterpret_cast<const u8*>(data.data());
  // Takes turned coordinates and uses m_width as the row length, so the sides must be swapped
  // before this runs.
  const auto put = [pixels, this](u32 column, u32 row, const u8* rgb) {
    std::copy_n(rgb, 3, pixels + (u64(row) * m_width + column) * 3);
  };
  switch (rotation) {
    case 1:
      // A quarter turn counterclockwise: with w = 768 the stored top right pixel (767, 0) lands at
      // column 0, row 0.
      convertBlocks(samples, w, h / 2, [&](u32 x, u32 y, const u8* rgb) { put(y, w - 1 - x, rgb); });
      break;
    case 3:
      // A quarter turn clockwise: with h = 512 the stored top left pixel (0, 0) lands at column
      // 511, row 0.
      convertBlocks(samples, w, h / 2, [&](u32 x, u32 y, const u8* rgb) { put(h - 1 - y, x, rgb); });
      break;
    default:
      convertBlocks(samples, w, h / 2, put);
      break;
  }
  return true;
}

bool CKodakPCDPixmap::decodeOverview(IDataStream* stream) {
  std::string header;
  // The image count is the last of these five bytes, at offset 11. Zero is refused, which also
  // keeps the division by `columns` below from dividing by zero.
  if (!readStreamRange(stream, 7, 5, &header) || header[4] == 0) return false;
  const u32 count = u8(header[4]);
  // Rows are rounded up: 8 images give 6 columns and (8 + 5) / 6 = 2 rows, a sheet of 1152 x 256;
  // 4 images give a single row of 4.
  const u32 columns = std::min(count, kOverviewColumns), rows = (count + columns - 1) / columns;
  const tKindLayout& cell = kKinds[kPCDOverview];
  m_width = cell.width * columns;
  m_height = cell.height * rows;
  // The zero fill is what shows, as black, in unused cells and wherever a block can't be read.
  m_pixels.assign(u64(m_width) * m_height * 3, 0);
  const u64 blockBytes = u64(cell.width) * 3;
  const u64 size = streamSizeOf(stream);
  std::string block;
  for (u32 image = 0; image < count; ++image) {
    const u64 start = cell.offset + image * kOverviewImageBytes;
    const u32 left = cell.width * (image % columns), top = cell.height * (image / columns);
    for (u32 k = 0; k < cell.height / 2; ++k) {
      // A failed read ends this image only; the blocks already converted stay, and the sheet still
      // counts as decoded.
      if (!readStreamRange(stream, size, start + k * blockBytes, blockBytes, &block)) break;
      // Each call converts a single block, so y is only 0 or 1 and 2 * k supplies the block's
      // place in the cell.
      convertBlocks(reinterpret_cast<const u8*>(block.data()), cell.width, 1, [&](u32 x, u32 y, const u8* rgb) {
        std::copy_n(rgb, 3, &m_pixels[(u64(top + 2 * k + y) * m_width + left + x) * 3]);
      });
    }
  }
  return true;
}

tResultCode CKodakPCDPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                        unsigned char* out) {
  // `right` and `bottom` are exclusive, and rows are written without padding. The rectangle must
  // lie within the picture, and `out` must hold all its rows.
  const u64 rowBytes = u64(right - left) * 3;
  for (unsigned y = top; y < bottom; ++y, out += rowBytes)
    std::copy_n(&m_pixels[(u64(y) * m_width + left) * 3], rowBytes, out);
  return kcomSuccess;
}
