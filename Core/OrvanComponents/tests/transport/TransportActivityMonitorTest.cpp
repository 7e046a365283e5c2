// The activity monitor on a clock of the test's own: the busy share of the
// last two seconds, the window when the ring is full, and the changes that
// are ignored.

#include <gtest/gtest.h>

#include "transport/TransportActivityMonitor.h"

namespace {

double g_monitorNow = 1.0e9;

double monitorClock() { return g_monitorNow; }

class TransportActivityMonitor : public ::testing::Test {
 protected:
  void SetUp() override { activityMonitorSetClock(monitorClock); }
  void TearDown() override { activityMonitorSetClock(nullptr); }

  // Marks a change `secondsAgo` before the present.
  void changeAt(double secondsAgo, int start) {
    g_monitorNow = kNow - secondsAgo;
    monitor.usageChange(start);
    g_monitorNow = kNow;
  }

  static constexpr double kNow = 1.0e9;
  CActivityMonitor_2 monitor;
};

TEST_F(TransportActivityMonitor, NeverBusyIsZero) { EXPECT_EQ(0.0, monitor.getActivityQuotient()); }

TEST_F(TransportActivityMonitor, WorkGoingOnForLongerThanTheWindowIsOne) {
  changeAt(5, 1);
  EXPECT_DOUBLE_EQ(1.0, monitor.getActivityQuotient());
}

TEST_F(TransportActivityMonitor, HalfASecondEndedOneSecondAgoIsAQuarter) {
  changeAt(1.5, 1);
  changeAt(1.0, 0);
  EXPECT_NEAR(0.25, monitor.getActivityQuotient(), 0.02);
}

TEST_F(TransportActivityMonitor, ASecondStartWhileBusyIsIgnored) {
  changeAt(1.5, 1);
  changeAt(1.2, 1);  // overlapping work
  changeAt(1.0, 0);  // the first end makes the monitor idle
  changeAt(0.5, 0);  // and the second end changes nothing
  EXPECT_NEAR(0.25, monitor.getActivityQuotient(), 0.02);
}

TEST_F(TransportActivityMonitor, APeriodEndingInTheWindowCountsInFullUpToTheLimit) {
  // Busy from 4 s to 1 s ago: all 3 s count against the 2 s window.
  changeAt(4, 1);
  changeAt(1, 0);
  EXPECT_DOUBLE_EQ(1.0, monitor.getActivityQuotient());
}

TEST_F(TransportActivityMonitor, AFullRingWithinTheWindowStartsTheWindowAtItsOldest) {
  // 24 busy periods of 10 ms, 40 ms apart: the oldest change 1 s ago.
  for (int period = 0; period < 24; ++period) {
    changeAt(1.0 - period * 0.04, 1);
    changeAt(0.99 - period * 0.04, 0);
  }
  // 0.24 s busy in the 1 s since the oldest change, not in the 2 s window.
  EXPECT_NEAR(0.24, monitor.getActivityQuotient(), 0.02);
  // The oldest change overwritten: the window starts at the next, an end.
  changeAt(0.02, 1);
  EXPECT_NEAR(0.25, monitor.getActivityQuotient(), 0.03);
}

}  // namespace
