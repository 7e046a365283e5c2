// PtrReference<T>: holds one reference to an object-heap object (T derives
// virtually from CObjectHeap, whose AddRef and Release it calls).
//
// No virtual table and no lock: an instance shared between threads is
// guarded by its owner.

#ifndef PTR_REFERENCE_H
#define PTR_REFERENCE_H

#include <cassert>

template <class T>
class PtrReference {
 public:
  PtrReference() = default;
  // Takes a reference of its own; the caller keeps its own.
  explicit PtrReference(T* p) { *this = p; }
  PtrReference(const PtrReference& other) { *this = other.m_p; }
  ~PtrReference() { *this = nullptr; }

  // Holds `p`: nothing happens when it is held already; otherwise the new
  // reference is always taken before the old one is dropped.
  PtrReference& operator=(T* p) {
    if (p == m_p) return *this;
    if (p) p->AddRef();
    T* const previous = m_p;
    m_p = p;
    if (previous) previous->Release();
    return *this;
  }
  PtrReference& operator=(const PtrReference& other) { return *this = other.m_p; }

  T* operator->() const {
    assert(m_p);
    return m_p;
  }
  operator T*() const { return m_p; }

 private:
  T* m_p = nullptr;
};

#endif  // PTR_REFERENCE_H
