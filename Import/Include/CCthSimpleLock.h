// A simple lock: not recursive and not owned by a thread.
//
// Any thread may release the lock that another thread took, so a lock can be
// handed over together with the work it guards. A thread that takes it twice
// waits for ever. Every operation returns 1 on success and 0 where it says
// so; nothing is recorded as an error and nothing throws.

#ifndef CCTH_SIMPLE_LOCK_H
#define CCTH_SIMPLE_LOCK_H

#include "CCthLockWord.h"

class CCthSimpleLock {
 public:
  // `unused` has no effect (callers pass 4000).
  explicit CCthSimpleLock(unsigned unused = 4000);
  virtual ~CCthSimpleLock();
  CCthSimpleLock(const CCthSimpleLock&) = delete;
  CCthSimpleLock& operator=(const CCthSimpleLock&) = delete;

  // Waits until the lock is free and takes it.
  int lock();
  // Frees the lock and wakes one waiter.
  int unlock();
  // Takes the lock when it is free; 0 at once when it is held.
  int tryLock();

 private:
  CCthLockWord m_word;
};

#endif  // CCTH_SIMPLE_LOCK_H
