#include "umsMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/umsMessagesClock.h"

namespace {

struct tCall {
  void* object;
  std::string proc;
  umsMessage message;
  void* data;
};
std::vector<tCall> gCalls;

void procA(void* object, umsMessage message, void* data) { gCalls.push_back({object, "A", message, data}); }
void procB(void* object, umsMessage message, void* data) { gCalls.push_back({object, "B", message, data}); }

double gNow = 100;
double fakeClock() { return gNow; }

class UpdateMessages : public testing::Test {
 protected:
  void SetUp() override {
    umsExit();
    gCalls.clear();
    umsSetClock(fakeClock);
  }
  void TearDown() override {
    umsExit();
    umsSetClock(nullptr);
  }
};

TEST_F(UpdateMessages, EveryRegistrationHearsInAddressOrder) {
  int objects[2];
  EXPECT_EQ(1, umsDoUpdate(kumsConfigurationLoaded, nullptr));  // nobody listens: still a success
  ASSERT_EQ(1, umsInstall(&objects[1], procA));
  ASSERT_EQ(1, umsInstall(&objects[0], procB));
  ASSERT_EQ(1, umsInstall(&objects[0], procA));
  int data = 0;
  EXPECT_EQ(1, umsDoUpdate(kumsConfigurationLoaded, &data));
  ASSERT_EQ(3u, gCalls.size());
  EXPECT_EQ(&objects[0], gCalls[0].object);
  EXPECT_EQ(&objects[0], gCalls[1].object);
  const bool aFirst = reinterpret_cast<uintptr_t>(&procA) < reinterpret_cast<uintptr_t>(&procB);
  EXPECT_EQ(aFirst ? "A" : "B", gCalls[0].proc);
  EXPECT_EQ(aFirst ? "B" : "A", gCalls[1].proc);
  EXPECT_EQ(&objects[1], gCalls[2].object);
  for (const tCall& call : gCalls) {
    EXPECT_EQ(kumsConfigurationLoaded, call.message);
    EXPECT_EQ(&data, call.data);
  }
}

TEST_F(UpdateMessages, APairIsHeldOnce) {
  int object;
  ASSERT_EQ(1, umsInstall(&object, procA));
  ASSERT_EQ(1, umsInstall(&object, procA));
  EXPECT_EQ(1, umsRemove(&object, procA));
  EXPECT_EQ(0, umsRemove(&object, procA));
  umsDoUpdate(65, nullptr);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(UpdateMessages, IdleTicksAreDeliveredAtMostOncePer10ms) {
  int object;
  umsInstall(&object, procA);
  const struct {
    double at;
    size_t delivered;
  } ticks[] = {{100.000, 1}, {100.005, 1}, {100.011, 2}, {100.031, 3}, {100.035, 3}, {100.045, 4}};
  for (const auto& tick : ticks) {
    gNow = tick.at;
    EXPECT_EQ(1, umsDoUpdate(kumsIdle, nullptr));
    EXPECT_EQ(tick.delivered, gCalls.size()) << tick.at;
  }
  umsDoUpdate(kumsConfigurationLoaded, nullptr);  // other codes are never held back
  umsDoUpdate(kumsConfigurationLoaded, nullptr);
  EXPECT_EQ(6u, gCalls.size());
}

// A procedure that sends, and removes another registration, while it is
// being called.
void* gToRemove = nullptr;
void sendAndRemove(void* object, umsMessage message, void*) {
  gCalls.push_back({object, "S", message, nullptr});
  if (message == 1) {
    umsDoUpdate(2, nullptr);
    umsRemove(gToRemove, procA);
  }
}

TEST_F(UpdateMessages, AProcedureMaySendAndRemoveDuringDelivery) {
  int objects[2];
  gToRemove = &objects[1];
  ASSERT_EQ(1, umsInstall(&objects[0], sendAndRemove));
  ASSERT_EQ(1, umsInstall(&objects[1], procA));
  EXPECT_EQ(1, umsDoUpdate(1, nullptr));
  // The nested message reached both; the removed registration heard no more.
  ASSERT_EQ(3u, gCalls.size());
  EXPECT_EQ("S", gCalls[0].proc);
  EXPECT_EQ(1, gCalls[0].message);
  EXPECT_EQ("S", gCalls[1].proc);
  EXPECT_EQ(2, gCalls[1].message);
  EXPECT_EQ("A", gCalls[2].proc);
  EXPECT_EQ(2, gCalls[2].message);
}

}  // namespace
