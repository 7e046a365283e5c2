// A simple lock: not recursive and not owned by a thread.
//
// Any thread may release the lock that another thread took, so a lock can be
// handed over together with the work it guards. A thread that takes it twice
// waits for ever. Every operation returns 1 on success and 0 when a POSIX
// call fails; nothing is recorded as an error and nothing throws.

#ifndef CCTH_SIMPLE_LOCK_H
#define CCTH_SIMPLE_LOCK_H

#include <pthread.h>

class CCthSimpleLock {
 public:
  // `unused` has no effect (callers pass 4000).
  explicit CCthSimpleLock(unsigned unused = 4000);
  virtual ~CCthSimpleLock();
  CCthSimpleLock(const CCthSimpleLock&) = delete;
  CCthSimpleLock& operator=(const CCthSimpleLock&) = delete;

  // Waits until the lock is free and takes it. On a failing wait the lock is
  // not taken and 0 is returned.
  int lock();
  // Frees the lock and wakes one waiter. The lock is freed even when its
  // mutex cannot be taken; the result is then 0.
  int unlock();
  // Takes the lock when it is free; 0 at once when it is held.
  int tryLock();

 private:
  int m_held = 0;
  pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t m_condition = PTHREAD_COND_INITIALIZER;
};

#endif  // CCTH_SIMPLE_LOCK_H
