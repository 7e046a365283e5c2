#include "osMainEventQueue.h"

#include <gtest/gtest.h>

#include <thread>

#include "ptuThreadUtils.h"

namespace {

tMainEvent eventNumber(intptr_t n) { return {kosEventApplicationDefined, 0, n, 0}; }

// Takes every waiting event; the queue is the process's.
void drain() {
  tMainEvent event;
  while (osWaitMainEvent(&event, 0)) {
  }
}

TEST(MainEventQueue, EventsAreTakenInTheOrderPosted) {
  drain();
  for (intptr_t n = 1; n <= 3; ++n) {
    const tMainEvent event = eventNumber(n);
    ASSERT_EQ(1, osPostMainEvent(&event));
  }
  EXPECT_EQ(3u, osCountMainEvents());
  for (intptr_t n = 1; n <= 3; ++n) {
    tMainEvent event = {};
    ASSERT_EQ(1, osWaitMainEvent(&event, 0));
    EXPECT_EQ(n, event.data1);
  }
  tMainEvent none = {};
  EXPECT_EQ(0, osWaitMainEvent(&none, 10)) << "an empty queue times out";
}

TEST(MainEventQueue, AFullQueueRefusesAPostAndKeepsWhatItHolds) {
  drain();
  const size_t previous = osSetMainEventQueueCapacity(1);
  const tMainEvent first = eventNumber(1);
  const tMainEvent second = eventNumber(2);
  EXPECT_EQ(1, osPostMainEvent(&first));
  EXPECT_EQ(0, osPostMainEvent(&second));
  osSetMainEventQueueCapacity(previous);
  tMainEvent taken = {};
  ASSERT_EQ(1, osWaitMainEvent(&taken, 0));
  EXPECT_EQ(1, taken.data1);
  EXPECT_EQ(0u, osCountMainEvents());
}

TEST(MainEventQueue, AWaitingThreadWakesForAnEventPostedLater) {
  drain();
  tMainEvent taken = {};
  int result = -1;
  std::thread waiter([&] { result = osWaitMainEvent(&taken, 10000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const tMainEvent event = eventNumber(7);
  ASSERT_EQ(1, osPostMainEvent(&event));
  waiter.join();
  EXPECT_EQ(1, result);
  EXPECT_EQ(7, taken.data1);
}

}  // namespace
