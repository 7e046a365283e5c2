// Output rows of the pixel-map adjustments and filters (upmPixelOutput.h).

#include "upmPixelOutput.h"

#include "upmColorConversion.h"

namespace {

// The display colour and alpha of one pixel in the map's own layout.
void displayPixel(const CPixelMap* map, const u8* pixel, u8 rgb[3], u8* alpha) {
  switch (map->bitsPerPixel) {
    case 8:
    case 16:
      rgb[0] = rgb[1] = rgb[2] = pixel[0];
      *alpha = map->bitsPerPixel == 16 ? pixel[1] : 0;
      return;
    case 24:
      if (map->sampleOrder == upmOrderLab) {
        colorConvertPixelToRGB(kupmModelLab, reinterpret_cast<const char*>(pixel), reinterpret_cast<char*>(rgb));
      } else {
        std::memcpy(rgb, pixel, 3);
      }
      *alpha = 0;
      return;
    default:
      // All four bytes of a CMYK pixel are inks, so none can serve as alpha and 255 is written for
      // it.
      if (map->sampleOrder == upmOrderCMYK) {
        colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(pixel), reinterpret_cast<char*>(rgb));
        *alpha = 255;
      } else {
        std::memcpy(rgb, pixel, 3);
        *alpha = pixel[3];
      }
  }
}

}  // namespace

bool upmAdjustableMap(const CPixelMap* map, bool allowLab) {
  if (!map->pixels) return false;
  switch (map->bitsPerPixel) {
    case 8:
      // An 8-bit colour map is refused because its bytes are table indices, and arithmetic on them
      // would pick unrelated colours.
      return map->sampleOrder == upmOrderByte && !map->isColor;
    case 16:
      return map->sampleOrder == upmOrder16;
    case 24:
      return map->sampleOrder == upmOrderRGB || (allowLab && map->sampleOrder == upmOrderLab);
    case 32:
      return map->sampleOrder == upmOrderRGBA || map->sampleOrder == upmOrderCMYK;
    default:
      return false;
  }
}

// The null-buffer return leaves display_ as it was, so an object must be opened once, while
// display_ still has its initial false.
int upmPixelOutput::open(const CPixelMap* map, u8* pixels, void* buffer, upmSampleOrder bufferOrder) {
  map_ = map;
  if (!buffer) {
    target_ = pixels;
    targetRowBytes_ = map->rowBytes;
    return 1;
  }
  if (bufferOrder != map->sampleOrder && bufferOrder != upmOrderARGB && bufferOrder != upmOrderBGRA) return 0;
  target_ = static_cast<u8*>(buffer);
  // Rows in the caller's buffer are aligned to whole bytes whatever the map's own alignment, so
  // this stride can differ from map->rowBytes, and the buffer must hold the map's height times it.
  targetRowBytes_ = CPixelMap::calculateRowBytes(map->width, bufferOrder, upmAlignByte);
  display_ = bufferOrder != map->sampleOrder;
  argb_ = bufferOrder == upmOrderARGB;
  return !display_ || scratch_.allocate(u64(map->width) * (map->bitsPerPixel / 8));
}

// In a display order each y gets the same scratch row, so finish(y) must run before the next row
// is written, or row y is lost.
u8* upmPixelOutput::row(u32 y) const { return display_ ? scratch_.as<u8>() : target_ + y * targetRowBytes_; }

void upmPixelOutput::finish(u32 y) {
  if (!display_) return;
  const u32 step = map_->bitsPerPixel / 8;
  const u8* pixel = scratch_.as<u8>();
  u8* out = target_ + y * targetRowBytes_;
  for (u32 x = 0; x < map_->width; ++x, pixel += step, out += 4) {
    u8 rgb[3], alpha;
    displayPixel(map_, pixel, rgb, &alpha);
    if (argb_) {
      out[0] = alpha, out[1] = rgb[0], out[2] = rgb[1], out[3] = rgb[2];
    } else {
      // An RGB pixel 10, 20, 30 has alpha 0 and leaves here as 30, 20, 10, 0; the ARGB branch
      // gives 0, 10, 20, 30.
      out[0] = rgb[2], out[1] = rgb[1], out[2] = rgb[0], out[3] = alpha;
    }
  }
}
