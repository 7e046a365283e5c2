// Layout and high-resolution files for the OPI tests and the fuzz seeds,
// built by hand from the public formats: EPS headers with OPI comments,
// TIFF files whose first directory holds the OPI image-ID tag, and JPEG
// files with HELIOS APP11 segments.

#ifndef OPI_CONVERTER_TESTS_OPI_FIXTURES_H
#define OPI_CONVERTER_TESTS_OPI_FIXTURES_H

#include <string>
#include <utility>
#include <vector>

#include "OrvanTypes.h"

namespace opi_fixtures {

inline std::string le16(u16 v) { return {char(v), char(v >> 8)}; }
inline std::string le32(u32 v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
inline std::string bigEndian16(u16 v) { return {char(v >> 8), char(v)}; }
inline std::string bigEndian32(u32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// An EPS file: the first line, `comments`, the end of the comments and a
// line of drawing.
inline std::string eps(const std::string& comments) {
  return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n" + comments + "%%EndComments\n0 0 moveto\n";
}

// A TIFF file whose one directory holds a width entry and, when `tagType`
// is not 0, the OPI image ID `id` (its terminating zero included in the
// count) of that type.
inline std::string tiff(bool big, const std::string& id, u16 tagType = 2) {
  auto e16 = [big](u16 v) { return big ? bigEndian16(v) : le16(v); };
  auto e32 = [big](u32 v) { return big ? bigEndian32(v) : le32(v); };
  const std::string value = id + '\0';
  const u16 entries = tagType ? 2 : 1;
  const u32 valueOffset = 8 + 2 + 12u * entries + 4;
  std::string file = std::string(big ? "MM" : "II") + e16(42) + e32(8) + e16(entries);
  file += e16(256) + e16(3) + e32(1) + e16(16) + e16(0);
  if (tagType) {
    file += e16(32781) + e16(tagType) + e32(u32(value.size()));
    file += value.size() <= 4 ? value + std::string(4 - value.size(), '\0') : e32(valueOffset);
  }
  file += e32(0);
  if (value.size() > 4) file += value;
  return file + std::string(16, '\0');
}

// A HELIOS record of a JPEG APP11 segment: an 8-byte identifier, a
// big-endian length and the data.
inline std::string heliosRecord(const std::string& id, const std::string& data) {
  return id + bigEndian16(u16(data.size())) + data;
}

// A JPEG file with one HELIOS APP11 segment holding `records` behind its
// 4 leading bytes, or none when `helios` is false.
inline std::string jpeg(const std::string& records, bool helios = true) {
  std::string file = "\xFF\xD8";
  const std::string body = "HELIOS" + std::string("\0\x01\x00\x00\x00", 5) + records;
  if (helios) file += "\xFF\xEB" + bigEndian16(u16(body.size() + 2)) + body;
  file += "\xFF\xFE" + bigEndian16(20) + std::string(18, 'c');
  return file + "\xFF\xD9";
}

}  // namespace opi_fixtures

#endif  // OPI_CONVERTER_TESTS_OPI_FIXTURES_H
