// The event: a signalled flag guarded by a mutex, with a condition on which
// waiters sleep until it is set.

#include "CCthEvent.h"

#include "cthPosix.h"

CCthEvent::CCthEvent(int manualReset) : m_manualReset(manualReset) {}

CCthEvent::~CCthEvent() {
  pthread_cond_destroy(&m_condition);
  pthread_mutex_destroy(&m_mutex);
}

int CCthEvent::set() {
  CthMutexGuard guard(&m_mutex);
  if (!guard.locked()) return 0;
  m_signalled = 1;
  // A manual-reset event stays signalled, so every waiter may pass; waking
  // only one would leave the others asleep until their time-out.
  const int result = m_manualReset ? pthread_cond_broadcast(&m_condition) : pthread_cond_signal(&m_condition);
  return result == 0 ? 1 : 0;
}

int CCthEvent::reset() {
  CthMutexGuard guard(&m_mutex);
  if (!guard.locked()) return 0;
  m_signalled = 0;
  return 1;
}

int CCthEvent::wait(unsigned ms) {
  CthMutexGuard guard(&m_mutex);
  if (!guard.locked()) return 0;
  if (!cthWaitUntil(&m_condition, &m_mutex, ms, [this] { return m_signalled != 0; })) return 0;
  if (!m_manualReset) m_signalled = 0;
  return 1;
}
