// Helpers over the POSIX mutex and condition calls shared by the locks, the
// event and the thread class; not exported. Failing calls are reported as
// results, never thrown.

#ifndef CTH_POSIX_H
#define CTH_POSIX_H

#include <pthread.h>

#include <cerrno>

#include "ptuThreadUtils.h"

// Holds a mutex for a scope. A mutex that cannot be taken leaves the guard
// unlocked, which the caller must check.
class CthMutexGuard {
 public:
  explicit CthMutexGuard(pthread_mutex_t* mutex) : mutex_(mutex), locked_(pthread_mutex_lock(mutex) == 0) {}
  ~CthMutexGuard() { unlock(); }
  CthMutexGuard(const CthMutexGuard&) = delete;
  CthMutexGuard& operator=(const CthMutexGuard&) = delete;

  bool locked() const { return locked_; }
  // Releases the mutex before the scope ends; true when that succeeded.
  bool unlock() {
    if (!locked_) return false;
    locked_ = false;
    return pthread_mutex_unlock(mutex_) == 0;
  }

 private:
  pthread_mutex_t* mutex_;
  bool locked_;
};

// Waits on `condition`, whose `mutex` the caller holds, until `done()`
// holds: without limit for kcthWaitForever, else until `ms` milliseconds
// from now. Returns 1 when `done()` holds, 0 on time-out or a failing wait.
template <class Done>
int cthWaitUntil(pthread_cond_t* condition, pthread_mutex_t* mutex, unsigned ms, Done done) {
  if (ms == kcthWaitForever) {
    while (!done()) {
      if (pthread_cond_wait(condition, mutex) != 0) return 0;
    }
    return 1;
  }
  timespec deadline;
  ptuTimeoutToAbsTime(ms, &deadline);
  while (!done()) {
    const int result = pthread_cond_timedwait(condition, mutex, &deadline);
    if (result == ETIMEDOUT) return done() ? 1 : 0;
    if (result != 0) return 0;
  }
  return 1;
}

#endif  // CTH_POSIX_H
