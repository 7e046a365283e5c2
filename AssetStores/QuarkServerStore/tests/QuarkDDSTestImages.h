// The page pictures a scripted document server answers with in the tests.

#ifndef QUARK_SERVER_STORE_TESTS_QUARK_DDS_TEST_IMAGES_H
#define QUARK_SERVER_STORE_TESTS_QUARK_DDS_TEST_IMAGES_H

#include <string>

#include "CPixelMap.h"
#include "JPEGTestImages.h"

// The base library's PNG of a width x height RGB image.
inline std::string encodedPNG(u32 width, u32 height) {
  CPixelMap map;
  unsigned char** encoded = nullptr;
  if (!map.newPixelMap(width, height, 24, upmOrderRGB, upmAlignByte, 1, 0) || !ommNewHdl(0, 0, &encoded))
    return std::string();
  u8* pixels = map.lockPixels();
  for (u32 i = 0; i < map.rowBytes * height; ++i) pixels[i] = u8(i * 13);
  map.unlockPixels();
  if (!map.pixelMapToPNG(encoded)) {
    ommDisposeHdl(encoded);
    return std::string();
  }
  return takeHandle(encoded);
}

#endif  // QUARK_SERVER_STORE_TESTS_QUARK_DDS_TEST_IMAGES_H
