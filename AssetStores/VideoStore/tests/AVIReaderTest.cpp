// The AVI reader over files FFmpeg writes (its codec tags, sizes and audio
// formats checked against what ffprobe reports of the same file) and over
// RIFF headers built by the tests for the kinds FFmpeg does not write.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AVIReader.h"
#include "MPEGTestSupport.h"
#include "VideoTestFile.h"

namespace avi_reader_test {

// Feeds CAVIReader two sorts of input through CVideoTestFile: RIFF headers patched together in
// memory and whole AVI files made by FFmpeg. The kind test uses riffHeader, which has putCode
// overwrite four bytes at a time in a zeroed buffer, so an offset must leave four bytes free or
// the string grows. The metadata tests get their bytes from ffmpegAVI and compare what the reader
// returns with ffprobe's answers, with values the caller had set, or with the failure expected of
// a patched copy.
void putCode(std::string* bytes, size_t offset, const char* code) { bytes->replace(offset, 4, code, 4); }

// "RIFF", size, `form`, `list`, then "vids" and `handler` at `videoAt`
// (when given), in `length` bytes.
std::string riffHeader(const char* form, const char* list, size_t length, const char* handler = nullptr,
                       size_t videoAt = 100) {
  // Everything not patched stays zero, including the RIFF size at offset 4, so the expected kinds
  // do not rest on that field.
  std::string bytes(length, '\0');
  putCode(&bytes, 0, "RIFF");
  // A header of 12 bytes has room for the form and one of 16 also for the list code; without these
  // checks a shorter length would make putCode lengthen the string or throw.
  if (length >= 12) putCode(&bytes, 8, form);
  if (length >= 16) putCode(&bytes, 12, list);
  if (handler) {
    putCode(&bytes, videoAt, "vids");
    putCode(&bytes, videoAt + 4, handler);
  }
  return bytes;
}

TEST(AVIReader, KindsComeFromTheFirstVideoHandler) {
  std::string google = riffHeader("AVI ", "LIST", 200, "XVID");
  // The bytes now hold both this mark and an XVID handler at 104, and only kind 2 is expected, so
  // the mark has to win over the handler.
  putCode(&google, 20, "goog");
  const struct {
    const char* what;
    std::string bytes;
    // Indexed by kind + 1, and entries left out of a row are false: {false, true} means kind 0
    // alone. The two rows with "vids" at 184 and 183 pin the search limit in 200 bytes: 16 bytes
    // from the code to the end are too few, 17 are enough.
    bool kinds[7];  // -1 to 5
  } cases[] = {
      {"XVID", riffHeader("AVI ", "LIST", 200, "XVID"), {false, false, false, false, false, true, true}},
      {"DIV3", riffHeader("AVI ", "LIST", 200, "DIV3"), {false, false, true, false, false, false, false}},
      {"DIVX is no DIV and a digit", riffHeader("AVI ", "LIST", 200, "DIVX"), {false, true}},
      {"iv50", riffHeader("AVI ", "LIST", 200, "iv50"), {false, false, false, false, true, false, false}},
      {"iv5x", riffHeader("AVI ", "LIST", 200, "iv5x"), {false, true}},
      {"four capitals", riffHeader("AVI ", "LIST", 200, "ABCD"), {false, true}},
      {"goog at 20", google, {false, false, false, true, false, false, false}},
      {"CD-XA", riffHeader("CDXA", "fmt ", 200), {false, true}},
      {"exactly 16 bytes", riffHeader("AVI ", "LIST", 16), {true, false}},
      {"no video stream", riffHeader("AVI ", "LIST", 200), {false, false}},
      {"vids too near the end", riffHeader("AVI ", "LIST", 200, "XVID", 184), {false, false}},
      {"vids just far enough from the end",
       riffHeader("AVI ", "LIST", 200, "XVID", 183),
       {false, false, false, false, false, true, true}},
      {"WAVE", riffHeader("WAVE", "LIST", 200, "XVID"), {false, false}},
      {"no LIST", riffHeader("AVI ", "JUNK", 200, "XVID"), {false, false}},
      {"15 bytes", riffHeader("AVI ", "LIST", 16).substr(0, 15), {false, false}},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(item.bytes);
    for (int kind = -1; kind <= 5; ++kind) {
      EXPECT_EQ(item.kinds[kind + 1], CAVIReader::isAVI(&file, kind) == 1) << item.what << ", kind " << kind;
    }
  }
}

// ffprobe's tag text with its "[0]" bytes left out, as the reader keeps it.
std::string tagText(std::string tag) {
  // The search starts again after each erase until none is left, so a tag of four zero bytes,
  // "[0][0][0][0]", ends up empty.
  for (size_t at; (at = tag.find("[0]")) != std::string::npos;) tag.erase(at, 3);
  return tag;
}

std::string codecText(CUserData* code) {
  const char* text = nullptr;
  // A failed call and a null pointer both give "", since a std::string must not be built from
  // null.
  return code->getStringPtr(&text) && text ? text : "";
}

std::string ffmpegAVI(const TestFolder& folder, const std::string& name, const std::string& video,
                      const std::string& audio) {
  const std::string path = folder.path(name);
  // Video and audio are pasted into the command line, so a case can carry further options such as
  // "-b:a 64k". 0.2 s at 25 frames a second makes 5 frames. An empty result stands for failure,
  // and callers assert on it before parsing.
  if (!mpeg_test::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=sample_rate=22050 -t 0.2 -c:v " +
                         video + " -c:a " + audio + " -ac 2 -f avi " + path)) {
    return "";
  }
  return TestFolder::read(path);
}

TEST(AVIReader, HeadersAgreeWithFFprobe) {
  TestFolder folder;
  const struct {
    const char* video;
    const char* audio;
  } cases[] = {
      {"mpeg4 -vtag XVID", "pcm_s16le"}, {"msmpeg4 -vtag DIV3", "mp3 -b:a 64k"},   {"mpeg4 -vtag DIVX", "pcm_s16le"},
      {"mjpeg", "mp3 -b:a 128k"},        {"rawvideo -pix_fmt bgr24", "pcm_s16le"},
  };
  int index = 0;
  for (const auto& item : cases) {
    const std::string name = "a" + std::to_string(index++) + ".avi";
    const std::string bytes = ffmpegAVI(folder, name, item.video, item.audio);
    ASSERT_FALSE(bytes.empty()) << item.video;
    auto video = mpeg_test::probe(folder, name, "v"), audio = mpeg_test::probe(folder, name, "a");
    CVideoTestFile file(bytes);
    CAVIReader reader(static_cast<IAssetAccess*>(&file));
    // These start at 0, which the reader takes as not set and fills in; a value above 0 could be
    // kept instead, as the next test shows.
    double rate = 0;
    u32 width = 0, height = 0, maxBytes = 0, videoBitRate = 0, audioBitRate = 0, sampleRate = 0;
    u16 channels = 0;
    CVideoCodecInfo videoCodec;
    CAudioCodecInfo audioCodec;
    ASSERT_EQ(1, reader.readAVIMetadata(nullptr, &rate, &width, &height, &maxBytes, &videoBitRate, &audioBitRate,
                                        &sampleRate, &channels, &videoCodec, &audioCodec))
        << item.video;
    EXPECT_DOUBLE_EQ(25.0, rate) << item.video;
    EXPECT_EQ(video["width"], std::to_string(width)) << item.video;
    EXPECT_EQ(video["height"], std::to_string(height)) << item.video;
    EXPECT_EQ(tagText(video["codec_tag_string"]), codecText(&videoCodec.code)) << item.video;
    EXPECT_EQ(audio["channels"], std::to_string(channels)) << item.audio;
    EXPECT_EQ(audio["sample_rate"], std::to_string(sampleRate)) << item.audio;
    EXPECT_EQ(audio["bit_rate"], std::to_string(audioBitRate)) << item.audio;
    // The sum is 1 when exactly one of the three kinds matches. Kind 5 is left out because an XVID
    // file answers to both 4 and 5, which would make the sum 2.
    EXPECT_EQ(1, CAVIReader::isAVI(&file, 0) + CAVIReader::isAVI(&file, 1) + CAVIReader::isAVI(&file, 4)) << item.video;
  }
}

TEST(AVIReader, TheCallersValuesComeFirst) {
  TestFolder folder;
  const std::string bytes = ffmpegAVI(folder, "a.avi", "mpeg4 -vtag XVID", "pcm_s16le");
  ASSERT_FALSE(bytes.empty());
  CVideoTestFile file(bytes);
  CAVIReader reader(static_cast<IAssetAccess*>(&file));
  // All but sampleRate are set before the call. The rate, audio bit rate, channels and codec text
  // must come back unchanged, sampleRate must be filled from the file, and maxBytes is replaced
  // although it was set.
  double rate = 29.97;
  u32 maxBytes = 1000, videoBitRate = 5000, audioBitRate = 800, sampleRate = 0;
  u16 channels = 6;
  CVideoCodecInfo videoCodec;
  CAudioCodecInfo audioCodec;
  for (const char ch : {'m', 'p', '4', 'v'}) videoCodec.code.append(ch);
  ASSERT_EQ(1, reader.readAVIMetadata(nullptr, &rate, nullptr, nullptr, &maxBytes, &videoBitRate, &audioBitRate,
                                      &sampleRate, &channels, &videoCodec, &audioCodec));
  EXPECT_DOUBLE_EQ(29.97, rate);
  EXPECT_EQ(0u, videoBitRate);  // above the maximum bytes per second: cleared
  EXPECT_EQ(800u, audioBitRate);
  EXPECT_EQ(6, channels);
  EXPECT_EQ(22050u, sampleRate);
  EXPECT_EQ("mp4v", codecText(&videoCodec.code));
  EXPECT_NE(1000u, maxBytes);
}

TEST(AVIReader, BrokenHeadersFail) {
  TestFolder folder;
  const std::string good = ffmpegAVI(folder, "a.avi", "mpeg4 -vtag XVID", "pcm_s16le");
  ASSERT_FALSE(good.empty());
  const size_t mainHeader = good.find("avih");
  const size_t audio = good.find("auds");
  ASSERT_NE(std::string::npos, mainHeader);
  ASSERT_NE(std::string::npos, audio);
  // Overwrites as many bytes as it is given, so the file keeps its length and every other offset
  // stays valid.
  auto patched = [&](size_t at, std::string with) {
    std::string bytes = good;
    bytes.replace(at, with.size(), with);
    return bytes;
  };
  // Offsets count from the "avih" code: its size field is at + 4, its data at + 8 with the
  // microseconds per frame first, and the stream count 24 bytes into the data. The list type
  // "hdrl" stands in the 4 bytes before it. The unpatched first row shows that the failures come
  // from the patches.
  const struct {
    const char* what;
    std::string bytes;
    int ok;
  } cases[] = {
      {"as written", good, 1},
      {"a stream of type mids", patched(audio, "mids"), 0},
      {"a main header of 52 bytes", patched(mainHeader + 4, std::string("\x34\0\0\0", 4)), 0},
      {"0 microseconds per frame", patched(mainHeader + 8, std::string(4, '\0')), 0},
      {"no streams", patched(mainHeader + 8 + 24, std::string(4, '\0')), 0},
      {"no hdrl", patched(mainHeader - 4, "hdrX"), 0},
      {"cut in the stream headers", good.substr(0, audio), 0},
      {"nothing", "", 0},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(item.bytes);
    CAVIReader reader(static_cast<IAssetAccess*>(&file));
    double rate = 0;
    u32 width = 0;
    EXPECT_EQ(item.ok, reader.readAVIMetadata(nullptr, &rate, &width, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr))
        << item.what;
  }
}

}  // namespace avi_reader_test
