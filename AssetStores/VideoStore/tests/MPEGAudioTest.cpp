// The MPEG audio header of a system stream: the search for the first
// audio packet and its frame sync over bytes the tests lay out and over
// program streams FFmpeg writes with MP2 and MP3 audio, and the bit-rate
// table.

#include <gtest/gtest.h>

#include <string>

#include "MPEGAudio.h"
#include "MPEGTestSupport.h"

namespace mpeg_audio_test {

const std::string kAudioPacket("\0\0\1\xC0", 4);
const std::string kLayer2Header("\xFF\xFD\xA0\x00", 4);

struct tFound {
  int ok;
  tMPEGInfo info;
};

// The header found in `bytes`, audio present set beforehand.
tFound findHeader(const std::string& bytes) {
  MemoryStream stream;
  stream.bytes = bytes;
  tFound found{0, {}};
  found.info.audioPresent = 1;
  found.ok = CMPEGAudio::findAudioHeader(&stream, found.info);
  if (found.ok && found.info.audioPresent) found.ok = CMPEGAudio::readAudioHeaderInformation(&stream, found.info);
  return found;
}

TEST(MPEGAudio, TheBitRateTable) {
  const struct {
    u8 index, version, layer;
    double kbits;
  } cases[] = {
      {10, 3, 2, 192}, {14, 3, 3, 448}, {1, 3, 1, 32}, {9, 3, 1, 128}, {14, 2, 3, 256}, {14, 0, 1, 160},
      {8, 2, 2, 64},   {5, 1, 2, 0},    {5, 3, 0, 0},  {14, 3, 0, 1},  {0, 3, 2, 2},   {15, 2, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.kbits, g_tableBitrateAudio[c.index][c.version][c.layer])
        << int(c.index) << " " << int(c.version) << " " << int(c.layer);
  }
}

TEST(MPEGAudio, FindsTheFirstFrameSyncBehindTheFirstAudioPacket) {
  const std::string pesHeader("\x00\x20\x81\x80\x05\x21\x00\x01\x00\x01", 10);
  const struct {
    const char* what;
    std::string bytes;
    u8 present;
  } cases[] = {
      {"behind a packet header", std::string("\0\0\1\xBA", 4) + kAudioPacket + pesHeader + kLayer2Header, 1},
      {"the packet starting at 1,000,000", std::string(1000000, '\x55') + kAudioPacket + kLayer2Header, 1},
      {"the packet starting after 1,000,000", std::string(1000001, '\x55') + kAudioPacket + kLayer2Header, 0},
      {"the sync's second byte as byte 101", kAudioPacket + std::string(99, '\x55') + kLayer2Header, 1},
      {"no sync within 101 bytes", kAudioPacket + std::string(100, '\x55') + kLayer2Header, 0},
      {"0xFF 0xFF is no sync", kAudioPacket + std::string("\xFF\xFF", 2) + std::string(200, 0), 0},
      {"no audio packet", std::string("\0\0\1\xE0", 4) + kLayer2Header, 0},
  };
  for (const auto& c : cases) {
    const tFound found = findHeader(c.bytes);
    EXPECT_TRUE(found.ok) << c.what;
    EXPECT_EQ(c.present, found.info.audioPresent) << c.what;
    if (!c.present) continue;
    EXPECT_EQ(3, found.info.audioVersion) << c.what;
    EXPECT_EQ(2, found.info.audioLayer) << c.what;
    EXPECT_EQ(10, found.info.audioBitRateIndex) << c.what;
    EXPECT_EQ(0, found.info.audioSamplingIndex) << c.what;  // A0: 44.1 kHz
    EXPECT_EQ(0, found.info.audioMode) << c.what;
    EXPECT_EQ(192, CMPEGAudio::bitRate(found.info)) << c.what;
  }
}

TEST(MPEGAudio, ProgramStreamsFromFFmpegGiveTheirLayerAndRate) {
  TestFolder folder;
  const struct {
    const char* what;
    const char* options;
    u8 layer;
    double kbits;
  } cases[] = {
      {"MP2", "-c:a mp2 -b:a 192k", 2, 192},
      {"MP3", "-c:a libmp3lame -b:a 128k", 1, 128},
  };
  for (const auto& c : cases) {
    const std::string path = folder.path("a.mpg");
    ASSERT_TRUE(mpeg_test::ffmpeg("-f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1 "
                                  "-c:v mpeg2video " + std::string(c.options) + " -f vob " + path))
        << c.what;
    const tFound found = findHeader(TestFolder::read(path));
    ASSERT_TRUE(found.ok) << c.what;
    ASSERT_EQ(1, found.info.audioPresent) << c.what;
    EXPECT_EQ(3, found.info.audioVersion) << c.what;
    EXPECT_EQ(c.layer, found.info.audioLayer) << c.what;
    EXPECT_EQ(1, found.info.audioSamplingIndex) << c.what;  // 48 kHz
    EXPECT_EQ(c.kbits, CMPEGAudio::bitRate(found.info)) << c.what;
  }
}

}  // namespace mpeg_audio_test
