// The activity monitor (TransportActivityMonitor.h).

#include "transport/TransportActivityMonitor.h"

#include <algorithm>
#include <atomic>

#include "CCthLockGuard.h"
#include "oiuTime.h"

namespace {

std::atomic<double (*)()> g_activityClock{oiuCurrentPreciseTime};

double now() { return g_activityClock.load()(); }

}  // namespace

void activityMonitorSetClock(double (*clock)()) { g_activityClock = clock ? clock : oiuCurrentPreciseTime; }

void CActivityMonitor_2::usageChange(int start) {
  const int busy = start ? 1 : 0;
  CCthLockGuard<CCthSimpleLock> guard(*this);
  if (busy == m_busy) return;
  m_ring[m_next] = {now(), busy};
  m_next = (m_next + 1) % kEntryCount;
  m_busy = busy;
}

double CActivityMonitor_2::getActivityQuotient() {
  CCthLockGuard<CCthSimpleLock> guard(*this);
  const double current = now();
  const double windowStart = std::max(current - kWindow, m_ring[m_next].time);
  double busyTime = 0;
  for (u32 step = 0; step < kEntryCount; ++step) {
    const tEntry& entry = m_ring[(m_next + step) % kEntryCount];
    if (entry.start || entry.time <= windowStart) continue;
    // The oldest entry's start has been overwritten: the window's start
    // stands in for it. A start still in the ring counts as it was, even
    // before the window: a period that ends inside the window weighs in
    // full, and the quotient is limited to 1 below.
    const double busySince = step ? m_ring[(m_next + step - 1) % kEntryCount].time : windowStart;
    busyTime += entry.time - busySince;
  }
  const tEntry& newest = m_ring[(m_next + kEntryCount - 1) % kEntryCount];
  if (newest.start) busyTime += current - std::max(windowStart, newest.time);
  if (current <= windowStart) return 1.0;
  return std::min(1.0, busyTime / (current - windowStart));
}
