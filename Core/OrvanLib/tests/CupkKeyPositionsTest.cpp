// The key table of a pack's item index: the first position under each key
// is the one kept, through any growth, for keys that differ anywhere.

#include "runtime/CupkKeyPositions.h"

#include <gtest/gtest.h>

#include <vector>

#include "FourCharCode.h"

namespace {

TEST(PackKeyPositions, AnEmptyTableFindsNothing) {
  const CupkKeyPositions table;
  u32 position = 7;
  EXPECT_FALSE(table.find("name"_4cc, &position));
  EXPECT_EQ(7u, position);
}

TEST(PackKeyPositions, KeepsTheFirstPositionOfAKey) {
  CupkKeyPositions table;
  table.addFirst("name"_4cc, 3);
  table.addFirst("name"_4cc, 9);
  u32 position = 0;
  ASSERT_TRUE(table.find("name"_4cc, &position));
  EXPECT_EQ(3u, position);
}

// Keys that differ in their low byte, in their high byte, in every byte,
// and zero: each kind grown well past many doublings, then each key found
// and keys beside them not.
TEST(PackKeyPositions, FindsEveryKeyThroughGrowth) {
  struct tKeys {
    const char* what;
    u32 (*keyOf)(u32 k);
  };
  const std::vector<tKeys> kinds = {
      {"low bytes", [](u32 k) { return 0x4B000000u | k; }},
      {"high bytes", [](u32 k) { return k << 16 | 0x4Bu; }},
      {"spread", [](u32 k) { return k * 0x01010101u; }},
  };
  constexpr u32 kCount = 5000;
  for (const tKeys& kind : kinds) {
    SCOPED_TRACE(kind.what);
    CupkKeyPositions table;
    for (u32 k = 0; k < kCount; ++k) table.addFirst(kind.keyOf(k), k);
    for (u32 k = 0; k < kCount; ++k) {
      u32 position = kCount;
      ASSERT_TRUE(table.find(kind.keyOf(k), &position)) << k;
      EXPECT_EQ(k, position);
    }
    u32 position = 0;
    EXPECT_FALSE(table.find(kind.keyOf(kCount), &position));
  }
}

TEST(PackKeyPositions, AReservedTableTakesItsKeys) {
  CupkKeyPositions table;
  table.reserve(1000);
  for (u32 k = 0; k < 1000; ++k) table.addFirst(k, 1000 - k);
  table.reserve(10);
  u32 position = 0;
  ASSERT_TRUE(table.find(0, &position));
  EXPECT_EQ(1000u, position);
  ASSERT_TRUE(table.find(999, &position));
  EXPECT_EQ(1u, position);
}

}  // namespace
