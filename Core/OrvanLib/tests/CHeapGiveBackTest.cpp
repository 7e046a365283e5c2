// The give-back of freed heap memory over scripted heaps: it looks once a
// period, gives back once the free memory has grown by its bound since the
// last give-back, never twice for the same memory, and anew for memory used
// again and freed again; each caller's bounds hold. Over the C library's own
// heaps, memory given back, used again and freed again counts anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CHeapGiveBack.h"

namespace {

constexpr size_t kMB = size_t(1) << 20;

size_t gFreeBytes = 0;
int gGiveBacks = 0;

size_t scriptedFreeBytes() { return gFreeBytes; }
void countGiveBack() { ++gGiveBacks; }

struct tLookStep {
  double now;
  size_t freeBytes;
  bool givesBack;
  const char* why;
};

template <size_t N>
void expectLooks(const tHeapGiveBackBounds& bounds, const tLookStep (&steps)[N]) {
  const tHeapCalls calls = {scriptedFreeBytes, countGiveBack};
  CHeapGiveBack heap(bounds, &calls);
  gGiveBacks = 0;
  int expected = 0;
  for (const auto& step : steps) {
    gFreeBytes = step.freeBytes;
    expected += step.givesBack ? 1 : 0;
    EXPECT_EQ(step.givesBack, heap.look(step.now)) << step.why;
    EXPECT_EQ(expected, gGiveBacks) << step.why;
  }
}

TEST(HeapGiveBack, GivesBackWhatWasFreedSinceTheLastGiveBackOnceItIsWorthIt) {
  const tLookStep steps[] = {
      {1000.0, 8 * kMB, false, "a little free memory is kept"},
      {1001.0, 200 * kMB, false, "within the period: not looked at"},
      {1002.0, 200 * kMB, true, "departed clients freed more than the bound"},
      {1004.0, 200 * kMB, false, "what was given back is not given back again"},
      {1006.0, 220 * kMB, false, "grown by less than the bound"},
      {1008.0, 50 * kMB, false, "used again by new clients"},
      {1010.0, 90 * kMB, true, "freed again: grown by the bound since it was used"},
      {1011.0, 300 * kMB, false, "within the period"},
      {500.0, 300 * kMB, true, "the clock set back: looked at all the same"},
  };
  expectLooks(CHeapGiveBack::kServerIdle, steps);
}

// The same rules over the bounds of a cataloging run, which looks far more
// often and gives back far smaller growth than a server.
TEST(HeapGiveBack, ACatalogingRunLooksAndGivesBackWithinItsOwnBounds) {
  const tHeapGiveBackBounds bounds = CHeapGiveBack::kCatalogingRun;
  ASSERT_LT(bounds.periodSeconds, CHeapGiveBack::kServerIdle.periodSeconds);
  ASSERT_LT(bounds.worthGivingBack, CHeapGiveBack::kServerIdle.worthGivingBack);
  const double period = bounds.periodSeconds;
  const size_t worth = bounds.worthGivingBack;
  const tLookStep steps[] = {
      {10.0, worth / 2, false, "less than the bound"},
      {10.0 + period / 2, 10 * worth, false, "within the period"},
      {10.0 + period * 1.5, 10 * worth, true, "a decoded picture's worth freed"},
      {10.0 + period * 3, 10 * worth + worth / 2, false, "grown by less than the bound"},
      {10.0 + period * 4.5, 11 * worth, true, "grown by the bound since the last give-back"},
  };
  expectLooks(bounds, steps);
}

// The C library's heaps themselves: blocks freed, given back, then used
// again and freed again within the heap leave its count of free bytes where
// it was, yet their pages are resident again, and the look must see that.
TEST(HeapGiveBack, MemoryUsedAgainAfterAGiveBackAndFreedAgainIsGivenBackAgain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's heaps";
#endif
  constexpr size_t kBlock = 64 << 10;  // below the C library's own mapping bound
  constexpr size_t kBlocks = 256;      // 16 MB
  const tHeapGiveBackBounds bounds = {1.0, 8 * kMB};
  CHeapGiveBack heap(bounds);
  const auto use = [](std::vector<void*>* blocks) {
    for (void*& block : *blocks) {
      block = std::malloc(kBlock);
      ASSERT_NE(nullptr, block);
      std::memset(block, 0x5A, kBlock);
    }
  };
  const auto release = [](const std::vector<void*>& blocks) {
    for (void* block : blocks) std::free(block);
  };
  std::vector<void*> blocks(kBlocks + 1);
  use(&blocks);
  // The last block, above the others, keeps them from the heap's top, which
  // the library would trim by itself.
  void* const above = blocks.back();
  blocks.pop_back();
  release(blocks);
  EXPECT_TRUE(heap.look(100.0)) << "16 MB freed";
  use(&blocks);
  release(blocks);
  EXPECT_TRUE(heap.look(102.0)) << "the same 16 MB used again and freed again";
  EXPECT_FALSE(heap.look(104.0)) << "nothing freed since";
  std::free(above);
}

}  // namespace
