// The page cache's environment (CacheEnvironment.h).

#include "storage/CacheEnvironment.h"

#include <time.h>

#include "CCommonPreferences.h"
#include "updProductInfo.h"

namespace {

// The cache asks the time on every release of a dirty page, to defer its
// background writes while pages are being changed: the precise clock's
// call there was some 5% of a bulk add. The waits it measures are tenths
// and hundredths of a second, which the coarse clock (a read of memory,
// a few milliseconds apart) tells well enough, and being monotonic it
// does not jump with the wall clock.
double coarseSeconds() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The maximum cache size of the common preferences (0: no fixed limit).
unsigned preferredMaxCacheSizeMB() { return CCommonPreferences::getMaxCacheSize(); }

int productIsMultiThreaded() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  updGetInfo(&info, &isSet);
  return isSet && info && info->isMultiThreaded ? 1 : 0;
}

tCacheEnvironment& environmentInForce() {
  static tCacheEnvironment environment = defaultCacheEnvironment();
  return environment;
}

}  // namespace

tCacheEnvironment defaultCacheEnvironment() {
  tCacheEnvironment environment;
  environment.now = coarseSeconds;
  environment.maxCacheSizeMB = preferredMaxCacheSizeMB;
  environment.readSystemMemory = smemReadSystemMemory;
  environment.isMultiThreaded = productIsMultiThreaded;
  return environment;
}

const tCacheEnvironment& cacheEnvironment() { return environmentInForce(); }

void setCacheEnvironment(const tCacheEnvironment& environment) { environmentInForce() = environment; }
