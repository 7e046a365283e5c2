// The sequence layer and key-frame choice of the MPEG reader over
// elementary streams FFmpeg writes from its test source: the information
// against ffprobe's, the intra picture chosen for a requested time against
// the one the search's rule picks from the stream's picture positions
// (found here by scanning the bytes) and against FFmpeg's decode of that
// picture, loaded matrices, line doubling, chroma formats, user data and
// damaged streams.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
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


// The offset of the first start code `code` (00 00 01 code) at or behind
// `from`.
size_t codeAt(const std::string& bytes, u8 code, size_t from = 0) {
  return bytes.find(std::string("\0\0\1", 3) + char(code), from);
}

TEST(MPEGSequence, FrameRateCodesAndTheRateExtension) {
  TestFolder folder;
  const std::string mpeg1 = mpeg_test::ffmpegFile(folder, "a.m1v", kTestSource, "-f mpeg1video -qscale:v 4");
  ASSERT_FALSE(mpeg1.empty());
  const double rates[] = {24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
  for (unsigned code = 1; code <= 9; ++code) {
    std::string bytes = mpeg1;
    bytes[7] = char((u8(bytes[7]) & 0xF0) | code);
    tRead read(bytes);
    if (code == 9) {
      EXPECT_FALSE(read.read(0));
      continue;
    }
    ASSERT_TRUE(read.read(0)) << code;
    EXPECT_DOUBLE_EQ(rates[code - 1], read.info().frameRate) << code;
    EXPECT_DOUBLE_EQ(1 / rates[code - 1], read.info().frameDuration) << code;
  }
  // frame_rate_extension_n = 1, _d = 0: twice the rate.
  std::string mpeg2 = mpeg_test::ffmpegFile(folder, "a.m2v", kTestSource, "-f mpeg2video -qscale:v 4");
  const size_t extension = codeAt(mpeg2, 0xB5);
  ASSERT_NE(std::string::npos, extension);
  mpeg2[extension + 9] = char(u8(mpeg2[extension + 9]) | 0x20);
  tRead read(mpeg2);
  ASSERT_TRUE(read.read(0));
  EXPECT_DOUBLE_EQ(50, read.info().frameRate);
}

TEST(MPEGSequence, ChromaFormatsSizeThePictureEstimate) {
  TestFolder folder;
  const std::string plain = mpeg_test::ffmpegFile(folder, "a.m2v", kTestSource, "-f mpeg2video -qscale:v 2");
  const std::string wide =
      mpeg_test::ffmpegFile(folder, "b.m2v", kTestSource, "-f mpeg2video -pix_fmt yuv422p -qscale:v 2");
  const std::string reference = mpeg_test::ffmpegDecode(folder, "b.m2v", "yuv422p");
  ASSERT_EQ(352u * 288 * 2, reference.size());
  // 22 x 18 macroblocks of 90, 118 and 174 bits.
  tRead read420(plain), read422(wide);
  ASSERT_TRUE(read420.read(0));
  ASSERT_TRUE(read422.read(0));
  EXPECT_EQ(22u * 18 * 90 / 8, read420.info().estimatedPictureSize);
  EXPECT_EQ(22u * 18 * 118 / 8, read422.info().estimatedPictureSize);
  const tMPEGPlanes planes = read422.reader.planes();
  EXPECT_EQ(352u, planes.stride);
  EXPECT_EQ(288u, planes.lines);
  const size_t luminance = 352 * 288, chroma = luminance / 2;
  EXPECT_GT(psnr(planes, 0, reference, 0, 352, 288, 1, 1), 40);
  EXPECT_GT(psnr(planes, 1, reference, luminance, 352, 288, 2, 1), 40);
  EXPECT_GT(psnr(planes, 2, reference, luminance + chroma, 352, 288, 2, 1), 40);
  // chroma_format in the sequence extension: 3 (4:4:4) sizes for 174
  // bits, 0 fails the sequence.
  const size_t extension = codeAt(plain, 0xB5);
  ASSERT_NE(std::string::npos, extension);
  for (const u8 format : {u8(3), u8(0)}) {
    std::string bytes = plain;
    bytes[extension + 5] = char((u8(bytes[extension + 5]) & ~0x06) | format << 1);
    tRead read(bytes);
    const int decoded = read.read(0);
    if (format == 0) {
      EXPECT_FALSE(decoded);
    } else {
      EXPECT_EQ(3, read.info().chromaFormat);
      EXPECT_EQ(22u * 18 * 174 / 8, read.info().estimatedPictureSize);
    }
  }
}

TEST(MPEGSequence, LoadedMatricesReachTheExtensionAndTheSamples) {
  TestFolder folder;
  std::string intra, inter;
  for (int i = 0; i < 64; ++i) {
    intra += (i ? "," : "") + std::to_string(8 + i);
    inter += (i ? "," : "") + std::to_string(16 + i / 4);
  }
  const std::string bytes = mpeg_test::ffmpegFile(
      folder, "a.m2v", kTestSource, "-f mpeg2video -qscale:v 3 -intra_matrix " + intra + " -inter_matrix " + inter);
  const std::string reference = mpeg_test::ffmpegDecode(folder, "a.m2v", "yuv420p");
  tRead read(bytes);
  ASSERT_TRUE(read.read(0));
  const tMPEGInfo info = read.info();
  EXPECT_EQ(2, info.version);
  EXPECT_EQ(1, info.loadMatrix[0]);
  EXPECT_EQ(1, info.loadMatrix[1]);
  EXPECT_EQ(8, info.matrices[0][0]);
  EXPECT_EQ(71, info.matrices[0][63]);
  EXPECT_EQ(31, info.matrices[1][63]);
  EXPECT_EQ(1, info.progressiveSequence);  // read from the extension behind the matrices
  EXPECT_GT(framePSNR(read.reader, reference, 352, 288), 40);
}

TEST(MPEGSequence, AnUpperHalfPictureIsLineDoubled) {
  TestFolder folder;
  const std::string bytes = mpeg_test::ffmpegFile(folder, "a.m2v", kTestSource, "-f mpeg2video -qscale:v 2");
  tRead whole(bytes);
  ASSERT_TRUE(whole.read(0));
  // The first picture without its slices of rows 10 to 18.
  const size_t first = codeAt(bytes, 0x0A, codeAt(bytes, 0x00));
  const size_t next = codeAt(bytes, 0x00, first);
  ASSERT_NE(std::string::npos, next);
  ASSERT_EQ(u8(bytes[first + 3]), 0x0A);
  tRead half(bytes.substr(0, first) + bytes.substr(next));
  ASSERT_TRUE(half.read(0));
  const tMPEGPlanes a = whole.reader.planes(), b = half.reader.planes();
  for (u32 y = 0; y < 144; ++y) {
    for (const auto& plane : {std::pair(a.luminance, b.luminance), std::pair(a.blue, b.blue)}) {
      ASSERT_EQ(0, std::memcmp(plane.first + y * a.stride, plane.second + 2 * y * b.stride, a.stride * 2)) << y;
      ASSERT_EQ(0, std::memcmp(plane.first + y * a.stride, plane.second + (2 * y + 1) * b.stride, a.stride * 2)) << y;
    }
  }
}

TEST(MPEGSequence, UserDataBehindTheSequenceHeaderReachTheUserDataObject) {
  TestFolder folder;
  const struct {
    const char* what;
    const char* options;
    u8 behind;  // the start code the user data follow
  } cases[] = {{"MPEG-1", "-f mpeg1video -qscale:v 4", 0xB3}, {"MPEG-2", "-f mpeg2video -qscale:v 4", 0xB5}};
  for (const auto& c : cases) {
    const std::string bytes = mpeg_test::ffmpegFile(folder, "a.mpg", kTestSource, c.options);
    const size_t at = bytes.find(std::string("\0\0\1", 3), codeAt(bytes, c.behind) + 4);
    ASSERT_NE(std::string::npos, at) << c.what;
    tRead read(bytes.substr(0, at) + std::string("\0\0\1\xB2" "camera 7", 12) + bytes.substr(at));
    ASSERT_TRUE(read.read(0)) << c.what;
    const char* text = nullptr;
    ASSERT_TRUE(read.userData.getStringPtr(&text));
    EXPECT_STREQ("camera 7", text) << c.what;
  }
}

TEST(MPEGSequence, AVariableRateStreamCountsItsPictures) {
  TestFolder folder;
  const std::string path = folder.path("a.m1v");
  ASSERT_TRUE(ffmpeg("-f lavfi -i " + std::string(kTestSource) + " -frames:v 250 -f mpeg1video -q:v 4 " + path));
  const std::string bytes = TestFolder::read(path);
  // bit_rate 0x3FFFF in the header
  ASSERT_EQ(0x3FFFFu, (u32(u8(bytes[8])) << 10 | u32(u8(bytes[9])) << 2 | u8(bytes[10]) >> 6));
  tRead read(bytes);
  ASSERT_TRUE(read.read(0));
  EXPECT_NEAR(10.0, read.info().duration, 1.0 / 25);
  EXPECT_NEAR(double(bytes.size()) / (10.0 * 50), read.info().bitRate, 1);
}

// A memory stream that counts the bytes read from it.
class CByteCountingStream final : public MemoryStream {
 public:
  explicit CByteCountingStream(std::string content) { bytes = std::move(content); }
  int32 read(void* buffer, u64 count) override {
    read_ += count;
    return MemoryStream::read(buffer, count);
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  u64 read_ = 0;
};

TEST(MPEGSequence, DamagedPicturesMoveTheSearchOn) {
  TestFolder folder;
  const std::string options = "-f mpeg2video -g 1000 -bf 2 -sc_threshold 1000000000 "
                              "-force_key_frames 'expr:eq(mod(n,50),0)' " + std::string(kConstantRate);
  const std::string bytes = encode(folder, "a.m2v", kTestSource, 10, options);
  const std::vector<tPicture> all = pictures(bytes);
  ASSERT_FALSE(all.empty());
  // The first intra picture's first slice with quantiser_scale_code 0: the
  // search takes the intra picture chosen a second later.
  std::string damaged = bytes;
  damaged[codeAt(damaged, 0x01, all[0].position) + 4] = 0;
  const int next = chosenPicture(all, 1, 10, 25, bytes.size());
  ASSERT_GT(next, 0);
  tRead read(damaged);
  ASSERT_TRUE(read.read(0));
  EXPECT_GT(framePSNR(read.reader, ffmpegFrame(folder, "a.m2v", all[next].displayIndex, "yuv420p"), 352, 288), 40);
  // No intra picture at all: a failure after reading the stream once, not
  // again for the time 1 or for the remembered picture.
  std::string none = bytes;
  for (const tPicture& p : all) {
    if (p.type == 1) none[p.position + 5] = char((u8(none[p.position + 5]) & ~0x38) | 2 << 3);
  }
  CByteCountingStream counted(none);
  CMPEGReader reader(&counted);
  CUserData userData;
  EXPECT_FALSE(reader.readMPEGStream(0, 0, 0, &userData, 0));
  // The scans read in chunks and take up the rest of a chunk behind each
  // code again; reading the stream twice would pass 2 x its size.
  EXPECT_LT(counted.read_, none.size() * 5 / 4);
}

}  // namespace mpeg_sequence_test
