// CAtomicSimpleLock: the engine's simple lock, with the base library's
// simple-lock contract (CCthSimpleLock.h): not recursive, free of an
// owner (any thread may release it) and never failing. A free lock is
// taken and given back with one atomic operation each; only a lock that
// someone waits for goes to the kernel. The page cache takes and releases
// such locks several times for every page a search visits, and a mutex
// with a condition variable behind each cost more than the search's own
// work on the page.
//
// The state is 0 (free), 1 (held) or 2 (held, and someone may wait). A
// waiter sets 2 before it sleeps, so the release that finds 2 wakes one.

#ifndef CATOMIC_SIMPLE_LOCK_H
#define CATOMIC_SIMPLE_LOCK_H

#include <atomic>

class CAtomicSimpleLock {
 public:
  // `unused` has no effect, as in the base library's lock.
  explicit CAtomicSimpleLock(unsigned unused = 4000) { (void)unused; }
  CAtomicSimpleLock(const CAtomicSimpleLock&) = delete;
  CAtomicSimpleLock& operator=(const CAtomicSimpleLock&) = delete;

  // Waits until the lock is free and takes it; 1.
  int lock() {
    int seen = kFree;
    if (m_state.compare_exchange_strong(seen, kHeld, std::memory_order_acquire)) return 1;
    if (seen != kWaited) seen = m_state.exchange(kWaited, std::memory_order_acquire);
    while (seen != kFree) {
      m_state.wait(kWaited, std::memory_order_relaxed);
      seen = m_state.exchange(kWaited, std::memory_order_acquire);
    }
    return 1;
  }
  // Frees the lock and wakes one waiter; 1.
  int unlock() {
    if (m_state.exchange(kFree, std::memory_order_release) == kWaited) m_state.notify_one();
    return 1;
  }
  // Takes the lock when it is free; 0 at once when it is held.
  int tryLock() {
    int seen = kFree;
    return m_state.compare_exchange_strong(seen, kHeld, std::memory_order_acquire) ? 1 : 0;
  }

 private:
  static constexpr int kFree = 0, kHeld = 1, kWaited = 2;
  std::atomic<int> m_state{kFree};
};

#endif  // CATOMIC_SIMPLE_LOCK_H
