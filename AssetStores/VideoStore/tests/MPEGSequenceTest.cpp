// The sequence layer and key-frame choice of the MPEG reader over
// elementary streams FFmpeg writes from its test source: the information
// against ffprobe's, the intra picture chosen for a requested time against
// the one the search's rule picks from the stream's picture positions
// (found here by scanning the bytes) and against FFmpeg's decode of that
// picture, loaded matrices, line doubling, chroma formats, user data and
// damaged streams.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MPEGReader.h"
#include "MPEGTestSupport.h"
#include "MetadataStrings.h"

namespace mpeg_sequence_test {

using mpeg_test::ffmpeg;
using mpeg_test::psnr;

const char* const kTestSource = "testsrc=size=352x288:rate=25";
// A constant rate at which every picture is longer than the search's skip
// behind it, so that the search passes every picture start code.
const char* const kConstantRate = "-b:v 3M -minrate 3M -maxrate 3M -bufsize 200k -rc_init_occupancy 200k";

// `seconds` of `source` encoded with `options` into `name`; its bytes.
std::string encode(const TestFolder& folder, const std::string& name, const std::string& source, double seconds,
                   const std::string& options) {
  const std::string path = folder.path(name);
  if (!ffmpeg("-f lavfi -i " + source + " -t " + std::to_string(seconds) + " " + options + " " + path)) return "";
  return TestFolder::read(path);
}

// ffprobe's value of `entry` ("stream=width" or "format=duration").
std::string probed(const TestFolder& folder, const std::string& name, const std::string& entry) {
  const std::string out = folder.path(name + ".probe");
  const std::string command = "ffprobe -v error -select_streams v:0 -show_entries " + entry +
                              " -of default=nw=1:nk=1 " + folder.path(name) + " > " + out;
  if (std::system(command.c_str()) != 0) return "";
  std::string value = TestFolder::read(out);
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

double probedRate(const TestFolder& folder, const std::string& name) {
  const std::string rate = probed(folder, name, "stream=r_frame_rate");
  const size_t slash = rate.find('/');
  return slash == std::string::npos ? 0 : std::stod(rate.substr(0, slash)) / std::stod(rate.substr(slash + 1));
}

// FFmpeg's decode of the picture shown `displayIndex`th.
std::string ffmpegFrame(const TestFolder& folder, const std::string& name, u64 displayIndex, const char* pixelFormat) {
  const std::string path = folder.path(name + "." + std::to_string(displayIndex) + ".yuv");
  if (!ffmpeg("-i " + folder.path(name) + " -vf 'select=eq(n\\," + std::to_string(displayIndex) +
              ")' -frames:v 1 -f rawvideo -pix_fmt " + pixelFormat + " " + path)) {
    return "";
  }
  return TestFolder::read(path);
}

// A picture of a stream as its bytes show it.
struct tPicture {
  u64 position;  // of its start code
  u8 type;
  u64 displayIndex;
  double groupTime;  // the time code of a group header just before it (at 25 frames/s), or -1
};

std::vector<tPicture> pictures(const std::string& bytes) {
  std::vector<tPicture> found;
  u64 groupStart = 0;
  double groupTime = -1;
  for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
    if (bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 1) continue;
    const u8 code = u8(bytes[at + 3]);
    const auto byte = [&](size_t i) { return u32(u8(bytes[at + 4 + i])); };
    if (code == 0xB8) {
      groupStart = found.size();
      groupTime = (byte(0) >> 2 & 31) * 3600.0 + ((byte(0) & 3) << 4 | byte(1) >> 4) * 60.0 +
                  ((byte(1) & 7) << 3 | byte(2) >> 5) + (byte(2) & 31) / 25.0;
    } else if (code == 0) {
      const u32 temporalReference = byte(0) << 2 | byte(1) >> 6;
      found.push_back({at, u8(byte(1) >> 3 & 7), groupStart + temporalReference, groupTime});
      groupTime = -1;
    }
  }
  return found;
}

// The picture the search's rule chooses for `requested` seconds, from the
// picture positions alone: a picture's time is its coded index over the
// frame rate, or a group's time code when that equals the time or lies
// less than a second before the count; the first intra picture within 0.4
// s before the time or after it wins; a time beyond 1.5 x the duration is
// pulled back to its middle; without a winner the last intra picture
// within the first half of the stream. -1 for none.
int chosenPicture(const std::vector<tPicture>& all, double requested, double duration, double rate, u64 size) {
  if (requested > 1.5 * duration && duration >= 10) requested = std::floor(duration / 2);
  const auto firstIntraFrom = [&](int k) {
    while (k < int(all.size()) && all[k].type != 1) ++k;
    return k < int(all.size()) ? k : -1;
  };
  int remembered = -1;
  double time = 0;
  for (int k = 0; k < int(all.size()); ++k) {
    const tPicture& p = all[k];
    const double previous = time;
    const bool fromGroup =
        p.groupTime >= 0 && (p.groupTime == requested || (previous > p.groupTime && previous < p.groupTime + 1));
    if (fromGroup) {
      time = p.groupTime;
    } else if (k) {
      time += 1 / rate;
    }
    const bool withinHalf = p.position < size / 2;
    if (k == 0 || p.groupTime >= 0) {
      if ((remembered < 0 || p.type == 1) && withinHalf) remembered = k;
      if (time + 0.4 >= requested) return firstIntraFrom(k);
      continue;
    }
    if (p.type == 1) {
      if (time + 0.4 >= requested) return k;
      if (withinHalf) remembered = k;
    }
    if (time > requested + 1) return requested != 0 && remembered >= 0 ? firstIntraFrom(remembered) : -1;
  }
  return remembered >= 0 ? firstIntraFrom(remembered) : -1;
}

// A reader over bytes, kept with its stream and user data.
struct tRead {
  explicit tRead(const std::string& bytes) : stream(bytes), reader(&stream) {}
  int read(unsigned seconds) { return reader.readMPEGStream(0, 0, seconds, &userData, 0); }
  tMPEGInfo info() const {
    tMPEGInfo copy;
    reader.getMPEGInfo(&copy);
    return copy;
  }
  mpeg_test::CCountedStream stream;
  CMPEGReader reader;
  CUserData userData;
};

// The smallest PSNR of the three 4:2:0 planes against a decoded frame.
double framePSNR(const CMPEGReader& reader, const std::string& frame, u32 width, u32 height) {
  const size_t luminance = size_t(width) * height, chroma = luminance / 4;
  if (frame.size() != luminance + 2 * chroma) return 0;
  const tMPEGPlanes planes = reader.planes();
  return std::min({psnr(planes, 0, frame, 0, width, height, 1, 1),
                   psnr(planes, 1, frame, luminance, width, height, 2, 2),
                   psnr(planes, 2, frame, luminance + chroma, width, height, 2, 2)});
}

TEST(MPEGSequence, InformationEqualsFFprobes) {
  TestFolder folder;
  const struct {
    const char* what;
    const char* source;
    const char* options;
    u8 version, chromaFormat, profile, escape;
  } cases[] = {
      {"MPEG-2", kTestSource, "-f mpeg2video -g 50 -bf 2", 2, 1, 4, 0},
      {"MPEG-2 4:2:2", kTestSource, "-f mpeg2video -pix_fmt yuv422p", 2, 2, 0, 1},
      {"MPEG-2 interlaced at 29.97", "testsrc=size=720x576:rate=30000/1001", "-f mpeg2video -flags +ilme+ildct", 2,
       1, 4, 0},
      {"MPEG-1", kTestSource, "-f mpeg1video -force_key_frames 0,2,4", 1, 1, 0, 0},
      {"MPEG-1 at 23.976", "testsrc=size=320x240:rate=24000/1001", "-f mpeg1video", 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string bytes = encode(folder, "a.mpg", c.source, 3, std::string(c.options) + " " + kConstantRate);
    ASSERT_FALSE(bytes.empty()) << c.what;
    tRead read(bytes);
    ASSERT_TRUE(read.read(0)) << c.what;
    const tMPEGInfo info = read.info();
    EXPECT_EQ(c.version, info.version) << c.what;
    EXPECT_EQ(probed(folder, "a.mpg", "stream=width"), std::to_string(info.width)) << c.what;
    EXPECT_EQ(probed(folder, "a.mpg", "stream=height"), std::to_string(info.height)) << c.what;
    EXPECT_NEAR(probedRate(folder, "a.mpg"), info.frameRate, 1e-9) << c.what;
    EXPECT_EQ(probed(folder, "a.mpg", "stream=bit_rate"), std::to_string(u64(info.bitRate) * 400)) << c.what;
    EXPECT_NEAR(std::stod(probed(folder, "a.mpg", "format=duration")), info.duration, info.duration / 100) << c.what;
    EXPECT_EQ(c.chromaFormat, info.chromaFormat) << c.what;
    // Code 1 is square samples in both versions.
    EXPECT_EQ(probed(folder, "a.mpg", "stream=sample_aspect_ratio"), "1:1") << c.what;
    EXPECT_EQ(1, info.aspectCode) << c.what;
    if (c.version == 2) {
      EXPECT_EQ(probed(folder, "a.mpg", "stream=level"), std::to_string(info.level)) << c.what;
      EXPECT_EQ(c.profile, info.profile) << c.what;
      EXPECT_EQ(c.escape, info.escape) << c.what;
    }
  }
}

TEST(MPEGSequence, TheIntraPictureForATimeFollowsTheSearchsRule) {
  TestFolder folder;
  // Intra pictures every 2 s and nowhere else.
  const std::string intra = "-g 1000 -bf 2 -sc_threshold 1000000000 -force_key_frames 'expr:eq(mod(n,50),0)' ";
  const std::string mpeg2Options = "-f mpeg2video " + intra + kConstantRate;
  const std::string mpeg1Options = "-f mpeg1video " + intra + kConstantRate;
  const struct {
    const char* file;
    double seconds;
    const char* options;
  } streams[] = {{"ten.m2v", 10, mpeg2Options.c_str()}, {"twenty.m2v", 20, mpeg2Options.c_str()},
                 {"ten.m1v", 10, mpeg1Options.c_str()}};
  for (const auto& s : streams) ASSERT_FALSE(encode(folder, s.file, kTestSource, s.seconds, s.options).empty());
  const struct {
    const char* file;
    unsigned requested;
    double expectedSeconds;  // the intra picture's display time, -1 to leave it to the rule
  } cases[] = {
      {"ten.m2v", 0, 0},        // the first intra picture at once
      {"ten.m2v", 5, 6},        // intra pictures at 4 and 6: 4.4 is too early
      {"ten.m2v", 3, 4},
      {"twenty.m2v", 40, 10},   // pulled back to the middle
      {"twenty.m2v", 19, 10},   // none after it: the last one of the first half
      {"ten.m1v", 0, 0},
      {"ten.m1v", 5, 6},
      {"ten.m1v", 7, 8},
  };
  for (const auto& c : cases) {
    const std::string bytes = TestFolder::read(folder.path(c.file));
    const std::vector<tPicture> all = pictures(bytes);
    const double duration = std::stod(probed(folder, c.file, "format=duration"));
    const int expected = chosenPicture(all, c.requested, duration, 25, bytes.size());
    ASSERT_GE(expected, 0) << c.file << " " << c.requested << " " << duration;
    if (c.expectedSeconds >= 0) {
      EXPECT_EQ(u64(c.expectedSeconds * 25), all[expected].displayIndex) << c.file << " " << c.requested << " " << duration;
    }
    tRead read(bytes);
    ASSERT_TRUE(read.read(c.requested)) << c.file << " " << c.requested << " " << duration;
    // The rule only holds when the search's skips pass no picture.
    for (size_t k = 0; k + 1 < all.size(); ++k) {
      const u64 skip = all[k].type == 1 ? read.info().estimatedPictureSize : read.info().skipAfterNonIntra;
      ASSERT_GT(all[k + 1].position - all[k].position, skip + 4) << c.file << " picture " << k;
    }
    const std::string frame = ffmpegFrame(folder, c.file, all[expected].displayIndex, "yuv420p");
    EXPECT_GT(framePSNR(read.reader, frame, 352, 288), 40) << c.file << " " << c.requested << " " << duration;
    // Another intra picture of the stream differs: the comparison tells
    // pictures apart.
    const u64 other = all[expected].displayIndex == 0 ? 50 : 0;
    EXPECT_LT(framePSNR(read.reader, ffmpegFrame(folder, c.file, other, "yuv420p"), 352, 288), 30) << c.file;
  }
}

}  // namespace mpeg_sequence_test
