// A recursive lock: the owning thread may take it again, and it is free once
// it has been released as often as it was taken.
//
// Every operation returns 1 on success and 0 when a POSIX call fails;
// nothing is recorded as an error and nothing throws.

#ifndef CCTH_RECURSIVE_LOCK_H
#define CCTH_RECURSIVE_LOCK_H

#include <pthread.h>

class CCthRecursiveLock {
 public:
  // `unused` has no effect.
  explicit CCthRecursiveLock(unsigned unused = 4000);
  virtual ~CCthRecursiveLock();
  CCthRecursiveLock(const CCthRecursiveLock&) = delete;
  CCthRecursiveLock& operator=(const CCthRecursiveLock&) = delete;

  // Takes the lock once more when the caller owns it; otherwise waits until
  // it is free and takes it.
  int lock();
  // Releases one hold. The caller is not checked against the owner. Fails
  // (0) without any change when the lock is not held.
  int unlock();
  // As lock, but returns 0 at once when another thread holds the lock.
  int tryLock();

 private:
  bool ownedByOther(pthread_t caller) const;
  // Records one more hold by `caller`; the mutex is held.
  void take(pthread_t caller);

  pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t m_condition = PTHREAD_COND_INITIALIZER;
  pthread_t m_owner{};  // meaningful only while m_count is above 0
  int m_count = 0;
};

#endif  // CCTH_RECURSIVE_LOCK_H
