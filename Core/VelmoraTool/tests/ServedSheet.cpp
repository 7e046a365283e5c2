// What the served tests read of VelmoraSearch's output (ServedSheet.h).

#include "ServedSheet.h"

#include <turbojpeg.h>

#include <algorithm>
#include <sstream>

#include "ProgramRuns.h"

namespace {

bool varies(const std::string& jpeg) {
  tjhandle decoder = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colours = 0;
  std::vector<unsigned char> pixels;
  bool decoded = tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), &width,
                                     &height, &subsampling, &colours) == 0;
  if (decoded) {
    pixels.resize(size_t(width) * height * 3);
    decoded = tjDecompress2(decoder, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), pixels.data(),
                            width, 0, height, TJPF_RGB, 0) == 0;
  }
  tjDestroy(decoder);
  return decoded && std::any_of(pixels.begin(), pixels.end(), [&](unsigned char p) { return p != pixels[0]; });
}

}  // namespace

std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

std::vector<tSheetPicture> sheetPictures(const std::string& sheet, const std::string& root) {
  const std::string page = fileText(sheet);
  std::vector<tSheetPicture> pictures;
  for (size_t at = page.find("<img src=\""); at != std::string::npos; at = page.find("<img src=\"", at + 1)) {
    const size_t source = at + 10, alt = page.find("\" alt=\"", source);
    if (alt == std::string::npos) break;
    tSheetPicture picture;
    picture.name = page.substr(alt + 7, page.find('"', alt + 7) - alt - 7);
    picture.varies = varies(fileText(root + "/" + page.substr(source, alt - source)));
    pictures.push_back(picture);
  }
  return pictures;
}
