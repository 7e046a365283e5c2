// Building small pixel maps and watching allocations in the imaging tests.

#ifndef ORVANLIB_TESTS_PIXEL_MAP_TEST_SUPPORT_H
#define ORVANLIB_TESTS_PIXEL_MAP_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CPixelMap.h"
#include "ommMemoryInternal.h"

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

// While alive, counts the allocations beneath every memory block, and fails
// them all when asked to.
class AllocationWatch {
 public:
  explicit AllocationWatch(bool failAll = false) {
    failAll_ = failAll;
    count_ = 0;
    ommSetAllocator({allocate, reallocate});
  }
  ~AllocationWatch() { ommSetAllocator({nullptr, nullptr}); }
  int count() const { return count_; }

 private:
  static void* allocate(size_t bytes) {
    ++count_;
    return failAll_ ? nullptr : std::calloc(1, bytes);
  }
  static void* reallocate(void* block, size_t bytes) {
    ++count_;
    return failAll_ ? nullptr : std::realloc(block, bytes);
  }
  static inline int count_ = 0;
  static inline bool failAll_ = false;
};

#endif  // ORVANLIB_TESTS_PIXEL_MAP_TEST_SUPPORT_H
