#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CCthReadWriteLock.h"
#include "CCthRecursiveLock.h"
#include "CCthSimpleLock.h"
#include "ThreadTestSupport.h"

namespace {

// Result of `call` made on a thread of its own.
template <class Call>
int onOtherThread(Call call) {
  int result = -1;
  std::thread([&] { result = call(); }).join();
  return result;
}

// Whether another thread gets a read lock at once (released again if so).
bool otherThreadCanRead(CCthReadWriteLock& lock) {
  return onOtherThread([&] { return lock.tryReadlock() && lock.readunlock(); }) == 1;
}

TEST(SimpleLock, TryLockFailsWhileHeldAndSucceedsWhenFree) {
  CCthSimpleLock lock(4000);
  EXPECT_EQ(1, lock.tryLock());
  EXPECT_EQ(0, onOtherThread([&] { return lock.tryLock(); }));
  EXPECT_EQ(0, lock.tryLock());  // not recursive
  EXPECT_EQ(1, lock.unlock());
  EXPECT_EQ(1, onOtherThread([&] { return lock.tryLock(); }));
}

TEST(SimpleLock, AnotherThreadMayReleaseIt) {
  CCthSimpleLock lock;
  ASSERT_EQ(1, lock.lock());
  EXPECT_EQ(1, onOtherThread([&] { return lock.unlock(); }));
  EXPECT_EQ(1, lock.tryLock());
  EXPECT_EQ(1, lock.unlock());
}

TEST(SimpleLock, AWaiterEntersWhenAnotherThreadReleases) {
  CCthSimpleLock lock;
  ASSERT_EQ(1, lock.lock());
  std::atomic<bool> entered{false};
  std::thread waiter([&] {
    EXPECT_EQ(1, lock.lock());
    entered = true;
  });
  std::thread([&] { lock.unlock(); }).join();
  waiter.join();
  EXPECT_TRUE(entered);
  EXPECT_EQ(0, lock.tryLock());  // still held by the waiter
  EXPECT_EQ(1, lock.unlock());
}

TEST(SimpleLock, KeepsCountersExactUnderContention) {
  CCthSimpleLock lock;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        lock.lock();
        ++counter;
        lock.unlock();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(8000, counter);
}

TEST(RecursiveLock, NeedsAsManyUnlocksAsLocks) {
  CCthRecursiveLock lock(4000);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(1, lock.lock());
  ASSERT_EQ(1, lock.tryLock());  // the owner may also try
  for (int held = 4; held > 1; --held) {
    EXPECT_EQ(0, onOtherThread([&] { return lock.tryLock(); })) << held << " holds";
    ASSERT_EQ(1, lock.unlock());
  }
  EXPECT_EQ(0, onOtherThread([&] { return lock.tryLock(); }));
  ASSERT_EQ(1, lock.unlock());

  std::thread other([&] {
    EXPECT_EQ(1, lock.lock());
    EXPECT_EQ(1, lock.lock());
    EXPECT_EQ(1, lock.unlock());
    EXPECT_EQ(1, lock.unlock());
  });
  other.join();
  EXPECT_EQ(1, lock.tryLock());
  EXPECT_EQ(1, lock.unlock());
}

TEST(RecursiveLock, AWaiterEntersAfterTheLastUnlock) {
  CCthRecursiveLock lock;
  ASSERT_EQ(1, lock.lock());
  ASSERT_EQ(1, lock.lock());
  std::atomic<bool> entered{false};
  std::thread waiter([&] {
    EXPECT_EQ(1, lock.lock());
    entered = true;
    EXPECT_EQ(1, lock.unlock());
  });
  ASSERT_EQ(1, lock.unlock());
  EXPECT_FALSE(entered);  // one hold is left
  ASSERT_EQ(1, lock.unlock());
  waiter.join();
  EXPECT_TRUE(entered);
}

// Threads that take the lock twice over, or try for it, while others hold
// it: every increment is made under the lock, and no waiter is left asleep.
TEST(RecursiveLock, KeepsCountersExactUnderContentionWithNestedHolds) {
  CCthRecursiveLock lock;
  long counter = 0;
  std::atomic<long> tried{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3000; ++i) {
        if (t % 3 == 2) {
          if (!lock.tryLock()) continue;
          ++tried;
        } else {
          lock.lock();
        }
        lock.lock();
        ++counter;
        lock.unlock();
        lock.unlock();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(4 * 3000 + tried.load(), counter);
  EXPECT_EQ(1, lock.tryLock());
  EXPECT_EQ(1, lock.unlock());
}

TEST(RecursiveLock, UnlockingAFreeLockFailsAndChangesNothing) {
  CCthRecursiveLock lock;
  EXPECT_EQ(0, lock.unlock());
  ASSERT_EQ(1, lock.lock());
  // Had the failed unlock counted, this hold would not keep others out.
  EXPECT_EQ(0, onOtherThread([&] { return lock.tryLock(); }));
  EXPECT_EQ(1, lock.unlock());
}

TEST(ReadWriteLock, ReadersShareTheLock) {
  CCthReadWriteLock lock;
  ASSERT_EQ(1, lock.readlock());
  EXPECT_TRUE(otherThreadCanRead(lock));
  EXPECT_EQ(1, lock.readunlock());
}

TEST(ReadWriteLock, TheWriterMayReadAndKeepsOtherReadersOut) {
  CCthReadWriteLock lock;
  ASSERT_EQ(1, lock.writelock());
  EXPECT_EQ(1, lock.readlock());
  EXPECT_EQ(1, lock.tryReadlock());
  EXPECT_FALSE(otherThreadCanRead(lock));
  EXPECT_EQ(1, lock.readunlock());
  EXPECT_EQ(1, lock.readunlock());
  EXPECT_EQ(1, lock.writeunlock());
  EXPECT_TRUE(otherThreadCanRead(lock));
}

// A refused try leaves the lock as it found it: readers still enter.
TEST(ReadWriteLock, TryWritelockTakesOnlyAFreeLock) {
  CCthReadWriteLock lock;
  const auto otherThreadCanWrite = [&] {
    return onOtherThread([&] { return lock.tryWritelock() && lock.writeunlock(); }) == 1;
  };
  ASSERT_EQ(1, lock.readlock());
  EXPECT_FALSE(otherThreadCanWrite());
  EXPECT_TRUE(otherThreadCanRead(lock));
  EXPECT_EQ(1, lock.readunlock());
  ASSERT_EQ(1, lock.writelock());
  EXPECT_FALSE(otherThreadCanWrite());
  EXPECT_EQ(1, lock.writeunlock());
  EXPECT_TRUE(otherThreadCanWrite());
  ASSERT_EQ(1, lock.tryWritelock());
  EXPECT_FALSE(otherThreadCanRead(lock));
  EXPECT_EQ(1, lock.writeunlock());
  EXPECT_TRUE(otherThreadCanRead(lock));
}

TEST(ReadWriteLock, AWaitingWriterBlocksNewReadersUntilTheReadersInsideLeave) {
  CCthReadWriteLock lock;
  ASSERT_EQ(1, lock.readlock());
  std::atomic<bool> writing{false};
  CCthSimpleLock release;  // the writer holds the lock until this is freed
  ASSERT_EQ(1, release.lock());
  std::thread writer([&] {
    EXPECT_EQ(1, lock.writelock());
    writing = true;
    release.lock();
    writing = false;
    EXPECT_EQ(1, lock.writeunlock());
    release.unlock();
  });

  // Once the writer waits, it has closed the gate to new readers.
  ASSERT_TRUE(eventually([&] { return !otherThreadCanRead(lock); }));
  EXPECT_FALSE(writing);  // our read lock keeps it waiting

  ASSERT_EQ(1, lock.readunlock());
  ASSERT_TRUE(eventually([&] { return writing.load(); }));
  EXPECT_FALSE(otherThreadCanRead(lock));

  release.unlock();
  writer.join();
  EXPECT_TRUE(otherThreadCanRead(lock));
}

TEST(ReadWriteLock, ReadLocksKeptByTheWriterKeepTheNextWriterOut) {
  CCthReadWriteLock lock;
  ASSERT_EQ(1, lock.writelock());
  ASSERT_EQ(1, lock.readlock());
  ASSERT_EQ(1, lock.writeunlock());
  std::atomic<bool> writing{false};
  std::thread writer([&] {
    EXPECT_EQ(1, lock.writelock());
    writing = true;
    EXPECT_EQ(1, lock.writeunlock());
  });
  // The second writer has passed the gate and now waits for our read lock.
  ASSERT_TRUE(eventually([&] { return !otherThreadCanRead(lock); }));
  EXPECT_FALSE(writing);
  ASSERT_EQ(1, lock.readunlock());
  writer.join();
  EXPECT_TRUE(writing);
}

// Readers and writers hammer the lock; no reader may ever see a writer
// inside, and no two writers may be inside together.
TEST(ReadWriteLock, WritersAreAloneUnderContention) {
  CCthReadWriteLock lock;
  std::atomic<int> readersInside{0}, writersInside{0};
  std::atomic<bool> overlap{false};
  long value = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    const bool isWriter = t < 2;
    threads.emplace_back([&, isWriter] {
      for (int i = 0; i < 1500; ++i) {
        if (isWriter) {
          ASSERT_EQ(1, lock.writelock());
          if (writersInside++ != 0 || readersInside != 0) overlap = true;
          ++value;
          writersInside--;
          ASSERT_EQ(1, lock.writeunlock());
        } else {
          ASSERT_EQ(1, lock.readlock());
          readersInside++;
          if (writersInside != 0) overlap = true;
          readersInside--;
          ASSERT_EQ(1, lock.readunlock());
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlap);
  EXPECT_EQ(3000, value);
}

}  // namespace
