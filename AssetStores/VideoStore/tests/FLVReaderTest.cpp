// The FLV reader over files FFmpeg writes (Sorenson H.263 and Screen
// Video, with and without audio; their sizes, codecs and pictures checked
// against what ffprobe and FFmpeg's decoder give), over those files cut or
// patched, and over tags built by the tests for the layouts FFmpeg does
// not write.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FLVReader.h"
#include "MPEGReader.h"
#include "MPEGTestSupport.h"
#include "PreviewPixels.h"
#include "VideoReader.h"
#include "VideoTestFile.h"

namespace flv_reader_test {

using mpeg_test::ffmpeg;
using mpeg_test::flvVideoFrames;
using mpeg_test::tFrame;
using namespace std::string_literals;

// Writes FLV files piece by piece and runs CFLVReader over them and over files made by FFmpeg.
// Everything rests on this function, which gives the low `count` bytes of a value, highest first:
// be(16, 3) is 00 00 10, and higher bytes are dropped. Payloads from metaData, sorenson or
// screenHeader are framed by tag, and flv puts the file header before the joined tags.
// readMetadata and preview then wrap the reader's calls, so that the tests compare plain values
// and pixels with constants, ffprobe's text or decoded frames.
std::string be(u64 value, unsigned count) {
  std::string bytes;
  for (unsigned i = count; i-- > 0;) bytes += char(value >> (8 * i));
  return bytes;
}
// Gives the eight bytes of the double's bit pattern, highest first, as script data stores numbers:
// 25 becomes 40 39 and six zero bytes. memcpy reads the bits without breaking the aliasing rules.
std::string number(double value) {
  u64 bits = 0;
  std::memcpy(&bits, &value, 8);
  return be(bits, 8);
}

// ---- Files built by the tests

// An FLV header with `flags`, the first previous-tag size and `tags`.
std::string flv(const std::string& tags, u8 flags = 0x01, u32 headerSize = 9) {
  // The zeros are the header's bytes beyond the first nine plus the 4-byte previous-tag size: 4
  // for a header of 9, 15 for one of 20. So the first tag starts at 13 by default. headerSize must
  // be at least 9, which is why the case with a size of 8 patches the finished field.
  return "FLV\x01"s + char(flags) + be(headerSize, 4) + std::string(headerSize - 9 + 4, '\0') + tags;
}
std::string tag(u8 type, u32 time, const std::string& data) {
  // The time's low 24 bits come first and its top byte after them: 0x01000064 is written 00 00 64
  // 01. The closing size counts the 11 header bytes and the data but not itself, so a tag takes 15
  // bytes more than its data.
  return char(type) + be(data.size(), 3) + be(time & 0xFFFFFF, 3) + char(time >> 24) + be(0, 3) + data +
         be(11 + data.size(), 4);
}
// The script tag "onMetaData" with `entries` (each a name and its typed
// value) and the end marker; `count` the array's count.
std::string metaData(const std::string& entries, u32 count = 8) {
  // The s suffix keeps the zero bytes, at which a plain literal would end. `count` is written as
  // given and not taken from `entries`, so a test can announce fewer entries than follow.
  return tag(18, 0, "\x02\x00\x0AonMetaData\x08"s + be(count, 4) + entries + "\x00\x00\x09"s);
}
// The name has a length but no type byte before it. `value` must already be encoded for `type`,
// for instance by number, or with its own 2-byte length for a string.
std::string entry(const std::string& name, u8 type, const std::string& value) {
  return be(name.size(), 2) + name + char(type) + value;
}
// A Sorenson key frame's first bytes: picture start code, version 0,
// temporal reference, size code and (for codes 0 and 1) the custom size.
std::string sorenson(u32 code, u32 width = 0, u32 height = 0) {
  mpeg_test::CBitWriter bits;
  // These fields take 17 + 5 + 8 + 3 = 33 bits, so a custom size starts one bit into a byte and
  // whole bytes could not express it. The 64 zero bits at the end give the reader data to read
  // past the size.
  bits.put(1, 17).put(0, 5).put(0, 8).put(code, 3);
  if (code == 0) bits.put(width, 8).put(height, 8);
  if (code == 1) bits.put(width, 16).put(height, 16);
  bits.put(0, 64);
  // The byte in front holds the frame type in its upper half and the codec in its lower half: 1
  // for a key frame, 2 for Sorenson H.263.
  return "\x12"s + bits.data();
}
std::string screenHeader(u32 blockWidth, u32 width, u32 blockHeight, u32 height) {
  // Each block size goes into 4 bits as sixteenths less one, each picture size into 12 bits. For
  // 64, 100, 32, 50 that is 3, 100, 1, 50, or 0x30641032. Block sizes must be multiples of 16 from
  // 16 to 256, and picture sizes below 4096, or the fields run into each other.
  return be(u32(blockWidth / 16 - 1) << 28 | width << 16 | u32(blockHeight / 16 - 1) << 12 | height, 4);
}

struct tMetadata {
  int ok = 0;
  // -1 marks a slot the reader did not write. The tests use slot 0 for the duration, 1 and 2 for
  // width and height, 5 for the frame rate, 6 for the audio codec and 7 for the video codec.
  double values[CFLVReader::kValues] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<std::string> rows;
  u64 size = 0;
};
tMetadata readMetadata(const std::string& bytes) {
  CVideoTestFile asset(bytes, "clip.flv");
  CMetadataStrings strings(CFLVReader::kRows, 0);
  tMetadata result;
  // The values are returned even when the call fails, so a test can also check what was written
  // before the failure.
  result.ok = CFLVReader::getMetadata(&asset, nullptr, result.values, &result.size, &strings);
  result.rows = mpeg_test::rowTexts(strings);
  return result;
}

// ---- FFmpeg's files

// `seconds` of testsrc2 at 4 frames a second, a key frame every third.
std::string ffmpegFLV(const TestFolder& folder, const std::string& name, const std::string& size,
                      const std::string& video, bool audio, double seconds = 3) {
  const std::string audioInput = audio ? " -f lavfi -i sine=sample_rate=22050 -c:a adpcm_swf" : "";
  if (!ffmpeg("-f lavfi -i testsrc2=size=" + size + ":rate=4" + audioInput + " -t " + std::to_string(seconds) +
              " -c:v " + video + " -g 3 -f flv " + folder.path(name))) {
    return "";
  }
  return TestFolder::read(folder.path(name));
}
// FFmpeg's decode of picture `index` as RGB.
std::vector<u8> decodedRGB(const TestFolder& folder, const std::string& name, unsigned index) {
  const std::string out = folder.path(name + ".rgb");
  // The backslash keeps FFmpeg's filter parser from taking the comma inside eq() as the end of the
  // filter. The output is bare pixels, so its length must be width x height x 3.
  if (!ffmpeg("-i " + folder.path(name) + " -vf 'select=eq(n\\," + std::to_string(index) +
              ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 " + out)) {
    return {};
  }
  const std::string bytes = TestFolder::read(out);
  return {bytes.begin(), bytes.end()};
}

// The preview's pixels; a preview of no pixels only tells its size.
std::vector<u8> preview(const std::string& bytes, double rate, u32 seconds, u32 width, u32 height) {
  CVideoTestFile asset(bytes, "clip.flv");
  IPixmap* pixmap = nullptr;
  EXPECT_EQ(1, CFLVReader::getPreview(&asset, rate, seconds, &pixmap));
  // Without a pixmap there is nothing to compare; the failed expectation above has already been
  // recorded, and the empty result fails a caller that expects pixels.
  if (!pixmap) return {};
  if (width != 0) return previewRGB(pixmap, width, height);
  // The sizes start at 1, so a getInfo that wrote nothing would not pass for a picture of 0 x 0.
  unsigned bits = 0, shownWidth = 1, shownHeight = 1;
  pixmap->getInfo(&bits, &shownWidth, &shownHeight);
  EXPECT_EQ(0u, shownWidth + shownHeight);
  pixmap->Release();
  return {};
}

// FFmpeg's Screen Video frames are all key frames: every frame but those
// at `keys` becomes an inter frame (its blocks still all present).
std::string withKeyFramesAt(std::string bytes, std::vector<size_t> keys) {
  const std::vector<tFrame> frames = flvVideoFrames(bytes);
  for (size_t i = 0; i < frames.size(); ++i) {
    // A frame's position lies just after the byte with frame type and codec, hence - 1. 0x23 is an
    // inter frame (2) of Screen Video (3).
    if (std::find(keys.begin(), keys.end(), i) == keys.end()) bytes[frames[i].position - 1] = '\x23';
  }
  return bytes;
}

TEST(FLVReader, MetadataAgreesWithFFprobe) {
  TestFolder folder;
  const struct {
    const char* size;
    const char* video;
    bool audio;
    double codec;
  } cases[] = {
      {"320x240", "flv1", true, 2},   // size code 5
      {"200x150", "flv1", false, 2},  // custom 8-bit size
      {"400x300", "flv1", true, 2},   // custom 16-bit size
      {"100x50", "flashsv", true, 3},
  };
  int index = 0;
  for (const auto& item : cases) {
    // Each case has a file of its own, because ffprobe reads the file on disk while the reader
    // gets the same bytes from memory.
    const std::string name = "a" + std::to_string(index++) + ".flv";
    const std::string bytes = ffmpegFLV(folder, name, item.size, item.video, item.audio);
    ASSERT_FALSE(bytes.empty()) << item.size;
    auto video = mpeg_test::probe(folder, name, "v");
    const tMetadata result = readMetadata(bytes);
    ASSERT_EQ(1, result.ok) << item.size;
    EXPECT_EQ(bytes.size(), result.size) << item.size;
    // The tolerance is a little more than the 0.25 s one frame lasts at 4 frames a second.
    EXPECT_NEAR(3.0, result.values[0], 0.3) << item.size;
    EXPECT_EQ(video["width"], std::to_string(int(result.values[1]))) << item.size;
    EXPECT_EQ(video["height"], std::to_string(int(result.values[2]))) << item.size;
    EXPECT_EQ(4, result.values[5]) << item.size;
    EXPECT_EQ(item.audio ? 1 : -1, result.values[6]) << item.size;  // ADPCM
    EXPECT_EQ(item.codec, result.values[7]) << item.size;
    EXPECT_EQ("Lavf", result.rows[0].substr(0, 4)) << item.size;
    EXPECT_EQ("", result.rows[1]) << item.size;

    CVideoTestFile asset(bytes, name);
    int isScreenVideo = -1;
    EXPECT_EQ(1, CFLVReader::isFLV(&asset, &isScreenVideo)) << item.size;
    EXPECT_EQ(item.codec == 3, isScreenVideo == 1) << item.size;
    double rate = 0;
    EXPECT_EQ(1, CFLVReader::getFrameRate(&asset, &rate)) << item.size;
    EXPECT_EQ(4, rate) << item.size;
    // Cleared so that the second function cannot pass on the rate the first one found.
    rate = 0;
    EXPECT_EQ(1, CFLVReader::getFrameRateInStream(&asset, nullptr, &rate)) << item.size;
    EXPECT_EQ(4, rate) << item.size;
  }
}

TEST(FLVReader, MetadataOfBuiltFiles) {
  const std::string sorenson320 = tag(9, 0, sorenson(5));
  // -1 is expected where the reader must leave a slot alone, which also shows how far it got. With
  // size code 7 the codec is set but no width; a boolean duration fails before the video tag, so
  // neither is set; a missing audio tag fails only after both are. In the object row the duration
  // of 7 before the object counts and the frame rate after it does not.
  const struct {
    const char* what;
    std::string bytes;
    int ok;
    double width, duration, frameRate, videoCodec, audioCodec;
    const char* creator;
  } cases[] = {
      {"the tag's size code overwrites the metadata width",
       flv(metaData(entry("width", 0, number(640))) + sorenson320), 1, 320, -1, -1, 2, -1, ""},
      {"a custom 8-bit size", flv(tag(9, 0, sorenson(0, 200, 150))), 1, 200, -1, -1, 2, -1, ""},
      {"a custom 16-bit size", flv(tag(9, 0, sorenson(1, 1000, 600))), 1, 1000, -1, -1, 2, -1, ""},
      {"size code 7", flv(tag(9, 0, sorenson(7))), 0, -1, -1, -1, 2, -1, ""},
      {"screen video version 2", flv(tag(9, 0, "\x16"s + screenHeader(32, 300, 16, 20) + be(0, 4))), 1, 300, -1, -1, 6,
       -1, ""},
      {"a boolean duration", flv(metaData(entry("duration", 1, "\x01")) + sorenson320), 0, -1, -1, -1, -1, -1, ""},
      {"a numeric encoder", flv(metaData(entry("encoder", 0, number(1))) + sorenson320), 0, -1, -1, -1, -1, -1, ""},
      {"an object ends the entries",
       flv(metaData(entry("duration", 0, number(7)) + entry("x", 3, "") + entry("framerate", 0, number(9))) +
           sorenson320),
       1, 320, 7, -1, 2, -1, ""},
      {"skipped entries of each type",
       flv(metaData(entry("a", 0, number(1)) + entry("b", 1, "\x01") + entry("c", 2, be(3, 2) + "xyz") +
                    entry("d", 11, std::string(10, '\0')) + entry("metadatacreator", 2, be(2, 2) + "me") +
                    entry("framerate", 0, number(25)) + entry("framerate", 1, "\x01")) +
           sorenson320),
       1, 320, -1, 25, 2, -1, "me"},
      {"the entry count stops the list",
       flv(metaData(entry("duration", 0, number(7)) + entry("framerate", 0, number(9)), 1) + sorenson320), 1, 320,
       7, -1, 2, -1, ""},
      {"a cut entry", flv(tag(18, 0, "\x02\x00\x0AonMetaData\x08"s + be(1, 4) + entry("width", 0, "\x40"))), 0, -1,
       -1, -1, -1, -1, ""},
      {"an audio tag before the video tag", flv(tag(8, 0, "\x22") + sorenson320, 0x05), 1, 320, -1, -1, 2, 2, ""},
      {"the audio flag without an audio tag", flv(sorenson320, 0x05), 0, 320, -1, -1, 2, -1, ""},
      {"the video flag clear", flv(sorenson320, 0x04), 0, -1, -1, -1, -1, -1, ""},
      {"a header size of 8", flv(sorenson320).replace(5, 4, be(8, 4)), 0, -1, -1, -1, -1, -1, ""},
      {"a larger header", flv(sorenson320, 0x01, 20), 1, 320, -1, -1, 2, -1, ""},
      {"a tag larger than the file", flv(sorenson320).substr(0, 30), 0, -1, -1, -1, -1, -1, ""},
      {"no video tag", flv(tag(8, 0, "\x22")), 0, -1, -1, -1, -1, -1, ""},
  };
  // The values are compared for failing files too, so changing the order in which the reader
  // stores its results can break rows that still return 0.
  for (const auto& item : cases) {
    const tMetadata result = readMetadata(item.bytes);
    EXPECT_EQ(item.ok, result.ok) << item.what;
    EXPECT_EQ(item.width, result.values[1]) << item.what;
    EXPECT_EQ(item.duration, result.values[0]) << item.what;
    EXPECT_EQ(item.frameRate, result.values[5]) << item.what;
    EXPECT_EQ(item.videoCodec, result.values[7]) << item.what;
    EXPECT_EQ(item.audioCodec, result.values[6]) << item.what;
    EXPECT_EQ(item.creator, result.rows[1]) << item.what;
  }
}

TEST(FLVReader, FrameRatesAndCodecs) {
  const std::string frame = "\x12"s + std::string(8, '\0');
  // The name, the type byte 0 and the double, 18 bytes in all, with no tag around them:
  // getFrameRate finds them by searching the bytes, not by walking tags.
  const std::string search = "framerate\x00"s + number(30);
  // The rate is 1000 over the milliseconds between the first two video tags: 40 gives 25, and 0x64
  // = 100 gives 10. Times that do not rise succeed with a rate of 0. For the search, 13 is the
  // length of the header and first previous-tag size, so the padding makes files of exactly 4097
  // and 4096 bytes. In the last row the name starts at 4084 and the value at 4094, so the value
  // crosses the 4096 limit.
  const struct {
    const char* what;
    std::string bytes;
    int inStream;
    double streamRate;
    int searched;
    double searchedRate;
  } cases[] = {
      {"0 and 40 ms", flv(tag(9, 0, frame) + tag(8, 10, "\x22") + tag(9, 40, frame)), 1, 25, 0, 0},
      {"equal timestamps", flv(tag(9, 40, frame) + tag(9, 40, frame)), 1, 0, 0, 0},
      {"falling timestamps", flv(tag(9, 80, frame) + tag(9, 40, frame)), 1, 0, 0, 0},
      {"the extension byte on top", flv(tag(9, 0x01000000, frame) + tag(9, 0x01000064, frame)), 1, 10, 0, 0},
      {"one video tag", flv(tag(9, 0, frame)), 0, 0, 0, 0},
      {"the video flag clear", flv(tag(9, 0, frame) + tag(9, 40, frame), 0x04), 0, 0, 0, 0},
      {"framerate in a file of 4097 bytes", flv(search + std::string(4097 - 13 - search.size(), '\0')), 0, 0, 1, 30},
      {"framerate in a file of 4096 bytes", flv(search + std::string(4096 - 13 - search.size(), '\0')), 0, 0, 0, 0},
      {"a framerate value past the bytes searched",
       flv(std::string(4096 - 13 - 12, '\0') + search + std::string(100, '\0')), 0, 0, 0, 0},
  };
  for (const auto& item : cases) {
    CVideoTestFile asset(item.bytes, "clip.flv");
    // Starting at -1 shows that a failing getFrameRateInStream still writes 0, as the rows with
    // inStream 0 expect.
    double rate = -1;
    EXPECT_EQ(item.inStream, CFLVReader::getFrameRateInStream(&asset, nullptr, &rate)) << item.what;
    EXPECT_EQ(item.streamRate, rate) << item.what;
    rate = 0;
    EXPECT_EQ(item.searched, CFLVReader::getFrameRate(&asset, &rate)) << item.what;
    EXPECT_EQ(item.searchedRate, rate) << item.what;
  }

  // Each of these tags has one data byte and takes 16 bytes. The video tag therefore starts at 13
  // + 16 + 16, and its data 11 bytes later, at 56, where the call must also leave the stream.
  mpeg_test::CCountedStream stream(flv(tag(18, 0, "x") + tag(8, 0, "\x22") + tag(9, 0, "\x13")));
  u32 codec = 0;
  u64 position = 0, at = 0;
  ASSERT_EQ(1, CFLVReader::getVideoCodec(&stream, &codec, &position));
  EXPECT_EQ(3u, codec);
  EXPECT_EQ(13u + 16 + 16 + 11, position);
  ASSERT_EQ(kcomSuccess, stream.getPos(&at));
  EXPECT_EQ(position, at);
  const struct {
    const char* what;
    std::string bytes;
    int isFLV;
  } signatures[] = {{"FLV and a byte", "FLV\x01", 1}, {"FLV only", "FLV", 0}, {"flv", "flv\x01", 0}};
  for (const auto& item : signatures) {
    mpeg_test::CCountedStream bytes(item.bytes);
    EXPECT_EQ(item.isFLV, CFLVReader::isFLV(&bytes)) << item.what;
  }
}

// ---- Previews

// Every pixel of a picture a different colour, as a Screen Video block's
// pixels (rows from the bottom, blue, green, red) compressed by the zlib
// codec.
u8 colour(u32 x, u32 y, u32 channel) { return u8(x * 7 + y * 13 + channel * 101); }
std::string block(u32 left, u32 bottom, u32 width, u32 height, u32 imageHeight) {
  std::string pixels;
  for (u32 row = 0; row < height; ++row) {
    // Turns rows counted from the bottom into y counted from the top. In a picture 50 high, row 0
    // of a block at bottom 0 is y = 49, and row 17 of a block at bottom 32 is y = 0.
    const u32 y = imageHeight - 1 - (bottom + row);
    for (u32 x = left; x < left + width; ++x) {
      for (u32 channel : {2u, 1u, 0u}) pixels += char(colour(x, y, channel));
    }
  }
  const CInterfacePtr<ICodec> codec = CVideoReader::newZlibCodec();
  // Room is left for pixels that grow when packed. `produced` goes in as the capacity and comes
  // back as the length used, which must fit the 2-byte length in front; a full block here is only
  // 64 x 32 x 3 = 6144 bytes before packing.
  std::string packed(pixels.size() + 1024, '\0');
  unsigned consumed = unsigned(pixels.size()), produced = unsigned(packed.size());
  EXPECT_EQ(kcomSuccess, codec->encode(reinterpret_cast<const u8*>(pixels.data()), &consumed,
                                       reinterpret_cast<u8*>(packed.data()), &produced));
  return be(produced, 2) + packed.substr(0, produced);
}

TEST(FLVReader, ScreenVideoBlocksCoverThePictureFromTheBottom) {
  // 100 x 50 in blocks of 64 x 32: 2 x 2 blocks, the last 36 x 18.
  const std::string blocks =
      block(0, 0, 64, 32, 50) + block(64, 0, 36, 32, 50) + block(0, 32, 64, 18, 50) + block(64, 32, 36, 18, 50);
  // The blocks must be joined in the order above, left to right and then upwards, because a block
  // carries no position, only its length.
  const std::string key = tag(9, 0, "\x13"s + screenHeader(64, 100, 32, 50) + blocks);
  const std::vector<u8> rgb = preview(flv(key), 25, 0, 100, 50);
  ASSERT_EQ(100u * 50 * 3, rgb.size());
  // One count of wrong bytes replaces up to 15000 separate failure messages.
  size_t wrong = 0;
  for (u32 y = 0; y < 50; ++y) {
    for (u32 x = 0; x < 100; ++x) {
      for (u32 channel = 0; channel < 3; ++channel) wrong += rgb[(y * 100 + x) * 3 + channel] != colour(x, y, channel);
    }
  }
  EXPECT_EQ(0u, wrong);

  // An unchanged block keeps the key frame's pixels; a frame of another
  // size ends the preview with the black picture.
  const std::string same = tag(9, 250, "\x23"s + screenHeader(64, 100, 32, 50) + std::string(8, '\0'));
  EXPECT_EQ(rgb, preview(flv(key + same), 4, 1, 100, 50));
  // Only the height differs, 40 instead of 50. The black picture expected below still has the key
  // frame's 100 x 50.
  const std::string other = tag(9, 250, "\x23"s + screenHeader(64, 100, 32, 40) + std::string(8, '\0'));
  EXPECT_EQ(std::vector<u8>(100 * 50 * 3, 0), preview(flv(key + other), 4, 1, 100, 50));
  // A block whose data does not inflate.
  const std::string broken = tag(9, 0, "\x13"s + screenHeader(64, 100, 32, 50) + be(4, 2) + "abcd");
  EXPECT_EQ(std::vector<u8>(100 * 50 * 3, 0), preview(flv(broken), 25, 0, 100, 50));
}

TEST(FLVReader, ScreenVideoPreviewsMatchFFmpegsDecode) {
  TestFolder folder;
  // Only the bytes in memory are changed. FFmpeg later decodes the file on disk, where all frames
  // are key frames, and the pictures are the same because the changed frames still hold all their
  // blocks.
  const std::string plain = withKeyFramesAt(ffmpegFLV(folder, "s.flv", "100x50", "flashsv", false), {0, 6});
  const std::string withAudio = withKeyFramesAt(ffmpegFLV(folder, "sa.flv", "100x50", "flashsv", true), {0, 6});
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(withAudio.empty());
  // Frames 1 / 4 s apart: 1 s is reached by frame 3, decoded over frames
  // 0 to 2, and 2 s by frame 7, after the key frame 6.
  const struct {
    u32 seconds;
    unsigned frame;
  } cases[] = {{0, 0}, {1, 3}, {2, 7}};
  for (const auto& item : cases) {
    const std::vector<u8> expected = decodedRGB(folder, "s.flv", item.frame);
    ASSERT_EQ(100u * 50 * 3, expected.size()) << item.seconds;
    EXPECT_TRUE(expected == preview(plain, 4, item.seconds, 100, 50)) << item.seconds;
    // The same picture is expected with audio tags between the video tags, so they must be skipped
    // and not counted as frames.
    EXPECT_TRUE(expected == preview(withAudio, 4, item.seconds, 100, 50)) << item.seconds;
  }
  // If frames 6 and 7 looked alike, the case of 2 s could not tell a preview that stopped at the
  // key frame from one that went on to frame 7.
  EXPECT_FALSE(decodedRGB(folder, "s.flv", 6) == decodedRGB(folder, "s.flv", 7));

  // Frame by frame: eight frames from the first reach frame 7, not a key
  // frame; the rest reach the end.
  mpeg_test::CCountedStream stream(withAudio);
  CFLVReader reader(&stream);
  const std::vector<tFrame> frames = flvVideoFrames(withAudio);
  ASSERT_GT(frames.size(), 8u);
  std::vector<u8> image;
  // Decoding starts at the byte with frame type and codec, one before the position flvVideoFrames
  // gives. The call moves `position` on to the same byte of the next frame, so the second call
  // continues at frame 8.
  u64 position = frames[0].position - 1;
  int key = -1, ended = 0;
  ASSERT_EQ(1, reader.decodeScreenVideoFrame(&stream, withAudio.size(), 8, &position, &image, &key, &ended));
  EXPECT_EQ(frames[8].position - 1, position);
  EXPECT_EQ(0, key);
  EXPECT_EQ(0, ended);
  EXPECT_TRUE(decodedRGB(folder, "s.flv", 7) == image);
  // Asking for more frames than remain is no failure: the call returns 1 and reports the end
  // through `ended`.
  ASSERT_EQ(1, reader.decodeScreenVideoFrame(&stream, withAudio.size(), 100, &position, &image, &key, &ended));
  EXPECT_EQ(1, ended);
  EXPECT_EQ(100u, reader.width());
  EXPECT_EQ(50u, reader.height());
}

TEST(FLVReader, SorensonPreviewsAreTheNearestKeyFrame) {
  TestFolder folder;
  const std::string bytes = ffmpegFLV(folder, "f.flv", "320x240", "flv1", true);
  ASSERT_FALSE(bytes.empty());
  const std::vector<tFrame> frames = flvVideoFrames(bytes);
  // The cases reach index 9, so at least ten frames are needed.
  ASSERT_GT(frames.size(), 9u);
  // Key frames at 0, 0.75, 1.5 and 2.25 s: 2 s is nearest the last.
  const struct {
    u32 seconds;
    unsigned frame;
  } cases[] = {{0, 0}, {1, 3}, {2, 9}};
  for (const auto& item : cases) {
    ASSERT_TRUE(frames[item.frame].key) << item.frame;
    mpeg_test::CCountedStream stream(bytes);
    CMPEGReader decoder(&stream);
    IPixmap* expected = nullptr;
    // The frame is decoded directly at its known position, so the comparison checks which frame
    // the preview picks, with the same decoder on both sides.
    ASSERT_EQ(1, decoder.readSorensonH263Frame(frames[item.frame].position, &expected));
    EXPECT_TRUE(previewRGB(expected, 320, 240) == preview(bytes, 4, item.seconds, 320, 240)) << item.seconds;
  }
}

TEST(FLVReader, PreviewsOfBrokenFilesAreBlack) {
  TestFolder folder;
  const std::string screen = ffmpegFLV(folder, "s.flv", "100x50", "flashsv", false, 1);
  // Within this test the name hides the function sorenson, so headers cannot be built with it
  // here.
  const std::string sorenson = ffmpegFLV(folder, "f.flv", "64x48", "flv1", false, 1);
  ASSERT_FALSE(screen.empty());
  ASSERT_FALSE(sorenson.empty());
  // at() throws when a file has no video frame, where [] would read past the end.
  const u64 screenKey = flvVideoFrames(screen).at(0).position, sorensonKey = flvVideoFrames(sorenson).at(0).position;
  const struct {
    const char* what;
    std::string bytes;
    // 0 x 0 stands for a pixmap without pixels, which preview checks itself. A full-size black
    // picture is expected only where the key frame is complete and just its block is bad: the 10
    // bytes replaced start 6 after the frame's position, past 4 bytes of sizes and the 2-byte
    // length of the first block.
    u32 width, height;
  } cases[] = {
      {"no video tag", flv(tag(8, 0, "\x22")), 0, 0},
      {"no key frame", flv(tag(9, 0, "\x23"s + screenHeader(16, 16, 16, 16) + be(0, 2))), 0, 0},
      {"the video flag clear", std::string(screen).replace(4, 1, "\x04"), 0, 0},
      {"screen video whose first block does not inflate", std::string(screen).replace(screenKey + 6, 10, "0123456789"),
       100, 50},
      {"screen video cut in its key frame", screen.substr(0, screenKey + 40), 0, 0},
      {"screen video of no pixels", flv(tag(9, 0, "\x13"s + screenHeader(16, 0, 16, 0))), 0, 0},
      {"sorenson cut in its key frame's header", sorenson.substr(0, sorensonKey + 2), 0, 0},
      {"another codec", flv(tag(9, 0, "\x17\x01")), 0, 0},
      {"nothing", "", 0, 0},
  };
  for (const auto& item : cases) {
    const std::vector<u8> rgb = preview(item.bytes, 4, 0, item.width, item.height);
    EXPECT_EQ(std::vector<u8>(size_t(item.width) * item.height * 3, 0), rgb) << item.what;
  }
}

}  // namespace flv_reader_test
