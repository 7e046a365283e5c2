// Lossless bitmaps. The inflate buffer is larger than the pixels need
// (1272 bytes more, as the format's writers allowed), and starts cleared,
// so that short or damaged data leave black, transparent pixels behind.

#include "LosslessBitmap.h"

#include "BitmapData.h"
#include "ReaderValues.h"

namespace {

constexpr uint64_t kSlack = 1272;

enum : int {
  kColorMapped = 3,
  kRGB15 = 4,
  kRGB32 = 5,
};

// Premultiplies a colour of the given alpha.
uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (a == 255) return r << 24 | g << 16 | b << 8 | 0xFF;
  return (r * a >> 8) << 24 | (g * a >> 8) << 16 | (b * a >> 8) << 8 | (a * 255 >> 8);
}

// One table entry or direct pixel: R G B (version 1), R G B A (version 2).
uint32_t readTableColor(CByteReader& data, int version) {
  const uint32_t r = data.readU8();
  const uint32_t g = data.readU8();
  const uint32_t b = data.readU8();
  return premultiplied(r, g, b, version == 1 ? 255 : data.readU8());
}

// A direct pixel: reserved R G B (version 1), A R G B (version 2).
uint32_t readPixel(CByteReader& data, int version) {
  const uint32_t first = data.readU8();
  const uint32_t r = data.readU8();
  const uint32_t g = data.readU8();
  const uint32_t b = data.readU8();
  return premultiplied(r, g, b, version == 1 ? 255 : first);
}

// A 5-bit channel widened to 8 bits, its top bits repeated below.
uint32_t widen5(uint32_t c) { return c << 3 | c >> 2; }

// One 15-bit pixel: a reserved bit, then 5 bits each of R, G, B, stored
// high byte first.
uint32_t readPixel15(CByteReader& data) {
  const uint32_t v = data.readBE16();
  return premultiplied(widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31), 255);
}

void decodeColorMapped(CByteReader data, int tableSize, int version, _ddImage* image) {
  uint32_t table[256];
  for (int i = 0; i < tableSize; ++i) table[i] = readTableColor(data, version);
  const int width = ddImage_getWidth(image);
  const int rowBytes = (width + 3) & ~3;
  for (int y = 0; y < ddImage_getHeight(image); ++y) {
    CByteReader row = data.subReader(static_cast<u64>(rowBytes));
    for (int x = 0; x < width; ++x) {
      const int index = row.readU8();
      ddImage_setPixel(image, x, y, index < tableSize ? table[index] : table[0]);
    }
  }
}

void decodeDirect(CByteReader data, int format, int version, _ddImage* image) {
  const int width = ddImage_getWidth(image);
  // 15-bit rows are padded to whole 32-bit words; 32-bit ones need none.
  const int rowBytes = format == kRGB15 ? (width * 2 + 3) & ~3 : width * 4;
  for (int y = 0; y < ddImage_getHeight(image); ++y) {
    CByteReader row = data.subReader(static_cast<u64>(rowBytes));
    for (int x = 0; x < width; ++x) {
      ddImage_setPixel(image, x, y, format == kRGB15 ? readPixel15(row) : readPixel(row, version));
    }
  }
}

}  // namespace

_ddImage* readLosslessImage(_ddReader* reader, int version, int* id) {
  *id = readUInt16(reader);
  const int format = readUInt8(reader);
  const int width = readUInt16(reader);
  const int height = readUInt16(reader);
  if (format != kColorMapped && format != kRGB32 && !(format == kRGB15 && version == 1)) return nullptr;
  const int tableSize = format == kColorMapped ? readUInt8(reader) + 1 : 0;
  if (!isBitmapSizeAccepted(width, height)) return nullptr;

  const uint64_t rowBytes =
      format == kColorMapped ? (static_cast<uint64_t>(width) + 3) & ~uint64_t{3} : static_cast<uint64_t>(width) * 4;
  const uint64_t capacity = static_cast<uint64_t>(height) * rowBytes + static_cast<uint64_t>(tableSize) * 4 + kSlack;
  _MemoryIO* io = reader->memoryIO;
  _ddImage* image = dd_newImage(width, height, io->mallocFunc);
  if (image == nullptr) return nullptr;
  unsigned char* data = inflateBitmapData(reader, capacity, 0);
  if (data == nullptr) {
    dd_destroyImage(image, io->freeFunc);
    return nullptr;
  }
  const CByteReader pixels(data, capacity);
  if (format == kColorMapped) {
    decodeColorMapped(pixels, tableSize, version, image);
  } else {
    decodeDirect(pixels, format, version, image);
  }
  io->freeFunc(data);
  return image;
}

void readDefineBitsLossless(_ddReader* reader, int version) {
  int id = 0;
  _ddImage* image = readLosslessImage(reader, version, &id);
  defineBitmap(reader, id, image);
}
