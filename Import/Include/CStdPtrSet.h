// CStdPtrSet<T*>: a set of counted references, ordered by address. T is any
// type with AddRef() and Release(). The set owns exactly one reference to
// each element, from the moment it is added until the set is cleared or
// destroyed; elements are never null. Operations behave as those of
// CStdSet with the same names (no exception escapes, error 1002), with the
// reference rules given at each.

#ifndef CSTD_PTR_SET_H
#define CSTD_PTR_SET_H

#include <cassert>

#include "CStdSet.h"

template <typename P>
class CStdPtrSet;

template <typename T>
class CStdPtrSet<T*> : private CStdSet<T*> {
  using Base = CStdSet<T*>;

 public:
  class CIterator;

  CStdPtrSet() = default;
  CStdPtrSet(const CStdPtrSet&) = delete;
  CStdPtrSet& operator=(const CStdPtrSet&) = delete;
  virtual ~CStdPtrSet() { clear(); }

  // A pointer not yet present is stored and gets AddRef; one present
  // already leaves the set as it was (1).
  int add(T* p) {
    assert(p);
    if (Base::contains(p)) return 1;
    return Base::add(p) && stdRetain(p);
  }

  // Adds every element of `other` as add does; stops at the first failure.
  int addAll(const CStdPtrSet& other) {
    typename Base::CIterator it;
    other.Base::iterator(&it);
    T* p = nullptr;
    while (it.next(&p)) {
      if (!add(p)) return 0;
    }
    return 1;
  }

  // Releases every element and empties the set. A Release that throws
  // records error 1002; the set is empty all the same.
  int clear() {
    typename Base::CIterator it;
    Base::iterator(&it);
    T* p = nullptr;
    int released = 1;
    while (it.next(&p)) released = stdRelease(p) && released;
    return Base::clear() && released;
  }

  using Base::contains;
  using Base::isEmpty;
  using Base::size;

  int iterator(CIterator* it) const { return it->initialize(*this); }
};

// Walks a counted set in address order.
template <typename T>
class CStdPtrSet<T*>::CIterator : private CStdSet<T*>::CIterator {
  using Base = typename CStdSet<T*>::CIterator;

 public:
  int initialize(const CStdPtrSet& set) { return Base::initialize(set); }

  using Base::hasNext;

  // Hands out the next element with AddRef; 0 at the end.
  int next(T** out) { return Base::next(out) && stdRetain(*out); }
};

#endif  // CSTD_PTR_SET_H
