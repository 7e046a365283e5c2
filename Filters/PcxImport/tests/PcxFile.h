// PCX and DCX files as the PCX filter's tests lay them out: the 128-byte
// header, the image data as given and, when asked, the 256-colour palette
// behind its mark; DCX files as the directory and their pages.

#ifndef PCX_IMPORT_TESTS_PCX_FILE_H
#define PCX_IMPORT_TESTS_PCX_FILE_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

namespace pcx_test {

typedef std::vector<u8> tBytes;

inline std::string bytes(const tBytes& v) { return std::string(v.begin(), v.end()); }
inline std::string le16(u16 v) { return bytes({u8(v), u8(v >> 8)}); }
inline std::string le32(u32 v) { return le16(u16(v)) + le16(u16(v >> 16)); }

struct tPcx {
  u8 manufacturer = 10, encoding = 1, bitsPerPlane = 8, planes = 3;
  u16 xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  u16 xResolution = 72, yResolution = 72;
  std::string palette16 = std::string(48, '\0');
  u16 bytesPerLine = 2;
  std::string data;
  std::string palette256;  // behind the mark 12 when not empty

  std::string file() const {
    std::string header = {char(manufacturer), 5, char(encoding), char(bitsPerPlane)};
    header += le16(xMin) + le16(yMin) + le16(xMax) + le16(yMax) + le16(xResolution) + le16(yResolution);
    header += palette16 + '\0' + char(planes) + le16(bytesPerLine) + le16(1) + std::string(58, '\0');
    return header + data + (palette256.empty() ? "" : "\x0C" + palette256);
  }
};

// A DCX file of `pages`, the directory ended by 0.
inline std::string dcxFile(const std::vector<std::string>& pages) {
  std::string directory = le32(0x3ADE68B1), body;
  u32 at = u32(4 + 4 * (pages.size() + 1));
  for (const std::string& page : pages) {
    directory += le32(at + u32(body.size()));
    body += page;
  }
  return directory + le32(0) + body;
}

}  // namespace pcx_test

#endif  // PCX_IMPORT_TESTS_PCX_FILE_H
