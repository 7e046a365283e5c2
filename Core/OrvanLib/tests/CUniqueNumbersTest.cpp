// Unique numbers: the lowest free number first, growth by a thousand, and
// numbers outside the table ignored.

#include "CUniqueNumbers.h"

#include <gtest/gtest.h>

namespace {

TEST(UniqueNumbers, TheLowestFreeNumberComesFirst) {
  CUniqueNumbers numbers(100);
  EXPECT_EQ(100u, numbers.GetFreeNumber());
  EXPECT_EQ(101u, numbers.GetFreeNumber());
  EXPECT_EQ(102u, numbers.GetFreeNumber());
  numbers.ReleaseNumber(101);
  numbers.ReleaseNumber(99);    // below the base
  numbers.ReleaseNumber(5000);  // beyond the table
  EXPECT_EQ(101u, numbers.GetFreeNumber());
  EXPECT_EQ(103u, numbers.GetFreeNumber());
}

TEST(UniqueNumbers, AFullTableGrowsByAThousand) {
  CUniqueNumbers numbers(1);
  for (u32 expected = 1; expected <= 1000; ++expected) ASSERT_EQ(expected, numbers.GetFreeNumber());
  EXPECT_EQ(1001u, numbers.GetFreeNumber());
  numbers.ReleaseNumber(7);
  EXPECT_EQ(7u, numbers.GetFreeNumber());
  EXPECT_EQ(1002u, numbers.GetFreeNumber());
}

TEST(UniqueNumbers, NumbersNeverPassTheTopOfTheRange) {
  CUniqueNumbers numbers(0xFFFFFFFFu - 10);
  EXPECT_EQ(0u, numbers.GetFreeNumber());
}

}  // namespace
