// CActivityMonitor_2: how busy the transport has been during the last two
// seconds, as the share of that time during which work went on (0 to 1).
// The connection manager keeps one for ordinary requests and one for long
// tasks and marks the start and end of each request; overlapping work
// counts from the first start to the first end. Only changes between idle
// and busy are kept, the last 48 of them, so memory and the answer's cost
// are fixed. Private to the module: the class library's CActivityMonitor
// watches catalog connections and is another thing.

#ifndef TRANSPORT_ACTIVITY_MONITOR_H
#define TRANSPORT_ACTIVITY_MONITOR_H

#include "CCthSimpleLock.h"
#include "OrvanTypes.h"

class CActivityMonitor_2 : private CCthSimpleLock {
 public:
  static constexpr u32 kEntryCount = 48;
  // The measured window, in seconds.
  static constexpr double kWindow = 2.0;

  void usageStart() { usageChange(1); }
  void usageEnd() { usageChange(0); }
  // A start while idle or an end while busy is recorded; any other call
  // changes nothing.
  void usageChange(int start);
  // The busy share of the window: the last two seconds, or less when all
  // 48 changes fell within them (the window then starts at the oldest).
  // Work before the window's start does not count.
  double getActivityQuotient();

 private:
  struct tEntry {
    double time = 0;  // seconds since 1970
    int start = 0;    // 1 a change to busy, 0 to idle
  };

  int m_busy = 0;
  tEntry m_ring[kEntryCount];
  // The entry written next, which is also the oldest.
  u32 m_next = 0;
};

// The monitors' clock, seconds as a double; null restores
// oiuCurrentPreciseTime. For tests.
void activityMonitorSetClock(double (*clock)());

#endif  // TRANSPORT_ACTIVITY_MONITOR_H
