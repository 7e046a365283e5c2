// CCthLocalReference<T>: one counted reference per thread to an object with
// AddRef and Release (the current session context, the current progress
// object). Each thread's stored pointer carries one reference of its own.
// A thread that ends still holding one leaves that reference unreleased,
// so threads set null before they end.

#ifndef CCTH_LOCAL_REFERENCE_H
#define CCTH_LOCAL_REFERENCE_H

#include "CCthLocalStorage.h"

template <class T>
class CCthLocalReference {
 public:
  CCthLocalReference() = default;
  CCthLocalReference(const CCthLocalReference&) = delete;
  CCthLocalReference& operator=(const CCthLocalReference&) = delete;

  // The calling thread's object without a reference added (valid while the
  // thread does not replace it), or null.
  T* peek() const { return m_slot; }
  // The calling thread's object with a reference added, and 1; 0 when the
  // thread has none.
  int get(T** out) const {
    *out = m_slot;
    if (!*out) return 0;
    (*out)->AddRef();
    return 1;
  }
  // Makes `value` (may be null) the calling thread's object: a reference is
  // added to it and the previous one released.
  void set(T* value) {
    T* const previous = m_slot;
    if (value) value->AddRef();
    m_slot = value;
    if (previous) previous->Release();
  }

 private:
  CCthLocalStorage<T*> m_slot{nullptr};
};

#endif  // CCTH_LOCAL_REFERENCE_H
