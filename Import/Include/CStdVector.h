// CStdVector<T>: a growable vector of values over the standard vector, with
// the calling style of every container of the system: no operation lets an
// exception escape; each returns 1 on success and 0 on failure, and a caught
// exception (memory, an index or range outside the vector, an element's copy
// or comparison, a caller's callback that threw) is recorded as error 1002.
// What an operation changed before the exception stays changed.
//
// Elements are copied in and out by value. `contains`, `indexOf`,
// `removeValue` and `binarySearch` need T's equality; `sort()` and
// `binarySearch(value, ...)` need its less-than. Not thread-safe.

#ifndef CSTD_VECTOR_H
#define CSTD_VECTOR_H

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "CStdArray.h"
#include "CStdSupport.h"

template <typename T>
class CStdVector {
 public:
  // True when `a` belongs ahead of `b`; a strict weak order.
  typedef bool (*tBefore)(void* context, const T& a, const T& b);
  // True for the elements to be erased.
  typedef bool (*tPredicate)(void* context, const T& element);

  class CIterator;

  int add(const T& value) {
    return stdGuarded([&] {
      items_.push_back(value);
      return 1;
    });
  }

  // Inserts before position `index`, from 0 to the size.
  int add(unsigned index, const T& value) {
    return stdGuarded([&] {
      requireRange(index, 0, items_.size());
      items_.insert(items_.begin() + index, value);
      return 1;
    });
  }

  int addAll(const T* items, unsigned count) {
    if (count == 0) return 1;
    return stdGuarded([&] {
      items_.insert(items_.end(), items, items + count);
      return 1;
    });
  }

  int addAll(const CStdVector<T>& other) { return addAll(size(), other, 0, other.size()); }
  int addAll(const CStdVector<T>& other, unsigned start, unsigned count) { return addAll(size(), other, start, count); }

  // Inserts `count` elements of `other` from `start` on before position
  // `index`. `other` may be this vector.
  int addAll(unsigned index, const CStdVector<T>& other, unsigned start, unsigned count) {
    if (count == 0) return 1;
    return stdGuarded([&] {
      requireRange(index, 0, items_.size());
      requireRange(start, count, other.items_.size());
      const auto first = other.items_.begin() + start;
      if (&other == this) {
        const std::vector<T> slice(first, first + count);
        items_.insert(items_.begin() + index, slice.begin(), slice.end());
      } else {
        items_.insert(items_.begin() + index, first, first + count);
      }
      return 1;
    });
  }

  int addAll(const CStdArray<T>& array) { return addAll(array.elements, array.count); }

  // An index not below the size fails with error 1002; `out` is then left alone.
  int get(unsigned index, T* out) const {
    return stdGuarded([&] {
      *out = items_.at(index);
      return 1;
    });
  }

  int set(unsigned index, const T& value) {
    return stdGuarded([&] {
      items_.at(index) = value;
      return 1;
    });
  }

  int contains(const T& value) const {
    return stdGuarded([&] { return std::find(items_.begin(), items_.end(), value) != items_.end() ? 1 : 0; });
  }

  // The position of the first equal element, or -1.
  int indexOf(const T& value, int* index) const {
    return stdGuarded([&] {
      const auto found = std::find(items_.begin(), items_.end(), value);
      *index = found == items_.end() ? -1 : int(found - items_.begin());
      return 1;
    });
  }

  // Erases element `index` after copying it to `removed` (may be null). An
  // index not below the size returns 0 and records nothing.
  int remove(unsigned index, T* removed) {
    if (index >= items_.size()) return 0;
    return stdGuarded([&] {
      if (removed) *removed = items_[index];
      items_.erase(items_.begin() + index);
      return 1;
    });
  }

  // Erases the first equal element; `removed` (may be null) tells whether
  // there was one.
  int removeValue(const T& value, int* removed) {
    return stdGuarded([&] {
      const auto found = std::find(items_.begin(), items_.end(), value);
      const bool erase = found != items_.end();
      if (erase) items_.erase(found);
      if (removed) *removed = erase ? 1 : 0;
      return 1;
    });
  }

  // Erases every element for which `predicate` is true; the others keep
  // their order.
  int removeAll(tPredicate predicate, void* context) {
    return stdGuarded([&] {
      std::erase_if(items_, [&](const T& element) { return predicate(context, element); });
      return 1;
    });
  }

  int clear() {
    items_.clear();
    return 1;
  }

  unsigned size() const { return unsigned(items_.size()); }
  int isEmpty() const { return items_.empty() ? 1 : 0; }
  // The same elements in the same order (T's equality), as maps of vectors
  // compare their values.
  bool operator==(const CStdVector& other) const { return items_ == other.items_; }

  // Reserves room for `count` elements; never shrinks.
  int ensureCapacity(unsigned count) {
    return stdGuarded([&] {
      items_.reserve(count);
      return 1;
    });
  }

  int reverse() { return reverse(0, size()); }

  // Reverses the `count` elements from `start` on; a range outside the
  // vector fails with error 1002.
  int reverse(unsigned start, unsigned count) {
    return stdGuarded([&] {
      requireRange(start, count, items_.size());
      std::reverse(items_.begin() + start, items_.begin() + start + count);
      return 1;
    });
  }

  // Not stable.
  int sort() {
    return stdGuarded([&] {
      std::sort(items_.begin(), items_.end());
      return 1;
    });
  }

  // Not stable.
  int sort(tBefore before, void* context) {
    return stdGuarded([&] {
      std::sort(items_.begin(), items_.end(), order(before, context));
      return 1;
    });
  }

  int stableSort(tBefore before, void* context) {
    return stdGuarded([&] {
      std::stable_sort(items_.begin(), items_.end(), order(before, context));
      return 1;
    });
  }

  // For a vector sorted by T's less-than. When an element equals `value`,
  // `*found` is 1 and `*position` the index of the last equal element;
  // otherwise `*found` is 0 and `*position` the index at which `value` would
  // be inserted to keep the order.
  int binarySearch(const T& value, unsigned* position, int* found) const {
    return search(value, std::less<T>(), position, found);
  }

  // The same for a vector sorted by `before`; equality is still T's.
  int binarySearch(tBefore before, void* context, const T& value, unsigned* position, int* found) const {
    return search(value, order(before, context), position, found);
  }

  // Sizes `array` to the element count and copies the elements in order;
  // returns what the array's `initialize` returned.
  int toArray(CStdArray<T>* array) const {
    if (!array->initialize(size())) return 0;
    std::copy(items_.begin(), items_.end(), array->elements);
    return 1;
  }

  int iterator(CIterator* it) const { return it->initialize(*this); }

 protected:
  // Throws what the guard records as error 1002 when the `count` elements
  // from `start` on do not lie inside `size` elements.
  static void requireRange(u64 start, u64 count, size_t size) {
    if (start + count > size) throw std::out_of_range("range outside the vector");
  }

  std::vector<T> items_;

 private:
  static auto order(tBefore before, void* context) {
    return [before, context](const T& a, const T& b) { return before(context, a, b); };
  }

  template <typename Less>
  int search(const T& value, Less less, unsigned* position, int* found) const {
    return stdGuarded([&] {
      const auto upper = std::upper_bound(items_.begin(), items_.end(), value, less);
      const bool equal = upper != items_.begin() && *(upper - 1) == value;
      *found = equal ? 1 : 0;
      *position = unsigned(upper - items_.begin()) - (equal ? 1 : 0);
      return 1;
    });
  }
};

// Walks a vector from the front (CStdIteratorBase).
template <typename T>
class CStdVector<T>::CIterator : public CStdIteratorBase<std::vector<T>> {
 public:
  int initialize(const CStdVector<T>& vector) {
    this->bind(vector.items_);
    return 1;
  }

  // Copies the next element to `out`; 0 at the end. A copy that throws
  // fails with error 1002 after the iterator has advanced.
  int next(T* out) {
    return this->step([&](const T& element) { *out = element; });
  }

  // Replaces the element the last `next` returned; 0 when there is none.
  int setValue(const T& value) {
    return this->withLast([&](T& element) { element = value; });
  }
};

#endif  // CSTD_VECTOR_H
