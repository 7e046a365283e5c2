// The futex event (WakeEvent.h). A waiter counts itself before it sleeps
// and sleeps only while the flag reads 0, which the system checks as it
// puts the thread to sleep; the setter stores the flag before it reads
// the count: either the setter sees the waiter and wakes it, or the waiter
// sees the flag and does not sleep.

#include "transport/WakeEvent.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>

#include "ptuThreadUtils.h"

namespace {

long futex(std::atomic<int>* word, int operation, int value, const timespec* limit) {
  return syscall(SYS_futex, reinterpret_cast<int*>(word), operation | FUTEX_PRIVATE_FLAG, value, limit, nullptr, 0);
}

}  // namespace

void CWakeEvent::set() {
  m_signalled.store(1);
  if (m_waiters.load() > 0) futex(&m_signalled, FUTEX_WAKE, 1, nullptr);
}

bool CWakeEvent::wait(u32 ms) {
  typedef std::chrono::steady_clock tClock;
  const bool forever = ms == kcthWaitForever;
  const tClock::time_point deadline = tClock::now() + std::chrono::milliseconds(forever ? 0 : ms);
  for (;;) {
    int signalled = 1;
    if (m_signalled.compare_exchange_strong(signalled, 0)) return true;
    timespec limit = {};
    if (!forever) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - tClock::now()).count();
      if (left <= 0) return false;
      limit.tv_sec = time_t(left / 1000000000);
      limit.tv_nsec = long(left % 1000000000);
    }
    m_waiters.fetch_add(1);
    futex(&m_signalled, FUTEX_WAIT, 0, forever ? nullptr : &limit);
    m_waiters.fetch_sub(1);
  }
}
