// The BMP writer, its files read back by the BMP filter's pixmap
// (CBMPPixmap) and by bmptopnm: headers, palettes, bottom-up padded rows,
// resolution, and the files BMP cannot hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BMPUtils.h"
#include "BMPWriter.h"
#include "CBMPPixmap.h"
#include "Parameters.h"
#include "PixelRecastTestSupport.h"
#include "RasterFileReaders.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace {

// Writes small pixmaps to memory streams as BMP and checks the bytes field by field, then has two
// separate readers decode them. writtenBMP yields the file's bytes, le32 picks header fields out
// of them, and readByBMPPixmap feeds them to the filter's pixmap. The last test covers input that
// must be refused with the parameter error.
u32 le32(const std::string& bytes, size_t at) {
  return u32(u8(bytes[at])) | u32(u8(bytes[at + 1])) << 8 | u32(u8(bytes[at + 2])) << 16 |
         u32(u8(bytes[at + 3])) << 24;
}

std::string writtenBMP(IPixmap* pixmap, const char* parameters) {
  const tStreamRef stream = memoryStream();
  // Clears an error left by earlier code, since the writer keeps a pending error instead of
  // recording its own.
  uerResetError();
  EXPECT_EQ(1, writePixmapToBMP(pixmap, parametersOf(parameters), stream));
  return streamBytes(stream);
}

// The RGB pixels the BMP filter's pixmap reads from `bytes`.
std::vector<u8> readByBMPPixmap(const std::string& bytes, unsigned width, unsigned height) {
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  // Writing left the position at the end; the reader is given the stream from its start.
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  tBitmapInfo info = {};
  EXPECT_EQ(1, getBitmapInformation(stream, 0, &info));
  tPixmapRef pixmap;
  EXPECT_EQ(kcomSuccess, CBMPPixmap::createPixmap(stream, &info, &pixmap));
  // The empty result fails the caller's comparison instead of the test using a null pixmap.
  if (!pixmap) return {};
  std::vector<u8> rgb(size_t(width) * height * 3);
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, width * 3, rgb.data()));
  return rgb;
}

TEST(BMPWriter, HeadersPalettesAndRowsFollowTheDepth) {
  constexpr unsigned kWidth = 3, kHeight = 2;
  const std::vector<u8> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const std::vector<u8> grays = {0, 100, 255, 30, 60, 90};
  const std::vector<u8> bits = {0xA0, 0x40};  // 1 0 1 / 0 1 0
  // Offsets are 54 header bytes plus 4 per palette entry: 54, 54 + 256 x 4 = 1078 and 54 + 2 x 4 =
  // 62. Rows of 9, 3 and 1 bytes are padded to multiples of 4: 12, 4 and 4.
  const struct {
    unsigned bits;
    const std::vector<u8>& pixels;
    u32 offset;
    u32 storedRowBytes;
    std::vector<u8> expected;  // the RGB pixels read back
  } cases[] = {
      {24, rgb, 54, 12, rgb},
      {8, grays, 1078, 4, {0, 0, 0, 100, 100, 100, 255, 255, 255, 30, 30, 30, 60, 60, 60, 90, 90, 90}},
      {1, bits, 62, 4, {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string bytes = writtenBMP(memoryPixmap(c.bits, kWidth, kHeight, c.pixels), "Resolution=300");
    // Stops here on a wrong size, because the checks below index into the bytes.
    ASSERT_EQ(c.offset + c.storedRowBytes * kHeight, bytes.size());
    EXPECT_EQ("BM", bytes.substr(0, 2));
    EXPECT_EQ(bytes.size(), le32(bytes, 2));
    EXPECT_EQ(c.offset, le32(bytes, 10));
    EXPECT_EQ(40u, le32(bytes, 14));
    EXPECT_EQ(kWidth, le32(bytes, 18));
    EXPECT_EQ(kHeight, le32(bytes, 22));
    // Two 16-bit fields read as one: planes, 1, in the low half and the depth in the high half, so
    // 24 bits give 0x00180001.
    EXPECT_EQ(c.bits << 16 | 1, le32(bytes, 26));
    EXPECT_EQ(0u, le32(bytes, 30));
    EXPECT_EQ(c.storedRowBytes * kHeight, le32(bytes, 34));
    // The field counts pixels per metre: 300 / 0.0254 = 11811.02.
    EXPECT_EQ(11811u, le32(bytes, 38));  // 300 dots per inch
    EXPECT_EQ(11811u, le32(bytes, 42));
    // The palette entry count: 0 for 24 bits, 256 for 8 and 2 for 1.
    EXPECT_EQ((c.offset - 54) / 4, le32(bytes, 46));
    EXPECT_EQ(c.expected, readByBMPPixmap(bytes, kWidth, kHeight));
    const tNetpbmImage read = readWithNetpbm(BMPTOPNM_PROGRAM, bytes);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(c.expected, read.rgb);
  }
}

TEST(BMPWriter, TwentyFourBitRowsAreStoredBottomUpInBlueGreenRedPadded) {
  const std::vector<u8> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const std::string bytes = writtenBMP(memoryPixmap(24, 3, 2, rgb), "");
  // The lower row, 10 to 18, comes first, each pixel reversed: 10, 11, 12 is stored as 0C 0B 0A.
  // Three zeros fill 9 bytes up to 12. The explicit length of 24 keeps the zeros inside the
  // string.
  EXPECT_EQ(std::string("\x0C\x0B\x0A\x0F\x0E\x0D\x12\x11\x10\0\0\0\x03\x02\x01\x06\x05\x04\x09\x08\x07\0\0\0", 24),
            bytes.substr(54));
}

TEST(BMPWriter, OtherDepthsAndFilesOf4GigabytesAreRefused) {
  const tPixmapRef grayAlpha = memoryPixmap(16, 4, 4, std::vector<u8>(32));
  const tStreamRef stream = memoryStream();
  uerResetError();
  EXPECT_EQ(0, writePixmapToBMP(grayAlpha, parametersOf(""), stream));
  EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());

  const tPixmapRef pixmap = memoryPixmap(24, 8, 8, gradientPixels(3, 8, 8));
  // The position is 16 bytes short of 4 GB, while this file needs 54 + 8 x 24 = 246 bytes.
  CPositionStream nearTheLimit(0xFFFFFFF0u);
  EXPECT_EQ(0, writePixmapToBMP(pixmap, parametersOf(""), &nearTheLimit));
  EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());
}

}  // namespace
