#include "imaging/upmAdjustments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CPixelMap.h"
#include "PixelMapTestSupport.h"
#include "ommMemory.h"
#include "upmColorConversion.h"

namespace {

std::vector<u8> gammaTable(double gamma) {
  u8* table = nullptr;
  EXPECT_EQ(1, buildGammaTable(&table, gamma));
  std::vector<u8> values(table, table + 256);
  ommDisposePtr(table);
  return values;
}

TEST(GammaTable, ExampleValues) {
  const std::vector<u8> identity = gammaTable(1);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(0, identity[i]) << i;
  for (int i = 250; i <= 255; ++i) EXPECT_EQ(255, identity[i]) << i;
  for (int i = 0; i < 256; ++i) EXPECT_LE(std::abs(identity[i] - i), 15) << i;
  EXPECT_EQ(187, gammaTable(2)[128]);
  EXPECT_EQ(61, gammaTable(0.5)[128]);
  EXPECT_EQ(gammaTable(5), gammaTable(9));
  EXPECT_EQ(gammaTable(0.1), gammaTable(0.01));
}

TEST(GammaTable, RefusesANullOrUsedTarget) {
  EXPECT_EQ(0, buildGammaTable(nullptr, 1));
  u8 existing = 0;
  u8* table = &existing;
  EXPECT_EQ(0, buildGammaTable(&table, 1));
  EXPECT_EQ(&existing, table);
}

// A one-row map of `width` pixels holding `bytes`.
struct Map {
  CPixelMap map;
  Map(u32 bits, upmSampleOrder order, const std::vector<u8>& bytes, int isColor = 1) {
    const u32 width = u32(bytes.size() * 8 / bits);
    EXPECT_EQ(1, map.newPixelMap(width, 1, bits, order, upmAlign32, bits > 8 && isColor, bits <= 8));
    fillPixelMap(&map, bytes, u32(bytes.size()));
  }
  std::vector<u8> bytes() { return pixelBytes(&map); }
};

TEST(LinearAdjustment, ExampleValues) {
  struct Case {
    const char* name;
    u32 bits;
    upmSampleOrder order;
    double brightness, contrast;
    std::vector<u8> bytes, expected;
  } cases[] = {
      {"contrast 1 multiplies by 6", 24, upmOrderRGB, 0, 1, {138, 120, 128}, {188, 80, 128}},
      {"contrast -1 divides by 6", 24, upmOrderRGB, 0, -1, {200, 20, 128}, {140, 110, 128}},
      {"neutral", 24, upmOrderRGB, 0, 0, {0, 77, 255}, {0, 77, 255}},
      {"brightness saturates", 24, upmOrderRGB, 1, 0, {0, 1, 200}, {255, 255, 255}},
      {"values beyond 1 are clamped", 24, upmOrderRGB, 3, 0, {0, 1, 200}, {255, 255, 255}},
      {"RGBA keeps alpha", 32, upmOrderRGBA, 0.1, 0, {10, 20, 30, 40}, {36, 46, 56, 40}},
      {"CMYK brightness takes ink away", 32, upmOrderCMYK, 0.1, 0, {10, 20, 30, 40}, {0, 0, 5, 15}},
      {"8-bit gray", 8, upmOrderByte, 0.1, 0, {10, 250}, {36, 255}},
      {"16-bit keeps alpha", 16, upmOrderDefault, -0.1, 0, {100, 7}, {75, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map m(c.bits, c.order, c.bytes, 1);
    ASSERT_EQ(1, m.map.adjustBrightnessContrast(c.brightness, c.contrast, 0, nullptr, upmOrderDefault));
    EXPECT_EQ(c.expected, m.bytes());
  }
}

TEST(LinearAdjustment, ColourShiftsPerChannel) {
  const double shift[4] = {0.1, 0, 0, -0.2};
  struct Case {
    const char* name;
    u32 bits;
    upmSampleOrder order;
    std::vector<u8> bytes, expected;
  } cases[] = {
      {"red only", 24, upmOrderRGB, {100, 100, 100, 250, 0, 0}, {126, 100, 100, 255, 0, 0}},
      {"RGBA ignores the fourth value", 32, upmOrderRGBA, {100, 100, 100, 100}, {126, 100, 100, 100}},
      {"CMYK negated, K included", 32, upmOrderCMYK, {100, 100, 100, 100}, {75, 100, 100, 151}},
      {"gray takes the first", 8, upmOrderByte, {100}, {126}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map m(c.bits, c.order, c.bytes);
    ASSERT_EQ(1, m.map.adjustColors(shift, nullptr, upmOrderDefault));
    EXPECT_EQ(c.expected, m.bytes());
  }
}

// The luminance-only formulas, written out for the grid below.
u8 toByte(double v) { return u8(std::clamp(std::trunc(v * 255 + 0.5), 0.0, 255.0)); }

void lumaReference(const double in[3], double newY(double, double, double), double b, double factor, double out[3]) {
  const double y = 0.299 * in[0] + 0.587 * in[1] + 0.114 * in[2];
  const double adjusted = newY(y, b, factor);
  out[0] = (in[0] - y) * 0.877 * 1.1403 + adjusted;
  out[2] = (in[2] - y) * 0.493 * 2.0284 + adjusted;
  out[1] = 1.704 * adjusted - 0.509 * out[0] - 0.194 * out[2];
}

double brightnessContrastY(double y, double b, double factor) {
  return std::clamp((y - 0.5) * factor + b + 0.5, 0.0, 1.0);
}

std::vector<u8> gridPixels(u32 channels) {
  const u8 levels[] = {0, 37, 128, 200, 255};
  std::vector<u8> bytes;
  for (u8 r : levels)
    for (u8 g : levels)
      for (u8 b : levels) {
        bytes.insert(bytes.end(), {r, g, b});
        if (channels == 4) bytes.push_back(u8(r ^ g ^ b));
      }
  return bytes;
}

TEST(LuminanceAdjustment, MatchesTheFormulasOnAGrid) {
  for (const auto& [brightness, contrast] : std::vector<std::pair<double, double>>{{0.2, 0.3}, {-0.4, -0.5}, {0, 0}}) {
    SCOPED_TRACE(testing::Message() << brightness << ", " << contrast);
    const double factor = contrast > 0 ? 5 * contrast + 1 : 1 / (1 - 5 * contrast);
    for (upmSampleOrder order : {upmOrderRGB, upmOrderRGBA, upmOrderCMYK}) {
      SCOPED_TRACE(order);
      const bool cmyk = order == upmOrderCMYK;
      const u32 step = order == upmOrderRGB ? 3 : 4;
      const std::vector<u8> before = gridPixels(step);
      Map m(step * 8, order, before);
      ASSERT_EQ(1, m.map.adjustBrightnessContrast(brightness, contrast, 1, nullptr, upmOrderDefault));
      const std::vector<u8> after = m.bytes();
      for (size_t p = 0; p < before.size(); p += step) {
        double in[3], out[3];
        for (int c = 0; c < 3; ++c) in[c] = cmyk ? 1 - before[p + c] / 255.0 : before[p + c] / 255.0;
        lumaReference(in, brightnessContrastY, brightness, factor, out);
        for (int c = 0; c < 3; ++c) ASSERT_EQ(toByte(cmyk ? 1 - out[c] : out[c]), after[p + c]) << p;
        if (cmyk) {
          ASSERT_EQ(toByte(std::clamp((before[p + 3] / 255.0 - 0.5) * factor + 0.5 - brightness, 0.0, 1.0)),
                    after[p + 3]);
        } else if (step == 4) {
          ASSERT_EQ(before[p + 3], after[p + 3]);  // alpha
        }
      }
    }
    // Lab: L alone through the linear map.
    const std::vector<u8> lab = gridPixels(3);
    Map m(24, upmOrderLab, lab);
    ASSERT_EQ(1, m.map.adjustBrightnessContrast(brightness, contrast, 1, nullptr, upmOrderDefault));
    const std::vector<u8> after = m.bytes();
    for (size_t p = 0; p < lab.size(); p += 3) {
      const double l = 128 + std::floor(brightness * 255 + 0.5) + std::floor((lab[p] - 128) * factor + 0.5);
      ASSERT_EQ(u8(std::clamp(l, 0.0, 255.0)), after[p]);
      ASSERT_EQ(lab[p + 1], after[p + 1]);
      ASSERT_EQ(lab[p + 2], after[p + 2]);
    }
  }
}

TEST(GammaAdjustment, EveryChannelThroughTheCurve) {
  const std::vector<u8> brighter = gammaTable(2), lighterInk = gammaTable(0.5);
  struct Case {
    u32 bits;
    upmSampleOrder order;
    std::vector<u8> bytes, expected;
  } cases[] = {
      {24, upmOrderRGB, {128, 64, 200}, {brighter[128], brighter[64], brighter[200]}},
      {32, upmOrderRGBA, {128, 64, 200, 9}, {brighter[128], brighter[64], brighter[200], 9}},
      {16, upmOrder16, {128, 9}, {brighter[128], 9}},
      // Ink takes the inverse gamma: less ink, a brighter picture.
      {32, upmOrderCMYK, {128, 64, 200, 100}, {lighterInk[128], lighterInk[64], lighterInk[200], lighterInk[100]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Map m(c.bits, c.order, c.bytes, c.bits != 16);
    ASSERT_EQ(1, m.map.adjustGamma(2, 0, nullptr, upmOrderDefault));
    EXPECT_EQ(c.expected, m.bytes());
  }
}

TEST(GammaAdjustment, LuminanceOnlyFollowsTheCurveAndBrightensCMYKToo) {
  const std::vector<u8> curve = gammaTable(2);
  const std::vector<u8> before = gridPixels(3);
  Map rgb(24, upmOrderRGB, before);
  ASSERT_EQ(1, rgb.map.adjustGamma(2, 1, nullptr, upmOrderDefault));
  const std::vector<u8> after = rgb.bytes();
  for (size_t p = 0; p < before.size(); p += 3) {
    double in[3], out[3];
    for (int c = 0; c < 3; ++c) in[c] = before[p + c] / 255.0;
    const double y = 0.299 * in[0] + 0.587 * in[1] + 0.114 * in[2];
    const double adjusted = curve[int(y * 255 + 0.5)] / 255.0;
    out[0] = (in[0] - y) * 0.877 * 1.1403 + adjusted;
    out[2] = (in[2] - y) * 0.493 * 2.0284 + adjusted;
    out[1] = 1.704 * adjusted - 0.509 * out[0] - 0.194 * out[2];
    for (int c = 0; c < 3; ++c) ASSERT_EQ(toByte(out[c]), after[p + c]) << p;
  }

  Map cmyk(32, upmOrderCMYK, {100, 100, 100, 100});
  ASSERT_EQ(1, cmyk.map.adjustGamma(2, 1, nullptr, upmOrderDefault));
  for (u8 ink : cmyk.bytes()) EXPECT_LT(ink, 100);
}

TEST(AdjustmentOutput, DisplayLayoutsOfEveryMapKind) {
  char white[3], lab[3];
  const char cmykPixel[4] = {0, 0, 0, 0}, labPixel[3] = {char(128), char(128), char(128)};
  colorConvertPixelToRGB(kupmModelCMYK, cmykPixel, white);
  colorConvertPixelToRGB(kupmModelLab, labPixel, lab);
  const u8 gray = u8(lab[0]);
  struct Case {
    const char* name;
    u32 bits;
    upmSampleOrder order;
    std::vector<u8> pixel, order9, order10;
  } cases[] = {
      {"8-bit gray", 8, upmOrderByte, {7}, {0, 7, 7, 7}, {7, 7, 7, 0}},
      {"16-bit gray and alpha", 16, upmOrder16, {7, 9}, {9, 7, 7, 7}, {7, 7, 7, 9}},
      {"RGB", 24, upmOrderRGB, {1, 2, 3}, {0, 1, 2, 3}, {3, 2, 1, 0}},
      {"RGBA", 32, upmOrderRGBA, {1, 2, 3, 4}, {4, 1, 2, 3}, {3, 2, 1, 4}},
      {"CMYK is opaque RGB", 32, upmOrderCMYK, {0, 0, 0, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {"Lab is RGB with alpha 0", 24, upmOrderLab, {128, 128, 128}, {0, gray, gray, gray}, {gray, gray, gray, 0}},
  };
  EXPECT_EQ(255, u8(white[0]));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map m(c.bits, c.order, repeated(c.pixel, 3), c.bits != 16);
    for (upmSampleOrder order : {upmOrderARGB, upmOrderBGRA}) {
      std::vector<u8> buffer(3 * 4, 0xEE);
      // No change to the pixels: only the layout shows.
      ASSERT_EQ(1, m.map.adjustBrightnessContrast(0, 0, c.order == upmOrderLab, buffer.data(), order));
      EXPECT_EQ(repeated(order == upmOrderARGB ? c.order9 : c.order10, 3), buffer);
    }
    EXPECT_EQ(repeated(c.pixel, 3), m.bytes());
  }
}

TEST(AdjustmentOutput, OwnOrderBufferLeavesTheMapAlone) {
  Map m(24, upmOrderRGB, {130, 130, 130, 10, 20, 30});
  std::vector<u8> buffer(6, 0xEE);
  ASSERT_EQ(1, m.map.adjustBrightnessContrast(0, 1, 0, buffer.data(), upmOrderRGB));
  EXPECT_EQ((std::vector<u8>{140, 140, 140, 0, 0, 0}), buffer);
  EXPECT_EQ((std::vector<u8>{130, 130, 130, 10, 20, 30}), m.bytes());
}

TEST(AdjustmentOutput, RefusedMapsAndOrders) {
  const double zero[4] = {0, 0, 0, 0};
  u8 buffer[64];
  Map palette(8, upmOrderByte, {1, 2}, 1);
  palette.map.isColor = 1;  // an 8-bit colour palette map
  palette.map.colorTable = the256ColorsTab;
  EXPECT_EQ(0, palette.map.adjustColors(zero, nullptr, upmOrderDefault));
  Map rgb(24, upmOrderRGB, {1, 2, 3});
  EXPECT_EQ(0, rgb.map.adjustColors(zero, buffer, upmOrderRGBA));
  EXPECT_EQ(0, rgb.map.adjustColors(nullptr, nullptr, upmOrderDefault));
  Map lab(24, upmOrderLab, {1, 2, 3});
  EXPECT_EQ(0, lab.map.adjustColors(zero, nullptr, upmOrderDefault));
  EXPECT_EQ(0, lab.map.adjustGamma(2, 1, nullptr, upmOrderDefault));
  EXPECT_EQ(0, lab.map.adjustBrightnessContrast(0.1, 0, 0, nullptr, upmOrderDefault));
  Map bits(1, upmOrderBits, {0xFF});
  EXPECT_EQ(0, bits.map.adjustBrightnessContrast(0.1, 0, 0, nullptr, upmOrderDefault));
  CPixelMap empty;
  EXPECT_EQ(0, empty.adjustGamma(2, 0, nullptr, upmOrderDefault));
}

}  // namespace
