// What the handle helpers of the base library need to know about the
// allocator beneath the handles; not exported.

#ifndef OMM_MEMORY_INTERNAL_H
#define OMM_MEMORY_INTERNAL_H

#include <cstddef>

#include "OrvanTypes.h"

// True when resizing `handle` to `newSize` would leave its capacity step,
// which a locked handle refuses.
bool ommResizeCrossesStep(unsigned char** handle, u32 newSize);

// The allocator beneath every block. Tests replace it to make allocations
// fail; null members restore the C library's.
struct ommAllocator {
  void* (*allocateZeroed)(size_t bytes);
  void* (*reallocate)(void* block, size_t bytes);
};
void ommSetAllocator(const ommAllocator& allocator);

#endif  // OMM_MEMORY_INTERNAL_H
