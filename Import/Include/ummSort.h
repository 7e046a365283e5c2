// Searching, sorting and reversing arrays of fixed-size elements.

#ifndef UMM_SORT_H
#define UMM_SORT_H

#include "OrvanTypes.h"

// Returns a negative number, zero or a positive number as `first` orders
// before, with or after `second`. For the binary search `first` is the key.
typedef int (*ummCompareProc)(const void* first, const void* second, void* refCon);

extern "C" {

// Binary search of a sorted array. Returns 1 and the address of a matching
// element in *position (any one of several equal elements), or 0 and the
// address where the key would be inserted. `position` may be null.
int ummBinarySearch(const void* key, const void* base, u32 count, u32 elementSize, ummCompareProc compare, void* refCon,
                    void** position);

// Sorts in place without recursion; not stable.
void ummQuickSort(void* base, u32 count, u32 elementSize, ummCompareProc compare, void* refCon);

void ummRevertInt32Array(int32* array, u32 count);

}  // extern "C"

#endif  // UMM_SORT_H
