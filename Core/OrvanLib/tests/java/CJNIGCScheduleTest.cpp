#include "configuration/CJNIGCSchedule.h"

#include <gtest/gtest.h>

namespace {

// The schedule's clock, moved by the tests.
double g_now = 1000.0;
double fakeClock() { return g_now; }

class GCSchedule : public ::testing::Test {
 protected:
  void SetUp() override { g_now = 1000.0; }
  static void advance(double seconds) { g_now += seconds; }
  static void countObjects(CJNIGCSchedule& schedule, int count) {
    for (int i = 0; i < count; ++i) schedule.countObject();
  }
};

TEST_F(GCSchedule, ACollectionNeedsMoreObjectsThanTheThresholdAndTheInterval) {
  CJNIGCSchedule schedule(fakeClock);
  EXPECT_EQ(1060.0, schedule.nextCollectionTime());
  schedule.setThreshold(3);
  countObjects(schedule, 3);
  EXPECT_FALSE(schedule.isRequested());  // not more than the threshold yet
  advance(60);
  EXPECT_FALSE(schedule.takeDueCollection(0));

  schedule.countObject();
  EXPECT_TRUE(schedule.isRequested());
  EXPECT_TRUE(schedule.takeDueCollection(0));
  EXPECT_FALSE(schedule.isRequested());
  EXPECT_EQ(0u, schedule.objectsSinceCollection());
  EXPECT_EQ(4u, schedule.totalObjects());
  EXPECT_EQ(1120.0, schedule.nextCollectionTime());

  // Requested again at once, but due only when the interval has passed.
  countObjects(schedule, 4);
  advance(59);
  EXPECT_FALSE(schedule.takeDueCollection(0));
  advance(1);
  EXPECT_TRUE(schedule.takeDueCollection(0));
}

TEST_F(GCSchedule, ThresholdZeroLeavesOnlyTheExplicitRequest) {
  CJNIGCSchedule schedule(fakeClock);
  schedule.setThreshold(0);
  countObjects(schedule, 20000);
  EXPECT_FALSE(schedule.isRequested());
  advance(120);
  EXPECT_FALSE(schedule.takeDueCollection(0));

  schedule.request();
  EXPECT_TRUE(schedule.takeDueCollection(0));  // the first idle round after the next time
  EXPECT_FALSE(schedule.takeDueCollection(0));
}

TEST_F(GCSchedule, IntervalZeroNeverBecomesDueByTimeButForcingCollects) {
  CJNIGCSchedule schedule(fakeClock);
  schedule.setInterval(0);
  schedule.request();
  advance(1e7);
  EXPECT_FALSE(schedule.takeDueCollection(0));
  EXPECT_TRUE(schedule.takeDueCollection(1));
  EXPECT_FALSE(schedule.isRequested());
  EXPECT_TRUE(schedule.takeDueCollection(1));  // forcing needs no request either

  // Leaving "never": the last collection counts as now.
  schedule.setInterval(30);
  EXPECT_EQ(g_now + 30, schedule.nextCollectionTime());
}

TEST_F(GCSchedule, AChangedIntervalCountsFromTheLastCollection) {
  CJNIGCSchedule schedule(fakeClock);
  schedule.request();
  advance(60);
  ASSERT_TRUE(schedule.takeDueCollection(0));  // at 1060
  schedule.collectionDone();
  advance(10);
  schedule.setInterval(30);
  EXPECT_EQ(1090.0, schedule.nextCollectionTime());  // 20 seconds from now

  schedule.request();
  advance(19);
  EXPECT_FALSE(schedule.takeDueCollection(0));
  advance(1);
  EXPECT_TRUE(schedule.takeDueCollection(0));
}

}  // namespace
