// The throttle of failed logins on its own, with times given by the test:
// the waits after each failure, the turns that attempts made at once take
// and their bound, the counts of pairs and addresses, what a success
// resets and what is forgotten.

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

TEST(LoginThrottle, AttemptsMadeAtOnceTakeTurnsAndASuccessResetsPairAndAddress) {
  CLoginThrottle throttle;
  for (int failure = 0; failure < 5; ++failure) {
    EXPECT_EQ(100.0, throttle.admit("ann", "10.0.0.1", 100));
    throttle.failed("ann", "10.0.0.1", 100);
  }
  // Three guesses at once: each waits for the one before it.
  EXPECT_EQ(101.0, throttle.admit("ann", "10.0.0.1", 100));
  EXPECT_EQ(102.0, throttle.admit("ann", "10.0.0.1", 100));
  EXPECT_EQ(103.0, throttle.admit("ann", "10.0.0.1", 100));
  // The address's count holds for any name; the name from another address
  // that has not failed, and another user elsewhere, pass at once.
  EXPECT_EQ(104.0, throttle.admit("bob", "10.0.0.1", 100));
  EXPECT_EQ(100.0, throttle.admit("ann", "10.0.0.2", 100));
  EXPECT_EQ(100.0, throttle.admit("bob", "10.0.0.2", 100));
  // A sixth failure doubles the wait from the last turn on.
  throttle.failed("ann", "10.0.0.1", 100);
  EXPECT_EQ(106.0, throttle.admit("ann", "10.0.0.1", 100));
  throttle.succeeded("ann", "10.0.0.1");
  EXPECT_EQ(200.0, throttle.admit("ann", "10.0.0.1", 200));
  EXPECT_EQ(200.0, throttle.admit("carl", "10.0.0.1", 200));
}

// However many guesses wait already, the next one waits the longest wait
// from when it is made, not behind them all; and guessers of a name at
// other addresses never hold up its user.
TEST(LoginThrottle, NoAttemptWaitsLongerThanTheLongestWaitFromWhenItIsMade) {
  CLoginThrottle throttle;
  for (const char* guesser : {"127.0.0.2", "127.0.0.3"}) {
    for (int failure = 0; failure < 12; ++failure) throttle.failed("admin", guesser, 0);
  }
  for (int attempt = 0; attempt < 50; ++attempt) {
    for (const char* guesser : {"127.0.0.2", "127.0.0.3"}) {
      const double now = attempt;
      EXPECT_EQ(now + CLoginThrottle::kLongestWait, throttle.admit("admin", guesser, now)) << attempt;
      throttle.failed("admin", guesser, now);
    }
    EXPECT_EQ(double(attempt), throttle.admit("admin", "127.0.0.1", attempt)) << "the administrator's own address";
  }
  // Another name tried from a guessing address waits as the address does.
  EXPECT_EQ(50.0 + CLoginThrottle::kLongestWait, throttle.admit("ann", "127.0.0.2", 50));
}

TEST(LoginThrottle, CountsThatStayStillForAnHourAreForgottenAndTheirNumberIsBounded) {
  CLoginThrottle throttle;
  for (int failure = 0; failure < 5; ++failure) throttle.failed("ann", "10.0.0.1", 0);
  // Kept while guesses from ever new addresses fill the rest of the room
  // of both kinds...
  for (size_t address = 1; address < CLoginThrottle::kMostKept; ++address) {
    throttle.failed("guess", "10.1." + std::to_string(address), 10);
  }
  EXPECT_EQ(21.0, throttle.admit("ann", "10.0.0.1", 20));
  // ...until one more is one too many: the stalest counts go.
  throttle.failed("guess", "10.2.0.1", 30);
  EXPECT_EQ(40.0, throttle.admit("ann", "10.0.0.1", 40));
  // An hour after its last failure, with its turns past, a count is gone.
  CLoginThrottle quiet;
  for (int failure = 0; failure < 5; ++failure) quiet.failed("bob", "10.0.0.2", 0);
  EXPECT_EQ(1001.0, quiet.admit("bob", "10.0.0.2", 1000));
  EXPECT_EQ(CLoginThrottle::kForgetAfter + 2, quiet.admit("bob", "10.0.0.2", CLoginThrottle::kForgetAfter + 2));
}

}  // namespace
