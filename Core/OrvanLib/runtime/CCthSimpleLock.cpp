// The simple lock: a held flag guarded by a mutex, with a condition on which
// takers wait while it is set. The flag, not the mutex, is the lock, so any
// thread may clear it.

#include "CCthSimpleLock.h"

#include "cthPosix.h"

CCthSimpleLock::CCthSimpleLock(unsigned) {}

CCthSimpleLock::~CCthSimpleLock() {
  pthread_cond_destroy(&m_condition);
  pthread_mutex_destroy(&m_mutex);
}

int CCthSimpleLock::lock() {
  CthMutexGuard guard(&m_mutex);
  if (!guard.locked()) return 0;
  if (!cthWaitUntil(&m_condition, &m_mutex, kcthWaitForever, [this] { return m_held == 0; })) return 0;
  m_held = 1;
  return 1;
}

int CCthSimpleLock::unlock() {
  CthMutexGuard guard(&m_mutex);
  m_held = 0;
  if (!guard.locked()) return 0;
  const bool signalled = pthread_cond_signal(&m_condition) == 0;
  return guard.unlock() && signalled ? 1 : 0;
}

int CCthSimpleLock::tryLock() {
  CthMutexGuard guard(&m_mutex);
  if (!guard.locked() || m_held) return 0;
  m_held = 1;
  return 1;
}
