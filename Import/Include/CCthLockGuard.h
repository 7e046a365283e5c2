// CCthLockGuard<Lock>: holds one of the system's locks (CCthSimpleLock,
// CCthRecursiveLock, or any class with int lock() and int unlock()) for a
// scope. A lock that cannot be taken leaves the guard unlocked, which the
// caller checks with locked().

#ifndef CCTH_LOCK_GUARD_H
#define CCTH_LOCK_GUARD_H

template <class Lock>
class CCthLockGuard {
 public:
  explicit CCthLockGuard(Lock& lock) : m_lock(lock), m_locked(lock.lock() == 1) {}
  ~CCthLockGuard() { unlock(); }
  CCthLockGuard(const CCthLockGuard&) = delete;
  CCthLockGuard& operator=(const CCthLockGuard&) = delete;

  bool locked() const { return m_locked; }

  // Releases the lock before the scope ends; the unlock's flag, or 0 when
  // the guard does not hold the lock.
  int unlock() {
    if (!m_locked) return 0;
    m_locked = false;
    return m_lock.unlock();
  }

 private:
  Lock& m_lock;
  bool m_locked;
};

#endif  // CCTH_LOCK_GUARD_H
