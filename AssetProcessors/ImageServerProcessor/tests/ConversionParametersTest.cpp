// The parameter string of the ImageServer processor: reading its items by
// the quoting and escaping rules, the bad values that fail it, and writing
// it back so that it reads to the same values.

#include <gtest/gtest.h>

#include <string>

#include "ConversionParameters.h"
#include "TestErrors.h"

namespace conversion_parameters_test {

struct tParsed {
  int result = 0;
  unsigned error = 0;
  tParameters parameters;
};

tParsed parse(const char* text) {
  uerResetError();
  tParsed parsed;
  parsed.result = parseParameterString(CXString(text), &parsed.parameters);
  parsed.error = takeError();
  return parsed;
}

std::string written(const tParameters& parameters) {
  CXString text;
  EXPECT_EQ(1, createParameterString(parameters, &text));
  return text.getUTF8String();
}

TEST(ConversionParameters, ReadsSizesFormatsAndFlags) {
  const tParsed relative = parse("Width=50% Height=200 Format=tiff");
  EXPECT_EQ(1, relative.result);
  EXPECT_EQ(0u, relative.error);
  EXPECT_EQ(50u, relative.parameters.width);
  EXPECT_EQ(0, relative.parameters.widthAbsolute);
  EXPECT_EQ(200u, relative.parameters.height);
  EXPECT_EQ(1, relative.parameters.heightAbsolute);
  EXPECT_EQ(1, relative.parameters.sizeGiven);
  EXPECT_EQ(0u, relative.parameters.format);

  // The last of Width, Height and Resolution decides how the size is given.
  const tParsed resolution = parse("Format=JPEG Width=100 Resolution=300");
  EXPECT_EQ(1, resolution.result);
  EXPECT_EQ(0, resolution.parameters.sizeGiven);
  EXPECT_DOUBLE_EQ(300, resolution.parameters.xResolution);
  EXPECT_DOUBLE_EQ(300, resolution.parameters.yResolution);
  EXPECT_EQ(1u, resolution.parameters.format);

  // Format compares the type column; the first row of a type wins.
  EXPECT_EQ(2u, parse("Format=EPSF").parameters.format);
  EXPECT_EQ(11u, parse("Format=\"8bps\"").parameters.format);
  EXPECT_EQ(10u, parse("Format=..CT").parameters.format);

  const tParsed named = parse("Format=TIFF Compression=lzw ColorSpace=\"cmyk\" Rotate=720 PageNumber=3.9");
  EXPECT_EQ(1, named.result);
  EXPECT_EQ(1u, named.parameters.compression);
  EXPECT_EQ(9u, named.parameters.colorSpace);
  EXPECT_EQ(0, named.parameters.rotate);
  EXPECT_EQ(3, named.parameters.pageNumber);
  EXPECT_EQ(90, parse("Format=TIFF Rotate=450").parameters.rotate);
}

TEST(ConversionParameters, FlagsAndClampedQuality) {
  const struct {
    const char* value;
    int flag;
  } flags[] = {{"yes", 1}, {"0", 0}, {"false", 0}, {"FALSE", 0}, {"TRUE", 1}, {"2", 1}, {"-0", 0}, {"", 1}};
  for (const auto& c : flags) {
    const tParsed parsed = parse((std::string("Format=TIFF UseProfile=") + c.value).c_str());
    EXPECT_EQ(1, parsed.result) << c.value;
    EXPECT_EQ(c.flag, parsed.parameters.useProfile) << c.value;
  }
  const tParsed low = parse("Format=TIFF CompressQuality=0");
  EXPECT_EQ(1, low.result);
  EXPECT_EQ(0u, low.error);
  EXPECT_EQ(1, low.parameters.compressQuality);
  EXPECT_EQ(100, parse("Format=TIFF CompressQuality=250").parameters.compressQuality);
}

TEST(ConversionParameters, QuotesAndEscapes) {
  const struct {
    const char* what;
    const char* text;
    const char* profile;
  } cases[] = {
      {"quoted with blanks", "Format=TIFF ProfilePath=\"Vol:ICC Profiles:a.icc\"", "Vol:ICC Profiles:a.icc"},
      {"escaped quote inside", "Format=TIFF ProfilePath=\"a\\\"b\"", "a\"b"},
      {"a run of backslashes before a quote goes", "Format=TIFF ProfilePath=\"a\\\\\"b\"", "a\"b"},
      {"a backslash elsewhere stays", "Format=TIFF ProfilePath=a\\b", "a\\b"},
      {"no closing quote takes the rest", "Format=TIFF ProfilePath=\"a b c", "a b c"},
      {"unquoted ends at a blank", "Format=TIFF ProfilePath=ab cd", "ab"},
      {"tabs separate items", "\tFormat=TIFF\tProfilePath=x\t", "x"},
  };
  for (const auto& c : cases) {
    const tParsed parsed = parse(c.text);
    EXPECT_EQ(1, parsed.result) << c.what;
    EXPECT_EQ(c.profile, parsed.parameters.profilePath.getUTF8String()) << c.what;
  }
  // Text up to the next "=" is the key: a word without one joins the key
  // of the item behind it.
  EXPECT_EQ(0, parse("ProfilePath=ab cd Format=TIFF").result);
  // A blank before the "=" makes another key, which is ignored.
  const tParsed spaced = parse("Format=TIFF Width =50");
  EXPECT_EQ(1, spaced.result);
  EXPECT_EQ(0, spaced.parameters.sizeGiven);
  EXPECT_EQ(100u, spaced.parameters.width);
}

TEST(ConversionParameters, BadValuesFailWithTheirErrorButKeepTheGoodOnes) {
  const char* const bad[] = {
      "Format=TIFF Rotate=-90", "Format=TIFF Rotate=45",    "Format=TIFF Width=0",     "Format=TIFF Height=-3",
      "Format=TIFF PageNumber=0", "Format=TIFF CropTop=-1", "Format=TIFF Compression=", "Format=TIFF ColorSpace=Pink",
      "Format=GIFf",            "",                         "Width=50",                "Format=UNKN",
      "Format=",
  };
  for (const char* text : bad) {
    const tParsed parsed = parse(text);
    EXPECT_EQ(0, parsed.result) << text;
    EXPECT_EQ(51012u, parsed.error) << text;
  }
  const tParsed resolution = parse("Format=TIFF Resolution=0.5 Compression=JPEG");
  EXPECT_EQ(0, resolution.result);
  EXPECT_DOUBLE_EQ(0.5, resolution.parameters.xResolution);
  EXPECT_DOUBLE_EQ(150, resolution.parameters.yResolution);
  EXPECT_EQ(5u, resolution.parameters.compression);

  const tParsed unknownKeys = parse("Colour=red Format=PNGf trailing text");
  EXPECT_EQ(1, unknownKeys.result);
  EXPECT_EQ(23u, unknownKeys.parameters.format);
  EXPECT_EQ(75, unknownKeys.parameters.compressQuality);
  EXPECT_EQ(1, unknownKeys.parameters.pageNumber);
}

TEST(ConversionParameters, WritesItemsInOrderAndReadsThemBack) {
  tParameters defaults;
  defaults.format = 1;
  defaults.compression = 5;
  EXPECT_EQ(
      "Resolution=150 Format=\"JPEG\" Compression=\"JPEG\" UseProfile=1 IncludeProfile=0 FlipHorizontal=0 "
      "FlipVertical=0 PageNumber=1 CompressQuality=75 Rotate=0 CropLeft=0 CropTop=0 CropRight=0 CropBottom=0",
      written(defaults));

  const tParsed sized = parse(
      "Width=500 Height=30% Format=TIFF ColorSpace=CIELab CropLeft=10% CropBottom=0.125 Resolution=150.4 Width=500");
  EXPECT_EQ(1, sized.result);
  const std::string text = written(sized.parameters);
  EXPECT_EQ(0u, text.find("Width=500 Height=30% Format=\"TIFF\" Compression=\"None\" ColorSpace=\"CIELab\""));
  EXPECT_NE(std::string::npos, text.find(" CropLeft=0.1 CropTop=0 CropRight=0 CropBottom=0.125"));

  tParameters texts;
  texts.format = 0;
  texts.xResolution = 150.4;
  texts.profilePath = "Vol:\"quoted\" name.icc";
  texts.additionalLayoutParameters = "-o Extra=\"1\"";
  const std::string withTexts = written(texts);
  EXPECT_EQ(0u, withTexts.find("Resolution=150 "));
  EXPECT_NE(std::string::npos,
            withTexts.find(" ProfilePath=\"Vol:\\\"quoted\\\" name.icc\" AdditionalLayoutParameters=\"-o Extra=\\\"1\\\"\""));
  const tParsed back = parse(withTexts.c_str());
  EXPECT_EQ(1, back.result);
  EXPECT_EQ("Vol:\"quoted\" name.icc", back.parameters.profilePath.getUTF8String());
  EXPECT_EQ("-o Extra=\"1\"", back.parameters.additionalLayoutParameters.getUTF8String());
  EXPECT_EQ(0u, back.parameters.format);
}

}  // namespace conversion_parameters_test
