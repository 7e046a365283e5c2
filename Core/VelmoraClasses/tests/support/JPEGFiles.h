// Real JPEG files for the tests that have the JPEG filter read or write
// them, encoded by the base library's pixel map.

#ifndef VELMORA_CLASSES_TESTS_JPEG_FILES_H
#define VELMORA_CLASSES_TESTS_JPEG_FILES_H

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "CPixelMap.h"

inline int writeJPEGBlock(void* data, unsigned size, void* context) {
  return std::fwrite(data, 1, size, static_cast<std::FILE*>(context)) == size;
}

// A JPEG file of `width` x `height` whose pixels depend on `seed`, with
// the folders above it.
inline void writeJPEG(const std::filesystem::path& path, unsigned width, unsigned height, unsigned seed) {
  std::filesystem::create_directories(path.parent_path());
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(width, height, 24, upmOrderRGB, upmAlignByte, 1, 0));
  u8* pixels = map.lockPixels();
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width * 3; ++x) pixels[u64(y) * map.rowBytes + x] = u8(x * seed + y);
  }
  map.unlockPixels();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file) << path;
  const int written = map.pixelMapToJPEGStream(85, writeJPEGBlock, file);
  ASSERT_EQ(0, std::fclose(file));
  ASSERT_EQ(1, written) << path;
}

#endif  // VELMORA_CLASSES_TESTS_JPEG_FILES_H
