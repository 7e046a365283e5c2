// CFastLock: the lock of the transport's hot paths (a channel's reads and
// writes, the reply table, the request queue), a mutex of the system taken
// and freed on one futex, for CCthLockGuard. Unlike CCthSimpleLock, which
// hands the lock over through a condition that the woken taker must then
// take a mutex for, a free lock costs no system call and a contended one
// one on each side. Not recursive; freed by the thread that took it.

#ifndef FAST_LOCK_H
#define FAST_LOCK_H

#include <mutex>

class CFastLock {
 public:
  CFastLock() = default;
  CFastLock(const CFastLock&) = delete;
  CFastLock& operator=(const CFastLock&) = delete;

  // 1, as CCthLockGuard expects.
  int lock() {
    m_mutex.lock();
    return 1;
  }
  int unlock() {
    m_mutex.unlock();
    return 1;
  }
  // 1 when it took the lock, 0 at once when the lock is held.
  int tryLock() { return m_mutex.try_lock() ? 1 : 0; }

 private:
  std::mutex m_mutex;
};

#endif  // FAST_LOCK_H
