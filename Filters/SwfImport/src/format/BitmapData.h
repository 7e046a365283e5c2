// What the bitmap tags share: the zlib-compressed data that ends a tag,
// and the bitmap character a decoded image becomes.
#pragma once

#include <cstdint>

#include "Reader.h"
#include "render/Image.h"

// The most pixels a movie's bitmap may declare: what players of the format
// accept (2^24 - 1), so that a few header bytes cannot ask for gigabytes.
constexpr int64_t kLargestBitmapPixels = 16777215;

inline bool isBitmapSizeAccepted(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width * height <= kLargestBitmapPixels;
}

// The rest of the tag inflated into a new block of capacity bytes from the
// memory list's mallocFunc, which the caller frees with its freeFunc. The
// block starts as fill, so bytes that the data do not deliver hold it; a
// zlib error is reported through errorFunc and the block kept as it is.
// Null when capacity is 0, above 32 bits or cannot be allocated.
unsigned char* inflateBitmapData(_ddReader* reader, uint64_t capacity, unsigned char fill);

// Stores image as a bitmap character under id in the root clip, or frees
// it when it cannot be stored. Null image: nothing.
void defineBitmap(_ddReader* reader, int id, _ddImage* image);
