#include "ptuThreadUtils.h"

#include <gtest/gtest.h>

#include "runtime/ptuThreadUtilsInternal.h"

namespace {

TEST(Deadline, CarriesMicrosecondsIntoSeconds) {
  struct Case {
    timeval now;
    unsigned ms;
    time_t seconds;
    long nanoseconds;
  };
  const Case cases[] = {
      {{10, 700000}, 1500, 12, 200000000}, {{10, 700000}, 0, 10, 700000000},
      {{10, 0}, 999, 10, 999000000},       {{10, 999999}, 1, 11, 999000},
      {{10, 300000}, 700, 11, 0},          {{0, 0}, kcthWaitForever - 1, 4294967, 294000000},
  };
  for (const Case& c : cases) {
    const timespec deadline = ptuDeadlineAfter(c.now, c.ms);
    EXPECT_EQ(c.seconds, deadline.tv_sec) << c.ms;
    EXPECT_EQ(c.nanoseconds, deadline.tv_nsec) << c.ms;
  }
}

TEST(Deadline, LiesAheadOfTheRealTimeClock) {
  timespec before, deadline;
  clock_gettime(CLOCK_REALTIME, &before);
  ptuTimeoutToAbsTime(5000, &deadline);
  EXPECT_GE(deadline.tv_sec, before.tv_sec + 4);
  EXPECT_LE(deadline.tv_sec, before.tv_sec + 60);
}

TEST(Priorities, AreSwitchedOff) {
  EXPECT_EQ(0, ptuGetUsePriority());
  EXPECT_EQ(0, ptuGetMutexPriorityCapability());
  EXPECT_EQ(0, ptuGetNormalPriority());
  EXPECT_EQ(0, ptuGetLowPriority());
  EXPECT_EQ(0, ptuGetIdlePriority());
}

}  // namespace
