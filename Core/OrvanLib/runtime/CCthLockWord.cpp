// The lock word (CCthLockWord.h): free, held, or held with takers that may
// sleep on it; the sleeping and waking are the kernel's futex calls on the
// word itself.

#include "CCthLockWord.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Tries before a taker sleeps: long enough for a holder on another core to
// finish a short section, short enough that a long one costs little.
constexpr int kLockWordSpins = 100;

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

int* futexWordOf(std::atomic<int>* state) { return reinterpret_cast<int*>(state); }

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

void CCthLockWord::acquire() {
  if (tryAcquire()) return;
  for (int spin = 0; spin < kLockWordSpins; ++spin) {
    spinPause();
    if (m_state.load(std::memory_order_relaxed) == kFree && tryAcquire()) return;
  }
  // Marked as waited for before sleeping, so that the holder's release
  // wakes this taker; a taker that gets the word this way keeps the mark,
  // as others may still sleep.
  while (m_state.exchange(kHeldAndWaitedFor, std::memory_order_acquire) != kFree) {
    syscall(SYS_futex, futexWordOf(&m_state), FUTEX_WAIT_PRIVATE, int(kHeldAndWaitedFor), nullptr, nullptr, 0);
  }
}

bool CCthLockWord::tryAcquire() {
  int expected = kFree;
  return m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
}

void CCthLockWord::release() {
  if (m_state.exchange(kFree, std::memory_order_release) == kHeldAndWaitedFor) {
    syscall(SYS_futex, futexWordOf(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
}
