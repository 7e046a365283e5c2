// The Matroska reader over files FFmpeg writes (checked against what
// ffprobe reports of the same file), over those files cut short, and over
// element trees built by the tests for the layouts FFmpeg does not write.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MKVReader.h"
#include "MPEGTestSupport.h"
#include "VideoTestFile.h"

namespace mkv_reader_test {

// An element: its identifier as stored, a size (one byte below 127, else
// the eight-byte form) and its data.
std::string element(const std::string& id, const std::string& data) {
  std::string bytes = id;
  // In the one-byte form the top bit marks the length and seven bits hold the size. 127 would
  // become 0xFF, which EBML reserves for an unknown size, so the short form ends at 126.
  if (data.size() < 127) {
    bytes += char(0x80 | data.size());
  } else {
    // The leading 0x01 marks eight bytes, and the seven behind it hold the size with the high byte
    // first: 200 becomes 01 00 00 00 00 00 00 C8.
    bytes += '\x01';
    for (int i = 6; i >= 0; --i) bytes += char(u64(data.size()) >> (8 * i));
  }
  return bytes + data;
}

// Identifiers keep their length marker bits, as they are stored in the file. None holds a zero
// byte, so plain literals make complete strings.
const std::string kEBML = "\x1A\x45\xDF\xA3", kSegment = "\x18\x53\x80\x67", kInfo = "\x15\x49\xA9\x66",
                  kTracks = "\x16\x54\xAE\x6B", kCluster = "\x1F\x43\xB6\x75", kEntry = "\xAE", kType = "\x83",
                  kCodec = "\x86", kVideo = "\xE0", kAudio = "\xE1", kWidth = "\xB0", kHeight = "\xBA",
                  kFrequency = "\xB5", kChannels = "\x9F", kTitle = "\x7B\xA9", kDuration = "\x44\x89";

// The children are the EBML version 1, the document type and the document type version 4. The
// document type is the one a test can change.
std::string header(const std::string& docType = "matroska") {
  return element(kEBML, element("\x42\x86", "\x01") + element("\x42\x82", docType) + element("\x42\x87", "\x04"));
}
// A file of `header`, then a Segment holding `children` and a cluster.
std::string file(const std::string& children, const std::string& head = header()) {
  // The closing cluster matters: the reader stops successfully at the first one, and a segment
  // without any fails.
  return head + element(kSegment, children + element(kCluster, std::string(4, '\0')));
}
std::string floatBytes(float value) {
  // Matroska stores floats with the high byte first, so the bits are copied out and written from
  // the top: 8000 gives 45 FA 00 00. The braced list keeps its zero bytes, which a C string would
  // lose.
  u32 bits = 0;
  std::memcpy(&bits, &value, 4);
  return {char(bits >> 24), char(bits >> 16), char(bits >> 8), char(bits)};
}

// The values start at -1 so that a test can tell a field the reader left alone from one it stored.
// The tests use indexes 1 and 2 for width and height, 4 for the sampling frequency and 5 for the
// channels.
struct tResult {
  int ok = 0;
  double values[CMKVReader::kValues] = {-1, -1, -1, -1, -1, -1};
  std::vector<std::string> rows;
  u64 size = 0;
};

// This takes the asset route with no stream. Rows and values are returned whether or not the read
// succeeded, so failures can be checked for what was kept.
tResult readFile(const std::string& bytes) {
  CVideoTestFile asset(bytes, "movie.mkv");
  CMetadataStrings strings(CMKVReader::kRows, 0);
  tResult result;
  result.ok = CMKVReader::getMKVMetadata(&asset, nullptr, result.values, &result.size, &strings);
  result.rows = mpeg_test::rowTexts(strings);
  return result;
}

TEST(MKVReader, FilesAgreeWithFFprobe) {
  TestFolder folder;
  const struct {
    const char* name;
    const char* options;
    const char* docType;
    const char* videoCodec;
    const char* audioCodec;
  } cases[] = {
      {"a.mkv", "-s 64x48 -c:v mpeg4 -c:a pcm_s16le -ac 2 -ar 22050", "matroska", "V_MPEG4/ISO/ASP", "A_PCM/INT/LIT"},
      {"b.webm", "-s 320x240 -c:v libvpx -c:a libvorbis -ac 1 -ar 44100", "webm", "V_VP8", "A_VORBIS"},
  };
  for (const auto& item : cases) {
    // The sources are the same for both cases and the options scale and resample them, so each
    // file has its own size, rate and channel count.
    ASSERT_TRUE(mpeg_test::ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine -t 0.2 " +
                                  std::string(item.options) + " -metadata title=Clip " + folder.path(item.name)))
        << item.name;
    const std::string bytes = TestFolder::read(folder.path(item.name));
    // The expected numbers come from ffprobe as text, so the reader's doubles are brought to
    // integers before the comparison.
    auto video = mpeg_test::probe(folder, item.name, "v"), audio = mpeg_test::probe(folder, item.name, "a");
    CVideoTestFile asset(bytes, item.name);
    EXPECT_EQ(1, CMKVReader::isMKV(&asset)) << item.name;
    const tResult result = readFile(bytes);
    ASSERT_EQ(1, result.ok) << item.name;
    EXPECT_EQ(bytes.size(), result.size) << item.name;
    EXPECT_EQ(video["width"], std::to_string(int(result.values[1]))) << item.name;
    EXPECT_EQ(video["height"], std::to_string(int(result.values[2]))) << item.name;
    EXPECT_EQ(audio["sample_rate"], std::to_string(int(result.values[4]))) << item.name;
    EXPECT_EQ(audio["channels"], std::to_string(int(result.values[5]))) << item.name;
    // Values 0 and 3 are not filled from these files and must keep their initial -1.
    EXPECT_EQ(-1, result.values[0]) << item.name;
    EXPECT_EQ(-1, result.values[3]) << item.name;
    EXPECT_EQ(item.docType, result.rows[0]) << item.name;
    EXPECT_EQ("Clip", result.rows[1]) << item.name;
    // Rows 2 and 3 name the writing software with its version. Four characters are compared so
    // that the installed FFmpeg does not matter.
    EXPECT_EQ("Lavf", result.rows[2].substr(0, 4)) << item.name;
    EXPECT_EQ("Lavf", result.rows[3].substr(0, 4)) << item.name;
    EXPECT_EQ(item.videoCodec, result.rows[4]) << item.name;
    EXPECT_EQ(item.audioCodec, result.rows[5]) << item.name;
  }
}

TEST(MKVReader, CutFilesFailWithWhatCameBeforeKept) {
  TestFolder folder;
  ASSERT_TRUE(mpeg_test::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -t 0.2 -c:v mpeg4 " + folder.path("a.mkv")));
  const std::string bytes = TestFolder::read(folder.path("a.mkv"));
  // The cuts are placed relative to the first occurrence of these identifiers, as the layout in
  // front of them is up to FFmpeg.
  const size_t tracks = bytes.find(kTracks), cluster = bytes.find(kCluster);
  ASSERT_NE(std::string::npos, tracks);
  ASSERT_NE(std::string::npos, cluster);
  const struct {
    const char* what;
    size_t length;
    bool docType;
  } cases[] = {
      {"in the EBML header", 20, false},
      {"in the tracks", tracks + 20, true},
      {"before the first cluster", cluster, true},
      {"in the first cluster's header", cluster + 3, true},
  };
  // The document type is kept once the EBML header was read whole, however early the walk fails
  // after it. A cut three bytes into the cluster leaves even its four-byte identifier incomplete.
  for (const auto& item : cases) {
    const tResult result = readFile(bytes.substr(0, item.length));
    EXPECT_EQ(0, result.ok) << item.what;
    EXPECT_EQ(item.docType ? "matroska" : "", result.rows[0]) << item.what;
  }
  // Twelve bytes from the cluster's start are enough for success; its contents need not be in the
  // file.
  EXPECT_EQ(1, readFile(bytes.substr(0, cluster + 12)).ok);
}

TEST(MKVReader, BuiltTrees) {
  // Integers take as many bytes as they need, high byte first: 01 40 is a width of 320 and F0 a
  // height of 240.
  const std::string video = element(kVideo, element(kWidth, "\x01\x40") + element(kHeight, "\xF0"));
  const std::string audio =
      element(kAudio, element(kFrequency, floatBytes(8000)) + element(kChannels, std::string(1, '\x06')));
  // The type precedes the codec here, while the audio case below has them the other way round;
  // either order has to bring the codec to the right row.
  const std::string videoTrack = element(kEntry, element(kType, "\x01") + element(kCodec, "V_X") + video);
  const std::string tracks = element(kTracks, videoTrack);
  // Kept whole so that one case can cut it a few bytes into the tracks.
  const std::string whole = file(tracks);
  const struct {
    const char* what;
    std::string bytes;
    int ok;
    double width, sampleRate, channels;
    const char* title;
    const char* videoCodec;
    const char* audioCodec;
  } cases[] = {
      {"a video track", file(tracks), 1, 320, -1, -1, "", "V_X", ""},
      {"an audio track with a 4-byte frequency",
       file(element(kTracks, element(kEntry, element(kCodec, "A_Y") + element(kType, "\x02") + audio))), 1, -1,
       8000, 6, "", "", "A_Y"},
      {"a later video track overwrites",
       file(element(kTracks, videoTrack + element(kEntry, element(kType, "\x01") + element(kCodec, "V_Z") +
                                                              element(kVideo, element(kWidth, "\x20"))))),
       1, 32, -1, -1, "", "V_Z", ""},
      {"a subtitle track's codec is not stored",
       file(element(kTracks, element(kEntry, element(kType, "\x11") + element(kCodec, "S_TEXT")))), 1, -1, -1, -1,
       "", "", ""},
      {"an 8-byte duration before the title",
       file(element(kInfo, element(kDuration, std::string(8, '\x40')) + element(kTitle, "Name")) + tracks), 1, 320,
       -1, -1, "Name", "V_X", ""},
      {"the walk stops at the first cluster", file(element(kCluster, "x") + tracks), 1, -1, -1, -1, "", "", ""},
      {"unknown top-level elements are skipped", file(element("\xEC", std::string(200, '\0')) + tracks), 1, 320, -1,
       -1, "", "V_X", ""},
      {"a header child not starting 0x42", file(tracks, element(kEBML, element("\x43\x82", "matroska"))), 0, -1, -1,
       -1, "", "", ""},
      {"an unknown header child", file(tracks, element(kEBML, element("\x42\x99", "x"))), 0, -1, -1, -1, "", "", ""},
      {"a pixel width of 3 bytes",
       file(element(kTracks, element(kEntry, element(kType, "\x01") + element(kVideo, element(kWidth, "\0\x01\0"))))),
       0, -1, -1, -1, "", "", ""},
      {"a track type of 2 bytes", file(element(kTracks, element(kEntry, element(kType, "\0\x01")))), 0, -1, -1, -1,
       "", "", ""},
      {"a 2-byte sampling frequency",
       file(element(kTracks, element(kEntry, element(kAudio, element(kFrequency, "\x40\x00"))))), 0, -1, -1, -1, "",
       "", ""},
      {"channels of 2 bytes", file(element(kTracks, element(kEntry, element(kAudio, element(kChannels, "\0\x02"))))),
       0, -1, -1, -1, "", "", ""},
      {"an entry larger than its tracks",
       file(element(kTracks, std::string("\xAE\x90", 2) + element(kType, "\x01"))), 0, -1, -1, -1, "", "", ""},
      {"a segment of unknown size",
       header() + kSegment + std::string("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) + tracks + element(kCluster, "x"), 0,
       -1, -1, -1, "", "", ""},
      {"a top-level element of size 0", file(std::string("\xEC\x80", 2) + tracks), 0, -1, -1, -1, "", "", ""},
      {"tracks larger than the file", whole.substr(0, whole.find(kTracks) + 8), 0, -1, -1, -1, "", "", ""},
      {"no cluster", header() + element(kSegment, tracks), 0, 320, -1, -1, "", "V_X", ""},
  };
  // Most failing cases expect nothing from the tracks. The segment without a cluster differs: its
  // tracks were read before the walk ran out, so it fails with width 320 and codec V_X already
  // stored. The oversized entry claims 0x90 & 0x7F = 16 bytes where three follow.
  for (const auto& item : cases) {
    const tResult result = readFile(item.bytes);
    EXPECT_EQ(item.ok, result.ok) << item.what;
    // The later video track's width byte 0x20 gives 32 in place of the first track's 320, as the
    // last one read wins.
    EXPECT_EQ(item.width, result.values[1]) << item.what;
    EXPECT_EQ(item.sampleRate, result.values[4]) << item.what;
    EXPECT_EQ(item.channels, result.values[5]) << item.what;
    EXPECT_EQ(item.title, result.rows[1]) << item.what;
    EXPECT_EQ(item.videoCodec, result.rows[4]) << item.what;
    EXPECT_EQ(item.audioCodec, result.rows[5]) << item.what;
  }
}

TEST(MKVReader, RecognitionAndTablesOfFewerRows) {
  // Recognition goes by the first four bytes but wants more than those four: the bare magic is
  // refused, and so is a last byte of A4 in place of A3.
  const struct {
    const char* what;
    std::string bytes;
    int isMKV;
  } cases[] = {
      {"the EBML magic", file(""), 1},
      {"four bytes only", kEBML, 0},
      {"another magic", "\x1A\x45\xDF\xA4xxxx", 0},
  };
  for (const auto& item : cases) {
    CVideoTestFile asset(item.bytes);
    EXPECT_EQ(item.isMKV, CMKVReader::isMKV(&asset)) << item.what;
  }
  // A null asset is answered with 0 and not read.
  EXPECT_EQ(0, CMKVReader::isMKV(nullptr));
  // This takes the other route, a stream with no asset, and passes no array for the values.
  mpeg_test::CCountedStream stream(file(element(kTracks, element(kEntry, element(kType, "\x01") +
                                                                          element(kCodec, "V_X")))));
  // The table has one row, so the document type fits and the codec, which belongs in row 4, has no
  // place. The read must succeed all the same.
  CMetadataStrings strings(1, 0);
  u64 size = 0;
  EXPECT_EQ(1, CMKVReader::getMKVMetadata(nullptr, &stream, nullptr, &size, &strings));
  // The reported size is that of the whole stream, although the walk stops at the cluster.
  EXPECT_EQ(stream.bytes.size(), size);
  void* text = nullptr;
  ASSERT_EQ(1, strings.getIndStringPtr(0, &text));
  EXPECT_STREQ("matroska", static_cast<const char*>(text));
  // With neither an asset nor a stream there is nothing to read, and the call returns 0 even
  // though the outputs are null too.
  EXPECT_EQ(0, CMKVReader::getMKVMetadata(nullptr, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace mkv_reader_test
