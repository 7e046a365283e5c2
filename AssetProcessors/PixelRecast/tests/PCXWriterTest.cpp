// The PCX writer, its files read back by pcxtoppm: the header, the
// run-length code, raw lines, the gray palette trailer, and the pixmaps
// PCX cannot hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PCXWriter.h"
#include "Parameters.h"
#include "PixelRecastTestSupport.h"
#include "RasterFileReaders.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace {

// Checks PCX output at three levels: exact header and trailer bytes, the line coders on short
// strings, and whole files decoded by pcxtoppm. Tests that expect a file get it from writtenPCX,
// while the refusal test calls the writer itself and looks at the error and the empty stream.
// Two-byte header fields are stored low byte first, so 0x96 0x00 reads as 150; the casts to u8
// keep bytes above 127 from turning negative.
unsigned le16(const std::string& bytes, size_t at) { return unsigned(u8(bytes[at])) | unsigned(u8(bytes[at + 1])) << 8; }

std::string writtenPCX(IPixmap* pixmap, const char* parameters) {
  const tStreamRef stream = memoryStream();
  uerResetError();
  EXPECT_EQ(1, writePixmapToPCX(pixmap, parametersOf(parameters), stream));
  return streamBytes(stream);
}

TEST(PCXWriter, TheHeaderDescribesPlanesLinesAndPalette) {
  const struct {
    unsigned bits;
    const char* parameters;
    char encoding;
    char bitsPerPlane;
    char planes;
    // The bytes of one plane's line, rounded up to an even number: 100 pixels of one bit take 13
    // bytes and are stored as 14.
    unsigned lineBytes;
    unsigned paletteInformation;
  } cases[] = {{24, "Compression=RLE Resolution=150", 1, 8, 3, 100, 1},
               {8, "Resolution=150", 0, 8, 1, 100, 2},
               {1, "Compression=RLE Resolution=150", 1, 1, 1, 14, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    // Line art gives 1 / 8 = 0 components, so the comparison adds one.
    const tPixmapRef pixmap = memoryPixmap(c.bits, 100, 50, gradientPixels(c.bits / 8 + (c.bits == 1), 100, 50));
    const std::string bytes = writtenPCX(pixmap, c.parameters);
    ASSERT_GT(bytes.size(), 128u);
    EXPECT_EQ(std::string({10, 5, c.encoding, c.bitsPerPlane}), bytes.substr(0, 4));
    EXPECT_EQ(0u, le16(bytes, 4));
    EXPECT_EQ(0u, le16(bytes, 6));
    // The header holds the last column and row, not the size: 100 by 50 pixels give 99 and 49.
    EXPECT_EQ(99u, le16(bytes, 8));
    EXPECT_EQ(49u, le16(bytes, 10));
    EXPECT_EQ(150u, le16(bytes, 12));
    EXPECT_EQ(150u, le16(bytes, 14));
    // Entry k of the header palette is the gray 15 - k three times, so entry 2, at byte 22, holds
    // 13. The first two entries are passed over for line art, where they do not follow this ramp.
    for (int k = c.bits == 1 ? 2 : 0; k < 16; ++k) {
      EXPECT_EQ(std::string(3, char(15 - k)), bytes.substr(16 + 3 * k, 3)) << k;
    }
    EXPECT_EQ(0, bytes[64]);
    EXPECT_EQ(c.planes, bytes[65]);
    EXPECT_EQ(c.lineBytes, le16(bytes, 66));
    EXPECT_EQ(c.paletteInformation, le16(bytes, 68));
    EXPECT_EQ(std::string(58, '\0'), bytes.substr(70, 58));
    if (c.paletteInformation == 2) {
      // The gray palette is found from the end of the file: a marker byte of 12 and 256 entries of
      // three bytes make 769. Gray 10 is at bytes 31 to 33 of the trailer.
      const std::string trailer = bytes.substr(bytes.size() - 769);
      EXPECT_EQ(12, trailer[0]);
      for (unsigned i = 0; i < 256; ++i) EXPECT_EQ(std::string(3, char(i)), trailer.substr(1 + 3 * i, 3)) << i;
    }
  }
}

// A run is a byte of 0xC0 plus its count, then the value: five spaces give 0xC5 and a space. The
// count ends at 63, coded 0xFF, so a run of 64 leaves one byte over. A single value from 0xC0 up
// would be taken for a count, so it is written as a run of one, after 0xC1.
TEST(PCXWriter, TheRunLengthCodeKeepsRunsBelow64AndMarksHighSingles) {
  const struct {
    std::string line;
    std::string coded;
  } cases[] = {
      {"\x10", "\x10"},
      {"\xC0", "\xC1\xC0"},
      {"\xBF\xFF", "\xBF\xC1\xFF"},
      {std::string(5, ' '), "\xC5 "},
      {std::string(63, '\x07'), "\xFF\x07"},
      {std::string(64, '\x07'), "\xFF\x07\x07"},
      {std::string(64, '\xD0'), "\xFF\xD0\xC1\xD0"},
      {std::string(2, '\0') + "a", std::string("\xC2\0a", 3)},
  };
  for (const auto& c : cases) {
    std::string coded;
    comprPcxRLE(reinterpret_cast<const u8*>(c.line.data()), u32(c.line.size()), &coded);
    EXPECT_EQ(c.coded, coded) << c.line.size();
  }
  std::string raw;
  comprPcxNone(reinterpret_cast<const u8*>("\xC0\xC0\x01"), 3, &raw);
  EXPECT_EQ("\xC0\xC0\x01", raw);
}

// Odd widths pad each plane line; runs of high bytes take the run code;
// line art is read by the header palette.
TEST(PCXWriter, PcxtoppmReadsTheRunLengthCodedPixelsBack) {
  constexpr unsigned kWidth = 7, kHeight = 5;
  std::vector<u8> rgb = gradientPixels(3, kWidth, kHeight);
  // Nine interleaved samples are three pixels, so the first line of every plane begins with a run
  // of three bytes above 0xC0.
  for (size_t i = 0; i < 9; ++i) rgb[i] = 0xD0;
  const std::vector<u8> grays = gradientPixels(1, kWidth, kHeight);
  // The image read back is compared as RGB, so each gray is expected three times.
  std::vector<u8> grayRGB;
  for (u8 gray : grays) grayRGB.insert(grayRGB.end(), 3, gray);
  // Line art: 1 is ink, black.
  const std::vector<u8> bits = {0xA0, 0x42, 0x18, 0xFE, 0x00};
  std::vector<u8> bitsRGB;
  for (unsigned y = 0; y < kHeight; ++y) {
    // The leftmost pixel is the top bit: 0xA0 puts ink at x = 0 and x = 2. With 7 pixels a row,
    // the lowest bit is padding and is not compared.
    for (unsigned x = 0; x < kWidth; ++x) bitsRGB.insert(bitsRGB.end(), 3, (bits[y] >> (7 - x)) & 1 ? 0 : 255);
  }
  const struct {
    unsigned bits;
    const std::vector<u8>& pixels;
    const std::vector<u8>& expected;
  } cases[] = {{24, rgb, rgb}, {8, grays, grayRGB}, {1, bits, bitsRGB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const tNetpbmImage read = readWithNetpbm(
        PCXTOPPM_PROGRAM, writtenPCX(memoryPixmap(c.bits, kWidth, kHeight, c.pixels), "Compression=RLE"));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(kWidth, read.width);
    EXPECT_EQ(c.expected, read.rgb);
  }
}

// pcxtoppm takes no raw lines, so their bytes are checked here: each row's
// red, green and blue plane lines, padded to an even length.
TEST(PCXWriter, CompressionNoneWritesTheRawPlaneLines) {
  // The first row's pixels are (1, 2, 3), (0xC4, 0xC5, 0xC6) and (7, 8, 9), so its red line is 1,
  // 0xC4, 7 and a zero for padding. Two rows of three planes of 4 bytes make the 24 bytes after
  // the 128-byte header. The values above 0xC0 must appear without a count before them.
  const std::vector<u8> rgb = {1, 2, 3, 0xC4, 0xC5, 0xC6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const std::string bytes = writtenPCX(memoryPixmap(24, 3, 2, rgb), "Compression=None");
  EXPECT_EQ(std::string("\x01\xC4\x07\0\x02\xC5\x08\0\x03\xC6\x09\0\x0A\x0D\x10\0\x0B\x0E\x11\0\x0C\x0F\x12\0", 24),
            bytes.substr(128));
}

TEST(PCXWriter, DeepPixmapsAndSidesAbove65535AreRefused) {
  const tPixmapRef deep = memoryPixmap(32, 4, 4, std::vector<u8>(64));
  // One row more than the 65535 allowed; the width and depth are valid, so the height alone causes
  // the refusal.
  const tPixmapRef tall = memoryPixmap(1, 1, 65536, {});
  for (IPixmap* pixmap : {static_cast<IPixmap*>(deep), static_cast<IPixmap*>(tall)}) {
    const tStreamRef stream = memoryStream();
    uerResetError();
    EXPECT_EQ(0, writePixmapToPCX(pixmap, parametersOf(""), stream));
    EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());
    EXPECT_EQ("", streamBytes(stream));
  }
}

}  // namespace
