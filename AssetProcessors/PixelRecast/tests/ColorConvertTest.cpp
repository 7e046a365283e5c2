// The row colour conversions, one table of pairs and pixels, with expected
// values worked out from the conversion formulas here rather than taken
// from the code.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ColorConvert.h"
#include "PixmapAccess.h"
#include "upmColorConversion.h"

namespace {

// Checks CColorConvert by selecting a pair of spaces, converting one short row and comparing the
// bytes with values computed separately. Most tests go through converted, which selects the pair
// and runs the conversion inside one buffer. Exact results come from a table or from formulas
// repeated in double arithmetic, while a tolerance of one is allowed where rounding may differ.
// The last tests drive the converter directly to check refusals, the state after exitConvert and
// the pairs that need source and destination to be the same memory.
struct tConversionCase {
  const char* name;
  tICCColorSpace source;
  tICCColorSpace target;
  u32 background;
  std::vector<u8> in;
  std::vector<u8> expected;
};

std::vector<u8> converted(tICCColorSpace source, tICCColorSpace target, u32 background, std::vector<u8> in,
                          size_t outBytes) {
  // A new converter for each call, so no selection carries over from one case to the next.
  CColorConvert converter;
  EXPECT_EQ(1, converter.initConvert(source, target, background));
  // In place, with the source at the end of the longer buffer, as the
  // pipeline converts.
  std::vector<u8> buffer(std::max(in.size(), outBytes));
  // For one gray byte to CMYK the buffer has 4 bytes and the source sits at index 3. When the
  // input is the longer side, the source starts at 0, together with the output.
  std::copy(in.begin(), in.end(), buffer.end() - in.size());
  EXPECT_EQ(
      1, converter.convert(buffer.data() + (buffer.size() - in.size()), u32(in.size()), buffer.data(), u32(outBytes)));
  // Cuts off what is left of a source longer than its output, so that only converted bytes are
  // compared.
  buffer.resize(outBytes);
  return buffer;
}

// The weights add up to 1000 and the division truncates: 0x33, 0x66, 0x99 gives 92565 / 1000 = 92.
u8 grayOf(unsigned r, unsigned g, unsigned b) { return u8((299 * r + 587 * g + 114 * b) / 1000); }

TEST(ColorConvert, ConvertsPixelsByThePairsFormulas) {
  // Blends weigh by alpha out of 255: green of the half red is (0 x 128 + 255 x 127) / 255 = 127.
  // GRAY+alpha holds ink, so opaque 40 becomes 255 - 40 = 215. In the YCC row the second chroma is
  // 228 - 128 = 100, so red is 100 + 140.2, green 100 - 71.4 and blue 100, truncated to 240, 28
  // and 100.
  const std::vector<tConversionCase> cases = {
      {"white RGB is no ink", kColorSpaceRGB, kColorSpaceCMYK, 0xFFFFFF, {255, 255, 255}, {0, 0, 0, 0}},
      {"black RGB is full black", kColorSpaceRGB, kColorSpaceCMYK, 0xFFFFFF, {0, 0, 0}, {0, 0, 0, 255}},
      {"half red over white", kColorSpaceRGBAlpha, kColorSpaceRGB, 0xFFFFFF, {255, 0, 0, 128}, {255, 127, 127}},
      {"transparent gray shows the background's gray",
       kColorSpaceGrayAlpha,
       kColorSpaceGray,
       0x336699,
       {10, 0},
       {grayOf(0x33, 0x66, 0x99)}},
      {"opaque gray ink becomes luminance", kColorSpaceGrayAlpha, kColorSpaceGray, 0, {40, 255}, {215}},
      {"set line-art bits are white gray", kColorSpaceLineArt, kColorSpaceGray, 0, {0xA0}, {255, 0, 255, 0}},
      {"clear line-art bits are black ink", kColorSpaceLineArt, kColorSpaceCMYK, 0, {0x80}, {0, 0, 0, 0, 0, 0, 0, 255}},
      {"line art to RGB", kColorSpaceLineArt, kColorSpaceRGB, 0, {0x40}, {0, 0, 0, 255, 255, 255}},
      {"gray to CMYK is black ink of its complement", kColorSpaceGray, kColorSpaceCMYK, 0, {200}, {0, 0, 0, 55}},
      {"gray to RGB", kColorSpaceGray, kColorSpaceRGB, 0, {77}, {77, 77, 77}},
      {"RGB to CMY complements", kColorSpaceRGB, 11, 0, {1, 2, 3}, {254, 253, 252}},
      {"RGB to CMYK with black",
       kColorSpaceRGB,
       kColorSpaceCMYK,
       0,
       {255, 128, 0},
       // c' 0, m' 127/255, y' 1, K 0: C 0, M 127/255 x 255 + 0.5, Y 255.
       {0, 127, 255, 0}},
      {"GRAY+alpha to RGB over the gray of the background",
       kColorSpaceGrayAlpha,
       kColorSpaceRGB,
       0xFFFFFF,
       {255, 0},
       {255, 255, 255}},
      {"GRAY+alpha to CMYK", kColorSpaceGrayAlpha, kColorSpaceCMYK, 0, {255, 255}, {0, 0, 0, 255}},
      // Black is full ink, white and -1 no ink, seen through an alpha of 0.
      {"black background is full ink", kColorSpaceCMYKAlpha, kColorSpaceCMYK, 0, {1, 2, 3, 4, 0}, {255, 255, 255, 255}},
      {"white background is no ink", kColorSpaceCMYKAlpha, kColorSpaceCMYK, 0xFFFFFF, {1, 2, 3, 4, 0}, {0, 0, 0, 0}},
      {"background -1 is no ink", kColorSpaceCMYKAlpha, kColorSpaceCMYK, 0xFFFFFFFF, {1, 2, 3, 4, 0}, {0, 0, 0, 0}},
      {"red background is its ink", kColorSpaceCMYKAlpha, kColorSpaceCMYK, 0xFF0000, {1, 2, 3, 4, 0}, {0, 255, 255, 0}},
      {"opaque CMYK keeps its ink", kColorSpaceCMYKAlpha, kColorSpaceCMYK, 0, {1, 2, 3, 4, 255}, {1, 2, 3, 4}},
      {"RGB+alpha to GRAY+alpha keeps the alpha", kColorSpaceRGBAlpha, kColorSpaceGrayAlpha, 0, {0, 0, 0, 9}, {255, 9}},
      {"YCC to RGB", 4, kColorSpaceRGB, 0, {100, 128, 228}, {240, 28, 100}},
  };
  for (const tConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The length of the expected bytes sets the output size, and with it how many bits of a
    // line-art byte are converted: 4 gray bytes for 0xA0, but 2 CMYK pixels for 0x80.
    EXPECT_EQ(c.expected, converted(c.source, c.target, c.background, c.in, c.expected.size()));
  }
}

TEST(ColorConvert, GoesThroughTheImagingBaseForCMYKAndLAB) {
  const u8 ink[4] = {10, 80, 200, 30};
  u8 rgb[3];
  // The expected colour is taken from the imaging base itself, so the test holds the converter to
  // the same result without fixing the colour values here.
  colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(ink), reinterpret_cast<char*>(rgb));
  EXPECT_EQ(std::vector<u8>(rgb, rgb + 3), converted(kColorSpaceCMYK, kColorSpaceRGB, 0, {10, 80, 200, 30}, 3));
  EXPECT_NEAR(grayOf(rgb[0], rgb[1], rgb[2]), converted(kColorSpaceCMYK, kColorSpaceGray, 0, {10, 80, 200, 30}, 1)[0],
              1)
      << "within the table's rounding";
  // Half transparent over white.
  std::vector<u8> over(3);
  // The ink is turned to RGB first and blended there; the weights 128 and 127 add up to 255.
  for (int c = 0; c < 3; ++c) over[c] = u8((rgb[c] * 128 + 255 * 127) / 255);
  EXPECT_EQ(over, converted(kColorSpaceCMYKAlpha, kColorSpaceRGB, 0xFFFFFF, {10, 80, 200, 30, 128}, 3));

  const u8 lab[3] = {150, 100, 170};
  colorConvertPixelToRGB(kupmModelLab, reinterpret_cast<const char*>(lab), reinterpret_cast<char*>(rgb));
  EXPECT_EQ(std::vector<u8>(rgb, rgb + 3), converted(kColorSpaceLAB, kColorSpaceRGB, 0, {150, 100, 170}, 3));
  // The colour is converted as without alpha, and the alpha byte 77 passes through unchanged.
  EXPECT_EQ((std::vector<u8>{rgb[0], rgb[1], rgb[2], 77}),
            converted(kColorSpaceLABAlpha, kColorSpaceRGBAlpha, 0, {150, 100, 170, 77}, 4));
}

TEST(ColorConvert, TableAndFormulasAgreeWithinOne) {
  // The steps 15, 17 and 51 all divide 255, so both ends of each channel are included: 18 x 16 x 6
  // = 1728 colours.
  for (unsigned r = 0; r < 256; r += 15) {
    for (unsigned g = 0; g < 256; g += 17) {
      for (unsigned b = 0; b < 256; b += 51) {
        SCOPED_TRACE(testing::Message() << r << ", " << g << ", " << b);
        const std::vector<u8> gray = converted(kColorSpaceRGB, kColorSpaceGray, 0, {u8(r), u8(g), u8(b)}, 1);
        EXPECT_NEAR(int(grayOf(r, g, b)), int(gray[0]), 1);
        const std::vector<u8> ycc = converted(kColorSpaceRGB, 4, 0, {u8(r), u8(g), u8(b)}, 3);
        // The casts to int keep negative sums negative; unsigned arithmetic would wrap. Pure red
        // gives -430185 / 10000 = -43, so cb is 85. For grays the weights cancel and both chroma
        // values are 128.
        const int cb = (5000 * int(b) - 1687 * int(r) - 3313 * int(g)) / 10000 + 128;
        const int cr = (5000 * int(r) - 4187 * int(g) - 813 * int(b)) / 10000 + 128;
        EXPECT_NEAR(int(grayOf(r, g, b)), int(ycc[0]), 1);
        EXPECT_NEAR(cb, int(ycc[1]), 1);
        EXPECT_NEAR(cr, int(ycc[2]), 1);
      }
    }
  }
}

// YIQ and YUV: chroma stored as signed bytes, and RGB back as the low 8
// bits of the truncated sums.
TEST(ColorConvert, YIQAndYUVRoundTripsKeepTheLowBits) {
  // forward has one row for each chroma value, with the weights of r, g and b; back has one row
  // for each of r, g and b, with the weights of the two chroma values.
  struct tLumaChroma {
    tICCColorSpace space;
    double forward[2][3];
    double back[3][2];
  };
  const tLumaChroma spaces[] = {
      {13, {{0.596, -0.274, -0.322}, {0.212, -0.523, 0.311}}, {{0.956, 0.621}, {-0.272, -0.647}, {-1.105, 1.702}}},
      {12, {{-0.147, -0.289, 0.436}, {0.615, -0.515, -0.1}}, {{0, 1.14}, {-0.396, -0.581}, {2.029, 0}}},
  };
  const u8 pixels[][3] = {{200, 30, 90}, {255, 0, 0}, {0, 0, 255}, {12, 250, 140}};
  for (const tLumaChroma& s : spaces) {
    for (const auto& pixel : pixels) {
      SCOPED_TRACE(testing::Message() << "space " << s.space << " pixel " << int(pixel[0]));
      const double r = pixel[0], g = pixel[1], b = pixel[2];
      const u8 y = u8(int(0.299 * r + 0.587 * g + 0.114 * b));
      // Chroma beyond 127 wraps: red 255 in space 13 gives 0.596 x 255 = 151.98, cut to 151 and
      // kept as -105.
      const int8_t p = int8_t(int(s.forward[0][0] * r + s.forward[0][1] * g + s.forward[0][2] * b));
      const int8_t q = int8_t(int(s.forward[1][0] * r + s.forward[1][1] * g + s.forward[1][2] * b));
      const std::vector<u8> coded = converted(kColorSpaceRGB, s.space, 0, {pixel[0], pixel[1], pixel[2]}, 3);
      // Must hold before going on, because coded is the input of the way back.
      ASSERT_EQ((std::vector<u8>{y, u8(p), u8(q)}), coded);
      std::vector<u8> back(3);
      // Uses the wrapped chroma, so the original pixel need not return: red 255 in space 13 comes
      // back as 76 - 100.38 + 33.53 = 9.15, stored as 9. The step through int makes u8 keep the
      // low 8 bits of sums outside 0 to 255.
      for (int c = 0; c < 3; ++c) back[c] = u8(int(y + s.back[c][0] * p + s.back[c][1] * q));
      EXPECT_EQ(back, converted(s.space, kColorSpaceRGB, 0, coded, 3));
    }
  }
}

TEST(ColorConvert, RefusesPairsOutsideItsTable) {
  const tICCColorSpace refused[][2] = {
      {kColorSpaceGray, kColorSpaceLAB},    {kColorSpaceLAB, kColorSpaceGray},
      {kColorSpaceCMYK, kColorSpaceLAB},    {kColorSpaceGrayAlpha, kColorSpaceRGBAlpha},
      {kColorSpaceRGB, kColorSpaceLineArt}, {3, kColorSpaceRGB}};
  CColorConvert converter;
  for (const auto& pair : refused) {
    EXPECT_EQ(0, converter.initConvert(pair[0], pair[1], 0)) << pair[0] << " to " << pair[1];
    u8 row[8] = {};
    // A refused pair leaves nothing to convert with, so convert must fail as well.
    EXPECT_EQ(0, converter.convert(row, 4, row, 4));
  }
  // A pair of equal spaces is accepted, which gives exitConvert a selection to clear.
  EXPECT_EQ(1, converter.initConvert(kColorSpaceRGB, kColorSpaceRGB, 0));
  converter.exitConvert();
  u8 row[4] = {};
  EXPECT_EQ(0, converter.convert(row, 4, row, 4)) << "nothing selected after exitConvert";
}

TEST(ColorConvert, RGBAlphaToGrayAndCMYKOnlyInPlace) {
  for (tICCColorSpace target : {kColorSpaceGray, kColorSpaceCMYK}) {
    CColorConvert converter;
    ASSERT_EQ(1, converter.initConvert(kColorSpaceRGBAlpha, target, 0xFFFFFF));
    u8 source[4] = {0, 0, 0, 255}, destination[4] = {};
    // The same sizes and pixel are refused with a separate destination and accepted below with the
    // source as destination, so the memory alone decides.
    EXPECT_EQ(0, converter.convert(source, 4, destination, 4)) << target;
    EXPECT_EQ(1, converter.convert(source, 4, source, 4)) << target;
    // The expected value for opaque black is 0 in the single gray byte and 255 in K, the fourth
    // CMYK byte.
    EXPECT_EQ(target == kColorSpaceGray ? 0 : 255, source[target == kColorSpaceGray ? 0 : 3]);
  }
}

}  // namespace
