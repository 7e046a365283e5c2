// The page cache's environment (CacheEnvironment.h).

#include "CacheEnvironment.h"

#include "oiuTime.h"
#include "updProductInfo.h"

namespace {

// The maximum cache size of the common preferences (0: no fixed limit).
// THE PREFERENCE IS READ HERE: until the common preferences are part of the
// system this answers their default, 0, which is also what they answer
// while no configuration file sets a size; then this becomes
// CCommonPreferences::getMaxCacheSize().
unsigned preferredMaxCacheSizeMB() { return 0; }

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
  environment.now = [] { return oiuCurrentPreciseTime(); };
  environment.maxCacheSizeMB = preferredMaxCacheSizeMB;
  environment.readSystemMemory = smemReadSystemMemory;
  environment.isMultiThreaded = productIsMultiThreaded;
  return environment;
}

const tCacheEnvironment& cacheEnvironment() { return environmentInForce(); }

void setCacheEnvironment(const tCacheEnvironment& environment) { environmentInForce() = environment; }
