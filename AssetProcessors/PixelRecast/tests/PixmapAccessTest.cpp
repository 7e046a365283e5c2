// How the writers see pixmaps: colour spaces by depth and from IICCPixmap,
// 16-bit samples reduced, gray turned into ink amounts, rows apart.

#include <gtest/gtest.h>

#include <vector>

#include "PixelRecastTestSupport.h"
#include "PixmapAccess.h"

namespace {

// The samples keep the machine's own byte order: on a little-endian machine 0x12FF is stored as FF
// 12. Two samples give four bytes.
std::vector<u8> wideSamples(const std::vector<u16>& samples) {
  std::vector<u8> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

std::vector<u8> readRow(IPixmap* pixmap, unsigned width, unsigned rowBytes) {
  // The 0xEE filling makes bytes the call leaves unwritten differ from the zeros a black pixel
  // would give.
  std::vector<u8> row(rowBytes, 0xEE);
  EXPECT_EQ(1, getPixmapPixelsInRect(pixmap, 0, 0, width, 1, rowBytes, row.data()));
  return row;
}

TEST(PixmapAccess, ColourSpaceFollowsTheDepthWithoutICCPixmap) {
  const struct {
    unsigned bits;
    int cmykHint;
    // Depth alone settles every case but 32 bits, which is listed twice: the hint 1 makes it CMYK,
    // 0 RGB with alpha.
    tICCColorSpace colorSpace;
  } cases[] = {{1, 0, kColorSpaceLineArt}, {8, 0, kColorSpaceGray},  {16, 0, kColorSpaceGrayAlpha},
               {24, 0, kColorSpaceRGB},    {32, 1, kColorSpaceCMYK}, {32, 0, kColorSpaceRGBAlpha}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const tPixmapRef pixmap = memoryPixmap(c.bits, 3, 2, {});
    unsigned bits = 0, width = 0, height = 0;
    tICCColorSpace colorSpace = 0;
    ASSERT_EQ(1, getPixmapInfo(pixmap, c.cmykHint, &bits, &width, &height, &colorSpace));
    EXPECT_EQ(c.bits, bits);
    EXPECT_EQ(3u, width);
    EXPECT_EQ(2u, height);
    EXPECT_EQ(c.colorSpace, colorSpace);
  }
}

TEST(PixmapAccess, OtherDepthsFailWithoutICCPixmap) {
  for (unsigned bits : {2u, 40u}) {
    SCOPED_TRACE(bits);
    // Four pixels of 40 bits fill the 20 bytes exactly, so the failure comes from the depth and
    // not from missing data. The hint of 1 in the call below does not make either depth
    // acceptable.
    CTestICCPixmap pixmap(bits, 4, 1, 0, std::vector<u8>(20), {}, false);
    unsigned depth = 0, width = 0, height = 0;
    tICCColorSpace colorSpace = 0;
    EXPECT_EQ(0, getPixmapInfo(&pixmap, 1, &depth, &width, &height, &colorSpace));
  }
  const tPixmapRef forty = memoryPixmap(40, 2, 2, {});
  unsigned depth = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  EXPECT_EQ(0, getPixmapInfo(forty, 0, &depth, &width, &height, &colorSpace));
}

TEST(PixmapAccess, ICCPixmapsGiveTheirOwnColourSpace) {
  CTestICCPixmap pixmap(64, 1, 1, kColorSpaceCMYKAlpha, std::vector<u8>(8));
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  // The hint is 0 here and the space is still CMYK with alpha, since it comes from the pixmap
  // itself. The depth reported stays the stored 64 bits; deliveredBitsPerPixel gives the 32 left
  // once 16-bit samples become 8-bit ones.
  ASSERT_EQ(1, getPixmapInfo(&pixmap, 0, &bits, &width, &height, &colorSpace));
  EXPECT_EQ(64u, bits);
  EXPECT_EQ(kColorSpaceCMYKAlpha, colorSpace);
  EXPECT_EQ(32u, deliveredBitsPerPixel(bits, colorSpace));
}

// A 16-bit sample keeps its high byte, with no rounding: 0x12FF gives 0x12. Gray is then
// subtracted from 255, so 0xF000 becomes 0xF0 and then 0x0F. Alpha is reduced but not
// complemented: 0x80 stays 0x80 beside a gray of 0x10 that turns into 0xEF.
TEST(PixmapAccess, ICCSamplesAreReducedAndGrayComplemented) {
  const struct {
    const char* name;
    unsigned bits;
    tICCColorSpace colorSpace;
    std::vector<u8> stored;
    std::vector<u8> delivered;
  } cases[] = {
      {"48-bit RGB",
       48,
       kColorSpaceRGB,
       wideSamples({0x12FF, 0x3400, 0xAB01, 0x0001, 0xFFFF, 0x8000}),
       {0x12, 0x34, 0xAB, 0x00, 0xFF, 0x80}},
      {"64-bit RGB+alpha",
       64,
       kColorSpaceRGBAlpha,
       wideSamples({0x1111, 0x2222, 0x3333, 0x80FF}),
       {0x11, 0x22, 0x33, 0x80}},
      {"16-bit gray", 16, kColorSpaceGray, wideSamples({0x00FF, 0xF000}), {0xFF, 0x0F}},
      {"8-bit gray", 8, kColorSpaceGray, {0x00, 0x30}, {0xFF, 0xCF}},
      {"GRAY+alpha", 16, kColorSpaceGrayAlpha, {0x10, 0x80, 0xF0, 0x40}, {0xEF, 0x80, 0x0F, 0x40}},
      {"32-bit GRAY+alpha", 32, kColorSpaceGrayAlpha, wideSamples({0x10FF, 0x8000, 0xF001, 0x4000}),
       {0xEF, 0x80, 0x0F, 0x40}},
      {"8-bit CMYK", 32, kColorSpaceCMYK, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The width follows from the stored bytes: the 48-bit case has 12 bytes, 96 bits, hence 2
    // pixels. A new case must hold whole pixels.
    const unsigned width = unsigned(c.stored.size() * 8 / c.bits);
    CTestICCPixmap pixmap(c.bits, width, 1, c.colorSpace, c.stored);
    // The row is two bytes longer than its pixels, so the size of a row is not simply that of its
    // pixels; these two bytes are cut off before comparing.
    std::vector<u8> row = readRow(&pixmap, width, unsigned(c.delivered.size()) + 2);
    EXPECT_EQ(c.delivered, std::vector<u8>(row.begin(), row.end() - 2));
  }
}

// Two 24-bit pixels take 6 bytes of a 10-byte row, so the second row starts at offset 10 and the 4
// bytes between keep their zeros.
TEST(PixmapAccess, RowsLieTheGivenSizeApart) {
  const tPixmapRef pixmap = memoryPixmap(24, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  std::vector<u8> buffer(20, 0);
  ASSERT_EQ(1, getPixmapPixelsInRect(pixmap, 0, 0, 2, 2, 10, buffer.data()));
  EXPECT_EQ((std::vector<u8>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0}), buffer);

  CTestICCPixmap icc(48, 1, 2, kColorSpaceRGB, wideSamples({0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x0600}));
  // Without clearing, the 4 and 5 of the first read would still lie at offsets 3 and 4, in the gap
  // the next comparison expects to be zero.
  std::fill(buffer.begin(), buffer.end(), 0);
  ASSERT_EQ(1, getPixmapPixelsInRect(&icc, 0, 0, 1, 2, 5, buffer.data()));
  EXPECT_EQ((std::vector<u8>{1, 2, 3, 0, 0, 4, 5, 6, 0, 0}), std::vector<u8>(buffer.begin(), buffer.begin() + 10));
}

TEST(PixmapAccess, FailingPixmapsFail) {
  const tPixmapRef pixmap = memoryPixmap(24, 2, 2, {});
  std::vector<u8> row(6);
  // The rectangle starts at row 2 of a pixmap whose rows are 0 and 1.
  EXPECT_EQ(0, getPixmapPixelsInRect(pixmap, 0, 2, 2, 3, 6, row.data()));
  CTestICCPixmap icc(48, 1, 1, kColorSpaceRGB, std::vector<u8>(6));
  // Two pixels are asked of a pixmap one pixel wide. The 6-byte row would hold them, so only the
  // rectangle is at fault.
  EXPECT_EQ(0, getPixmapPixelsInRect(&icc, 0, 0, 2, 1, 6, row.data()));
}

}  // namespace
