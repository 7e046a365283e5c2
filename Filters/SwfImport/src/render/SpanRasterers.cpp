// The span rasterers of solid, gradient and bitmap fills. The colour
// transform is tested for identity once per row, not per pixel.

#include "SpanRasterers.h"

#include <algorithm>

#include "Color.h"
#include "FixedMath.h"

namespace {

uint32_t weightAt(const _ddFillInstance* fill, int column) { return ddCoverage_weight(fill->coverage[column]); }

// The colour put (weight 255) or added (other weights) at one column.
void putOrAdd(uint32_t* pixel, uint32_t colour, uint32_t w) {
  if (w == 255)
    *pixel = colour;
  else
    *pixel += ddColor_scale(colour, w);
}

// The columns a rasterer may write: the fill's range within the buffer.
int firstColumn(const _ddFillInstance* fill) { return std::max(fill->first, 0); }
int endColumn(const _ddFillInstance* fill) { return std::min(fill->end, ddMaxColumns); }

// The fill-space point of the top-left corner of the row's first column.
void startPoint(const _ddFillInstance* fill, int row, int32_t* x, int32_t* y) {
  *x = wrap32(int64_t{firstColumn(fill)} * 1024);
  *y = wrap32(int64_t{row} * 1024);
  ddMatrix_apply(fill->inverse, x, y);
}

uint32_t gradientColour(_ddFillInstance* fill, int position, bool transform, _ddCXform cxform) {
  uint32_t colour = ddGradient_getColor(fill->gradient, position);
  if (transform) colour = ddCXform_apply(cxform, colour);
  return ddColor_premultiply(colour);
}

// Walks the fill's columns in fill space, stepping by the inverse's x
// column, and adds the colour that sample gives at each weight.
template <typename Sample>
void rasterStepped(uint32_t* buffer, _ddFillInstance* fill, int row, Sample sample) {
  int32_t x, y;
  startPoint(fill, row, &x, &y);
  const int end = endColumn(fill);
  for (int i = firstColumn(fill); i < end; ++i) {
    putOrAdd(&buffer[i], sample(x, y), weightAt(fill, i));
    x = wrap32(int64_t{x} + fill->inverse.a);
    y = wrap32(int64_t{y} + fill->inverse.c);
  }
}

template <typename PixelAt>
void bitmapRaster(uint32_t* buffer, _ddFillInstance* fill, int row, _ddCXform cxform, PixelAt pixelAt) {
  const bool transform = !ddCXform_isIdentity(cxform);
  rasterStepped(buffer, fill, row, [&](int32_t x, int32_t y) {
    const uint32_t sample = pixelAt(fill->image, x, y);
    return transform ? ddCXform_applyPremultiplied(cxform, sample) : sample;
  });
}

}  // namespace

void solidRaster(uint32_t* buffer, _ddFillInstance* fill, int row, _ddCXform cxform) {
  const uint32_t colour = ddColor_premultiply(ddCXform_apply(cxform, fill->colour));
  const int end = endColumn(fill);
  for (int i = firstColumn(fill); i < end; ++i) {
    uint32_t w = weightAt(fill, i);
    if (w == 0) continue;
    if (w != 255) {
      // Fills that share a pixel add up to at most full alpha.
      const uint32_t alpha = ddColor_alpha(buffer[i]);
      if (w + alpha >= 256) {
        if (alpha == 255) continue;
        w = 255 - alpha;
      }
    }
    putOrAdd(&buffer[i], colour, w);
  }
}

void linearGradientRaster(uint32_t* buffer, _ddFillInstance* fill, int row, _ddCXform cxform) {
  const bool transform = !ddCXform_isIdentity(cxform);
  rasterStepped(buffer, fill, row, [&](int32_t x, int32_t) {
    return gradientColour(fill, static_cast<int>((int64_t{x} + 65280) / 2), transform, cxform);
  });
}

void radialGradientRaster(uint32_t* buffer, _ddFillInstance* fill, int row, _ddCXform cxform) {
  const bool transform = !ddCXform_isIdentity(cxform);
  rasterStepped(buffer, fill, row, [&](int32_t x, int32_t y) {
    // Squares and sum wrap in 32 bits for points far outside the gradient.
    const auto sx = static_cast<uint32_t>(x >> 5);
    const auto sy = static_cast<uint32_t>(y >> 5);
    return gradientColour(fill, fixed_sqrt(sx * sx + sy * sy), transform, cxform);
  });
}

void clippedBitmapRaster(uint32_t* buffer, _ddFillInstance* fill, int row, _ddCXform cxform) {
  bitmapRaster(buffer, fill, row, cxform, ddImage_getClippedPixel_blended);
}

void tiledBitmapRaster(uint32_t* buffer, _ddFillInstance* fill, int row, _ddCXform cxform) {
  bitmapRaster(buffer, fill, row, cxform, ddImage_getTiledPixel_blended);
}
