// Helpers of the imaging code: scratch blocks and pixel locks that are
// released on every return path, the size limits of a description, and the
// luminance formula. Not exported.

#ifndef UPM_HELPERS_H
#define UPM_HELPERS_H

#include "CPixelMap.h"
#include "OrvanTypes.h"
#include "ommMemory.h"
#include "uerErrors.h"

// A zero-filled pointer block (ommNewPtr) of `bytes` bytes, freed on scope
// exit. Sizes come from image dimensions, so they are taken in 64 bits: a
// size beyond what a block can hold fails with error 1000 like a shortage.
class upmScratch {
 public:
  upmScratch() = default;
  ~upmScratch() { ommDisposePtr(block_); }
  upmScratch(const upmScratch&) = delete;
  upmScratch& operator=(const upmScratch&) = delete;

  // REQUIRES: no block allocated yet.
  int allocate(u64 bytes) {
    if (bytes > kommMaxPtrSize) return uerNoError(1000);
    return ommNewPtr(u32(bytes), &block_);
  }

  template <typename T>
  T* as() const {
    return static_cast<T*>(block_);
  }

 private:
  void* block_ = nullptr;
};

// Holds a map's pixels locked; `base()` is null for a map without pixels.
class upmPixelsLocked {
 public:
  explicit upmPixelsLocked(CPixelMap* map) : map_(map), base_(map->lockPixels()) {}
  ~upmPixelsLocked() {
    if (base_) map_->unlockPixels();
  }
  upmPixelsLocked(const upmPixelsLocked&) = delete;
  upmPixelsLocked& operator=(const upmPixelsLocked&) = delete;

  u8* base() const { return base_; }
  u8* row(u32 y) const { return base_ + u64(y) * map_->rowBytes; }

 private:
  CPixelMap* map_;
  u8* base_;
};

// Pixel x of a row of 1, 2 or 4 bits, most significant bits first (such
// pixels never straddle a byte). The index is taken in 64 bits: a valid row
// can hold more pixels than a 32-bit bit offset reaches.
inline u32 upmPackedPixel(const u8* row, u64 x, u32 bits) {
  const u64 bit = x * bits;
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}
inline void upmPutPackedPixel(u8* row, u64 x, u32 bits, u32 value) {
  const u64 bit = x * bits;
  const u32 shift = u32(8 - bits - bit % 8), mask = ((1u << bits) - 1) << shift;
  row[bit / 8] = u8((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

// Largest image (height x rowBytes) a pixel map may have.
constexpr u64 kupmMaxImageBytes = 0xFFFFFFFEu;

// True when `height` rows of `rowBytes` bytes make a valid image size.
inline bool upmImageFits(u32 height, u64 rowBytes) {
  return rowBytes <= 0xFFFFFFFFu && height * rowBytes <= kupmMaxImageBytes;
}

// The default sample order of a depth; upmOrderDefault for depths without
// one.
inline upmSampleOrder upmDefaultOrder(u32 bits) {
  if (bits < 8) return upmOrderBits;
  switch (bits) {
    case 8:
      return upmOrderByte;
    case 16:
      return upmOrder16;
    case 24:
      return upmOrderRGB;
    case 32:
      return upmOrderRGBA;
    case 40:
      return upmOrder40;
    default:
      return upmOrderDefault;
  }
}

// `v` limited to lo..hi; a NaN (from a caller's parameter) becomes lo.
inline double upmClamp(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// Luminance sum 2R + 4G + B (0 to 1785) and the luminance itself (0 to 255).
inline u32 upmLuminanceSum(const u8* rgb) { return 2u * rgb[0] + 4u * rgb[1] + rgb[2]; }
inline u8 upmLuminance(const u8* rgb) { return u8(upmLuminanceSum(rgb) / 7); }

#endif  // UPM_HELPERS_H
