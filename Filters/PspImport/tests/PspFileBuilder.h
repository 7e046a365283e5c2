// Paint Shop Pro files built block by block for the filter's tests: the
// file header, the general attributes, a creator block, a composite image
// bank of thumbnail and composite (each uncompressed, run-length, zlib or
// JPEG), a palette block and a single-layer bank. No program writes the
// format, so the files follow the documented block layout; the pixels a
// test expects are the ones it gave the builder.

#ifndef PSP_IMPORT_TESTS_PSP_FILE_BUILDER_H
#define PSP_IMPORT_TESTS_PSP_FILE_BUILDER_H

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CPixelMap.h"
#include "OrvanTypes.h"
#include "ommMemory.h"
#include "ummHandles.h"

namespace psp_test {

inline std::string le16(u32 v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
inline std::string le32(u32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }
inline std::string leDouble(double d) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &d, 8);
  return bytes;
}

// A block or sub-block: the header (identifier "~BK\0", type, length) and
// the body.
inline std::string block(u16 type, const std::string& body) {
  return std::string("~BK\0", 4) + le16(type) + le32(u32(body.size())) + body;
}

inline std::string fileHeader(u16 major = 5, u16 minor = 0) {
  std::string signature = "Paint Shop Pro Image File\n\x1a";
  signature.resize(32, '\0');
  return signature + le16(major) + le16(minor);
}

struct tGeneral {
  int32_t width = 4, height = 2;
  double resolution = 72;
  u16 compression = 0, bitDepth = 24;
  bool greyscale = false;
  u16 layerCount = 2;
};

inline std::string generalBlock(const tGeneral& g) {
  const std::string chunk = leDouble(g.resolution) + char(1) + le16(g.compression) + le16(g.bitDepth) + le16(1) +
                            le32(g.bitDepth <= 8 ? 1u << g.bitDepth : 0) + char(g.greyscale ? 1 : 0) + le32(0) +
                            le32(0) + le16(g.layerCount) + le32(1);
  const std::string body = le32(46) + le32(u32(g.width)) + le32(u32(g.height)) + chunk;
  return block(0, body);
}

// Creator fields of (type, data).
inline std::string creatorBlock(const std::vector<std::pair<u16, std::string>>& fields) {
  std::string body;
  for (const auto& field : fields) body += block(field.first, field.second);
  return block(1, body);
}

// Run-length coding: repeats of three or more become a repeat, the rest
// literal runs of at most 128 bytes.
inline std::string runLength(const std::string& raw) {
  std::string out;
  size_t i = 0;
  while (i < raw.size()) {
    size_t run = 1;
    while (i + run < raw.size() && raw[i + run] == raw[i] && run < 127) ++run;
    if (run >= 3) {
      out += char(128 + run);
      out += raw[i];
      i += run;
      continue;
    }
    size_t literal = 0;
    while (i + literal < raw.size() && literal < 128) {
      size_t ahead = 1;
      while (i + literal + ahead < raw.size() && raw[i + literal + ahead] == raw[i + literal] && ahead < 3) ++ahead;
      if (ahead >= 3) break;
      ++literal;
    }
    out += char(literal);
    out.append(raw, i, literal);
    i += literal;
  }
  return out;
}

inline std::string deflated(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  EXPECT_EQ(Z_OK, compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                           uLong(raw.size())));
  out.resize(size);
  return out;
}

// The channel's stored bytes in `compression` (0, 1 or 2).
inline std::string encoded(const std::string& raw, u16 compression) {
  return compression == 1 ? runLength(raw) : compression == 2 ? deflated(raw) : raw;
}

// JPEG data of 24-bit RGB rows, or of grey brightness rows with `grey`, by
// the base library's encoder.
inline std::string jpegOf(const std::string& pixels, u32 width, u32 height, bool grey = false) {
  CPixelMap map;
  const u32 bytesPerPixel = grey ? 1 : 3;
  EXPECT_EQ(1, grey ? map.newPixelMap(width, height, 8, upmOrderByte, upmAlignByte, 0, 1)
                    : map.newPixelMap(width, height, 24, upmOrderRGB, upmAlignByte, 1, 0));
  u8* rows = map.lockPixels();
  for (u32 y = 0; y < height; ++y) {
    for (u32 i = 0; i < width * bytesPerPixel; ++i) {
      const u8 value = u8(pixels[y * width * bytesPerPixel + i]);
      // A grey map holds 255 - brightness.
      rows[y * map.rowBytes + i] = grey ? u8(255 - value) : value;
    }
  }
  map.unlockPixels();
  unsigned char** handle = nullptr;
  EXPECT_EQ(1, ummNewHdlFromPtr("", 0, &handle));
  EXPECT_EQ(1, map.pixelMapToJPEG(100, handle));
  std::string jpeg(reinterpret_cast<char*>(*handle), ommGetHdlSize(handle));
  ommDisposeHdl(handle);
  return jpeg;
}

// One image of a bank: its attributes and its stored channels (each the
// raw bytes of one channel, rows as the format pads them), or its JPEG
// data for compression 3.
struct tImage {
  int32_t width = 4, height = 2;
  u16 bitDepth = 24, compression = 0;
  u16 imageType = 0;  // 0 composite, 1 thumbnail
  std::vector<std::string> channels;
  // Blue, green, red, reserved per entry; written for depths below 24.
  std::string palette;
  u32 paletteCount = 0;
  std::string jpeg;
  // When set, the first channel's uncompressed length (else its raw size).
  u32 uncompressedLength = 0;
};

inline std::string paletteBlock(const std::string& entries, u32 count) {
  return block(2, le32(8) + le32(count) + entries);
}

inline std::string channelBlock(const std::string& raw, u16 compression, u32 uncompressedLength, u16 channelType) {
  const std::string data = encoded(raw, compression);
  return block(5, le32(16) + le32(u32(data.size())) + le32(uncompressedLength) + le16(2) + le16(channelType) + data);
}

inline std::string channelBlocks(const tImage& image) {
  std::string out;
  for (size_t c = 0; c < image.channels.size(); ++c) {
    const u32 length = c == 0 && image.uncompressedLength ? image.uncompressedLength : u32(image.channels[c].size());
    out += channelBlock(image.channels[c], image.compression, length, u16(c + 1));
  }
  return out;
}

inline std::string bankBlock(const std::vector<tImage>& images) {
  std::string body = le32(8) + le32(u32(images.size()));
  for (const tImage& image : images)
    body += block(17, le32(24) + le32(u32(image.width)) + le32(u32(image.height)) + le16(image.bitDepth) +
                          le16(image.compression) + le16(1) + le32(0) + le16(image.imageType));
  for (const tImage& image : images) {
    if (image.compression == 3) {
      body += block(18, le32(14) + le32(u32(image.jpeg.size())) + le32(u32(image.width * image.height * 3)) +
                            le16(image.imageType) + image.jpeg);
      continue;
    }
    std::string composite = le32(8) + le16(1) + le16(u16(image.channels.size()));
    if (image.bitDepth <= 23) composite += paletteBlock(image.palette, image.paletteCount);
    body += block(9, composite + channelBlocks(image));
  }
  return block(16, body);
}

// A layer bank of one raster layer (type 1) holding `image`'s channels.
inline std::string layerBankBlock(const tImage& image) {
  const std::string name = "Background";
  std::string info = le16(u16(name.size())) + name + char(1) + std::string(32, '\0') + std::string(5, '\0') +
                     std::string(32, '\0') + std::string(3, '\0') + le16(5) + std::string(40, '\0') + char(0) +
                     le32(0);
  info = le32(u32(info.size() + 4)) + info;
  const std::string bitmap = le32(8) + le16(1) + le16(u16(image.channels.size()));
  return block(3, block(4, info + bitmap + channelBlocks(image)));
}

// A palette of `count` entries of (red, green, blue), stored blue first.
inline std::string paletteEntries(const std::vector<std::vector<u8>>& colors) {
  std::string out;
  for (const auto& c : colors) out += std::string{char(c[2]), char(c[1]), char(c[0]), '\0'};
  return out;
}

}  // namespace psp_test

#endif  // PSP_IMPORT_TESTS_PSP_FILE_BUILDER_H
