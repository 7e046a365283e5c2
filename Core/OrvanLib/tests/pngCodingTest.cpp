// Encoding pixel maps as PNG (read back with libpng itself), recognising PNG
// data and reading its header.

#include "pngUtils.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "CPixelMap.h"
#include "ComponentTestSupport.h"
#include "ImageTestSupport.h"
#include "PixelMapTestSupport.h"
#include "TestErrors.h"
#include "TestStreams.h"

namespace {

const std::string kSignature("\x89PNG\r\n\x1A\n", 8);

std::string be32(u32 value) {
  return {char(value >> 24), char(value >> 16 & 0xFF), char(value >> 8 & 0xFF), char(value & 0xFF)};
}

// A chunk with a dummy CRC (the header reader does not check it).
std::string chunk(const std::string& type, const std::string& data) {
  return be32(u32(data.size())) + type + data + "CRC!";
}

std::string pngWithHeader(u8 depth, u8 colorType, const std::string& more = "") {
  const std::string header = be32(300) + be32(200) + std::string{char(depth), char(colorType), 0, 0, 0};
  return kSignature + chunk("IHDR", header) + more + chunk("IEND", "");
}

// The header facts of PNG data read from a buffer and from a stream; both
// forms must agree, and the answer is theirs.
struct HeaderFacts {
  int result = 0;
  u32 width = 0, height = 0, bits = 0;
  int isColor = -1;
  u32 error = 0;
  bool operator==(const HeaderFacts&) const = default;
};

HeaderFacts infoOfBuffer(const std::string& data) {
  const std::string copy = data;  // exact size: a read past the end is caught
  HeaderFacts info;
  info.result = pngGetInfoBuffer(copy.data(), u32(copy.size()), &info.width, &info.height, &info.bits, &info.isColor);
  info.error = takeError();
  return info;
}

// The loader reads through a sub-stream of the components factory.
HeaderFacts infoOfStream(const std::string& data) {
  FakeComponentsScope components;
  MemoryStream stream;
  stream.bytes = data;
  HeaderFacts info;
  info.result = pngGetInfoStream(&stream, &info.width, &info.height, &info.bits, &info.isColor);
  info.error = takeError();
  return info;
}

HeaderFacts infoOf(const std::string& data) {
  const HeaderFacts buffer = infoOfBuffer(data);
  EXPECT_EQ(buffer, infoOfStream(data)) << "the stream form differs";
  return buffer;
}

// PNG data decoded by libpng into 8-bit samples of its own format.
struct PngImage {
  bool read = false;
  u32 width = 0, height = 0, format = 0;
  std::string pixels;
};

PngImage readPng(const std::string& data) {
  PngImage result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return result;
  result.pixels.resize(PNG_IMAGE_SIZE(image));
  result.read = png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr);
  result.width = image.width;
  result.height = image.height;
  result.format = image.format;
  png_image_free(&image);
  return result;
}

// The data of the first chunk of that type.
std::string chunkData(const std::string& png, const std::string& type) {
  for (size_t at = kSignature.size(); at + 8 <= png.size();) {
    const u32 length =
        u32(u8(png[at])) << 24 | u32(u8(png[at + 1])) << 16 | u32(u8(png[at + 2])) << 8 | u8(png[at + 3]);
    if (png.compare(at + 4, 4, type) == 0) return png.substr(at + 8, length);
    at += 12 + length;
  }
  return "";
}

TEST(PngEncoding, ReadBackWithLibpng) {
  const struct {
    const char* name;
    u32 width, bits;
    upmSampleOrder order;
    int isColor;
    std::string rowPixels;  // packed row of the map
    u8 fileDepth, fileColorType;
    u32 readFormat;
    std::string readRow;  // the row as libpng reads it, 8 bits per sample
  } cases[] = {
      // Set bits are black, and black is 0 in the file.
      {"1 bit", 13, 1, upmOrderBits, 0, std::string("\xA5\x80", 2), 1, PNG_COLOR_TYPE_GRAY, PNG_FORMAT_GRAY,
       std::string("\x00\xFF\x00\xFF\xFF\x00\xFF\x00\x00\xFF\xFF\xFF\xFF", 13)},
      {"8-bit gray", 3, 8, upmOrderByte, 0, std::string("\x00\x30\xFF", 3), 8, PNG_COLOR_TYPE_GRAY, PNG_FORMAT_GRAY,
       std::string("\xFF\xCF\x00", 3)},
      {"16-bit gray and alpha", 2, 16, upmOrder16, 0, std::string("\x30\xFF\x00\x80", 4), 8, PNG_COLOR_TYPE_GRAY_ALPHA,
       PNG_FORMAT_GA, std::string("\xCF\xFF\xFF\x80", 4)},
      {"24-bit RGB", 2, 24, upmOrderRGB, 1, std::string("\x10\x20\x30\xF0\x00\x01", 6), 8, PNG_COLOR_TYPE_RGB,
       PNG_FORMAT_RGB, std::string("\x10\x20\x30\xF0\x00\x01", 6)},
      {"32-bit RGBA", 1, 32, upmOrderRGBA, 1, std::string("\x10\x20\x30\xFF", 4), 8, PNG_COLOR_TYPE_RGB_ALPHA,
       PNG_FORMAT_RGBA, std::string("\x10\x20\x30\xFF", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPixelMap map;
    ASSERT_EQ(1, map.newPixelMap(c.width, 2, c.bits, c.order, upmAlignByte, c.isColor, c.bits <= 8));
    const std::string rows = c.rowPixels + c.rowPixels;
    fillPixelMap(&map, std::vector<u8>(rows.begin(), rows.end()), u32(c.rowPixels.size()));
    const std::vector<u8> before = pixelBytes(&map);
    Handle handle(std::string("prefix"));
    ASSERT_EQ(1, map.pixelMapToPNG(handle.get()));
    EXPECT_EQ(before, pixelBytes(&map));
    EXPECT_EQ(0, map.lockCount);

    const std::string written = handle.bytes();
    ASSERT_EQ("prefix", written.substr(0, 6));
    const std::string png = written.substr(6);
    const std::string header = chunkData(png, "IHDR");
    ASSERT_EQ(13u, header.size());
    EXPECT_EQ(c.fileDepth, u8(header[8]));
    EXPECT_EQ(c.fileColorType, u8(header[9]));
    EXPECT_EQ(0, header[12]);  // no interlace
    // 2835 x 2835 pixels per metre.
    EXPECT_EQ(be32(2835) + be32(2835) + std::string(1, '\x01'), chunkData(png, "pHYs"));

    const PngImage image = readPng(png);
    ASSERT_TRUE(image.read);
    EXPECT_EQ(c.width, image.width);
    EXPECT_EQ(2u, image.height);
    EXPECT_EQ(c.readFormat, image.format);
    EXPECT_EQ(c.readRow + c.readRow, image.pixels);
  }
}

TEST(PngEncoding, RefusedMaps) {
  const struct {
    const char* name;
    u32 bits;
    upmSampleOrder order;
    upmAlignment alignment;
    int isColor;
  } cases[] = {
      {"2 bits", 2, upmOrderBits, upmAlignByte, 0},
      {"4 bits", 4, upmOrderBits, upmAlignByte, 0},
      {"8-bit palette", 8, upmOrderByte, upmAlignByte, 1},
      {"40 bits", 40, upmOrder40, upmAlignByte, 1},
      {"rows padded to 32 bits", 24, upmOrderRGB, upmAlign32, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPixelMap map;
    ASSERT_EQ(1, map.newPixelMap(5, 3, c.bits, c.order, c.alignment, c.isColor, c.bits <= 8));
    Handle handle(std::string("keep"));
    EXPECT_EQ(0, map.pixelMapToPNG(handle.get()));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ("keep", handle.bytes());
  }
}

TEST(PngEncoding, HandleThatCannotGrowFails) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(64, 64, 24, upmOrderRGB, upmAlignByte, 1, 0));
  Handle handle{std::string()};
  {
    AllocationWatch failing(true);
    EXPECT_EQ(0, map.pixelMapToPNG(handle.get()));
  }
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(0, map.lockCount);
}

TEST(PngInfo, ColorTypes) {
  const struct {
    u8 depth, colorType;
    u32 bits;
    int isColor;
  } cases[] = {
      {8, 0, 8, 0},  {2, 0, 8, 0},  {8, 2, 24, 1},  {4, 3, 8, 1},
      {8, 4, 16, 0}, {8, 6, 32, 1}, {16, 6, 32, 1},  // the bit depth of the file does not count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.colorType) << " " << int(c.depth));
    // Other chunks before the end are walked over.
    const HeaderFacts info = infoOf(pngWithHeader(c.depth, c.colorType, chunk("tEXt", "Comment\0x")));
    ASSERT_EQ(1, info.result);
    EXPECT_EQ(300u, info.width);
    EXPECT_EQ(200u, info.height);
    EXPECT_EQ(c.bits, info.bits);
    EXPECT_EQ(c.isColor, info.isColor);
  }
}

TEST(PngInfo, UnknownColorTypesAndDamagedDataGiveError2020) {
  const std::string good = pngWithHeader(8, 2);
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"colour type 1", pngWithHeader(8, 1)},
      {"colour type 5", pngWithHeader(8, 5)},
      {"colour type 7", pngWithHeader(8, 7)},
      {"no signature", "GIF89a" + good.substr(6)},
      {"signature only", kSignature},
      {"empty", ""},
      {"cut before the end chunk", good.substr(0, good.size() - 12)},
      {"cut inside the end chunk's header", good.substr(0, good.size() - 6)},
      {"chunk running past the data", kSignature + be32(0xFFFFFFF0) + "IHDR" + good.substr(16)},
      {"header chunk too short", kSignature + chunk("IHDR", "short") + chunk("IEND", "")},
      {"no header chunk", kSignature + chunk("IEND", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HeaderFacts info = infoOf(c.data);
    EXPECT_EQ(0, info.result);
    EXPECT_EQ(2020u, info.error);
  }
  // The end chunk's CRC may be missing.
  EXPECT_EQ(1, infoOf(good.substr(0, good.size() - 4)).result);
}

// A stream longer than the loader's buffer is walked chunk by chunk.
TEST(PngInfo, StreamsLargerThanTheLoadersBuffer) {
  const HeaderFacts info = infoOf(pngWithHeader(8, 6, chunk("IDAT", std::string(100000, 'x'))));
  EXPECT_EQ(1, info.result);
  EXPECT_EQ(32u, info.bits);
}

TEST(PngRecognition, BuffersAndStreams) {
  const struct {
    std::string bytes;
    int isPNG;
  } cases[] = {{kSignature, 1}, {kSignature.substr(0, 7), 0}, {"\x89PNG\r\n\x1A\r", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(c.isPNG, pngIsPNGBuffer(c.bytes.data(), u32(c.bytes.size())));
    MemoryStream stream;
    stream.bytes = c.bytes;
    EXPECT_EQ(c.isPNG, pngIsPNGStream(&stream));
    EXPECT_EQ(0u, takeError());
  }
}

}  // namespace
