// The format code of a video: files FFmpeg writes of every container it
// offers that the store takes, the small files the readers' tests build
// by hand, shots that tell their own code, and the edges of the tests of
// the first bytes and the name extension.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "FlicReader.h"
#include "MPEGTestSupport.h"
#include "MTVReader.h"
#include "TestFolder.h"
#include "VideoFormats.h"
#include "VideoShotDouble.h"
#include "VideoTestFile.h"

namespace video_formats_test {

using namespace std::string_literals;

// The output starts at 99 so that a call which writes nothing shows in the caller's comparison.
// The check ties both results together: true has to come with a code other than kVideoNone, and
// false with kVideoNone itself.
u32 formatOf(const std::string& bytes, const std::string& name) {
  CVideoTestFile file(bytes, name);
  u32 format = 99;
  const bool recognised = videoFormatOf(&file, &format);
  EXPECT_EQ(recognised, format != kVideoNone) << name;
  return format;
}

// A file of `size` bytes with the transport packets' sync byte every 188
// bytes behind `start`.
std::string syncedBytes(size_t size, const std::string& start = "\x47") {
  // Sync bytes land at 0, 188, 376, 564, 752 and 940 for both 1127 and 1128 bytes, so those two
  // sizes differ in length alone; 1128 is six whole packets. `start` is laid over the result last
  // and can wipe out the sync byte at 0, as "GIF89a" does.
  std::string bytes(size, '\x11');
  for (size_t at = 0; at < size; at += 188) bytes[at] = '\x47';
  return bytes.replace(0, start.size(), start);
}

// A Flic header whose size is the file's, and one empty frame chunk.
std::string flicFile() {
  // One frame of 64 x 48 pixels with 8 bits each, shown for 40 ms. The size field at 0 is taken
  // from the string itself, and the frame chunk at 128 is 16 bytes long, its own header and
  // nothing more.
  std::string bytes(CFlicReader::kHeaderSize + 16, '\0');
  putLE(&bytes, 0, u32(bytes.size()), 4);
  putLE(&bytes, 4, 0xAF12, 2);
  putLE(&bytes, 6, 1, 2);
  putLE(&bytes, 8, 64, 2);
  putLE(&bytes, 10, 48, 2);
  putLE(&bytes, 12, 8, 2);
  putLE(&bytes, 16, 40, 4);
  putLE(&bytes, 128, 16, 4);
  putLE(&bytes, 132, 0xF1FA, 2);
  return bytes;
}

std::string nxvStart() {
  std::string bytes(64, '\0');
  bytes.replace(0, 8, g_NXV_File_Identifier);
  return bytes.replace(12, 5, g_NXV_Supported_Version_Identifier);
}

// A Vivo text header naming `version`, then one video packet.
std::string vivoStart(const std::string& version) {
  // The text's length goes into one byte, so `version` has to stay short: with "Vivo/1.00" the
  // text has 2 + 8 + 9 + 1 = 20 bytes. Without the s suffix the first literal would end at its
  // zero byte and add nothing.
  const std::string text = "\r\nVersion:" + version + "\r";
  return "\x00"s + char(text.size()) + text + "\x21\x01v"s;
}

std::string randomBytes(size_t size) {
  // The fixed seed gives the same bytes in each run. Values run from 20 to 219, so no zero byte
  // and no MPEG start code 00 00 01 can turn up by chance.
  std::mt19937 generator(296);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = char(generator() % 200 + 20);
  return bytes;
}

struct tFFmpegCase {
  const char* name;
  const char* options;
  u32 format;
};

TEST(VideoFormats, EachContainerFFmpegWritesGetsItsCode) {
  const tFFmpegCase cases[] = {
      {"a.m1v", "-f mpeg1video", kVideoMPEGElementary},
      {"a.m2v", "-c:v mpeg2video -f mpeg2video", kVideoMPEGElementary},
      {"a.mpg", "-c:v mpeg1video -f mpeg", kVideoMPEGProgram},
      {"a.vob", "-c:v mpeg2video -f vob", kVideoMPEGProgram},
      {"a.ts", "-c:v mpeg2video -f mpegts", kVideoMPEGTransport},
      {"a.gxf", "-vf scale=720:576 -c:v mpeg2video -f gxf", kVideoMPEGElementary},
      {"a.mxf", "-vf scale=720:576 -c:v mpeg2video -f mxf", kVideoMXF},
      // FFmpeg's plain movie opens with 'ftyp' and 'wide', which the movie
      // tests do not take; its fast-start form opens with 'ftyp' and 'moov'.
      {"a.mov", "-c:v mpeg4 -movflags faststart -f mov", kVideoMovie},
      {"a.mp4", "-c:v mpeg4 -f mp4", kVideoMovie},
      {"a.3gp", "-c:v mpeg4 -f 3gp", kVideoMovie},
      {"a.dv", "-vf scale=720:576 -pix_fmt yuv420p -c:v dvvideo -f dv", kVideoMovie},
      {"a.swf", "-c:v flv1 -f swf", kVideoMovie},
      {"a.asf", "-c:v msmpeg4 -f asf", kVideoWindowsMedia},
      {"a.avi", "-c:v mpeg4 -f avi", kVideoMovie},
      {"a.flv", "-c:v flv1 -f flv", kVideoMovie},
      {"a.mkv", "-c:v mpeg4 -f matroska", kVideoMovie},
  };
  TestFolder folder;
  for (const tFFmpegCase& c : cases) {
    // The test picture is 176 x 144, which the options of the GXF, MXF and DV cases scale to 720 x
    // 576. An empty result ends the whole test, later containers included.
    const std::string bytes = mpeg_test::ffmpegFile(folder, c.name, "testsrc=size=176x144:rate=25", c.options);
    ASSERT_FALSE(bytes.empty()) << c.name;
    EXPECT_EQ(c.format, formatOf(bytes, c.name)) << c.name;
  }
}

struct tBuiltCase {
  const char* what;
  std::string bytes;
  std::string name;
  u32 format;
};

TEST(VideoFormats, HandBuiltFilesAndEdgesOfTheTests) {
  // The bytes 16 01 20 hold two 12-bit numbers, 0x160 and 0x120, for a picture of 352 x 288.
  const std::string sequenceHeader = "\x00\x00\x01\xB3\x16\x01\x20\x13\xFF\xFF\xE0\x18"s;
  std::string smv = "RIFF\x04\x00\x00\x00WAVESMV0"s + std::string(8, '\0');
  std::string wave = "RIFF\x24\x00\x00\x00WAVEfmt "s + std::string(32, '\0');
  // The literal is split before "AVI" because a hex escape takes in every hex digit that follows
  // it, and the A would count as one.
  std::string riffAVI = "RIFF\x24\x00\x00\x00" "AVI LIST"s + std::string(32, '\0');
  // Neighbouring cases are one step apart. The sequence header is taken with five bytes but not
  // with four, and not under a TMP name; the byte replaced at 940 = 5 * 188 is the sixth sync
  // byte. The random bytes are the same in three cases, so the extension alone makes two of them a
  // movie.
  const tBuiltCase cases[] = {
      {"a video PES packet first", "\x00\x00\x01\xE0\x00\x10"s + std::string(16, '\0'), "a.mpg", kVideoMPEGProgram},
      {"PVA version 1", "AV\x01\x00\x00\x08"s + std::string(16, '\0'), "a.pva", kVideoMPEGElementary},
      {"PVA version 2", "AV\x02\x00\x00\x08"s + std::string(16, '\0'), "a.pva", kVideoMPEGElementary},
      {"SMV", smv, "a.smv", kVideoSMV},
      {"MTV", "AMV"s + std::string(61, '\0'), "a.mtv", kVideoMTV},
      {"NXV", nxvStart(), "a.nxv", kVideoNXV},
      {"raw YUV by its extension", std::string(64, '\x80'), "x.yuv", kVideoRawYUV},
      {"raw YUV in capitals", std::string(64, '\x80'), "x.YUV", kVideoRawYUV},
      {"FLIC", flicFile(), "a.flc", kVideoMovie},
      {"Vivo", vivoStart("Vivo/1.00"), "a.viv", kVideoMovie},
      {"Vivo of another version", vivoStart("Vivo/0.90"), "a.viv", kVideoNone},
      {"FLV", "FLV\x01\x01\x00\x00\x00\x09"s, "a.bin", kVideoMovie},
      {"Matroska", "\x1A\x45\xDF\xA3\x80"s, "a.bin", kVideoMovie},
      {"a RIFF AVI the movie tests miss", riffAVI, "a.bin", kVideoMovie},
      {"MPEG content named TMP", sequenceHeader, "x.TMP", kVideoNone},
      {"MPEG content named tmp", sequenceHeader, "x.tmp", kVideoNone},
      {"four bytes", "\x00\x00\x01\xB3"s, "a.m1v", kVideoNone},
      {"five bytes", "\x00\x00\x01\xB3\x16"s, "a.m1v", kVideoMPEGElementary},
      {"1127 synced bytes", syncedBytes(1127), "a.ts", kVideoNone},
      {"1128 synced bytes", syncedBytes(1128), "a.ts", kVideoMPEGTransport},
      {"1128 bytes failing the sync test", syncedBytes(1128).replace(940, 1, "\x48"), "a.ts", kVideoNone},
      {"GIF8 with synced packets", syncedBytes(1128, "GIF89a"), "a.gif", kVideoNone},
      {"random bytes named mp4", randomBytes(4096), "x.mp4", kVideoMovie},
      {"random bytes named mp4 in capitals", randomBytes(4096), "x.MP4", kVideoMovie},
      {"random bytes", randomBytes(4096), "x.bin", kVideoNone},
      {"a RIFF WAVE file", wave, "a.wav", kVideoNone},
  };
  for (const tBuiltCase& c : cases) EXPECT_EQ(c.format, formatOf(c.bytes, c.name)) << c.what;
}

TEST(VideoFormats, AShotTellsItsOwnCodeAndAFailingShotIsNone) {
  CVideoHostDouble host("Holiday", "");
  CVideoShotDouble shot(&host);
  shot.fileType = kVideoMXF;
  u32 format = 0;
  EXPECT_TRUE(videoFormatOf(&shot, &format));
  EXPECT_EQ(kVideoMXF, format);
  // The double's fileType still says MXF while the named call fails, so kVideoNone below shows
  // that the code left in `format` was overwritten.
  shot.failing = {"getFileType"};
  EXPECT_FALSE(videoFormatOf(&shot, &format));
  EXPECT_EQ(kVideoNone, format);
  EXPECT_FALSE(videoFormatOf(nullptr, &format));
}

TEST(VideoFormats, OnlyTheCodesTwoToFourAreMPEG) {
  const std::vector<u32> mpeg = {kVideoMPEGProgram, kVideoMPEGElementary, kVideoMPEGTransport};
  // The loop goes on to 39 so that numbers outside the list are tried as well.
  for (u32 code = 0; code < 40; ++code) {
    EXPECT_EQ(std::find(mpeg.begin(), mpeg.end(), code) != mpeg.end(), isMPEGVideoFormat(code)) << code;
  }
}

}  // namespace video_formats_test
