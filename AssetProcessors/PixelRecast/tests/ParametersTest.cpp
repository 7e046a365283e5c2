// The pixel converter's parameter strings: reading items into fields,
// refusals, the value readers and the written form.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CXString.h"
#include "Parameters.h"
#include "TestErrors.h"
#include "uStringUtils.h"
#include "uisString.h"

namespace {

// Most tests here are tables: each row's text is parsed by initFromString into a fresh
// CParameters, whose fields or written form are then checked. A refusal shows in two places, the
// result 0 and a pending error that names the key, so the tests look at both. Unknown keys are no
// refusal: they are passed over with the result 1. The text from getAsString serves as a second
// view of the fields, and kDefaultText is what it gives when nothing was set. The value readers
// extractSizeFromString and extractBoolFromString are also called on their own.
constexpr const char* kDefaultText =
    "Resolution=100% Width=100% Height=100% JPEGQuality=10 Format=JPEG Compression=None StoreIPTC=1 StoreXMP=0 "
    "UseInterlace=0 UseICM=1 CompressionRate=-1 ShowTransparencyGrid=0 TransparencyBackgroundColor=16777215";

std::string written(const CParameters& parameters) {
  CXString text;
  EXPECT_EQ(1, parameters.getAsString(&text));
  return text.getUTF8String();
}

// check runs after the parse and gets the object that was filled, so a row can test fields, the
// written text or both. All rows of the table expect the result 1; refusals have a table of their
// own.
struct tReadCase {
  const char* text;
  int result;
  std::function<void(const CParameters&)> check;
};

TEST(Parameters, ReadsItemsIntoFields) {
  const tReadCase cases[] = {
      {"", 1, [](const CParameters& p) { EXPECT_EQ(kDefaultText, written(p)); }},
      {"format=png", 1, [](const CParameters& p) { EXPECT_EQ(kFormatPNG, p.m_format); }},
      {"Scale=50%", 1,
       [](const CParameters& p) {
         // Searches like this include the blanks around the items, so that a longer value or key
         // cannot match by accident. Scale sets both sides and also turns on BBox and
         // EnlargeImage.
         EXPECT_NE(std::string::npos, written(p).find(" Width=50% Height=50% BBox=1 EnlargeImage=1 "));
       }},
      {"Scale=50", 1,
       [](const CParameters& p) {
         EXPECT_EQ(50, p.m_width);
         EXPECT_EQ(50, p.m_height);
         EXPECT_EQ(kSizeUnitPixel, p.m_widthUnit);
         EXPECT_EQ(kSizeUnitPixel, p.m_heightUnit);
         EXPECT_EQ(1u, p.m_fitInBox);
       }},
      {"Scale=2in", 1,
       [](const CParameters& p) {
         // Scale takes the number 2 but not the inches: both sides end up in pixels. The crop
         // items below do keep their inches.
         EXPECT_EQ(2, p.m_width);
         EXPECT_EQ(kSizeUnitPixel, p.m_widthUnit);
         EXPECT_EQ(kSizeUnitPixel, p.m_heightUnit);
       }},
      {"MaxWidth=600", 1,
       [](const CParameters& p) {
         EXPECT_EQ(600, p.m_width);
         // MaxWidth leaves the height at its default of 100, yet switches on fitting into the box.
         EXPECT_EQ(100, p.m_height);
         EXPECT_EQ(1u, p.m_fitInBox);
       }},
      {"CropLeft=10% CropTop=2in", 1,
       [](const CParameters& p) {
         // The crop sides share one unit and the last item sets it, so the 10 read as a percentage
         // is written back as 10in.
         EXPECT_EQ(kSizeUnitInch, p.m_cropUnit);
         EXPECT_EQ(10, p.m_cropLeft);
         EXPECT_EQ(2, p.m_cropTop);
         EXPECT_NE(std::string::npos, written(p).find(" CropLeft=10in CropTop=2in "));
       }},
      {"CropLeft=0.009 CropRight=0.01", 1,
       [](const CParameters& p) {
         // A crop side is written from 0.01 up: 0.009 disappears from the text, 0.01 stays.
         EXPECT_EQ(std::string::npos, written(p).find("CropLeft"));
         EXPECT_NE(std::string::npos, written(p).find(" CropRight=0.01 "));
       }},
      {"foo Width=50", 1,
       [](const CParameters& p) {
         // The stray word spoils the item behind it: no key matches, Width keeps its default of
         // 100 %, and the result is still 1.
         EXPECT_EQ(100, p.m_width);
         EXPECT_EQ(kSizeUnitPercent, p.m_widthUnit);
       }},
      {"Width=50 trailing words", 1, [](const CParameters& p) { EXPECT_EQ(50, p.m_width); }},
      {"Width=10\t\tWidth=20", 1, [](const CParameters& p) { EXPECT_EQ(20, p.m_width); }},
      // A blank behind a tab joins the next key, which then matches nothing.
      {"\t Width=20", 1, [](const CParameters& p) { EXPECT_EQ(100, p.m_width); }},
      {"RotD=90.4", 1, [](const CParameters& p) { EXPECT_EQ(90, p.m_rotation); }},
      {"RotD=89.5", 1, [](const CParameters& p) { EXPECT_EQ(90, p.m_rotation); }},
      {"RotD=-89.6", 1, [](const CParameters& p) { EXPECT_EQ(-90, p.m_rotation); }},
      // A negative turn is written back, so that reading again keeps it.
      {"RotD=-90", 1,
       [](const CParameters& p) {
         EXPECT_EQ(-90, p.m_rotation);
         EXPECT_NE(std::string::npos, written(p).find(" RotD=-90 "));
       }},
      {"Resolution=300cm", 1,
       [](const CParameters& p) {
         // The suffix cm is dropped without converting the number. A find result of 0 means that
         // the text begins with this item.
         EXPECT_EQ(300, p.m_resolution);
         EXPECT_EQ(1u, p.m_resolutionIsAbsolute);
         EXPECT_EQ(0u, written(p).find("Resolution=300 "));
       }},
      {"Resolution=50%", 1, [](const CParameters& p) { EXPECT_EQ(0u, p.m_resolutionIsAbsolute); }},
      {"SourceDPI=72 SourceDPI=1", 1,
       [](const CParameters& p) { EXPECT_EQ(std::string::npos, written(p).find("SourceDPI")); }},
      {"SourceDPI=300", 1,
       [](const CParameters& p) { EXPECT_NE(std::string::npos, written(p).find(" SourceDPI=300 ")); }},
      {"CSExclude=12.6", 1,
       [](const CParameters& p) {
         // 12.6 is rounded to 13, not cut to 12. The search has no closing blank, so it also
         // matches when the item ends the text.
         EXPECT_EQ(13, p.m_excludedColorSpaces);
         EXPECT_NE(std::string::npos, written(p).find(" CSExclude=13"));
       }},
      {"BBox=true EnlargeImage=FALSE FlipH=2 FlipV=x", 1,
       [](const CParameters& p) {
         EXPECT_EQ(1u, p.m_fitInBox);
         EXPECT_EQ(0u, p.m_enlarge);
         // Any number but 0 switches a flag on, so 2 is stored as 1. The x of FlipV holds no
         // number and reads as 0 without being refused.
         EXPECT_EQ(1u, p.m_flipHorizontal);
         EXPECT_EQ(0u, p.m_flipVertical);
       }},
      {"Filter=unsharpm FilterSize=L ColorSpace=cmyk Compression=flate", 1,
       [](const CParameters& p) {
         // Names are matched without regard to case, but written in one fixed spelling: unsharpm
         // comes back as UnsharpM, L as l, cmyk as CMYK.
         EXPECT_EQ(kFilterUnsharpMask, p.m_filter);
         EXPECT_EQ(kFilterSizeLarge, p.m_filterSize);
         EXPECT_EQ(10u, p.m_colorSpace);
         EXPECT_EQ(kCompressionFlate, p.m_compression);
         EXPECT_NE(std::string::npos,
                   written(p).find(" Filter=UnsharpM FilterSize=l JPEGQuality=10 Format=JPEG Compression=Flate "
                                   "ColorSpace=CMYK "));
       }},
      {"CompressionRate=6 TransparencyBackgroundColor=255 AssetVersion=3", 1,
       [](const CParameters& p) {
         EXPECT_EQ(6, p.m_compressionRate);
         EXPECT_EQ(255u, p.m_backgroundColor);
         EXPECT_NE(std::string::npos, written(p).find(" AssetVersion=3"));
       }},
  };
  for (const tReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    CParameters parameters;
    EXPECT_EQ(c.result, parameters.initFromString(CXString(c.text)));
    // Items that are passed over, such as foo Width=50, must not leave a pending error either.
    EXPECT_EQ(0u, takeError());
    c.check(parameters);
  }
}

TEST(Parameters, RefusedItemsNameTheirKeyAndLeaveTheRestApplied) {
  // The quotes in the first row count as part of the value, so it matches no format name and JPEG
  // stays. In each row the refused field must keep its default.
  const struct {
    const char* text;
    const char* key;
    std::function<void(const CParameters&)> check;
  } cases[] = {
      {"Format=\"PNG\"", "Format", [](const CParameters& p) { EXPECT_EQ(kFormatJPEG, p.m_format); }},
      {"JPEGQuality=11 Width=40", "JPEGQuality",
       [](const CParameters& p) {
         EXPECT_EQ(10u, p.m_jpegQuality);
         // Parsing goes on behind a refused item: the quality 11 is turned down and 10 stays, but
         // the Width that follows is applied although the call returns 0.
         EXPECT_EQ(40, p.m_width);
       }},
      {"JPEGQuality=high", "JPEGQuality", [](const CParameters& p) { EXPECT_EQ(10u, p.m_jpegQuality); }},
      {"CompressionRate=x", "CompressionRate", [](const CParameters& p) { EXPECT_EQ(-1, p.m_compressionRate); }},
      {"TransparencyBackgroundColor=white", "TransparencyBackgroundColor",
       [](const CParameters& p) { EXPECT_EQ(0xFFFFFFu, p.m_backgroundColor); }},
      {"AssetVersion=", "AssetVersion", [](const CParameters& p) { EXPECT_EQ(0u, p.m_assetVersion); }},
      {"Filter=Emboss", "Filter", [](const CParameters& p) { EXPECT_EQ(kFilterNone, p.m_filter); }},
      {"FilterSize=xl", "FilterSize", [](const CParameters& p) { EXPECT_EQ(kFilterSizeMedium, p.m_filterSize); }},
      {"Compression=LZW", "Compression", [](const CParameters& p) { EXPECT_EQ(kCompressionNone, p.m_compression); }},
      {"ColorSpace=XYZ", "ColorSpace", [](const CParameters& p) { EXPECT_EQ(0u, p.m_colorSpace); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CParameters parameters;
    EXPECT_EQ(0, parameters.initFromString(CXString(c.text)));
    // The key's name is read while the error is still pending, before takeError takes it.
    EXPECT_EQ(c.key, pendingErrorParam());
    EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());
    c.check(parameters);
  }
}

TEST(Parameters, SizeSuffixesAreFoundAtTheEnd) {
  const struct {
    const char* text;
    double number;
    tSizeUnit unit;
  } cases[] = {
      {"5%in", 5, kSizeUnitPercentAtResolution},
      {"5%", 5, kSizeUnitPercent},
      {"5IN", 5, kSizeUnitInch},
      {"5cm", 5, kSizeUnitCentimetre},
      {"5pc", 5, kSizeUnitPica},
      {"5px", 5, kSizeUnitPixel},
      {"2.5", 2.5, kSizeUnitPixel},
      {"abc", 0, kSizeUnitPixel},
      {"", 0, kSizeUnitPixel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The starting values -1 and 99 are expected in no row, so a reader that left an output
    // untouched for abc or an empty text would be noticed.
    double number = -1;
    tSizeUnit unit = 99;
    CParameters::extractSizeFromString(CXString(c.text), &number, &unit);
    EXPECT_EQ(c.number, number);
    EXPECT_EQ(c.unit, unit);
  }
}

TEST(Parameters, BooleansReadWordsAndLeadingIntegers) {
  // The words true and false count in any case; otherwise a leading integer decides. So -3x is
  // true, 00 is false, and yes, which is neither word nor number, is false.
  const struct {
    const char* text;
    bool value;
  } cases[] = {{"TRUE", true}, {"true", true}, {"False", false}, {"1", true},   {"0", false},
               {"-3x", true},  {"yes", false}, {"", false},      {"00", false}, {"+7", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, CParameters::extractBoolFromString(CXString(c.text)));
  }
}

// Whatever was read, the written form reads back to itself.
TEST(Parameters, WrittenFormIsStable) {
  // These texts strain the number handling: values near the smallest written step, numbers too
  // large for an integer, negative ones, and a comma in place of the decimal point.
  const char* const texts[] = {
      "Width=0.005 Height=-3.333%",
      "Width=99999999999999999999999999999999999 Resolution=1e300",
      "RotD=-0.6 RotD=-1e12 CSExclude=-1",
      "CropBottom=1,5cm CropTop=0.0099%in",
      "TransparencyBackgroundColor=-1 CompressionRate=99999999999 AssetVersion=-2",
      "Scale=0.004% SourceDPI=1.04",
      "MaxHeight=-0.004 CropLeft=-0.001in",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    CParameters first;
    // The result is left unchecked, because a row here may hold a refused item. Only the state
    // after the parse matters, and the next line takes any error left behind.
    first.initFromString(CXString(text));
    takeError();
    const std::string once = written(first);
    CParameters second;
    // The first parse may round or drop values, but its written form must then be accepted whole
    // and give the very same text again.
    EXPECT_EQ(1, second.initFromString(CXString(once.c_str())));
    EXPECT_EQ(once, written(second));
  }
}

TEST(Parameters, UStringCopyHoldsTheWrittenForm) {
  CParameters parameters;
  unsigned short* units = nullptr;
  ASSERT_EQ(1, parameters.getAsUString(&units));
  EXPECT_EQ(kDefaultText, CXString(units).getUTF8String());
  // The copy belongs to the caller, who disposes of it once the comparison has read it.
  uStringDispose(units);
}

}  // namespace
