/*
 * Turns a locale's big-endian sort-map block into an array of ranges and finds the value a code
 * unit is moved to. initSortMap takes the list's lock, searches the list and, on a miss, loads
 * while still holding it, so two threads asking for the same new language cannot both add a map. A
 * map is linked in only after its ranges have passed the checks, and map() relies on their
 * ascending starts for its binary search.
 */
#include "indexes/StringIndexSortMap.h"

#include <cstring>
#include <memory>
#include <new>

#include "indexes/BTreeKeyIndex.h"
#include "CCthLockGuard.h"
#include "CLocaleDescriptor.h"
#include "storage/CommonLocks.h"
#include "common/VlDBEngineErrors.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kHeaderBytes = 12;
// Header plus one pair: a block without pairs is refused, so a loaded map has at least one range.
constexpr unsigned kMinimumBytes = 16;
constexpr unsigned char kMagic[8] = {0x73, 0x6D, 0x61, 0x70, 0, 0, 0, 1};

// Made when the module is loaded; maps join at the front and stay.
CCommonSimpleLock gSortMapListLock;
tStringIndexSortMap* gSortMapList = nullptr;

const tStringIndexSortMap* findLoaded(u32 language) {
  for (const tStringIndexSortMap* map = gSortMapList; map; map = map->next) {
    if (map->language == language) return map;
  }
  return nullptr;
}

// The ranges of well-formed data, or none.
std::unique_ptr<tStringIndexSortRange[]> parseRanges(const unsigned char* data, u32 size, u32* count) {
  if (!data || size < kMinimumBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0) return nullptr;
  const u32 n = u32(getBigEndian(data + 8, 4));
  // Dividing the size, rather than multiplying n, keeps a huge n from overflowing; a 20-byte block
  // must state n = 2.
  if ((size - kHeaderBytes) / 4 != n) return nullptr;
  std::unique_ptr<tStringIndexSortRange[]> ranges(new (std::nothrow) tStringIndexSortRange[n]);
  if (!ranges) return nullptr;
  for (u32 i = 0; i < n; ++i) {
    const unsigned char* pair = data + kHeaderBytes + 4 * i;
    ranges[i] = {u16(getBigEndian(pair, 2)), u16(getBigEndian(pair + 2, 2))};
    if (i > 0 && ranges[i].rangeStart <= ranges[i - 1].rangeStart) return nullptr;
  }
  *count = n;
  return ranges;
}

// Reads and checks the language's data and puts a new map at the front of
// the list. The caller holds the list's lock.
int loadSortMap(u32 language, const tStringIndexSortMap** out) {
  CLocaleDescriptor* descriptor = nullptr;
  if (!CLocaleDescriptor::newObject(language, &descriptor)) return 0;
  CXString locale;
  descriptor->getLocale(&locale);
  unsigned char* data = nullptr;
  const int has = descriptor->getSortMapData(&data);
  descriptor->Release();
  u32 count = 0;
  std::unique_ptr<tStringIndexSortRange[]> ranges;
  if (has) ranges = parseRanges(data, ommGetPtrSize(data), &count);
  if (data) ommDisposePtr(data);
  if (!ranges) return uerNoErrorParam(kdbeErrBadSortMap, &locale);
  tStringIndexSortMap* map = new (std::nothrow) tStringIndexSortMap{language, count, ranges.get(), gSortMapList};
  if (!map) return uerNoError(kdbeErrOutOfMemory);
  // The map owns the array only from here; until then the unique_ptr frees it if the allocation
  // above fails.
  ranges.release();
  gSortMapList = map;
  *out = map;
  return 1;
}

}  // namespace

u16 tStringIndexSortMap::map(u16 c) const {
  if (c == 0xFFFF || rangeCount == 0 || c < ranges[0].rangeStart) return c;
  u32 low = 0, high = rangeCount;  // ranges[low].rangeStart <= c < ranges[high].rangeStart
  // With starts 0x41, 0x61 and 0x100, c = 0x63 ends at low = 1; a mappedStart of 0x50 there gives
  // 0x52.
  while (high - low > 1) {
    const u32 middle = low + (high - low) / 2;
    if (ranges[middle].rangeStart <= c) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return u16(c - ranges[low].rangeStart + ranges[low].mappedStart);
}

int initSortMap(u32 language, const tStringIndexSortMap** map) {
  CCthLockGuard<CCommonSimpleLock> guard(gSortMapListLock);
  if (!guard.locked()) return 0;
  if (const tStringIndexSortMap* loaded = findLoaded(language)) {
    *map = loaded;
    return 1;
  }
  return loadSortMap(language, map);
}
