// Waiting helpers for tests that involve other threads. Limits are generous:
// they only turn a hang into a failure, and no test asserts how fast
// something happened.

#ifndef ORVANLIB_TESTS_THREAD_TEST_SUPPORT_H
#define ORVANLIB_TESTS_THREAD_TEST_SUPPORT_H

#include <chrono>
#include <thread>

// Polls `condition` until it holds or ten seconds have passed; returns
// whether it held.
template <class Condition>
bool eventually(Condition condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Milliseconds that `action` took.
template <class Action>
long long millisecondsTaken(Action action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

#endif  // ORVANLIB_TESTS_THREAD_TEST_SUPPORT_H
