// CGDBSimpleLock: the simple lock of this bundle's components, which
// records module error 15 when the underlying lock or unlock fails, so that
// an operation that gives up for want of its lock says why. Held for a
// scope through CCthLockGuard<CGDBSimpleLock>.

#ifndef GDB_SIMPLE_LOCK_H
#define GDB_SIMPLE_LOCK_H

#include "CCthSimpleLock.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

class CGDBSimpleLock {
 public:
  CGDBSimpleLock() = default;
  CGDBSimpleLock(const CGDBSimpleLock&) = delete;
  CGDBSimpleLock& operator=(const CGDBSimpleLock&) = delete;

  // 1 with the lock taken; 0 with error 15 recorded.
  int lock() { return m_lock.lock() || uerNoError(kgdbErrLockFailed); }
  // 1 with the lock freed; 0 with error 15 recorded.
  int unlock() { return m_lock.unlock() || uerNoError(kgdbErrLockFailed); }

 private:
  CCthSimpleLock m_lock;
};

#endif  // GDB_SIMPLE_LOCK_H
