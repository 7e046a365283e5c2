// CStdArray<T>: a fixed-size array of plain values in a pointer block
// (ommMemory.h). Code that fills one writes through `elements` after
// `initialize`; the containers hand out their contents in this form.

#ifndef CSTD_ARRAY_H
#define CSTD_ARRAY_H

#include <type_traits>

#include "OrvanTypes.h"
#include "ommMemory.h"
#include "uerErrors.h"

template <typename T>
class CStdArray {
  static_assert(std::is_trivially_copyable_v<T>, "the block is zero-filled and written byte for byte");

 public:
  T* elements = nullptr;  // the pointer block, or null
  u32 count = 0;

  CStdArray() = default;
  CStdArray(const CStdArray&) = delete;
  CStdArray& operator=(const CStdArray&) = delete;
  ~CStdArray() { ommDisposePtr(elements); }

  // Makes room for `newCount` elements and sets the count. A block that
  // already holds that many is kept with its contents; otherwise it is
  // replaced by a zero-filled block of exactly `newCount` elements. Returns 0
  // when no block could be had (error 1000); the array is then empty and has
  // no block.
  int initialize(u32 newCount) {
    const u64 bytes = u64(newCount) * sizeof(T);
    if (elements && ommGetPtrSize(elements) >= bytes) {
      count = newCount;
      return 1;
    }
    ommDisposePtr(elements);
    elements = nullptr;
    count = 0;
    if (bytes > kommMaxPtrSize) return uerNoError(1000);
    void* block = nullptr;
    if (!ommNewPtr(u32(bytes), &block)) return 0;
    elements = static_cast<T*>(block);
    count = newCount;
    return 1;
  }
};

#endif  // CSTD_ARRAY_H
