// The give-back of freed heap memory over scripted heaps: it looks once a
// period, gives back once the free memory has grown by its bound since the
// last give-back, never twice for the same memory, and anew for memory used
// again and freed again; each caller's bounds hold.

#include <gtest/gtest.h>

#include "CHeapGiveBack.h"

namespace {

constexpr size_t kMB = size_t(1) << 20;

size_t gFreeBytes = 0;
int gGiveBacks = 0;

size_t scriptedFreeBytes() { return gFreeBytes; }
void countGiveBack() { ++gGiveBacks; }

struct tLookStep {
  double now;
  size_t freeMB;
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
    gFreeBytes = step.freeMB * kMB;
    expected += step.givesBack ? 1 : 0;
    EXPECT_EQ(step.givesBack, heap.look(step.now)) << step.why;
    EXPECT_EQ(expected, gGiveBacks) << step.why;
  }
}

TEST(HeapGiveBack, GivesBackWhatWasFreedSinceTheLastGiveBackOnceItIsWorthIt) {
  const tLookStep steps[] = {
      {1000.0, 8, false, "a little free memory is kept"},
      {1001.0, 200, false, "within the period: not looked at"},
      {1002.0, 200, true, "departed clients freed more than the bound"},
      {1004.0, 200, false, "what was given back is not given back again"},
      {1006.0, 220, false, "grown by less than the bound"},
      {1008.0, 50, false, "used again by new clients"},
      {1010.0, 90, true, "freed again: grown by the bound since it was used"},
      {1011.0, 300, false, "within the period"},
      {500.0, 300, true, "the clock set back: looked at all the same"},
  };
  expectLooks(CHeapGiveBack::kServerIdle, steps);
}

TEST(HeapGiveBack, BetweenAssetsLooksOftenAndGivesBackSmallerGrowth) {
  const tLookStep steps[] = {
      {10.0, 4, false, "less than the bound"},
      {10.1, 40, false, "within the period"},
      {10.3, 40, true, "a decoded picture's worth freed"},
      {10.6, 47, false, "grown by less than the bound"},
      {10.9, 56, true, "grown by the bound since the last give-back"},
  };
  expectLooks(CHeapGiveBack::kBetweenAssets, steps);
}

}  // namespace
