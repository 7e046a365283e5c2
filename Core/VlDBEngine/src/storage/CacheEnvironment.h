// What the global cache and the page-memory budget take from outside
// (CGlobalCache.h, CCacheResourceMgr.h): the clock, the maximum cache size,
// the system's memory figures, whether the process is multi-threaded, and
// how long a search for a free page buffer may go on. The process runs with
// defaultCacheEnvironment(); tests put in their own through
// CCacheResourceMgr::setEnvironment, which also forgets every figure and
// time read under the previous environment.

#ifndef CACHE_ENVIRONMENT_H
#define CACHE_ENVIRONMENT_H

#include <functional>

#include "platform/SystemMemory.h"

struct tCacheEnvironment {
  // Seconds from a fixed start; only differences between two readings
  // count.
  std::function<double()> now;
  // The maximum page-cache size in MB; 0: no fixed limit.
  std::function<unsigned()> maxCacheSizeMB;
  // As smemReadSystemMemory.
  std::function<int(tSystemMemoryFigures*)> readSystemMemory;
  // 1 when other threads may hand back pages while a search for a free
  // buffer waits (the product's multi-threaded flag).
  std::function<int()> isMultiThreaded;
  // How many times a multi-threaded search for a free buffer looks again,
  // with a pause of searchPauseMs between two looks, before it gives up.
  unsigned searchRetries = 2000;
  unsigned searchPauseMs = 1;
};

// The process's own: the coarse monotonic clock, the preference, this machine's
// figures and the product information.
tCacheEnvironment defaultCacheEnvironment();

// The environment in force.
// REQUIRES: not changed while another thread uses the cache.
const tCacheEnvironment& cacheEnvironment();
void setCacheEnvironment(const tCacheEnvironment& environment);

#endif  // CACHE_ENVIRONMENT_H
