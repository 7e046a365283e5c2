// The player's image buffer, its rectangle operations, compositing and the
// bilinear sampling of bitmap fills.

#include "Image.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "Color.h"

namespace {

// Where the pixels of an image made by dd_newImage start, behind its
// record, aligned for any pixel access.
constexpr size_t kInlineDataOffset = (sizeof(_ddImage) + 15) / 16 * 16;

unsigned char* inlineData(const _ddImage* image) {
  return reinterpret_cast<unsigned char*>(const_cast<_ddImage*>(image)) + kInlineDataOffset;
}

uint32_t* rowPixels(const _ddImage* image, int y) {
  return reinterpret_cast<uint32_t*>(image->data + static_cast<size_t>(y) * image->rowstride);
}

// The pixel span of a whole-pixel rectangle, cut to the image.
struct PixelSpan {
  int x0, x1, y0, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelSpan pixelSpan(const _ddImage* image, _ddRect rect) {
  if (ddRect_isEmpty(rect)) return PixelSpan{0, 0, 0, 0};
  return PixelSpan{std::max(rect.left >> 10, 0), std::min(rect.right >> 10, static_cast<int>(image->width)),
                   std::max(rect.top >> 10, 0), std::min(rect.bottom >> 10, static_cast<int>(image->height))};
}

template <typename PixelStep>
void forEachPixel(_ddImage* image, _ddRect rect, PixelStep step) {
  const PixelSpan span = pixelSpan(image, rect);
  if (span.empty()) return;
  for (int y = span.y0; y < span.y1; ++y) {
    uint32_t* row = rowPixels(image, y);
    for (int x = span.x0; x < span.x1; ++x) row[x] = step(row[x]);
  }
}

void fillBytes(_ddImage* image, _ddRect rect, unsigned char byte) {
  const PixelSpan span = pixelSpan(image, rect);
  if (span.empty()) return;
  for (int y = span.y0; y < span.y1; ++y)
    std::memset(rowPixels(image, y) + span.x0, byte, static_cast<size_t>(span.x1 - span.x0) * 4);
}

// p + t/1024 of the way to q, channel by channel, rounding down.
uint32_t interp(int32_t t, uint32_t p, uint32_t q) {
  if (p == q) return p;
  const auto channel = [t](uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(static_cast<int32_t>(a) + ((t * (static_cast<int32_t>(b) - static_cast<int32_t>(a))) >> 10));
  };
  return ddColor_make(channel(ddColor_red(p), ddColor_red(q)), channel(ddColor_green(p), ddColor_green(q)),
                      channel(ddColor_blue(p), ddColor_blue(q)), channel(ddColor_alpha(p), ddColor_alpha(q)));
}

// Both coordinates in 1/1024 pixel, already inside the bitmap.
uint32_t bilinear(const _ddImage* image, int32_t x, int32_t y, int32_t x2, int32_t y2) {
  const auto at = [image](int32_t px, int32_t py) { return rowPixels(image, py >> 10)[px >> 10]; };
  return interp(y & 1023, interp(x & 1023, at(x, y), at(x2, y)), interp(x & 1023, at(x, y2), at(x2, y2)));
}

int32_t wrapInto(int64_t v, int64_t period) {
  const int64_t r = v % period;
  return static_cast<int32_t>(r < 0 ? r + period : r);
}

}  // namespace

uint32_t alpha_blend(uint32_t dst, uint32_t src) {
  const uint32_t dstAlpha = ddColor_alpha(dst);
  if (dstAlpha == 255 || ddColor_alpha(src) == 0) return dst;
  if (dstAlpha == 0) return src;
  return dst + ddColor_scale(src, 255 - dstAlpha);
}

_ddImage* dd_newImage(int width, int height, ddMallocFunc mallocFunc) {
  if (width < 0 || height < 0 || width * 4 > 65535 || height > 65535) return nullptr;
  // Record and pixels in one block: with only an allocator to hand, a
  // failed second allocation could not give the first one back.
  const size_t bytes = kInlineDataOffset + static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (bytes > 0xFFFFFFFFu) return nullptr;
  auto* image = static_cast<_ddImage*>(mallocFunc(static_cast<unsigned>(bytes)));
  if (image == nullptr) return nullptr;
  *image = _ddImage{ddImageOwnsData, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                    static_cast<uint16_t>(width * 4), inlineData(image)};
  return image;
}

_ddImage* dd_newImageFromBuffer(unsigned char* buffer, int width, int rowstride, int height,
                                ddMallocFunc mallocFunc) {
  if (width < 0 || height < 0 || rowstride < 0 || rowstride > 65535 || width > 65535 || height > 65535)
    return nullptr;
  auto* image = static_cast<_ddImage*>(mallocFunc(sizeof(_ddImage)));
  if (image == nullptr) return nullptr;
  *image = _ddImage{0, static_cast<uint16_t>(width), static_cast<uint16_t>(height), static_cast<uint16_t>(rowstride),
                    buffer};
  return image;
}

void dd_destroyImage(_ddImage* image, ddFreeFunc freeFunc) {
  if (image == nullptr) return;
  if ((image->flags & ddImageOwnsData) != 0 && image->data != inlineData(image)) freeFunc(image->data);
  freeFunc(image);
}

unsigned char* ddImage_getData(const _ddImage* image) { return image->data; }
int ddImage_getRowstride(const _ddImage* image) { return image->rowstride; }
int ddImage_getWidth(const _ddImage* image) { return image->width; }
int ddImage_getHeight(const _ddImage* image) { return image->height; }

void ddImage_setBuffer(_ddImage* image, unsigned char* data) {
  assert((image->flags & ddImageOwnsData) == 0 || image->data == inlineData(image));
  image->data = data;
  image->flags &= ~ddImageOwnsData;
}

uint32_t ddImage_getPixel(const _ddImage* image, int x, int y) {
  assert(x >= 0 && x < image->width && y >= 0 && y < image->height);
  return rowPixels(image, y)[x];
}

void ddImage_setPixel(_ddImage* image, int x, int y, uint32_t colour) {
  assert(x >= 0 && x < image->width && y >= 0 && y < image->height);
  rowPixels(image, y)[x] = colour;
}

void ddImage_clear(_ddImage* image, uint32_t colour) {
  for (int y = 0; y < image->height; ++y) std::fill_n(rowPixels(image, y), image->width, colour);
}

void ddImage_clearWhite(_ddImage* image) {
  std::memset(image->data, 0xFF, static_cast<size_t>(image->rowstride) * image->height);
}

void ddImage_clearBlack(_ddImage* image) {
  std::memset(image->data, 0, static_cast<size_t>(image->rowstride) * image->height);
}

void ddImage_fillRect(_ddImage* image, _ddRect rect, uint32_t colour) {
  forEachPixel(image, rect, [colour](uint32_t) { return colour; });
}

void ddImage_blendRect(_ddImage* image, _ddRect rect, uint32_t colour) {
  forEachPixel(image, rect, [colour](uint32_t pixel) { return alpha_blend(pixel, colour); });
}

void ddImage_clearRect(_ddImage* image, _ddRect rect) { fillBytes(image, rect, 0); }
void ddImage_fillRect_white(_ddImage* image, _ddRect rect) { fillBytes(image, rect, 0xFF); }
void ddImage_fillRect_black(_ddImage* image, _ddRect rect) { fillBytes(image, rect, 0); }

void ddImage_compositeTempBuffer(_ddImage* image, const uint32_t* buffer, int row, int first, int end) {
  if (row < 0 || row >= image->height) return;
  uint32_t* pixels = rowPixels(image, row);
  for (int x = std::max(first, 0); x < std::min(end, static_cast<int>(image->width)); ++x)
    pixels[x] = alpha_blend(pixels[x], buffer[x]);
}

uint32_t ddImage_getClippedPixel_blended(const _ddImage* image, int32_t x, int32_t y) {
  if (image->width == 0 || image->height == 0) return 0;
  const int32_t maxX = (image->width - 1) * 1024;
  const int32_t maxY = (image->height - 1) * 1024;
  const int32_t cx = std::clamp(x, 0, maxX);
  const int32_t cy = std::clamp(y, 0, maxY);
  return bilinear(image, cx, cy, std::min(cx + 1024, maxX), std::min(cy + 1024, maxY));
}

uint32_t ddImage_getTiledPixel_blended(const _ddImage* image, int32_t x, int32_t y) {
  if (image->width == 0 || image->height == 0) return 0;
  const int64_t w = int64_t{image->width} * 1024;
  const int64_t h = int64_t{image->height} * 1024;
  return bilinear(image, wrapInto(x, w), wrapInto(y, h), wrapInto(int64_t{x} + 1024, w),
                  wrapInto(int64_t{y} + 1024, h));
}
