// The give-back of freed heap memory over scripted heaps: it looks once a
// period, asks the heaps only when its bounds say the look may be worth
// their locks, gives back once the free memory has grown by its bound since
// the last give-back, never twice for the same memory, and anew for memory
// used again and freed again; each caller's bounds hold. Over the C library's own
// heaps, memory given back, used again and freed again counts anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CHeapGiveBack.h"

namespace {

constexpr size_t kMB = size_t(1) << 20;

size_t gFreeBytes = 0;
size_t gResidentBytes = 0;
int gGiveBacks = 0;
int gHeapAsks = 0;

size_t scriptedFreeBytes() {
  ++gHeapAsks;
  return gFreeBytes;
}
void countGiveBack() { ++gGiveBacks; }
size_t scriptedResidentBytes() { return gResidentBytes; }

struct tLookStep {
  double now;
  size_t residentBytes;
  size_t freeBytes;
  bool asksHeaps;
  bool givesBack;
  const char* why;
};

template <size_t N>
void expectLooks(const tHeapGiveBackBounds& bounds, const tLookStep (&steps)[N]) {
  const tHeapCalls calls = {scriptedFreeBytes, countGiveBack, scriptedResidentBytes};
  CHeapGiveBack heap(bounds, &calls);
  gGiveBacks = 0;
  int expected = 0;
  for (const auto& step : steps) {
    gFreeBytes = step.freeBytes;
    gResidentBytes = step.residentBytes;
    gHeapAsks = 0;
    expected += step.givesBack ? 1 : 0;
    EXPECT_EQ(step.givesBack, heap.look(step.now)) << step.why;
    EXPECT_EQ(expected, gGiveBacks) << step.why;
    EXPECT_EQ(step.asksHeaps, gHeapAsks > 0) << step.why;
  }
}

// A server asks its heaps at every look, whatever its resident memory does.
TEST(HeapGiveBack, GivesBackWhatWasFreedSinceTheLastGiveBackOnceItIsWorthIt) {
  constexpr size_t kResident = 400 * kMB;
  const tLookStep steps[] = {
      {1000.0, kResident, 8 * kMB, true, false, "a little free memory is kept"},
      {1001.0, kResident, 200 * kMB, false, false, "within the period: not looked at"},
      {1002.0, kResident, 200 * kMB, true, true, "departed clients freed more than the bound"},
      {1004.0, kResident, 200 * kMB, true, false, "what was given back is not given back again"},
      {1006.0, kResident, 220 * kMB, true, false, "grown by less than the bound"},
      {1008.0, kResident, 50 * kMB, true, false, "used again by new clients"},
      {1010.0, kResident, 90 * kMB, true, true, "freed again: grown by the bound since it was used"},
      {1011.0, kResident, 300 * kMB, false, false, "within the period"},
      {500.0, kResident, 300 * kMB, true, true, "the clock set back: looked at all the same"},
  };
  expectLooks(CHeapGiveBack::kServerIdle, steps);
}

// The same rules over the bounds of a cataloging run, which looks far more
// often and gives back far smaller growth than a server, and asks its heaps
// only once the resident memory has grown by the bound since it last asked
// them, or their own period has passed.
TEST(HeapGiveBack, ACatalogingRunLooksAndGivesBackWithinItsOwnBounds) {
  const tHeapGiveBackBounds bounds = CHeapGiveBack::kCatalogingRun;
  ASSERT_LT(bounds.periodSeconds, CHeapGiveBack::kServerIdle.periodSeconds);
  ASSERT_LT(bounds.worthGivingBack, CHeapGiveBack::kServerIdle.worthGivingBack);
  ASSERT_GT(bounds.heapsAskedAtLeastEverySeconds, 4 * bounds.periodSeconds);
  const double period = bounds.periodSeconds;
  const double heaps = bounds.heapsAskedAtLeastEverySeconds;
  const size_t worth = bounds.worthGivingBack;
  const size_t resident = 100 * worth;
  const tLookStep steps[] = {
      {10.0, resident, worth / 2, true, false, "the first look asks the heaps: less than the bound"},
      {10.0 + period / 2, resident + 20 * worth, 10 * worth, false, false, "within the period"},
      {10.0 + period * 1.5, resident + 20 * worth, 10 * worth, true, true, "grown: a decoded picture's worth freed"},
      {10.0 + period * 3, resident + 20 * worth, 20 * worth, false, false,
       "freed without growing: the heaps are not asked"},
      {10.0 + period * 4, resident + 20 * worth + worth / 2, 20 * worth, false, false,
       "grown by less than the bound: not asked either"},
      {10.0 + period * 5, resident + 22 * worth, 20 * worth, true, true,
       "grown by the bound since the heaps were asked"},
      {10.0 + period * 6, resident + 40 * worth, worth, true, false,
       "grown by what the heaps hand out: nothing to give back"},
      {10.0 + period * 7, resident + 40 * worth, 30 * worth, false, false, "freed, not grown"},
      {10.0 + period * 7 + heaps, resident + 40 * worth, 30 * worth, true, true,
       "the heaps' own period passed: what was freed goes back"},
      {10.0 + period * 8 + heaps, resident - 50 * worth, 30 * worth, false, false,
       "fallen below what it was: nothing to ask"},
      {1.0, resident - 50 * worth, 60 * worth, true, true, "the clock set back: the heaps asked all the same"},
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
  const tHeapGiveBackBounds bounds = {1.0, 8 * kMB, 1.0};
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
