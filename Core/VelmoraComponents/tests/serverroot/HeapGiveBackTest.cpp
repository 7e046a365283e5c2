// The server's give-back of freed heap memory over scripted heaps: it looks
// once a period, gives back once the free memory has grown by its bound
// since the last give-back, never twice for the same memory, and anew for
// memory used again and freed again.

#include <gtest/gtest.h>

#include "serverroot/HeapGiveBack.h"

namespace {

constexpr size_t kMB = size_t(1) << 20;

size_t gFreeBytes = 0;
int gGiveBacks = 0;

size_t scriptedFreeBytes() { return gFreeBytes; }
void countGiveBack() { ++gGiveBacks; }

TEST(HeapGiveBack, GivesBackWhatWasFreedSinceTheLastGiveBackOnceItIsWorthIt) {
  const tHeapCalls calls = {scriptedFreeBytes, countGiveBack};
  CHeapGiveBack heap(&calls);
  gGiveBacks = 0;
  const struct {
    double now;
    size_t freeMB;
    bool givesBack;
    const char* why;
  } steps[] = {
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
  int expected = 0;
  for (const auto& step : steps) {
    gFreeBytes = step.freeMB * kMB;
    expected += step.givesBack ? 1 : 0;
    EXPECT_EQ(step.givesBack, heap.atIdle(step.now)) << step.why;
    EXPECT_EQ(expected, gGiveBacks) << step.why;
  }
}

}  // namespace
