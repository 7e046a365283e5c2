// The preview pixmap files of the remote pixmap tests, written by hand as
// a worker writes them: the 16-byte header (depth, width, height, colour
// space in the host's byte order), the rows, the ICC profile.

#ifndef VELMORACOMPONENTS_TESTS_PIXMAP_FILES_H
#define VELMORACOMPONENTS_TESTS_PIXMAP_FILES_H

#include <cstdint>
#include <fstream>
#include <string>

#include "IPixmap.h"

struct tPixmapFile {
  uint32_t depth;
  uint32_t width;
  uint32_t height;
  uint32_t colorSpace;
  std::string profile;

  uint64_t rowBytes() const { return pixmapRowBytes(width, depth); }
  // Rows of bytes that differ from row to row and along each row.
  std::string rows() const {
    std::string bytes(size_t(rowBytes() * height), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7 + i / rowBytes() * 13) % 251);
    return bytes;
  }
  // Writes the file with `rows` (the pattern above when empty).
  void write(const std::string& path, const std::string& pixels = "") const {
    const uint32_t header[4] = {depth, width, height, colorSpace};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out << (pixels.empty() ? rows() : pixels) << profile;
  }
};

#endif  // VELMORACOMPONENTS_TESTS_PIXMAP_FILES_H
