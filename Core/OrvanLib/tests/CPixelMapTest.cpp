/*
 * Checks how CPixelMap computes row sizes, which pairs of depth and sample order it accepts, and
 * what state a map is in after it is created, resized, copied, locked or realigned. Many of the
 * tests run a table of cases through one call, with a trace that names the failing case. The
 * static functions are tried on descriptions without pixels, and the later tests add a pixel
 * handle whose size is the height times rowBytes. Failure is checked as closely as success:
 * setPixelMap and setAlignment must leave the map as it was, while a failed newPixelMap leaves it
 * without pixels.
 */
#include "CPixelMap.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "PixelMapTestSupport.h"
#include "TestErrors.h"
#include "ommMemory.h"

namespace {

TEST(PixelMapRowBytes, ByDepthAndAlignment) {
  // The bits of a row are rounded up to whole bytes first and to the alignment after that: 13
  // pixels of 24 bits are 312 bits or 39 bytes, which 32-bit alignment pads to 40. For 17 pixels
  // of 1 bit it goes from 3 bytes to 4.
  struct Case {
    u32 width, bits;
    upmAlignment alignment;
    // Has to be 64 bits wide: 0xFFFFFFFF pixels of 5 bytes need 0x4FFFFFFFB bytes, more than a u32
    // holds.
    u64 expected;
  } cases[] = {
      {13, 1, upmAlign16, 2},
      {13, 24, upmAlign32, 40},
      {13, 24, upmAlignByte, 39},
      {13, 1, upmAlignByte, 2},
      {17, 1, upmAlign32, 4},
      {3, 4, upmAlign16, 2},
      {5, 8, upmAlign16, 6},
      {0, 32, upmAlign32, 0},
      {7, 40, upmAlignByte, 35},
      {13, 24, upmAlignment(7), 39},  // unknown alignments count as byte alignment
      // Hostile widths do not wrap.
      {0xFFFFFFFFu, 40, upmAlignByte, 0x4FFFFFFFBull},
      {0xFFFFFFFFu, 32, upmAlign32, 0x3FFFFFFFCull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits << " align " << c.alignment);
    EXPECT_EQ(c.expected, CPixelMap::calculateRowBytes(c.width, c.bits, c.alignment));
  }
}

TEST(PixelMapRowBytes, ByOrder) {
  // Here the order alone decides the pixel size for a width of 10: one bit gives 2 bytes, 16 bits
  // give 20. The default order counts as four bytes, since there is no depth to choose by.
  struct Case {
    upmSampleOrder order;
    u64 expected;
  } cases[] = {
      {upmOrderDefault, 40}, {upmOrderBits, 2}, {upmOrderByte, 10}, {upmOrder16, 20},   {upmOrder16Alt, 20},
      {upmOrderRGB, 30},     {upmOrderBGR, 30}, {upmOrderRGBA, 40}, {upmOrderARGB, 40}, {upmOrderBGRA, 40},
      {upmOrderCMYK, 40},    {upmOrderLab, 40}, {upmOrder40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(c.expected, CPixelMap::calculateRowBytes(10, c.order, upmAlignByte));
  }
}

TEST(PixelMapDescription, EveryPairOfDepthAndOrder) {
  // Depth first, then the number of the order. Depths 24 and 32 have several legal orders, the
  // other accepted depths have one.
  const std::set<std::pair<u32, u32>> legal = {{1, 1},   {2, 1},  {4, 1},   {8, 2},   {16, 3}, {24, 5},
                                               {24, 12}, {32, 7}, {32, 11}, {32, 13}, {40, 14}};
  const std::pair<u32, u32> defaults[] = {{1, 1}, {2, 1}, {4, 1}, {8, 2}, {16, 3}, {24, 5}, {32, 7}, {40, 14}};
  for (u32 bits : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 12u, 16u, 24u, 32u, 40u, 48u, 64u}) {
    for (u32 order = 0; order <= 15; ++order) {
      SCOPED_TRACE(testing::Message() << bits << " bits, order " << order);
      // A depth without a default keeps order 0 here. No legal pair contains 0, so 3 bits with the
      // default order is expected to be refused.
      u32 expectedOrder = order;
      if (order == 0) {
        for (const auto& d : defaults) {
          if (d.first == bits) expectedOrder = d.second;
        }
      }
      const bool accepted = legal.count({bits, expectedOrder}) != 0;
      CPixelMap map;
      EXPECT_EQ(accepted, CPixelMap::initPixelMap(&map, 3, 2, bits, upmSampleOrder(order), upmAlignByte, 0, 0) != 0);
      if (!accepted) {
        EXPECT_EQ(0u, map.width);  // nothing stored
        continue;
      }
      EXPECT_EQ(expectedOrder, u32(map.sampleOrder));
      EXPECT_EQ(bits, map.bitsPerPixel);
      // Three pixels in whole bytes: 6 bits at depth 2 give 1 byte, 120 bits at depth 40 give 15.
      EXPECT_EQ((3 * bits + 7) / 8, map.rowBytes);
      // The call passes 0 for the colour table flag, so the flag found here was derived from the
      // depth.
      EXPECT_EQ(bits <= 8, map.hasColorTable != 0);
      EXPECT_EQ(bits <= 8, map.colorTable != nullptr);
      EXPECT_EQ(nullptr, map.pixels);
    }
  }
}

TEST(PixelMapDescription, FlagsAlignmentAndColourTables) {
  // At 8 bits isColor picks the colour table over the grey one. Passing 0 for hasColorTable does
  // not prevent a table at 8 bits or below, but passing 1 above 8 bits is refused. An unknown
  // alignment is refused as well, although calculateRowBytes takes it as byte alignment.
  struct Case {
    u32 bits;
    upmAlignment alignment;
    int isColor, hasColorTable;
    bool accepted;
    const upmColorTabEntry* table;
  } cases[] = {
      {1, upmAlignByte, 0, 0, true, theBwTab},        {2, upmAlign16, 0, 1, true, the4GraysTab},
      {4, upmAlign32, 0, 0, true, the16GraysTab},     {8, upmAlignByte, 0, 0, true, the256GraysTab},
      {8, upmAlignByte, 1, 1, true, the256ColorsTab}, {4, upmAlignByte, 1, 0, false, nullptr},  // colour below 8 bits
      {16, upmAlignByte, 0, 1, false, nullptr},  // colour table above 8 bits
      {24, upmAlignByte, 1, 0, true, nullptr},        {24, upmAlignment(3), 0, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits");
    CPixelMap map;
    ASSERT_EQ(c.accepted, CPixelMap::initPixelMap(&map, 5, 5, c.bits, upmOrderDefault, c.alignment, c.isColor,
                                                  c.hasColorTable) != 0);
    if (c.accepted) {
      EXPECT_EQ(c.table, map.colorTable);
      EXPECT_EQ(c.alignment, map.alignment);
    }
  }
}

TEST(PixelMapDescription, ImageSizeLimit) {
  struct Case {
    u32 width, height, bits;
    // The result and the stored description are separate. If a row fits 32 bits but the image
    // exceeds 0xFFFFFFFE bytes, the call returns 0 with the description filled in; if the row
    // alone does not fit, the width stays 0.
    int result;
    bool stored;
  } cases[] = {
      {0xFFFFFFFEu, 1, 8, 1, true},    // exactly 0xFFFFFFFE bytes
      {0x7FFFFFFFu, 2, 8, 1, true},    // likewise
      {0xFFFFFFFFu, 1, 8, 0, true},    // one byte too many: described, refused
      {65536, 65536, 32, 0, true},     // 16 GiB image
      {0x80000000u, 1, 32, 0, false},  // the row alone exceeds 32 bits
      {0xFFFFFFFFu, 0xFFFFFFFFu, 40, 0, false},
      {0xFFFFFFFFu, 0, 8, 1, true},  // no rows: nothing to hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
    CPixelMap map;
    EXPECT_EQ(c.result, CPixelMap::initPixelMap(&map, c.width, c.height, c.bits, upmOrderDefault, upmAlignByte, 0, 0));
    EXPECT_EQ(c.stored ? c.width : 0u, map.width);
  }
}

TEST(PixelMapDescription, HostileSizesAreRefusedWithoutAllocating) {
  // These sizes would look small in 32-bit arithmetic: 0x40000001 x 4 bytes is 0x100000004 and
  // would wrap to 4, and 65536 x 65536 x 4 would wrap to 0. A wrapped size would pass the limit
  // and get a handle far too small for its description.
  const u32 sizes[][3] = {
      {65536, 65536, 32}, {0x80000000u, 1, 32}, {0xFFFFFFFFu, 0xFFFFFFFFu, 40}, {0x40000001u, 4, 8}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1] << " x " << s[2]);
    CPixelMap map;
    {
      // Lives in its own block, so that the valid map made further down is not counted.
      AllocationWatch watch;
      EXPECT_EQ(0, map.newPixelMap(s[0], s[1], s[2], upmOrderDefault, upmAlignByte, 0, 0));
      EXPECT_EQ(0, watch.count());
    }
    EXPECT_EQ(nullptr, map.pixels);

    // Gives the map a valid description and 4 bytes of pixels, which the refused setPixelMap must
    // not disturb.
    ASSERT_EQ(1, map.newPixelMap(2, 2, 8, upmOrderDefault, upmAlignByte, 0, 0));
    {
      AllocationWatch watch;
      EXPECT_EQ(0, map.setPixelMap(s[0], s[1], s[2], upmOrderDefault, upmAlignByte, 0, 0));
      EXPECT_EQ(0, watch.count());
    }
    EXPECT_EQ(2u, map.width);  // the old description stays
    EXPECT_EQ(8u, map.bitsPerPixel);
    EXPECT_EQ(4u, ommGetHdlSize(map.pixels));
  }
}

TEST(PixelMapLifeCycle, NewMapIsZeroFilledAndSized) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(13, 3, 24, upmOrderDefault, upmAlign32, 1, 0));
  EXPECT_EQ(upmOrderRGB, map.sampleOrder);
  EXPECT_EQ(40u, map.rowBytes);
  // A row of 39 bytes is padded to 40, and three rows make 120.
  EXPECT_EQ(120u, ommGetHdlSize(map.pixels));
  for (u8 b : pixelBytes(&map)) EXPECT_EQ(0, b);

  // Refused because colour needs at least 8 bits. Unlike setPixelMap, a failed newPixelMap does
  // not keep the pixels the map had.
  EXPECT_EQ(0, map.newPixelMap(4, 4, 4, upmOrderBits, upmAlignByte, 1, 0));
  EXPECT_EQ(nullptr, map.pixels);
  // The depth and the order disagree: this order needs 32 bits.
  EXPECT_EQ(0, map.newPixelMap(4, 4, 24, upmOrderRGBA, upmAlignByte, 0, 0));
  ASSERT_EQ(1, map.newPixelMap(4, 4, 40, upmOrderDefault, upmAlignByte, 0, 0));
  EXPECT_EQ(upmOrder40, map.sampleOrder);
}

TEST(PixelMapLifeCycle, AllocationFailureLeavesNoPixels) {
  CPixelMap map;
  {
    // Makes allocations fail for as long as it is in scope.
    AllocationWatch failing(true);
    EXPECT_EQ(0, map.newPixelMap(4, 4, 8, upmOrderDefault, upmAlignByte, 0, 0));
  }
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(nullptr, map.pixels);
}

TEST(PixelMapLifeCycle, SetPixelMapRedescribesAndKeepsBytes) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(2, 2, 8, upmOrderDefault, upmAlignByte, 0, 0));
  fillPixelMap(&map, {1, 2, 3, 4}, 2);
  ASSERT_EQ(1, map.setPixelMap(1, 3, 24, upmOrderDefault, upmAlignByte, 1, 0));
  EXPECT_EQ(9u, ommGetHdlSize(map.pixels));
  // The four old bytes stay at the front of the handle and are not moved to fit the new rows; the
  // five bytes added are zero.
  EXPECT_EQ((std::vector<u8>{1, 2, 3, 4, 0, 0, 0, 0, 0}), pixelBytes(&map));

  // Growing a locked handle across its capacity step fails and changes
  // nothing.
  map.lockPixels();
  EXPECT_EQ(0, map.setPixelMap(100, 100, 32, upmOrderDefault, upmAlignByte, 1, 0));
  EXPECT_EQ(1004u, takeError());
  EXPECT_EQ(24u, map.bitsPerPixel);
  // The failed call leaves the lock in place, so the unlock below still has its match.
  EXPECT_EQ(1u, map.lockCount);
  map.unlockPixels();
}

TEST(PixelMapLifeCycle, CopyTakesDescriptionAndBytes) {
  CPixelMap source, target, empty;
  ASSERT_EQ(1, source.newPixelMap(3, 2, 8, upmOrderDefault, upmAlign32, 1, 1));
  fillPixelMap(&source, {1, 2, 3, 4, 5, 6}, 3);
  ASSERT_EQ(1, source.createCopy(&target));
  EXPECT_EQ(source.rowBytes, target.rowBytes);
  EXPECT_EQ(the256ColorsTab, target.colorTable);
  EXPECT_EQ(pixelBytes(&source), pixelBytes(&target));
  // The copy has a handle of its own; with a shared one, changing or disposing of one map would
  // affect the other.
  EXPECT_NE(source.pixels, target.pixels);
  // A map without pixels can be copied too, and that counts as success.
  EXPECT_EQ(1, empty.createCopy(&target));
}

TEST(PixelMapLifeCycle, LocksNest) {
  CPixelMap map;
  EXPECT_EQ(nullptr, map.lockPixels());
  ASSERT_EQ(1, map.newPixelMap(2, 2, 8, upmOrderDefault, upmAlignByte, 0, 0));
  u8* first = map.lockPixels();
  // The second lock gives the same address and raises the map's count to two. The handle is locked
  // once and stays so until the count is back at zero, so each lockPixels needs its own
  // unlockPixels.
  EXPECT_EQ(first, map.lockPixels());
  EXPECT_EQ(1, ommGetHdlLock(map.pixels));
  map.unlockPixels();
  EXPECT_EQ(1, ommGetHdlLock(map.pixels));
  map.unlockPixels();
  EXPECT_EQ(0, ommGetHdlLock(map.pixels));
  EXPECT_EQ(0, map.lockCount);
}

TEST(PixelMapAlignment, RepaddingKeepsThePixels) {
  const std::vector<u8> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (upmAlignment from : {upmAlignByte, upmAlign16, upmAlign32}) {
    for (upmAlignment to : {upmAlignByte, upmAlign16, upmAlign32}) {
      SCOPED_TRACE(testing::Message() << from << " -> " << to);
      CPixelMap map;
      ASSERT_EQ(1, map.newPixelMap(5, 3, 8, upmOrderDefault, from, 0, 0));
      fillPixelMap(&map, bytes, 5);
      ASSERT_EQ(1, map.setAlignment(to));
      EXPECT_EQ(to, map.alignment);
      EXPECT_EQ(CPixelMap::calculateRowBytes(5, 8, to), map.rowBytes);
      // Rows of 5 pixels take 5, 6 or 8 bytes depending on the alignment, so the handle holds 15,
      // 18 or 24.
      EXPECT_EQ(3 * map.rowBytes, ommGetHdlSize(map.pixels));
      // Compared without the padding: the 15 pixel values must survive both widening and narrowing
      // the rows.
      EXPECT_EQ(bytes, pixelBytes(&map));
    }
  }
}

TEST(PixelMapAlignment, FailedShrinkLeavesTheMapAsItWas) {
  // 100 rows of 8 bytes shrink from 800 to 500 bytes: a new capacity step,
  // which a locked handle refuses.
  std::vector<u8> bytes(500);
  // Values repeat after 256 bytes, not after a row, so a row that moved to the wrong place would
  // show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = u8(i);
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(5, 100, 8, upmOrderDefault, upmAlign32, 0, 0));
  fillPixelMap(&map, bytes, 5);
  // Locks the handle directly and not through lockPixels, so the map's own lockCount stays 0 and
  // the refusal comes from the resize of the handle.
  ommSetHdlLock(map.pixels, 1);
  EXPECT_EQ(0, map.setAlignment(upmAlignByte));
  EXPECT_EQ(1004u, takeError());
  ommSetHdlLock(map.pixels, 0);
  EXPECT_EQ(upmAlign32, map.alignment);
  EXPECT_EQ(8u, map.rowBytes);
  // The rows must still be 8 bytes apart: a failure after closing them up to 5 would leave pixels
  // that no longer match rowBytes.
  EXPECT_EQ(bytes, pixelBytes(&map));
}

}  // namespace
