// The recursive lock: a lock word with the owning thread and its count of
// holds beside it. Only the owner changes the count while it holds the
// word, so the count needs no lock of its own.

#include "CCthRecursiveLock.h"

CCthRecursiveLock::CCthRecursiveLock(unsigned) {}

CCthRecursiveLock::~CCthRecursiveLock() = default;

bool CCthRecursiveLock::ownedBy(pthread_t caller) const {
  return m_count.load(std::memory_order_relaxed) > 0 && pthread_equal(m_owner.load(std::memory_order_relaxed), caller);
}

void CCthRecursiveLock::take(pthread_t caller) {
  m_owner.store(caller, std::memory_order_relaxed);
  m_count.store(1, std::memory_order_relaxed);
}

int CCthRecursiveLock::lock() {
  const pthread_t caller = pthread_self();
  if (ownedBy(caller)) {
    m_count.fetch_add(1, std::memory_order_relaxed);
    return 1;
  }
  m_word.acquire();
  take(caller);
  return 1;
}

int CCthRecursiveLock::unlock() {
  const int count = m_count.load(std::memory_order_relaxed);
  // Releasing a free lock would free the word of the next taker and let
  // two in together.
  if (count == 0) return 0;
  m_count.store(count - 1, std::memory_order_relaxed);
  if (count == 1) {
    m_owner.store(pthread_t(), std::memory_order_relaxed);
    m_word.release();
  }
  return 1;
}

int CCthRecursiveLock::tryLock() {
  const pthread_t caller = pthread_self();
  if (ownedBy(caller)) {
    m_count.fetch_add(1, std::memory_order_relaxed);
    return 1;
  }
  if (!m_word.tryAcquire()) return 0;
  take(caller);
  return 1;
}
