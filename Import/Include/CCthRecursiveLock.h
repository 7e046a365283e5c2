// A recursive lock: the owning thread may take it again, and it is free once
// it has been released as often as it was taken.
//
// Every operation returns 1 on success and 0 where it says so; nothing is
// recorded as an error and nothing throws.

#ifndef CCTH_RECURSIVE_LOCK_H
#define CCTH_RECURSIVE_LOCK_H

#include <pthread.h>

#include <atomic>

#include "CCthLockWord.h"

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
  bool ownedBy(pthread_t caller) const;
  // Records the first hold of `caller`, which has just taken the word.
  void take(pthread_t caller);

  CCthLockWord m_word;
  // Set by the owner alone, and cleared before the word is freed: a thread
  // that reads itself here holds the lock.
  std::atomic<pthread_t> m_owner{};
  std::atomic<int> m_count{0};
};

#endif  // CCTH_RECURSIVE_LOCK_H
