// The throttle of failed logins on its own, with times given by the test:
// the waits after each failure, the turns that attempts made at once take,
// the counts of names and addresses, what a success resets and what is
// forgotten.

#include <gtest/gtest.h>

#include <string>

#include "transport/LoginThrottle.h"

namespace {

TEST(LoginThrottle, FiveFailuresAreFreeThenEachWaitDoublesUpToThirtySeconds) {
  const struct {
    int failures;
    double wait;
  } cases[] = {{0, 0}, {4, 0}, {5, 1}, {6, 2}, {7, 4}, {8, 8}, {9, 16}, {10, 30}, {11, 30}, {300, 30}, {1 << 30, 30}};
  for (const auto& c : cases) EXPECT_EQ(c.wait, CLoginThrottle::waitAfter(c.failures)) << c.failures;
}

TEST(LoginThrottle, AttemptsMadeAtOnceTakeTurnsAndASuccessResetsNameAndAddress) {
  CLoginThrottle throttle;
  for (int failure = 0; failure < 5; ++failure) {
    EXPECT_EQ(100.0, throttle.admit("ann", "10.0.0.1", 100));
    throttle.failed("ann", "10.0.0.1", 100);
  }
  // Three guesses at once: each waits for the one before it.
  EXPECT_EQ(101.0, throttle.admit("ann", "10.0.0.1", 100));
  EXPECT_EQ(102.0, throttle.admit("ann", "10.0.0.1", 100));
  EXPECT_EQ(103.0, throttle.admit("ann", "10.0.0.1", 100));
  // The name's count holds from any address, the address's for any name;
  // another user elsewhere is not held up.
  EXPECT_EQ(104.0, throttle.admit("ann", "10.0.0.2", 100));
  EXPECT_EQ(104.0, throttle.admit("bob", "10.0.0.1", 100));
  EXPECT_EQ(100.0, throttle.admit("bob", "10.0.0.2", 100));
  // A sixth failure doubles the wait from the last turn on.
  throttle.failed("ann", "10.0.0.1", 100);
  EXPECT_EQ(106.0, throttle.admit("ann", "10.0.0.3", 100));
  throttle.succeeded("ann", "10.0.0.1");
  EXPECT_EQ(200.0, throttle.admit("ann", "10.0.0.1", 200));
  EXPECT_EQ(200.0, throttle.admit("carl", "10.0.0.1", 200));
}

TEST(LoginThrottle, CountsThatStayStillForAnHourAreForgottenAndTheirNumberIsBounded) {
  CLoginThrottle throttle;
  for (int failure = 0; failure < 5; ++failure) throttle.failed("ann", "10.0.0.1", 0);
  // Kept while guesses under new names fill the rest of the room...
  for (size_t name = 1; name < CLoginThrottle::kMostKept; ++name) {
    throttle.failed("name" + std::to_string(name), "10.0.0.9", 10);
  }
  EXPECT_EQ(21.0, throttle.admit("ann", "10.0.0.7", 20));
  // ...until one more name is one too many: the stalest count goes.
  throttle.failed("one-more", "10.0.0.9", 30);
  EXPECT_EQ(40.0, throttle.admit("ann", "10.0.0.7", 40));
  // An hour after its last failure, with its turns past, a count is gone.
  CLoginThrottle quiet;
  for (int failure = 0; failure < 5; ++failure) quiet.failed("bob", "10.0.0.2", 0);
  EXPECT_EQ(1001.0, quiet.admit("bob", "10.0.0.2", 1000));
  EXPECT_EQ(CLoginThrottle::kForgetAfter + 2, quiet.admit("bob", "10.0.0.2", CLoginThrottle::kForgetAfter + 2));
}

}  // namespace
