// The transparency grid pixmap over memory pixmaps: the squares' colours,
// blending, its gray form and what it refuses.

#include <gtest/gtest.h>

#include <vector>

#include "PixelRecastTestSupport.h"
#include "TransparencyGridPixmap.h"

namespace {

std::vector<u8> pixelsOf(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  std::vector<u8> bytes(pixmapRowBytes(width, bits) * height);
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, unsigned(bytes.size()), bytes.data()));
  return bytes;
}

tPixmapRef gridOver(IPixmap* source, unsigned square, u32 color1, u32 color2) {
  tPixmapRef grid;
  EXPECT_EQ(1, CTransparencyGridPixmap::newObject(source, square, color1, color2, &grid));
  return grid;
}

TEST(TransparencyGridPixmap, SquaresAlternateAlongRowsAndColumns) {
  const tPixmapRef source = memoryPixmap(32, 4, 4, repeatedPixel({9, 9, 9, 0}, 16));
  const tPixmapRef grid = gridOver(source, 2, 0x102030, 0xA0B0C0);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, grid->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  const std::vector<u8> pixels = pixelsOf(grid);
  const std::vector<u8> one = {0x10, 0x20, 0x30}, two = {0xA0, 0xB0, 0xC0};
  auto at = [&](unsigned x, unsigned y) {
    return std::vector<u8>(pixels.begin() + (y * 4 + x) * 3, pixels.begin() + (y * 4 + x) * 3 + 3);
  };
  EXPECT_EQ(one, at(0, 0));
  EXPECT_EQ(one, at(1, 1));
  EXPECT_EQ(two, at(2, 0));
  EXPECT_EQ(two, at(0, 2));
  EXPECT_EQ(one, at(3, 3));
}

TEST(TransparencyGridPixmap, PartlyTransparentPixelsBlendWithTheSquare) {
  const tPixmapRef source = memoryPixmap(32, 1, 1, {200, 100, 0, 128});
  const std::vector<u8> pixels = pixelsOf(gridOver(source, 8, 0x0000FF, 0xFFFFFF));
  const double a = 128 / 255.0;
  const double expected[3] = {200 * a, 100 * a, 255 * (1 - a)};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[c], pixels[c], 1.0) << c;
}

TEST(TransparencyGridPixmap, GrayAlphaOverGraysGivesEightBitLuminance) {
  // Ink 55 (luminance 200) half covering; a transparent pixel shows the
  // grid's blue byte.
  const tPixmapRef source = memoryPixmap(16, 2, 1, {55, 128, 0, 0});
  const tPixmapRef gray = gridOver(source, 1, 0x404040, 0x909090);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, gray->getInfo(&bits, &width, &height));
  EXPECT_EQ(8u, bits);
  const std::vector<u8> pixels = pixelsOf(gray);
  EXPECT_NEAR(200 * 128 / 255.0 + 0x40 * 127 / 255.0, pixels[0], 1.0);
  EXPECT_EQ(0x90, pixels[1]);

  const tPixmapRef colour = gridOver(source, 1, 0x404040, 0x8090A0);
  ASSERT_EQ(kcomSuccess, colour->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits) << "a coloured square needs colour output";
}

TEST(TransparencyGridPixmap, RefusesPixmapsItCannotShow) {
  const tPixmapRef rgb = memoryPixmap(24, 2, 2, {});
  const tPixmapRef rgba = memoryPixmap(32, 2, 2, {});
  struct {
    const char* name;
    IPixmap* pixmap;
    unsigned square;
  } cases[] = {{"no pixmap", nullptr, 8}, {"no alpha", rgb, 8}, {"squares of no pixels", rgba, 0}};
  for (const auto& c : cases) {
    IPixmap* out = reinterpret_cast<IPixmap*>(1);
    EXPECT_EQ(0, CTransparencyGridPixmap::newObject(c.pixmap, c.square, 0, 0xFFFFFF, &out)) << c.name;
    EXPECT_EQ(nullptr, out) << c.name;
  }
  const tPixmapRef grid = gridOver(rgba, 1, 0, 0);
  u8 buffer[12];
  EXPECT_NE(kcomSuccess, grid->getPixelsInRect(0, 0, 3, 1, sizeof buffer, buffer)) << "outside the picture";
  EXPECT_NE(kcomSuccess, grid->getPixelsInRect(0, 0, 2, 2, 11, buffer)) << "buffer too small";
}

}  // namespace
