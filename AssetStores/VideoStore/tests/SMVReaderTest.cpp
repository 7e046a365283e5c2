// The SMV reader over files built by the tests: a sound part FFmpeg writes
// as WAV (or one built from the layout), then the video header and blocks
// of JPEG images, made by cjpeg from frames stacked one above the other.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "MPEGTestSupport.h"
#include "PreviewPixels.h"
#include "SMVReader.h"
#include "TestStreams.h"
#include "VideoTestFile.h"
#include "VideoTmpFileHandling.h"

namespace smv_reader_test {

constexpr u32 kWidth = 32, kHeight = 16, kFramesPerBlock = 4, kBlocks = 3;

struct tVideoHeader {
  const char* signature = "SMV002000";
  u32 width = kWidth, height = kHeight;
  u32 headerLength = 12;
  u32 blockSize = 0;
  u32 frameRate = 2;
  u32 framesPerBlock = kFramesPerBlock;
};

// The video header, padded to its data start.
std::string videoHeader(const tVideoHeader& header) {
  std::string bytes(std::max<size_t>(header.headerLength * 3 + 6, 39), '\0');
  bytes.replace(0, 9, header.signature);
  putLE(&bytes, 9, header.width, 3);
  putLE(&bytes, 12, header.height, 3);
  putLE(&bytes, 15, header.headerLength, 3);
  putLE(&bytes, 21, header.blockSize, 3);
  putLE(&bytes, 24, header.frameRate, 3);
  putLE(&bytes, 27, 9999, 3);
  putLE(&bytes, 36, header.framesPerBlock, 3);
  return bytes;
}

// A sound part of the layout: a 20-byte format of 22050 Hz stereo at
// 88200 bytes per second, and a "data" chunk of `dataSize` bytes.
std::string builtSound(u32 dataSize, u32 formatSize = 20) {
  std::string bytes(20 + formatSize + 8 + dataSize, '\0');
  bytes.replace(0, 4, "RIFF");
  putLE(&bytes, 4, u32(bytes.size() - 8), 4);
  bytes.replace(8, 8, "WAVEfmt ");
  putLE(&bytes, 16, formatSize, 4);
  putLE(&bytes, 20, 0x11, 2);
  putLE(&bytes, 22, 2, 2);
  putLE(&bytes, 24, 22050, 4);
  putLE(&bytes, 28, 88200, 4);
  bytes.replace(20 + formatSize, 4, "data");
  putLE(&bytes, 24 + formatSize, dataSize, 4);
  return bytes;
}

// FFmpeg's WAV of half a second of a sine: IMA ADPCM has the 20-byte
// format SMV files carry, and FFmpeg adds "fact" and "LIST" chunks.
std::string ffmpegSound(const TestFolder& folder, const std::string& codec) {
  const std::string path = folder.path("sound." + codec + ".wav");
  if (!mpeg_test::ffmpeg("-f lavfi -i sine=sample_rate=22050 -t 0.5 -ac 2 -c:a " + codec + " -f wav " + path))
    return "";
  return TestFolder::read(path);
}

// The RGB of frame `frame`: smooth gradients whose colours move with it.
std::vector<u8> frameImage(unsigned frame) {
  std::vector<u8> rgb;
  for (u32 y = 0; y < kHeight; ++y) {
    for (u32 x = 0; x < kWidth; ++x) {
      rgb.push_back(u8(20 + x * 2 + frame * 13));
      rgb.push_back(u8(200 - y * 5 - frame * 9));
      rgb.push_back(u8(30 + (x + y) * 2 + frame * 11));
    }
  }
  return rgb;
}

// cjpeg's JPEG of frames `first` to `first + count - 1` stacked top to bottom.
std::string stackedJPEG(const TestFolder& folder, unsigned first, unsigned count) {
  const std::string jpeg = folder.path("block.jpg");
  std::string image = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight * count) + "\n255\n";
  for (unsigned f = first; f < first + count; ++f) {
    const std::vector<u8> rgb = frameImage(f);
    image.append(rgb.begin(), rgb.end());
  }
  const std::string ppm = folder.writeFile("block.ppm", image);
  if (std::system(("cjpeg -quality 95 -outfile " + jpeg + " " + ppm).c_str()) != 0) return "";
  return TestFolder::read(jpeg);
}

// Blocks of the same size, each holding one JPEG image.
std::string blocks(const std::vector<std::string>& images, u32* blockSize) {
  size_t largest = 0;
  for (const std::string& image : images) largest = std::max(largest, image.size());
  *blockSize = u32(largest + 100);
  std::string bytes;
  for (const std::string& image : images) bytes += image + std::string(*blockSize - image.size(), '\0');
  return bytes;
}

// A file of FFmpeg's sound and kBlocks blocks of stacked frames (or of
// `images`).
std::string smvFile(const TestFolder& folder, std::vector<std::string> images = {}, u32 frameRate = 2) {
  if (images.empty()) {
    for (unsigned b = 0; b < kBlocks; ++b) images.push_back(stackedJPEG(folder, b * kFramesPerBlock, kFramesPerBlock));
  }
  tVideoHeader header{.frameRate = frameRate};
  const std::string data = blocks(images, &header.blockSize);
  return ffmpegSound(folder, "adpcm_ima_wav") + videoHeader(header) + data;
}

TEST(SMVReader, OnlyASoundPartFollowedByTheVideoIsRecognised) {
  TestFolder folder;
  const std::string video = videoHeader({.blockSize = 100}) + std::string(300, '\0');
  std::string shortRiff = builtSound(10) + video;
  putLE(&shortRiff, 4, u32(shortRiff.size()), 4);
  const struct {
    const char* what;
    std::string bytes;
    int recognised, read;
  } cases[] = {
      {"FFmpeg's sound and the video", smvFile(folder), 1, 1},
      {"the video alone", video, 0, 1},
      {"FFmpeg's sound alone", ffmpegSound(folder, "adpcm_ima_wav"), 0, 0},
      {"a RIFF size past the file, its chunks read", shortRiff, 0, 1},
      {"a 16-byte format", ffmpegSound(folder, "pcm_s16le") + video, 1, 0},
      {"nothing", "", 0, 0},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(item.bytes);
    EXPECT_EQ(item.recognised, CSMVReader::isSMV(&file)) << item.what;
    EXPECT_EQ(item.read, CSMVReader::getSMVInfo(&file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr))
        << item.what;
  }
}

TEST(SMVReader, TheSoundAgreesWithFFprobeAndTheVideoComesFromItsHeader) {
  TestFolder folder;
  // At 24 frames per second the file lasts half a second, as its sound.
  const std::string bytes = smvFile(folder, {}, 24);
  ASSERT_FALSE(ffmpegSound(folder, "adpcm_ima_wav").empty());
  auto sound = mpeg_test::probe(folder, "sound.adpcm_ima_wav.wav", "a");
  CVideoTestFile file(bytes);
  double duration = 0, rate = 0;
  u32 width = 0, height = 0, bitRate = 0, videoBitRate = 0, audioBitRate = 0, sampleRate = 0;
  u16 channels = 0;
  tSMVJPEGInfo info;
  ASSERT_EQ(1, CSMVReader::getSMVInfo(&file, &duration, &rate, &width, &height, &bitRate, &videoBitRate, &audioBitRate,
                                      &channels, &sampleRate, &info));
  EXPECT_EQ(sound["channels"], std::to_string(channels));
  EXPECT_EQ(sound["sample_rate"], std::to_string(sampleRate));
  EXPECT_EQ(sound["bit_rate"], std::to_string(audioBitRate));
  EXPECT_EQ(kWidth, width);
  EXPECT_EQ(kHeight, height);
  EXPECT_DOUBLE_EQ(24.0, rate);
  EXPECT_EQ(kBlocks * kFramesPerBlock, info.frames);
  EXPECT_EQ(kFramesPerBlock, info.framesPerBlock);
  EXPECT_DOUBLE_EQ(0.5, duration);
  EXPECT_EQ(u32(double(bytes.size()) / 0.5 * 8), bitRate);
  ASSERT_GT(bitRate, audioBitRate);
  EXPECT_EQ(bitRate - audioBitRate, videoBitRate);
}

TEST(SMVReader, FramesFollowFromTheFileSize) {
  // 94 bytes of sound and a header length of 300 put the data at 1000.
  std::string bytes =
      builtSound(46) + videoHeader({.headerLength = 300, .blockSize = 10000, .frameRate = 10, .framesPerBlock = 5});
  ASSERT_EQ(1000u, bytes.size());
  bytes.resize(100997);
  CVideoTestFile file(bytes);
  double duration = 0, rate = 0;
  u32 bitRate = 0, videoBitRate = 0, audioBitRate = 0;
  u16 channels = 0;
  tSMVJPEGInfo info;
  ASSERT_EQ(1, CSMVReader::getSMVInfo(&file, &duration, &rate, nullptr, nullptr, &bitRate, &videoBitRate, &audioBitRate,
                                      &channels, nullptr, &info));
  EXPECT_EQ(1000u, info.dataStart);
  EXPECT_EQ(10000u, info.blockSize);
  EXPECT_EQ(50u, info.frames);
  EXPECT_DOUBLE_EQ(5.0, duration);
  EXPECT_EQ(2, channels);
  EXPECT_EQ(705600u, audioBitRate);
  EXPECT_EQ(u32(100997 * 8 / 5.0), bitRate);
  // Less than the audio's leaves the video no share.
  EXPECT_EQ(0u, videoBitRate);

  // Without sound, the file's whole bit rate is the video's.
  CVideoTestFile silent(videoHeader({.headerLength = 12, .blockSize = 96, .frameRate = 10, .framesPerBlock = 1}) +
                        std::string(958, '\0'));
  bitRate = 7;
  ASSERT_EQ(1, CSMVReader::getSMVInfo(&silent, &duration, nullptr, nullptr, nullptr, &bitRate, &videoBitRate, nullptr,
                                      nullptr, nullptr, &info));
  EXPECT_EQ(10u, info.frames);
  EXPECT_EQ(7u, bitRate);
  EXPECT_EQ(8000u, videoBitRate);
}

// A file whose stream can be made to claim a size other than its bytes'.
class CClaimedSizeFile final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit CClaimedSizeFile(std::string bytes) : CTestCounted(IID_IAssetAccess) { m_stream.bytes = std::move(bytes); }
  void claimSize(u64 size) { m_stream.claimed = size; }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = &m_stream;
    return kcomSuccess;
  }

 private:
  class CStream final : public MemoryStream {
   public:
    int32 getSize(u64* size) override {
      *size = claimed ? claimed : bytes.size();
      return kcomSuccess;
    }
    u64 claimed = 0;
  };
  void released(u32) override {}

  CStream m_stream;
};

TEST(SMVReader, BrokenVideoHeadersFail) {
  const auto file = [](const tVideoHeader& header) { return videoHeader(header) + std::string(500, '\0'); };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another version", file({.signature = "SMV002001", .blockSize = 100})},
      {"a header length of 11", file({.headerLength = 11, .blockSize = 100})},
      {"a block size of 0", file({.blockSize = 0})},
      {"a data start beyond the file", videoHeader({.headerLength = 1000, .blockSize = 100}).substr(0, 3000)},
      {"more frames than 32 bits hold", file({.blockSize = 1, .framesPerBlock = 0xFFFFFF})},
      {"a header cut short", videoHeader({.blockSize = 100}).substr(0, 38)},
  };
  for (const auto& item : cases) {
    CVideoTestFile smv(item.bytes);
    EXPECT_EQ(0, CSMVReader::getSMVInfo(&smv, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr))
        << item.what;
  }
  // A header that would hold with the file's true size fails for a claimed
  // size above 2 GiB.
  CClaimedSizeFile large(file({.blockSize = 100}));
  tSMVJPEGInfo info;
  ASSERT_EQ(1, CSMVReader::getSMVInfo(&large, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &info));
  large.claimSize(CSMVReader::kLargestFile + 1);
  EXPECT_EQ(0, CSMVReader::getSMVInfo(&large, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &info));
}

double psnr(const std::vector<u8>& a, const std::vector<u8>& b) {
  double squares = 0;
  for (size_t i = 0; i < a.size(); ++i) squares += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / squares);
}

TEST(SMVReader, PreviewsAreTheFramesSliceOfItsBlock) {
  TestFolder folder;
  CVideoTestFile file(smvFile(folder));
  double rate = 0;
  u32 width = 0, height = 0;
  tSMVJPEGInfo info;
  ASSERT_EQ(1, CSMVReader::getSMVInfo(&file, nullptr, &rate, &width, &height, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &info));
  const struct {
    u32 seconds;
    unsigned frame;
  } cases[] = {{0, 0}, {3, 6}, {5, 10}, {100, 11}};
  for (const auto& item : cases) {
    IPixmap* preview = nullptr;
    ASSERT_EQ(1, CSMVReader::getSMVPreview(&file, &preview, rate, width, height, info, item.seconds)) << item.seconds;
    const std::vector<u8> rgb = previewRGB(preview, kWidth, kHeight);
    EXPECT_GT(psnr(rgb, frameImage(item.frame)), 35) << item.seconds;
    // A neighbouring frame is clearly another picture.
    EXPECT_LT(psnr(rgb, frameImage(item.frame == 0 ? 1 : item.frame - 1)), 30) << item.seconds;
  }
}

TEST(SMVReader, PreviewsRefuseBlocksOfAnotherSize) {
  TestFolder folder;
  const std::string good = stackedJPEG(folder, 0, kFramesPerBlock);
  const struct {
    const char* what;
    std::string block;
  } cases[] = {
      {"one frame too many", stackedJPEG(folder, 0, kFramesPerBlock + 1)},
      {"one frame too few", stackedJPEG(folder, 0, kFramesPerBlock - 1)},
      {"no JPEG", std::string(good.size(), 'x')},
      {"a JPEG cut in its header", good.substr(0, 20)},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(smvFile(folder, {item.block}));
    tSMVJPEGInfo info;
    ASSERT_EQ(1, CSMVReader::getSMVInfo(&file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, &info))
        << item.what;
    IPixmap* preview = nullptr;
    EXPECT_EQ(0, CSMVReader::getSMVPreview(&file, &preview, 2, kWidth, kHeight, info, 0)) << item.what;
    EXPECT_EQ(nullptr, preview) << item.what;
  }
  CVideoTestFile file(smvFile(folder, {good}));
  tSMVJPEGInfo info;
  ASSERT_EQ(1, CSMVReader::getSMVInfo(&file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &info));
  IPixmap* preview = nullptr;
  EXPECT_EQ(0, CSMVReader::getSMVPreview(&file, &preview, 2, kWidth, kHeight * 2, info, 0));
  EXPECT_EQ(0,
            CSMVReader::getSMVPreview(&file, &preview, 2, kWidth, kHeight, tSMVJPEGInfo{info.dataStart, 0, 4, 4}, 0));
  ASSERT_EQ(1, CSMVReader::getSMVPreview(&file, &preview, 2, kWidth, kHeight, info, 0));
  preview->Release();
}

TEST(SMVReader, PreviewsRefuseBlocksOfHugeImages) {
  TestFolder folder;
  // The good block's frame header made to claim 12000 x 8000 pixels, 288
  // MB of RGB, which the few bytes of data after it cannot fill.
  std::string block = stackedJPEG(folder, 0, kFramesPerBlock);
  const size_t frameHeader = block.find("\xFF\xC0");
  ASSERT_NE(std::string::npos, frameHeader);
  block[frameHeader + 5] = char(8000 >> 8);
  block[frameHeader + 6] = char(8000 & 0xFF);
  block[frameHeader + 7] = char(12000 >> 8);
  block[frameHeader + 8] = char(12000 & 0xFF);
  CVideoTestFile file(smvFile(folder, {block}));
  tSMVJPEGInfo info;
  ASSERT_EQ(1, CSMVReader::getSMVInfo(&file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &info));
  IPixmap* preview = nullptr;
  EXPECT_EQ(0, CSMVReader::getSMVPreview(&file, &preview, 2, 12000, 2000, info, 0));
  EXPECT_EQ(nullptr, preview);
}

// A raw frame is the preview's picture with its rows bottom first; an
// index past the last frame gives the last, and a block of another size is
// refused.
TEST(SMVReader, RawFramesAreThePreviewsRowsBottomFirst) {
  TestFolder folder;
  const std::string bytes = smvFile(folder);
  CVideoTestFile file(bytes);
  double rate = 0;
  u32 width = 0, height = 0;
  tSMVJPEGInfo info;
  ASSERT_EQ(1, CSMVReader::getSMVInfo(&file, nullptr, &rate, &width, &height, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &info));
  MemoryStream stream;
  stream.bytes = bytes;
  for (const u64 index : {u64(0), u64(5), u64(11), u64(500)}) {
    std::vector<u8> rgb(kWidth * kHeight * 3);
    ASSERT_EQ(kcomSuccess, CVideoTmpFileHandling::getFrame(&stream, width, height, CVideoTmpFileHandling::kFrameSMV,
                                                           index, {}, info, rgb.data()))
        << index;
    IPixmap* preview = nullptr;
    ASSERT_EQ(1, CSMVReader::getSMVPreview(&file, &preview, 1.0, width, height, info, u32(std::min<u64>(index, 999))));
    EXPECT_EQ(upsideDown(previewRGB(preview, kWidth, kHeight), kWidth), rgb) << index;
  }
  std::vector<u8> rgb(kWidth * kHeight * 3);
  EXPECT_NE(kcomSuccess, CVideoTmpFileHandling::getFrame(&stream, width, height * 2, CVideoTmpFileHandling::kFrameSMV,
                                                         0, {}, info, rgb.data()));
}

}  // namespace smv_reader_test
