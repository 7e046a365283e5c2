// Growing the arrays that definitions keep on the memory list.
#pragma once

#include "player/MemoryIO.h"

// Grows *array by one element and answers the new last element, counting it
// in *count; null (array and count unchanged) when memory runs out.
template <typename T>
T* ddLoggedArray_append(T** array, int* count, _MemoryIO* io) {
  const unsigned size = static_cast<unsigned>(*count + 1) * sizeof(T);
  auto* grown = static_cast<T*>(io->loggedRealloc(*array, size, io));
  if (grown == nullptr) return nullptr;
  *array = grown;
  return &grown[(*count)++];
}
