// What the tests of the picture filters share to set a filter's reading
// beside the format's own tools: running a tool quietly or for its
// output, a file's bytes, a decode of a tool reduced by ffmpeg's area
// average over white (as the filters lay transparent pixels), and the
// count of pixels that differ by the class library's picture comparison.
// Header-only, for the test programs that link the class library.

#ifndef FILTER_TEST_SUPPORT_PICTURE_TOOL_CHECKS_H
#define FILTER_TEST_SUPPORT_PICTURE_TOOL_CHECKS_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPixmapCompare.h"
#include "IPixmap.h"
#include "MemoryPixmaps.h"

namespace picturetools {

// Runs `command` with its output dropped; whether it succeeded.
inline bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// What `command` writes to its standard output.
inline std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  pclose(pipe);
  return text;
}

inline std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The picture `decoded` (any file ffmpeg reads) reduced by ffmpeg's area
// average to `width` x `height` over white, packed RGB; `raw` is the
// scratch file it is written to. Empty when ffmpeg fails.
inline std::string areaReduced(const std::string& decoded, unsigned width, unsigned height, const std::string& raw) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string scale = std::to_string(width) + ":" + std::to_string(height);
  if (!run("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=white:s=" + size + " -i '" + decoded +
           "' -filter_complex '[1]scale=" + scale +
           ":flags=area,format=rgba[s];[0]format=rgba[b];[b][s]overlay=format=rgb,format=rgb24' -frames:v 1 -f "
           "rawvideo '" +
           raw + "'")) {
    return std::string();
  }
  return bytesOf(raw);
}

// The pixels of `pixmap` that differ from `reference` (packed RGB of the
// same size) by a colour distance of 16 or more, through the class
// library's comparison; -1 when the sizes differ or the comparison fails.
inline long differingPixels(IPixmap* pixmap, const std::string& reference) {
  unsigned bits = 0, width = 0, height = 0;
  if (!pixmap || pixmap->getInfo(&bits, &width, &height) != kcomSuccess || reference.size() != width * height * 3u)
    return -1;
  std::vector<u8> bytes(reference.begin(), reference.end()), result(bytes.size());
  CInterfacePtr<IPixmap> expected, difference;
  if (newMemoryPixmap(24, width, height, bytes, &expected) != kcomSuccess ||
      newMemoryPixmap(24, width, height, result, &difference) != kcomSuccess)
    return -1;
  CPixmapCompareParams params;
  params.tolerance = 16;
  if (!CPixmapCompare::process(pixmap, expected, params, difference)) return -1;
  std::vector<u8> shown(size_t(width) * height * 3);
  if (difference->getPixelsInRect(0, 0, width, height, unsigned(shown.size()), shown.data()) != kcomSuccess) return -1;
  long differing = 0;
  for (size_t at = 0; at < shown.size(); at += 3)
    differing += shown[at] != 0x80 || shown[at + 1] != 0x80 || shown[at + 2] != 0x80;
  return differing;
}

}  // namespace picturetools

#endif  // FILTER_TEST_SUPPORT_PICTURE_TOOL_CHECKS_H
