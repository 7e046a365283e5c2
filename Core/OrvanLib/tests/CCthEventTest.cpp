#include "CCthEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ThreadTestSupport.h"

namespace {

TEST(Event, WaitZeroOnlyLooks) {
  CCthEvent automatic(0), manual(1);
  EXPECT_EQ(0, automatic.wait(0));
  EXPECT_EQ(0, manual.wait(0));

  ASSERT_EQ(1, automatic.set());
  EXPECT_EQ(1, automatic.wait(0));
  EXPECT_EQ(0, automatic.wait(0));  // the wait consumed the signal

  ASSERT_EQ(1, manual.set());
  EXPECT_EQ(1, manual.wait(0));
  EXPECT_EQ(1, manual.wait(0));  // stays signalled
  ASSERT_EQ(1, manual.reset());
  EXPECT_EQ(0, manual.wait(0));
}

TEST(Event, ResetWithdrawsASignalNobodyTook) {
  CCthEvent event(0);
  ASSERT_EQ(1, event.set());
  ASSERT_EQ(1, event.reset());
  EXPECT_EQ(0, event.wait(0));
}

TEST(Event, TimedWaitEndsAfterItsLimit) {
  CCthEvent event(0);
  int result = -1;
  const long long elapsed = millisecondsTaken([&] { result = event.wait(150); });
  EXPECT_EQ(0, result);
  EXPECT_GE(elapsed, 100);
}

TEST(Event, WaitersWakeWhenAnotherThreadSets) {
  for (unsigned limit : {kcthWaitForever, 60000u}) {
    CCthEvent event(0);
    int result = -1;
    std::thread waiter([&] { result = event.wait(limit); });
    ASSERT_EQ(1, event.set());
    waiter.join();
    EXPECT_EQ(1, result) << limit;
    EXPECT_EQ(0, event.wait(0));
  }
}

TEST(Event, AutomaticResetLetsExactlyOneWaiterThroughPerSet) {
  CCthEvent event(0);
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      EXPECT_EQ(1, event.wait(kcthWaitForever));
      ++passed;
    });
  }
  for (int round = 1; round <= 3; ++round) {
    ASSERT_EQ(1, event.set());
    ASSERT_TRUE(eventually([&] { return passed == round; })) << round;
    // The waiter that passed took the signal: nothing is left for the others.
    EXPECT_EQ(0, event.wait(0));
    EXPECT_EQ(round, passed);
  }
  for (auto& waiter : waiters) waiter.join();
}

TEST(Event, ManualResetLetsEveryWaiterThrough) {
  CCthEvent event(1);
  std::atomic<int> waiting{0}, passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      ++waiting;
      EXPECT_EQ(1, event.wait(kcthWaitForever));
      ++passed;
    });
  }
  ASSERT_TRUE(eventually([&] { return waiting == 3; }));
  ASSERT_EQ(1, event.set());
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(3, passed);
  EXPECT_EQ(1, event.wait(0));
}

}  // namespace
