// Pictures the Office Open XML filter's tests draw from: JPEG data of one
// colour written by the base library's encoder.

#ifndef OOXML_STORE_TESTS_SOLID_JPEG_H
#define OOXML_STORE_TESTS_SOLID_JPEG_H

#include <string>

#include "CPixelMap.h"
#include "ommMemory.h"

// A JPEG of width x height pixels of one colour (gray maps: one gray).
inline std::string solidJPEG(u32 width, u32 height, u8 red, u8 green, u8 blue, bool gray = false) {
  CPixelMap map;
  if (!map.newPixelMap(width, height, gray ? 8 : 24, gray ? upmOrderByte : upmOrderRGB, upmAlignByte, gray ? 0 : 1,
                       gray ? 1 : 0)) {
    return "";
  }
  unsigned char* const pixels = map.lockPixels();
  for (u32 row = 0; row < height; ++row) {
    for (u32 column = 0; column < width; ++column) {
      unsigned char* const pixel = pixels + u64(row) * map.rowBytes + column * (gray ? 1 : 3);
      if (gray) {
        pixel[0] = u8(255 - red);  // a gray index
      } else {
        pixel[0] = red;
        pixel[1] = green;
        pixel[2] = blue;
      }
    }
  }
  map.unlockPixels();
  unsigned char** handle = nullptr;
  std::string bytes;
  if (ommNewHdl(0, 0, &handle) && map.pixelMapToJPEG(95, handle)) {
    const CommHdlLock data(handle);
    bytes.assign(reinterpret_cast<const char*>(data.data()), ommGetHdlSize(handle));
  }
  if (handle) ommDisposeHdl(handle);
  return bytes;
}

#endif  // OOXML_STORE_TESTS_SOLID_JPEG_H
