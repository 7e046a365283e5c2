// The Vivo reader over files laid out here: FFmpeg's H.263 stream cut into
// video packets between audio packets and gathered back, then decoded;
// the header's values, texts and rates; the header's number and line
// rules as a table; the packet rules at the file's edges and the escape
// byte; and the format test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IPixmap.h"
#include "MPEGReader.h"
#include "MPEGTestSupport.h"
#include "MetadataStrings.h"
#include "TestFolder.h"
#include "TestStreams.h"
#include "VIVOReader.h"

namespace vivo_reader_test {

using mpeg_test::CCountedStream;
using mpeg_test::ffmpeg;
using namespace std::string_literals;

// A text-header packet holding `lines` ("Name:value" each).
std::string textPacket(const std::vector<std::string>& lines) {
  // The carriage return that opens the header and the line feed before each line are rules of
  // their own, which TheTextHeaderRules checks from both sides.
  std::string text = "\r";
  for (const std::string& line : lines) text += "\n" + line + "\r";
  // Below 128 the length takes one byte; from 128 on it takes two, seven bits each, with the top
  // bit set on the first. A text of 209 bytes is written as 0x81, 81, since 1 * 128 + 81 = 209.
  // Two bytes reach 16383 at most. The s suffix matters: without it the zero type byte would end
  // the literal and be lost.
  if (text.size() < 128) return "\x00"s + char(text.size()) + text;
  return "\x00"s + char(0x80 + text.size() / 128) + char(text.size() % 128) + text;
}

// Rate and VidRate are deliberately unlike what the file's size gives: taken as bytes per second
// they would come out as 32 and 24 kilobits, so the first test can tell measured rates from stated
// ones. The text runs past 127 bytes, so this header uses the two-byte length.
const std::vector<std::string> kHeader = {"Version:Vivo/1.00", "Title:Harbour", "Author:A. Writer",
                                          "Copyright:2026",    "Producer:Cam",  "FPS:15",
                                          "Duration:12000",    "Rate:4000",     "VidRate:3000",
                                          "Width:176",         "Height:144",    "SamplingFrequency:8000"};

// `video` cut into type-1 packets of 128 bytes (a type-2 packet with an
// explicit length for the rest), each followed by an audio packet of type
// 3 or 4 in turn; the audio bytes in `audioBytes`.
std::string packets(const std::string& video, u64* audioBytes) {
  std::string out;
  *audioBytes = 0;
  size_t at = 0;
  for (unsigned sequence = 0; at < video.size(); ++sequence) {
    const size_t left = video.size() - at;
    if (left >= 128) {
      // The low four bits carry a running number that wraps after 15. No length byte follows, as
      // 128 is implied by the type.
      out += char(0x10 | (sequence & 15)) + video.substr(at, 128);
      at += 128;
    } else {
      // Fewer than 128 bytes are left here, so the length fits its single byte.
      out += "\x20"s + char(left) + video.substr(at);
      at = video.size();
    }
    const bool long3 = sequence % 2 == 0;
    // Neither audio type has a length byte: 40 bytes are implied for 0x30 and 24 for 0x40. A wrong
    // size in the reader would put it out of step with every later packet, and the fill bytes
    // would turn up in the gathered video.
    out += long3 ? "\x30"s + std::string(40, '\x55') : "\x40"s + std::string(24, '\x66');
    *audioBytes += long3 ? 40 : 24;
  }
  return out;
}

// Owns everything one walk needs and releases the video stream at the end. The stream is declared
// before the reader because the reader is built on its address. The outputs isVivo and audioRate
// start at -1, so a test can see whether the walk set them.
struct tWalk {
  explicit tWalk(std::string bytes) : stream(std::move(bytes)), reader(&stream) {}
  ~tWalk() {
    if (video) video->Release();
  }
  int run() { return reader.getH263ElementaryStream(&video, &isVivo, values, &strings, &audioRate); }
  std::string videoBytes() {
    u64 size = 0;
    video->getSize(&size);
    std::string out(size, '\0');
    video->setPos(0);
    // An empty stream counts as a success without a read, so a walk that found no video compares
    // equal to an empty string.
    return size == 0 || video->read(out.data(), size) == kcomSuccess ? out : "read failed";
  }
  CCountedStream stream;
  CVIVOReader reader;
  IDataStream* video = nullptr;
  int isVivo = -1;
  double values[CVIVOReader::kValues] = {};
  CMetadataStrings strings{CVIVOReader::kRows, 0};
  double audioRate = -1;
};

TEST(VIVOReader, TheVideoPacketsMakeTheH263StreamThatDecodes) {
  TestFolder folder;
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=176x144:rate=30000/1001 -frames:v 3 -q:v 3 -c:v h263 -f h263 " +
                     folder.path("a.h263")));
  const std::string h263 = TestFolder::read(folder.path("a.h263"));
  u64 audio = 0;
  const std::string file = textPacket(kHeader) + packets(h263, &audio);
  tWalk walk(file);
  ASSERT_TRUE(walk.run());
  EXPECT_EQ(1, walk.isVivo);
  ASSERT_EQ(h263, walk.videoBytes());

  // The header's 15 is reported, though the video was encoded at 30000/1001 frames a second.
  EXPECT_EQ(15, walk.values[CVIVOReader::kFPS]);
  EXPECT_EQ(12, walk.values[CVIVOReader::kDuration]);
  // With a duration the rates are measured: bytes * 8 / 12 seconds / 1000 is bytes / 1500 in
  // kilobits. The whole file counts for kRate, headers included, while the video and audio rates
  // count payload bytes only.
  EXPECT_DOUBLE_EQ(double(file.size()) / 1500, walk.values[CVIVOReader::kRate]);
  EXPECT_DOUBLE_EQ(double(h263.size()) / 1500, walk.values[CVIVOReader::kVidRate]);
  EXPECT_DOUBLE_EQ(double(audio) / 1500, walk.audioRate);
  EXPECT_EQ(176, walk.values[CVIVOReader::kWidth]);
  EXPECT_EQ(144, walk.values[CVIVOReader::kHeight]);
  EXPECT_EQ(8000, walk.values[CVIVOReader::kSamplingFrequency]);
  EXPECT_EQ(176u, walk.reader.width());
  EXPECT_EQ(144u, walk.reader.height());
  // The rows keep the table's order, not the file's: Version is the header's first line and the
  // last row.
  const std::vector<std::string> rows = {"Harbour", "A. Writer", "2026", "Cam", "Vivo/1.00"};
  EXPECT_EQ(rows, mpeg_test::rowTexts(walk.strings));

  // Declared after walk, so it is destroyed before walk releases the stream it reads.
  CMPEGReader decoder(walk.video);
  ASSERT_TRUE(decoder.findH263IFrame(0, 0));
  IPixmap* pixmap = nullptr;
  ASSERT_TRUE(decoder.getH263Preview(&pixmap));
  unsigned bits = 0, width = 0, height = 0;
  pixmap->getInfo(&bits, &width, &height);
  EXPECT_EQ(176u, width);
  EXPECT_EQ(144u, height);
  pixmap->Release();
}

TEST(VIVOReader, ADurationOfTwelveSecondsInA150000ByteFileIsAHundredKilobits) {
  // The header packet takes 19 bytes. 583 packets of 257 bytes bring the file to 149850, and the
  // last packet fills the remaining 150 with 2 + 148. Changing the header's text shifts that
  // remainder, which must stay at 2 or more.
  std::string file = textPacket({"Duration:12000"});
  while (file.size() + 2 + 255 <= 150000) file += "\x20\xFF"s + std::string(255, '\x01');
  file += "\x20"s + char(150000 - file.size() - 2) + std::string(150000 - file.size() - 2, '\x01');
  ASSERT_EQ(150000u, file.size());
  tWalk walk(file);
  ASSERT_TRUE(walk.run());
  EXPECT_EQ(12, walk.values[CVIVOReader::kDuration]);
  // 150000 * 8 / 12 is 100000 bits a second.
  EXPECT_DOUBLE_EQ(100, walk.values[CVIVOReader::kRate]);
  EXPECT_DOUBLE_EQ(0, walk.audioRate);
}

TEST(VIVOReader, WithoutADurationTheRatesAreTurnedIntoKilobitsAndTheAudioRateIsLeft) {
  // The header's rates are bytes per second: 2500 * 8 / 1000 = 20 and 1250 * 8 / 1000 = 10. The
  // audio packet is there to show that audioRate stays untouched even when audio was met.
  tWalk walk(textPacket({"Rate:2500", "VidRate:1250"}) + "\x30"s + std::string(40, '\0'));
  ASSERT_TRUE(walk.run());
  EXPECT_DOUBLE_EQ(20, walk.values[CVIVOReader::kRate]);
  EXPECT_DOUBLE_EQ(10, walk.values[CVIVOReader::kVidRate]);
  EXPECT_EQ(-1, walk.audioRate);
  EXPECT_EQ(1, walk.isVivo);  // no Version text
}

struct tHeaderCase {
  const char* what;
  std::string text;  // the header's bytes
  bool reads;
  double fps;  // when it reads
};

// Numbers take leading spaces, one leading minus and one decimal point, and no exponent. A bad
// number fails the whole header, but only under a known name seen for the first time: the "abc"
// values in the table are never parsed. SamplingFrequency has 17 characters, so the added X makes
// a name one longer than the longest known.
TEST(VIVOReader, TheTextHeaderRules) {
  const tHeaderCase cases[] = {
      {"spaces before the number", "\r\nFPS:   7.5\r", true, 7.5},
      {"a leading minus", "\r\nFPS:-2.25\r", true, -2.25},
      {"two decimal points", "\r\nFPS:7.5.1\r", false, 0},
      {"a space after the first digit", "\r\nFPS:7 5\r", false, 0},
      {"a minus after the digits", "\r\nFPS:2-\r", false, 0},
      {"a letter", "\r\nFPS:1e3\r", false, 0},
      {"no digits", "\r\nFPS:\r", false, 0},
      {"an unknown line is passed over", "\r\nCodec:h263 +x\r\nFPS:9\r", true, 9},
      {"a name of more than 17 characters", "\r\nSamplingFrequencyX:abc\r\nFPS:3\r", true, 3},
      {"a line without a colon", "\r\nplain words\r\nFPS:4\r", true, 4},
      {"the second of one name is passed over", "\r\nFPS:5\r\nFPS:abc\r", true, 5},
      {"a trailing line feed", "\r\nFPS:6\r\n", true, 6},
      {"no carriage return first", "\nFPS:6\r", false, 0},
      {"a line without its line feed", "\r\nFPS:6\rFPS:7\r", false, 0},
      {"a line cut before its carriage return", "\r\nFPS:6\r\nTitle:cut", false, 0},
      {"a name cut", "\r\nFPS:6\r\nTit", false, 0},
      {"an empty header", "", false, 0},
  };
  for (const tHeaderCase& c : cases) {
    CCountedStream stream(c.text);
    CVIVOReader reader(&stream);
    int isVivo = 1;
    double values[CVIVOReader::kValues] = {};
    CMetadataStrings strings(CVIVOReader::kRows, 0);
    // Called straight on the text, without a packet's type and length bytes, so the size is passed
    // in.
    EXPECT_EQ(c.reads, reader.readMetadata(&isVivo, u32(c.text.size()), values, &strings) == 1) << c.what;
    if (c.reads) {
      EXPECT_EQ(c.fps, values[CVIVOReader::kFPS]) << c.what;
    }
  }
}

TEST(VIVOReader, TheVersionDecidesWhetherTheFileIsVivoAndLongTextsAreCut) {
  const struct {
    const char* version;
    int isVivo;
  } versions[] = {{"Vivo/1.00", 1}, {"Vivo/1.00b", 1}, {"Vivo/0.90", 0}, {"Other/1.00", 0}};
  for (const auto& v : versions) {
    // The title of 300 characters must come back as its first 255. Version 0.90 or another name
    // still walks to the end; only isVivo turns 0.
    tWalk walk(textPacket({"Version:"s + v.version, "Title:" + std::string(300, 't')}));
    ASSERT_TRUE(walk.run()) << v.version;
    EXPECT_EQ(v.isVivo, walk.isVivo) << v.version;
    EXPECT_EQ(std::string(255, 't'), mpeg_test::rowTexts(walk.strings)[CVIVOReader::kRowTitle]);
    CCountedStream probe(textPacket({"Version:"s + v.version}));
    EXPECT_EQ(v.isVivo, CVIVOReader::isVivo(&probe)) << v.version;
  }
  // A table with fewer rows keeps those it has.
  CCountedStream stream(textPacket({"Title:Short", "Version:Vivo/1.00"}));
  CVIVOReader reader(&stream);
  IDataStream* video = nullptr;
  int isVivo = 0;
  double values[CVIVOReader::kValues];
  // One row has room for the title only. The version still sets isVivo although it has no row to
  // go to, and a null audioRate is accepted.
  CMetadataStrings one(1, 0);
  ASSERT_TRUE(reader.getH263ElementaryStream(&video, &isVivo, values, &one, nullptr));
  EXPECT_EQ(std::vector<std::string>{"Short"}, mpeg_test::rowTexts(one));
  EXPECT_EQ(1, isVivo);
  video->Release();
}

struct tPacketCase {
  const char* what;
  std::string file;
  bool walks;
  std::string video;  // the elementary stream when it walks
};

// A video packet cut short keeps the bytes it has, while a cut text packet, a missing length byte
// or a bad later header fails the whole walk, even after video was gathered. Literals such as
// "\x02"s + "aa" are split because a hex escape would otherwise swallow the letters a to f.
TEST(VIVOReader, PacketRulesAtTheEdges) {
  const std::string header = textPacket({"Version:Vivo/1.00"});
  const std::string old = textPacket({"Version:Vivo/0.90"});
  // In "\x82\x12\x03vvv" the escape comes first, 0x12 is a type 1 packet and 3 replaces its
  // implied 128. Type 2 packets, such as "\x21\x02vv", have a length byte without any escape.
  const tPacketCase cases[] = {
      {"the end byte first", "\x0E"s + header + "\x10"s + std::string(128, 'v'), true, ""},
      {"an empty file", "", true, ""},
      {"a video packet cut by the file's end", header + "\x11"s + std::string(50, 'v'), true, std::string(50, 'v')},
      {"the end byte stops the walk", header + "\x21\x02vv\x0E\x21\x02ww"s, true, "vv"},
      {"type 5 stops the walk", header + "\x21\x02vv\x50\x21\x02ww"s, true, "vv"},
      {"the escape gives a video packet an explicit length",
       header + "\x82\x12\x03vvv"s + "\x30"s + std::string(40, 'a'), true, "vvv"},
      {"the escape gives an audio packet an explicit length", header + "\x82\x32\x02"s + "aa\x21\x01v", true, "v"},
      {"in a file that is not Vivo the escape ends the walk", old + "\x21\x01v\x82\x12\x03www"s, true, "v"},
      {"an escape at the file's end", header + "\x82"s, false, ""},
      {"a length byte missing at the end", header + "\x21"s, false, ""},
      {"a text packet cut by the file's end", "\x00\x30\r\nFPS:1"s, false, ""},
      {"a text packet of length 0", "\x00\x00"s, false, ""},
      {"a malformed second header", header + "\x21\x01v"s + textPacket({"FPS:1..2"}), false, ""},
      {"a two-byte text length", textPacket({"Title:" + std::string(200, 'x')}) + "\x21\x01v"s, true, "v"},
  };
  for (const tPacketCase& c : cases) {
    tWalk walk(c.file);
    EXPECT_EQ(c.walks, walk.run() == 1) << c.what;
    // A failed walk must leave the pointer null, which is also what keeps the destructor of tWalk
    // from releasing anything.
    EXPECT_EQ(c.walks, walk.video != nullptr) << c.what;
    if (c.walks && walk.video) {
      EXPECT_EQ(c.video, walk.videoBytes()) << c.what;
    }
  }
}

// Stricter than the walk: a missing Version text gives 0 here but 1 from getH263ElementaryStream.
// The header cut at 40 bytes still holds its complete Version line, which ends at byte 23, and is
// refused all the same, as is a bad number after a good version.
TEST(VIVOReader, TheFormatTestWantsAHeaderFirstThatNamesVivo) {
  const struct {
    const char* what;
    std::string bytes;
    int isVivo;
  } cases[] = {
      {"a Vivo header", textPacket(kHeader), 1},
      {"no Version text", textPacket({"Title:x"}), 0},
      {"a video packet first", "\x10"s + textPacket(kHeader), 0},
      {"a cut header", textPacket(kHeader).substr(0, 40), 0},
      {"a malformed header", textPacket({"Version:Vivo/1.00", "FPS:x"}), 0},
      {"one byte", "\x00"s, 0},
      {"nothing", "", 0},
  };
  for (const auto& c : cases) {
    CCountedStream stream(c.bytes);
    EXPECT_EQ(c.isVivo, CVIVOReader::isVivo(&stream)) << c.what;
  }
  EXPECT_EQ(0, CVIVOReader::isVivo(nullptr));
}

}  // namespace vivo_reader_test
