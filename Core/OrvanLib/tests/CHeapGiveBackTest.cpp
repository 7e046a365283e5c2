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
TEST(HeapGiveBack, BetweenAssetsLooksAndGivesBackWithinItsOwnBounds) {
  const tHeapGiveBackBounds bounds = CHeapGiveBack::kBetweenAssets;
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

}  // namespace
