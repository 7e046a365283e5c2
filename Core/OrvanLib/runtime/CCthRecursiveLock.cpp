// The recursive lock: an owner and a hold count guarded by a mutex, with a
// condition on which other threads wait until the count drops to 0.

#include "CCthRecursiveLock.h"

#include "cthPosix.h"

CCthRecursiveLock::CCthRecursiveLock(unsigned) {}

CCthRecursiveLock::~CCthRecursiveLock() {
  pthread_cond_destroy(&m_condition);
  pthread_mutex_destroy(&m_mutex);
}

bool CCthRecursiveLock::ownedByOther(pthread_t caller) const { return m_count > 0 && !pthread_equal(m_owner, caller); }

void CCthRecursiveLock::take(pthread_t caller) {
  ++m_count;
  m_owner = caller;
}

int CCthRecursiveLock::lock() {
  const pthread_t caller = pthread_self();
  CthMutexGuard guard(&m_mutex);
  if (!guard.locked()) return 0;
  if (!cthWaitUntil(&m_condition, &m_mutex, kcthWaitForever, [&] { return !ownedByOther(caller); })) return 0;
  take(caller);
  return 1;
}

int CCthRecursiveLock::unlock() {
  CthMutexGuard guard(&m_mutex);
  // Releasing a free lock would drive the count below 0 and let the next
  // two takers in together.
  if (!guard.locked() || m_count == 0) return 0;
  if (--m_count == 0 && pthread_cond_signal(&m_condition) != 0) return 0;
  return 1;
}

int CCthRecursiveLock::tryLock() {
  const pthread_t caller = pthread_self();
  CthMutexGuard guard(&m_mutex);
  if (!guard.locked() || ownedByOther(caller)) return 0;
  take(caller);
  return 1;
}
