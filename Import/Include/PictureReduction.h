// Reducing a decoded picture to the size of a thumbnail or a preview, for
// the raster filters whose libraries decode at full size only: the size
// that fits a square, and the reduction by the area each output pixel
// covers. Compiled into the raster filters (RasterFilterShared).

#ifndef PICTURE_REDUCTION_H
#define PICTURE_REDUCTION_H

#include <vector>

#include "OrvanTypes.h"

// The size of a picture of `width` x `height` that fits a square of
// `side`: never larger than the picture, at least one pixel a side.
void fitInSquare(u32 width, u32 height, u32 side, u32* fittedWidth, u32* fittedHeight);

// `rows` (`height` rows of `width` pixels of `channels` bytes, 3 for RGB
// or 4 for RGBA, `stride` bytes apart) reduced to `outWidth` x `outHeight`
// by the area each output pixel covers, into packed RGB rows, laid over
// white where there is alpha. One output row of sums is held at a time.
// REQUIRES: 0 < outWidth <= width, 0 < outHeight <= height.
void reducePixels(const u8* rows, size_t stride, u32 width, u32 height, int channels, u32 outWidth, u32 outHeight,
                  std::vector<u8>* rgb);

#endif  // PICTURE_REDUCTION_H
