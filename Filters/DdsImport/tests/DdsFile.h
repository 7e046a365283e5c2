// A DirectDraw Surface file as the DDS filter's tests lay it out: "DDS ",
// the 124-byte header with its pixel format, the Direct3D 10 extension
// header when asked for, then the image data as given.

#ifndef DDS_IMPORT_TESTS_DDS_FILE_H
#define DDS_IMPORT_TESTS_DDS_FILE_H

#include <cstring>
#include <string>
#include <vector>

#include "OrvanTypes.h"

namespace dds_test {

typedef std::vector<u8> tBytes;

inline std::string bytes(const tBytes& v) { return std::string(v.begin(), v.end()); }
inline std::string le16(u16 v) { return bytes({u8(v), u8(v >> 8)}); }
inline std::string le32(u32 v) { return le16(u16(v)) + le16(u16(v >> 16)); }
inline std::string floatBytes(float f) {
  u32 v = 0;
  // Copies the bit pattern, not the value: 0.5f becomes 0x3F000000 and is written as 00 00 00 3F.
  std::memcpy(&v, &f, 4);
  return le32(v);
}
inline u32 code(const char (&c)[5]) {
  // The first letter takes the low byte, so `le32` writes the letters in reading order: "DXT1" is
  // 0x31545844. The u8 casts keep a negative char from spreading over the upper bits.
  return u32(u8(c[0])) | u32(u8(c[1])) << 8 | u32(u8(c[2])) << 16 | u32(u8(c[3])) << 24;
}

struct tDds {
  u32 width = 4, height = 4;
  u32 flags = 0x4, fourCC = 0, bitCount = 0;
  u32 masks[4] = {};
  bool extension = false;
  u32 dxgiFormat = 0;
  std::string data;

  static tDds withCode(const char (&c)[5]) {
    tDds dds;
    dds.fourCC = code(c);
    return dds;
  }
  static tDds withMasks(u32 flags, u32 bitCount, u32 red, u32 green, u32 blue, u32 alpha) {
    tDds dds;
    // These flags replace the default 0x4, and the code stays 0.
    dds.flags = flags, dds.bitCount = bitCount;
    dds.masks[0] = red, dds.masks[1] = green, dds.masks[2] = blue, dds.masks[3] = alpha;
    return dds;
  }
  static tDds withExtension(u32 format) {
    tDds dds = withCode("DX10");
    // `file()` looks at this flag alone: the code "DX10" by itself adds no extension header.
    dds.extension = true;
    dds.dxgiFormat = format;
    return dds;
  }

  // Height comes before width. Nothing ties `data` to the size or format, so tests can build files
  // that are cut short or claim huge sizes.
  std::string file() const {
    std::string header = "DDS " + le32(124) + le32(0x1007) + le32(height) + le32(width) + le32(0) + le32(0) + le32(1) +
                         std::string(44, '\0') + le32(32) + le32(flags) + le32(fourCC) + le32(bitCount);
    for (u32 mask : masks) header += le32(mask);
    header += le32(0x1000) + std::string(16, '\0');
    // Five more values lengthen the header from 128 to 148 bytes.
    if (extension) header += le32(dxgiFormat) + le32(3) + le32(0) + le32(1) + le32(0);
    return header + data;
  }
};

}  // namespace dds_test

#endif  // DDS_IMPORT_TESTS_DDS_FILE_H
