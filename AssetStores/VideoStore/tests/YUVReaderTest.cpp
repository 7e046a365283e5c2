// The raw YUV reader over files in memory named by the tests: the name
// rules as a table, sizes that are no multiple of the frame, and the
// preview of a frame compared with FFmpeg's own conversion (libswscale,
// BT.709 at studio range, the matrix of these files) of the same frame.

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cmath>
#include <string>
#include <vector>

#include "PreviewPixels.h"
#include "TestStreams.h"
#include "VideoTestFile.h"
#include "VideoTmpFileHandling.h"
#include "YUVReader.h"

namespace yuv_reader_test {

using namespace std::string_literals;

// Both are even, as the half-size chroma planes need. A frame is 352 * 288 luma bytes and two
// planes of a quarter of that, 152064 bytes in all.
constexpr u32 kWidth = 352, kHeight = 288;
const u64 kFrame = CYUVReader::frameSize(kWidth, kHeight);

// Frames of smooth gradients that move with the frame index, so that each
// frame differs and chroma changes slowly between neighbouring pixels.
std::string gradientFrames(unsigned count) {
  // The luma plane comes first, then the two chroma planes. Luma stays within 16 to 235, the first
  // chroma plane within 51 to 200 and the second within 60 to 189, so no value leaves studio
  // range. The first chroma plane changes down the rows and the second along them, so planes mixed
  // up would show.
  std::string bytes;
  for (unsigned f = 0; f < count; ++f) {
    for (u32 y = 0; y < kHeight; ++y)
      for (u32 x = 0; x < kWidth; ++x) bytes += char(16 + (x + 2 * y + 5 * f) % 220);
    for (int plane = 0; plane < 2; ++plane)
      for (u32 y = 0; y < kHeight / 2; ++y)
        for (u32 x = 0; x < kWidth / 2; ++x)
          bytes += char(plane ? 60 + (x / 2 + f) % 130 : 200 - (y / 2 + 3 * f) % 150);
  }
  return bytes;
}

// FFmpeg's RGB of one frame.
std::vector<u8> ffmpegRGB(const std::string& frame) {
  // Source and target sizes are equal, so only the colours are converted. SWS_POINT asks for the
  // nearest chroma sample rather than a blend of neighbours.
  SwsContext* const context = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_RGB24,
                                             SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  // EXPECT, because ASSERT works only in functions that return void.
  EXPECT_TRUE(context);
  const int* const bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // The 0 after the first table marks the source as studio range, the 1 after the second marks the
  // target as full range. Brightness stays 0; contrast and saturation are 1.0 in 16.16 fixed
  // point.
  sws_setColorspaceDetails(context, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
  // The second plane starts after 101376 luma bytes, the third 25344 bytes later, at 5/4 of the
  // luma size. The pointers lead into frame, which must live until sws_scale is done.
  const u8* const planes[3] = {reinterpret_cast<const u8*>(frame.data()),
                               reinterpret_cast<const u8*>(frame.data()) + kWidth * kHeight,
                               reinterpret_cast<const u8*>(frame.data()) + kWidth * kHeight * 5 / 4};
  const int strides[3] = {int(kWidth), int(kWidth / 2), int(kWidth / 2)};
  std::vector<u8> rgb(kWidth * kHeight * 3);
  u8* const out[1] = {rgb.data()};
  const int outStride[1] = {int(kWidth * 3)};
  sws_scale(context, planes, strides, 0, kHeight, out, outStride);
  sws_freeContext(context);
  return rgb;
}

// The size follows an underscore, with x or another underscore between its numbers, and the rate
// follows the next underscore. The rate must be set off from what comes after: 1.yuv passes, 1yuv
// does not. Decimal comma and point both count. An odd width, a doubled underscore, a missing or
// negative rate and a side of 16386 are refused.
TEST(YUVReader, TheNameGivesTheSizeAndFrameRate) {
  const struct {
    const char* name;
    bool ok;
    u32 width, height;
    double rate;
  } cases[] = {
      {"clip_352x288_25.yuv", true, 352, 288, 25},
      {"a_176x144_29.97_cam1.yuv", true, 176, 144, 29.97},
      {"_176x144_25.yuv", true, 176, 144, 25},
      {"box_16x16_7,5_x_y.yuv", true, 16, 16, 7.5},
      {"clip_352_288_25.yuv", true, 352, 288, 25},
      {"clip_351x288_25.yuv", false, 0, 0, 0},
      {"clip__352x288_25.yuv", false, 0, 0, 0},
      {"clip_352x288.yuv", false, 0, 0, 0},
      {"clip_352x288_.yuv", false, 0, 0, 0},
      {"clip_352x288_-25.yuv", false, 0, 0, 0},
      {"clip_352x288_2a.yuv", false, 0, 0, 0},
      {"c_2x2_1.yuv", true, 2, 2, 1},
      {"c_2x2_1yuv", false, 0, 0, 0},
      {"x_16384x16384_25.yuv", true, 16384, 16384, 25},
      {"x_65536x65536_25.yuv", false, 0, 0, 0},
      {"x_16386x2_25.yuv", false, 0, 0, 0},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // Zero before the call, so a refused name must leave no half-read size behind.
    u32 width = 0, height = 0;
    double rate = 0;
    EXPECT_EQ(item.ok, CYUVReader::parseName(item.name, &width, &height, &rate));
    EXPECT_EQ(item.width, width);
    EXPECT_EQ(item.height, height);
    EXPECT_DOUBLE_EQ(item.rate, rate);
  }
}

// Only the comma is a decimal sign here: 2.5 gives 0. Malformed and empty text give 0 too, so the
// result alone does not tell bad input from a zero.
TEST(YUVReader, MyAtofReadsSignsDigitsAndOneComma) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"29,97", 29.97}, {"-2", -2}, {"2-", 0}, {"+7", 7}, {"1,2,3", 0}, {"25", 25}, {"", 0}, {"2.5", 0}};
  for (const auto& item : cases) {
    EXPECT_NEAR(item.value, CYUVReader::myAtof(item.text, int(strlen(item.text))), 1e-12) << item.text;
  }
  // Exactly `length` characters count.
  EXPECT_EQ(29, CYUVReader::myAtof("29,97", 2));
}

// 25 frames at 25 a second last 1 s. The bit rate is in thousands and cut: 152064 * 8 * 25 =
// 30412800 gives 30412.
TEST(YUVReader, TheSizeMustHoldWholeFrames) {
  CVideoTestFile clip(std::string(25 * kFrame, '\x80'), "clip_352x288_25.yuv");
  CYUVReader reader(&clip);
  double duration = 0, rate = 0;
  u32 width = 0, height = 0, bitRate = 0;
  ASSERT_EQ(1, reader.getYUVInfo(&duration, &rate, &width, &height, &bitRate));
  EXPECT_EQ(152064u, kFrame);
  EXPECT_DOUBLE_EQ(1.0, duration);
  EXPECT_DOUBLE_EQ(25.0, rate);
  EXPECT_EQ(352u, width);
  EXPECT_EQ(288u, height);
  EXPECT_EQ(30412u, bitRate);

  // One byte beyond a whole frame is enough to refuse the file, though a frame could be read; the
  // preview is refused too and its pointer stays null.
  CVideoTestFile odd(std::string(kFrame + 1, '\x80'), "clip_352x288_25.yuv");
  CYUVReader oddReader(&odd);
  EXPECT_EQ(0, oddReader.getYUVInfo(&duration, nullptr, nullptr, nullptr, nullptr));
  IPixmap* preview = nullptr;
  EXPECT_EQ(0, oddReader.getYUVPreview(&preview, 352, 288, 25, 0));
  EXPECT_FALSE(preview);
}

// At 10 frames a second, second 2 is frame 20; second 3 would be frame 30, past the 25 there are,
// and gives frame 0.
TEST(YUVReader, ThePreviewIsTheFrameOfItsTimeAsFFmpegConvertsIt) {
  const std::string frames = gradientFrames(25);
  CVideoTestFile clip(frames, "grad_352x288_10.yuv");
  CYUVReader reader(&clip);
  ASSERT_EQ(1, reader.getYUVInfo(nullptr, nullptr, nullptr, nullptr, nullptr));
  const struct {
    u32 seconds;
    unsigned frame;
  } cases[] = {{1, 10}, {0, 0}, {2, 20}, {3, 0}};
  for (const auto& item : cases) {
    SCOPED_TRACE(item.seconds);
    IPixmap* preview = nullptr;
    ASSERT_EQ(1, reader.getYUVPreview(&preview, kWidth, kHeight, 10, item.seconds));
    std::vector<u8> rgb(kWidth * kHeight * 3);
    ASSERT_EQ(kcomSuccess, preview->getPixelsInRect(0, 0, kWidth, kHeight, unsigned(rgb.size()), rgb.data()));
    preview->Release();
    const std::vector<u8> expected = ffmpegRGB(frames.substr(item.frame * kFrame, kFrame));
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); ++i) worst = std::max(worst, std::abs(int(rgb[i]) - int(expected[i])));
    // The two conversions need not round alike, so a channel may be off by up to 3 steps of 255.
    EXPECT_LE(worst, 3);
  }
}

// A raw frame converts as the preview does, its rows bottom first; an index
// past the last frame gives the last.
TEST(YUVReader, RawFramesAreThePreviewsRowsBottomFirst) {
  const std::string frames = gradientFrames(3);
  CVideoTestFile clip(frames, "grad_352x288_1.yuv");
  CYUVReader reader(&clip);
  ASSERT_EQ(1, reader.getYUVInfo(nullptr, nullptr, nullptr, nullptr, nullptr));
  MemoryStream stream;
  stream.bytes = frames;
  // At one frame a second the preview's second is the frame's index. Index 40 is past the three
  // frames and must equal second 2, the last; a preview past the end would show frame 0 instead.
  const struct {
    u64 index;
    u32 seconds;
  } cases[] = {{0, 0}, {2, 2}, {40, 2}};
  for (const auto& item : cases) {
    std::vector<u8> rgb(kWidth * kHeight * 3);
    ASSERT_EQ(kcomSuccess, CVideoTmpFileHandling::getFrame(&stream, kWidth, kHeight, CVideoTmpFileHandling::kFrameYUV,
                                                           item.index, {}, {}, rgb.data()));
    IPixmap* preview = nullptr;
    ASSERT_EQ(1, reader.getYUVPreview(&preview, kWidth, kHeight, 1, item.seconds));
    // No tolerance here: both ways must give the same bytes once the rows are turned over.
    EXPECT_EQ(upsideDown(previewRGB(preview, kWidth, kHeight), kWidth), rgb) << item.index;
  }
}

// The matrix's ends: black and white at studio range, each value clamped
// and truncated; each 2 x 2 square takes its own chroma.
TEST(YUVReader, RawFramePixelsThroughTheMatrix) {
  // 0x10 is 16, black, and 0xEB is 235, white; 0x80 is neutral chroma. White comes out as 255,
  // 254, 255 because green falls just below 255 and is cut. A 2 x 2 frame has six bytes: four luma
  // and one for each chroma plane.
  const struct {
    std::string frame;
    u32 width, height;
    std::vector<u8> rgb;
  } cases[] = {
      {"\x10\x10\x10\x10\x80\x80", 2, 2, std::vector<u8>(12, 0)},
      {"\xEB\xEB\xEB\xEB\x80\x80", 2, 2, {255, 254, 255, 255, 254, 255, 255, 254, 255, 255, 254, 255}},
      // Left square white, right square black; their chroma neutral.
      {"\xEB\xEB\x10\x10\xEB\xEB\x10\x10\x80\x80\x80\x80", 4, 2,
       {255, 254, 255, 255, 254, 255, 0, 0, 0, 0, 0, 0, 255, 254, 255, 255, 254, 255, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& item : cases) {
    MemoryStream stream;
    stream.bytes = item.frame;
    std::vector<u8> rgb(item.rgb.size());
    ASSERT_EQ(kcomSuccess, CVideoTmpFileHandling::getFrame(&stream, item.width, item.height,
                                                           CVideoTmpFileHandling::kFrameYUV, 0, {}, {}, rgb.data()));
    EXPECT_EQ(item.rgb, rgb) << item.width;
  }
  // Top and bottom rows apart: the bottom row is written first.
  MemoryStream twoRows;
  // Two white rows above two black ones, then two bytes for each chroma plane: 12 bytes for 2 x 4.
  // The first output byte belongs to the black bottom row, the last to the white top row.
  twoRows.bytes = "\xEB\xEB\xEB\xEB\x10\x10\x10\x10"s + std::string(4, '\x80');
  std::vector<u8> rgb(4 * 2 * 3);
  ASSERT_EQ(kcomSuccess, CVideoTmpFileHandling::getFrame(&twoRows, 2, 4, CVideoTmpFileHandling::kFrameYUV, 0, {}, {},
                                                         rgb.data()));
  EXPECT_EQ(0, rgb[0]);
  EXPECT_EQ(255, rgb[rgb.size() - 1]);
}

// A 2 x 2 frame needs 6 bytes, so 5 are too few. The cases about size or kind get 100 bytes, so
// that a short stream is not why they fail.
TEST(YUVReader, RawFramesRefused) {
  const struct {
    const char* what;
    std::string bytes;
    u32 width, height, kind;
  } cases[] = {
      {"an odd width", std::string(100, '\x80'), 3, 2, CVideoTmpFileHandling::kFrameYUV},
      {"an odd height", std::string(100, '\x80'), 2, 3, CVideoTmpFileHandling::kFrameYUV},
      {"less than a frame", std::string(5, '\x80'), 2, 2, CVideoTmpFileHandling::kFrameYUV},
      {"an empty stream", "", 2, 2, CVideoTmpFileHandling::kFrameYUV},
      {"no width", std::string(100, '\x80'), 0, 2, CVideoTmpFileHandling::kFrameYUV},
      {"an unknown kind", std::string(100, '\x80'), 2, 2, 4},
  };
  for (const auto& item : cases) {
    MemoryStream stream;
    stream.bytes = item.bytes;
    std::vector<u8> rgb(12);
    EXPECT_NE(kcomSuccess, CVideoTmpFileHandling::getFrame(&stream, item.width, item.height, item.kind, 0, {}, {},
                                                           rgb.data()))
        << item.what;
  }
  std::vector<u8> rgb(12);
  EXPECT_NE(kcomSuccess, CVideoTmpFileHandling::getFrame(nullptr, 2, 2, CVideoTmpFileHandling::kFrameYUV, 0, {}, {},
                                                         rgb.data()));
}

}  // namespace yuv_reader_test
