// CRetainedObject: the retain count of the imaging layer's objects (decoded
// images, drawing surfaces, movies), which several owners share. An object
// is born retained once; the last release destroys it. Retaining and
// releasing are safe on any thread; the objects themselves are used by one
// thread at a time.
#ifndef CRETAINED_OBJECT_H
#define CRETAINED_OBJECT_H

#include <atomic>

#include "OrvanTypes.h"

class CRetainedObject {
 public:
  CRetainedObject(const CRetainedObject&) = delete;
  CRetainedObject& operator=(const CRetainedObject&) = delete;

  void retain() { m_retainCount.fetch_add(1, std::memory_order_relaxed); }
  void release() {
    if (m_retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 protected:
  CRetainedObject() = default;
  virtual ~CRetainedObject() = default;

 private:
  std::atomic<u32> m_retainCount{1};
};

// Releases a retained object at the end of a scope.
template <class T>
class CRetained {
 public:
  explicit CRetained(T* object = nullptr) : m_object(object) {}
  ~CRetained() {
    if (m_object) m_object->release();
  }
  CRetained(const CRetained&) = delete;
  CRetained& operator=(const CRetained&) = delete;

  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  // Hands the object over, retained, to the caller.
  T* detach() {
    T* object = m_object;
    m_object = nullptr;
    return object;
  }

 private:
  T* m_object;
};

#endif  // CRETAINED_OBJECT_H
