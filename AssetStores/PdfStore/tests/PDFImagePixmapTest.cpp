// The image pixmap over documents the tests lay out with known samples
// (every accepted layout, /Decode arrays, palettes of each kind, soft
// masks with and without /Matte, colour-key and stencil masks, damaged
// records) and over img2pdf's pages of JPEG and JPEG 2000 pictures; ICC
// profiles are made here with Little CMS, and the expected colours come
// from the same engine, built apart. pdfimages gives a second opinion on
// plain RGB and gray images.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandOutput.h"
#include "IccTestProfiles.h"
#include "PDFFilters.h"
#include "PdfPixmapFixture.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "upmColorConversion.h"

namespace {

// Takes int values so that bytes above 127 can be written without narrowing errors; zero bytes are
// kept as well.
std::string bytesOf(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out += char(value);
  return out;
}

// Serves two ends: palettes are written as PDF hex strings with it, and pixels are compared
// through it so that a failure prints readable bytes. 0xA5 becomes "A5".
std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char byte : bytes) out += {digits[byte >> 4], digits[byte & 15]};
  return out;
}

// The base library's conversion of one CMYK or Lab pixel.
std::string fixedToRGB(int model, const std::string& pixel) {
  // The pixel must hold one stored byte for each channel, four for CMYK and three for Lab. The
  // expected colours thus follow the library's own formula instead of repeating it in the tests.
  char rgb[3] = {};
  colorConvertPixelToRGB(model, pixel.data(), rgb);
  return std::string(rgb, 3);
}

// No /Range is given, so the PDF default of -100 to 100 applies to a and b.
const std::string kLab = "[/Lab << /WhitePoint [0.9505 1 1.089] >>]";

// In the documents built from these, the first object gets number 4 and the next ones 5, 6 and so
// on. That is why a mask listed second is referred to as 5 0 R.
std::string image(const std::string& size, const std::string& rest, const std::string& samples) {
  return imageObject(size + " " + rest, samples);
}

// ---- The layouts, one table

struct tLayoutCase {
  // A row with made false says that getting the pixmap must fail; its depth and pixels keep their
  // defaults and are not compared.
  const char* name;
  std::vector<std::string> objects;
  bool made;
  unsigned depth = 0;
  std::string pixels = "";
};

// Samples are chosen so that a wrong rule gives other bytes. With the 0 to 0.5 array, red 255 must
// become 127 while green and blue stay. The refused 2 x 2 RGB image has 11 bytes where 12 are
// needed, and the Separation image has 2 where its CMYK alternate would take 8.
std::vector<tLayoutCase> layoutCases() {
  // Entry n repeats the byte 0x11 * n, so an output byte names its entry. With 2 bits a sample,
  // 0x1B 0x40 splits into 00 01 10 11 01 and gives entries 0, 1, 2, 3, 1. Sample 9 lies past hival
  // 3 and is clamped to it.
  const std::string rgbPalette = "<000000111111222222333333>";
  const std::string eight = "/BitsPerComponent 8 ";
  // Two alpha values, one partial and one opaque. Gray used as alpha is delivered as stored, not
  // inverted like gray ink: 0x80 stays 0x80 in the 32-bit and 16-bit rows.
  const std::string mask2 = image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceGray", bytesOf({0x80, 0xFF}));
  std::string palette8;
  // Entry i starts at offset 3 * i and no two entries share a byte. In the 3-bit row, 0xAB 0x80
  // reads 101 010 111, so entries 5, 2 and 7 are expected at offsets 15, 6 and 21; the middle of
  // the byte edge falls inside none of the codes by luck, since 111 takes two bits from the first
  // byte. In the 4-bit row, 0x71 0x20 gives 7, 1, 2.
  for (int i = 0; i < 8; ++i) palette8 += bytesOf({i * 16, i * 16 + 1, i * 16 + 2});
  // Two entries of four bytes: no ink at all, then full magenta. The image's samples are 1, 0, so
  // the expected pixels take the second entry first.
  const std::string cmykPalette = bytesOf({0, 0, 0, 0, 255, 0, 0, 0});
  // In the 12-pixel row, 0xA5 0xF0 inverts to 0x5A 0x0F, and clearing the 4 padding bits leaves
  // 0x5A 0x00; 0x0F 0x30 becomes 0xF0 0xC0 in the same way. A gray palette is inverted after the
  // lookup: index 1 finds 0x55 = 85 and delivers 170. A two-entry palette under hival 3 sends
  // index 3 to entry 1.
  return {
      {"8-bit gray: ink is 255 minus the sample",
       {image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceGray", bytesOf({0, 255}))},
       true,
       8,
       bytesOf({255, 0})},
      {"1-bit gray: the bits inverted, the padding 0",
       {image("/Width 12 /Height 2", "/BitsPerComponent 1 /ColorSpace /DeviceGray", bytesOf({0xA5, 0xF0, 0x0F, 0x30}))},
       true,
       1,
       bytesOf({0x5A, 0x00, 0xF0, 0xC0})},
      {"1-bit gray with /Decode [1 0]: as stored",
       {image("/Width 8 /Height 1", "/BitsPerComponent 1 /ColorSpace /DeviceGray /Decode [1 0]", bytesOf({0xA5}))},
       true,
       1,
       bytesOf({0xA5})},
      {"8-bit gray with /Decode [1 0]: 0 and 255 as stored",
       {image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceGray /Decode [1 0]", bytesOf({0, 255}))},
       true,
       8,
       bytesOf({0, 255})},
      {"RGB with /Decode [0 0.5 0 1 0 1]: red halved, the rest kept",
       {image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceRGB /Decode [0 0.5 0 1 0 1]",
              bytesOf({255, 16, 32, 0, 200, 250}))},
       true,
       24,
       bytesOf({127, 16, 32, 0, 200, 250})},
      {"Indexed, hival 3: sample 9 takes entry 3",
       {image("/Width 2 /Height 1", eight + "/ColorSpace [/Indexed /DeviceRGB 3 " + rgbPalette + "]",
              bytesOf({9, 1}))},
       true,
       24,
       bytesOf({0x33, 0x33, 0x33, 0x11, 0x11, 0x11})},
      {"RGB with a soft mask: R, G, B, alpha",
       {image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceRGB /SMask 5 0 R", bytesOf({10, 20, 30, 40, 50, 60})),
        mask2},
       true,
       32,
       bytesOf({10, 20, 30, 0x80, 40, 50, 60, 0xFF})},
      {"RGB with a soft mask that has /Matte: no alpha",
       {image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceRGB /SMask 5 0 R", bytesOf({10, 20, 30, 40, 50, 60})),
        image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceGray /Matte [0 0 0]", bytesOf({0x80, 0xFF}))},
       true,
       24,
       bytesOf({10, 20, 30, 40, 50, 60})},
      {"1-bit gray with a soft mask: depth 1",
       {image("/Width 8 /Height 1", "/BitsPerComponent 1 /ColorSpace /DeviceGray /SMask 5 0 R", bytesOf({0x0F})),
        image("/Width 8 /Height 1", eight + "/ColorSpace /DeviceGray", std::string(8, '\x40'))},
       true,
       1,
       bytesOf({0xF0})},
      {"16-bit gray: none", {image("/Width 1 /Height 1", "/BitsPerComponent 16 /ColorSpace /DeviceGray", "ab")}, false},
      {"4-bit RGB without palette: none",
       {image("/Width 2 /Height 1", "/BitsPerComponent 4 /ColorSpace /DeviceRGB", "abc")},
       false},
      {"1-bit RGB without palette: none",
       {image("/Width 8 /Height 1", "/BitsPerComponent 1 /ColorSpace /DeviceRGB", "abc")},
       false},
      {"a stencil mask: none", {image("/Width 8 /Height 1", "/ImageMask true", bytesOf({0xFF}))}, false},
      {"a colour-key /Mask: every pixel, opaque",
       {image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceRGB /Mask [0 10 0 10 0 10]",
              bytesOf({5, 5, 5, 200, 100, 50}))},
       true,
       24,
       bytesOf({5, 5, 5, 200, 100, 50})},
      {"Indexed over DeviceCMYK: the base library's conversion",
       {image("/Width 2 /Height 1", eight + "/ColorSpace [/Indexed /DeviceCMYK 1 <" + hexOf(cmykPalette) + ">]",
              bytesOf({1, 0}))},
       true,
       24,
       fixedToRGB(kupmModelCMYK, cmykPalette.substr(4)) + fixedToRGB(kupmModelCMYK, cmykPalette.substr(0, 4))},
      {"Separation with a CMYK alternate: one byte a pixel is too few, none",
       {image("/Width 2 /Height 1",
              eight + "/ColorSpace [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                      "/C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>]",
              bytesOf({0, 255}))},
       false},
      {"Indexed over DeviceGray: ink of the palette entry",
       {image("/Width 4 /Height 1", eight + "/ColorSpace [/Indexed /DeviceGray 3 <0055AAFF>]", bytesOf({0, 1, 2, 3}))},
       true,
       8,
       bytesOf({255, 170, 85, 0})},
      {"Indexed over DeviceGray with a soft mask: ink, alpha",
       {image("/Width 2 /Height 1", eight + "/ColorSpace [/Indexed /DeviceGray 3 <0055AAFF>] /SMask 5 0 R",
              bytesOf({3, 1})),
        mask2},
       true,
       16,
       bytesOf({0, 0x80, 170, 0xFF})},
      {"a palette shorter than hival + 1: higher indices take its last entry",
       {image("/Width 2 /Height 1", eight + "/ColorSpace [/Indexed /DeviceRGB 3 <102030405060>]", bytesOf({3, 0}))},
       true,
       24,
       bytesOf({0x40, 0x50, 0x60, 0x10, 0x20, 0x30})},
      {"a palette without one whole entry: none",
       {image("/Width 2 /Height 1", eight + "/ColorSpace [/Indexed /DeviceRGB 1 <1020>]", bytesOf({0, 1}))},
       false},
      {"samples shorter than the rows: none",
       {image("/Width 2 /Height 2", eight + "/ColorSpace /DeviceRGB", bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))},
       false},
      {"a soft mask shorter than the image is dropped",
       {image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceRGB /SMask 5 0 R", bytesOf({10, 20, 30, 40, 50, 60})),
        image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceGray", bytesOf({0x80}))},
       true,
       24,
       bytesOf({10, 20, 30, 40, 50, 60})},
      {"a soft mask of another size is not kept",
       {image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceRGB /SMask 5 0 R", bytesOf({10, 20, 30, 40, 50, 60})),
        image("/Width 1 /Height 2", eight + "/ColorSpace /DeviceGray", bytesOf({0x80, 0x80}))},
       true,
       24,
       bytesOf({10, 20, 30, 40, 50, 60})},
      {"an image without columns: none", {image("/Width 0 /Height 1", eight + "/ColorSpace /DeviceGray", "")}, false},
      {"CMYK without profile: the base library's conversion",
       {image("/Width 2 /Height 1", eight + "/ColorSpace /DeviceCMYK", bytesOf({0, 0, 0, 0, 10, 200, 30, 40}))},
       true,
       24,
       fixedToRGB(kupmModelCMYK, bytesOf({0, 0, 0, 0})) + fixedToRGB(kupmModelCMYK, bytesOf({10, 200, 30, 40}))},
      {"Lab without profile: the base library's conversion of the stored bytes",
       {image("/Width 1 /Height 1", eight + "/ColorSpace " + kLab, bytesOf({255, 128, 128}))},
       true,
       24,
       fixedToRGB(kupmModelLab, bytesOf({255, 128, 128}))},
      {"Indexed over Lab",
       {image("/Width 1 /Height 1", eight + "/ColorSpace [/Indexed " + kLab + " 0 <FF8040>]", bytesOf({0}))},
       true,
       24,
       fixedToRGB(kupmModelLab, bytesOf({255, 128, 64}))},
      {"Indexed, 1 bit",
       {image("/Width 10 /Height 1", "/BitsPerComponent 1 /ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>]",
              bytesOf({0x80, 0x40}))},
       true,
       24,
       bytesOf({255, 255, 255}) + std::string(24, '\0') + bytesOf({255, 255, 255})},
      {"Indexed, 2 bits",
       {image("/Width 5 /Height 1", "/BitsPerComponent 2 /ColorSpace [/Indexed /DeviceRGB 3 " + rgbPalette + "]",
              bytesOf({0x1B, 0x40}))},
       true,
       24,
       bytesOf({0, 0, 0, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x33, 0x33, 0x33, 0x11, 0x11, 0x11})},
      {"Indexed, 3 bits across byte edges",
       {image("/Width 3 /Height 1", "/BitsPerComponent 3 /ColorSpace [/Indexed /DeviceRGB 7 <" + hexOf(palette8) + ">]",
              bytesOf({0xAB, 0x80}))},
       true,
       24,
       palette8.substr(15, 3) + palette8.substr(6, 3) + palette8.substr(21, 3)},
      {"Indexed, 0 bits and no samples: every pixel takes entry 0",
       {image("/Width 2 /Height 2", "/BitsPerComponent 0 /ColorSpace [/Indexed /DeviceRGB 3 " + rgbPalette + "]", "")},
       true,
       24,
       std::string(12, '\0')},
      {"Indexed, 0 bits with samples: entry 0 still",
       {image("/Width 2 /Height 1", "/BitsPerComponent 0 /ColorSpace [/Indexed /DeviceRGB 3 <111111222222>]", "xy")},
       true,
       24,
       std::string(6, '\x11')},
      {"Indexed, 4 bits",
       {image("/Width 3 /Height 1", "/BitsPerComponent 4 /ColorSpace [/Indexed /DeviceRGB 7 <" + hexOf(palette8) + ">]",
              bytesOf({0x71, 0x20}))},
       true,
       24,
       palette8.substr(21, 3) + palette8.substr(3, 3) + palette8.substr(6, 3)},
  };
}

class PixmapLayouts : public testing::TestWithParam<tLayoutCase> {};

TEST_P(PixmapLayouts, DeliverTheirPixels) {
  const tLayoutCase& row = GetParam();
  const tWholePixmap whole = pixmapOfDocument(imageDocument(row.objects));
  // Stops on a mismatch, so that the comparisons below only ever see a pixmap that was expected
  // and made.
  ASSERT_EQ(row.made, whole.made);
  if (!row.made) return;
  EXPECT_EQ(row.depth, whole.depth);
  EXPECT_EQ(hexOf(row.pixels), hexOf(whole.pixels));
}

INSTANTIATE_TEST_SUITE_P(Table, PixmapLayouts, testing::ValuesIn(layoutCases()),
                         [](const testing::TestParamInfo<tLayoutCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and the rows' own names have spaces. The number is the
                           // zero-based place in the table: Row5 is the sixth entry.
                           return "Row" + std::to_string(info.index);
                         });

TEST(PixmapDecode, IntermediateGraysUnderAnInvertingArrayComeOutAtMostOneHigher) {
  // Every sample value once, in order, so a pixel's position is also its stored value.
  std::string samples;
  for (int s = 0; s < 256; ++s) samples += char(s);
  const tWholePixmap whole = pixmapOfDocument(
      imageDocument({image("/Width 256 /Height 1", "/BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0]",
                           samples)}));
  ASSERT_TRUE(whole.made);
  for (int s = 0; s < 256; ++s) {
    // The inverting array and the change to ink cancel out except for rounding. Sample 100 decodes
    // to about 154.99: rounded to 155 it gives ink 100, cut to 154 it gives 101. For sample 255 a
    // byte cannot hold the higher value, so 255 must be exact.
    const int delivered = u8(whole.pixels[s]);
    EXPECT_TRUE(delivered == s || delivered == s + 1) << s << " gave " << delivered;
  }
}

TEST(PixmapColor, NeutralLabComesOutNearWhite) {
  // a and b are stored offset by 128; taken as signed they would give a
  // strong green-blue instead.
  const tWholePixmap whole = pixmapOfDocument(
      imageDocument({image("/Width 1 /Height 1", "/BitsPerComponent 8 /ColorSpace " + kLab, bytesOf({255, 128, 128}))}));
  ASSERT_TRUE(whole.made);
  // The stored bytes mean L = 100 with a and b at zero, which is white. The bound leaves 20 levels
  // for the conversion's rounding and white point.
  for (char channel : whole.pixels) EXPECT_GE(u8(channel), 235);
}

// ---- ICC profiles made with Little CMS

std::string grayProfile() {
  // The profile stores its own copy of the curve, so the curve can be freed before the profile is
  // saved.
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  return savedProfile(profile);
}

// `samples` through `profile` to sRGB with `intent`, by a transform of
// this test's own.
std::string transformed(const std::string& profile, cmsUInt32Number format, cmsUInt32Number intent,
                        const std::string& samples, unsigned pixels) {
  // The samples must hold `pixels` pixels in `format`; the result has three bytes for each. If no
  // transform can be built, the result is a text, so that a comparison with real pixels fails
  // instead of matching a zeroed buffer.
  cmsHPROFILE input = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform = cmsCreateTransform(input, format, sRGB, TYPE_RGB_8, intent, 0);
  std::string out(pixels * 3, '\0');
  if (transform) cmsDoTransform(transform, samples.data(), out.data(), pixels);
  if (transform) cmsDeleteTransform(transform);
  cmsCloseProfile(sRGB);
  cmsCloseProfile(input);
  return transform ? out : "no transform";
}

std::string iccDocument(const std::string& dict, const std::string& samples, const std::string& profile,
                        int components) {
  // The image becomes object 4 and the profile stream object 5, which the colour space refers to.
  // /N is given apart from the profile, so a test can pair a profile with a component count that
  // does not fit it.
  return imageDocument({imageObject(dict + " /ColorSpace [/ICCBased 5 0 R]", samples),
                        PdfFileWriter::stream("/N " + std::to_string(components), profile)});
}

std::string randomBytes(size_t count, unsigned seed) {
  // The C++ standard fixes this generator's sequence, so a seed gives the same bytes on every
  // platform. Tests rely on that when they call this again with the same arguments to get the
  // expected pixels.
  std::mt19937 generator(seed);
  std::string out(count, '\0');
  for (char& byte : out) byte = char(generator() & 0xFF);
  return out;
}

// The dictionary entry as written into the image, and the Little CMS intent that it must lead to.
struct tIntentCase {
  const char* intentEntry;
  cmsUInt32Number intent;
};

class PixmapICCIntents : public testing::TestWithParam<tIntentCase> {};

TEST_P(PixmapICCIntents, CMYKGoesThroughTheProfileWithTheIntent) {
  // 6 x 4 pixels of four inks, 96 bytes.
  const std::string profile = cmykTestProfile(), samples = randomBytes(6 * 4 * 4, 7);
  const tWholePixmap whole = pixmapOfDocument(iccDocument(
      std::string("/Width 6 /Height 4 /BitsPerComponent 8 ") + GetParam().intentEntry, samples, profile, 4));
  ASSERT_TRUE(whole.made);
  EXPECT_EQ(24u, whole.depth);
  // The 24 pixels are converted in one call here, with the same engine and intent but without any
  // of the pixmap's code.
  EXPECT_EQ(hexOf(transformed(profile, TYPE_CMYK_8, GetParam().intent, samples, 24)), hexOf(whole.pixels));
}

// A missing /Intent and an unknown name both have to fall back to relative colorimetric. The
// expected column is written out, so a changed default shows here.
INSTANTIATE_TEST_SUITE_P(Table, PixmapICCIntents,
                         testing::Values(tIntentCase{"/Intent /Saturation", INTENT_SATURATION},
                                         tIntentCase{"", INTENT_RELATIVE_COLORIMETRIC},
                                         tIntentCase{"/Intent /RelativeColorimetric", INTENT_RELATIVE_COLORIMETRIC},
                                         tIntentCase{"/Intent /Perceptual", INTENT_PERCEPTUAL},
                                         tIntentCase{"/Intent /AbsoluteColorimetric", INTENT_ABSOLUTE_COLORIMETRIC},
                                         tIntentCase{"/Intent /Unknown", INTENT_RELATIVE_COLORIMETRIC}));

TEST(PixmapICC, TheProfilesIntentsDifferSoTheIntentTableMeansSomething) {
  // The same 96 samples as in the intent tests above. If two intents gave equal bytes for them, a
  // pixmap that ignored /Intent would go unnoticed.
  const std::string profile = cmykTestProfile(), samples = randomBytes(24 * 4, 7);
  EXPECT_NE(transformed(profile, TYPE_CMYK_8, INTENT_SATURATION, samples, 24),
            transformed(profile, TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC, samples, 24));
  EXPECT_NE(transformed(profile, TYPE_CMYK_8, INTENT_PERCEPTUAL, samples, 24),
            transformed(profile, TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC, samples, 24));
}

TEST(PixmapICC, RGBGoesThroughItsProfile) {
  // A profile far from sRGB, so that a skipped transform shows.
  cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
  // One linear curve serves all three channels, so it is freed once, after the profile has taken
  // its copies.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const std::string profile = savedProfile(cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves));
  cmsFreeToneCurve(curve);
  const std::string samples = randomBytes(5 * 3 * 3, 11);
  const tWholePixmap whole = pixmapOfDocument(iccDocument("/Width 5 /Height 3 /BitsPerComponent 8", samples, profile, 3));
  ASSERT_TRUE(whole.made);
  const std::string expected = transformed(profile, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, samples, 15);
  EXPECT_EQ(hexOf(expected), hexOf(whole.pixels));
  // Guards against both sides being unconverted: the transform must really have changed the
  // samples.
  EXPECT_NE(samples, whole.pixels);
}

TEST(PixmapICC, GrayGetsNoTransformAndABrokenProfileNone) {
  const std::string samples = bytesOf({0, 64, 200, 255});
  // Each is 255 minus the sample, as without a profile: 64 gives 191 and 200 gives 55. A pass
  // through the profile's gamma of 2.2 would give other middle values.
  const std::string ink = bytesOf({255, 191, 55, 0});
  EXPECT_EQ(ink, pixmapOfDocument(iccDocument("/Width 4 /Height 1 /BitsPerComponent 8", samples, grayProfile(), 1)).pixels);
  // A profile that does not open: the fixed conversion.
  const std::string cmyk = bytesOf({10, 200, 30, 40});
  // The fallback is the same conversion that plain DeviceCMYK gets, so a damaged profile costs
  // colour accuracy but not the image.
  EXPECT_EQ(fixedToRGB(kupmModelCMYK, cmyk),
            pixmapOfDocument(iccDocument("/Width 1 /Height 1 /BitsPerComponent 8", cmyk, "not a profile", 4)).pixels);
  // A gray profile on an RGB image cannot be built into a transform.
  const std::string rgb = bytesOf({10, 200, 30});
  // /N says 3, so the samples are read as RGB; with no transform to apply they come out unchanged.
  EXPECT_EQ(rgb, pixmapOfDocument(iccDocument("/Width 1 /Height 1 /BitsPerComponent 8", rgb, grayProfile(), 3)).pixels);
}

// ---- Rectangles

// Larger images of every accepted layout, their samples random.
std::vector<std::pair<std::string, std::string>> rectangleFixtures() {
  // A width of 13 is no multiple of 8, so packed rows end in padding and rectangles can start and
  // stop inside a byte.
  const std::string size = "/Width 13 /Height 9 ";
  const std::string eight = size + "/BitsPerComponent 8 ";
  // Every masked fixture lists this as its second object, which makes it object 5.
  const std::string mask = imageObject(eight + "/ColorSpace /DeviceGray", randomBytes(13 * 9, 99));
  std::string palette;
  // Sixteen different entries; the last is 225, 30, 105.
  for (int i = 0; i < 16; ++i) palette += bytesOf({i * 15, 255 - i * 15, i * 7});
  // The sample count rounds each row up to a byte before multiplying by the rows: at 3 bits, (39 +
  // 7) / 8 = 5 bytes, times 9 is 45. With 8 bits, random samples above 15 also exercise the
  // clamping to the last entry.
  const auto indexed = [&](int bits, const std::string& extra = "") {
    return imageObject(size + "/BitsPerComponent " + std::to_string(bits) + " /ColorSpace [/Indexed /DeviceRGB 15 <" +
                           hexOf(palette) + ">] " + extra,
                       randomBytes((13 * bits + 7) / 8 * 9, unsigned(bits)));
  };
  return {
      {"gray", imageDocument({imageObject(eight + "/ColorSpace /DeviceGray", randomBytes(13 * 9, 1))})},
      {"gray with mask",
       imageDocument({imageObject(eight + "/ColorSpace /DeviceGray /SMask 5 0 R", randomBytes(13 * 9, 1)), mask})},
      {"1-bit gray", imageDocument({imageObject(size + "/BitsPerComponent 1 /ColorSpace /DeviceGray",
                                                randomBytes(2 * 9, 2))})},
      {"1-bit gray decoded", imageDocument({imageObject(size + "/BitsPerComponent 1 /ColorSpace /DeviceGray "
                                                               "/Decode [1 0]",
                                                        randomBytes(2 * 9, 2))})},
      {"RGB", imageDocument({imageObject(eight + "/ColorSpace /DeviceRGB", randomBytes(13 * 9 * 3, 3))})},
      {"RGB with mask",
       imageDocument({imageObject(eight + "/ColorSpace /DeviceRGB /SMask 5 0 R", randomBytes(13 * 9 * 3, 3)), mask})},
      {"CMYK", imageDocument({imageObject(eight + "/ColorSpace /DeviceCMYK", randomBytes(13 * 9 * 4, 4))})},
      {"Lab", imageDocument({imageObject(eight + "/ColorSpace " + kLab, randomBytes(13 * 9 * 3, 5))})},
      {"indexed 1", imageDocument({indexed(1)})},
      {"indexed 2", imageDocument({indexed(2)})},
      {"indexed 3", imageDocument({indexed(3)})},
      {"indexed 4 with mask", imageDocument({indexed(4, "/SMask 5 0 R"), mask})},
      {"indexed 8", imageDocument({indexed(8)})},
      {"ICC CMYK with mask",
       imageDocument({imageObject(eight + "/ColorSpace [/ICCBased 6 0 R] /SMask 5 0 R", randomBytes(13 * 9 * 4, 6)),
                      mask, PdfFileWriter::stream("/N 4", cmykTestProfile())})},
  };
}

// 50 random rectangles of the pixmap of object 4 of `document`, each
// against the same part of the whole picture.
void expectRectanglesArePartsOfTheWhole(const std::string& document, std::mt19937& generator) {
  // The whole picture is fetched once and each rectangle is cut from it by partOf, so this checks
  // that partial reads agree with a full one, not that the colours are right.
  ReaderOfBytes reader(document);
  ASSERT_TRUE(reader.opened());
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, reader->getPixmap(pdfMakeObjID(4, 0), &pixmap));
  const tWholePixmap whole = wholePixmap(pixmap);
  ASSERT_TRUE(whole.made);
  for (int i = 0; i < 50; ++i) {
    // Both ends are drawn as pixels inside the image and put in order; adding 1 then turns right
    // and bottom into exclusive bounds. Columns 7 and 3 become left 3, right 8. A rectangle so has
    // at least one pixel and at most the whole image.
    unsigned left = generator() % whole.width, right = generator() % whole.width;
    unsigned top = generator() % whole.height, bottom = generator() % whole.height;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    ++right;
    ++bottom;
    const std::string expected = partOf(whole, left, top, right, bottom);
    // Prefilled with a fixed byte, so that pixels the call leaves unwritten are likely to show as
    // a difference.
    std::string got(expected.size(), '\x5C');
    ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(left, top, right, bottom, unsigned(got.size()), got.data()));
    // A fatal failure returns from this function only; the caller goes on with its next document.
    ASSERT_EQ(hexOf(expected), hexOf(got)) << left << "," << top << " to " << right << "," << bottom;
  }
}

TEST(PixmapRectangles, EveryRectangleIsThePartOfTheWholeImage) {
  // One generator runs through all the documents, so a fixture added in the middle changes the
  // rectangles of those after it.
  std::mt19937 generator(2024);
  for (const auto& [name, document] : rectangleFixtures()) {
    SCOPED_TRACE(name);
    expectRectanglesArePartsOfTheWhole(document, generator);
  }
  // The table's small images join in, since rectangles of them often touch an edge or cover a
  // single pixel.
  for (const tLayoutCase& row : layoutCases()) {
    if (!row.made) continue;
    SCOPED_TRACE(row.name);
    expectRectanglesArePartsOfTheWhole(imageDocument(row.objects), generator);
  }
}

TEST(PixmapRectangles, OnesOutsideTheImageOrEmptyOrTooBigForTheBufferWriteNothing) {
  ReaderOfBytes reader(imageDocument({imageObject("/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                                                  randomBytes(36, 1))}));
  ASSERT_TRUE(reader.opened());
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, reader->getPixmap(pdfMakeObjID(4, 0), &pixmap));
  struct tRect {
    unsigned left, top, right, bottom, size;
  };
  // In pairs: right past the width, left at the width; bottom past the height, top at the height;
  // then empty and reversed columns, and empty and reversed rows. The last two are valid
  // rectangles with a buffer one byte short: 4 * 3 * 3 = 36 against 35, and 2 * 3 = 6 against 5.
  const tRect refused[] = {{0, 0, 5, 1, 999}, {4, 0, 5, 1, 999}, {0, 0, 1, 4, 999}, {0, 3, 1, 4, 999},
                           {2, 0, 2, 1, 999}, {3, 0, 2, 1, 999}, {0, 1, 1, 1, 999}, {0, 2, 1, 1, 999},
                           {0, 0, 4, 3, 35},  {1, 1, 3, 2, 5}};
  for (const tRect& rect : refused) {
    // Larger than any size claimed above, and filled with a marker so that a partial write before
    // the refusal is seen.
    std::string buffer(1000, '\xAB');
    EXPECT_EQ(kcomFailure,
              pixmap->getPixelsInRect(rect.left, rect.top, rect.right, rect.bottom, rect.size, buffer.data()))
        << rect.left << "," << rect.top << " to " << rect.right << "," << rect.bottom << " in " << rect.size;
    EXPECT_EQ(std::string(1000, '\xAB'), buffer);
  }
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 1, 1, 3, nullptr));
  // The counterpart of the last refused rectangle: with exactly 6 bytes it is accepted.
  std::string exact(6, '\0');
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(1, 1, 3, 2, 6, exact.data()));
}

// ---- Life

TEST(PixmapLife, APixmapOutlivesItsReaderAndKeepsItsQuality) {
  // Declared outside the block that holds the reader, so that the pixmap is the one that lives
  // longer.
  CInterfacePtr<IPixmap> pixmap;
  {
    ReaderOfBytes reader(imageDocument({image("/Width 2 /Height 1", "/BitsPerComponent 8 /ColorSpace /DeviceGray "
                                                                      "/SMask 5 0 R",
                                              bytesOf({0, 255})),
                                        image("/Width 2 /Height 1", "/BitsPerComponent 8 /ColorSpace /DeviceGray",
                                              bytesOf({7, 9}))}));
    ASSERT_TRUE(reader.opened());
    ASSERT_EQ(kcomSuccess, reader->getPixmap(pdfMakeObjID(4, 0), &pixmap));
  }
  // Read only now, after the reader has gone. Ink and alpha alternate: 0 becomes 255 with alpha 7,
  // and 255 becomes 0 with alpha 9.
  EXPECT_EQ(bytesOf({255, 7, 0, 9}), wholePixmap(pixmap).pixels);
  int quality = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  // The quality starts at 1; a value set later is handed back as it was given.
  EXPECT_EQ(1, quality);
  EXPECT_EQ(kcomSuccess, pixmap->setQuality(77));
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(77, quality);
}

TEST(PixmapLife, AThousandPixmapsGiveTheModuleCountBack) {
  // DllCanUnloadNow answers 1 while any counted object of the module lives.
  ASSERT_EQ(0, DllCanUnloadNow());
  std::vector<CInterfacePtr<IPixmap>> kept(10);
  {
    // Object 4 has a soft mask, object 7 an ICC profile and the same mask;
    // every 50th pixmap is of 7, whose transform takes long to build.
    const std::string masked = "/BitsPerComponent 8 /SMask 6 0 R /ColorSpace ";
    ReaderOfBytes reader(imageDocument(
        {image("/Width 3 /Height 1", masked + "/DeviceRGB", randomBytes(9, 3)),
         PdfFileWriter::stream("/N 4", cmykTestProfile()),
         image("/Width 3 /Height 1", "/BitsPerComponent 8 /ColorSpace /DeviceGray", randomBytes(3, 4)),
         image("/Width 3 /Height 1", masked + "[/ICCBased 5 0 R]", randomBytes(12, 3))}));
    ASSERT_TRUE(reader.opened());
    for (int i = 0; i < 1000; ++i) {
      CInterfacePtr<IPixmap> pixmap;
      // Every 50th turn, 20 in all, takes the ICC image.
      ASSERT_EQ(kcomSuccess, reader->getPixmap(pdfMakeObjID(i % 50 ? 4 : 7, 0), &pixmap));
      unsigned depth = 0, width = 0, height = 0;
      ASSERT_EQ(kcomSuccess, pixmap->getInfo(&depth, &width, &height));
      // Both images deliver RGB with alpha, so one depth fits the two.
      ASSERT_EQ(32u, depth);
      // Multiples of 100 are multiples of 50 too, so the ten kept pixmaps are all of the ICC
      // image. The other pixmaps are released at the end of their turn.
      if (i % 100 == 0) kept[size_t(i / 100)] = pixmap;
    }
  }
  // The reader is gone; the kept pixmaps and their records still count.
  EXPECT_EQ(1, DllCanUnloadNow());
  // Three pixels of four bytes, still readable without the reader.
  for (CInterfacePtr<IPixmap>& pixmap : kept) EXPECT_EQ(size_t(12), wholePixmap(pixmap).pixels.size());
  // The pixmaps must be released before the last count, or the module would still report itself in
  // use.
  kept.clear();
  EXPECT_EQ(0, DllCanUnloadNow());
}

TEST(PixmapLife, EightThreadsReadingOnePixmapGetTheSameBytes) {
  ReaderOfBytes reader(imageDocument(
      {image("/Width 64 /Height 32", "/BitsPerComponent 8 /ColorSpace [/ICCBased 5 0 R] /SMask 6 0 R",
             randomBytes(64 * 32 * 4, 8)),
       PdfFileWriter::stream("/N 4", cmykTestProfile()),
       image("/Width 64 /Height 32", "/BitsPerComponent 8 /ColorSpace /DeviceGray", randomBytes(64 * 32, 9))}));
  ASSERT_TRUE(reader.opened());
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, reader->getPixmap(pdfMakeObjID(4, 0), &pixmap));
  // Fetched before the threads start and then only read, so they can share it without a lock.
  const tWholePixmap whole = wholePixmap(pixmap);
  ASSERT_TRUE(whole.made);
  // One counter for each thread; no two threads write the same element.
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The loop variable is captured by value, since it changes while the thread runs. The rest is
    // captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      std::mt19937 generator{unsigned(t)};
      for (int i = 0; i < 200; ++i) {
        const unsigned left = generator() % 60, top = generator() % 30;
        // The bounds stay inside the image: with left at 59 the width drawn is 1 to 5, so right is
        // at most 64. In the same way bottom is at most 32.
        const unsigned right = left + 1 + generator() % (64 - left), bottom = top + 1 + generator() % (32 - top);
        std::string got(pixmapRowBytes(right - left, 32) * (bottom - top), '\0');
        // Counted instead of asserted, so a thread finishes its 200 reads whatever happens and the
        // main thread reports the result.
        if (pixmap->getPixelsInRect(left, top, right, bottom, unsigned(got.size()), got.data()) != kcomSuccess ||
            got != partOf(whole, left, top, right, bottom))
          ++mismatches[size_t(t)];
      }
    });
  }
  // Joining comes before the counters are read, and it makes the threads' writes visible here.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::vector<int>(8, 0), mismatches);
}

// ---- The reader's pixmaps

TEST(PixmapReader, ThumbnailsAreThePixmapsOfThePagesThumbImage) {
  const std::string thumb = image("/Width 2 /Height 1", "/BitsPerComponent 8 /ColorSpace /DeviceGray", bytesOf({0, 10}));
  // The image is the first extra object, number 4, and the page dictionary points to it with
  // /Thumb.
  ReaderOfBytes reader(onePageDocument("/Thumb 4 0 R", {thumb}).bytes(1));
  ASSERT_TRUE(reader.opened());
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, reader->getThumbnail(0, &pixmap));
  EXPECT_EQ(bytesOf({255, 245}), wholePixmap(pixmap).pixels);
  // A value that is not null, so the check after the failed call proves that the out parameter was
  // cleared and not just left alone. The two cases below set it again for the same reason.
  IPixmap* none = reinterpret_cast<IPixmap*>(1);
  // The document has one page, so index 1 is the first one past the end.
  EXPECT_EQ(kcomFailure, reader->getThumbnail(1, &none));
  EXPECT_EQ(nullptr, none);
  // The image object is still in the file, but nothing on the page names it as a thumbnail.
  ReaderOfBytes withoutThumb(onePageDocument("", {thumb}).bytes(1));
  ASSERT_TRUE(withoutThumb.opened());
  none = reinterpret_cast<IPixmap*>(1);
  EXPECT_EQ(kcomFailure, withoutThumb->getThumbnail(0, &none));
  EXPECT_EQ(nullptr, none);
  // An object that is no image.
  none = reinterpret_cast<IPixmap*>(1);
  EXPECT_EQ(kcomFailure, withoutThumb->getPixmap(pdfMakeObjID(3, 0), &none));
  EXPECT_EQ(nullptr, none);
}

TEST(PixmapReader, BothFormsOfCreationGiveTheSamePixels) {
  ReaderOfBytes reader(imageDocument({image("/Width 3 /Height 2", "/BitsPerComponent 8 /ColorSpace /DeviceRGB",
                                            randomBytes(18, 5))}));
  ASSERT_TRUE(reader.opened());
  CPDFImageRef record;
  // The record is filled by the reader first; the second form below starts from the object's
  // number alone.
  ASSERT_EQ(1, reader->getImage(pdfMakeObjID(4, 0), record.get()));
  CInterfacePtr<IPixmap> fromRecord, fromID;
  ASSERT_TRUE(CPDFImagePixmap::createInstance(reader.get(), record.get(), &fromRecord));
  ASSERT_TRUE(CPDFImagePixmap::createInstance(reader.get(), pdfMakeObjID(4, 0), &fromID));
  // Checks one form against the known samples, since two equal results could both be wrong. RGB
  // without a profile comes out as stored.
  EXPECT_EQ(randomBytes(18, 5), wholePixmap(fromRecord).pixels);
  EXPECT_EQ(wholePixmap(fromRecord).pixels, wholePixmap(fromID).pixels);
}

TEST(PixmapReader, SizesPastTheFilterLimitFailBeforeTheSamplesAreRead) {
  // The samples are stored unfiltered, so only the pixmap's own check of
  // the claimed size can refuse them.
  ReaderOfBytes reader(imageDocument({image("/Width 10 /Height 10", "/BitsPerComponent 8 /ColorSpace /DeviceRGB",
                                            randomBytes(300, 1))}));
  ASSERT_TRUE(reader.opened());
  struct tLimit {
    u64 limit;
    bool made;
  };
  // 10 x 10 pixels of three bytes are 300, so a limit equal to the size still passes and one byte
  // less does not.
  for (const tLimit& row : {tLimit{299, false}, tLimit{300, true}}) {
    pdfSetFilterOutputLimit(row.limit);
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(row.made ? kcomSuccess : kcomFailure, reader->getPixmap(pdfMakeObjID(4, 0), &pixmap)) << row.limit;
    EXPECT_EQ(row.made, static_cast<IPixmap*>(pixmap) != nullptr);
  }
  // The limit outlasts the calls that set it. Setting 0 brings back the built-in one, which the
  // next part and later tests rely on.
  pdfSetFilterOutputLimit(0);
  // 70000 x 70000 RGB pixels are far past the constant limit.
  ReaderOfBytes huge(imageDocument({image("/Width 70000 /Height 70000",
                                          "/BitsPerComponent 8 /ColorSpace /DeviceRGB", "")}));
  // 70000 x 70000 is 4,900,000,000 pixels, past what 32 bits hold, so the size has to be worked
  // out in 64 bits to be refused for what it is.
  ASSERT_TRUE(huge.opened());
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomFailure, huge->getPixmap(pdfMakeObjID(4, 0), &pixmap));
}

TEST(PixmapReader, APixmapWithoutImageAnswersNothing) {
  CPDFImagePixmap* pixmap = new CPDFImagePixmap;
  // Values that no answer would give by accident, so that an untouched depth can be told from one
  // set to zero.
  unsigned depth = 7, width = 7, height = 7;
  EXPECT_EQ(0, pixmap->getInfo(&depth, &width, &height));
  EXPECT_EQ(7u, depth);
  unsigned char buffer[4] = {1, 2, 3, 4};
  EXPECT_EQ(0, pixmap->getPixelsInRect(0, 0, 1, 1, sizeof buffer, buffer));
  EXPECT_EQ(1, buffer[0]);
  // A record the reader never filled: a stencil mask is refused before
  // anything is read.
  CPDFImageRef stencil;
  // The reader passed next is null, so any attempt to read through it before the refusal would
  // crash the test.
  stencil->m_imageMask = true;
  EXPECT_EQ(0, pixmap->initialize(nullptr, stencil.get()));
  EXPECT_EQ(0, pixmap->initialize(nullptr, nullptr));
  // Created with new and held by one reference, so this release ends its life; a result of 0 also
  // shows that the failed initializations kept no reference.
  EXPECT_EQ(0u, pixmap->ExternalRelease());
}

// ---- img2pdf's pages of JPEG and JPEG 2000 pictures

// The pixmap of the one image of an img2pdf page made from `picture`.
tWholePixmap pixmapOfImg2pdfPage(const TestFolder& folder, const std::string& picture) {
  // The name is fixed because AgreesWithPdfimages hands the same file to pdfimages afterwards.
  const std::string path = folder.path("picture.pdf");
  int status = -1;
  const std::string output =
      commandOutput(shellQuoted(IMG2PDF_PROGRAM) + " -o " + shellQuoted(path) + " " + shellQuoted(picture) + " 2>&1",
                    &status);
  EXPECT_EQ(0, status) << output;
  OpenedReader reader(path);
  // An empty result has made false, so the caller's assertion stops the test there.
  if (!reader.opened()) return {};
  CTypeSpecificRec record;
  CPDFImageList images;
  // The image's number depends on img2pdf, so it is taken from the page's image list, which must
  // hold exactly one entry.
  if (!reader->getInfo(0, &record, &images) || images.count != 1) return {};
  unsigned long long id = 0;
  images.get(0, &id);
  CInterfacePtr<IPixmap> pixmap;
  if (reader->getPixmap(id, &pixmap) != kcomSuccess) return {};
  return wholePixmap(pixmap);
}

// The gray levels or RGB samples of the binary 8-bit PGM or PPM file at
// `path`; a PPM read for gray takes its first channel.
std::string netpbmSamples(const std::string& path, bool gray, unsigned* width, unsigned* height) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  unsigned max = 0;
  in >> magic >> *width >> *height >> max;
  // Exactly one whitespace byte separates the maximum from the samples. Another formatted read
  // would skip sample bytes that happen to look like whitespace, so the rest is copied raw.
  in.get();
  std::stringstream rest;
  rest << in.rdbuf();
  // Only a colour file read for gray needs thinning: 9 9 9 40 40 40 becomes 9 40.
  if (!gray || magic != "P6") return rest.str();
  std::string levels;
  for (size_t i = 0; i < rest.str().size(); i += 3) levels += rest.str()[i];
  return levels;
}

// depth is the pixmap's expected depth: 24 for RGB, 8 for gray ink.
struct tPictureCase {
  const char* name;
  const char* makePicture;  // ImageMagick arguments before the file
  const char* extension;
  unsigned depth;
};

class PixmapImg2pdf : public testing::TestWithParam<tPictureCase> {};

// pdfimages decodes the same JPEG and JPEG 2000 data with its own
// decoders: the pixels agree within the decoders' rounding.
TEST_P(PixmapImg2pdf, AgreesWithPdfimages) {
  // An empty program path stands for a tool that is not installed; the test is then skipped, not
  // failed.
  if (!*IMG2PDF_PROGRAM || !*CONVERT_PROGRAM || !*PDFIMAGES_PROGRAM)
    GTEST_SKIP() << "img2pdf, ImageMagick or pdfimages is not installed";
  TestFolder folder;
  const std::string picture = folder.path(std::string("picture.") + GetParam().extension);
  int status = -1;
  // The picture's arguments go in unquoted, because the shell has to split them into several
  // words; the paths are quoted.
  commandOutput(shellQuoted(CONVERT_PROGRAM) + " " + GetParam().makePicture + " " + shellQuoted(picture) + " 2>&1",
                &status);
  ASSERT_EQ(0, status);
  // This also writes picture.pdf into the folder, so it must come before the pdfimages call.
  const tWholePixmap whole = pixmapOfImg2pdfPage(folder, picture);
  ASSERT_TRUE(whole.made);
  EXPECT_EQ(GetParam().depth, whole.depth);
  commandOutput(shellQuoted(PDFIMAGES_PROGRAM) + " " + shellQuoted(folder.path("picture.pdf")) + " " +
                    shellQuoted(folder.path("out")) + " 2>&1",
                &status);
  ASSERT_EQ(0, status);
  unsigned width = 0, height = 0;
  // pdfimages writes gray JPEG data as PPM, gray JPEG 2000 data as PGM.
  const std::string written = std::filesystem::exists(folder.path("out-000.pgm")) ? "out-000.pgm" : "out-000.ppm";
  const std::string expected = netpbmSamples(folder.path(written), whole.depth == 8, &width, &height);
  ASSERT_EQ(whole.width, width);
  ASSERT_EQ(whole.height, height);
  // Checked as fatal, because the loop below indexes both strings with one counter.
  ASSERT_EQ(expected.size(), whole.pixels.size());
  int worst = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Gray pixmaps hold ink and the file holds light, so gray is turned back before comparing: ink
    // 245 is level 10.
    const int ours = whole.depth == 8 ? 255 - u8(whole.pixels[i]) : u8(whole.pixels[i]);
    worst = std::max(worst, std::abs(ours - int(u8(expected[i]))));
  }
  EXPECT_LE(worst, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, PixmapImg2pdf,
                         testing::Values(tPictureCase{"RGB JPEG", "-size 24x16 gradient:red-blue", "jpg", 24},
                                         tPictureCase{"gray JPEG", "-size 24x16 gradient:white-black -type Grayscale",
                                                      "jpg", 8},
                                         tPictureCase{"RGB JPEG 2000", "-size 24x16 gradient:red-blue", "jp2", 24},
                                         tPictureCase{"gray JPEG 2000",
                                                      "-size 24x16 gradient:white-black -colorspace Gray -depth 8", "jp2", 8}),
                         [](const testing::TestParamInfo<tPictureCase>& info) {
                           // The names hold spaces, which GoogleTest does not allow here, so the
                           // place in the table is used.
                           return "Row" + std::to_string(info.index);
                         });

TEST(PixmapImg2pdfCMYK, ACMYKJPEGComesThroughTheFixedConversionOfItsInks) {
  if (!*IMG2PDF_PROGRAM || !*CONVERT_PROGRAM) GTEST_SKIP() << "img2pdf or ImageMagick is not installed";
  TestFolder folder;
  // A flat colour survives JPEG unchanged, so its inks are known.
  const std::string picture = folder.path("cmyk.jpg");
  int status = -1;
  // The colour is in single quotes to keep the shell from interpreting its parentheses.
  commandOutput(shellQuoted(CONVERT_PROGRAM) + " -size 16x8 xc:'cmyk(40%,10%,80%,20%)' -colorspace CMYK -quality 100 " +
                    shellQuoted(picture) + " 2>&1",
                &status);
  ASSERT_EQ(0, status);
  const tWholePixmap whole = pixmapOfImg2pdfPage(folder, picture);
  ASSERT_TRUE(whole.made);
  EXPECT_EQ(24u, whole.depth);
  // The percentages of 255: 40% is 102, 10% is 25.5 and rounds to 26, 80% is 204, 20% is 51.
  const std::string expected = fixedToRGB(kupmModelCMYK, bytesOf({102, 26, 204, 51}));
  // Every pixel must match the same three bytes, hence the index modulo 3. The tolerance of 3
  // allows for small rounding of the inks on the way.
  for (size_t i = 0; i < whole.pixels.size(); ++i)
    EXPECT_NEAR(int(u8(expected[i % 3])), int(u8(whole.pixels[i])), 3) << i;
}

}  // namespace
