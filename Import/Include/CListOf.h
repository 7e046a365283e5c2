// CListOf<T>: a short list of values in an array of exactly `count`
// elements that is rebuilt on every change (open files, name-space
// declarations, volume configurations, string lists). T needs a default
// constructor and assignment. A change that cannot get memory, or whose
// copy throws, returns 0 and leaves the list as it was; the list records no
// error. Not thread-safe.

#ifndef CLIST_OF_H
#define CLIST_OF_H

#include <algorithm>
#include <memory>

#include "OrvanTypes.h"

template <typename T>
class CListOf {
 public:
  T* elements = nullptr;  // exactly `count` elements, or null when empty
  u32 count = 0;

  CListOf() = default;
  CListOf(const CListOf&) = delete;
  CListOf& operator=(const CListOf&) = delete;
  virtual ~CListOf() { removeAll(); }

  int append(const T& value) { return insert(count, value); }

  // Inserts before position `index`, from 0 to the count.
  int insert(u32 index, const T& value) {
    if (index > count) return 0;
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
  // Fills a new array of `newCount` elements and switches to it; the old
  // array is untouched until the new one is complete.
  template <typename Fill>
  int rebuild(u32 newCount, Fill fill) {
    try {
      std::unique_ptr<T[]> rebuilt(newCount ? new T[newCount] : nullptr);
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
