/*
 * Checks the filters of CPixelMap in their two forms: filterPixelMap, which overwrites the map,
 * and filterPixelMapToBuffer, which leaves it alone and writes rows in a requested sample order.
 * Where a test runs both, the buffer form comes first, because the in-place form destroys the
 * input. Tests cover what filters must preserve (flat areas, alpha), which radii and parameters
 * are refused, and the repeatable noise. Maps come from makeMap and one of the kKinds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CPixelMap.h"
#include "PixelMapTestSupport.h"
#include "TestErrors.h"

namespace {

struct MapKind {
  const char* name;
  u32 bits;
  upmSampleOrder order;
  int isColor;
};

// Later tests pick entries by position, such as kKinds[2] for RGB and kKinds[5] for CMYK, so new
// kinds belong at the end.
const MapKind kKinds[] = {
    {"8-bit gray", 8, upmOrderByte, 0}, {"16-bit", 16, upmOrder16, 0}, {"RGB", 24, upmOrderRGB, 1},
    {"Lab", 24, upmOrderLab, 1},        {"RGBA", 32, upmOrderRGBA, 1}, {"CMYK", 32, upmOrderCMYK, 1},
};

// A width x height map of one kind whose pixels are `bytes`.
void makeMap(CPixelMap* map, const MapKind& kind, u32 width, u32 height, const std::vector<u8>& bytes) {
  // A failed ASSERT leaves makeMap but not the test that called it. Rows are padded to 32 bits in
  // the map, while `bytes` is packed.
  ASSERT_EQ(1, map->newPixelMap(width, height, kind.bits, kind.order, upmAlign32, kind.isColor, kind.bits <= 8));
  fillPixelMap(map, bytes, width * kind.bits / 8);
}

sUpmFilterParams params(upmFilterType type, double radius, double amount = 0.5) { return {type, radius, amount}; }

TEST(Filters, UniformImagesStayUniform) {
  const u32 width = 9, height = 7;
  for (const MapKind& kind : kKinds) {
    for (u32 type :
         {upmFilterBlur, upmFilterGaussianBlur, upmFilterSharpen, upmFilterGaussianSharpen, upmFilterMedian}) {
      // Radius 6 reaches far beyond the borders of a 9 x 7 image, so the weights must still add up
      // to one where the kernel hangs over an edge.
      for (double radius : {1.0, 2.5, 6.0}) {
        for (u8 level : {0, 77, 128, 255}) {
          SCOPED_TRACE(testing::Message()
                       << kind.name << ", type " << type << ", radius " << radius << ", level " << int(level));
          const std::vector<u8> bytes(width * height * kind.bits / 8, level);
          CPixelMap map;
          makeMap(&map, kind, width, height, bytes);
          const sUpmFilterParams p = params(upmFilterType(type), radius, 0.8);
          // Lab buffer rows are counted at 32 bits a pixel.
          const u64 bufferRow = CPixelMap::calculateRowBytes(width, kind.order, upmAlignByte);
          std::vector<u8> buffer(bufferRow * height, 0xEE);
          // Must precede filterPixelMap below, so that both forms start from the same pixels.
          ASSERT_EQ(1, map.filterPixelMapToBuffer(&p, buffer.data(), kind.order));
          for (u32 y = 0; y < height; ++y) {
            const u8* row = buffer.data() + y * bufferRow;
            // Just the pixel bytes of the row are compared. For Lab the buffer row is 36 bytes, of
            // which 27 carry pixels.
            EXPECT_EQ(std::vector<u8>(width * kind.bits / 8, level), std::vector<u8>(row, row + width * kind.bits / 8));
          }
          ASSERT_EQ(1, map.filterPixelMap(&p));
          EXPECT_EQ(bytes, pixelBytes(&map));
        }
      }
    }
  }
}

// The two forms round a radius separately, so a radius that one accepts may be refused by the
// other. A caller has to check both results.
TEST(Filters, KernelSizeRoundsDifferentlyInPlaceAndIntoABuffer) {
  CPixelMap map;
  makeMap(&map, kKinds[2], 2, 1, {10, 20, 30, 40, 50, 60});
  std::vector<u8> buffer(6);
  // Radius 0.5: no kernel in place, 3 x 3 into a buffer.
  sUpmFilterParams p = params(upmFilterBlur, 0.5);
  EXPECT_EQ(0, map.filterPixelMap(&p));
  EXPECT_EQ(1, map.filterPixelMapToBuffer(&p, buffer.data(), upmOrderRGB));
  // Radius 2.50005: 5 pixels in place, 7 into a buffer, beyond the 5 that a
  // 2 x 1 map allows.
  p = params(upmFilterBlur, 2.50005);
  EXPECT_EQ(1, map.filterPixelMap(&p));
  EXPECT_EQ(0, map.filterPixelMapToBuffer(&p, buffer.data(), upmOrderRGB));
}

TEST(Filters, HugeRadiusIsRefusedWithoutAllocating) {
  CPixelMap map;
  makeMap(&map, kKinds[2], 4, 4, std::vector<u8>(48, 9));
  std::vector<u8> buffer(64);
  // 4.6 lies a little beyond what a 4 x 4 map allows. The others cannot be converted to an integer
  // size, and NaN fails every ordered comparison, so the limit has to be tested on the double and
  // in a form that refuses NaN.
  for (double radius : {4.6, 1e9, 1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
    for (u32 type : {upmFilterBlur, upmFilterSharpen, upmFilterMedian}) {
      SCOPED_TRACE(testing::Message() << radius << ", type " << type);
      const sUpmFilterParams p = params(upmFilterType(type), radius);
      AllocationWatch watch;
      EXPECT_EQ(0, map.filterPixelMap(&p));
      EXPECT_EQ(0, map.filterPixelMapToBuffer(&p, buffer.data(), upmOrderRGB));
      EXPECT_EQ(0, watch.count());
    }
  }
}

TEST(Filters, KernelWhoseSizesExceedABlockIsRefusedWithoutAllocating) {
  // A 60000-pixel row allows the radius, but its 120001 x 120001 kernel
  // cannot be held.
  CPixelMap map;
  makeMap(&map, kKinds[0], 60000, 1, std::vector<u8>(60000, 5));
  // 120001 squared is 14,400,240,001 entries, more than 32 bits can count. The refusal comes
  // without an allocation attempt, yet error 1000 is reported as if memory had run out.
  const sUpmFilterParams p = params(upmFilterGaussianBlur, 60000);
  {
    AllocationWatch watch;
    EXPECT_EQ(0, map.filterPixelMap(&p));
    EXPECT_EQ(0, watch.count());
  }
  EXPECT_EQ(1000u, takeError());
}

TEST(Filters, BlurSpreadsASpike) {
  std::vector<u8> bytes(25, 0);
  // Index 12 is row 2, column 2, the centre. Indices 7 and 17 lie above and below it, 11 and 13
  // beside it, and 0 is two steps away in both directions, out of reach of radius 1.
  bytes[12] = 255;
  CPixelMap map;
  makeMap(&map, kKinds[0], 5, 5, bytes);
  const sUpmFilterParams p = params(upmFilterBlur, 1);
  ASSERT_EQ(1, map.filterPixelMap(&p));
  const std::vector<u8> after = pixelBytes(&map);
  EXPECT_LT(after[12], 255);
  EXPECT_GT(after[7], 0);  // neighbours gain
  EXPECT_EQ(0, after[0]);  // outside the kernel
  EXPECT_EQ(after[11], after[13]);
  EXPECT_EQ(after[7], after[17]);
}

TEST(Filters, SharpenSteepensAnEdgeAndKeepsAlpha) {
  std::vector<u8> bytes;
  // The edge lies between columns 2 and 3 of the first channel. Channels two and three are flat,
  // and alpha differs from column to column so that a shifted or averaged alpha would show.
  for (u32 y = 0; y < 4; ++y)
    for (u32 x = 0; x < 6; ++x) bytes.insert(bytes.end(), {u8(x < 3 ? 50 : 200), 60, 70, u8(x * 10)});
  CPixelMap map;
  makeMap(&map, kKinds[4], 6, 4, bytes);
  const sUpmFilterParams p = params(upmFilterSharpen, 1, 0.5);
  ASSERT_EQ(1, map.filterPixelMap(&p));
  const std::vector<u8> after = pixelBytes(&map);
  EXPECT_LT(after[2 * 4], 50);      // dark side of the edge
  EXPECT_GT(after[3 * 4], 200);     // bright side
  EXPECT_EQ(60, after[2 * 4 + 1]);  // flat channels stay
  for (u32 x = 0; x < 6; ++x) EXPECT_EQ(x * 10, after[x * 4 + 3]);
}

TEST(Filters, InPlaceMatchesTheBufferWhereRowsAreMirrored) {
  // Three rows under a 5 x 5 kernel: the rows below the bottom are mirrors of
  // rows that the in-place pass has already written.
  std::vector<u8> bytes(7 * 3);
  // The multiplier scatters the values, so rows differ and reading an already filtered row in
  // place of the original changes the result.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = u8(i * 37 % 251);
  for (u32 type : {upmFilterBlur, upmFilterGaussianSharpen, upmFilterMedian}) {
    SCOPED_TRACE(type);
    CPixelMap map;
    makeMap(&map, kKinds[0], 7, 3, bytes);
    const sUpmFilterParams p = params(upmFilterType(type), 2.0);
    std::vector<u8> buffer(bytes.size());
    ASSERT_EQ(1, map.filterPixelMapToBuffer(&p, buffer.data(), upmOrderByte));
    ASSERT_EQ(1, map.filterPixelMap(&p));
    EXPECT_EQ(buffer, pixelBytes(&map));
  }
}

TEST(Filters, MedianRemovesAnOutlierAndKeepsAlpha) {
  std::vector<u8> bytes = repeated({100, 33}, 25);
  // Pixels are 2 bytes, gray then alpha, so byte 24 is the gray of pixel 12. A single outlier
  // never reaches the middle of the sorted window, so the image returns to 100 throughout.
  bytes[24] = 255;  // pixel 12, the centre
  CPixelMap map;
  makeMap(&map, kKinds[1], 5, 5, bytes);
  const sUpmFilterParams p = params(upmFilterMedian, 1.5);
  ASSERT_EQ(1, map.filterPixelMap(&p));
  EXPECT_EQ(repeated({100, 33}, 25), pixelBytes(&map));
}

TEST(Filters, CMYKIntoDisplayOrderIsOpaque) {
  CPixelMap map;
  makeMap(&map, kKinds[5], 4, 4, repeated({10, 200, 30, 40}, 16));
  std::vector<u8> buffer(64);
  for (u32 type : {upmFilterBlur, upmFilterMedian, upmFilterNoise}) {
    SCOPED_TRACE(type);
    const sUpmFilterParams p = params(upmFilterType(type), 1);
    ASSERT_EQ(1, map.filterPixelMapToBuffer(&p, buffer.data(), upmOrderARGB));
    // Alpha is the first byte in this order. It must be 255 and not the fourth ink, 40, carried
    // over.
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(255, buffer[4 * i]);
  }
}

TEST(Filters, RefusedParameters) {
  CPixelMap map, empty;
  makeMap(&map, kKinds[2], 3, 3, std::vector<u8>(27, 1));
  // The value 6 stands for no filter. The refusals after it are missing parameters, an output
  // order that the RGB map does not offer, and a map that was never given pixels.
  const sUpmFilterParams unknown = params(upmFilterType(6), 1);
  EXPECT_EQ(0, map.filterPixelMap(&unknown));
  EXPECT_EQ(0, map.filterPixelMap(nullptr));
  const sUpmFilterParams blur = params(upmFilterBlur, 1);
  u8 buffer[64];
  EXPECT_EQ(0, map.filterPixelMapToBuffer(&blur, buffer, upmOrderBGR));
  EXPECT_EQ(0, empty.filterPixelMap(&blur));
  // A sharpen amount whose kernel sums to 0 has no unsharp mask: the blur of
  // radius 1 weighs 1 at the centre, 0.5 beside and 1.5 - sqrt(2) across.
  const double centre = 1 / (3 + 4 * (1.5 - std::sqrt(2.0)));
  // The centre weight is about 0.299, which makes the amount about 1.427. The mask keeps 1 and
  // subtracts 1.427 x 0.701 = 1, so the sum to divide by is 0.
  const sUpmFilterParams flat = params(upmFilterSharpen, 1, 1 / (1 - centre));
  EXPECT_EQ(0, map.filterPixelMap(&flat));
}

TEST(Noise, AmountZeroChangesNothing) {
  for (const MapKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    std::vector<u8> bytes(4 * 3 * kind.bits / 8);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = u8(i * 29);
    CPixelMap map;
    makeMap(&map, kind, 4, 3, bytes);
    const sUpmFilterParams p = params(upmFilterNoise, 0, 0);
    ASSERT_EQ(1, map.filterPixelMap(&p));
    EXPECT_EQ(bytes, pixelBytes(&map));
  }
}

TEST(Noise, DependsOnlyOnTheImageSizeAndTheAmount) {
  // Draws of MT19937 from the state that size 2 x 2 and amount 0.5 give:
  // -46, 63, 14, -27, the same in every run and every process.
  const std::vector<u8> expected = {82, 82, 82, 191, 191, 191, 142, 142, 142, 101, 101, 101};
  // The second run must repeat the first, so the generator may not carry its state from one call
  // to the next.
  for (int run = 0; run < 2; ++run) {
    CPixelMap map;
    makeMap(&map, kKinds[2], 2, 2, std::vector<u8>(12, 128));
    // One draw serves all three channels of a pixel: 128 - 46 = 82, 128 + 63 = 191, 128 + 14 = 142
    // and 128 - 27 = 101.
    const sUpmFilterParams p = params(upmFilterNoise, 0, 0.5);
    ASSERT_EQ(1, map.filterPixelMap(&p));
    EXPECT_EQ(expected, pixelBytes(&map));
  }
}

TEST(Noise, ChannelsThatReceiveIt) {
  struct Case {
    const MapKind& kind;
    std::vector<u8> pixel, expected;  // amount 1 on a 3 x 1 map: first draw -126
  } cases[] = {
      {kKinds[4], {200, 200, 200, 200}, {74, 74, 74, 200}},  // RGBA keeps alpha
      {kKinds[5], {200, 200, 200, 200}, {74, 74, 74, 74}},   // CMYK: every ink
      {kKinds[3], {200, 200, 200}, {74, 200, 200}},          // Lab: L only
      {kKinds[1], {200, 200}, {74, 200}},                    // 16-bit: gray only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.name);
    CPixelMap map;
    makeMap(&map, c.kind, 3, 1, repeated(c.pixel, 3));
    const sUpmFilterParams p = params(upmFilterNoise, 0, 1);
    ASSERT_EQ(1, map.filterPixelMap(&p));
    const std::vector<u8> after = pixelBytes(&map);
    // The comparison stops after the first pixel, where the draw is known: 200 - 126 = 74. The
    // following pixels have draws of their own.
    EXPECT_EQ(c.expected, std::vector<u8>(after.begin(), after.begin() + c.pixel.size()));
  }
}

}  // namespace
