// The rectangle copy with its depth conversions and resampling, the
// rectangle access of a map and scale.

#include <gtest/gtest.h>

#include <vector>

#include "CPixelMap.h"
#include "PixelMapTestSupport.h"
#include "ommMemory.h"

namespace {

using Bytes = std::vector<u8>;

// Copies a one-row source of `width` pixels into a one-row destination of
// `dstBytes` bytes filled with `fill`; returns the destination.
Bytes copyRow(const Bytes& src, u32 srcBits, u32 dstBits, u32 width, size_t dstBytes, u8 fill, int* result) {
  // Whatever the copy leaves alone keeps `fill`. With a single row, the vector sizes serve as the
  // row lengths in bytes. In the call, the source position and size come before those of the
  // destination.
  Bytes dst(dstBytes, fill);
  *result = copyPixels(src.data(), srcBits, u32(src.size()), dst.data(), dstBits, u32(dst.size()), 0, 0, width, 1, 0, 0,
                       width, 1);
  return dst;
}

// Copies a packed source of srcWidth x srcHeight pixels into a zeroed packed
// destination of dstWidth x dstHeight pixels.
Bytes copyRect(const Bytes& src, u32 srcBits, u32 srcWidth, u32 srcHeight, u32 dstBits, u32 dstWidth, u32 dstHeight,
               int* result) {
  const u32 srcRowBytes = u32(CPixelMap::calculateRowBytes(srcWidth, srcBits, upmAlignByte));
  const u32 dstRowBytes = u32(CPixelMap::calculateRowBytes(dstWidth, dstBits, upmAlignByte));
  // Guards the test data: a source shorter than its stated size would let the copy read past the
  // vector. It cannot be an ASSERT, since the function returns a value.
  EXPECT_EQ(size_t(srcRowBytes) * srcHeight, src.size());
  Bytes dst(size_t(dstRowBytes) * dstHeight, 0);
  *result = copyPixels(src.data(), srcBits, srcRowBytes, dst.data(), dstBits, dstRowBytes, 0, 0, srcWidth, srcHeight, 0,
                       0, dstWidth, dstHeight);
  return dst;
}

// Luminance is (2R + 4G + B) / 7, so the limit of 895 applies to the undivided sum: 128, 128, 128
// gives 896 and is white, 127, 128, 128 gives 894 and is black. From 8 bits to 1, indices 127,
// 128, 255, 0 become 0110, which is 0x60.
TEST(CopyPixelsEqualSize, ConvertsTheDepthPairsOfItsTable) {
  struct Case {
    const char* name;
    u32 srcBits, dstBits, width;
    Bytes src, expected;
  } cases[] = {
      {"1 to 8: a set bit is index 255", 1, 8, 3, {0xA0}, {255, 0, 255}},
      {"1 to 24: a set bit is black", 1, 24, 2, {0x80}, {0, 0, 0, 255, 255, 255}},
      {"8 to 24: brightness 255 - index", 8, 24, 2, {0, 200}, {255, 255, 255, 55, 55, 55}},
      {"8 to 1: the top bit of the index", 8, 1, 4, {127, 128, 255, 0}, {0x60}},
      {"24 to 1: white only above 895", 24, 1, 2, {128, 128, 128, 127, 128, 128}, {0x40}},
      {"24 to 8: 255 - L", 24, 8, 2, {255, 0, 0, 0, 0, 0}, {183, 255}},
      {"24 to 32: an opaque alpha", 24, 32, 1, {1, 2, 3}, {1, 2, 3, 255}},
      {"32 to 1: the first three bytes", 32, 1, 2, {128, 128, 128, 0, 127, 128, 128, 255}, {0x40}},
      {"32 to 8", 32, 8, 1, {255, 0, 0, 9}, {183}},
      {"32 to 24", 32, 24, 1, {1, 2, 3, 4}, {1, 2, 3}},
      {"16 copied as it is", 16, 16, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"40 copied as it is", 40, 40, 1, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {"4 copied as bits", 4, 4, 3, {0x12, 0x30}, {0x12, 0x30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    EXPECT_EQ(c.expected, copyRow(c.src, c.srcBits, c.dstBits, c.width, c.expected.size(), 0, &result));
    EXPECT_EQ(1, result);
  }
}

// A result of 1 does not mean that pixels were written. A caller who needs to know must check the
// depth pair itself; scale reports such pairs as failures.
TEST(CopyPixelsEqualSize, OtherPairsWriteNothingAndSucceed) {
  const std::pair<u32, u32> pairs[] = {{1, 32},  {8, 32}, {16, 8}, {8, 16},  {40, 24},
                                       {24, 40}, {2, 8},  {4, 1},  {16, 32}, {1, 2}};
  for (const auto& [srcBits, dstBits] : pairs) {
    SCOPED_TRACE(testing::Message() << srcBits << " to " << dstBits);
    int result = 0;
    // Ten bytes hold two pixels of the widest depth, 40 bits.
    const Bytes dst = copyRow(Bytes(10, 0x5A), srcBits, dstBits, 2, 10, 0xAB, &result);
    EXPECT_EQ(1, result);
    EXPECT_EQ(Bytes(10, 0xAB), dst);
  }
}

TEST(CopyPixelsEqualSize, SubBytePixelsMoveAsBitRunsBetweenOffsets) {
  // Pixels 3-8 of 1101 1001 1 (110011) go to pixels 1-6 of a row of set
  // bits; the bits around them stay.
  const Bytes src = {0xD9, 0x80};
  Bytes dst = {0xFF, 0xFF};
  // The run starts in the middle of the first source byte and ends in the second, so bits have to
  // be shifted and joined across the byte boundary. The outer set bits prove that the destination
  // byte is merged, not replaced.
  ASSERT_EQ(1, copyPixels(src.data(), 1, 2, dst.data(), 1, 2, 3, 0, 6, 1, 1, 0, 6, 1));
  EXPECT_EQ((Bytes{0xE7, 0xFF}), dst);  // 1 110011 1

  // 2-bit pixels 1 and 2 of the second row land at pixel 2 of the first.
  const Bytes src2 = {0x00, 0x1B};  // row 1: 0, 1, 2, 3
  Bytes dst2 = {0x00};
  // The source position is column 1 of row 1, the destination column 2 of row 0. 0x1B is 00 01 10
  // 11, and its middle pair 01 10 lands in the low four bits: 0x06.
  ASSERT_EQ(1, copyPixels(src2.data(), 2, 1, dst2.data(), 2, 1, 1, 1, 2, 1, 2, 0, 2, 1));
  EXPECT_EQ(Bytes{0x06}, dst2);  // 0, 0, 1, 2
}

TEST(CopyPixels, RefusesWhatItCannotCopy) {
  u8 src[64] = {}, dst[64] = {};
  // A copy may shrink or enlarge, but not shrink in one direction and grow in the other. Reducing
  // 2 or 4 bits at the same depth is refused even when just one direction shrinks, as in the 4 x 4
  // to 2 x 4 case.
  struct Case {
    const char* name;
    const void* src;
    void* dst;
    u32 srcBits, dstBits, srcWidth, srcHeight, dstWidth, dstHeight;
  } cases[] = {
      {"null source", nullptr, dst, 8, 8, 2, 2, 2, 2},       {"null destination", src, nullptr, 8, 8, 2, 2, 2, 2},
      {"zero source width", src, dst, 8, 8, 0, 2, 2, 2},     {"zero destination height", src, dst, 8, 8, 2, 2, 2, 0},
      {"unknown source depth", src, dst, 12, 8, 2, 2, 2, 2}, {"unknown destination depth", src, dst, 8, 3, 2, 2, 2, 2},
      {"wider and lower", src, dst, 8, 8, 2, 4, 4, 2},       {"narrower and higher", src, dst, 24, 8, 4, 2, 2, 4},
      {"2-bit reduction", src, dst, 2, 2, 4, 4, 2, 2},       {"4-bit reduction", src, dst, 4, 4, 4, 4, 2, 4},
      {"enlarging 4 bits", src, dst, 4, 8, 2, 2, 3, 3},      {"enlarging into 16 bits", src, dst, 8, 16, 2, 2, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, copyPixels(c.src, c.srcBits, 8, c.dst, c.dstBits, 8, 0, 0, c.srcWidth, c.srcHeight, 0, 0, c.dstWidth,
                            c.dstHeight));
    EXPECT_EQ(Bytes(64, 0), Bytes(dst, dst + 64));
  }
}

TEST(CopyPixelsReduction, SameDepthAveragesTheBytesOfEachDestinationPixel) {
  int result = 0;
  // sx = 1/3: the first two source pixels fall into pixel 0, the next two
  // into pixel 1.
  EXPECT_EQ((Bytes{15, 35}), copyRect({10, 20, 30, 40}, 8, 4, 1, 8, 2, 1, &result));
  EXPECT_EQ(1, result);

  // Rows share out the same way; every byte of a 16-bit pixel is averaged on
  // its own.
  const Bytes src = {
      0, 100, 2, 100, 10, 0, 20, 0,  //
      4, 100, 6, 103, 30, 0, 40, 1,  //
      1, 1,   1, 1,   9,  9, 9,  9,  //
      3, 3,   3, 3,   9,  9, 9,  9,  //
  };
  // The top-left box has first bytes 0, 2, 4, 6 with mean 3, and second bytes 100, 100, 100, 103
  // with mean 100.75, which is cut to 100. Averaging the pixels as 16-bit numbers would let one
  // byte carry into the other.
  EXPECT_EQ((Bytes{3, 100, 25, 0, 2, 2, 9, 9}), copyRect(src, 16, 4, 4, 16, 2, 2, &result));
  EXPECT_EQ(1, result);
}

// Colour pixels of three and four bytes: each byte is averaged on its own,
// from the pixels that fall into its destination pixel and no others.
TEST(CopyPixelsReduction, ColourPixelsAverageEachChannelOnItsOwn) {
  struct tCase {
    u32 bits;
    Bytes src, reduced;
  };
  // Means are cut, not rounded: blue 30 and 51 give 40, and alpha 4 and 255 give 129. Alpha is
  // averaged like a colour and does not weight the others.
  const tCase cases[] = {
      {24, {10, 20, 30, 30, 40, 51, 100, 0, 7, 200, 2, 4}, {20, 30, 40, 150, 1, 5}},
      {32, {10, 20, 30, 40, 30, 40, 50, 60, 1, 2, 3, 4, 3, 4, 5, 255}, {20, 30, 40, 50, 2, 3, 4, 129}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.bits);
    int result = 0;
    EXPECT_EQ(c.reduced, copyRect(c.src, c.bits, 4, 1, c.bits, 2, 1, &result));
    EXPECT_EQ(1, result);
  }
}

TEST(CopyPixelsReduction, SumsDoNotOverflowOnLargeBoxes) {
  // 2^25 source pixels of 255 (2^33 in one sum) into one pixel.
  const u32 width = 1u << 13, height = 1u << 12;
  const Bytes src(size_t(width) * height, 255);
  u8 dst = 0;
  ASSERT_EQ(1, copyPixels(src.data(), 8, width, &dst, 8, 1, 0, 0, width, height, 0, 0, 1, 1));
  EXPECT_EQ(255, dst);
}

TEST(CopyPixelsReduction, ADepthChangeAveragesBoxes) {
  const Bytes redAndMixedBoxes = {
      255, 0, 0, 255, 0, 0, 0,   0,   0,   255, 255, 255,  // red red black white
      255, 0, 0, 255, 0, 0, 255, 255, 255, 0,   0,   0,    // red red white black
  };
  // Averaging is done on brightness and the result inverted for 8-bit targets. In "1 to 1" the
  // left box has three set bits of four and becomes black, while the right box has none. In "32 to
  // 1" the mean is 75, dark enough for a set bit, and the fourth byte plays no part.
  struct Case {
    const char* name;
    u32 srcBits, srcWidth, srcHeight, dstBits, dstWidth, dstHeight;
    Bytes src, expected;
  } cases[] = {
      // Left box red (L 72), right box half black, half white: mean 127.
      {"24 to 8", 24, 4, 2, 8, 2, 1, redAndMixedBoxes, {183, 128}},
      // Columns 0-1 and 2-4 of five: 3 set bits of 4 give 255 - (3 x 255 /
      // 2) / 2 = 64, 1 of 6 give 255 - (255 / 2) / 3 = 213.
      {"1 to 8, unequal boxes", 1, 5, 2, 8, 2, 1, {0xC0, 0x88}, {255 - 64, 255 - 213}},
      {"1 to 1", 1, 4, 2, 1, 2, 1, {0xC0, 0x40}, {0x80}},
      {"8 to 24", 8, 2, 2, 24, 1, 1, {0, 255, 255, 0}, {128, 128, 128}},
      {"16 gray to 24 reads the first byte", 16, 2, 1, 24, 1, 1, {0, 77, 255, 77}, {128, 128, 128}},
      {"32 to 1", 32, 2, 1, 1, 1, 1, {100, 100, 100, 0, 50, 50, 50, 0}, {0x80}},
      {"4-bit sources read as black", 4, 2, 2, 8, 1, 1, {0x00, 0x00}, {255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    EXPECT_EQ(c.expected,
              copyRect(c.src, c.srcBits, c.srcWidth, c.srcHeight, c.dstBits, c.dstWidth, c.dstHeight, &result));
    EXPECT_EQ(1, result);
  }
}

TEST(CopyPixelsReduction, ToThirtyTwoBitsWritesNothingAndSucceeds) {
  const Bytes src(4 * 3, 10);
  Bytes dst(4, 0xAB);
  // The same 24 to 32 pair does work at equal size and when enlarging. Here the 0xAB bytes remain
  // although the call returns 1.
  EXPECT_EQ(1, copyPixels(src.data(), 24, 12, dst.data(), 32, 4, 0, 0, 4, 1, 0, 0, 1, 1));
  EXPECT_EQ(Bytes(4, 0xAB), dst);
}

TEST(CopyPixelsEnlargement, CornersAreWeightedMeansOfTheirWindow) {
  int result = 0;
  // The top-left corner 0 with three neighbours of 255 becomes 29; the
  // bottom-right corner sees only itself.
  const Bytes gray = copyRect({0, 255, 255, 255}, 8, 2, 2, 8, 3, 3, &result);
  ASSERT_EQ(1, result);
  EXPECT_EQ(29, gray[0]);
  EXPECT_EQ(255, gray[8]);

  // The same picture in colour must use the same weights in all three channels, hence 29 again.
  const Bytes colour = copyRect({0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 24, 2, 2, 24, 3, 3, &result);
  ASSERT_EQ(1, result);
  EXPECT_EQ((Bytes{29, 29, 29}), Bytes(colour.begin(), colour.begin() + 3));
  EXPECT_EQ((Bytes{255, 255, 255}), Bytes(colour.end() - 3, colour.end()));
}

// Two results differ from the equal-size copy of the same pair: 24 to 8 bits rounds the luminance,
// giving 182 where the plain copy gives 183, and 24 to 32 bits sets alpha to 0 where the plain
// copy sets 255. One-bit rows of two pixels use the top two bits, so black is 0xC0.
TEST(CopyPixelsEnlargement, ConvertsBetweenDepths) {
  struct Case {
    const char* name;
    u32 srcBits, dstBits;
    Bytes src, expected;
  } cases[] = {
      // A uniform source gives the same pixel everywhere.
      {"1 to 8: a set bit is index 255", 1, 8, {0x80}, Bytes(4, 255)},
      {"8 to 24: brightness", 8, 24, {55}, Bytes(12, 200)},
      {"8 to 1: dark indices are set bits", 8, 1, {200}, {0xC0, 0xC0}},
      // L = 510 / 7 = 72.86 rounds to 73.
      {"24 to 8: 255 - L", 24, 8, {255, 0, 0}, Bytes(4, 182)},
      {"24 to 32: alpha 0", 24, 32, {1, 2, 3}, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}},
      {"32 to 32 keeps alpha", 32, 32, {1, 2, 3, 4}, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
      {"32 to 1: black", 32, 1, {0, 0, 0, 255}, {0xC0, 0xC0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    EXPECT_EQ(c.expected, copyRect(c.src, c.srcBits, 1, 1, c.dstBits, 2, 2, &result));
    EXPECT_EQ(1, result);
  }
}

// Growing in one direction while the other keeps its size counts as an enlargement. With a single
// column there is no distance between first and last column to derive a step from.
TEST(CopyPixelsEnlargement, OneColumnDestinationsAreWritten) {
  int result = 0;
  EXPECT_EQ((Bytes{7, 7, 7}), copyRect({7}, 8, 1, 1, 8, 1, 3, &result));
  EXPECT_EQ(1, result);
}

TEST(CopyPixelsEnlargement, SixteenAndFortyBitSourcesWriteNothingAndSucceed) {
  for (u32 bits : {16u, 40u}) {
    SCOPED_TRACE(bits);
    const Bytes src(5, 9);
    Bytes dst(16, 0xAB);
    // The 5-byte source row is long enough for one pixel of 40 bits, so both depths can use the
    // same data.
    EXPECT_EQ(1, copyPixels(src.data(), bits, 5, dst.data(), 8, 4, 0, 0, 1, 1, 0, 0, 4, 4));
    EXPECT_EQ(Bytes(16, 0xAB), dst);
  }
}

// A 4 x 3 8-bit map with pixel values 10 y + x.
void makeCountingMap(CPixelMap* map, upmAlignment alignment) {
  ASSERT_TRUE(map->newPixelMap(4, 3, 8, upmOrderByte, alignment, 0, 0));
  // The value names its own place, for example 21 is row 2, column 1, so a copy from the wrong
  // place is visible in the bytes.
  fillPixelMap(map, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}, 4);
}

TEST(PixelRect, CopiesOutAndInThroughCallerBuffers) {
  CPixelMap map;
  makeCountingMap(&map, upmAlign32);
  // Columns 1-2 of rows 1-2 into a 3 x 2 buffer at column 1.
  Bytes buffer(6, 0xEE);
  // The arguments after the depth are the row length of the buffer in bytes, the position and size
  // in the map, then the position and size in the buffer. Column 0 of the buffer is outside the
  // target and keeps 0xEE.
  ASSERT_EQ(1, map.getPixelRect(buffer.data(), 8, 3, 1, 1, 2, 2, 1, 0, 2, 2));
  EXPECT_EQ((Bytes{0xEE, 11, 12, 0xEE, 21, 22}), buffer);

  const Bytes patch = {90, 91, 92, 93};
  // Here the width and height of the caller's buffer come before its depth and row length. The
  // patch replaces columns 2 and 3 of rows 0 and 1.
  ASSERT_EQ(1, map.setPixelRect(patch.data(), 2, 2, 8, 2, 2, 0, 2, 2));
  EXPECT_EQ((Bytes{0, 1, 90, 91, 10, 11, 92, 93, 20, 21, 22, 23}), pixelBytes(&map));
  EXPECT_EQ(0, map.lockCount);
}

TEST(PixelRect, RefusesRectanglesOutsideTheMapAndShortBuffers) {
  CPixelMap map;
  makeCountingMap(&map, upmAlignByte);
  const std::vector<u8> before = pixelBytes(&map);
  Bytes buffer(64, 0);
  EXPECT_EQ(0, map.getPixelRect(nullptr, 8, 4, 0, 0, 1, 1, 0, 0, 1, 1));
  EXPECT_EQ(0, map.getPixelRect(buffer.data(), 8, 4, 3, 0, 2, 1, 0, 0, 2, 1));            // past the right edge
  EXPECT_EQ(0, map.getPixelRect(buffer.data(), 8, 4, 0, 2, 1, 2, 0, 0, 1, 2));            // past the bottom
  // In 32 bits 0xFFFFFFFF + 2 is 1, which would pass a test against the width of 4. The bounds
  // check must not form that sum in 32 bits.
  EXPECT_EQ(0, map.getPixelRect(buffer.data(), 8, 4, 0xFFFFFFFFu, 0, 2, 1, 0, 0, 2, 1));  // wraps in 32 bits
  EXPECT_EQ(0, map.getPixelRect(buffer.data(), 8, 2, 0, 0, 3, 1, 0, 0, 3, 1));            // buffer rows too short
  EXPECT_EQ(0, map.setPixelRect(nullptr, 1, 1, 8, 1, 0, 0, 1, 1));
  EXPECT_EQ(0, map.setPixelRect(buffer.data(), 2, 2, 8, 2, 3, 2, 2, 2));
  EXPECT_EQ(0, map.setPixelRect(buffer.data(), 2, 2, 24, 2, 0, 0, 2, 2));  // rows of 2 bytes for 6
  EXPECT_EQ(before, pixelBytes(&map));

  CPixelMap empty;
  // Without pixels the call fails even for a rectangle of no size, which lies within any bounds.
  EXPECT_EQ(0, empty.getPixelRect(buffer.data(), 8, 4, 0, 0, 0, 0, 0, 0, 0, 0));
}

TEST(PixelMapScale, EightBitColourBecomesGrayInTheSameHandle) {
  CPixelMap map;
  ASSERT_TRUE(map.newPixelMap(3, 2, 8, upmOrderByte, upmAlignByte, 1, 1));
  fillPixelMap(&map, {0, 1, 2, 215, 254, 255}, 3);
  unsigned char** handle = map.pixels;
  // Depth and size stay the same, so the bytes are kept and just their meaning changes: index 215,
  // red in the colour palette, is now a gray of brightness 40.
  ASSERT_EQ(1, map.scale(8, upmOrderDefault, 3, 2));
  EXPECT_EQ(handle, map.pixels);
  EXPECT_EQ(0, map.isColor);
  EXPECT_EQ(the256GraysTab, map.colorTable);
  EXPECT_EQ((Bytes{0, 1, 2, 215, 254, 255}), pixelBytes(&map));
}

TEST(PixelMapScale, AShrinkWorksInPlaceAndGivesBackTheRest) {
  CPixelMap map;
  ASSERT_TRUE(map.newPixelMap(4, 4, 24, upmOrderRGB, upmAlign32, 1, 0));
  // 2 x 2 blocks of one colour each.
  const Bytes a = {10, 20, 30}, b = {40, 50, 60}, c = {70, 80, 90}, d = {100, 110, 120};
  Bytes ordered;
  for (int y = 0; y < 4; ++y) {
    const Bytes& left = y < 2 ? a : c;
    const Bytes& right = y < 2 ? b : d;
    for (const Bytes* p : {&left, &left, &right, &right}) ordered.insert(ordered.end(), p->begin(), p->end());
  }
  fillPixelMap(&map, ordered, 12);
  unsigned char** handle = map.pixels;

  // Each 2 x 2 block has one colour, so averaging returns that colour exactly and a pixel taken
  // from the wrong block would show.
  ASSERT_EQ(1, map.scale(24, upmOrderRGB, 2, 2));
  EXPECT_EQ(handle, map.pixels);
  EXPECT_EQ(2u, map.width);
  // The result is packed whatever the alignment was before: 2 pixels x 3 bytes, with the map now
  // marked as byte aligned. The handle drops from 48 bytes to the 12 in use.
  EXPECT_EQ(6u, map.rowBytes);
  EXPECT_EQ(upmAlignByte, map.alignment);
  EXPECT_EQ(12u, ommGetHdlSize(map.pixels));
  Bytes expected = a;
  for (const Bytes* p : {&b, &c, &d}) expected.insert(expected.end(), p->begin(), p->end());
  EXPECT_EQ(expected, pixelBytes(&map));
}

TEST(PixelMapScale, InPlaceResultsEqualCopiesIntoASeparateBuffer) {
  // Every reduction and same-size conversion that scale runs in place gives
  // the pixels that copyPixels writes into a buffer of its own.
  const std::pair<u32, u32> sizes[] = {{13, 7}, {6, 7}, {13, 3}, {4, 2}, {1, 1}};
  for (u32 srcBits : {1u, 8u, 16u, 24u, 32u}) {
    for (u32 dstBits : {1u, 8u, 24u, 32u}) {
      for (const auto& [width, height] : sizes) {
        // A deeper target can outgrow the bytes still to be read, so those pairs are left to the
        // test of new handles below.
        if (dstBits > srcBits) continue;
        SCOPED_TRACE(testing::Message() << srcBits << " to " << dstBits << " bits, " << width << " x " << height);
        CPixelMap map, original;
        ASSERT_TRUE(map.newPixelMap(13, 7, srcBits, upmOrderDefault, upmAlign32, 0, 0));
        fillPattern(&map);
        // The copy has to be taken before scale runs, because scaling in place destroys the
        // source.
        ASSERT_TRUE(map.createCopy(&original));
        const u32 rowBytes = u32(CPixelMap::calculateRowBytes(width, dstBits, upmAlignByte));
        Bytes expected(size_t(rowBytes) * height, 0);
        const int copied = copyPixels(original.lockPixels(), srcBits, original.rowBytes, expected.data(), dstBits,
                                      rowBytes, 0, 0, 13, 7, 0, 0, width, height);
        original.unlockPixels();
        // Also holds for pairs that copyPixels skips, since it returns 1 for them. The skip shows
        // up further down, when scale returns 0.
        ASSERT_EQ(1, copied);

        unsigned char** handle = map.pixels;
        const int scaled = map.scale(dstBits, upmOrderDefault, width, height);
        if (!scaled) continue;  // a pair that copyPixels leaves unwritten
        EXPECT_EQ(handle, map.pixels);
        // Padding bits of the last byte of a row may differ: compare pixels.
        CPixelMap want;
        // Wrapping the reference bytes in a map of the same depth lets pixelAt read both sides in
        // the same way, including 1-bit pixels.
        ASSERT_TRUE(want.newPixelMap(width, height, dstBits, upmOrderDefault, upmAlignByte, 0, 0));
        fillPixelMap(&want, expected, rowBytes);
        for (u32 y = 0; y < height; ++y) {
          for (u32 x = 0; x < width; ++x) ASSERT_EQ(pixelAt(&want, x, y), pixelAt(&map, x, y)) << x << ", " << y;
        }
      }
    }
  }
}

TEST(PixelMapScale, DepthConversionsThatNeedMoreRoomGoToANewHandle) {
  // 1-bit rows padded to 4 bytes hold four 8-bit pixels: converting those in
  // the same bytes would overwrite bits before they are read.
  CPixelMap map;
  ASSERT_TRUE(map.newPixelMap(4, 2, 1, upmOrderBits, upmAlign32, 0, 1));
  fillPixelMap(&map, {0xA0, 0x50}, 1);
  unsigned char** handle = map.pixels;
  ASSERT_EQ(1, map.scale(8, upmOrderByte, 4, 2));
  // Both layouts take 8 bytes, so size alone does not decide. Writing pixel 0 as a whole byte
  // would wipe out the bits of pixels 1 to 3.
  EXPECT_NE(handle, map.pixels);
  EXPECT_EQ((Bytes{255, 0, 255, 0, 0, 255, 0, 255}), pixelBytes(&map));

  // Size and depth grow together here, and the map must drop its gray table when it becomes direct
  // colour.
  ASSERT_EQ(1, map.scale(24, upmOrderRGB, 8, 4));
  EXPECT_EQ(8u, map.width);
  EXPECT_EQ(1, map.isColor);
  EXPECT_EQ(nullptr, map.colorTable);
}

TEST(PixelMapScale, FailuresLeaveTheMapAsItWas) {
  CPixelMap map;
  ASSERT_TRUE(map.newPixelMap(4, 4, 16, upmOrder16, upmAlignByte, 0, 0));
  fillPattern(&map);
  const Bytes before = pixelBytes(&map);
  unsigned char** handle = map.pixels;
  struct Case {
    const char* name;
    u32 bits;
    upmSampleOrder order;
    u32 width, height;
    // True where the request can be rejected from its arguments alone, before memory is touched.
    // The remaining cases may fail later, and for them just the unchanged map is checked.
    bool refusedUnallocated;
  } cases[] = {
      {"an order of another depth", 24, upmOrderRGBA, 2, 2, true},
      {"more than 40 bits", 48, upmOrderDefault, 2, 2, true},
      {"an image beyond 32 bits of bytes", 32, upmOrderRGBA, 0x10000, 0x10000, true},
      {"an empty result", 16, upmOrder16, 0, 4, true},
      {"wider and lower", 16, upmOrder16, 8, 2, false},
      {"a pair the copy leaves unwritten, in place", 8, upmOrderByte, 4, 4, false},
      {"a pair the copy leaves unwritten, enlarged", 16, upmOrder16, 8, 8, false},
  };
  // All cases share one map, so a failure that altered it would also upset the cases after it.
  // 0x10000 x 0x10000 pixels of 4 bytes are 2^34 bytes, which is 0 in 32 bits, so the size must be
  // computed in a wider type.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AllocationWatch watch;
    EXPECT_EQ(0, map.scale(c.bits, c.order, c.width, c.height));
    if (c.refusedUnallocated) {
      EXPECT_EQ(0, watch.count());
    }
    EXPECT_EQ(handle, map.pixels);
    EXPECT_EQ(16u, map.bitsPerPixel);
    EXPECT_EQ(4u, map.width);
    EXPECT_EQ(before, pixelBytes(&map));
  }
  {
    AllocationWatch failing(true);
    // The result would take 192 bytes against the 32 the map holds, so it needs a new handle. When
    // that cannot be had, the old pixels must still be in place.
    EXPECT_EQ(0, map.scale(24, upmOrderRGB, 8, 8));
  }
  EXPECT_EQ(before, pixelBytes(&map));
}

}  // namespace
