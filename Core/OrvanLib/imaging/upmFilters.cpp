// Neighbourhood filters of pixel maps (CPixelMap.h): blur, Gaussian blur,
// their unsharp masks, the median, and the dispatch to noise (upmNoise.cpp).
//
// The weighted filters turn every kernel weight into a table of fixed-point
// products once per call, so that the inner loop only adds; the kernel is
// symmetric about both axes and the diagonal, so one table serves up to
// eight positions. Only the rows under the kernel are held, as copies padded
// on both sides by mirroring about the edge pixels; a row mirrored below the
// bottom is copied from the ring rather than read again, because in place
// that row of the map may already hold filtered pixels.
//
// The kernel size comes from the caller's radius: a kernel beyond
// 2 x max(width, height) + 1 pixels is refused, and every allocation size is
// computed in 64 bits and checked.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CPixelMap.h"
#include "upmFilters.h"
#include "upmPixelOutput.h"

namespace {

bool isSharpen(u32 type) { return type == upmFilterSharpen || type == upmFilterGaussianSharpen; }

// Index i reflected into 0..count-1 about the edge elements (-1 -> 1,
// count -> count - 2), as often as needed.
u32 reflect(int64 i, u32 count) {
  if (count == 1) return 0;
  const int64 period = 2 * (int64(count) - 1);
  const int64 m = ((i % period) + period) % period;
  return u32(m < count ? m : period - m);
}

// Half the kernel size for a radius: the in-place form rounds radius +
// 0.4999 down, the buffer form radius + 0.5. 0 when the kernel would be
// smaller than 3 or larger than 2 x max(width, height) + 1.
u32 kernelHalf(const CPixelMap* map, double radius, bool bufferForm) {
  const double half = std::trunc(radius + (bufferForm ? 0.5 : 0.4999));
  if (!(half >= 1) || half > std::max(map->width, map->height)) return 0;
  return u32(half);
}

// Fills the n x n kernel of a filter type (n odd, centre offset h = n / 2,
// d the distance from the centre, r the radius). 0 for sizes of 2 or less
// and for sharpen amounts that leave the kernel without a sum.
int Fill_Matrix(double* matrix, u32 n, double radius, double amount, u32 type) {
  if (n <= 2) return 0;
  const int h = int(n / 2);
  auto weight = [&](int i, int j) -> double& { return matrix[u64(i + h) * n + u64(j + h)]; };
  if (isSharpen(type)) {
    // The unsharp mask: 1 at the centre less `amount` times the blur, scaled
    // back to sum 1.
    if (!Fill_Matrix(matrix, n, radius, 1, type == upmFilterSharpen ? upmFilterBlur : upmFilterGaussianBlur)) return 0;
    const double sum = 1 - amount + amount * weight(0, 0);
    if (!(std::fabs(sum) > 1e-9)) return 0;
    for (u64 k = 0; k < u64(n) * n; ++k) matrix[k] = -amount * matrix[k] / sum;
    weight(0, 0) = 1 / sum;
    return 1;
  }
  double sum = 0;
  for (int i = -h; i <= h; ++i) {
    for (int j = -h; j <= h; ++j) {
      const double d2 = double(i) * i + double(j) * j, d = std::sqrt(d2);
      double w;
      if (type == upmFilterMedian) {
        w = d <= radius ? 1 : 0;
      } else if (type == upmFilterBlur) {
        w = std::clamp(0.5 + radius - d, 0.0, 1.0);
      } else if (d2 <= radius * radius) {
        const double c = 9.7344 * d2 / (radius * radius);
        w = (((0.000287 * c - 0.008357) * c + 0.091882) * c - 0.46915) * c + 0.996432;
      } else {
        w = 0;
      }
      weight(i, j) = w;
      sum += w;
    }
  }
  if (type != upmFilterMedian) {
    for (u64 k = 0; k < u64(n) * n; ++k) matrix[k] /= sum;
  }
  return 1;
}

// Copies of the rows around the current one, padded by h mirrored pixels on
// both sides.
class RowRing {
 public:
  int open(const CPixelMap* map, const upmPixelsLocked* pixels, u32 half) {
    map_ = map;
    pixels_ = pixels;
    half_ = half;
    count_ = 2 * half + 1;
    step_ = map->bitsPerPixel / 8;
    paddedBytes_ = (u64(map->width) + 2 * u64(half)) * step_;
    return rows_.allocate(u64(count_) * paddedBytes_) && tags_.allocate(u64(count_) * sizeof(int64));
  }

  // Brings in the rows y - h to y + h. REQUIRES: y = 0, 1, 2, ... in turn.
  void advance(u32 y) {
    if (y == 0) {
      for (u32 s = 0; s < count_; ++s) tags_.as<int64>()[s] = -int64(half_) - 1;  // a row never asked for
      for (int64 r = -int64(half_); r < int64(half_); ++r) load(r);
    }
    load(int64(y) + half_);
    current_ = y;
  }

  // Row y + offset (offset -h..h); image pixel x lies at pixel x + h.
  const u8* row(int64 offset) const { return rows_.as<u8>() + slot(int64(current_) + offset) * paddedBytes_; }

 private:
  u64 slot(int64 r) const { return u64(((r % count_) + count_) % count_); }

  void load(int64 r) {
    u8* target = rows_.as<u8>() + slot(r) * paddedBytes_;
    const u32 source = reflect(r, map_->height);
    int64* tags = tags_.as<int64>();
    tags[slot(r)] = r;
    if (source != r && tags[slot(source)] == source) {
      std::memcpy(target, rows_.as<u8>() + slot(source) * paddedBytes_, paddedBytes_);
      return;
    }
    const u8* image = pixels_->row(source);
    for (int64 x = -int64(half_); x < int64(map_->width) + half_; ++x) {
      std::memcpy(target + u64(x + half_) * step_, image + u64(reflect(x, map_->width)) * step_, step_);
    }
  }

  const CPixelMap* map_ = nullptr;
  const upmPixelsLocked* pixels_ = nullptr;
  u32 half_ = 0, count_ = 0, step_ = 0, current_ = 0;
  u64 paddedBytes_ = 0;
  upmScratch rows_, tags_;
};

// One kernel position that carries weight: its row and column in the
// kernel and the fixed-point products of its weight.
struct Tap {
  u32 row, column;
  const int64* products;
};

// The fixed-point product tables of a kernel and the taps that use them.
class FilterLookup {
 public:
  int build(const double* matrix, u32 n) {
    const u32 h = n / 2;
    const u64 tables = u64(h + 1) * (h + 2) / 2;
    double magnitude = 0;
    for (u64 k = 0; k < u64(n) * n; ++k) magnitude += std::fabs(matrix[k]);
    // Sums of products must stay far inside 64 bits.
    if (!(magnitude < 1e9)) return 0;
    if (!products_.allocate(tables * 256 * sizeof(int64)) || !present_.allocate(tables) ||
        !taps_.allocate(u64(n) * n * sizeof(Tap))) {
      return 0;
    }
    // Entry (a, b) of the quadrant, a <= b, serves every position whose
    // distances from the centre are a and b.
    for (u32 b = 0; b <= h; ++b) {
      for (u32 a = 0; a <= b; ++a) {
        const double w = matrix[u64(h - a) * n + (h - b)];
        if (std::trunc(128 * w * 65536 + 0.5) == 0) continue;
        int64* table = products_.as<int64>() + index(a, b) * 256;
        for (int k = 0; k < 256; ++k) table[k] = int64(std::trunc((k - 128) * w * 65536 + 0.5));
        present_.as<u8>()[index(a, b)] = 1;
      }
    }
    for (u32 i = 0; i < n; ++i) {
      for (u32 j = 0; j < n; ++j) {
        const u32 di = i > h ? i - h : h - i, dj = j > h ? j - h : h - j;
        const u64 t = index(std::min(di, dj), std::max(di, dj));
        if (present_.as<u8>()[t]) taps_.as<Tap>()[tapCount_++] = {i, j, products_.as<int64>() + t * 256};
      }
    }
    return 1;
  }

  const Tap* begin() const { return taps_.as<Tap>(); }
  const Tap* end() const { return taps_.as<Tap>() + tapCount_; }

 private:
  static u64 index(u32 a, u32 b) { return u64(b) * (b + 1) / 2 + a; }

  upmScratch products_, present_, taps_;
  u64 tapCount_ = 0;
};

// Channels a filter changes; the others are the centre pixel's.
u32 filteredChannels(const CPixelMap* map, u32 type) {
  switch (map->bitsPerPixel) {
    case 8:
      return 1;
    case 16:
      return isSharpen(type) || type == upmFilterMedian ? 1 : 2;
    case 24:
      return 3;
    default:
      return isSharpen(type) && map->sampleOrder == upmOrderRGBA ? 3 : 4;
  }
}

// Runs `pixel(rows, x, out)` for every pixel, with rows[i] the padded row
// y + i - h.
template <typename Pixel>
int filterRows(CPixelMap* map, u32 half, void* buffer, upmSampleOrder bufferOrder, Pixel pixel) {
  upmPixelsLocked px(map);
  upmPixelOutput out;
  RowRing ring;
  upmScratch rowTable;
  const u32 n = 2 * half + 1, step = map->bitsPerPixel / 8;
  if (!out.open(map, px.base(), buffer, bufferOrder) || !ring.open(map, &px, half) ||
      !rowTable.allocate(u64(n) * sizeof(const u8*))) {
    return 0;
  }
  const u8** rows = rowTable.as<const u8*>();
  for (u32 y = 0; y < map->height; ++y) {
    ring.advance(y);
    for (u32 i = 0; i < n; ++i) rows[i] = ring.row(int64(i) - half);
    u8* target = out.row(y);
    for (u32 x = 0; x < map->width; ++x, target += step) {
      std::memcpy(target, rows[half] + (u64(x) + half) * step, step);
      pixel(rows, x, target);
    }
    out.finish(y);
  }
  return 1;
}

int Filter_Matrix(CPixelMap* map, const sUpmFilterParams& params, bool bufferForm, void* buffer,
                  upmSampleOrder bufferOrder) {
  const u32 half = kernelHalf(map, params.radius, bufferForm);
  if (!half) return 0;
  const u32 n = 2 * half + 1;
  FilterLookup lookup;
  {
    upmScratch matrix;
    if (!matrix.allocate(u64(n) * n * sizeof(double)) ||
        !Fill_Matrix(matrix.as<double>(), n, params.radius, params.amount, params.type) ||
        !lookup.build(matrix.as<double>(), n)) {
      return 0;
    }
  }
  const u32 channels = filteredChannels(map, params.type), step = map->bitsPerPixel / 8;
  return filterRows(map, half, buffer, bufferOrder, [&](const u8* const* rows, u32 x, u8* target) {
    for (u32 c = 0; c < channels; ++c) {
      int64 sum = 0;
      for (const Tap& tap : lookup) sum += tap.products[rows[tap.row][(u64(x) + tap.column) * step + c]];
      // 128 + the rounded weighted sum of (sample - 128)
      target[c] = u8(std::clamp<int64>(((sum + 32768) >> 16) + 128, 0, 255));
    }
  });
}

int Filter_Median(CPixelMap* map, const sUpmFilterParams& params, bool bufferForm, void* buffer,
                  upmSampleOrder bufferOrder) {
  const u32 half = kernelHalf(map, params.radius, bufferForm);
  if (!half) return 0;
  // The window stays within the image; an even size loses a pixel to stay
  // centred.
  u32 n = std::min<u64>(2 * u64(half) + 1, std::max(map->width, map->height) - 1);
  if (n % 2 == 0) --n;
  if (n <= 2) return 0;
  const u32 h = n / 2;

  upmScratch matrix, maskTable;
  if (!matrix.allocate(u64(n) * n * sizeof(double)) ||
      !Fill_Matrix(matrix.as<double>(), n, params.radius, 0, upmFilterMedian) ||
      !maskTable.allocate(u64(n) * n * sizeof(Tap))) {
    return 0;
  }
  Tap* mask = maskTable.as<Tap>();
  u32 size = 0;
  for (u32 i = 0; i < n; ++i) {
    for (u32 j = 0; j < n; ++j) {
      if (matrix.as<double>()[u64(i) * n + j] != 0) mask[size++] = {i, j, nullptr};
    }
  }

  const u32 channels = filteredChannels(map, upmFilterMedian), step = map->bitsPerPixel / 8;
  int estimate[4];  // carried from pixel to pixel along a row
  return filterRows(map, h, buffer, bufferOrder, [&](const u8* const* rows, u32 x, u8* target) {
    if (x == 0) std::fill(estimate, estimate + 4, 128);
    for (u32 c = 0; c < channels; ++c) {
      u32 histogram[256] = {};
      for (u32 k = 0; k < size; ++k) ++histogram[rows[mask[k].row][(u64(x) + mask[k].column) * step + c]];
      int& m = estimate[c];
      u32 above = 0, below = 0;
      for (int v = 0; v < m; ++v) below += histogram[v];
      for (int v = m + 1; v < 256; ++v) above += histogram[v];
      // Walk one level at a time until at most half the samples lie on
      // either side.
      while (2 * above > size) above -= histogram[m + 1], below += histogram[m], ++m;
      while (2 * below > size) below -= histogram[m - 1], above += histogram[m], --m;
      target[c] = u8(m);
    }
  });
}

int runFilter(CPixelMap* map, const sUpmFilterParams& params, bool bufferForm, void* buffer,
              upmSampleOrder bufferOrder) {
  if (!upmAdjustableMap(map, true)) return 0;
  switch (params.type) {
    case upmFilterBlur:
    case upmFilterGaussianBlur:
    case upmFilterSharpen:
    case upmFilterGaussianSharpen:
      return Filter_Matrix(map, params, bufferForm, buffer, bufferOrder);
    case upmFilterMedian:
      return Filter_Median(map, params, bufferForm, buffer, bufferOrder);
    case upmFilterNoise:
      return Filter_AddNoise(map, params.amount, buffer, bufferOrder);
    default:
      return 0;
  }
}

}  // namespace

int CPixelMap::filterPixelMap(const sUpmFilterParams* params) {
  return params && runFilter(this, *params, false, nullptr, sampleOrder);
}

int CPixelMap::filterPixelMapToBuffer(const sUpmFilterParams* params, void* buffer, upmSampleOrder bufferOrder) {
  if (!params) return 0;
  sUpmFilterParams limited = *params;
  limited.radius = std::max(limited.radius, 0.5);
  limited.amount = upmClamp(limited.amount, -1.0, 1.0);
  return runFilter(this, limited, true, buffer, bufferOrder);
}
