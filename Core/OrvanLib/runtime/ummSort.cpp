// Binary search, quicksort and reversal of arrays (ummSort.h).

#include "ummSort.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Elements are addressed through this view so that all arithmetic stays on
// indexes inside the array.
class ElementArray {
 public:
  ElementArray(void* base, u32 elementSize, ummCompareProc compare, void* refCon)
      : base_(static_cast<unsigned char*>(base)), size_(elementSize), compare_(compare), refCon_(refCon) {}

  unsigned char* at(size_t index) const { return base_ + index * size_; }
  int compare(size_t a, size_t b) const { return compare_(at(a), at(b), refCon_); }

  void swap(size_t a, size_t b) const {
    if (a == b) return;
    unsigned char* x = at(a);
    unsigned char* y = at(b);
    unsigned char chunk[32];
    for (u32 done = 0; done < size_;) {
      const u32 n = std::min<u32>(sizeof chunk, size_ - done);
      std::memcpy(chunk, x + done, n);
      std::memcpy(x + done, y + done, n);
      std::memcpy(y + done, chunk, n);
      done += n;
    }
  }

  // Sorts [low, high] by moving the largest element to the end, over and
  // over; the first of equal largest elements is taken.
  void selectionSort(size_t low, size_t high) const {
    while (high > low) {
      size_t largest = low;
      for (size_t i = low + 1; i <= high; ++i) {
        if (compare(i, largest) > 0) largest = i;
      }
      swap(largest, high);
      --high;
    }
  }

  // Partitions [low, high] around the median of its first, middle and last
  // elements. On return [low, *leftEnd] holds elements not greater than the
  // pivot and [*rightStart, high] elements not smaller; the elements equal to
  // the pivot next to the split belong to neither part. A part may be empty
  // (*leftEnd <= low or *rightStart >= high).
  void partition(size_t low, size_t high, size_t* leftEnd, size_t* rightStart) const {
    size_t pivot = low + (high - low + 1) / 2;
    if (compare(low, pivot) > 0) swap(low, pivot);
    if (compare(low, high) > 0) swap(low, high);
    if (compare(pivot, high) > 0) swap(pivot, high);

    size_t left = low;        // last index known not greater than the pivot
    size_t right = high + 1;  // first index known greater than the pivot
    for (;;) {
      if (pivot > left) {
        do ++left;
        while (left < pivot && compare(left, pivot) <= 0);
      }
      if (pivot <= left) {
        do ++left;
        while (left <= high && compare(left, pivot) <= 0);
      }
      do --right;
      while (right > pivot && compare(right, pivot) > 0);
      if (right < left) break;
      swap(left, right);
      if (pivot == right) pivot = left;  // the pivot moved with the swap
    }

    // Skip the elements equal to the pivot that border the split.
    ++right;
    if (pivot < right) {
      do --right;
      while (right > pivot && compare(right, pivot) == 0);
    }
    if (pivot >= right) {
      do --right;
      while (right > low && compare(right, pivot) == 0);
    }
    *leftEnd = right;
    *rightStart = left;
  }

 private:
  unsigned char* base_;
  u32 size_;
  ummCompareProc compare_;
  void* refCon_;
};

constexpr size_t kSmallRange = 8;
constexpr int kMaxPendingRanges = 62;

}  // namespace

int ummBinarySearch(const void* key, const void* base, u32 count, u32 elementSize, ummCompareProc compare, void* refCon,
                    void** position) {
  auto* bytes = static_cast<const unsigned char*>(base);
  u32 low = 0, high = count;
  while (low < high) {
    const u32 middle = low + (high - low) / 2;
    const int order = compare(key, bytes + size_t(middle) * elementSize, refCon);
    if (order == 0) {
      if (position) *position = const_cast<unsigned char*>(bytes + size_t(middle) * elementSize);
      return 1;
    }
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if (position) *position = const_cast<unsigned char*>(bytes + size_t(low) * elementSize);
  return 0;
}

void ummQuickSort(void* base, u32 count, u32 elementSize, ummCompareProc compare, void* refCon) {
  if (count < 2) return;
  const ElementArray array(base, elementSize, compare, refCon);

  // The larger part of each partition waits on the stack while the smaller
  // one is sorted, so the stack never holds more than log2(count) ranges.
  struct Range {
    size_t low, high;
  };
  Range pending[kMaxPendingRanges];
  int pendingCount = 0;
  Range range{0, size_t(count) - 1};
  for (;;) {
    if (range.high - range.low + 1 <= kSmallRange) {
      array.selectionSort(range.low, range.high);
    } else {
      size_t leftEnd, rightStart;
      array.partition(range.low, range.high, &leftEnd, &rightStart);
      const Range left{range.low, leftEnd}, right{rightStart, range.high};
      const bool hasLeft = left.low < left.high, hasRight = right.low < right.high;
      const bool leftIsLarger = ptrdiff_t(left.high - left.low) >= ptrdiff_t(right.high) - ptrdiff_t(right.low);
      const Range& larger = leftIsLarger ? left : right;
      const Range& smaller = leftIsLarger ? right : left;
      if (leftIsLarger ? hasLeft : hasRight) pending[pendingCount++] = larger;
      if (leftIsLarger ? hasRight : hasLeft) {
        range = smaller;
        continue;
      }
    }
    if (pendingCount == 0) return;
    range = pending[--pendingCount];
  }
}

void ummRevertInt32Array(int32* array, u32 count) { std::reverse(array, array + count); }
