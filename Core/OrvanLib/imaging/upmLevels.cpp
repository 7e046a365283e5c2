// The level stretch and the luminance statistics of pixel maps
// (CPixelMap.h).

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "CPixelMap.h"
#include "upmHelpers.h"

namespace {

// Maps v to 0 up to lo, to 255 from hi on, linearly in between. With lo equal
// to hi everything up to that level becomes 0 and the rest 255.
void buildStretch(u32 lo, u32 hi, u8 table[256]) {
  for (u32 v = 0; v < 256; ++v) table[v] = v <= lo ? 0 : v >= hi ? 255 : u8((v - lo) * 255 / (hi - lo));
}

// The lowest and highest `value(pixel)` over all pixels; (initial low, 0)
// for a map without pixels.
template <typename Value>
std::pair<u32, u32> valueRange(const CPixelMap* map, const upmPixelsLocked& px, u32 lowest, Value value) {
  const u32 step = map->bitsPerPixel / 8;
  u32 highest = 0;
  for (u32 y = 0; y < map->height; ++y) {
    const u8* pixel = px.row(y);
    for (u32 x = 0; x < map->width; ++x, pixel += step) {
      lowest = std::min(lowest, value(pixel));
      highest = std::max(highest, value(pixel));
    }
  }
  return {lowest, highest};
}

// Stretches the first `channels` bytes of every pixel from lo..hi to 0..255.
void applyStretch(CPixelMap* map, const upmPixelsLocked& px, u32 lo, u32 hi, u32 channels) {
  u8 table[256];
  buildStretch(lo, hi, table);
  const u32 step = map->bitsPerPixel / 8;
  for (u32 y = 0; y < map->height; ++y) {
    u8* pixel = px.row(y);
    for (u32 x = 0; x < map->width; ++x, pixel += step) {
      for (u32 c = 0; c < channels; ++c) pixel[c] = table[pixel[c]];
    }
  }
}

}  // namespace

int CPixelMap::optimizePixelMap() {
  // Below 8 bits there are too few levels to stretch; 40-bit pixels have no
  // colour meaning to measure.
  if (bitsPerPixel < 8 || bitsPerPixel == 40 || !pixels) return 1;
  if (bitsPerPixel == 24 || bitsPerPixel == 32) return optPixelMap24or32();
  if (!isColor) return optPixelMap8or16grayscale();

  // 8-bit palette and 16-bit 1-5-5-5 maps: through 24 bits and back.
  const u32 bits = bitsPerPixel;
  const upmSampleOrder order = sampleOrder;
  const int colour = isColor, table = hasColorTable;
  return setPixelType(24, upmOrderRGB, 1, 0) && optPixelMap24or32() && setPixelType(bits, order, colour, table);
}

int CPixelMap::optPixelMap24or32() {
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return 0;
  upmPixelsLocked px(this);
  if (!px.base()) return 1;
  const auto [lowest, highest] = valueRange(this, px, 1785, upmLuminanceSum);
  if (lowest == 0 && highest == 1785) return 1;
  applyStretch(this, px, lowest / 7, highest / 7, 3);
  return 1;
}

int CPixelMap::optPixelMap8or16grayscale() {
  if (bitsPerPixel != 8 && bitsPerPixel != 16) return 0;
  upmPixelsLocked px(this);
  if (!px.base()) return 1;
  const auto [lowest, highest] = valueRange(this, px, 255, [](const u8* pixel) { return u32(pixel[0]); });
  if (lowest == 0 && highest == 255) return 1;
  applyStretch(this, px, lowest, highest, 1);
  return 1;
}

int CPixelMap::measurePixelMap(int* mean, int* deviation) {
  *mean = 0;
  *deviation = 0;
  const u64 count = u64(width) * height;
  if (!pixels || count == 0) return 1;
  upmScratch rgbRow;
  if (bitsPerPixel != 24 && !rgbRow.allocate(u64(width) * 3)) return 0;

  u64 histogram[256] = {};
  upmPixelsLocked px(this);
  if (bitsPerPixel == 8) {
    // A byte a pixel: each value's luminance once, through the same
    // expansion, then the pixels by table (a thumbnail's statistics are
    // measured for every record).
    u8 values[256], rgb[256 * 3], luminance[256];
    for (u32 v = 0; v < 256; ++v) values[v] = u8(v);
    expandRowToPixels24or32(values, 256, 8, colorTable, isColor, rgb, 24);
    for (u32 v = 0; v < 256; ++v) luminance[v] = upmLuminance(rgb + 3 * v);
    for (u32 y = 0; y < height; ++y) {
      const u8* const row = px.row(y);
      for (u32 x = 0; x < width; ++x) ++histogram[luminance[row[x]]];
    }
  }
  for (u32 y = 0; y < height && bitsPerPixel != 8; ++y) {
    const u8* rgb = px.row(y);
    if (bitsPerPixel != 24) {
      expandRowToPixels24or32(rgb, width, bitsPerPixel, colorTable, isColor, rgbRow.as<u8>(), 24);
      rgb = rgbRow.as<u8>();
    }
    for (u32 x = 0; x < width; ++x) ++histogram[upmLuminance(rgb + 3 * u64(x))];
  }

  u64 sum = 0;
  for (u32 i = 0; i < 256; ++i) sum += i * histogram[i];
  const u64 average = sum / count;
  u64 spread = 0;
  for (u32 i = 0; i < 256; ++i) spread += u64(std::llabs(int64(i) - int64(average))) * histogram[i];
  *mean = int(average);
  *deviation = int(spread / count);
  return 1;
}
