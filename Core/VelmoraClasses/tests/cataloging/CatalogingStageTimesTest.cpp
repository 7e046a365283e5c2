// The per-stage time of cataloging runs: a stage counts only while counting
// is on, a stage inside another counts for the inner one alone, the threads'
// times add up, and a producer waiting for room in the item queue counts as
// waiting.

#include "cataloging/CatalogingStageTimes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "ItemQueue.h"

namespace {

constexpr u64 kStageRestNs = 2'000'000;

// Sleeps at least kStageRestNs inside `stage`.
void restInStage(tCatalogingStage stage) {
  CCatalogingStageScope scope(stage);
  std::this_thread::sleep_for(std::chrono::nanoseconds(kStageRestNs));
}

u64 stageNs(tCatalogingStage stage) { return CCatalogingStageTimes::getNanoseconds(stage); }

}  // namespace

// Stops counting however the case ends: the times are the process's.
class CatalogingStageTimes : public ::testing::Test {
 protected:
  void TearDown() override { CCatalogingStageTimes::stop(); }
};

TEST_F(CatalogingStageTimes, CountsAStageOnlyWhileOn) {
  CCatalogingStageTimes::start();
  CCatalogingStageTimes::stop();
  restInStage(kCatalogingStageSave);
  EXPECT_EQ(0u, stageNs(kCatalogingStageSave));

  CCatalogingStageTimes::start();
  restInStage(kCatalogingStageSave);
  CCatalogingStageTimes::stop();
  const u64 counted = stageNs(kCatalogingStageSave);
  EXPECT_GE(counted, kStageRestNs);
  for (unsigned stage = 0; stage < kCatalogingStageCount; ++stage) {
    if (stage != kCatalogingStageSave) {
      EXPECT_EQ(0u, stageNs(tCatalogingStage(stage))) << stage;
    }
  }

  // Off again, the time stays as counted until the next start.
  restInStage(kCatalogingStageSave);
  EXPECT_EQ(counted, stageNs(kCatalogingStageSave));
  CCatalogingStageTimes::start();
  EXPECT_EQ(0u, stageNs(kCatalogingStageSave));
}

// Counted as nested time, the two stages would hold more than the whole.
TEST_F(CatalogingStageTimes, AStageInsideAnotherCountsForTheInnerOneAlone) {
  CCatalogingStageTimes::start();
  const auto before = std::chrono::steady_clock::now();
  {
    CCatalogingStageScope outer(kCatalogingStageFilterRead);
    restInStage(kCatalogingStageThumbnail);
    std::this_thread::sleep_for(std::chrono::nanoseconds(kStageRestNs));
  }
  const u64 whole =
      u64(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - before).count());
  const u64 filter = stageNs(kCatalogingStageFilterRead), thumbnail = stageNs(kCatalogingStageThumbnail);
  EXPECT_GE(filter, kStageRestNs);
  EXPECT_GE(thumbnail, kStageRestNs);
  EXPECT_LE(filter + thumbnail, whole);
}

TEST_F(CatalogingStageTimes, AddsUpTheTimesOfAllThreads) {
  constexpr unsigned kThreads = 4;
  CCatalogingStageTimes::start();
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < kThreads; ++i) {
    threads.emplace_back([] {
      restInStage(kCatalogingStageDuplicateLookup);
      restInStage(kCatalogingStageContentMD5);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_GE(stageNs(kCatalogingStageDuplicateLookup), kThreads * kStageRestNs);
  EXPECT_GE(stageNs(kCatalogingStageContentMD5), kThreads * kStageRestNs);
}

// A queue with room costs no wait; a full one counts until the consumer
// makes room.
TEST_F(CatalogingStageTimes, AProducerOfAFullItemQueueCountsItsWait) {
  CItemQueue queue;
  ASSERT_EQ(1, queue.setMaximumQueueSize(1));
  const auto made = [] {
    CInterfacePtr<CItemContainer> container;
    EXPECT_EQ(1, CItemContainer::newObject(nullptr, -1000, ID_AssetRelationContains, 0, nullptr, {}, &container));
    return container;
  };
  CCatalogingStageTimes::start();
  ASSERT_EQ(1, queue.addItem(made()));
  EXPECT_EQ(0u, stageNs(kCatalogingStageQueueWait));

  CInterfacePtr<CItemContainer> second = made();
  auto producer = std::async(std::launch::async, [&] { return queue.addItem(second); });
  ASSERT_EQ(std::future_status::timeout, producer.wait_for(std::chrono::milliseconds(100)));
  CInterfacePtr<CItemContainer> taken;
  ASSERT_EQ(1, queue.getNextItem(&taken));
  ASSERT_EQ(1, producer.get());
  EXPECT_GT(stageNs(kCatalogingStageQueueWait), 0u);
}
