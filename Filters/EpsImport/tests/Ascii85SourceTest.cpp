// The ASCII85 text of JPEG data: groups, the final partial group, "z",
// skipped white space, the "~>" end, characters that end the data and
// groups too large for 32 bits.

#include <gtest/gtest.h>

#include <string>

#include "Ascii85Source.h"
#include "EpsPreviewSupport.h"

namespace {

class Ascii85SourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerPreviewComponents(); }

  // Every byte the source gives, in fills of `room` bytes.
  static std::string decoded(const std::string& text, u32 room = CAscii85Source::kFillSize) {
    PreviewFile file(text);
    file.reader()->setPos(0);
    CAscii85Source source(file.reader());
    std::string bytes;
    u8 buffer[CAscii85Source::kFillSize];
    while (const u32 got = source.fill(buffer, room)) bytes.append(reinterpret_cast<char*>(buffer), got);
    return bytes;
  }
};

TEST_F(Ascii85SourceTest, DecodesAsTheTextSays) {
  const struct {
    const char* name;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"two groups", "87cURD_*#T~>", "Hello, w"},
      {"two final digits give one byte", "5l~>", "A"},
      {"three give two", "5sb~>", "AB"},
      {"four give three", "5sdp~>", "ABC"},
      {"z is four zero bytes", "z5l~>", std::string(4, '\0') + "A"},
      {"white space is skipped", "87c\r\nU\tR D_*\n#T~>", "Hello, w"},
      {"~> ends the data", "5sdp~>5sdp", "ABC"},
      {"another character ends it", "87cURD_*#T{5sdp", "Hello, w"},
      {"the end of the data ends it", "87cURD_*#T", "Hello, w"},
      {"a single final digit gives nothing", "87cUR5~>", "Hell"},
      {"the largest group", "s8W-!~>", "\xFF\xFF\xFF\xFF"},
      {"a group past 32 bits ends the data", "87cURuuuuu87cUR~>", "Hell"},
      {"z inside a group ends it", "87cUR5lz5sdp~>", "HellA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bytes, decoded(c.text));
  }
}

TEST_F(Ascii85SourceTest, FillsAndSkipsAcrossGroups) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += char(i * 13 + i / 7);
  const std::string text = ascii85(bytes);
  EXPECT_TRUE(bytes == decoded(text));
  EXPECT_TRUE(bytes == decoded(text, 3));

  PreviewFile file(text);
  file.reader()->setPos(0);
  CAscii85Source source(file.reader());
  ASSERT_TRUE(source.skip(5003));
  u8 next[2] = {};
  ASSERT_EQ(2u, source.fill(next, 2));
  EXPECT_EQ(u8(bytes[5003]), next[0]);
  EXPECT_EQ(u8(bytes[5004]), next[1]);
  EXPECT_FALSE(source.skip(bytes.size()));
}

}  // namespace
