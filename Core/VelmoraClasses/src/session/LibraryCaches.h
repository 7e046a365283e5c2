// The class library's process-wide caches, which its stop clears one after
// another in a fixed order (CVelmora.h), as a list that tests may replace
// with stand-ins of their own.

#ifndef LIBRARY_CACHES_H
#define LIBRARY_CACHES_H

#include <span>

struct tLibraryCache {
  const char* name;
  // Clears the cache; one that was never filled stays empty.
  void (*clear)();
};

// The list that the stop clears: the library's own caches, or the
// stand-ins of libraryUseCaches.
std::span<const tLibraryCache> libraryCaches();
// Makes the stop clear `caches` (kept by the caller) in place of the
// library's own; null restores those.
void libraryUseCaches(const std::span<const tLibraryCache>* caches);
// Clears every cache of the list, in order.
void libraryClearCaches();

#endif  // LIBRARY_CACHES_H
