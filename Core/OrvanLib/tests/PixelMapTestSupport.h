// Building small pixel maps and watching allocations in the imaging tests.

#ifndef ORVANLIB_TESTS_PIXEL_MAP_TEST_SUPPORT_H
#define ORVANLIB_TESTS_PIXEL_MAP_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CPixelMap.h"
#include "runtime/ommMemoryInternal.h"

// A map of the given description whose pixel bytes are `bytes`, row after
// row, each row `packedRowBytes` long (the rest of a padded row stays 0).
inline void fillPixelMap(CPixelMap* map, const std::vector<u8>& bytes, u32 packedRowBytes) {
  u8* base = map->lockPixels();
  ASSERT_NE(nullptr, base);
  for (u32 y = 0; y < map->height; ++y) {
    std::memcpy(base + u64(y) * map->rowBytes, bytes.data() + u64(y) * packedRowBytes, packedRowBytes);
  }
  map->unlockPixels();
}

// The map's pixel bytes without row padding.
inline std::vector<u8> pixelBytes(CPixelMap* map) {
  const u32 packed = u32(CPixelMap::calculateRowBytes(map->width, map->bitsPerPixel, upmAlignByte));
  std::vector<u8> bytes;
  u8* base = map->lockPixels();
  for (u32 y = 0; y < map->height; ++y) {
    bytes.insert(bytes.end(), base + u64(y) * map->rowBytes, base + u64(y) * map->rowBytes + packed);
  }
  map->unlockPixels();
  return bytes;
}

// `count` pixels that all hold `pixel`.
inline std::vector<u8> repeated(const std::vector<u8>& pixel, u32 count) {
  std::vector<u8> bytes;
  for (u32 i = 0; i < count; ++i) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
  return bytes;
}

// Pixel (x, y) of a map as a number: the value of a pixel below 8 bits,
// otherwise its bytes, first byte most significant.
inline u64 pixelAt(CPixelMap* map, u32 x, u32 y) {
  const u8* row = map->lockPixels() + u64(y) * map->rowBytes;
  const u32 bits = map->bitsPerPixel;
  u64 value = 0;
  if (bits < 8) {
    const u64 bit = u64(x) * bits;
    value = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
  } else {
    for (u32 b = 0; b < bits / 8; ++b) value = value << 8 | row[u64(x) * (bits / 8) + b];
  }
  map->unlockPixels();
  return value;
}

// Gives every pixel a value that differs from its neighbours' (cut to the
// depth), leaving row padding as it is.
inline void fillPattern(CPixelMap* map) {
  u8* base = map->lockPixels();
  const u32 bits = map->bitsPerPixel;
  for (u32 y = 0; y < map->height; ++y) {
    u8* row = base + u64(y) * map->rowBytes;
    for (u32 x = 0; x < map->width; ++x) {
      const u64 value = (u64(x) * 0x9E3779B97F4A7C15ull) ^ (u64(y + 1) * 0xC2B2AE3D27D4EB4Full);
      if (bits < 8) {
        const u64 bit = u64(x) * bits;
        const u32 shift = u32(8 - bits - bit % 8), mask = ((1u << bits) - 1) << shift;
        row[bit / 8] = u8((row[bit / 8] & ~mask) | ((u32(value >> 17) << shift) & mask));
      } else {
        for (u32 b = 0; b < bits / 8; ++b) row[u64(x) * (bits / 8) + b] = u8(value >> (8 * b + 13));
      }
    }
  }
  map->unlockPixels();
}

// While alive, counts the allocations beneath every memory block, and fails
// them all, only the one of a given number (from 1), or every one larger
// than a given size, when asked to.
class AllocationWatch {
 public:
  struct FailOnly {
    int number;
  };
  struct FailAbove {
    size_t bytes;
  };

  explicit AllocationWatch(bool failAll = false) : AllocationWatch(failAll, 0, ~size_t(0)) {}
  explicit AllocationWatch(FailOnly only) : AllocationWatch(false, only.number, ~size_t(0)) {}
  explicit AllocationWatch(FailAbove above) : AllocationWatch(false, 0, above.bytes) {}
  ~AllocationWatch() { ommSetAllocator({nullptr, nullptr}); }
  int count() const { return count_; }

 private:
  AllocationWatch(bool failAll, int failNumber, size_t failAbove) {
    failAll_ = failAll;
    failNumber_ = failNumber;
    failAbove_ = failAbove;
    count_ = 0;
    ommSetAllocator({allocate, reallocate});
  }
  static bool failsNext(size_t bytes) { return ++count_ == failNumber_ || failAll_ || bytes > failAbove_; }
  static void* allocate(size_t bytes) { return failsNext(bytes) ? nullptr : std::calloc(1, bytes); }
  static void* reallocate(void* block, size_t bytes) { return failsNext(bytes) ? nullptr : std::realloc(block, bytes); }
  static inline int count_ = 0;
  static inline int failNumber_ = 0;
  static inline bool failAll_ = false;
  static inline size_t failAbove_ = ~size_t(0);
};

#endif  // ORVANLIB_TESTS_PIXEL_MAP_TEST_SUPPORT_H
