// Bitmap, icon and cursor files built by the tests from the layouts of
// BMPUtils.h: every header size, bit-field masks, colour tables and stored
// rows as given, with or without the 14-byte file header.

#ifndef IMPORT_TESTS_BITMAP_FILE_BUILDER_H
#define IMPORT_TESTS_BITMAP_FILE_BUILDER_H

#include <algorithm>
#include <string>
#include <vector>

#include "OrvanTypes.h"

namespace bitmap_test {

inline void put16(std::string& s, u32 v) { s += {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
inline void put32(std::string& s, u32 v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// Colour-table entries of blue, green, red and reserved bytes from RGB
// triples (4-byte entries, reserved 0) or, with `os2`, 3-byte ones.
inline std::string colorTable(const std::vector<std::vector<u8>>& rgb, bool os2 = false, u8 reserved = 0) {
  std::string s;
  for (const std::vector<u8>& c : rgb) {
    s += {char(c[2]), char(c[1]), char(c[0])};
    if (!os2) s += char(reserved);
  }
  return s;
}

struct tBitmapLayout {
  u32 headerSize = 40;
  int32 width = 1, height = 1;
  u16 bits = 24;
  u32 compression = 0;
  u32 colorsUsed = 0;
  u32 pixelsPerMeter = 2835;
  u32 imageSizeField = 0;
  // Written inside 56-, 108- and 124-byte headers, else after the header.
  std::vector<u32> masks;
  std::string table;
  std::string pixels;  // stored rows, or RLE data
  bool bare = false;
};

// The info header of `layout`, padded with zeros to its size.
inline std::string infoHeader(const tBitmapLayout& layout) {
  std::string h;
  put32(h, layout.headerSize);
  if (layout.headerSize == 12) {
    put16(h, u32(layout.width));
    put16(h, u32(layout.height));
    put16(h, 1);
    put16(h, layout.bits);
    return h;
  }
  put32(h, u32(layout.width));
  put32(h, u32(layout.height));
  put16(h, 1);
  put16(h, layout.bits);
  put32(h, layout.compression);
  put32(h, layout.imageSizeField);
  put32(h, layout.pixelsPerMeter);
  put32(h, layout.pixelsPerMeter);
  put32(h, layout.colorsUsed);
  put32(h, 0);
  if (layout.headerSize == 56 || layout.headerSize == 108 || layout.headerSize == 124)
    for (u32 mask : layout.masks) put32(h, mask);
  h.resize(std::max<size_t>(h.size(), layout.headerSize), '\0');
  return h;
}

// Bytes between the info header and the colour table.
inline std::string maskBlock(const tBitmapLayout& layout) {
  std::string block;
  if (layout.headerSize == 40 || layout.headerSize == 12 || layout.headerSize == 64)
    for (u32 mask : layout.masks) put32(block, mask);
  return block;
}

inline std::string bitmapFile(const tBitmapLayout& layout) {
  const std::string body = infoHeader(layout) + maskBlock(layout) + layout.table;
  if (layout.bare) return body + layout.pixels;
  std::string file = "BM";
  put32(file, u32(14 + body.size() + layout.pixels.size()));
  put32(file, 0);
  put32(file, u32(14 + body.size()));
  return file + body + layout.pixels;
}

// Stored rows of `rows` (top row first) of `bytesPerRow`-byte rows, padded
// to 32 bits, bottom-up unless `topDown`.
inline std::string storedRows(const std::vector<std::string>& rows, bool topDown = false) {
  std::string s;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string row = rows[topDown ? i : rows.size() - 1 - i];
    row.resize((row.size() + 3) / 4 * 4, '\0');
    s += row;
  }
  return s;
}

// One image of an icon or cursor file: its directory entry and its data
// (a 40-byte header of twice the height, the table, XOR rows, AND rows).
struct tIconImage {
  u8 width = 1, height = 1, colorCount = 0, reserved = 0;
  u16 planesOrHotX = 1, bitsOrHotY = 1;
  u32 bytesInRes = 0;  // 0: the data's own size
  std::string data;
};

// The data of an icon image of `width` x `height` pixels.
inline std::string iconImageData(int32 width, int32 height, u16 bits, const std::string& table,
                                 const std::string& xorRows, const std::string& andRows) {
  tBitmapLayout layout;
  layout.width = width;
  layout.height = 2 * height;
  layout.bits = bits;
  return infoHeader(layout) + table + xorRows + andRows;
}

inline std::string iconFile(u16 type, const std::vector<tIconImage>& images) {
  std::string file;
  put16(file, 0);
  put16(file, type);
  put16(file, u32(images.size()));
  u32 offset = u32(6 + 16 * images.size());
  for (const tIconImage& image : images) {
    file += {char(image.width), char(image.height), char(image.colorCount), char(image.reserved)};
    put16(file, image.planesOrHotX);
    put16(file, image.bitsOrHotY);
    put32(file, image.bytesInRes ? image.bytesInRes : u32(image.data.size()));
    put32(file, offset);
    offset += u32(image.data.size());
  }
  for (const tIconImage& image : images) file += image.data;
  return file;
}

}  // namespace bitmap_test

#endif  // IMPORT_TESTS_BITMAP_FILE_BUILDER_H
