// CStdPtrVector<T*>: a vector of counted references. T is any type with
// AddRef() and Release() (an interface or a reference-counted class). The
// vector owns exactly one reference to each element, from the moment it is
// stored until it is removed, the vector is cleared or destroyed; elements
// are never null and compare as pointers. Operations behave as those of
// CStdVector with the same names (no exception escapes, error 1002), with
// the reference rules given at each.

#ifndef CSTD_PTR_VECTOR_H
#define CSTD_PTR_VECTOR_H

#include <cassert>
#include <utility>
#include <vector>

#include "CStdVector.h"

template <typename P>
class CStdPtrVector;

template <typename T>
class CStdPtrVector<T*> : private CStdVector<T*> {
  using Base = CStdVector<T*>;

 public:
  class CIterator;

  CStdPtrVector() = default;
  // Takes its own reference to each element of `other`; when the copy fails
  // (error 1002) the vector is empty.
  CStdPtrVector(const CStdPtrVector& other) { addAll(other); }
  CStdPtrVector& operator=(const CStdPtrVector&) = delete;
  virtual ~CStdPtrVector() { clear(); }

  // Each element stored gets AddRef once it is stored.
  int add(T* p) { return add(size(), p); }

  int add(unsigned index, T* p) {
    assert(p);
    return Base::add(index, p) && retain(index, 1);
  }

  int addAll(const CStdPtrVector& other) { return addAll(size(), other, 0, other.size()); }

  int addAll(unsigned index, const CStdPtrVector& other, unsigned start, unsigned count) {
    return Base::addAll(index, other, start, count) && retain(index, count);
  }

  // Hands out element `index` with AddRef; the caller owns that reference.
  // An index not below the size fails with error 1002.
  int get(unsigned index, T** out) const { return Base::get(index, out) && stdRetain(*out); }

  // Erases element `index`. With `removed` given the vector's reference
  // passes to the caller; otherwise the element is released. An index not
  // below the size returns 0 and records nothing.
  int remove(unsigned index, T** removed) {
    T* p = nullptr;
    return Base::remove(index, &p) && stdHandOver(p, removed);
  }

  // Erases and releases every element equal to `p`.
  int removeAll(T* p) {
    return stdGuarded([&] { return stdRelease(p, std::erase(this->items_, p)); });
  }

  // Erases and releases the first element equal to `p`; `removed` (may be
  // null) tells whether there was one.
  int removeValue(T* p, int* removed) {
    int erased = 0;
    if (!Base::removeValue(p, &erased)) return 0;
    if (removed) *removed = erased;
    return stdRelease(p, size_t(erased));
  }

  // Releases every element and empties the vector. A Release that throws
  // records error 1002 and ends the releasing; the vector is empty all the
  // same.
  int clear() {
    std::vector<T*> held;
    held.swap(this->items_);
    return stdReleaseEach(held, [](T* p) { return p; });
  }

  using Base::contains;
  using Base::ensureCapacity;
  using Base::isEmpty;
  using Base::size;

  int iterator(CIterator* it) const { return it->initialize(*this); }

 private:
  // AddRef on the `count` elements from `first` on.
  int retain(unsigned first, unsigned count) {
    return stdGuarded([&] {
      for (unsigned i = first; i < first + count; ++i) this->items_[i]->AddRef();
      return 1;
    });
  }
};

// Walks a counted vector as CStdVector<T*>::CIterator does.
template <typename T>
class CStdPtrVector<T*>::CIterator : private CStdVector<T*>::CIterator {
  using Base = typename CStdVector<T*>::CIterator;

 public:
  int initialize(const CStdPtrVector& vector) { return Base::initialize(vector); }

  using Base::hasNext;

  // Hands out the next element with AddRef; 0 at the end.
  int next(T** out) { return Base::next(out) && stdRetain(*out); }

  // Erases and releases the element the last `next` returned; 0 when there
  // is none.
  int remove() {
    T* p = nullptr;
    return this->withLast([&](T* element) { p = element; }) && Base::remove() && stdRelease(p);
  }
};

#endif  // CSTD_PTR_VECTOR_H
