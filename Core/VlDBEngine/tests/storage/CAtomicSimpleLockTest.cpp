#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "storage/CAtomicSimpleLock.h"

namespace {

TEST(AtomicSimpleLock, KeepsThreadsThatContendOutOfEachOther) {
  CAtomicSimpleLock lock;
  long counter = 0;  // guarded by the lock alone
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(1, lock.lock());
        ++counter;
        ASSERT_EQ(1, lock.unlock());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(long(kThreads) * kRounds, counter);
  EXPECT_EQ(1, lock.tryLock());
}

TEST(AtomicSimpleLock, AnyThreadReleasesItAndTheWaiterGetsIt) {
  CAtomicSimpleLock lock;
  ASSERT_EQ(1, lock.lock());
  EXPECT_EQ(0, lock.tryLock());
  std::atomic<int> taken{0};
  std::thread waiter([&] {
    lock.lock();
    taken = 1;
  });
  // The waiter cannot get past a held lock, however long it tries.
  for (int i = 0; i < 100 && !taken; ++i) std::this_thread::yield();
  EXPECT_EQ(0, taken.load());
  std::thread([&] { lock.unlock(); }).join();
  waiter.join();
  EXPECT_EQ(1, taken.load());
  // Now the waiter's: nobody else takes it until it is given back.
  EXPECT_EQ(0, lock.tryLock());
  EXPECT_EQ(1, lock.unlock());
  EXPECT_EQ(1, lock.tryLock());
}

}  // namespace
