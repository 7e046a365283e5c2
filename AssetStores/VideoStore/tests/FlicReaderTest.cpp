// The FLIC reader over headers built by the tests from the format's table
// (no Debian tool writes FLIC), with one frame chunk after them.

#include <gtest/gtest.h>

#include <string>

#include "FlicReader.h"
#include "VideoTestFile.h"

namespace flic_reader_test {

// Builds FLIC files of 144 bytes and checks which ones CFlicReader accepts and what it reads from
// them. The defaults describe a valid file of 100 frames, so a case names only the field it
// changes, and flicFile writes the fields little-endian at their offsets before one 16-byte frame
// chunk. The metadata tests then vary what the caller has already set, since that decides which
// outputs are filled.
struct tHeader {
  u16 magic = 0xAF12;
  u16 frames = 100;
  u16 width = 320, height = 200;
  u32 speed = 40;
  u16 aspectX = 6, aspectY = 5;
  int sizeError = 0;
};

// A header and one frame chunk (size, type 0xF1FA, no sub-chunks).
std::string flicFile(const tHeader& header) {
  std::string bytes(CFlicReader::kHeaderSize + 16, '\0');
  // The true length plus the error, so any sizeError but 0 makes the field disagree with the file.
  putLE(&bytes, 0, u32(bytes.size() + header.sizeError), 4);
  putLE(&bytes, 4, header.magic, 2);
  putLE(&bytes, 6, header.frames, 2);
  putLE(&bytes, 8, header.width, 2);
  putLE(&bytes, 10, header.height, 2);
  putLE(&bytes, 12, 8, 2);
  putLE(&bytes, 16, header.speed, 4);
  putLE(&bytes, 38, header.aspectX, 2);
  putLE(&bytes, 40, header.aspectY, 2);
  putLE(&bytes, 128, 16, 4);
  putLE(&bytes, 132, 0xF1FA, 2);
  return bytes;
}

TEST(FlicReader, TheHeaderMustFitTheFile) {
  const struct {
    const char* what;
    std::string bytes;
    int ok;
  } cases[] = {
      {"FLC", flicFile({}), 1},
      {"FLI", flicFile({.magic = 0xAF11}), 1},
      {"another magic", flicFile({.magic = 0xAF13}), 0},
      {"a size field one byte more", flicFile({.sizeError = 1}), 0},
      {"a size field one byte less", flicFile({.sizeError = -1}), 0},
      {"88 bytes",
       [] {
         std::string bytes = flicFile({}).substr(0, 88);
         // The size field is set to the new length, so the file is refused for being too short and
         // not for a wrong size.
         putLE(&bytes, 0, 88, 4);
         return bytes;
       }(),
       0},
      {"nothing", "", 0},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(item.bytes);
    EXPECT_EQ(item.ok, CFlicReader::isFlic(&file)) << item.what;
  }
}

TEST(FlicReader, TheHeaderFillsWhatTheCallerHasNotSet) {
  CVideoTestFile file(flicFile({}));
  u32 width = 0, height = 0, bitRate = 0;
  u16 aspectX = 0, aspectY = 0;
  double duration = 0, rate = 0;
  ASSERT_EQ(1, CFlicReader::getFlicMetadata(&file, &width, &height, &aspectX, &aspectY, &duration, &rate, &bitRate));
  EXPECT_EQ(320u, width);
  EXPECT_EQ(200u, height);
  EXPECT_EQ(6, aspectX);
  EXPECT_EQ(5, aspectY);
  // 100 frames of 40 ms last 4 s, and 1000 / 40 gives the 25 frames a second below.
  EXPECT_DOUBLE_EQ(4.0, duration);
  EXPECT_DOUBLE_EQ(25.0, rate);
  // 144 bytes over 100 frames of 40 ms.
  EXPECT_EQ(u32(144.0 / 100 * 8 / 40), bitRate);

  width = 640;
  rate = 29.97;
  // A negative duration counts as not set and is replaced, while the positive width and rate are
  // kept.
  duration = -1;
  ASSERT_EQ(1, CFlicReader::getFlicMetadata(&file, &width, &height, nullptr, nullptr, &duration, &rate, nullptr));
  EXPECT_EQ(640u, width);
  EXPECT_DOUBLE_EQ(29.97, rate);
  EXPECT_DOUBLE_EQ(4.0, duration);
}

TEST(FlicReader, ASpeedOrFrameCountOfZeroLeavesTheTimesUnknown) {
  // Either zero leaves duration, rate and bit rate all at 0, yet the call succeeds and still gives
  // the width.
  for (const tHeader& header : {tHeader{.speed = 0}, tHeader{.frames = 0}}) {
    CVideoTestFile file(flicFile(header));
    u32 width = 0, bitRate = 0;
    double duration = 0, rate = 0;
    ASSERT_EQ(1, CFlicReader::getFlicMetadata(&file, &width, nullptr, nullptr, nullptr, &duration, &rate, &bitRate));
    EXPECT_EQ(320u, width);
    EXPECT_EQ(0.0, duration);
    EXPECT_EQ(0.0, rate);
    EXPECT_EQ(0u, bitRate);
  }
  CVideoTestFile broken(flicFile({.sizeError = 1}));
  u32 width = 0;
  EXPECT_EQ(0, CFlicReader::getFlicMetadata(&broken, &width, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  // A refused file leaves the caller's value as it was.
  EXPECT_EQ(0u, width);
}

}  // namespace flic_reader_test
