// Reducing decoded pictures (PictureReduction.h).

#include "PictureReduction.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Visits each of the `count` source pixels that the interval [from, to)
// of source coordinates covers, with the share of it covered.
template <class tVisit>
void forCovered(double from, double to, u32 count, tVisit visit) {
  // Rounding from down and to up takes in border pixels that are only partly covered. For from 1.5
  // and to 3, pixel 1 is visited with 0.5 and pixel 2 with 1. The minimum with count drops a pixel
  // past the edge when to comes out slightly too large.
  const u32 first = u32(from), last = std::min(count, u32(std::ceil(to)));
  for (u32 i = first; i < last; ++i) visit(i, std::min(to, double(i) + 1) - std::max(from, double(i)));
}

}  // namespace

void fitInSquare(u32 width, u32 height, u32 side, u32* fittedWidth, u32* fittedHeight) {
  if (width <= side && height <= side) {
    *fittedWidth = width;
    *fittedHeight = height;
    return;
  }
  // The longer side becomes side and the other follows in proportion: 4000 x 3000 into 256 gives
  // 0.064, so 256 x 192. The lower bound of 1 keeps a very thin picture from losing a side, as
  // 5000 x 3 would, where 3 scales to 0.15.
  const double scale = double(side) / std::max(width, height);
  *fittedWidth = std::max<u32>(1, u32(std::lround(width * scale)));
  *fittedHeight = std::max<u32>(1, u32(std::lround(height * scale)));
}

void reducePixels(const u8* rows, size_t stride, u32 width, u32 height, int channels, u32 outWidth, u32 outHeight,
                  std::vector<u8>* rgb) {
  // Only reduction is handled: an output side may equal the source side but not exceed it, and
  // zero would divide by zero below.
  assert(outWidth > 0 && outWidth <= width && outHeight > 0 && outHeight <= height);
  rgb->assign(size_t(outWidth) * outHeight * 3, 0);
  const double scaleX = double(width) / outWidth, scaleY = double(height) / outHeight;
  std::vector<double> sums(size_t(outWidth) * 3);
  for (u32 y = 0; y < outHeight; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0);
    forCovered(y * scaleY, (y + 1) * scaleY, height, [&](u32 sy, double rowShare) {
      const u8* row = rows + size_t(sy) * stride;
      for (u32 x = 0; x < outWidth; ++x) {
        forCovered(x * scaleX, (x + 1) * scaleX, width, [&](u32 sx, double share) {
          const u8* in = row + size_t(sx) * channels;
          const double alpha = channels == 4 ? in[3] / 255.0 : 1.0;
          // Four-channel pixels are blended over white, so a fully transparent one counts as 255.
          for (int c = 0; c < 3; ++c) sums[x * 3 + c] += rowShare * share * (in[c] * alpha + 255 * (1 - alpha));
        });
      }
    });
    const double area = scaleX * scaleY;
    u8* out = rgb->data() + size_t(y) * outWidth * 3;
    // The shares of one output pixel add up to area, so the division gives the mean; 0.5 makes the
    // cast round to nearest.
    for (size_t i = 0; i < sums.size(); ++i) out[i] = u8(std::clamp(sums[i] / area + 0.5, 0.0, 255.0));
  }
}
