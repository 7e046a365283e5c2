// CStdSet<T>: an ordered set of values over the standard set. Elements are
// kept and handed out in key order (CStdSupport.h: T's less-than, GUIDs
// descending by their bytes). No operation lets an exception escape: each
// returns 1 or 0, and a caught exception (memory, an element's copy or
// comparison) is recorded as error 1002; what was changed before it stays
// changed. An absent value is not an error. Not thread-safe.

#ifndef CSTD_SET_H
#define CSTD_SET_H

#include <algorithm>
#include <iterator>
#include <set>

#include "CStdArray.h"
#include "CStdSupport.h"
#include "CStdVector.h"

template <typename T>
class CStdSet {
 public:
  class CIterator;

  CStdSet() = default;
  // A copy made with addAll: a failed copy records error 1002 and keeps
  // what was added.
  CStdSet(const CStdSet& other) { addAll(other); }
  CStdSet& operator=(const CStdSet&) = default;

  // A value already present leaves the set as it was.
  int add(const T& value) {
    return stdGuarded([&] {
      items_.insert(value);
      return 1;
    });
  }

  int addAll(const CStdSet& other) {
    return stdGuarded([&] {
      items_.insert(other.items_.begin(), other.items_.end());
      return 1;
    });
  }

  int addAll(const T* items, unsigned count) {
    if (count == 0) return 1;
    return stdGuarded([&] {
      items_.insert(items, items + count);
      return 1;
    });
  }

  int contains(const T& value) const {
    return stdGuarded([&] { return items_.count(value) != 0 ? 1 : 0; });
  }

  // Returns 1 also when the value was absent.
  int remove(const T& value) {
    return stdGuarded([&] {
      items_.erase(value);
      return 1;
    });
  }

  // Erases every element of `other` that this set holds.
  int removeAll(const CStdSet& other) {
    if (&other == this) return clear();
    return stdGuarded([&] {
      for (const T& value : other.items_) items_.erase(value);
      return 1;
    });
  }

  // Erases every element that `other` does not contain.
  int retainAll(const CStdSet& other) {
    return retainWhere([&](const T& value, bool* keep) {
      *keep = other.items_.count(value) != 0;
      return 1;
    });
  }

  // The same, searching `other` linearly.
  int retainAll(const CStdVector<T>& other) {
    return retainWhere([&](const T& value, bool* keep) {
      int index = -1;
      if (!other.indexOf(value, &index)) return 0;
      *keep = index >= 0;
      return 1;
    });
  }

  int retainAll(const CStdArray<T>& other) {
    return retainWhere([&](const T& value, bool* keep) {
      *keep = std::find(other.elements, other.elements + other.count, value) != other.elements + other.count;
      return 1;
    });
  }

  int clear() {
    items_.clear();
    return 1;
  }

  unsigned size() const { return unsigned(items_.size()); }
  int isEmpty() const { return items_.empty() ? 1 : 0; }

  // Copies the first element to `out` and erases it. On an empty set
  // returns 1 and leaves `out` alone: callers test isEmpty first.
  int getFirstAndRemove(T* out) {
    if (items_.empty()) return 1;
    return stdGuarded([&] {
      *out = *items_.begin();
      items_.erase(items_.begin());
      return 1;
    });
  }

  // Sizes `array` to the element count (0 when that fails) and copies the
  // elements in order.
  int toArray(CStdArray<T>* array) const {
    if (!array->initialize(size())) return 0;
    std::copy(items_.begin(), items_.end(), array->elements);
    return 1;
  }

  int iterator(CIterator* it) const { return it->initialize(*this); }

 private:
  // Walks the set and erases the elements that `test` does not keep; a
  // failing test ends the walk with 0.
  template <typename Test>
  int retainWhere(Test test) {
    return stdGuarded([&] {
      for (auto position = items_.begin(); position != items_.end();) {
        bool keep = true;
        if (!test(*position, &keep)) return 0;
        position = keep ? std::next(position) : items_.erase(position);
      }
      return 1;
    });
  }

  std::set<T, CStdKeyOrder<T>> items_;
};

// Walks a set in key order (CStdIteratorBase).
template <typename T>
class CStdSet<T>::CIterator : public CStdIteratorBase<std::set<T, CStdKeyOrder<T>>> {
 public:
  int initialize(const CStdSet& set) {
    this->bind(set.items_);
    return 1;
  }

  // Advances and copies the element passed to `out`; 0 at the end.
  int next(T* out) {
    return this->step([&](const T& element) { *out = element; });
  }
};

#endif  // CSTD_SET_H
