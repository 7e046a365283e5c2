// CAtomicRefCounted: the reference count of the URL store's plain objects
// (URLs, file information, authentication records, connectors), which
// sessions, pools, caches and accesses on several threads share through
// PtrReference. An object is born with no reference: the first
// PtrReference that holds it takes the first one, and the last Release
// destroys it. Only the count is thread-safe; each object guards (or
// documents) the rest of its state itself.

#ifndef C_ATOMIC_REF_COUNTED_H
#define C_ATOMIC_REF_COUNTED_H

#include <atomic>

#include "OrvanTypes.h"

class CAtomicRefCounted {
 public:
  CAtomicRefCounted(const CAtomicRefCounted&) = delete;
  CAtomicRefCounted& operator=(const CAtomicRefCounted&) = delete;

  void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
  // REQUIRES: the caller holds a reference.
  void Release() {
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 protected:
  CAtomicRefCounted() = default;
  virtual ~CAtomicRefCounted() = default;

 private:
  std::atomic<u32> m_refCount{0};
};

#endif  // C_ATOMIC_REF_COUNTED_H
