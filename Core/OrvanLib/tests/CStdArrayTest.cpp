/*
 * Checks that a CStdArray keeps its block when that is large enough, gets zeroed elements when it
 * has to grow, and ends up empty when the size asked for cannot be allocated.
 */
#include "CStdArray.h"

#include <gtest/gtest.h>

#include "TestErrors.h"

namespace {

TEST(StdArray, KeepsABlockThatIsLargeEnough) {
  CStdArray<int> array;
  EXPECT_EQ(nullptr, array.elements);
  ASSERT_EQ(1, array.initialize(20));
  for (int i = 0; i < 20; ++i) array.elements[i] = i + 1;
  int* block = array.elements;

  ASSERT_EQ(1, array.initialize(10));
  EXPECT_EQ(block, array.elements);
  EXPECT_EQ(10u, array.count);
  // Index 19 lies past the new count of 10 but inside the kept block of 20, so the value written
  // earlier is still there.
  EXPECT_EQ(20, array.elements[19]);

  ASSERT_EQ(1, array.initialize(30));
  EXPECT_EQ(30u, array.count);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(0, array.elements[i]);
}

TEST(StdArray, ASizeBeyondAnyBlockFails) {
  CStdArray<u64> array;
  // Gives the array a block first, so that the null pointer and zero count below show that the
  // failed call drops it.
  array.initialize(4);
  EXPECT_EQ(0, array.initialize(0x40000000));  // 8 GB: past the 32-bit block size
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(nullptr, array.elements);
  EXPECT_EQ(0u, array.count);
}

}  // namespace
