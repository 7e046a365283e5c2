// The pixel work of the Java pixmaps, called directly: qualities,
// fitting, thumbnail decoding with its depth changes, fitting and turning,
// and transparency flattened over the grid, on maps the cases draw and
// thumbnail packs the base library's writer makes of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>

#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "DrawnPictures.h"
#include "IPack.h"
#include "PixmapRendering.h"
#include "uthThumbnail.h"

namespace {

CInterfacePtr<IPack> thumbnailPackOf(CPixelMap* map) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, uthCompressThumbnail(map, 1, &pack));
  return pack;
}

// The thumbnail writer and decoder use the components' packs, which the
// started bridge provides.
using PixmapThumbnails = JavaBridgeTest;

u8 blendedOver(u32 value, u32 under, u32 alpha) {
  return u8(std::min<u32>(255, (value * alpha + under * (255 - alpha)) / 255));
}

TEST(PixmapRendering, QualitiesAndFittedSizes) {
  const struct {
    int quality;
    int jpeg;
  } qualities[] = {{0, 1}, {1, 10}, {5, 50}, {10, 100}, {11, 100}, {12, 100}, {-1, 100}};
  for (const auto& c : qualities) EXPECT_EQ(c.jpeg, jcJPEGQuality(c.quality)) << c.quality;

  const struct {
    u32 size, width, height, fittedWidth, fittedHeight;
  } fits[] = {{50, 200, 100, 50, 25}, {50, 100, 200, 25, 50}, {50, 1000, 1, 50, 1}, {50, 1, 1000, 1, 50},
              {50, 100, 100, 50, 50}, {50, 30, 20, 30, 20},   {50, 50, 50, 50, 50}, {50, 51, 3, 50, 2}};
  for (const auto& c : fits) {
    u32 width = c.width, height = c.height;
    jcFitSize(c.size, &width, &height);
    EXPECT_EQ(c.fittedWidth, width) << c.width << " x " << c.height;
    EXPECT_EQ(c.fittedHeight, height) << c.width << " x " << c.height;
  }
}

// Depths the encoders do not take come out as ones they do; every map has
// byte-aligned rows; the size argument limits the decoded size.
TEST_F(PixmapThumbnails, DecodedThumbnailsHaveEncodableDepths) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const struct {
      u32 bits;
      upmSampleOrder order;
      int isColor;
      u32 decodedBits;
      int decodedColor;
    } cases[] = {{1, upmOrderBits, 0, 1, 0},  {2, upmOrderBits, 0, 8, 0},  {4, upmOrderBits, 0, 8, 0},
                 {8, upmOrderByte, 0, 8, 0},  {8, upmOrderByte, 1, 24, 1}, {16, upmOrder16, 0, 16, 0},
                 {24, upmOrderRGB, 1, 24, 1}, {32, upmOrderRGBA, 1, 32, 1}};
    for (const auto& c : cases) {
      CPixelMap drawn;
      drawPicture(&drawn, 13, 7, c.bits, c.order, c.isColor,
                  [](u32 x, u32 y, u32 byte) { return u8(x * 37 + y * 11 + byte); });
      CInterfacePtr<IPack> pack = thumbnailPackOf(&drawn);
      ASSERT_TRUE(pack) << c.bits;
      CPixelMap map;
      ASSERT_EQ(1, jcDecodeThumbnail(pack, 0, &map)) << c.bits;
      EXPECT_EQ(c.decodedBits, map.bitsPerPixel) << c.bits << " colour " << c.isColor;
      EXPECT_EQ(c.decodedColor, map.isColor) << c.bits << " colour " << c.isColor;
      EXPECT_EQ(upmAlignByte, map.alignment) << c.bits;
      EXPECT_EQ(13u, map.width);
      EXPECT_EQ(7u, map.height);
    }
  });
}

// Each of the four items the decoding needs fails it when it is missing.
TEST_F(PixmapThumbnails, APackWithoutASizeDepthOrCompressionIsRefused) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    for (const u32 key : {kuthKeyWidth, kuthKeyHeight, kuthKeyDepth, kuthKeyCompression}) {
      CPixelMap drawn;
      drawPicture(&drawn, 8, 8, 24, upmOrderRGB, 1, [](u32 x, u32 y, u32) { return u8(x * y); });
      CInterfacePtr<IPack> pack = thumbnailPackOf(&drawn);
      ASSERT_TRUE(pack);
      ASSERT_FALSE(comFailed(pack->deleteItem(key)));
      CPixelMap map;
      EXPECT_EQ(0, jcDecodeThumbnail(pack, 0, &map)) << std::hex << key;
    }
    CPixelMap map;
    EXPECT_EQ(0, jcDecodeThumbnail(nullptr, 0, &map));
  });
}

// A 1-bit map turns gray for JPEG at any size and for PNG only when it is
// resized; rotation 5 is rotation 1.
TEST(PixmapRendering, FittingTurnsOneBitMapsGrayAndRotatesByQuarterTurns) {
  const struct {
    u32 size;
    tOneBitMaps oneBit;
    int rotation;
    u32 bits, width, height;
  } cases[] = {{0, kjcOneBitKept, 0, 1, 40, 20},    {0, kjcOneBitToGray, 0, 8, 40, 20},
               {10, kjcOneBitKept, 0, 8, 10, 5},    {0, kjcOneBitKept, 5, 1, 20, 40},
               {0, kjcOneBitToGray, -1, 8, 20, 40}, {100, kjcOneBitToGray, 2, 8, 40, 20}};
  for (const auto& c : cases) {
    CPixelMap map;
    drawPicture(&map, 40, 20, 1, upmOrderBits, 0, [](u32 x, u32, u32) { return u8(x < 2 ? 0xFF : 0); });
    ASSERT_EQ(1, jcFitAndRotate(&map, c.size, c.oneBit, c.rotation)) << c.size << " " << c.rotation;
    EXPECT_EQ(c.bits, map.bitsPerPixel) << c.size << " " << c.rotation;
    EXPECT_EQ(c.width, map.width) << c.size << " " << c.rotation;
    EXPECT_EQ(c.height, map.height) << c.size << " " << c.rotation;
  }

  // Turned clockwise once, the left column of a 24-bit map is its top row.
  for (const int rotation : {1, 5}) {
    CPixelMap map;
    drawPicture(&map, 4, 2, 24, upmOrderRGB, 1, [](u32 x, u32 y, u32) { return u8(x == 0 ? 200 + y : 0); });
    ASSERT_EQ(1, jcFitAndRotate(&map, 0, kjcOneBitToGray, rotation));
    ASSERT_EQ(2u, map.width);
    EXPECT_EQ(201, pixelByte(&map, 0, 0, 0)) << rotation;
    EXPECT_EQ(200, pixelByte(&map, 1, 0, 0)) << rotation;
  }
}

// A fully transparent RGBA map shows the grid: squares of the size, the
// first colour at the top left; a grid size of 0 is taken as 8.
TEST(PixmapRendering, TransparencyShowsTheGrid) {
  for (const unsigned size : {8u, 0u}) {
    CPixelMap map;
    drawPicture(&map, 16, 16, 32, upmOrderRGBA, 1, [](u32, u32, u32 byte) { return u8(byte == 3 ? 0 : 0x55); });
    ASSERT_EQ(1, jcFlattenTransparency(&map, {size, 0xFFFFFF, 0xCCCCCC}));
    ASSERT_EQ(24u, map.bitsPerPixel);
    EXPECT_EQ(upmOrderRGB, map.sampleOrder);
    for (u32 y = 0; y < 16; ++y)
      for (u32 x = 0; x < 16; ++x)
        for (u32 c = 0; c < 3; ++c)
          ASSERT_EQ((x < 8) == (y < 8) ? 0xFF : 0xCC, pixelByte(&map, x, y, c)) << x << "," << y << " size " << size;
  }
}

// Partly transparent pixels blend with the grid by their alpha: 32-bit
// maps per channel, 16-bit gray over a gray grid into 8-bit gray indices,
// 16-bit gray over a coloured grid into RGB.
TEST(PixmapRendering, PartialTransparencyBlendsByAlpha) {
  const tTransparencyGrid grid{2, 0xFF8000, 0x2040C0};
  const auto under = [&](u32 x, u32 y, u32 c) {
    const u32 color = (x / 2 + y / 2) % 2 == 0 ? grid.first : grid.second;
    return (color >> (16 - 8 * c)) & 0xFF;
  };
  const auto rgba = [](u32 x, u32 y, u32 byte) { return u8(byte == 3 ? x * 40 + y * 5 : 30 + 60 * byte + x); };
  CPixelMap color;
  drawPicture(&color, 6, 5, 32, upmOrderRGBA, 1, rgba);
  ASSERT_EQ(1, jcFlattenTransparency(&color, grid));
  for (u32 y = 0; y < 5; ++y)
    for (u32 x = 0; x < 6; ++x)
      for (u32 c = 0; c < 3; ++c)
        ASSERT_EQ(blendedOver(rgba(x, y, c), under(x, y, c), rgba(x, y, 3)), pixelByte(&color, x, y, c))
            << x << "," << y;

  const auto grayAlpha = [](u32 x, u32 y, u32 byte) { return u8(byte == 0 ? 20 + x * 30 : y * 60); };
  const tTransparencyGrid grays{2, 0xFFFFFF, 0x404040};
  CPixelMap gray;
  drawPicture(&gray, 6, 5, 16, upmOrder16, 0, grayAlpha);
  ASSERT_EQ(1, jcFlattenTransparency(&gray, grays));
  ASSERT_EQ(8u, gray.bitsPerPixel);
  EXPECT_EQ(upmOrderByte, gray.sampleOrder);
  for (u32 y = 0; y < 5; ++y)
    for (u32 x = 0; x < 6; ++x) {
      const u32 square = (x / 2 + y / 2) % 2 == 0 ? 0xFF : 0x40;
      ASSERT_EQ(255 - blendedOver(255 - grayAlpha(x, y, 0), square, grayAlpha(x, y, 1)), pixelByte(&gray, x, y, 0))
          << x << "," << y;
    }

  CPixelMap tinted;
  drawPicture(&tinted, 6, 5, 16, upmOrder16, 0, grayAlpha);
  ASSERT_EQ(1, jcFlattenTransparency(&tinted, grid));
  ASSERT_EQ(24u, tinted.bitsPerPixel);
  for (u32 c = 0; c < 3; ++c)
    EXPECT_EQ(blendedOver(255 - grayAlpha(3, 4, 0), under(3, 4, c), grayAlpha(3, 4, 1)), pixelByte(&tinted, 3, 4, c))
        << c;
}

// Maps without alpha are left as they are.
TEST(PixmapRendering, OpaqueDepthsAreLeftAlone) {
  for (const u32 bits : {8u, 24u}) {
    CPixelMap map;
    drawPicture(&map, 4, 4, bits, bits == 8 ? upmOrderByte : upmOrderRGB, bits > 8,
                [](u32 x, u32, u32) { return u8(x); });
    ASSERT_EQ(1, jcFlattenTransparency(&map, {8, 0xFFFFFF, 0xCCCCCC}));
    EXPECT_EQ(bits, map.bitsPerPixel);
    EXPECT_EQ(3, pixelByte(&map, 3, 2, 0));
  }
}

}  // namespace
