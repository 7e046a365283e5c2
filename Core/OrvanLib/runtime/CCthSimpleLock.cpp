// The simple lock: its lock word alone, which is not owned by a thread, so
// any thread may free it.

#include "CCthSimpleLock.h"

CCthSimpleLock::CCthSimpleLock(unsigned) {}

CCthSimpleLock::~CCthSimpleLock() = default;

int CCthSimpleLock::lock() {
  m_word.acquire();
  return 1;
}

int CCthSimpleLock::unlock() {
  m_word.release();
  return 1;
}

int CCthSimpleLock::tryLock() { return m_word.tryAcquire() ? 1 : 0; }
