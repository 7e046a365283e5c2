// The raster data of the picture renderer (MacPictPixmap.h): colour tables,
// bitmap and pixel-map records, PackBits rows, the conversion of every
// pixel format to 8-bit RGB, the rows drawn as one-row bitmaps, and
// QuickTime images whose JPEG data the JPEG reader core decodes.
//
// Each row is read into a buffer zeroed first and large enough for what
// any conversion reads (4 bytes a pixel), so that a row whose data are
// shorter than its width calls for gives black pixels, never bytes of an
// earlier row or of memory that was not read.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "CByteReader.h"
#include "JPEGPixmap.h"
#include "JPEGReader.h"
#include "MacPictPixmap.h"
#include "PictRecord.h"

namespace {

constexpr u16 kPixMapMark = 0x8000;
// The bytes of a pixel-map record behind its row bytes.
constexpr u32 kPixMapFieldBytes = 44;
// A QuickTime image's fixed fields before its description, and the
// description's own.
constexpr u32 kQuickTimeHeaderBytes = 68;
constexpr u32 kImageDescriptionBytes = 86;
constexpr u32 kJPEGCodec = 0x6A706567;  // 'jpeg'

bool isIndexedSize(u32 pixelSize) { return pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8; }

u32 widthOf(const tPictRect& rect) { return u32(int32(rect.right) - rect.left); }
u32 heightOf(const tPictRect& rect) { return u32(int32(rect.bottom) - rect.top); }

// Pixel `index` of a row of `bits`-bit pixels, the first in the high bits.
u32 indexAt(const u8* row, u32 index, u32 bits) {
  const u32 bit = index * bits;
  const u32 shift = 8 - bits - bit % 8;
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

// The grey of an index that no colour table holds: for 1-bit pixels 1 is
// black.
u8 greyOf(u32 value, u32 bits) {
  if (bits == 1) return value ? 0 : 255;
  return bits == 8 ? u8(value) : expBits(value, bits);
}

void putGrey(u8* rgb, u8 grey) { rgb[0] = rgb[1] = rgb[2] = grey; }

// Unpacks PackBits `packed` into `row` of `rowBytes`, in items of `item`
// bytes: flag n 0 to 127 copies n + 1 items, -127 to -1 repeats one item
// 1 - n times, -128 does nothing. 0 for a run past the row or the data;
// the bytes unpacked in *filled.
int unpackBits(CByteReader packed, u8* row, u32 rowBytes, u32 item, u32* filled) {
  u32& at = *filled;
  at = 0;
  while (!packed.atEnd()) {
    const int flag = int8_t(packed.readU8());
    if (flag == -128) continue;
    const u32 items = flag >= 0 ? u32(flag) + 1 : u32(1 - flag);
    if (u64(at) + u64(items) * item > rowBytes) return 0;
    if (flag >= 0) {
      const u8* bytes = packed.readBytes(u64(items) * item);
      if (!bytes) return 0;
      std::memcpy(row + at, bytes, items * item);
      at += items * item;
      continue;
    }
    const u8* bytes = packed.readBytes(item);
    if (!bytes) return 0;
    for (u32 copy = 0; copy < items; ++copy, at += item) std::memcpy(row + at, bytes, item);
  }
  return 1;
}

// The pixel map's sizes agree with each other: a non-empty bounds, a
// pixel size the conversion knows, row bytes that hold the bounds' width
// (the 32-bit forms excepted, whose missing bytes give black), and a
// colour table that an index of the pixel size can reach.
bool isConsistent(const tPictPixMap& map, const CPictColorTable& table) {
  if (pictEmptyRect(map.bounds)) return false;
  const u32 size = map.pixelSize;
  if (!isIndexedSize(size) && size != 16 && size != 24 && size != 32) return false;
  if (size != 32 && u64(map.rowBytes) * 8 < u64(widthOf(map.bounds)) * size) return false;
  return !table.isValid() || !isIndexedSize(size) || table.highestIndex() < (1 << size);
}

}  // namespace

// ---- Colour tables

void CPictColorTable::clear() {
  m_seed = 0;
  m_flags = 0;
  m_highestIndex = -1;
  m_entries.clear();
  m_valid = 0;
}

int CPictColorTable::readColorTable(const tInputMgr& input) {
  clear();
  CPictRecord record(input, 8);
  m_seed = record.reader().readBE32();
  m_flags = record.reader().readBE16();
  const int highest = record.readS16();
  if (record.failed()) return 0;
  if (highest >= 0) {
    std::vector<u8> bytes(size_t(highest + 1) * 8);
    if (!input.read(input.userData, bytes.data(), u32(bytes.size()))) return 0;
    CByteReader reader(bytes.data(), bytes.size());
    m_entries.resize(size_t(highest) + 1);
    for (tEntry& entry : m_entries) {
      entry.value = reader.readBE16();
      entry.color.red = reader.readBE16();
      entry.color.green = reader.readBE16();
      entry.color.blue = reader.readBE16();
    }
  }
  m_highestIndex = highest;
  m_valid = 1;
  return 1;
}

int CPictColorTable::applyColorTable(const u8* source, u32 pixelSize, u8* rgb, u32 pixelCount) const {
  if (!isIndexedSize(pixelSize)) return 1;
  for (u32 pixel = 0; pixel < pixelCount; ++pixel, rgb += 3) {
    const u32 index = indexAt(source, pixel, pixelSize);
    if (int(index) > m_highestIndex) {
      putGrey(rgb, greyOf(index, pixelSize));
      continue;
    }
    const tPictRGBColor& color = m_entries[index].color;
    rgb[0] = u8(color.red >> 8);
    rgb[1] = u8(color.green >> 8);
    rgb[2] = u8(color.blue >> 8);
  }
  return 1;
}

// ---- Conversion

u8 expBits(u32 value, u32 bits) {
  if (bits == 0) return 0;
  if (bits > 8) return u8(value >> (bits - 8));
  value &= (1u << bits) - 1;
  u32 widened = 0;
  for (int position = 8 - int(bits); position > -int(bits); position -= int(bits)) {
    widened |= position >= 0 ? value << position : value >> -position;
  }
  return u8(widened);
}

int colorConvert(const u8* source, u8* rgb, const tPictPixMap& map, const CPictColorTable& table, u32 pixelCount) {
  const u32 size = map.pixelSize;
  if (isIndexedSize(size) && table.isValid()) return table.applyColorTable(source, size, rgb, pixelCount);
  if (isIndexedSize(size)) {
    for (u32 pixel = 0; pixel < pixelCount; ++pixel)
      putGrey(rgb + 3 * pixel, greyOf(indexAt(source, pixel, size), size));
  } else if (size == 16) {
    CByteReader words(source, u64(pixelCount) * 2);
    for (u32 pixel = 0; pixel < pixelCount; ++pixel, rgb += 3) {
      const u16 word = words.readBE16();
      rgb[0] = expBits(word >> 10, 5);
      rgb[1] = expBits(word >> 5, 5);
      rgb[2] = expBits(word, 5);
    }
  } else if (size == 24 || (size == 32 && map.packType == 2)) {
    std::memcpy(rgb, source, size_t(pixelCount) * 3);
  } else if (size == 32) {
    // Planes of one byte a pixel; with four components the first is alpha.
    const u8* red = source + (map.cmpCount == 4 ? pixelCount : 0);
    for (u32 pixel = 0; pixel < pixelCount; ++pixel, rgb += 3) {
      rgb[0] = red[pixel];
      rgb[1] = red[pixelCount + pixel];
      rgb[2] = red[2 * pixelCount + pixel];
    }
  }
  return 1;
}

// ---- Pixel maps

namespace {

// The record behind the row bytes: a pixel map's fields, or a bitmap's
// bounds.
int readPixMapRecord(const tInputMgr& input, tPictPixMap* map) {
  if (!(map->rowBytes & kPixMapMark)) {
    CPictRecord record(input, 8);
    map->bounds = record.readRect();
    return !record.failed();
  }
  map->rowBytes &= ~kPixMapMark;
  CPictRecord record(input, kPixMapFieldBytes);
  CByteReader& reader = record.reader();
  map->bounds = record.readRect();
  map->version = reader.readBE16();
  map->packType = reader.readBE16();
  map->packSize = reader.readBE32();
  map->hRes = reader.readBE32();
  map->vRes = reader.readBE32();
  map->pixelType = reader.readBE16();
  map->pixelSize = reader.readBE16();
  map->cmpCount = reader.readBE16();
  map->cmpSize = reader.readBE16();
  map->planeBytes = reader.readBE32();
  map->pmTable = reader.readBE32();
  map->pmReserved = reader.readBE32();
  return !record.failed();
}

// One row of the map into `row` (at least the row bytes long): stored as
// it is, as RGB without the pad bytes (pack type 2), or packed. The bytes
// the row filled, from its start, in *filled.
int readRow(const tInputMgr& input, const tPictPixMap& map, u8* row, std::vector<u8>& packed, u32* filled) {
  if (map.packType == 1 || map.rowBytes < 8) {
    *filled = map.rowBytes;
    return input.read(input.userData, row, *filled);
  }
  if (map.packType == 2) {
    *filled = map.rowBytes * 3u / 4;
    return input.read(input.userData, row, *filled);
  }
  const u32 countBytes = map.rowBytes > 250 ? 2 : 1;
  CPictRecord record(input, countBytes);
  const u32 count = u32(record.reader().readBEN(countBytes));
  if (record.failed() || !input.read(input.userData, packed.data(), count)) return 0;
  const u32 item = map.packType == 3 && map.pixelSize == 16 ? 2 : 1;
  return unpackBits(CByteReader(packed.data(), count), row, map.rowBytes, item, filled);
}

}  // namespace

int CMacPictPixmap::readAndDrawPictPixMap(u16 opcode, int draw) {
  const bool direct = opcode == 0x9A || opcode == 0x9B;
  const bool pattern = opcode <= 0x14;
  if (direct && !m_input.skip(m_input.userData, 4)) return 0;
  tPictPixMap map;
  CPictColorTable table;
  {
    CPictRecord record(m_input, 2);
    map.rowBytes = record.reader().readBE16();
    if (record.failed()) return 0;
  }
  const bool isPixMap = map.rowBytes & kPixMapMark;
  if (!readPixMapRecord(m_input, &map)) return 0;
  if (isPixMap && !direct && !table.readColorTable(m_input)) return 0;
  tPictRect source = map.bounds;
  tPictRect destination = map.bounds;
  if (!pattern) {
    CPictRecord record(m_input, 18);
    source = record.readRect();
    destination = record.readRect();
    if (record.failed()) return 0;
    if (opcode & 1) {
      CPictRecord mask(m_input, 10);
      const u16 maskSize = mask.reader().readBE16();
      if (mask.failed() || maskSize < 10 || !m_input.skip(m_input.userData, maskSize - 10u)) return 0;
    }
  }
  if (!isConsistent(map, table)) return 0;
  return readRows(map, table, source, destination, draw);
}

int CMacPictPixmap::readRows(const tPictPixMap& map, const CPictColorTable& table, const tPictRect& source,
                             const tPictRect& destination, int draw) {
  const u32 width = widthOf(map.bounds);
  std::vector<u8> row(std::max<size_t>(map.rowBytes, size_t(width) * 4));
  std::vector<u8> rgb(size_t(width) * 3);
  std::vector<u8> packed(0xFFFF);
  // Only the bytes an earlier row filled beyond this one's are zeroed
  // again, so that a row costs what it holds, not the buffer's size.
  u32 dirty = 0;
  for (int32 line = map.bounds.top; line < map.bounds.bottom; ++line) {
    u32 filled = 0;
    if (!readRow(m_input, map, row.data(), packed, &filled)) return 0;
    if (filled < dirty) std::fill(row.begin() + filled, row.begin() + dirty, 0);
    dirty = filled;
    futRect target;
    if (!draw || !rowTarget(line, map, source, destination, &target)) continue;
    colorConvert(row.data(), rgb.data(), map, table, width);
    if (!drawRGBRow(rgb.data(), line, map, source, destination)) return 0;
  }
  return 1;
}

int CMacPictPixmap::rowTarget(int32 row, const tPictPixMap& map, const tPictRect& source, const tPictRect& destination,
                              futRect* target) const {
  if (row < source.top || row >= source.bottom || pictEmptyRect(destination)) return 0;
  const int32 left = std::max(source.left, map.bounds.left);
  const int32 right = std::min(source.right, map.bounds.right);
  if (left >= right) return 0;
  const futRect mapped = futMapRect(
      futSetRect(left, row, right, row + 1), futSetRect(source.left, source.top, source.right, source.bottom),
      futSetRect(destination.left, destination.top, destination.right, destination.bottom));
  // Scaled down, a row can fall between two of the destination.
  if (futEmptyRect(mapped)) return 0;
  *target = futSetRect(mapped.left - m_frame.left, mapped.top - m_frame.top, mapped.right - m_frame.left,
                       mapped.bottom - m_frame.top);
  return target->bottom > 0 && target->right > 0 && target->top < int32(heightOf(m_frame)) &&
         target->left < int32(widthOf(m_frame));
}

int CMacPictPixmap::drawRGBRow(const u8* rgb, int32 row, const tPictPixMap& map, const tPictRect& source,
                               const tPictRect& destination) {
  futRect target;
  if (!rowTarget(row, map, source, destination, &target)) return 1;
  const int32 left = std::max(source.left, map.bounds.left);
  const u32 width = u32(std::min(source.right, map.bounds.right) - left);
  std::vector<u8> pixels(size_t(width) * 4);
  const u8* from = rgb + size_t(left - map.bounds.left) * 3;
  for (u32 pixel = 0; pixel < width; ++pixel) std::memcpy(&pixels[size_t(pixel) * 4 + 1], from + size_t(pixel) * 3, 3);
  futBitmap bitmap = nullptr;
  if (futCreateBitmap(24, width, 1, width * 4, pixels.data(), nullptr, &bitmap) != kfutNoErr) return 0;
  const int drawn = drawBitmap(bitmap, target);
  futDisposeBitmap(bitmap);
  return drawn;
}

// ---- QuickTime images

int CMacPictPixmap::decodeQTImage(u32 length) {
  tPictRect source;
  {
    CPictRecord header(m_input, kQuickTimeHeaderBytes);
    header.reader().skip(52);
    source = header.readRect();
    if (header.failed()) return 0;
  }
  CPictRecord description(m_input, kImageDescriptionBytes);
  CByteReader& reader = description.reader();
  const u32 descriptionSize = reader.readBE32();
  const u32 codec = reader.readBE32();
  reader.skip(36);
  const u32 dataSize = reader.readBE32();
  if (description.failed() || descriptionSize < kImageDescriptionBytes) return 0;
  if (u64(descriptionSize) + kQuickTimeHeaderBytes > length) return 0;
  const u32 remaining = length - kQuickTimeHeaderBytes - descriptionSize;
  if (dataSize > remaining || codec != kJPEGCodec || pictEmptyRect(source)) return 0;
  if (!m_input.skip(m_input.userData, descriptionSize - kImageDescriptionBytes)) return 0;
  return decodeJPEG(source, dataSize ? dataSize : remaining);
}

namespace {

// What the JPEG reader core's rows are drawn with.
struct tJPEGRowTarget {
  CMacPictPixmap* pict = nullptr;
  tPictPixMap map;
  tPictRect destination = {};
  CPictColorTable noTable;
  std::vector<u8> rgb;
};

// The core's param first, so that its pointer to the param is one to the
// whole (both are standard-layout).
struct tJPEGRows {
  JPEGParam param;
  tJPEGRowTarget* target;
};

int drawJPEGRow(u8* data, u32 row, JPEGParam* param) {
  tJPEGRowTarget* const target = reinterpret_cast<tJPEGRows*>(param)->target;
  colorConvert(data, target->rgb.data(), target->map, target->noTable, widthOf(target->map.bounds));
  return target->pict->drawRGBRow(target->rgb.data(), int32(row), target->map, target->map.bounds, target->destination);
}

}  // namespace

int CMacPictPixmap::decodeJPEG(const tPictRect& source, u32 dataSize) {
  u32 position = 0, length = 0;
  if (!m_input.getPos(m_input.userData, &position) || !m_input.getLength(m_input.userData, &length)) return 0;
  if (dataSize == 0 || dataSize > length - std::min(position, length)) return 0;
  std::unique_ptr<u8[]> data(new (std::nothrow) u8[dataSize]);
  if (!data || !m_input.read(m_input.userData, data.get(), dataSize)) return 0;

  CJPEGinfo info;
  if (jpegGetInfo(data.get(), dataSize, &info) != 0) return 0;
  const u32 components = jpegGetFrameComponentsFromPtr(data.get(), dataSize);
  if (components != info.m_components || (components != 1 && components != 3 && components != 4)) return 0;
  const int32 top = int32(source.top) + m_coveredHeight;
  const int32 bottom = int32(source.bottom) + m_coveredHeight;
  // An image of more pixels than the whole canvas may have is not decoded:
  // a few bytes can declare one of a gigapixel.
  if (info.m_width == 0 || info.m_height == 0 || info.m_width > 0x7FFF || info.m_height > 0x7FFF || bottom > 0x7FFF ||
      u64(info.m_width) * info.m_height > m_maxPixels) {
    return 0;
  }
  tJPEGRowTarget target;
  target.pict = this;
  target.map.bounds = tPictRect{0, 0, int16_t(info.m_height), int16_t(info.m_width)};
  // CMYK comes from the core converted to RGB.
  target.map.pixelSize = components == 1 ? 8 : 24;
  target.destination = tPictRect{int16_t(top), source.left, int16_t(bottom), source.right};
  target.rgb.resize(size_t(info.m_width) * 3);
  tJPEGRows rows = {JPEGParam(), &target};
  const int convert = components == 4;
  if (jpegDecompressFromPtr(data.get(), dataSize, convert, drawJPEGRow, &rows.param, 0, 0) != 0) return 0;
  m_coveredHeight = u16(m_coveredHeight + heightOf(source));
  return 1;
}
