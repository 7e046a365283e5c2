// CListOf<T>: a list of values in an array whose first `count` elements
// are the list (open files, name-space declarations, volume
// configurations, string lists, the shared strings of a workbook). The
// array holds roomFor(count) elements: the count rounded up to a power of
// two, at least 4, so that an append finds room left in all but a few
// cases, and a list built by appends costs time in proportion to its
// length. The room follows from the count alone, so callers that trade
// the arrays and counts of two lists keep both sound. T needs a default
// constructor and assignment. A change that cannot get memory, or whose
// copy throws, returns 0 and leaves the list as it was; the list records no
// error. Not thread-safe.

#ifndef CLIST_OF_H
#define CLIST_OF_H

#include <algorithm>
#include <bit>
#include <memory>

#include "OrvanTypes.h"

template <typename T>
class CListOf {
 public:
  T* elements = nullptr;  // roomFor(count) elements, or null when empty
  u32 count = 0;

  CListOf() = default;
  CListOf(const CListOf&) = delete;
  CListOf& operator=(const CListOf&) = delete;
  virtual ~CListOf() { removeAll(); }

  int append(const T& value) {
    if (count == kMostElements) return 0;
    if (roomFor(count + 1) == roomFor(count)) {
      try {
        elements[count] = value;
      } catch (...) {
        return 0;
      }
      ++count;
      return 1;
    }
    return rebuild(count + 1, [&](T* into) {
      std::copy(elements, elements + count, into);
      into[count] = value;
    });
  }

  // Inserts before position `index`, from 0 to the count.
  int insert(u32 index, const T& value) {
    if (index > count || count == kMostElements) return 0;
    if (index == count) return append(value);
    return rebuild(count + 1, [&](T* into) {
      std::copy(elements, elements + index, into);
      into[index] = value;
      std::copy(elements + index, elements + count, into + index + 1);
    });
  }

  // Assigns element `index` to `out`; 0 with `out` untouched for an index
  // not below the count.
  int get(u32 index, T* out) const {
    if (index >= count) return 0;
    try {
      *out = elements[index];
      return 1;
    } catch (...) {
      return 0;
    }
  }

  int remove(u32 index) {
    if (index >= count) return 0;
    return rebuild(count - 1, [&](T* into) {
      std::copy(elements, elements + index, into);
      std::copy(elements + index + 1, elements + count, into + index);
    });
  }

  int removeAll() {
    delete[] elements;
    elements = nullptr;
    count = 0;
    return 1;
  }

 private:
  static constexpr u32 kMostElements = 0xFFFFFFFFu;

  // The elements an array for `n` holds: none for 0, else `n` rounded up
  // to a power of two and at least 4 (all a count can reach above 2^31).
  static u32 roomFor(u32 n) {
    if (n == 0) return 0;
    if (n > 0x80000000u) return kMostElements;
    return std::max<u32>(4, std::bit_ceil(n));
  }

  // Fills a new array for `newCount` elements and switches to it; the old
  // array is untouched until the new one is complete.
  template <typename Fill>
  int rebuild(u32 newCount, Fill fill) {
    try {
      const u32 room = roomFor(newCount);
      std::unique_ptr<T[]> rebuilt(room ? new T[room] : nullptr);
      fill(rebuilt.get());
      delete[] elements;
      elements = rebuilt.release();
      count = newCount;
      return 1;
    } catch (...) {
      return 0;
    }
  }
};

#endif  // CLIST_OF_H
