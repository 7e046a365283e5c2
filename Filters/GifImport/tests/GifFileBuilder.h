// GIF files built block by block for the GIF filter's tests, their image
// data coded by the codec's encoder (which the codec's own tests check
// against giflib).

#ifndef GIF_IMPORT_TESTS_GIF_FILE_BUILDER_H
#define GIF_IMPORT_TESTS_GIF_FILE_BUILDER_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

class GifFileBuilder {
 public:
  // The header of `version` ("GIF89a") and the logical screen, with a
  // global table of `globalColors` (red, green, blue each; none when
  // empty) and the background index.
  GifFileBuilder(const char* version, unsigned width, unsigned height, std::vector<u8> globalColors, u8 background = 0);

  // A graphic control extension: transparent `index` when `transparent`.
  GifFileBuilder& control(bool transparent, u8 index);
  // An image of `indices` (rows as they are to be stored) at (left, top),
  // with a local table when `localColors` is not empty.
  GifFileBuilder& image(unsigned left, unsigned top, unsigned width, unsigned height, const std::vector<u8>& indices,
                        bool interlaced = false, std::vector<u8> localColors = {});
  // The file, with its trailer unless `withTrailer` is false.
  std::string file(bool withTrailer = true) const;

 private:
  void colorTable(const std::vector<u8>& colors);
  void put16(unsigned value);

  std::string m_bytes;
};

#endif  // GIF_IMPORT_TESTS_GIF_FILE_BUILDER_H
