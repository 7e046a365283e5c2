// Recognising JPEG data, reading its header and decoding it into pixel maps.

#include <gtest/gtest.h>

#include <string>

#include "CPixelMap.h"
#include "ImageTestSupport.h"
#include "PixelMapTestSupport.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "jpegUtils.h"

namespace {

// A 16 x 8 image of two halves, left `left` and right `right` (pixels of the
// format's size).
std::string halves(const std::string& left, const std::string& right) {
  std::string row = repeatedBytes(left, 8) + repeatedBytes(right, 8);
  return repeatedBytes(row, 8);
}

// The JPEG data with its JFIF density unit and densities replaced.
std::string withDensity(std::string jpeg, u8 unit, u16 x, u16 y) {
  // SOI, marker, length, "JFIF\0", version: the unit is at 13.
  const std::string fields{char(unit), char(x >> 8), char(x & 0xFF), char(y >> 8), char(y & 0xFF)};
  return jpeg.replace(13, fields.size(), fields);
}

TEST(JpegRecognition, BuffersAndStreams) {
  const struct {
    std::string bytes;
    int isJPEG;
  } cases[] = {
      {"\xFF\xD8\xFF", 0},  // three bytes are too few
      {"\xFF\xD8\xFF\xE0", 1}, {"\xFF\xD8\xFE\xE0", 0}, {"\x89PNG\r\n\x1A\n", 0}, {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(c.isJPEG, jpegIsJPEGBuffer(c.bytes.data(), u32(c.bytes.size())));
    MemoryStream stream;
    stream.bytes = c.bytes;
    EXPECT_EQ(c.isJPEG, jpegIsJPEGStream(&stream));
    EXPECT_EQ(0u, takeError());  // a short stream's failing read is silenced
  }
}

TEST(JpegInfo, SizeDepthAndResolution) {
  const std::string gray = libraryEncode(std::string(12 * 5, '\x40'), 12, 5, TJPF_GRAY);
  const std::string rgb = libraryEncode(std::string(7 * 9 * 3, '\x40'), 7, 9, TJPF_RGB);
  const std::string cmyk = libraryEncode(std::string(8 * 8 * 4, '\x40'), 8, 8, TJPF_CMYK);
  const struct {
    const char* name;
    std::string jpeg;
    u32 width, height, bits;
    double xDpi, yDpi;
  } cases[] = {
      {"gray, density without unit", gray, 12, 5, 8, 0, 0},
      {"RGB, dots per inch", withDensity(rgb, 1, 300, 150), 7, 9, 24, 300, 150},
      {"dots per centimetre", withDensity(rgb, 2, 100, 40), 7, 9, 24, 254, 101.6},
      {"densities of 1 give no resolution", withDensity(rgb, 1, 1, 72), 7, 9, 24, 0, 72},
      {"unknown unit", withDensity(rgb, 3, 300, 300), 7, 9, 24, 0, 0},
      {"CMYK without JFIF header", cmyk, 8, 8, 32, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    u32 width = 0, height = 0, bits = 0;
    double xDpi = -1, yDpi = -1;
    ASSERT_EQ(1, jpegGetInfoBuffer(c.jpeg.data(), u32(c.jpeg.size()), &width, &height, &bits, &xDpi, &yDpi));
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
    EXPECT_EQ(c.bits, bits);
    EXPECT_DOUBLE_EQ(c.xDpi, xDpi);
    EXPECT_DOUBLE_EQ(c.yDpi, yDpi);

    MemoryStream stream;
    stream.bytes = c.jpeg;
    width = height = bits = 0;
    ASSERT_EQ(1, jpegGetInfoStream(&stream, &width, &height, &bits, nullptr, &yDpi));
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.bits, bits);
    EXPECT_DOUBLE_EQ(c.yDpi, yDpi);
  }
}

TEST(JpegInfo, DamagedDataAndFailingStreamsFail) {
  const std::string jpeg = libraryEncode(std::string(16 * 16, '\x80'), 16, 16, TJPF_GRAY);
  const size_t scan = jpeg.find("\xFF\xDA");
  ASSERT_NE(std::string::npos, scan);
  for (const std::string& damaged : {std::string(), std::string("\xFF\xD8"), jpeg.substr(0, scan), jpeg.substr(0, 100),
                                     std::string("GIF89a") + jpeg}) {
    SCOPED_TRACE(damaged.size());
    // An exact-size copy, so that a read past the end is caught.
    const std::string copy = damaged;
    EXPECT_EQ(0, jpegGetInfoBuffer(copy.data(), u32(copy.size()), nullptr, nullptr, nullptr, nullptr, nullptr));
    MemoryStream stream;
    stream.bytes = copy;
    EXPECT_EQ(0, jpegGetInfoStream(&stream, nullptr, nullptr, nullptr, nullptr, nullptr));
  }
  for (int failAt : {1, 4, 6}) {  // getSize, setPos, read
    SCOPED_TRACE(failAt);
    MemoryStream stream;
    stream.bytes = jpeg;
    stream.failAt = failAt;
    u32 width = 0;
    EXPECT_EQ(0, jpegGetInfoStream(&stream, &width, nullptr, nullptr, nullptr, nullptr));
  }
}

TEST(JpegDecoding, ColourSpacesGiveTheirMaps) {
  const std::string grayPixels = halves("\x20", "\xE0");
  const std::string rgbPixels = halves(std::string("\xFF\x00\x00", 3), std::string("\x00\x80\xFF", 3));
  const struct {
    const char* name;
    std::string jpeg;
    u32 bits;
    upmSampleOrder order;
    int isColor;
    std::string pixels;  // what the map holds
  } cases[] = {
      // A gray map holds 255 - brightness.
      {"gray", libraryEncode(grayPixels, 16, 8, TJPF_GRAY), 8, upmOrderByte, 0, halves("\xDF", "\x1F")},
      {"YCbCr", libraryEncode(rgbPixels, 16, 8, TJPF_RGB), 24, upmOrderRGB, 1, rgbPixels},
      {"YCCK", libraryEncode(halves("\x10\x20\x30\x40", "\xF0\xE0\xD0\xC0"), 16, 8, TJPF_CMYK), 32, upmOrderCMYK, 1,
       halves("\x10\x20\x30\x40", "\xF0\xE0\xD0\xC0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (upmAlignment alignment : {upmAlignByte, upmAlign32}) {
      CPixelMap map;
      ASSERT_EQ(1, map.newPixelMapFromJPEG(c.jpeg.data(), u32(c.jpeg.size()), alignment, 0, 0));
      EXPECT_EQ(16u, map.width);
      EXPECT_EQ(8u, map.height);
      EXPECT_EQ(c.bits, map.bitsPerPixel);
      EXPECT_EQ(c.order, map.sampleOrder);
      EXPECT_EQ(c.isColor, map.isColor);
      EXPECT_EQ(CPixelMap::calculateRowBytes(16, c.bits, alignment), map.rowBytes);
      const std::vector<u8> bytes = pixelBytes(&map);
      EXPECT_TRUE(bytesNear(c.pixels, std::string(bytes.begin(), bytes.end()), 3));
    }
  }
}

TEST(JpegDecoding, StormYCCKBecomesRGB) {
  const std::string cmyk = halves("\x10\x80\xFF\xC0", "\xFF\xFF\x00\x80");
  const std::string ycck = libraryEncode(cmyk, 16, 8, TJPF_CMYK);
  // What the library decodes, turned into red = C x K / 256 and so on.
  const LibraryImage decoded = libraryDecode(ycck, TJPF_CMYK);
  ASSERT_TRUE(decoded.decoded);
  std::string expected;
  for (size_t i = 0; i < decoded.pixels.size(); i += 4) {
    const u32 k = u8(decoded.pixels[i + 3]);
    for (int c = 0; c < 3; ++c) expected += char((u8(decoded.pixels[i + c]) * k) >> 8);
  }
  const struct {
    const char* name;
    std::string payload;
    bool storm;
  } cases[] = {
      {"Storm segment", "Storm and more", true},
      {"short payload compared over its length", "Sto", true},
      {"other APP13", "Photoshop 3.0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string jpeg = withSegments(ycck, 2, segment(0xED, c.payload));
    CPixelMap map;
    ASSERT_EQ(1, map.newPixelMapFromJPEG(jpeg.data(), u32(jpeg.size()), upmAlign32, 0, 0));
    if (!c.storm) {
      EXPECT_EQ(32u, map.bitsPerPixel);
      continue;
    }
    EXPECT_EQ(24u, map.bitsPerPixel);
    EXPECT_EQ(upmOrderRGB, map.sampleOrder);
    EXPECT_EQ(1, map.isColor);
    EXPECT_EQ(CPixelMap::calculateRowBytes(16, 24, upmAlign32), map.rowBytes);
    EXPECT_EQ(8u * map.rowBytes, ommGetHdlSize(map.pixels));
    const std::vector<u8> bytes = pixelBytes(&map);
    EXPECT_EQ(expected, std::string(bytes.begin(), bytes.end()));
  }
  // A Storm segment does not turn plain CMYK (no YCC transform) into RGB.
  // The library writes YCCK; Adobe transform 0 in its APP14 segment says
  // plain CMYK.
  std::string plain = ycck;
  const size_t adobe = plain.find("Adobe");
  ASSERT_NE(std::string::npos, adobe);
  plain[adobe + 11] = 0;
  plain = withSegments(plain, 2, segment(0xED, "Storm"));
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMapFromJPEG(plain.data(), u32(plain.size()), upmAlignByte, 0, 0));
  EXPECT_EQ(32u, map.bitsPerPixel);
}

TEST(JpegDecoding, LimitsChooseTheReduction) {
  const std::string jpeg = libraryEncode(std::string(4000 * 3000, '\x80'), 4000, 3000, TJPF_GRAY, TJSAMP_GRAY, 50);
  const struct {
    u32 maxWidth, maxHeight, width, height;
  } cases[] = {
      {500, 500, 500, 375},   // at 1/8 the width still reaches 500
      {600, 600, 1000, 750},  // at 1/8 neither 500 nor 375 reaches 600
      {0, 375, 500, 375},    {1000, 0, 1000, 750}, {2001, 1501, 4000, 3000}, {1, 1, 500, 375},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxWidth << " x " << c.maxHeight);
    CPixelMap map;
    ASSERT_EQ(1, map.newPixelMapFromJPEG(jpeg.data(), u32(jpeg.size()), upmAlignByte, c.maxWidth, c.maxHeight));
    EXPECT_EQ(c.width, map.width);
    EXPECT_EQ(c.height, map.height);
  }
  const std::string small = libraryEncode(std::string(9 * 7, '\x80'), 9, 7, TJPF_GRAY);
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMapFromJPEG(small.data(), u32(small.size()), upmAlignByte, 0, 0));
  EXPECT_EQ(9u, map.width);
  EXPECT_EQ(7u, map.height);
}

TEST(JpegDecoding, DamagedDataLeaveNoPixels) {
  const std::string jpeg = libraryEncode(halves("\x20", "\xE0"), 16, 8, TJPF_GRAY);
  const size_t scan = jpeg.find("\xFF\xDA");
  for (size_t length = 0; length < jpeg.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string cut = jpeg.substr(0, length);
    CPixelMap map;
    const int decoded = map.newPixelMapFromJPEG(cut.data(), u32(cut.size()), upmAlignByte, 0, 0);
    // Without a scan there is no image; once the scan begins the library
    // makes a short image of the rows it has.
    if (length < scan) {
      EXPECT_EQ(0, decoded);
    }
    EXPECT_EQ(decoded != 0, map.pixels != nullptr);
  }
  std::string garbled = jpeg;
  for (size_t i = jpeg.find("\xFF\xC4"); i < jpeg.size() - 2; ++i) garbled[i] = char(0xFF);
  CPixelMap map;
  EXPECT_EQ(0, map.newPixelMapFromJPEG(garbled.data(), u32(garbled.size()), upmAlignByte, 0, 0));
  EXPECT_EQ(nullptr, map.pixels);
  EXPECT_EQ(0, map.newPixelMapFromJPEG(jpeg.data(), u32(jpeg.size()), upmAlignment(3), 0, 0));
  EXPECT_EQ(nullptr, map.pixels);
}

}  // namespace
