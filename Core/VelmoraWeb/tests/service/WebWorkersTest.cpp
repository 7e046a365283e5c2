// The web service's threads: the requests of one connection in the order
// of their sequence numbers, those of several side by side, jobs that run
// again later, and the bound on streams.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "service/WebWorkers.h"

namespace {

using namespace std::chrono_literals;

// Waits until every job has run.
void waitIdle(CWebWorkers* workers) {
  const auto bound = std::chrono::steady_clock::now() + 30s;
  while (workers->pending() && std::chrono::steady_clock::now() < bound) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(0u, workers->pending());
}

TEST(WebWorkers, AConnectionsRequestsRunInTheirOrderEvenWhenHandedOverOutOfIt) {
  CWebWorkers workers(4, 2);
  std::mutex lock;
  std::vector<unsigned> ran;
  const auto job = [&](unsigned sequence) {
    return [&, sequence] {
      std::lock_guard<std::mutex> guard(lock);
      ran.push_back(sequence);
      return CWebWorkers::tAgain{};
    };
  };
  // The first is held up, so that the later ones arrive while it runs.
  std::mutex gate;
  gate.lock();
  workers.submit(7, 1, false, [&] {
    std::lock_guard<std::mutex> held(gate);
    std::lock_guard<std::mutex> guard(lock);
    ran.push_back(1);
    return CWebWorkers::tAgain{};
  });
  for (unsigned sequence : {4u, 2u, 3u}) workers.submit(7, sequence, false, job(sequence));
  gate.unlock();
  waitIdle(&workers);
  EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4}), ran);
}

TEST(WebWorkers, ConnectionsRunSideBySideAndAJobRunsAgainWithoutHoldingAThread) {
  CWebWorkers workers(2, 1);
  std::atomic<int> again{0}, other{0};
  const auto start = std::chrono::steady_clock::now();
  // Held for 200 ms twice over; meanwhile another connection's jobs run on
  // the two threads.
  std::function<CWebWorkers::tAgain()> held = [&]() -> CWebWorkers::tAgain {
    if (++again < 3) return {std::chrono::steady_clock::now() + 200ms, held};
    return {};
  };
  workers.submit(1, 1, false, held);
  for (unsigned sequence = 1; sequence <= 20; ++sequence) {
    workers.submit(2, sequence, false, [&] {
      ++other;
      return CWebWorkers::tAgain{};
    });
  }
  const auto bound = std::chrono::steady_clock::now() + 30s;
  while (other < 20 && std::chrono::steady_clock::now() < bound) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(20, other.load());
  EXPECT_EQ(1, again.load());
  waitIdle(&workers);
  EXPECT_EQ(3, again.load());
  EXPECT_LE(400ms, std::chrono::steady_clock::now() - start);
}

TEST(WebWorkers, StreamsNeverTakeMoreThanTheirBoundOfThreads) {
  CWebWorkers workers(3, 1);
  std::mutex lock;
  std::condition_variable changed;
  int streaming = 0, most = 0, plain = 0;
  bool release = false;
  for (unsigned connection = 1; connection <= 3; ++connection) {
    workers.submit(connection, 1, true, [&] {
      std::unique_lock<std::mutex> guard(lock);
      most = std::max(most, ++streaming);
      changed.notify_all();
      changed.wait(guard, [&] { return release; });
      --streaming;
      return CWebWorkers::tAgain{};
    });
  }
  for (unsigned connection = 10; connection < 20; ++connection) {
    workers.submit(connection, 1, false, [&] {
      std::lock_guard<std::mutex> guard(lock);
      ++plain;
      changed.notify_all();
      return CWebWorkers::tAgain{};
    });
  }
  {
    // Every plain job runs while a stream holds its thread and the other
    // streams wait.
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, 30s, [&] { return plain == 10 && streaming == 1; }));
    release = true;
    changed.notify_all();
  }
  waitIdle(&workers);
  EXPECT_EQ(1, most);
}

}  // namespace
