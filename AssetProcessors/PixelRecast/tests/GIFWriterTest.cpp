// The GIF writer, its files decoded with the GIF filter's LZW codec and
// read by giftopnm: colour tables and code sizes by depth and colour
// count, the quantiser past 256 colours, transparency of RGB+alpha and
// gray+alpha, and the pixmaps GIF cannot hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "GIFWriter.h"
#include "Parameters.h"
#include "PixelRecastTestSupport.h"
#include "PixmapAccess.h"
#include "RasterFileReaders.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace {

std::string writtenGIF(IPixmap* pixmap) {
  const tStreamRef stream = memoryStream();
  uerResetError();
  EXPECT_EQ(1, writePixmapToGIF(pixmap, parametersOf(""), stream));
  return streamBytes(stream);
}

// `count` distinct RGB colours, pixel i of colour i % count.
std::vector<u8> paletteImage(unsigned count, size_t pixels) {
  std::vector<u8> rgb;
  for (size_t i = 0; i < pixels; ++i) {
    const unsigned c = unsigned(i % count);
    rgb.insert(rgb.end(), {u8(c * 37), u8(c / 7 * 11), u8(c % 7 * 30)});
  }
  return rgb;
}

TEST(GIFWriter, TrueColourImagesGetTheSmallestExactTableOrTheQuantiser) {
  const struct {
    unsigned colors;
    size_t tableEntries;
    unsigned codeSize;
    bool exact;
  } cases[] = {{1, 2, 2, true}, {2, 2, 2, true}, {5, 8, 8, true}, {256, 256, 8, true}, {300, 256, 8, false}};
  constexpr unsigned kWidth = 40, kHeight = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colors);
    const std::vector<u8> rgb = paletteImage(c.colors, kWidth * kHeight);
    const std::string bytes = writtenGIF(memoryPixmap(24, kWidth, kHeight, rgb));
    const tGIFFile file = readGIF(bytes);
    ASSERT_TRUE(file.read);
    EXPECT_EQ("87a", file.version);
    EXPECT_EQ(-1, file.transparentIndex);
    EXPECT_EQ(c.tableEntries, file.table.size());
    EXPECT_EQ(c.codeSize, file.codeSize);
    const tNetpbmImage read = readWithNetpbm(GIFTOPNM_PROGRAM, bytes);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(gifColors(file, {}), read.rgb);
    if (c.exact) {
      EXPECT_EQ(rgb, read.rgb);
    } else {
      int largest = 0;
      for (size_t i = 0; i < rgb.size(); ++i) largest = std::max(largest, std::abs(rgb[i] - read.rgb[i]));
      EXPECT_LT(largest, 48) << "quantised colours stay near the originals";
    }
  }
}

TEST(GIFWriter, OneAndEightBitPixmapsUseTheirSamplesAsIndices) {
  constexpr unsigned kWidth = 11, kHeight = 3;
  const std::vector<u8> bits = {0xA5, 0x40, 0xFF, 0x00, 0x0F, 0xE0};
  const tGIFFile lineArt = readGIF(writtenGIF(memoryPixmap(1, kWidth, kHeight, bits)));
  ASSERT_TRUE(lineArt.read);
  ASSERT_EQ(2u, lineArt.table.size());
  EXPECT_EQ(2u, lineArt.codeSize);
  EXPECT_EQ(0, lineArt.table[0].red + lineArt.table[0].green + lineArt.table[0].blue);
  EXPECT_EQ(3 * 255, lineArt.table[1].red + lineArt.table[1].green + lineArt.table[1].blue);
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      EXPECT_EQ((bits[y * 2 + x / 8] >> (7 - x % 8)) & 1, lineArt.indices[y * kWidth + x]) << x << "," << y;
    }
  }

  const std::vector<u8> grays = gradientPixels(1, kWidth, kHeight);
  const std::string bytes = writtenGIF(memoryPixmap(8, kWidth, kHeight, grays));
  const tGIFFile gray = readGIF(bytes);
  ASSERT_TRUE(gray.read);
  ASSERT_EQ(256u, gray.table.size());
  for (unsigned i = 0; i < 256; ++i) {
    EXPECT_TRUE(gray.table[i].red == i && gray.table[i].green == i && gray.table[i].blue == i) << i;
  }
  EXPECT_EQ(grays, gray.indices);
  const tNetpbmImage read = readWithNetpbm(GIFTOPNM_PROGRAM, bytes);
  ASSERT_TRUE(read.read);
  EXPECT_EQ(gifColors(gray, {}), read.rgb);
}

// Transparent pixels take index 255 and no opaque pixel does, even when
// the image has 256 opaque colours; the others are composited over white.
TEST(GIFWriter, AlphaBecomesTransparentIndex255AndTheRestIsCompositedOverWhite) {
  constexpr unsigned kWidth = 32, kHeight = 16;
  std::vector<u8> rgba, grayAlpha, expectedRGB, expectedGray;
  for (unsigned i = 0; i < kWidth * kHeight; ++i) {
    const u8 alpha = i % 5 == 0 ? 0 : i % 5 == 1 ? 128 : 255;
    const u8 r = u8(i % 256), g = u8(255 - i % 256), b = u8(i / 3);
    rgba.insert(rgba.end(), {r, g, b, alpha});
    auto over = [alpha](unsigned v) { return u8((v * alpha + 255 * (255 - alpha) + 127) / 255); };
    expectedRGB.insert(expectedRGB.end(), {over(r), over(g), over(b)});
    const u8 ink = u8(i % 256);
    grayAlpha.insert(grayAlpha.end(), {ink, alpha});
    expectedGray.insert(expectedGray.end(), 3, over(255 - ink));
  }
  const struct {
    const char* name;
    unsigned bits;
    const std::vector<u8>& pixels;
    const std::vector<u8>& expected;
    int bytesPerPixel;
  } cases[] = {{"RGB+alpha", 32, rgba, expectedRGB, 4}, {"gray+alpha", 16, grayAlpha, expectedGray, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = writtenGIF(memoryPixmap(c.bits, kWidth, kHeight, c.pixels));
    const tGIFFile file = readGIF(bytes);
    ASSERT_TRUE(file.read);
    EXPECT_EQ("89a", file.version);
    EXPECT_EQ(255, file.transparentIndex);
    EXPECT_EQ(256u, file.table.size());
    int largest = 0;
    for (unsigned i = 0; i < kWidth * kHeight; ++i) {
      const bool transparent = c.pixels[i * c.bytesPerPixel + c.bytesPerPixel - 1] == 0;
      EXPECT_EQ(transparent, file.indices[i] == 255) << i;
      if (transparent) continue;
      const tColorTableEntry& entry = file.table[file.indices[i]];
      for (int k = 0; k < 3; ++k) {
        largest = std::max(largest, std::abs(int((&entry.red)[k]) - c.expected[i * 3 + k]));
      }
    }
    EXPECT_LT(largest, 48);
    EXPECT_TRUE(readWithNetpbm(GIFTOPNM_PROGRAM, bytes).read);
  }
}

TEST(GIFWriter, AnAlphaImageOfFewColoursKeepsThemExactly) {
  const std::vector<u8> rgba = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 0, 9, 9, 9, 0};
  const tGIFFile file = readGIF(writtenGIF(memoryPixmap(32, 2, 2, rgba)));
  ASSERT_TRUE(file.read);
  EXPECT_EQ(std::vector<u8>({255, 0, 0, 0, 0, 255, 1, 2, 3, 1, 2, 3}), gifColors(file, {1, 2, 3}));
}

TEST(GIFWriter, SidesAbove65535AndOtherDepthsAreRefused) {
  const tPixmapRef wide = memoryPixmap(1, 65536, 1, {});
  CTestICCPixmap fortyBits(40, 4, 4, kColorSpaceCMYKAlpha, std::vector<u8>(80));
  for (IPixmap* pixmap : {static_cast<IPixmap*>(wide), static_cast<IPixmap*>(&fortyBits)}) {
    const tStreamRef stream = memoryStream();
    uerResetError();
    EXPECT_EQ(0, writePixmapToGIF(pixmap, parametersOf(""), stream));
    EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());
  }
}

}  // namespace
