// Growing the arrays that definitions keep on the memory list.
#pragma once

#include <bit>

#include "player/MemoryIO.h"

// Grows *array by one element and answers the new last element, counting it
// in *count; null (array and count unchanged) when memory runs out.
//
// The array has room for the power of two at or above its count: it is
// reallocated only when the count reaches a power of two, to twice that,
// so that a movie of n definitions costs O(n) copying, not O(n^2).
// REQUIRES: the array grows only through this function (or is null with a
// count of 0).
template <typename T>
T* ddLoggedArray_append(T** array, int* count, _MemoryIO* io) {
  const unsigned used = static_cast<unsigned>(*count);
  if (used == 0 || std::has_single_bit(used)) {
    const unsigned long long size = static_cast<unsigned long long>(std::bit_ceil(used + 1)) * sizeof(T);
    if (size > 0xFFFFFFFFull) return nullptr;
    auto* grown = static_cast<T*>(io->loggedRealloc(*array, static_cast<unsigned>(size), io));
    if (grown == nullptr) return nullptr;
    *array = grown;
  }
  return &(*array)[(*count)++];
}
