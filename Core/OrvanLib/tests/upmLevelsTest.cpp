/*
 * Checks the stretching of a map's levels to the full range 0 to 255, and the measuring of its
 * mean luminance and deviation. The table-driven tests build one-row maps from raw bytes, with the
 * width worked out from byte count and depth, and compare the resulting bytes or numbers. Gray
 * bytes count as inverted when measured, so 0 is white and 255 is black. Palette maps go through
 * both operations too, and their results have to agree with those of real colours.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CPixelMap.h"
#include "PixelMapTestSupport.h"

namespace {

// The checks are EXPECT because a failing ASSERT returns without a value, which a function
// returning a vector cannot do. The map has one row, so the byte count also serves as the row
// size.
std::vector<u8> optimized(u32 bits, int isColor, const std::vector<u8>& bytes, u32 width) {
  CPixelMap map;
  EXPECT_EQ(1, map.newPixelMap(width, 1, bits, upmOrderDefault, upmAlignByte, isColor, bits <= 8));
  fillPixelMap(&map, bytes, u32(bytes.size()));
  EXPECT_EQ(1, map.optimizePixelMap());
  EXPECT_EQ(bits, map.bitsPerPixel);
  return pixelBytes(&map);
}

TEST(LevelStretch, Cases) {
  // Results are cut down, not rounded: gray 60 between 10 and 110 becomes 50 x 255 / 100 = 127.5,
  // stored as 127.
  struct Case {
    const char* name;
    u32 bits;
    int isColor;
    std::vector<u8> bytes;
    std::vector<u8> expected;
  } cases[] = {
      {"full range unchanged", 24, 1, {0, 0, 0, 255, 255, 255, 90, 30, 10}, {0, 0, 0, 255, 255, 255, 90, 30, 10}},
      {"uniform gray turns black", 24, 1, repeated({128, 128, 128}, 3), repeated({0, 0, 0}, 3)},
      // lo = 50, hi = 200: 125 -> 75 x 255 / 150 = 127
      {"stretched between lo and hi",
       24,
       1,
       {50, 50, 50, 200, 200, 200, 125, 125, 125},
       {0, 0, 0, 255, 255, 255, 127, 127, 127}},
      {"fourth byte kept", 32, 1, {50, 50, 50, 7, 200, 200, 200, 8}, {0, 0, 0, 7, 255, 255, 255, 8}},
      {"8-bit gray", 8, 0, {10, 110, 60}, {0, 255, 127}},
      {"16-bit gray stretches the gray byte only", 16, 0, {10, 1, 110, 2, 60, 3}, {0, 1, 255, 2, 127, 3}},
      {"gray spanning 0..255 unchanged", 8, 0, {0, 255, 17}, {0, 255, 17}},
      {"below 8 bits unchanged", 4, 0, {0x35, 0x70}, {0x35, 0x70}},
      {"40 bits unchanged", 40, 0, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nine bytes at 24 bits make 3 pixels, and two bytes at 4 bits make 4.
    const u32 width = u32(c.bytes.size() * 8 / c.bits);
    EXPECT_EQ(c.expected, optimized(c.bits, c.isColor, c.bytes, width));
  }
}

TEST(LevelStretch, PaletteMapIsStretchedThroughColourAndStaysAPaletteMap) {
  // Palette grays 204 and 153 (cube entries 43 and 86) stretch to white and
  // black, palette entries 0 and 255.
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(2, 1, 8, upmOrderDefault, upmAlignByte, 1, 1));
  fillPixelMap(&map, {43, 86}, 2);
  ASSERT_EQ(1, map.optimizePixelMap());
  EXPECT_EQ(8u, map.bitsPerPixel);
  EXPECT_EQ(the256ColorsTab, map.colorTable);
  const std::vector<u8> bytes = pixelBytes(&map);
  EXPECT_EQ(0, bytes[0]);
  EXPECT_EQ(255, bytes[1]);
}

TEST(LuminanceStatistics, Cases) {
  // Half black and half white have a mean and a deviation of 127.5, both reported as 127. A 16-bit
  // gray byte of 55 measures as 255 - 55 = 200, and the fourth byte of a 32-bit pixel has no
  // influence.
  struct Case {
    const char* name;
    u32 bits;
    int isColor;
    std::vector<u8> bytes;
    int mean, deviation;
  } cases[] = {
      {"white 1-bit map", 1, 0, {0x00}, 255, 0},
      {"8-bit gray indexes are inverted", 8, 0, {0, 255, 0, 255}, 127, 127},
      {"24-bit half black half white", 24, 1, {0, 0, 0, 255, 255, 255}, 127, 127},
      {"32-bit", 32, 1, {70, 70, 70, 0, 70, 70, 70, 9}, 70, 0},
      {"16-bit gray", 16, 0, {55, 0, 55, 0}, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const u32 width = u32(c.bytes.size() * 8 / c.bits);
    CPixelMap map;
    ASSERT_EQ(1, map.newPixelMap(width, 1, c.bits, upmOrderDefault, upmAlign32, c.isColor, c.bits <= 8));
    fillPixelMap(&map, c.bytes, u32(c.bytes.size()));
    // No measurement gives -1, so a result that was never written fails the comparison.
    int mean = -1, deviation = -1;
    ASSERT_EQ(1, map.measurePixelMap(&mean, &deviation));
    EXPECT_EQ(c.mean, mean);
    EXPECT_EQ(c.deviation, deviation);
  }
}

// Byte-a-pixel maps are measured by a table of their values' luminance:
// gray and palette maps of every value must measure as their 24-bit
// expansions do.
TEST(LuminanceStatistics, ByteMapsMeasureAsTheirExpansions) {
  for (const int isColor : {0, 1}) {
    SCOPED_TRACE(isColor ? "palette" : "gray");
    std::vector<u8> bytes(3 * 256);
    // As 7 is odd, the 256 bytes of a row take every value once; the term with 31 makes row 1
    // start at 31 and row 2 at 62.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = u8((i * 7 + i / 256 * 31) % 256);
    CPixelMap map;
    ASSERT_EQ(1, map.newPixelMap(256, 3, 8, upmOrderDefault, upmAlignByte, isColor, 1));
    fillPixelMap(&map, bytes, 256);
    int mean = -1, deviation = -1;
    ASSERT_EQ(1, map.measurePixelMap(&mean, &deviation));
    // This converts the same map in place, so the byte-a-pixel measurement has to come first.
    ASSERT_EQ(1, map.setPixelType(24, upmOrderRGB, 1, 0));
    int expandedMean = -2, expandedDeviation = -2;
    ASSERT_EQ(1, map.measurePixelMap(&expandedMean, &expandedDeviation));
    EXPECT_EQ(expandedMean, mean);
    EXPECT_EQ(expandedDeviation, deviation);
    EXPECT_GT(deviation, 0);
  }
}

TEST(LuminanceStatistics, EmptyMapGivesZeros) {
  CPixelMap map;
  int mean = -1, deviation = -1;
  EXPECT_EQ(1, map.measurePixelMap(&mean, &deviation));
  EXPECT_EQ(0, mean);
  EXPECT_EQ(0, deviation);
  // Five rows of width 0 hold no pixel, so there is no count to divide by and the mean is defined
  // as 0.
  ASSERT_EQ(1, map.newPixelMap(0, 5, 24, upmOrderDefault, upmAlignByte, 1, 0));
  EXPECT_EQ(1, map.measurePixelMap(&mean, &deviation));
  EXPECT_EQ(0, mean);
}

}  // namespace
