// Fills, gradients, span rasterers and the image buffer, against pixel
// values worked out by hand.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "PlayerImages.h"
#include "PlayerMemory.h"
#include "render/Color.h"
#include "render/Fill.h"
#include "render/SpanRasterers.h"

namespace {

constexpr uint32_t kFull = 0xFFFFF;

uint32_t weightWord(uint32_t w) { return w << 12; }

// A fill instance of one memory list, destroyed with it.
class FillFixture : public ::testing::Test {
 protected:
  void SetUp() override { io_ = newPlayerMemory(); }
  void TearDown() override { ddDestroyMemoryIO(io_); }

  _ddGradient* redToBlue() {
    _ddGradient* g = dd_newGradient(io_);
    ddGradient_add(g, kRed, 0);
    ddGradient_add(g, kBlue, 255);
    return g;
  }

  // Columns [0, n) covered fully, drawn in row 0 into a cleared buffer.
  std::array<uint32_t, ddMaxColumns> drawRow(_ddFillInstance& fi, int n, _ddCXform cx = ddEmptyCXform) {
    for (int i = 0; i < n; ++i) fi.coverage[i] = kFull;
    fi.first = 0;
    fi.end = n;
    std::array<uint32_t, ddMaxColumns> buffer{};
    ddFillInstance_getRasterMethod(&fi)(buffer.data(), &fi, 0, cx);
    return buffer;
  }

  _MemoryIO* io_ = nullptr;
};

TEST(Image, AlphaBlendPutsTheNewColourUnderTheOld) {
  struct Case {
    uint32_t dst, src, want;
  };
  const Case cases[] = {
      {0x102030FF, 0xFFFFFFFF, 0x102030FF},  // opaque dst stays
      {0x00000000, 0x40404080, 0x40404080},  // transparent dst takes src
      {0x40000080, 0x12345600, 0x40000080},  // transparent src adds nothing
      {0x40000080, 0x0000FFFF, 0x40007EFE},  // src scaled by 127
  };
  for (const Case& c : cases) EXPECT_EQ(alpha_blend(c.dst, c.src), c.want) << std::hex << c.dst << ' ' << c.src;
}

TEST(Image, SizeLimitsAndBuffers) {
  EXPECT_EQ(dd_newImage(16384, 1, playerImageMalloc), nullptr) << "a row past the 16-bit stride";
  PlayerImage wide(dd_newImage(16383, 1, playerImageMalloc));
  ASSERT_TRUE(wide);
  EXPECT_EQ(ddImage_getRowstride(wide.get()), 16383 * 4);

  uint32_t pixels[6] = {};
  EXPECT_EQ(dd_newImageFromBuffer(reinterpret_cast<unsigned char*>(pixels), 2, 65536, 3, playerImageMalloc),
            nullptr);
  PlayerImage wrapped(dd_newImageFromBuffer(reinterpret_cast<unsigned char*>(pixels), 2, 8, 3, playerImageMalloc));
  ASSERT_TRUE(wrapped);
  ddImage_clear(wrapped.get(), 0x11223344);
  EXPECT_EQ(pixels[5], 0x11223344u);
  ddImage_clearWhite(wrapped.get());
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  // Destroying a wrapping image leaves the caller's buffer alone (ASan
  // would report freeing a stack buffer).
}

TEST(Image, RectangleOperationsCoverWholePixelsCutToTheImage) {
  PlayerImage image = newClearedImage(4, 3);
  ddImage_fillRect(image.get(), {1024, 3072, 0, 2048}, kRed);
  ddImage_fillRect(image.get(), {-5120, 1024, 2048, 99 * 1024}, kGreen);  // cut to the image
  ddImage_fillRect(image.get(), ddInvalidRect, kBlue);
  const uint32_t want[3][4] = {{0, kRed, kRed, 0}, {0, kRed, kRed, 0}, {kGreen, 0, 0, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ddImage_getPixel(image.get(), x, y), want[y][x]) << x << ',' << y;

  ddImage_blendRect(image.get(), {0, 4096, 0, 1024}, 0x00008080);
  EXPECT_EQ(ddImage_getPixel(image.get(), 0, 0), 0x00008080u);
  EXPECT_EQ(ddImage_getPixel(image.get(), 1, 0), kRed);
  ddImage_fillRect_white(image.get(), {3072, 4096, 0, 1024});
  EXPECT_EQ(ddImage_getPixel(image.get(), 3, 0), 0xFFFFFFFFu);
  ddImage_clearRect(image.get(), {0, 4096, 0, 3072});
  ddImage_fillRect_black(image.get(), {0, 1024, 0, 1024});
  EXPECT_EQ(ddImage_getPixel(image.get(), 1, 1), 0u);

  uint32_t row[4] = {0x80000080, 0, kBlue, kBlue};
  ddImage_setPixel(image.get(), 0, 1, kGreen);
  ddImage_compositeTempBuffer(image.get(), row, 1, -3, 99);
  EXPECT_EQ(ddImage_getPixel(image.get(), 0, 1), kGreen);
  EXPECT_EQ(ddImage_getPixel(image.get(), 2, 1), kBlue);
  ddImage_compositeTempBuffer(image.get(), row, 7, 0, 4);  // a row off the image
}

TEST(Image, BitmapSamplingIsBilinearClampedOrTiled) {
  // 2 x 2 bitmap: left column black and white, right column red and blue.
  PlayerImage bitmap = newClearedImage(2, 2);
  ddImage_setPixel(bitmap.get(), 0, 0, 0x000000FF);
  ddImage_setPixel(bitmap.get(), 1, 0, kRed);
  ddImage_setPixel(bitmap.get(), 0, 1, 0xFFFFFFFF);
  ddImage_setPixel(bitmap.get(), 1, 1, kBlue);
  const _ddImage* b = bitmap.get();

  EXPECT_EQ(ddImage_getClippedPixel_blended(b, 0, 0), 0x000000FFu);
  EXPECT_EQ(ddImage_getClippedPixel_blended(b, 512, 0), 0x7F0000FFu);  // half way to red
  EXPECT_EQ(ddImage_getClippedPixel_blended(b, 0, 256), 0x3F3F3FFFu);  // a quarter way to white
  EXPECT_EQ(ddImage_getClippedPixel_blended(b, 512, 512), 0x7F3F7FFFu);
  // Outside the bitmap the border pixels repeat.
  EXPECT_EQ(ddImage_getClippedPixel_blended(b, -90000, -5), 0x000000FFu);
  EXPECT_EQ(ddImage_getClippedPixel_blended(b, 90000, 0), kRed);
  EXPECT_EQ(ddImage_getClippedPixel_blended(b, 1536, 0), kRed);

  // Tiled: the right column blends back into the left one, and the
  // pattern repeats every 2048 units both ways.
  EXPECT_EQ(ddImage_getTiledPixel_blended(b, 1536, 0), 0x7F0000FFu);
  for (int32_t x : {0, 512, 1536}) {
    const uint32_t sample = ddImage_getTiledPixel_blended(b, x, 256);
    EXPECT_EQ(ddImage_getTiledPixel_blended(b, x + 2048, 256 + 4096), sample) << x;
    EXPECT_EQ(ddImage_getTiledPixel_blended(b, x - 2048, 256 - 2048), sample) << x;
  }
}

TEST(Gradient, StopsOfEqualRatio) {
  _MemoryIO* io = newPlayerMemory();
  struct Case {
    std::vector<int> ratios;
    int entries;
  };
  const Case cases[] = {{{0, 128, 128, 255}, 4}, {{0, 0, 255}, 2}, {{255, 255}, 2}};
  for (const Case& c : cases) {
    _ddGradient* g = dd_newGradient(io);
    for (int r : c.ratios) ASSERT_TRUE(ddGradient_add(g, kRed, r));
    EXPECT_EQ(g->nEntries, c.entries);
    dd_destroyGradient(g);
  }
  ddDestroyMemoryIO(io);
}

TEST(Gradient, LookupIsPaddedAndIncremental) {
  _MemoryIO* io = newPlayerMemory();
  _ddGradient* g = dd_newGradient(io);
  ddGradient_add(g, kRed, 64);
  ddGradient_add(g, kGreen, 128);
  ddGradient_add(g, kBlue, 128);  // a hard step
  ddGradient_add(g, 0x00000000, 255);
  EXPECT_EQ(ddGradient_getColor(g, 0), kRed);
  EXPECT_EQ(ddGradient_getColor(g, 65280), 0u);
  EXPECT_EQ(ddGradient_getColor(g, 70000), 0u);
  // Half way from red to green: (64 + 128) / 2 * 256.
  EXPECT_EQ(ddGradient_getColor(g, 96 * 256), 0x7F7F00FFu);
  EXPECT_EQ(ddGradient_getColor(g, 128 * 256 + 1), 0x0000FEFEu) << "past the step: blue, fading";
  // The same positions again, from wherever the cursor is.
  EXPECT_EQ(ddGradient_getColor(g, 96 * 256), 0x7F7F00FFu);
  EXPECT_EQ(ddGradient_getColor(g, -100), kRed);
  dd_destroyGradient(g);
  ddDestroyMemoryIO(io);
}

TEST_F(FillFixture, LinearGradientEndsAndMiddle) {
  _ddGradient* g = redToBlue();
  _ddFillInstance fi = dd_newFillInstance(dd_newLinearGradientFill(g, ddIdentityMatrix), io_);
  // Column i's left edge lies at gradient x = -130560 + 65280 i: one
  // column before the gradient, its two ends and middle, one column after.
  fi.inverse = {65280, 0, 0, 65280, -130560, 0};
  auto row = drawRow(fi, 5);
  EXPECT_EQ(row[0], kRed);
  EXPECT_EQ(row[1], kRed);
  EXPECT_EQ(row[2], 0x7F007FFFu);
  EXPECT_EQ(row[3], kBlue);
  EXPECT_EQ(row[4], kBlue);

  // Halving red moves nothing along the gradient.
  row = drawRow(fi, 5, {128, 256, 256, 256, 0, 0, 0, 0});
  EXPECT_EQ(row[1], 0x7F0000FFu);
  EXPECT_EQ(row[2], 0x3F007FFFu);
  EXPECT_EQ(row[3], kBlue);
  dd_destroyFillInstance(&fi);
  dd_destroyGradient(g);
}

TEST_F(FillFixture, RadialGradientFromTheCentreOut) {
  _ddGradient* g = redToBlue();
  _ddFillInstance fi = dd_newFillInstance(dd_newRadialGradientFill(g, ddIdentityMatrix), io_);
  // Column i lies at distance 32640 i from the centre, on the x axis.
  fi.inverse = {32640, 0, 0, 32640, 0, 0};
  const auto row = drawRow(fi, 4);
  EXPECT_EQ(row[0], kRed);
  EXPECT_EQ(row[1], 0x7F007FFFu);
  EXPECT_EQ(row[2], kBlue);
  EXPECT_EQ(row[3], kBlue);

  // Stepping along a diagonal: (32640 * 3/5, 32640 * 4/5) is at 32640.
  fi.inverse = {19584, 0, 26112, 32640, 0, 0};
  EXPECT_EQ(drawRow(fi, 2)[1], 0x7F007FFFu);
  dd_destroyFillInstance(&fi);
  dd_destroyGradient(g);
}

TEST_F(FillFixture, SolidFillsAddUpToFullAlpha) {
  _ddFillInstance half = dd_newFillInstance(dd_newSolidFill(0xFF000080), io_);
  EXPECT_EQ(drawRow(half, 1)[0], 0x7F00007Fu) << "premultiplied, alpha 127";

  std::array<uint32_t, ddMaxColumns> buffer{};
  const auto drawWeighted = [&](uint32_t colour, uint32_t w) {
    _ddFillInstance fi = dd_newFillInstance(dd_newSolidFill(colour), io_);
    fi.coverage[0] = weightWord(w) | 0x123;  // bits below the weight do not count
    fi.first = 0;
    fi.end = 1;
    solidRaster(buffer.data(), &fi, 0, ddEmptyCXform);
    dd_destroyFillInstance(&fi);
  };
  drawWeighted(kRed, 128);
  drawWeighted(kBlue, 127);
  EXPECT_EQ(buffer[0], 0x7F007EFDu) << "half of each";
  drawWeighted(kGreen, 128);
  EXPECT_EQ(buffer[0], 0x7F017EFEu) << "a third fill only tops the alpha up";
  drawWeighted(kGreen, 200);
  EXPECT_EQ(buffer[0], 0x7F017EFEu) << "the one unit left rounds to nothing";
  buffer[0] = kRed;
  drawWeighted(kGreen, 100);
  EXPECT_EQ(buffer[0], kRed) << "an opaque pixel is left alone";
  drawWeighted(kGreen, 0);
  EXPECT_EQ(buffer[0], kRed);
  dd_destroyFillInstance(&half);
}

TEST_F(FillFixture, BitmapFillsSampleTheirBitmap) {
  PlayerImage bitmap = newClearedImage(2, 1);
  ddImage_setPixel(bitmap.get(), 0, 0, kRed);
  ddImage_setPixel(bitmap.get(), 1, 0, kBlue);
  // Half a bitmap pixel per column.
  const _ddMatrix inverse{512, 0, 0, 512, 0, 0};

  _ddFillInstance clipped = dd_newFillInstance(dd_newClippedBitmapFill(bitmap.get(), ddIdentityMatrix), io_);
  clipped.inverse = inverse;
  auto row = drawRow(clipped, 6);
  const uint32_t clippedWant[] = {kRed, 0x7F007FFF, kBlue, kBlue, kBlue, kBlue};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(row[i], clippedWant[i]) << i;

  _ddFillInstance tiled = dd_newFillInstance(dd_newTiledBitmapFill(bitmap.get(), ddIdentityMatrix), io_);
  tiled.inverse = inverse;
  row = drawRow(tiled, 6);
  const uint32_t tiledWant[] = {kRed, 0x7F007FFF, kBlue, 0x7F007FFF, kRed, 0x7F007FFF};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(row[i], tiledWant[i]) << i;

  // A colour transform on premultiplied samples; a partial weight adds.
  row = drawRow(tiled, 1, {256, 256, 256, 128, 0, 0, 0, 0});
  EXPECT_EQ(row[0], 0x7E00007Eu);
  tiled.coverage[0] = weightWord(128);
  std::array<uint32_t, ddMaxColumns> buffer{};
  tiledBitmapRaster(buffer.data(), &tiled, 0, ddEmptyCXform);
  EXPECT_EQ(buffer[0], 0x7F00007Fu);
  dd_destroyFillInstance(&clipped);
  dd_destroyFillInstance(&tiled);
}

TEST_F(FillFixture, RasterMethodsByType) {
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  _ddFill fill = dd_newSolidFill(kRed);
  _ddFillInstance fi = dd_newFillInstance(fill, io_);
  EXPECT_EQ(fi.first, ddMaxColumns);
  EXPECT_EQ(fi.end, -1);
  EXPECT_EQ(ddFillInstance_getRasterMethod(&fi), &solidRaster);
  EXPECT_EQ(ddFillInstance_getRasterMethod(nullptr), nullptr);
  fi.type = ddFillNone;
  EXPECT_EQ(ddFillInstance_getRasterMethod(&fi), nullptr);
  EXPECT_TRUE(ledger.warnings.empty());
  fi.type = 7;
  EXPECT_EQ(ddFillInstance_getRasterMethod(&fi), nullptr);
  ASSERT_EQ(ledger.warnings.size(), 1u);
  EXPECT_EQ(ledger.warnings[0], "Unknown fill type: 7");
  dd_destroyFillInstance(&fi);
}

TEST_F(FillFixture, InterpolationForMorphs) {
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  const _ddFill black = dd_newSolidFill(0x000000FF);
  const _ddFill white = dd_newSolidFill(0xFFFFFFFF);
  _ddFill out = black;
  ddFill_interpolate(&out, &black, &white, 32768, io_);
  EXPECT_EQ(out.colour, 0x7F7F7FFEu);
  ddFill_interpolate(&out, &black, &white, 0, io_);
  EXPECT_EQ(out.colour, 0x000000FFu);

  _ddGradient* g1 = redToBlue();
  _ddGradient* g2 = dd_newGradient(io_);
  ddGradient_add(g2, kBlue, 0);
  ddGradient_add(g2, kRed, 127);
  const _ddFill f1 = dd_newLinearGradientFill(g1, ddIdentityMatrix);
  const _ddFill f2 = dd_newLinearGradientFill(g2, dd_makeScalingMatrix(3072, 3072));
  _ddFill mix = ddFill_copy(f1);
  EXPECT_NE(mix.gradient, g1);
  ddFill_interpolate(&mix, &f1, &f2, 32768, io_);
  EXPECT_EQ(mix.matrix.a, 2048);
  EXPECT_EQ(mix.gradient->entries[1].ratio, 191 * 256);
  EXPECT_EQ(ddGradient_getColor(mix.gradient, 0), 0x7F007FFEu);
  EXPECT_EQ(ddGradient_getColor(g1, 0), kRed) << "the copy's gradient is its own";

  out = black;
  ddFill_interpolate(&out, &black, &f1, 100, io_);
  EXPECT_EQ(out.colour, black.colour);
  ASSERT_EQ(ledger.warnings.size(), 1u);
  EXPECT_EQ(ledger.warnings[0], "mismatched fill types in ddFill_interpolate");
  _ddFill odd = black;
  odd.type = 9;
  ddFill_interpolate(&out, &odd, &odd, 100, io_);
  ASSERT_EQ(ledger.errors.size(), 1u);
  EXPECT_EQ(ledger.errors[0], "unknown fill type in ddFill_interpolate: 9");

  dd_destroyFill(&mix);
  _ddFill f1Copy = f1, f2Copy = f2;
  dd_destroyFill(&f1Copy);
  dd_destroyFill(&f2Copy);
}

}  // namespace
