// The Scitex CT writer: the header's fields and texts, the lines
// interleaved by channel and padded to even lengths, and the depths it
// refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Parameters.h"
#include "PixelRecastTestSupport.h"
#include "SCTWriter.h"
#include "TestErrors.h"

namespace {

std::string writtenSCT(IPixmap* pixmap, const char* parameters) {
  const tStreamRef stream = memoryStream();
  uerResetError();
  EXPECT_EQ(1, writePixmapToSCT(pixmap, parametersOf(parameters), stream));
  return streamBytes(stream);
}

TEST(SCTWriter, InchesAreWrittenAsMantissaAndExponent) {
  const struct {
    double inches;
    const char* text;
  } cases[] = {{4.5, "+.45000000E+01"},       {1, "+.10000000E+01"},    {10, "+.10000000E+02"},
               {0.03, "+.03000000E+00"},      {123.25, "+.12325000E+03"}, {9.9999999999, "+.10000000E+02"},
               {0.999999999999, "+.10000000E+01"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, sctInchesText(c.inches)) << c.inches;
}

TEST(SCTWriter, TheHeaderHoldsChannelsMaskAndSizes) {
  const struct {
    unsigned bits;
    char channels;
    char mask;
  } cases[] = {{8, 1, 8}, {24, 3, 7}, {32, 4, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const tPixmapRef pixmap = memoryPixmap(c.bits, 3, 450, gradientPixels(c.bits / 8, 3, 450));
    const std::string bytes = writtenSCT(pixmap, "Resolution=100");
    ASSERT_EQ(2048u + 450u * 4 * unsigned(c.channels), bytes.size());
    EXPECT_EQ(std::string(80, ' ') + "CT" + std::string(942, '\0'), bytes.substr(0, 1024));
    EXPECT_EQ(std::string({1, c.channels, 0, c.mask}), bytes.substr(1024, 4));
    EXPECT_EQ("+.45000000E+01+.03000000E+00+00000000450+00000000003", bytes.substr(1028, 52));
    EXPECT_EQ(std::string(968, '\0'), bytes.substr(1080, 968));
  }
}

TEST(SCTWriter, EachRowIsWrittenChannelByChannelInEvenLines) {
  const std::vector<u8> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  EXPECT_EQ(std::string("\x01\x04\x07\0\x02\x05\x08\0\x03\x06\x09\0\x0B\x0E\x11\0\x0C\x0F\x12\0\x0D\x10\x13\0", 24),
            writtenSCT(memoryPixmap(24, 3, 2, rgb), "").substr(2048));
  const std::vector<u8> cmyk = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ("\x01\x05\x02\x06\x03\x07\x04\x08", writtenSCT(memoryPixmap(32, 2, 1, cmyk), "").substr(2048));
}

TEST(SCTWriter, OtherDepthsAreRefused) {
  for (unsigned bits : {1u, 16u}) {
    SCOPED_TRACE(bits);
    const tStreamRef stream = memoryStream();
    uerResetError();
    EXPECT_EQ(0, writePixmapToSCT(memoryPixmap(bits, 4, 4, std::vector<u8>(32)), parametersOf(""), stream));
    EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());
  }
}

}  // namespace
