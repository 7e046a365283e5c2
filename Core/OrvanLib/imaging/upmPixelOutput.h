// Where the adjustments and filters of a pixel map write their rows: back
// into the map, into a caller's buffer in the map's own layout, or into a
// caller's buffer in one of the two 32-bit display orders (CPixelMap.h lists
// the layouts). Not exported.

#ifndef UPM_PIXEL_OUTPUT_H
#define UPM_PIXEL_OUTPUT_H

#include <cstring>

#include "CPixelMap.h"
#include "upmHelpers.h"

// True for the maps the adjustments and filters work on: 8-bit gray, 16-bit,
// 24-bit RGB (and Lab when `allowLab`), 32-bit RGBA and CMYK.
bool upmAdjustableMap(const CPixelMap* map, bool allowLab);

class upmPixelOutput {
 public:
  // Checks the buffer order and prepares the rows; 0 when the order is
  // refused or the conversion row cannot be allocated. A null `buffer` means
  // the map's own pixels. REQUIRES: the map is adjustable and locked at
  // `pixels`.
  int open(const CPixelMap* map, u8* pixels, void* buffer, upmSampleOrder bufferOrder);

  // Where row y receives its pixels in the map's own layout.
  u8* row(u32 y) const;
  // Completes row y once its pixels are in place.
  void finish(u32 y);

 private:
  const CPixelMap* map_ = nullptr;
  u8* target_ = nullptr;  // the map's pixels or the caller's buffer
  u64 targetRowBytes_ = 0;
  bool display_ = false;  // buffer in order 9 or 10: rows go through scratch_
  bool argb_ = false;
  upmScratch scratch_;
};

// Runs `transform(source pixel, destination pixel)` over every pixel of an
// adjustable map in row order, writing through upmPixelOutput. Source and
// destination are the same when the map changes in place.
template <typename Transform>
int upmTransformPixels(CPixelMap* map, bool allowLab, void* buffer, upmSampleOrder bufferOrder, Transform transform) {
  if (!upmAdjustableMap(map, allowLab)) return 0;
  upmPixelsLocked px(map);
  upmPixelOutput out;
  if (!out.open(map, px.base(), buffer, bufferOrder)) return 0;
  const u32 step = map->bitsPerPixel / 8;
  for (u32 y = 0; y < map->height; ++y) {
    const u8* source = px.row(y);
    u8* target = out.row(y);
    for (u32 x = 0; x < map->width; ++x) transform(source + u64(x) * step, target + u64(x) * step);
    out.finish(y);
  }
  return 1;
}

// Copies a pixel unless it is already in place.
inline void upmCopyPixel(const u8* source, u8* target, u32 bytes) {
  if (source != target) std::memcpy(target, source, bytes);
}

#endif  // UPM_PIXEL_OUTPUT_H
