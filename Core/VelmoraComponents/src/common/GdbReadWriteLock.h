// CGdbReadWriteLock: the reader-writer lock of this bundle's components,
// which records module error 15 when the underlying operation fails, so
// that an operation that gives up for want of its lock says why. Held for
// a scope through CGdbReadSide or CGdbWriteSide.

#ifndef GDB_READ_WRITE_LOCK_H
#define GDB_READ_WRITE_LOCK_H

#include "CCthReadWriteLock.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

class CGdbReadWriteLock {
 public:
  CGdbReadWriteLock() = default;
  CGdbReadWriteLock(const CGdbReadWriteLock&) = delete;
  CGdbReadWriteLock& operator=(const CGdbReadWriteLock&) = delete;

  // Each 1 on success, 0 with error 15 recorded.
  int readlock() { return m_lock.readlock() || uerNoError(kgdbErrLockFailed); }
  int readunlock() { return m_lock.readunlock() || uerNoError(kgdbErrLockFailed); }
  int writelock() { return m_lock.writelock() || uerNoError(kgdbErrLockFailed); }
  int writeunlock() { return m_lock.writeunlock() || uerNoError(kgdbErrLockFailed); }

 private:
  CCthReadWriteLock m_lock;
};

// One side of the lock for a scope; `release()` gives it up early and
// tells whether that succeeded.
template <int (CGdbReadWriteLock::*Lock)(), int (CGdbReadWriteLock::*Unlock)()>
class CGdbLockSide {
 public:
  explicit CGdbLockSide(CGdbReadWriteLock& lock) : m_lock(lock), m_held((lock.*Lock)()) {}
  ~CGdbLockSide() { release(); }
  CGdbLockSide(const CGdbLockSide&) = delete;
  CGdbLockSide& operator=(const CGdbLockSide&) = delete;

  int held() const { return m_held; }
  int release() {
    if (!m_held) return 1;
    m_held = 0;
    return (m_lock.*Unlock)();
  }

 private:
  CGdbReadWriteLock& m_lock;
  int m_held;
};
typedef CGdbLockSide<&CGdbReadWriteLock::readlock, &CGdbReadWriteLock::readunlock> CGdbReadSide;
typedef CGdbLockSide<&CGdbReadWriteLock::writelock, &CGdbReadWriteLock::writeunlock> CGdbWriteSide;

#endif  // GDB_READ_WRITE_LOCK_H
