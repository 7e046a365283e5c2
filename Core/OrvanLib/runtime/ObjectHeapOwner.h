// Creation and ownership helpers for object-heap objects (CObjectHeap.h)
// that the base library makes and uses within one call.

#ifndef OBJECT_HEAP_OWNER_H
#define OBJECT_HEAP_OWNER_H

#include <memory>

#include "CObjectHeap.h"

struct CObjectHeapRelease {
  void operator()(CObjectHeap* object) const { object->Release(); }
};

// Owns one reference, dropped when the owner goes.
template <class T>
using ObjectHeapOwner = std::unique_ptr<T, CObjectHeapRelease>;

// The end of a newObject: when `initialised` is 1, stores in *out a new
// reference for the caller; in any case drops the creation reference, so
// that an object whose initialisation failed is destroyed. Returns
// `initialised`.
template <class T>
int handOutNewObject(T* object, int initialised, T** out) {
  if (initialised) {
    object->AddRef();
    *out = object;
  }
  object->Release();
  return initialised;
}

#endif  // OBJECT_HEAP_OWNER_H
