// The sort maps of the string indexes: per language, a table of UTF-16
// ranges whose code units are moved to other values so that the key bytes
// of texts compare in the language's order. Maps come from the locale
// descriptor's sort-map data (CLocaleDescriptor::getSortMapData), are
// loaded once per language into a process-wide list and never removed
// while the process runs, so a map once handed out may be read by any
// thread without a lock.
//
// Sort-map data, all numbers big-endian: the bytes "smap", the u32 value 1,
// the u32 count n, then n pairs of u16 rangeStart and u16 mappedStart in
// strictly ascending order of rangeStart. The block's length minus 12,
// divided by 4, must equal n.

#ifndef STRING_INDEX_SORT_MAP_H
#define STRING_INDEX_SORT_MAP_H

#include "OrvanTypes.h"

struct tStringIndexSortRange {
  u16 rangeStart;
  u16 mappedStart;
};

struct tStringIndexSortMap {
  u32 language;
  u32 rangeCount;
  tStringIndexSortRange* ranges;
  tStringIndexSortMap* next;

  // The code unit's place in the language's order: c - rangeStart +
  // mappedStart (modulo 65536) of the range with the greatest start not
  // above c. Units below the first range, and 0xFFFF, stay as they are.
  u16 map(u16 c) const;
};

// The language's map, loaded on first use under the list's lock: 1 and the
// map, or 0 with the error raised. Data that is missing or breaks the
// layout above is error 2001 with the locale name as parameter; no map is
// then kept, so a later call tries again.
int initSortMap(u32 language, const tStringIndexSortMap** map);

#endif  // STRING_INDEX_SORT_MAP_H
