// The player's image buffer: one 32-bit colour word 0xRRGGBBAA per pixel,
// premultiplied by alpha, rows top to bottom. Drawing runs front to back:
// every new colour goes under what a pixel already holds (alpha_blend), so
// an image starts cleared to 0 and its background is blended in last.
#pragma once

#include <cstdint>

#include "Rect.h"
#include "player/MemoryIO.h"

enum : int {
  ddImageOwnsData = 1,
};

struct _ddImage {
  int flags;  // ddImageOwnsData: the image frees data
  uint16_t width;
  uint16_t height;
  uint16_t rowstride;  // bytes per row
  unsigned char* data;
};

// src composited under dst; channels are added as one word, unclamped.
uint32_t alpha_blend(uint32_t dst, uint32_t src);

// Null when a row does not fit the 16-bit stride (width * 4 > 65535) or
// memory runs out. The image owns its new, uncleared buffer.
_ddImage* dd_newImage(int width, int height, ddMallocFunc mallocFunc);
// Wraps the caller's buffer without owning it; null when rowstride > 65535.
_ddImage* dd_newImageFromBuffer(unsigned char* buffer, int width, int rowstride, int height,
                                ddMallocFunc mallocFunc);
// Frees an owned buffer, then the record. Null: nothing.
void dd_destroyImage(_ddImage* image, ddFreeFunc freeFunc);

unsigned char* ddImage_getData(const _ddImage* image);
int ddImage_getRowstride(const _ddImage* image);
int ddImage_getWidth(const _ddImage* image);
int ddImage_getHeight(const _ddImage* image);
// The image draws into data from now on, which it does not own.
// REQUIRES: the image does not own its current buffer.
void ddImage_setBuffer(_ddImage* image, unsigned char* data);

// The pixel word at (x, y). REQUIRES: both inside the image.
uint32_t ddImage_getPixel(const _ddImage* image, int x, int y);
void ddImage_setPixel(_ddImage* image, int x, int y, uint32_t colour);

void ddImage_clear(_ddImage* image, uint32_t colour);
void ddImage_clearWhite(_ddImage* image);
void ddImage_clearBlack(_ddImage* image);

// The rectangle operations take device units aligned to whole pixels and
// cover rows top >> 10 to (bottom >> 10) - 1 and columns left >> 10 to
// (right >> 10) - 1, cut to the image; an empty rectangle is nothing.
void ddImage_fillRect(_ddImage* image, _ddRect rect, uint32_t colour);
// colour composited under each pixel.
void ddImage_blendRect(_ddImage* image, _ddRect rect, uint32_t colour);
void ddImage_clearRect(_ddImage* image, _ddRect rect);
void ddImage_fillRect_white(_ddImage* image, _ddRect rect);
void ddImage_fillRect_black(_ddImage* image, _ddRect rect);

// Composites buffer[first, end) under the pixels of one row, cut to the
// image.
void ddImage_compositeTempBuffer(_ddImage* image, const uint32_t* buffer, int row, int first, int end);

// Bilinear samples at (x, y) in 1/1024 bitmap pixel, for bitmap fills.
// Clipped: coordinates outside the bitmap take its border pixels.
uint32_t ddImage_getClippedPixel_blended(const _ddImage* image, int32_t x, int32_t y);
// Tiled: the bitmap repeats every width (height) * 1024 units both ways.
uint32_t ddImage_getTiledPixel_blended(const _ddImage* image, int32_t x, int32_t y);
