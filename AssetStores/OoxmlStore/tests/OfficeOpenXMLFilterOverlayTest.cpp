// The Office Open XML filter's pictures from JPEG data: the built-in icons
// and pictures written by the base library's JPEG encoder, decoded onto a
// drawing surface with page numbers drawn in the face found for
// "Helvetica". Glyph pixels are not compared: the cases check sizes, the
// colour of fully covered digit pixels, and that a number changes only
// its centred text box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CCGContextPixmap.h"
#include "CFreeTypeUtilities.h"
#include "CXString.h"
#include "FontFaceLookup.h"
#include "InstalledLocales.h"
#include "OfficeOpenXMLFilterIcons.h"
#include "OfficeOpenXMLFilterOverlay.h"
#include "OfficeOpenXMLFilterTables.h"
#include "SolidJPEG.h"

namespace {

struct tPicture {
  u32 width = 0, height = 0;
  std::vector<u8> pixels;  // red, green, blue, unused

  const u8* at(u32 x, u32 y) const { return &pixels[(u64(y) * width + x) * 4]; }
};

// The picture of JPEG bytes with `number` drawn for `format`; no pixels
// when none is made.
tPicture picture(const void* jpeg, u32 size, u32 format, u32 number) {
  tPicture result;
  CCGContextPixmap* pixmap = nullptr;
  if (!pictureFromJPEG(jpeg, size, format, number, &pixmap)) {
    EXPECT_EQ(nullptr, pixmap);
    return result;
  }
  unsigned bits = 0;
  pixmap->getInfo(&bits, &result.width, &result.height);
  result.pixels.resize(u64(result.width) * result.height * 4);
  EXPECT_EQ(1, pixmap->getPixelsInRect(0, 0, result.width, result.height, unsigned(result.pixels.size()),
                                       result.pixels.data()));
  pixmap->ExternalRelease();
  return result;
}

tPicture picture(const std::string& jpeg, u32 format, u32 number) {
  return picture(jpeg.data(), u32(jpeg.size()), format, number);
}

u8 blend(u8 fill, u8 ground) { return u8(std::lround((fill * 170.0 + ground * 85.0) / 255.0)); }

bool near(const u8* pixel, u8 red, u8 green, u8 blue, int tolerance) {
  return std::abs(pixel[0] - red) <= tolerance && std::abs(pixel[1] - green) <= tolerance &&
         std::abs(pixel[2] - blue) <= tolerance;
}

struct tTextBox {
  double left, right, top, bottom;

  bool holds(u32 x, u32 y) const {
    return x + 0.5 >= left && x + 0.5 <= right && y + 0.5 >= top && y + 0.5 <= bottom;
  }
};

class OfficeOpenXMLFilterOverlay : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    ASSERT_EQ(1, face.initialize(CXString(fontFileForFamily("Helvetica").c_str())));
  }

  u32 textWidth(const char* text, u32 size) {
    int left = 0;
    u32 width = 0, height = 0, actual = 0, ascender = 0;
    EXPECT_EQ(1, face.measureText(CXString(text), size, 100, &left, &width, &height, &actual, &ascender));
    return width;
  }

  // The rows and columns a number may touch: its measured box, widened by
  // the outline and a pixel of antialiasing, around the centre column and
  // the baseline (height - 0.8 size) / 2 above the bottom.
  tTextBox textBox(const tPicture& plain, u32 number) {
    const u32 size = pageNumberFontSize(&face, plain.width, plain.height, number);
    int left = 0;
    u32 width = 0, height = 0, actual = 0, ascender = 0;
    face.measureText(CXString(std::to_string(number).c_str()), size, 100, &left, &width, &height, &actual, &ascender);
    const double margin = std::ceil(0.02 * size) + 2;
    const double baseline = plain.height - (plain.height - 0.8 * size) / 2;
    const double centre = plain.width / 2.0;
    return {centre - width / 2.0 - margin, centre + width / 2.0 + margin, baseline - ascender - margin,
            baseline - ascender + height + margin};
  }

  CFreeTypeUtilities face;
};

TEST_F(OfficeOpenXMLFilterOverlay, FontSizeGrowsByTensUntilTheProbeFillsTheWidthOrTheSizeTheHeight) {
  EXPECT_EQ(10u, pageNumberFontSize(&face, 1, 1, 1));
  // 400 x 300, number 7: the probe "444".
  const u32 size = pageNumberFontSize(&face, 400, 300, 7);
  EXPECT_EQ(0u, size % 10);
  EXPECT_TRUE(size >= 300 || textWidth("444", size) >= 400) << size;
  EXPECT_LT(textWidth("444", size - 10), 400u) << size;
  // A small height ends the search before the probe is wide enough.
  EXPECT_EQ(30u, pageNumberFontSize(&face, 4000, 25, 7));
  // From 1000 on the number is its own probe: wider, so no larger a size.
  const u32 large = pageNumberFontSize(&face, 400, 300, 123456);
  EXPECT_LE(large, size);
  EXPECT_GE(textWidth("123456", large), 400u);
  EXPECT_EQ(size, pageNumberFontSize(&face, 400, 300, 999));
}

TEST_F(OfficeOpenXMLFilterOverlay, NumbersAreFilledInThePageKindsColourOnlyInsideTheTextBox) {
  const std::string white = solidJPEG(400, 300, 255, 255, 255);
  ASSERT_FALSE(white.empty());
  const tPicture plain = picture(white, kOOXMLFormatSlide, 0);
  ASSERT_EQ(400u, plain.width);
  ASSERT_EQ(300u, plain.height);
  ASSERT_TRUE(near(plain.at(200, 150), 255, 255, 255, 1));
  const struct {
    u32 format;
    u8 red, green, blue;
  } cases[] = {
      {kOOXMLFormatSlide, 220, 75, 0},
      {kOOXMLFormatSheet, 110, 150, 70},
      {kOOXMLFormatXPSPage, 0, 133, 186},
      {2, 179, 179, 179},
  };
  for (const auto& c : cases) {
    const tPicture numbered = picture(white, c.format, 7);
    const tTextBox box = textBox(plain, 7);
    ASSERT_EQ(plain.pixels.size(), numbered.pixels.size()) << c.format;
    u32 changed = 0, filled = 0, outside = 0;
    for (u32 y = 0; y < plain.height; ++y) {
      for (u32 x = 0; x < plain.width; ++x) {
        if (std::equal(plain.at(x, y), plain.at(x, y) + 3, numbered.at(x, y))) continue;
        ++changed;
        outside += !box.holds(x, y);
        filled += near(numbered.at(x, y), blend(c.red, 255), blend(c.green, 255), blend(c.blue, 255), 2);
      }
    }
    EXPECT_GT(changed, 1000u) << c.format;
    EXPECT_EQ(0u, outside) << c.format;
    // The digit's inside is fully covered: the fill at 170/255 over white.
    EXPECT_GT(filled, changed / 4) << c.format;
  }
}

TEST_F(OfficeOpenXMLFilterOverlay, IconsOfPagesGetTheirNumberDrawnIn) {
  const struct {
    const unsigned char* icon;
    unsigned size;
    u32 format;
  } cases[] = {
      {pcOOXMLIconPowerPoint, pcOOXMLIconPowerPointSize, kOOXMLFormatSlide},
      {pcOOXMLIconExcel, pcOOXMLIconExcelSize, kOOXMLFormatSheet},
      {pcOOXMLIconXPSPage, pcOOXMLIconXPSPageSize, kOOXMLFormatXPSPage},
  };
  for (const auto& c : cases) {
    const tPicture plain = picture(c.icon, c.size, c.format, 0);
    const tPicture numbered = picture(c.icon, c.size, c.format, 12);
    const tTextBox box = textBox(plain, 12);
    ASSERT_EQ(96u, numbered.width) << c.format;
    ASSERT_EQ(96u, numbered.height) << c.format;
    u32 changed = 0, outside = 0;
    for (u32 y = 0; y < plain.height; ++y) {
      for (u32 x = 0; x < plain.width; ++x) {
        if (std::equal(plain.at(x, y), plain.at(x, y) + 3, numbered.at(x, y))) continue;
        ++changed;
        outside += !box.holds(x, y);
      }
    }
    EXPECT_GT(changed, 50u) << c.format;
    EXPECT_EQ(0u, outside) << c.format;
  }
}

TEST_F(OfficeOpenXMLFilterOverlay, EveryIconDecodesAtItsOwnSize) {
  const struct {
    const unsigned char* icon;
    unsigned size;
  } icons[] = {
      {pcOOXMLIconWinWord, pcOOXMLIconWinWordSize},       {pcOOXMLIconExcel, pcOOXMLIconExcelSize},
      {pcOOXMLIconPowerPoint, pcOOXMLIconPowerPointSize}, {pcOOXMLIconPowerPointShow, pcOOXMLIconPowerPointShowSize},
      {pcOOXMLIconXPS, pcOOXMLIconXPSSize},               {pcOOXMLIconXPSPage, pcOOXMLIconXPSPageSize},
  };
  for (const auto& icon : icons) {
    const tPicture decoded = picture(icon.icon, icon.size, 0, 0);
    EXPECT_EQ(96u, decoded.width);
    EXPECT_EQ(96u, decoded.height);
  }
}

TEST_F(OfficeOpenXMLFilterOverlay, OtherPicturesAreDrawnAsTheyAre) {
  // A gray picture comes out gray; a 1 x 1 picture still takes its number
  // without drawing outside itself.
  const tPicture gray = picture(solidJPEG(20, 10, 100, 0, 0, true), 0, 0);
  ASSERT_EQ(20u, gray.width);
  EXPECT_TRUE(near(gray.at(10, 5), 100, 100, 100, 2));
  const tPicture dot = picture(solidJPEG(1, 1, 10, 200, 30), kOOXMLFormatSlide, 5);
  ASSERT_EQ(1u, dot.width);
  ASSERT_EQ(1u, dot.height);
}

TEST_F(OfficeOpenXMLFilterOverlay, DataThatDoNotDecodeGiveNoPicture) {
  const std::string jpeg = solidJPEG(40, 30, 1, 2, 3);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a JPEG", "\x89PNG\r\n\x1a\n0000"},
      {"the start of image alone", "\xFF\xD8\xFF"},
      {"the header cut short", jpeg.substr(0, 60)},
  };
  for (const auto& c : cases) EXPECT_TRUE(picture(c.bytes, kOOXMLFormatSlide, 3).pixels.empty()) << c.what;
  CCGContextPixmap* pixmap = nullptr;
  EXPECT_EQ(0, pictureFromJPEG(nullptr, 10, 0, 0, &pixmap));
  EXPECT_EQ(nullptr, pixmap);
}

}  // namespace
