// A writer of QuickDraw pictures for the tests of the picture renderer:
// the header of a version 1 or 2 picture, opcodes with their data, and the
// records of pixel maps (colour tables, PackBits rows) and QuickTime JPEG
// images, laid byte by byte as the format defines them.

#ifndef IMPORT_TESTS_PICT_BUILDER_H
#define IMPORT_TESTS_PICT_BUILDER_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

namespace pict_builder {

struct tTestRect {
  int top, left, bottom, right;
};

class PictBuilder {
 public:
  // A picture of `frame` with its version opcode and, for version 2, the
  // header opcode (version -1, or the extended form FFFE whose source
  // rectangle is then `source`).
  explicit PictBuilder(int version = 2, tTestRect frame = {0, 0, 64, 64}, bool extended = false,
                       tTestRect source = {0, 0, 0, 0})
      : m_version(version) {
    be16(0).rect(frame);
    if (version == 1) {
      u8(0x11).u8(0x01);
      return;
    }
    be16(0x0011).be16(0x02FF).be16(0x0C00);
    if (extended) {
      be16(0xFFFE).be16(0).be32(72 << 16).be32(72 << 16).rect(source).be32(0);
    } else {
      be32(0xFFFFFFFF).be32(0).be32(0).be32(0).be32(0).be32(0);
    }
  }

  // An opcode: one byte in version 1; in version 2 two, behind a pad byte
  // that brings the data to an even offset.
  PictBuilder& op(u32 opcode) {
    if (m_version == 1) return u8(opcode);
    if (m_bytes.size() % 2) u8(0);
    return be16(opcode);
  }
  PictBuilder& u8(u32 value) {
    m_bytes += char(value & 0xFF);
    return *this;
  }
  PictBuilder& be16(u32 value) { return u8(value >> 8).u8(value); }
  PictBuilder& be32(u32 value) { return be16(value >> 16).be16(value); }
  PictBuilder& point(int v, int h) { return be16(u32(v)).be16(u32(h)); }
  PictBuilder& rect(tTestRect r) { return be16(u32(r.top)).be16(u32(r.left)).be16(u32(r.bottom)).be16(u32(r.right)); }
  PictBuilder& color(u32 red, u32 green, u32 blue) { return be16(red).be16(green).be16(blue); }
  PictBuilder& bytes(const std::string& data) {
    m_bytes += data;
    return *this;
  }

  // The polygon opcode's size, bounds and points.
  PictBuilder& polygon(u32 opcode, tTestRect bounds, const std::vector<std::pair<int, int>>& points) {
    op(opcode).be16(u32(10 + 4 * points.size())).rect(bounds);
    for (const auto& [v, h] : points) point(v, h);
    return *this;
  }

  // The end opcode; the picture's bytes.
  std::string finish() { return op(0xFF).bytes(); }
  const std::string& bytes() const { return m_bytes; }
  size_t size() const { return m_bytes.size(); }

 private:
  int m_version;
  std::string m_bytes;
};

// ---- Pixel data

// `row` in PackBits: literal runs of at most 128 bytes.
inline std::string packBitsLiterals(const std::string& row) {
  std::string packed;
  for (size_t at = 0; at < row.size(); at += 128) {
    const std::string run = row.substr(at, 128);
    packed += char(run.size() - 1);
    packed += run;
  }
  return packed;
}

// A packed row with its byte count (16-bit for rows of more than 250 row
// bytes).
inline std::string countedRow(const std::string& packed, u32 rowBytes) {
  std::string counted;
  if (rowBytes > 250) counted += char(packed.size() >> 8);
  counted += char(packed.size() & 0xFF);
  return counted + packed;
}

// A pixel map's record from its row bytes (the mark set) to its reserved
// field.
inline std::string pixMapRecord(u32 rowBytes, tTestRect bounds, u32 packType, u32 pixelSize, u32 cmpCount,
                                u32 cmpSize) {
  PictBuilder record(2);
  const size_t header = record.size();
  record.be16(rowBytes | 0x8000).rect(bounds).be16(0).be16(packType).be32(0).be32(72 << 16).be32(72 << 16);
  record.be16(pixelSize > 8 ? 16 : 0).be16(pixelSize).be16(cmpCount).be16(cmpSize).be32(0).be32(0).be32(0);
  return record.bytes().substr(header);
}

// A colour table of `colors` (8-bit red, green, blue each), index by index.
inline std::string colorTable(const std::vector<std::vector<u32>>& colors) {
  PictBuilder table(2);
  const size_t header = table.size();
  table.be32(0).be16(0).be16(u32(int(colors.size()) - 1));
  for (size_t index = 0; index < colors.size(); ++index) {
    table.be16(u32(index)).color(colors[index][0] * 257, colors[index][1] * 257, colors[index][2] * 257);
  }
  return table.bytes().substr(header);
}

// Source and destination rectangles and the transfer mode (srcCopy).
inline std::string copyRects(tTestRect source, tTestRect destination) {
  PictBuilder rects(2);
  const size_t header = rects.size();
  rects.rect(source).rect(destination).be16(0);
  return rects.bytes().substr(header);
}

// The data of an 8200 opcode: the fixed fields with `source`, an image
// description of `descriptionSize` bytes for `codec`, and `data` (whose
// size the description states as `statedSize`).
inline std::string quickTimeImage(tTestRect source, const std::string& codec, const std::string& data,
                                  u32 descriptionSize = 86, u32 statedSize = ~0u) {
  PictBuilder image(2);
  const size_t header = image.size();
  image.be16(0).bytes(std::string(36, '\0')).be32(0).rect({0, 0, 0, 0}).be16(0);
  image.rect(source).be32(0).be32(0);
  image.be32(descriptionSize).bytes(codec).be32(0).be16(0).be16(0).be16(0).be16(0).be32(0).be32(0).be32(0);
  image.be16(u32(source.right - source.left)).be16(u32(source.bottom - source.top)).be32(72 << 16).be32(72 << 16);
  image.be32(statedSize == ~0u ? u32(data.size()) : statedSize).be16(1).bytes(std::string(32, '\0')).be16(24);
  image.be16(0xFFFF);
  if (descriptionSize > 86) image.bytes(std::string(descriptionSize - 86, '\0'));
  return image.bytes().substr(header) + data;
}

}  // namespace pict_builder

#endif  // IMPORT_TESTS_PICT_BUILDER_H
