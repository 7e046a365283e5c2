// CInterfacePtr<T>: holds one reference to an interface T.
//
// A non-null held pointer always carries exactly one reference owned by the
// smart pointer; it is released when the pointer is replaced or destroyed.
// No lock is taken: an instance shared between threads is guarded by its
// owner.

#ifndef C_INTERFACE_PTR_H
#define C_INTERFACE_PTR_H

#include <cassert>

template <class T>
class CInterfacePtr {
 public:
  CInterfacePtr() = default;
  // Takes a reference of its own; the caller keeps its own.
  explicit CInterfacePtr(T* p) { *this = p; }
  CInterfacePtr(const CInterfacePtr& other) { *this = other.m_p; }
  virtual ~CInterfacePtr() { clear(); }

  // Holds `p` with a reference of its own (none for null) and releases the
  // pointer held before; the new reference is taken first, so assigning the
  // held pointer leaves its count unchanged.
  CInterfacePtr& operator=(T* p) {
    if (p) p->AddRef();
    T* const previous = m_p;
    m_p = p;
    if (previous) previous->Release();
    return *this;
  }
  CInterfacePtr& operator=(const CInterfacePtr& other) { return *this = other.m_p; }

  // The held pointer, without a reference added.
  T* operator->() const {
    assert(m_p);
    return m_p;
  }
  operator T*() const { return m_p; }

  // The address of the held pointer, for the out-parameter of a creating
  // call: the held pointer is released first, so the reference the callee
  // stores becomes the held one.
  T** operator&() {
    clear();
    return &m_p;
  }

  // Hands the held reference to the caller and empties the smart pointer.
  T* detach() {
    T* const p = m_p;
    m_p = nullptr;
    return p;
  }

 private:
  void clear() { *this = nullptr; }

  T* m_p = nullptr;
};

#endif  // C_INTERFACE_PTR_H
