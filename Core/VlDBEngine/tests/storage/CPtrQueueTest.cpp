/*
 * Checks a pointer queue from a single thread and across threads: the order of delivery, peeking,
 * removal by value, and a dequeue that blocks while nothing is queued. The tests expect 1 for
 * success. The blocking tests share one helper, which starts a consumer, sees that it is still
 * waiting, enqueues and joins, so the result is read only after the consumer has ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "storage/CPtrQueue.h"
#include "ThreadTestSupport.h"

namespace {

// Only the addresses are used, as three distinct pointers.
int a, b, c;

TEST(PtrQueue, PointersLeaveInTheOrderTheyCame) {
  CPtrQueue queue;
  for (void* p : {&a, &b, &c}) ASSERT_EQ(1, queue.enqueue(p));
  EXPECT_EQ(3u, queue.size());
  void* peeked = nullptr;
  EXPECT_EQ(1, queue.peek(&peeked));
  EXPECT_EQ(&a, peeked);
  void* firstTwo[2] = {};
  unsigned count = 0;
  EXPECT_EQ(1, queue.peek(firstTwo, 2, &count));
  ASSERT_EQ(2u, count);
  EXPECT_EQ(&a, firstTwo[0]);
  EXPECT_EQ(&b, firstTwo[1]);
  // Takes b from between a and c, so the dequeues below must yield a, then c.
  EXPECT_EQ(1, queue.remove(&b));
  void* taken = nullptr;
  EXPECT_EQ(1, queue.dequeue(&taken));
  EXPECT_EQ(&a, taken);
  EXPECT_EQ(1, queue.dequeue(&taken));
  EXPECT_EQ(&c, taken);
  EXPECT_EQ(0u, queue.size());
}

TEST(PtrQueue, PeekOnAnEmptyQueueSucceedsWithNull) {
  CPtrQueue queue;
  // Starts non-null so that the null below proves that peek wrote its result.
  void* peeked = &a;
  EXPECT_EQ(1, queue.peek(&peeked));
  EXPECT_EQ(nullptr, peeked);
  unsigned count = 1;
  EXPECT_EQ(1, queue.peek(&peeked, 1, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(1, queue.remove(&a));  // not queued: nothing to do
}

// Dequeues on another thread, which must still be waiting a moment later;
// then enqueues `p` and returns what that thread took.
void* dequeuedOnceEnqueued(CPtrQueue& queue, void* p) {
  std::atomic<bool> taken{false};
  void* got = nullptr;
  std::thread consumer([&] {
    EXPECT_EQ(1, queue.dequeue(&got));
    taken = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(taken);
  EXPECT_EQ(1, queue.enqueue(p));
  EXPECT_TRUE(eventually([&] { return taken.load(); }));
  consumer.join();
  return got;
}

TEST(PtrQueue, DequeueWaitsUntilAnotherThreadEnqueues) {
  CPtrQueue queue;
  EXPECT_EQ(&b, dequeuedOnceEnqueued(queue, &b));
}

TEST(PtrQueue, EveryWaiterGetsOneOfSeveralPointers) {
  CPtrQueue queue;
  void* got[3] = {};
  std::thread consumers[3];
  // i is captured by value because the loop changes it while the threads run.
  for (int i = 0; i < 3; ++i) consumers[i] = std::thread([&, i] { EXPECT_EQ(1, queue.dequeue(&got[i])); });
  for (void* p : {&a, &b, &c}) ASSERT_EQ(1, queue.enqueue(p));
  for (std::thread& consumer : consumers) consumer.join();
  EXPECT_EQ(0u, queue.size());
  // The consumers race, so the test asks for distinct pointers, not for an order.
  EXPECT_NE(got[0], got[1]);
  EXPECT_NE(got[1], got[2]);
  EXPECT_NE(got[0], got[2]);
}

TEST(PtrQueue, AQueueEmptiedByRemoveLetsTheNextDequeueWait) {
  CPtrQueue queue;
  ASSERT_EQ(1, queue.enqueue(&a));
  ASSERT_EQ(1, queue.remove(&a));
  EXPECT_EQ(&c, dequeuedOnceEnqueued(queue, &c));
}

}  // namespace
