// The page cache's environment (CacheEnvironment.h).

#include "storage/CacheEnvironment.h"

#include "CCommonPreferences.h"
#include "oiuTime.h"
#include "updProductInfo.h"

namespace {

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
  environment.now = [] { return oiuCurrentPreciseTime(); };
  environment.maxCacheSizeMB = preferredMaxCacheSizeMB;
  environment.readSystemMemory = smemReadSystemMemory;
  environment.isMultiThreaded = productIsMultiThreaded;
  return environment;
}

const tCacheEnvironment& cacheEnvironment() { return environmentInForce(); }

void setCacheEnvironment(const tCacheEnvironment& environment) { environmentInForce() = environment; }
