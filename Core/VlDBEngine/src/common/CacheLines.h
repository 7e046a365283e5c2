// Asks for the cache lines of a stretch of bytes ahead of its use: a walk
// whose every step waits for the bytes the step before chose (a search
// over a sorted array) pays one miss after the other; asked for together,
// the misses overlap.

#ifndef CACHE_LINES_H
#define CACHE_LINES_H

#include <cstddef>

constexpr size_t kCacheLineBytes = 64;

// A hint only: the bytes need not be valid beyond `from`, nothing is read.
inline void prefetchBytes(const void* from, size_t bytes) {
  const char* const at = static_cast<const char*>(from);
  for (size_t i = 0; i < bytes; i += kCacheLineBytes) __builtin_prefetch(at + i);
}

#endif  // CACHE_LINES_H
