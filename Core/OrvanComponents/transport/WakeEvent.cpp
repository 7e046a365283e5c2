// The futex event (WakeEvent.h). A waiter counts itself before it sleeps
// and sleeps only while the flag reads 0, which the system checks as it
// puts the thread to sleep; the setter stores the flag before it reads
// the count: either the setter sees the waiter and wakes it, or the waiter
// sees the flag and does not sleep.
//
// Before it sleeps, a waiter looks at the flag for a short while: a hand-off
// that comes within it (a reply over loopback, the next request of a busy
// caller) costs the setter no system call and the waiter no wake-up by the
// scheduler, which on a loaded machine is most of a round trip's time. Only
// a few threads of the process look at once; the others sleep at once, so
// that waiters never take the cores of the threads that would end their
// waits. A thread whose hand-offs keep coming later than its looks (a
// slow peer, a starved machine) stops looking for a while.

#include "transport/WakeEvent.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "ptuThreadUtils.h"

namespace {

typedef std::chrono::steady_clock tClock;

// How long a waiter looks before it sleeps: about a loopback round trip
// through two threads on each side.
constexpr auto kLookFor = std::chrono::microseconds(60);

long futex(std::atomic<int>* word, int operation, int value, const timespec* limit) {
  return syscall(SYS_futex, reinterpret_cast<int*>(word), operation | FUTEX_PRIVATE_FLAG, value, limit, nullptr, 0);
}

// The threads of the process looking at a flag now, and how many may: a
// quarter of the processors, none on one.
std::atomic<int> g_lookers{0};
// Looks of this thread in a row that ended without the signal, and the
// waits it sleeps at once after too many of them.
constexpr int kMostMissedLooks = 3;
constexpr int kWaitsWithoutLooking = 32;
thread_local int t_missedLooks = 0;
thread_local int t_waitsWithoutLooking = 0;

int mostLookers() {
  static const int most = int(std::thread::hardware_concurrency() / 4);
  return most;
}

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

void CWakeEvent::set() {
  m_signalled.store(1);
  if (m_waiters.load() > 0) futex(&m_signalled, FUTEX_WAKE, 1, nullptr);
}

bool CWakeEvent::take() {
  int signalled = 1;
  return m_signalled.load(std::memory_order_relaxed) == 1 && m_signalled.compare_exchange_strong(signalled, 0);
}

bool CWakeEvent::lookBeforeSleeping(tClock::time_point until) {
  if (t_waitsWithoutLooking > 0) {
    --t_waitsWithoutLooking;
    return false;
  }
  if (g_lookers.fetch_add(1) >= mostLookers()) {
    g_lookers.fetch_sub(1);
    return false;
  }
  bool taken = false;
  while (!(taken = take()) && tClock::now() < until) {
    for (int pause = 0; pause < 16; ++pause) relax();
  }
  g_lookers.fetch_sub(1);
  if (taken) {
    t_missedLooks = 0;
  } else if (++t_missedLooks >= kMostMissedLooks) {
    t_missedLooks = 0;
    t_waitsWithoutLooking = kWaitsWithoutLooking;
  }
  return taken;
}

bool CWakeEvent::wait(u32 ms) {
  const bool forever = ms == kcthWaitForever;
  const tClock::time_point start = tClock::now();
  const tClock::time_point deadline = start + std::chrono::milliseconds(forever ? 0 : ms);
  if (take()) return true;
  if (ms != 0 && lookBeforeSleeping(forever ? start + kLookFor : std::min(deadline, start + kLookFor))) return true;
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
