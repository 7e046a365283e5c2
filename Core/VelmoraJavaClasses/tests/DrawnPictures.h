// Pixel maps the pixmap tests draw and read back byte by byte.

#ifndef VELMORAJC_TESTS_DRAWN_PICTURES_H
#define VELMORAJC_TESTS_DRAWN_PICTURES_H

#include <gtest/gtest.h>

#include <functional>

#include "CPixelMap.h"

// Gives `map` new pixels of `bits` bits in `order` whose bytes
// `fill(x, y, byte)` gives: x the first pixel the byte holds, byte its
// index within the pixel.
inline void drawPicture(CPixelMap* map, u32 width, u32 height, u32 bits, upmSampleOrder order, int isColor,
                        const std::function<u8(u32, u32, u32)>& fill) {
  ASSERT_EQ(1, map->newPixelMap(width, height, bits, order, upmAlignByte, isColor, bits <= 8));
  u8* const rows = map->lockPixels();
  const u32 bytes = u32(CPixelMap::calculateRowBytes(width, bits, upmAlignByte));
  for (u32 y = 0; y < height; ++y)
    for (u32 b = 0; b < bytes; ++b) rows[u64(y) * map->rowBytes + b] = fill(b * 8 / bits, y, b % ((bits + 7) / 8));
  map->unlockPixels();
}

// Byte `byte` of pixel (x, y) of a map of 8 bits or more.
inline u8 pixelByte(CPixelMap* map, u32 x, u32 y, u32 byte) {
  const u8* const rows = map->lockPixels();
  const u8 value = rows[u64(y) * map->rowBytes + u64(x) * map->bitsPerPixel / 8 + byte];
  map->unlockPixels();
  return value;
}

#endif  // VELMORAJC_TESTS_DRAWN_PICTURES_H
