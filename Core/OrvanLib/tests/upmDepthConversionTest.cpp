/*
 * Checks how rows and whole maps change their depth: expansion to 24 or 32 bits,
 * CPixelMap::setPixelType, and the error-diffusing ditherPixelData below it. The map tests share
 * one path: newPixelMap, fillPixelMap with packed rows, setPixelType, then the fields and
 * pixelBytes. Gray maps store 0 as white and 255 as black, so many expected bytes are 255 minus a
 * brightness. Failure tests hold an AllocationWatch in an inner scope and look at the error and
 * the map after it has ended.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CPixelMap.h"
#include "PixelMapTestSupport.h"
#include "TestErrors.h"
#include "ommMemory.h"
#include "ummBits.h"

namespace {

std::vector<u8> expand(const std::vector<u8>& row, u32 count, u32 bits, const upmColorTabEntry* table, int isColor,
                       u32 outBits) {
  // Bytes that the expansion leaves alone keep 0xEE, which is how the 24 to 32 and the 40-bit
  // cases show what was not written.
  std::vector<u8> out(count * (outBits > 24 ? 4 : 3), 0xEE);
  expandRowToPixels24or32(row.data(), count, bits, table, isColor, out.data(), outBits);
  return out;
}

TEST(RowExpansion, EveryDepth) {
  // Pixels are taken from the top bits down: 0x1B is 00 01 10 11, so indices 0, 1, 2, 3.
  // Sixteen-bit values have the high byte first: 0x7C1F is 0 11111 00000 11111, full red and blue.
  // A 16-bit gray pixel is an inverted gray byte followed by alpha, so 0x10 gives 255 - 16 = 239.
  struct Case {
    const char* name;
    std::vector<u8> row;
    u32 count, bits;
    const upmColorTabEntry* table;
    int isColor;
    u32 outBits;
    std::vector<u8> expected;
  } cases[] = {
      {"1 bit, set bit black", {0x80}, 2, 1, theBwTab, 0, 24, {0, 0, 0, 255, 255, 255}},
      {"2 bits through the table",
       {0x1B},
       4,
       2,
       the4GraysTab,
       0,
       24,
       {255, 255, 255, 170, 170, 170, 85, 85, 85, 0, 0, 0}},
      {"4 bits", {0x0F}, 2, 4, the16GraysTab, 0, 24, {255, 255, 255, 0, 0, 0}},
      {"8-bit palette, red green blue order", {215}, 1, 8, the256ColorsTab, 0, 24, {238, 0, 0}},
      {"16-bit 1-5-5-5", {0x7C, 0x1F, 0x03, 0xE0}, 2, 16, nullptr, 1, 24, {255, 0, 255, 0, 255, 0}},
      {"16-bit gray keeps alpha in 4 bytes",
       {0x00, 0x40, 0xFF, 0x41},
       2,
       16,
       nullptr,
       0,
       32,
       {255, 255, 255, 0x40, 0, 0, 0, 0x41}},
      {"16-bit gray to 3 bytes", {0x10, 0x40}, 1, 16, nullptr, 0, 24, {239, 239, 239}},
      {"24 to 32 leaves the fourth byte", {1, 2, 3, 4, 5, 6}, 2, 24, nullptr, 1, 32, {1, 2, 3, 0xEE, 4, 5, 6, 0xEE}},
      {"32 to 24", {1, 2, 3, 4, 5, 6, 7, 8}, 2, 32, nullptr, 1, 24, {1, 2, 3, 5, 6, 7}},
      {"32 to 32", {1, 2, 3, 4}, 1, 32, nullptr, 1, 32, {1, 2, 3, 4}},
      {"40 bits write nothing", {1, 2, 3, 4, 5}, 1, 40, nullptr, 1, 24, {0xEE, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, expand(c.row, c.count, c.bits, c.table, c.isColor, c.outBits));
  }
}

TEST(RowExpansion, OneBitRowOfByte0x80) {
  std::vector<u8> expected = {0, 0, 0};
  for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {255, 255, 255});
  EXPECT_EQ(expected, expand({0x80}, 8, 1, theBwTab, 0, 24));
}

TEST(DepthConversion, TwentyFourBitsToGrayInPlace) {
  for (upmAlignment alignment : {upmAlignByte, upmAlign32}) {
    CPixelMap map;
    // The last two arguments vary with the kind of map: 1, 0 is used here for direct colour and 0,
    // 1 for the gray target below.
    ASSERT_EQ(1, map.newPixelMap(3, 2, 24, upmOrderDefault, alignment, 1, 0));
    fillPixelMap(&map, {255, 0, 0, 0, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0, 255, 128, 128, 128}, 9);
    const u32 handleSize = ommGetHdlSize(map.pixels);
    ASSERT_EQ(1, map.setPixelType(8, upmOrderDefault, 0, 1));
    EXPECT_EQ(8u, map.bitsPerPixel);
    EXPECT_EQ(upmOrderByte, map.sampleOrder);
    EXPECT_EQ(the256GraysTab, map.colorTable);
    EXPECT_EQ(CPixelMap::calculateRowBytes(3, 8, alignment), map.rowBytes);
    // The rows shrink from 9 or 12 bytes to 3 or 4, but the handle keeps its size. PixelMapScale
    // shows that scale, in contrast, gives the unused bytes back.
    EXPECT_EQ(handleSize, ommGetHdlSize(map.pixels));
    // 255 - (2R + 4G + B) / 7
    EXPECT_EQ((std::vector<u8>{183, 255, 0, 110, 219, 127}), pixelBytes(&map));
  }
}

TEST(DepthConversion, TwoBitsToGray) {
  for (upmAlignment alignment : {upmAlignByte, upmAlign16, upmAlign32}) {
    SCOPED_TRACE(alignment);
    CPixelMap map;
    ASSERT_EQ(1, map.newPixelMap(5, 3, 2, upmOrderDefault, alignment, 0, 0));
    // Values 0 1 2 3 2 / 3 2 1 0 1 / 2 2 2 2 3
    fillPixelMap(&map, {0x1B, 0x80, 0xE4, 0x40, 0xAA, 0xC0}, 2);
    ASSERT_EQ(1, map.setPixelType(8, upmOrderByte, 0, 1));
    EXPECT_EQ(the256GraysTab, map.colorTable);
    EXPECT_EQ((std::vector<u8>{0, 85, 170, 255, 170, 255, 170, 85, 0, 85, 170, 170, 170, 170, 255}), pixelBytes(&map));
    EXPECT_EQ(0, map.lockCount);
  }
}

// The added byte is 0 here, whereas copyPixels writes 255 for the same pair at equal size and
// expandRowToPixels24or32 does not touch it.
TEST(DepthConversion, TwentyFourToThirtyTwoBitsAddsAZeroByte) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(2, 1, 24, upmOrderDefault, upmAlignByte, 1, 0));
  fillPixelMap(&map, {10, 20, 30, 40, 50, 60}, 6);
  ASSERT_EQ(1, map.setPixelType(32, upmOrderDefault, 1, 0));
  EXPECT_EQ(upmOrderRGBA, map.sampleOrder);
  EXPECT_EQ((std::vector<u8>{10, 20, 30, 0, 40, 50, 60, 0}), pixelBytes(&map));
}

TEST(DepthConversion, PaletteMapToColour) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(3, 1, 8, upmOrderDefault, upmAlignByte, 1, 1));
  fillPixelMap(&map, {0, 225, 255}, 3);
  ASSERT_EQ(1, map.setPixelType(24, upmOrderRGB, 1, 0));
  EXPECT_EQ((std::vector<u8>{255, 255, 255, 0, 238, 0, 0, 0, 0}), pixelBytes(&map));
}

TEST(DepthConversion, SameDescriptionDoesNothing) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(2, 1, 8, upmOrderDefault, upmAlignByte, 0, 1));
  unsigned char** handle = map.pixels;
  ASSERT_EQ(1, map.setPixelType(8, upmOrderDefault, 0, 1));
  // An unchanged pointer shows that the request did not swap in a new handle.
  EXPECT_EQ(handle, map.pixels);
}

// Full channels have an exact 5-bit value, so no rounding error can spread to a neighbour. Red is
// 0x7C00, green 0x03E0 and blue 0x001F, and both rows must come out alike.
TEST(DepthConversion, PureColoursReachFiveBitColourExactly) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(3, 2, 24, upmOrderDefault, upmAlignByte, 1, 0));
  fillPixelMap(&map, repeated({255, 0, 0, 0, 255, 0, 0, 0, 255}, 2), 9);
  ASSERT_EQ(1, map.setPixelType(16, upmOrderDefault, 1, 0));
  EXPECT_EQ(nullptr, map.colorTable);
  EXPECT_EQ(repeated({0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F}, 2), pixelBytes(&map));
}

TEST(DepthConversion, SixteenBitGrayToOneBitGoesThroughColour) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(4, 1, 16, upmOrderDefault, upmAlignByte, 0, 0));
  fillPixelMap(&map, {0, 9, 255, 9, 0, 9, 255, 9}, 8);  // white, black, white, black
  ASSERT_EQ(1, map.setPixelType(1, upmOrderDefault, 0, 1));
  EXPECT_EQ(theBwTab, map.colorTable);
  // Four pixels fill the upper half of the byte, and the mask drops the rest. White, black, white,
  // black is 0101, because a set bit is black.
  EXPECT_EQ(0x50, pixelBytes(&map)[0] & 0xF0);
}

// Fraction of set (black) pixels after dithering a uniform field to 1 bit.
double blackShare(u8 level) {
  const u32 side = 64;
  CPixelMap map;
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function returning double.
  EXPECT_EQ(1, map.newPixelMap(side, side, 24, upmOrderDefault, upmAlignByte, 1, 0));
  fillPixelMap(&map, repeated({level, level, level}, side * side), side * 3);
  EXPECT_EQ(1, map.setPixelType(1, upmOrderDefault, 0, 1));
  u32 black = 0;
  const u8* base = map.lockPixels();
  // Counting `side` bits from the start of each row keeps any row padding out of the share.
  for (u32 y = 0; y < side; ++y) black += ummCountBits(base + y * map.rowBytes, 0, side);
  map.unlockPixels();
  return double(black) / (side * side);
}

TEST(Dithering, UniformFieldsMixBitsInProportion) {
  EXPECT_EQ(1.0, blackShare(0));
  EXPECT_EQ(0.0, blackShare(255));
  for (u8 level : {64, 128, 192}) {
    SCOPED_TRACE(int(level));
    const double share = blackShare(level);
    // Level 64 should give about 0.749 black, 128 about 0.498 and 192 about 0.247. The tolerance
    // of 0.05 is some 205 of the 4096 pixels, room for the pattern and the borders.
    EXPECT_NEAR(1.0 - level / 255.0, share, 0.05);
  }
}

TEST(Dithering, PaletteFirstOfEqualDistancesWinsAndUnknownKindsWriteZero) {
  // Entry 2 repeats entry 0, so a search that let a later equal distance win would store index 2
  // instead of 0.
  const upmColorTabEntry palette[] = {{0, 0, 100}, {0, 0, 200}, {0, 0, 100}};
  const u8 source[] = {150, 0, 0, 101, 0, 0};
  u8 out[1] = {0xFF};
  // At 4 bits a pixel both results share out[0], first pixel in the upper half. The 6 and the 1
  // are the row lengths of source and destination in bytes.
  ASSERT_EQ(1, ditherPixelData(source, 2, 1, palette, 3, cTabPalette, 4, 6, 1, out));
  // 150 is as far from 100 as from 200: entry 0; its error (+50) pushes the
  // second pixel (101 + 50 / 5 = 111) to entry 0 as well.
  EXPECT_EQ(0x00, out[0]);
  ASSERT_EQ(1, ditherPixelData(source, 2, 1, palette, 3, 7, 4, 6, 1, out));
  EXPECT_EQ(0x00, out[0]);
}

TEST(Dithering, FailsWhenTheErrorRowCannotBeAllocated) {
  const u8 source[3] = {1, 2, 3};
  u8 out[2] = {};
  {
    // The inner scope ends the forced failure before takeError is called.
    AllocationWatch failing(true);
    EXPECT_EQ(0, ditherPixelData(source, 1, 1, map5to8, 32, cTabRamp5, 16, 3, 2, out));
  }
  EXPECT_EQ(1000u, takeError());
}

// An 8-bit gray map goes to 1 and 2 bits with the same pixels as the same
// map made 24-bit first and dithered from there, whether every gray is one
// of the target's (converted by table) or one is not, last (dithered after
// the table gave up).
TEST(DepthConversion, GraysOfTheTargetPaletteConvertAsDitheringWould) {
  const struct {
    const char* name;
    u32 bits;
    std::vector<u8> grays;  // 5 x 2
  } cases[] = {
      {"four grays to 2 bits", 2, {0, 85, 170, 255, 0, 255, 170, 85, 0, 85}},
      {"four grays and one other", 2, {0, 85, 170, 255, 0, 255, 170, 85, 0, 100}},
      {"black and white to 1 bit", 1, {0, 255, 255, 0, 0, 0, 255, 0, 255, 255}},
      {"black, white and a gray to 1 bit", 1, {0, 255, 255, 0, 0, 0, 255, 0, 255, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (upmAlignment alignment : {upmAlignByte, upmAlign32}) {
      // `direct` goes straight from 8 bits to the target, `dithered` passes through 24 bits first.
      // The detour is the reference, so the shortcut by table may change speed but not a single
      // pixel.
      CPixelMap direct, dithered;
      for (CPixelMap* map : {&direct, &dithered}) {
        ASSERT_EQ(1, map->newPixelMap(5, 2, 8, upmOrderDefault, alignment, 0, 1));
        fillPixelMap(map, c.grays, 5);
      }
      ASSERT_EQ(1, dithered.setPixelType(24, upmOrderRGB, 1, 0));
      ASSERT_EQ(1, dithered.setPixelType(c.bits, upmOrderDefault, 0, 1));
      ASSERT_EQ(1, direct.setPixelType(c.bits, upmOrderDefault, 0, 1));
      EXPECT_EQ(c.bits, direct.bitsPerPixel);
      EXPECT_EQ(dithered.rowBytes, direct.rowBytes);
      EXPECT_EQ(pixelBytes(&dithered), pixelBytes(&direct));
    }
  }
}

TEST(DepthConversion, AllocationFailureLeavesTheMapUnchanged) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(2, 2, 24, upmOrderDefault, upmAlignByte, 1, 0));
  fillPixelMap(&map, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6);
  {
    AllocationWatch failing(true);
    // Rows grow from 6 to 8 bytes, so the conversion needs new memory. Depth and pixels may be
    // replaced only once that has been obtained.
    EXPECT_EQ(0, map.setPixelType(32, upmOrderDefault, 1, 0));
  }
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(24u, map.bitsPerPixel);
  EXPECT_EQ((std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), pixelBytes(&map));
}

}  // namespace
