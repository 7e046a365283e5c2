// Resampling of pixel buffers and maps (CPixelMap.h): the averaging
// reduction at the same depth, the box-filter reduction with a depth change,
// the interpolating enlargement, and CPixelMap::scale on top of them.
//
// The reductions may run in place, in the buffer they read: a destination
// row is written only once every source row that lies under it has been
// read, from accumulators or a row buffer.

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "CPixelMap.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummBits.h"
#include "upmGeometry.h"
#include "upmHelpers.h"

// Per destination pixel of one row: the byte sums and the number of source
// pixels added. Sums are 64 bits wide, since a pixel may gather the bytes
// of billions of source pixels. Not file-local: upmRowReduction keeps one.
class upmRowAverages {
 public:
  int allocate(u32 width, u32 pixelBytes) {
    width_ = width;
    pixelBytes_ = pixelBytes;
    return sums_.allocate(u64(width) * pixelBytes * sizeof(u64)) && counts_.allocate(u64(width) * sizeof(u32));
  }
  // Adds the `count` pixels of `row`, source pixel i to destination pixel
  // target[i]. The usual pixel sizes have loops of their own, which the
  // compiler unrolls: a thumbnail's reduction spends its time here.
  void addRow(const u8* row, const u32* target, u32 count) {
    switch (pixelBytes_) {
      case 1:
        return addRowOf<1>(row, target, count);
      case 3:
        return addRowOf<3>(row, target, count);
      case 4:
        return addRowOf<4>(row, target, count);
      default:
        for (u32 i = 0; i < count; ++i) add(target[i], row + u64(i) * pixelBytes_, pixelBytes_);
        return;
    }
  }
  // Writes the averages (255 in every byte of a pixel that received
  // nothing) and clears the sums.
  void writeAndClear(u8* row) {
    u64* sum = sums_.as<u64>();
    u32* count = counts_.as<u32>();
    for (u64 k = 0; k < width_; ++k) {
      for (u32 b = 0; b < pixelBytes_; ++b) {
        u64& s = sum[k * pixelBytes_ + b];
        row[k * pixelBytes_ + b] = count[k] ? u8(s / count[k]) : 255;
        s = 0;
      }
      count[k] = 0;
    }
  }

 private:
  void add(u32 k, const u8* pixel, u32 pixelBytes) {
    u64* sum = sums_.as<u64>() + u64(k) * pixelBytes;
    for (u32 b = 0; b < pixelBytes; ++b) sum[b] += pixel[b];
    ++counts_.as<u32>()[k];
  }
  template <u32 kPixelBytes>
  void addRowOf(const u8* row, const u32* target, u32 count) {
    for (u32 i = 0; i < count; ++i) add(target[i], row + u64(i) * kPixelBytes, kPixelBytes);
  }

  upmScratch sums_, counts_;
  u32 width_ = 0, pixelBytes_ = 0;
};

namespace {

// The destination column of each of `srcWidth` source columns under the
// reduction's step `sx`: the same for every row, so walked once.
int columnTargets(u32 srcWidth, u32 dstWidth, double sx, upmScratch* targets) {
  if (!targets->allocate(u64(srcWidth) * sizeof(u32))) return 0;
  u32* const target = targets->as<u32>();
  double fx = 0.5;
  u32 k = 0;
  for (u32 i = 0; i < srcWidth; ++i) {
    if (fx > 1) {
      k = std::min(k + 1, dstWidth - 1);
      fx -= 1;
    }
    target[i] = k;
    fx += sx;
  }
  return 1;
}

// The mean colour of the box of `rows` rows from `first` and `columns`
// columns from column `left`.
void boxMean(const u8* first, u32 bits, u32 rowBytes, u64 rows, u64 left, u64 columns, u8 rgb[3]) {
  u64 sum[3] = {0, 0, 0};
  for (u64 r = 0; r < rows; ++r) {
    const u8* row = first + r * rowBytes;
    switch (bits) {
      case 1: {
        const u8* at = row + left / 8;
        sum[0] += ummCountBits(at, u32(left % 8), u32(columns));
        break;
      }
      case 8:
      case 16:
        for (u64 c = left; c < left + columns; ++c) sum[0] += row[c * (bits / 8)];
        break;
      case 24:
      case 32:
        for (u64 c = left; c < left + columns; ++c) {
          for (int ch = 0; ch < 3; ++ch) sum[ch] += row[c * (bits / 8) + ch];
        }
        break;
      default:
        break;  // no colour to average: black
    }
  }
  switch (bits) {
    case 1:
      rgb[0] = rgb[1] = rgb[2] = u8(255 - sum[0] * 255 / rows / columns);
      return;
    case 8:
    case 16:
      rgb[0] = rgb[1] = rgb[2] = u8(255 - sum[0] / rows / columns);
      return;
    case 24:
    case 32:
      for (int ch = 0; ch < 3; ++ch) rgb[ch] = u8(sum[ch] / rows / columns);
      return;
    default:
      rgb[0] = rgb[1] = rgb[2] = 0;
      return;
  }
}

// The weight of a sample at the squared distance d2 from the point.
double weight(double d2) {
  const double w = 0.004 + 0.345 * (d2 - 2) * (d2 - 2);
  return w * w;
}

u8 roundedLevel(double value) { return u8(std::min(value + 0.5, 255.0)); }

bool interpolates(u32 bits) { return bits == 1 || bits == 8 || bits == 24 || bits == 32; }

// The channels of one source pixel as the enlargement weighs them: one level
// for 1 and 8 bits (the stored index when the result is an 8-bit index too),
// three or four channels otherwise.
void enlargementSample(const u8* row, u64 x, u32 srcBits, u32 dstBits, double out[4]) {
  switch (srcBits) {
    case 1:
      out[0] = upmPackedPixel(row, x, 1) ? 0 : 255;
      return;
    case 8:
      out[0] = dstBits == 8 ? row[x] : 255 - row[x];
      return;
    default:
      for (u32 c = 0; c < srcBits / 8; ++c) out[c] = row[x * (srcBits / 8) + c];
      return;
  }
}

void writeEnlarged(u8* row, u64 x, u32 srcBits, u32 dstBits, const double value[4]) {
  const u32 channels = srcBits < 24 ? 1 : srcBits / 8;
  if (dstBits >= 24) {
    u8* pixel = row + x * (dstBits / 8);
    for (u32 c = 0; c < 3; ++c) pixel[c] = roundedLevel(value[channels == 1 ? 0 : c]);
    if (dstBits == 32) pixel[3] = channels == 4 ? roundedLevel(value[3]) : 0;
    return;
  }
  const u8 level = roundedLevel(channels == 1 ? value[0] : (2 * value[0] + 4 * value[1] + value[2]) / 7);
  if (dstBits == 1) {
    upmPutPackedPixel(row, x, 1, level >= 128 ? 0 : 1);
  } else {
    row[x] = srcBits == 8 ? level : u8(255 - level);
  }
}

}  // namespace

struct upmRowReduction::tState {
  upmRowAverages averages;
  upmScratch targets;
  u8* dst = nullptr;
  u32 dstRowBytes = 0;
  u32 srcWidth = 0;
  u32 dstHeight = 0;
  u32 pixelBytes = 0;
  double sy = 1;
  u32 pending = 0;  // the destination row being gathered
  double fy = 0.5;
};

upmRowReduction::upmRowReduction() = default;

upmRowReduction::~upmRowReduction() = default;

int upmRowReduction::begin(u32 bits, u32 srcWidth, u32 srcHeight, u8* dst, u32 dstRowBytes, u32 dstWidth,
                           u32 dstHeight) {
  assert(bits >= 8 && bits % 8 == 0 && dstWidth <= srcWidth && dstHeight <= srcHeight && dstWidth && dstHeight);
  m_state.reset(new (std::nothrow) tState);
  if (!m_state) return 0;
  tState& state = *m_state;
  state.dst = dst;
  state.dstRowBytes = dstRowBytes;
  state.srcWidth = srcWidth;
  state.dstHeight = dstHeight;
  state.pixelBytes = bits / 8;
  const double sx = srcWidth == 1 ? 1 : double(dstWidth - 1) / (srcWidth - 1);
  state.sy = srcHeight == 1 ? 1 : double(dstHeight - 1) / (srcHeight - 1);
  if (!state.averages.allocate(dstWidth, state.pixelBytes) || !columnTargets(srcWidth, dstWidth, sx, &state.targets)) {
    m_state.reset();
    return 0;
  }
  return 1;
}

void upmRowReduction::addRows(const u8* rows, u64 rowBytes, u32 count) {
  assert(m_state);
  tState& state = *m_state;
  for (u32 j = 0; j < count; ++j) {
    if (state.fy > 1) {
      state.averages.writeAndClear(state.dst + u64(state.pending) * state.dstRowBytes);
      state.pending = std::min(state.pending + 1, state.dstHeight - 1);
      state.fy -= 1;
    }
    state.averages.addRow(rows + u64(j) * rowBytes, state.targets.as<u32>(), state.srcWidth);
    state.fy += state.sy;
  }
}

void upmRowReduction::finish() {
  assert(m_state);
  m_state->averages.writeAndClear(m_state->dst + u64(m_state->pending) * m_state->dstRowBytes);
  m_state.reset();
}

int upmReduceSameDepth(const u8* src, u32 bits, u32 srcRowBytes, u8* dst, u32 dstRowBytes, u32 srcX, u32 srcY,
                       u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight) {
  const u32 pixelBytes = bits / 8;
  upmRowReduction reduction;
  if (!reduction.begin(bits, srcWidth, srcHeight, dst + u64(dstY) * dstRowBytes + u64(dstX) * pixelBytes, dstRowBytes,
                       dstWidth, dstHeight)) {
    return 0;
  }
  reduction.addRows(src + u64(srcY) * srcRowBytes + u64(srcX) * pixelBytes, srcRowBytes, srcHeight);
  reduction.finish();
  return 1;
}

int scaleDownChangeDepth(const void* src, u32 srcBits, u32 srcRowBytes, void* dst, u32 dstBits, u32 dstRowBytes,
                         u32 srcX, u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstWidth, u32 dstHeight) {
  if (!src || !dst || srcWidth == 0 || srcHeight == 0 || dstWidth == 0 || dstHeight == 0) return 0;
  if (dstWidth > srcWidth || dstHeight > srcHeight) return 0;
  if (dstBits != 1 && dstBits != 8 && dstBits != 24) return 1;  // a depth the filter does not write
  upmScratch rowBuffer;
  if (!rowBuffer.allocate((u64(dstWidth) * dstBits + 7) / 8)) return 0;
  const u8* from = static_cast<const u8*>(src);
  u8* to = static_cast<u8*>(dst);
  u8* out = rowBuffer.as<u8>();

  u64 top = 0;
  for (u32 r = 0; r < dstHeight; ++r) {
    const u64 bottom = (u64(r) + 1) * srcHeight / dstHeight;
    u64 left = 0;
    for (u32 c = 0; c < dstWidth; ++c) {
      const u64 right = (u64(c) + 1) * srcWidth / dstWidth;
      u8 rgb[3];
      boxMean(from + top * srcRowBytes, srcBits, srcRowBytes, bottom - top, srcX + left, right - left, rgb);
      upmWriteRGB(out, c, dstBits, rgb);
      left = right;
    }
    u8* row = to + u64(r) * dstRowBytes;
    if (dstBits == 1) {
      upmCopyBitRun(out, 0, row, dstX, dstWidth);
    } else {
      std::memcpy(row + u64(dstX) * (dstBits / 8), out, u64(dstWidth) * (dstBits / 8));
    }
    top = bottom;
  }
  return 1;
}

int upmEnlarge(const u8* src, u32 srcBits, u32 srcRowBytes, u8* dst, u32 dstBits, u32 dstRowBytes, u32 srcX, u32 srcY,
               u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight) {
  if (!interpolates(srcBits) || !interpolates(dstBits)) return 0;
  // A destination of one column or row has a source of one too: no step.
  const double stepX = dstWidth > 1 ? double(srcWidth - 1) / (dstWidth - 1) : 0;
  const double stepY = dstHeight > 1 ? double(srcHeight - 1) / (dstHeight - 1) : 0;
  const u32 lastColumn = srcWidth - 1, lastRow = srcHeight - 1;
  const u32 channels = srcBits < 24 ? 1 : srcBits / 8;
  const auto srcRow = [&](u32 i) { return src + (u64(srcY) + i) * srcRowBytes; };

  u32 i = 0;
  double fy = 0;
  for (u32 y = 0; y < dstHeight; ++y, fy += stepY) {
    if (fy >= 1) {
      i = std::min(i + 1, lastRow);
      fy -= 1;
    }
    const u8* top = srcRow(i);
    const u8* bottom = srcRow(std::min(i + 1, lastRow));
    u8* out = dst + (u64(dstY) + y) * dstRowBytes;
    u32 left = 0, right = std::min(1u, lastColumn);
    double fx = 0;
    for (u32 x = 0; x < dstWidth; ++x, fx += stepX) {
      if (fx >= 1) {
        fx -= 1;
        left = std::min(left + 1, lastColumn);
        right = std::min(right + 1, lastColumn);
      }
      const double w[4] = {weight(fx * fx + fy * fy), weight((1 - fx) * (1 - fx) + fy * fy),
                           weight(fx * fx + (1 - fy) * (1 - fy)), weight((1 - fx) * (1 - fx) + (1 - fy) * (1 - fy))};
      double s[4][4];
      enlargementSample(top, u64(srcX) + left, srcBits, dstBits, s[0]);
      enlargementSample(top, u64(srcX) + right, srcBits, dstBits, s[1]);
      enlargementSample(bottom, u64(srcX) + left, srcBits, dstBits, s[2]);
      enlargementSample(bottom, u64(srcX) + right, srcBits, dstBits, s[3]);
      const double total = w[0] + w[1] + w[2] + w[3];
      double value[4];
      for (u32 c = 0; c < channels; ++c)
        value[c] = (w[0] * s[0][c] + w[1] * s[1][c] + w[2] * s[2][c] + w[3] * s[3][c]) / total;
      writeEnlarged(out, u64(dstX) + x, srcBits, dstBits, value);
    }
  }
  return 1;
}

int CPixelMap::scale(u32 bits, upmSampleOrder order, u32 newWidth, u32 newHeight) {
  assert(lockCount == 0);
  if (!pixels) return 0;
  // Only 24 and 32 bits keep colour; a result of 8 bits is gray.
  const int colour = bits == 24 || bits == 32;
  CPixelMap result;
  if (!initPixelMap(&result, newWidth, newHeight, bits, order, upmAlignByte, colour, 0)) return 0;

  // A result that needs no more room per row and per pixel is written over
  // the map's own pixels, each row behind the rows it is read from.
  const bool inPlace = newWidth <= width && newHeight <= height && result.rowBytes <= rowBytes && bits <= bitsPerPixel;
  if (!inPlace && !result.newPixelMap(newWidth, newHeight, bits, order, upmAlignByte, colour, 0)) return 0;
  {
    upmPixelsLocked from(this), to(inPlace ? this : &result);
    // A pair the copy leaves unwritten would hand back blank or stale bytes
    // under the new description.
    if (upmCopyRect(from.base(), bitsPerPixel, rowBytes, to.base(), bits, result.rowBytes, 0, 0, width, height, 0, 0,
                    newWidth, newHeight) != upmCopyWritten) {
      return 0;
    }
  }
  if (!inPlace) {
    takeOver(&result);
    return 1;
  }
  initPixelMap(this, newWidth, newHeight, bits, order, upmAlignByte, colour, 0);
  // Giving the rest of the handle back is a courtesy; the pixels fit either
  // way.
  CuerSilentScope quiet;
  ommResizeHdl(pixels, height * rowBytes);
  return 1;
}
