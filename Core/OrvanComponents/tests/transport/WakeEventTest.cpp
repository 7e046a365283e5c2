// The futex event of the transport's hand-offs: a signal is taken by
// exactly one wait, whether it comes before the wait, while the waiter
// still looks for it or once it sleeps; a wait without one ends at its
// limit with nothing taken.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ptuThreadUtils.h"
#include "transport/WakeEvent.h"

namespace {

TEST(WakeEvent, ASignalSetBeforeTheWaitIsTakenOnce) {
  CWakeEvent event;
  event.set();
  event.set();
  EXPECT_TRUE(event.wait(0));
  EXPECT_FALSE(event.wait(0));
  EXPECT_FALSE(event.wait(5));
}

TEST(WakeEvent, AResetSignalIsNotTaken) {
  CWakeEvent event;
  event.set();
  event.reset();
  EXPECT_FALSE(event.wait(1));
}

// Signals sent at every pace, from at once to after the waiter has long
// gone to sleep: each is taken by exactly one wait, none is lost.
TEST(WakeEvent, EverySignalWakesExactlyOneWaiterWhenItComes) {
  constexpr int kWaiters = 4;
  constexpr int kSignals = 400;
  CWakeEvent event;
  std::atomic<int> taken{0};
  std::atomic<bool> stop{false};
  std::atomic<int> ended{0};
  std::vector<std::thread> waiters;
  for (int waiter = 0; waiter < kWaiters; ++waiter) {
    waiters.emplace_back([&] {
      while (!stop) {
        if (event.wait(kcthWaitForever) && !stop) ++taken;
      }
      ++ended;
    });
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int signal = 0; signal < kSignals && std::chrono::steady_clock::now() < giveUp; ++signal) {
    const int before = taken;
    event.set();
    // Each signal waits for its wait, so that no two meet in the flag; a
    // lost one ends the test at its limit.
    while (taken == before && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    // Now and then the waiters are left long enough to fall asleep.
    if (signal % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(kSignals, taken.load());
  stop = true;
  // Signals set while one is pending are one: set until every waiter saw
  // the stop.
  while (ended < kWaiters) {
    event.set();
    std::this_thread::yield();
  }
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(kSignals, taken.load());
}

TEST(WakeEvent, AWaitWithoutASignalEndsAtItsLimit) {
  CWakeEvent event;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.wait(30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

}  // namespace
