// The PNG writer, its files read back with libpng: colour types and bit
// depths, resolution, profile, XMP, interlace, compression level, gray of
// gray+alpha, and a failing stream.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "ImageFileReaders.h"
#include "PNGWriter.h"
#include "Parameters.h"
#include "PixelRecastTestSupport.h"

namespace {

// Each test builds a small pixmap in memory, has writePixmapToPNG write it to a stream and
// compares what libpng reads back: header fields, embedded chunks and rows. writtenPNG is the way
// to a successful write: it expects the result 1 and hands over the stream's bytes. The two tests
// of failure therefore call the writer directly and expect 0. Where a test compares two files,
// both come from the same pixmap, so that only the parameters differ.
std::string writtenPNG(IPixmap* pixmap, const char* parameters, unsigned char** xmp = nullptr,
                       unsigned char** icc = nullptr) {
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(1, writePixmapToPNG(pixmap, parametersOf(parameters), xmp, icc, stream));
  return streamBytes(stream);
}

TEST(PNGWriter, ColourTypeAndBitDepthFollowTheDepth) {
  const struct {
    unsigned bits;
    int colorType;
    int bitDepth;
  } cases[] = {{24, PNG_COLOR_TYPE_RGB, 8},
               {32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
               {16, PNG_COLOR_TYPE_GRAY_ALPHA, 8},
               {8, PNG_COLOR_TYPE_GRAY, 8},
               {1, PNG_COLOR_TYPE_GRAY, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    constexpr unsigned kWidth = 13, kHeight = 5;
    // The gradient is made as single bytes, with the row's byte count as its width, so that one
    // call fills rows of any depth, even of 1 bit.
    std::vector<u8> pixels = gradientPixels(1, unsigned(pixmapRowBytes(kWidth, c.bits)), kHeight);
    if (c.bits == 16) {
      for (size_t i = 0; i < pixels.size(); i += 2) pixels[i + 1] = 255;  // opaque: gray alone
    }
    if (c.bits == 1) {
      // 13 pixels of 1 bit take two bytes, 8 + 5, so 0xF8 keeps the five used bits of the second.
      // The mask also falls on the first byte of a row, which does no harm, as the expected rows
      // are cut from the same masked buffer.
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] &= 0xF8;  // padding bits stay 0
    }
    const tPixmapRef pixmap = memoryPixmap(c.bits, kWidth, kHeight, pixels);
    const tPNGFile file = readPNG(writtenPNG(pixmap, ""));
    ASSERT_TRUE(file.read);
    EXPECT_EQ(kWidth, file.width);
    EXPECT_EQ(kHeight, file.height);
    EXPECT_EQ(c.colorType, file.colorType);
    EXPECT_EQ(c.bitDepth, file.bitDepth);
    EXPECT_EQ(PNG_INTERLACE_NONE, file.interlace);
    const size_t rowBytes = pixmapRowBytes(kWidth, c.bits);
    for (unsigned y = 0; y < kHeight; ++y) {
      std::vector<u8> expected(pixels.begin() + y * rowBytes, pixels.begin() + (y + 1) * rowBytes);
      if (c.bits == 16) {
        // Only the even bytes, the gray, are complemented. The cast is needed because ~ works on
        // int and would give a negative number.
        for (size_t i = 0; i < expected.size(); i += 2) expected[i] = u8(~expected[i]);
      }
      EXPECT_EQ(expected, file.rows[y]) << "row " << y;
    }
  }
}

TEST(PNGWriter, GrayAlphaGrayIsComplementedAndAlphaKept) {
  const tPixmapRef pixmap = memoryPixmap(16, 2, 1, {200, 128, 0, 7});
  const tPNGFile file = readPNG(writtenPNG(pixmap, ""));
  ASSERT_EQ(1u, file.rows.size());
  // 255 - 200 = 55 and 255 - 0 = 255, while the alphas 128 and 7 come through as they were.
  EXPECT_EQ((std::vector<u8>{55, 128, 255, 7}), file.rows[0]);
}

TEST(PNGWriter, ResolutionProfileAndXMPAreEmbedded) {
  const tPixmapRef pixmap = memoryPixmap(24, 4, 4, gradientPixels(3, 4, 4));
  const std::string profile = sRGBProfile();
  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";
  const CTestHandle xmp(packet), icc(profile);
  const tPNGFile file = readPNG(writtenPNG(pixmap, "Resolution=254", xmp.get(), icc.get()));
  ASSERT_TRUE(file.read);
  // PNG counts pixels per metre: 254 dpi / 0.0254 is exactly 10000, so no rounding blurs the
  // check.
  EXPECT_EQ(10000u, file.xPerMetre);
  EXPECT_EQ(10000u, file.yPerMetre);
  EXPECT_EQ(PNG_RESOLUTION_METER, file.physUnit);
  EXPECT_EQ("ICCProfile", file.iccName);
  EXPECT_EQ(profile, file.icc);
  EXPECT_EQ("XML:com.adobe.xmp", file.xmpKey);
  EXPECT_EQ(PNG_ITXT_COMPRESSION_NONE, file.xmpCompression);
  EXPECT_EQ(packet, file.xmp);
}

TEST(PNGWriter, EmptyHandlesEmbedNothing) {
  const tPixmapRef pixmap = memoryPixmap(8, 2, 2, {1, 2, 3, 4});
  const CTestHandle xmp(""), icc("");
  const tPNGFile file = readPNG(writtenPNG(pixmap, "", xmp.get(), icc.get()));
  ASSERT_TRUE(file.read);
  EXPECT_EQ("", file.iccName);
  EXPECT_EQ("", file.xmpKey);
}

TEST(PNGWriter, AnUnsoundProfileIsLeftOut) {
  const tPixmapRef pixmap = memoryPixmap(24, 2, 2, gradientPixels(3, 2, 2));
  // One byte repeated 3000 times has no valid ICC header. The profile alone may be dropped:
  // writtenPNG still expects success, and both rows must come back.
  const CTestHandle icc(std::string(3000, '\x5A'));
  const tPNGFile file = readPNG(writtenPNG(pixmap, "", nullptr, icc.get()));
  ASSERT_TRUE(file.read);
  EXPECT_EQ("", file.iccName);
  EXPECT_EQ(2u, file.rows.size());
}

TEST(PNGWriter, InterlaceGivesAdam7WithTheSameRows) {
  // Adam7 works in tiles of 8 x 8; 17 x 9 leaves one pixel over on each side, so that partly
  // filled tiles are covered too.
  const std::vector<u8> pixels = gradientPixels(4, 17, 9);
  const tPixmapRef pixmap = memoryPixmap(32, 17, 9, pixels);
  const tPNGFile plain = readPNG(writtenPNG(pixmap, ""));
  const tPNGFile interlaced = readPNG(writtenPNG(pixmap, "UseInterlace=1"));
  ASSERT_TRUE(interlaced.read);
  EXPECT_EQ(PNG_INTERLACE_ADAM7, interlaced.interlace);
  EXPECT_EQ(plain.rows, interlaced.rows);
}

TEST(PNGWriter, CompressionRateSetsTheLevel) {
  const tPixmapRef pixmap = memoryPixmap(24, 64, 64, repeatedPixel({10, 20, 30}, 64 * 64));
  const std::string library = writtenPNG(pixmap, "CompressionRate=-1");
  // libpng's own default is zlib's, level 6.
  EXPECT_EQ(writtenPNG(pixmap, "CompressionRate=6"), library);
  // 10 lies beyond zlib's highest level, 9, and must give the same bytes as the default instead of
  // a failure.
  EXPECT_EQ(library, writtenPNG(pixmap, "CompressionRate=10"));
  const std::string stored = writtenPNG(pixmap, "CompressionRate=0");
  // Level 0 stores without compressing: 64 rows of 192 bytes and a filter byte each make 12352
  // bytes, and the chunks around them make the file larger still.
  EXPECT_GT(stored.size(), 64u * (64 * 3 + 1));
  EXPECT_LT(library.size(), 1000u);
  EXPECT_EQ(readPNG(stored).rows, readPNG(library).rows);
}

TEST(PNGWriter, AStreamThatFailsEndsTheWriteKeepingWhatWasWritten) {
  const tPixmapRef pixmap = memoryPixmap(24, 40, 40, gradientPixels(3, 40, 40));
  CFailingStream stream(3);
  EXPECT_EQ(0, writePixmapToPNG(pixmap, parametersOf(""), nullptr, nullptr, &stream));
  const std::string bytes = stream.bytes();
  // 8 bytes are the PNG signature, so at least that much must have reached the stream before it
  // failed.
  EXPECT_GE(bytes.size(), 8u);
  EXPECT_EQ(0, bytes.compare(0, 4, "\x89PNG"));
}

TEST(PNGWriter, PixmapsWithoutPixelsFail) {
  // The depth of 40 bits is none of those in the first test's table, and the pixel data is empty;
  // the writer must answer 0.
  const tPixmapRef pixmap = memoryPixmap(40, 2, 2, {});
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(0, writePixmapToPNG(pixmap, parametersOf(""), nullptr, nullptr, stream));
}

}  // namespace
