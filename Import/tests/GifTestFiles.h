// GIF files for the tests of the GIF coding classes: made and read by
// giflib (the second implementation the codec is checked against),
// re-encoded by gifsicle, wrapped around LZW data of the codec's own, and
// taken apart into their first image's sub-blocks.

#ifndef IMPORT_TESTS_GIF_TEST_FILES_H
#define IMPORT_TESTS_GIF_TEST_FILES_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

struct tGifIndices {
  unsigned width = 0, height = 0;
  std::vector<u8> indices;  // row after row
};

// A picture of `colorBits`-bit indices: random, or flat when `flat`.
tGifIndices randomIndices(unsigned width, unsigned height, unsigned colorBits, bool flat, unsigned seed);

// A GIF89a file of the picture with a grey global table of 2^colorBits
// entries, coded by giflib.
std::vector<u8> giflibEncode(const tGifIndices& picture, unsigned colorBits);
// The same file re-coded by gifsicle at optimisation level 3.
std::vector<u8> gifsicleRecode(const std::vector<u8>& file);
// The first image's indices as giflib decodes them; empty indices when
// giflib refuses the file.
tGifIndices giflibDecode(const std::vector<u8>& file);

// A GIF89a file of `width` x `height` around `imageData` (the minimum code
// size byte, the sub-blocks and the terminator, as the encoder writes
// them), with a grey global table of 2^colorBits entries.
std::vector<u8> wrapImageData(unsigned width, unsigned height, unsigned colorBits, const std::vector<u8>& imageData);

// The first image's data: its minimum code size and its sub-blocks'
// bytes, each block without its count byte.
struct tGifImageData {
  unsigned minimumCodeSize = 0;
  std::vector<std::vector<u8>> blocks;
  std::vector<u8> joined() const;
};
tGifImageData firstImageData(const std::vector<u8>& file);

#endif  // IMPORT_TESTS_GIF_TEST_FILES_H
