// The silent sound file of the player formats: its size and header by the
// layout, the hash code and length it folds its bytes into, what ffprobe
// reads of it, and the arguments and lengths it refuses. The sound tracks
// written through the asset-store manager are tried in
// VideoReaderFilesTest.cpp; the raw frames beside each format's reader.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MPEGTestSupport.h"
#include "TestFolder.h"
#include "TestStreams.h"
#include "TmpFileHandling.h"
#include "VideoTmpFileHandling.h"

namespace video_tmp_file_handling_test {

using namespace std::string_literals;

// Goes from the highest byte down, so the bytes 40 1F 00 00 give 0x1F40, which is 8000. The cast
// to u8 keeps a byte of 0x80 or more from being sign-extended into the upper bits.
u32 le32(const std::string& bytes, size_t at) {
  u32 value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | u8(bytes[at + i]);
  return value;
}

// At 8000 one-byte samples a second the product is cut, not rounded: 0.0001 s gives 0.8 and so no
// sample, 0.00013 s gives 1.04 and so one.
TEST(VideoTmpFileHandling, SilentFilesOfTheirDuration) {
  const struct {
    double duration;
    u32 samples;
  } cases[] = {{0.5, 4000}, {0, 0}, {5, 40000}, {0.0001, 0}, {0.00013, 1}, {10.25, 82000}};
  for (const auto& item : cases) {
    MemoryStream source, out;
    // Position and length both start at 4: the file must be written from the current position and
    // its size added to the length, with the four old bytes left out of the hash.
    out.bytes = "kept";
    ASSERT_EQ(kcomSuccess, out.setPos(4));
    // Filled with 0xAA so that buffer contents passed on unset would show among the samples, which
    // must be zero.
    std::vector<u8> buffer(CVideoTmpFileHandling::kBufferSize, 0xAA);
    u32 hash = CTmpFileHandling::kHashStart;
    u64 length = 4;
    ASSERT_EQ(kcomSuccess,
              CVideoTmpFileHandling::buildSilentAudioFile(&source, &out, item.duration, buffer.data(), &hash, &length))
        << item.duration;
    const std::string file = out.bytes.substr(4);
    ASSERT_EQ(44u + item.samples, file.size()) << item.duration;
    EXPECT_EQ(4 + file.size(), length);
    u32 expected = CTmpFileHandling::kHashStart;
    CTmpFileHandling::hash(reinterpret_cast<const u8*>(file.data()), file.size(), &expected);
    EXPECT_EQ(expected, hash) << item.duration;
    // The s suffix keeps the zero bytes, at which a plain literal would end. "data" stands apart
    // because d and a are hex digits and would be drawn into the \x00 before them. The four zeros
    // hold the place of the RIFF size, which is checked by itself.
    const std::string header =
        "RIFF"s + std::string(4, '\0') + "WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1F\x00\x00\x40\x1F\x00\x00\x01\x00\x08\x00"s + "data";
    EXPECT_EQ(header.substr(0, 4), file.substr(0, 4));
    EXPECT_EQ(header.substr(8), file.substr(8, 32));
    // The RIFF size leaves out the first eight bytes of the file: 44 - 8 + 4000 = 4036 for half a
    // second.
    EXPECT_EQ(item.samples + 36, le32(file, 4));
    EXPECT_EQ(item.samples, le32(file, 40));
    EXPECT_EQ(std::string(item.samples, '\0'), file.substr(44));
  }
}

// 64000 bits a second are 8000 samples of 8 bits in one channel.
TEST(VideoTmpFileHandling, FFprobeReadsTheSilentFile) {
  TestFolder folder;
  MemoryStream source, out;
  std::vector<u8> buffer(CVideoTmpFileHandling::kBufferSize);
  u32 hash = 1;
  u64 length = 0;
  ASSERT_EQ(kcomSuccess, CVideoTmpFileHandling::buildSilentAudioFile(&source, &out, 2.5, buffer.data(), &hash, &length));
  folder.writeFile("silence.wav", out.bytes);
  const auto values = mpeg_test::probe(folder, "silence.wav", "a");
  ASSERT_FALSE(values.empty());
  EXPECT_EQ("1", values.at("channels"));
  EXPECT_EQ("8000", values.at("sample_rate"));
  EXPECT_EQ("64000", values.at("bit_rate"));
}

// The refused calls differ from a good one in a single argument. The last duration stands for N =
// 4294967255, whose N + 40 = 0xFFFFFFFF is one above the limit.
TEST(VideoTmpFileHandling, SilentFilesRefusedAndWritesThatFail) {
  MemoryStream source, out;
  std::vector<u8> buffer(CVideoTmpFileHandling::kBufferSize);
  u32 hash = 1;
  u64 length = 0;
  const auto build = [&](IDataStream* from, IDataStream* to, double duration, u8* bytes, u32* code, u64* count) {
    return CVideoTmpFileHandling::buildSilentAudioFile(from, to, duration, bytes, code, count);
  };
  EXPECT_NE(kcomSuccess, build(nullptr, &out, 1, buffer.data(), &hash, &length));
  EXPECT_NE(kcomSuccess, build(&source, nullptr, 1, buffer.data(), &hash, &length));
  EXPECT_NE(kcomSuccess, build(&source, &out, 1, nullptr, &hash, &length));
  EXPECT_NE(kcomSuccess, build(&source, &out, 1, buffer.data(), nullptr, &length));
  EXPECT_NE(kcomSuccess, build(&source, &out, 1, buffer.data(), &hash, nullptr));
  EXPECT_NE(kcomSuccess, build(&source, &out, -1, buffer.data(), &hash, &length));
  EXPECT_NE(kcomSuccess, build(&source, &out, std::nan(""), buffer.data(), &hash, &length));
  // N + 40 may reach 0xFFFFFFFE and no further.
  EXPECT_NE(kcomSuccess, build(&source, &out, (0xFFFFFFFEu - 39) / 8000.0, buffer.data(), &hash, &length));
  // Refusal must come before the first write. The failing stream is tried only after this check,
  // since it may have taken bytes by then.
  EXPECT_TRUE(out.bytes.empty());
  out.failAt = 7;
  EXPECT_NE(kcomSuccess, build(&source, &out, 1, buffer.data(), &hash, &length));
}

}  // namespace video_tmp_file_handling_test
