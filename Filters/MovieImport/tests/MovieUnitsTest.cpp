// The movie filter's units on their own: the format test over first bytes,
// the structure check over layouts built byte by byte, and the forms of
// the tags it takes apart.

#include <gtest/gtest.h>

#include <string>

#include "CXString.h"
#include "MovieFormats.h"
#include "MovieStructure.h"
#include "MovieTags.h"
#include "TestStreams.h"

namespace {

std::string be32(u32 value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }
std::string le32(u32 value) { return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)}; }
std::string box(const char* type, u32 size) { return be32(size) + type + std::string(size - 8, '\0'); }

tMovieKind kindOf(const std::string& head, const char* extension = "") {
  return movieKindOf(reinterpret_cast<const u8*>(head.data()), head.size(), CXString(extension));
}

TEST(MovieFormats, FirstBytesTellTheKindAndTheDemultiplexer) {
  std::string transport(188 * 5, '\0');
  for (size_t at = 0; at < transport.size(); at += 188) transport[at] = 0x47;
  std::string timed(192 * 5, '\0');
  for (size_t at = 4; at < timed.size(); at += 192) timed[at] = 0x47;
  const std::string ebml = std::string("\x1A\x45\xDF\xA3\x8B\x42\x82\x88", 8);
  const struct {
    const char* what;
    std::string head;
    const char* extension;
    tMovieFormat format;
    const char* demuxer;
  } cases[] = {
      {"isom", be32(24) + "ftypisom" + be32(512) + "isomavc1", "mp4", tMovieFormat::kMPEG4, "mov"},
      {"an unknown brand compatible with mp42", be32(24) + "ftypXYZ1" + be32(0) + "mp42XYZ1", "", tMovieFormat::kMPEG4,
       "mov"},
      {"qt", be32(20) + "ftypqt  " + be32(0) + "qt  ", "mov", tMovieFormat::kQuickTime, "mov"},
      {"a movie atom first", be32(108) + "moov" + std::string(100, '\0'), "", tMovieFormat::kQuickTime, "mov"},
      {"M4V", be32(24) + "ftypM4V " + be32(0) + "M4V isom", "m4v", tMovieFormat::kM4V, "mov"},
      {"3gp4", be32(24) + "ftyp3gp4" + be32(0) + "3gp4isom", "3gp", tMovieFormat::k3GPP, "mov"},
      {"3g2a", be32(20) + "ftyp3g2a" + be32(0) + "3g2a", "3g2", tMovieFormat::k3GPP, "mov"},
      {"Matroska", ebml + "matroska" + std::string(8, '\0'), "mkv", tMovieFormat::kMatroska, "matroska"},
      {"WebM", std::string("\x1A\x45\xDF\xA3\x87\x42\x82\x84", 8) + "webm" + std::string(8, '\0'), "webm",
       tMovieFormat::kWebM, "matroska"},
      {"EBML without a DocType", std::string("\x1A\x45\xDF\xA3\x84\x42\x86\x81\x01", 9) + std::string(8, '\0'), "",
       tMovieFormat::kMatroska, "matroska"},
      {"AVI", "RIFF" + le32(1000) + "AVI LIST", "avi", tMovieFormat::kAVI, "avi"},
      {"FLV", std::string("FLV\x01\x05\0\0\0\x09", 9), "flv", tMovieFormat::kFlash, "flv"},
      {"a pack header", std::string("\0\0\x01\xBA\x44\0\x04\0\x04\x01", 10), "mpg", tMovieFormat::kMPEG, "mpeg"},
      {"a video packet", std::string("\0\0\x01\xE0\0\x10", 6) + std::string(16, '\0'), "", tMovieFormat::kMPEG, "mpeg"},
      {"a sequence header", std::string("\0\0\x01\xB3\x14\0\xF0\x13", 8), "m2v", tMovieFormat::kMPEG, "mpegvideo"},
      {"transport packets", transport, "ts", tMovieFormat::kTransport, "mpegts"},
      {"timed transport packets", timed, "m2ts", tMovieFormat::kTransport, "mpegts"},
  };
  for (const auto& c : cases) {
    const tMovieKind kind = kindOf(c.head, c.extension);
    EXPECT_EQ(c.format, kind.format) << c.what;
    EXPECT_STREQ(c.demuxer, kind.demuxer) << c.what;
  }
}

TEST(MovieFormats, OtherFilesAreNone) {
  std::string twoPackets(188 * 2, '\0');
  twoPackets[0] = twoPackets[188] = 0x47;
  std::string gif = "GIF89a" + std::string(188 * 5, '\0');
  for (size_t at = 188; at < gif.size(); at += 188) gif[at] = 0x47;
  const struct {
    const char* what;
    std::string head;
    const char* extension;
  } cases[] = {
      {"M4A", be32(24) + "ftypM4A " + be32(0) + "M4A isom", "m4a"},
      {"an isom file named m4a", be32(24) + "ftypisom" + be32(0) + "isommp42", "M4A"},
      {"HEIF", be32(24) + "ftypheic" + be32(0) + "mif1heic", "heic"},
      {"AVIF", be32(24) + "ftypavif" + be32(0) + "avifmif1", "avif"},
      {"CR3", be32(24) + "ftypcrx " + be32(1) + "crx isom", "cr3"},
      {"a brand compatible with a picture's", be32(24) + "ftypXYZ1" + be32(0) + "mif1isom", ""},
      {"a file-type box too small", be32(12) + "ftypisom" + be32(0), ""},
      {"WebM's header naming another document", std::string("\x1A\x45\xDF\xA3\x87\x42\x82\x84", 8) + "abcd", ""},
      {"WAVE", "RIFF" + le32(100) + "WAVEfmt ", "wav"},
      {"two transport packets", twoPackets, "ts"},
      {"GIF", gif, "gif"},
      {"short", "RIFF", "avi"},
      {"text", "just some words, no movie", "txt"},
  };
  for (const auto& c : cases) EXPECT_FALSE(kindOf(c.head, c.extension).known()) << c.what;
}

tMovieDamage structureOf(const std::string& bytes, tMovieLayout layout) {
  MemoryStream stream;
  stream.bytes = bytes;
  return checkMovieStructure(&stream, bytes.size(), layout);
}

struct tStructureCase {
  const char* what;
  std::string bytes;
  tMovieLayout layout;
  tMovieDamage::tKind kind;
  u64 at, expectedEnd;
};

void expectStructures(const std::vector<tStructureCase>& cases) {
  for (const auto& c : cases) {
    const tMovieDamage damage = structureOf(c.bytes, c.layout);
    EXPECT_EQ(c.kind, damage.kind) << c.what;
    EXPECT_EQ(c.at, damage.at) << c.what;
    EXPECT_EQ(c.expectedEnd, damage.expectedEnd) << c.what;
  }
}

TEST(MovieStructure, BoxChainsMustEndWithTheFile) {
  const std::string movie = box("ftyp", 24) + box("moov", 16) + box("mdat", 100);
  const std::string large = be32(1) + "mdat" + std::string("\0\0\0\0\0\0\0\x20", 8) + std::string(16, '\0');
  const tMovieLayout boxes = tMovieLayout::kBoxes;
  expectStructures({
      {"whole", movie, boxes, tMovieDamage::kNone, 0, 0},
      {"cut in the media data", movie.substr(0, 100), boxes, tMovieDamage::kCutShort, 100, 140},
      {"cut in a box header", movie.substr(0, 44), boxes, tMovieDamage::kCutShort, 44, 48},
      {"a box smaller than its header", box("ftyp", 24) + be32(4) + "moov", boxes, tMovieDamage::kBroken, 24, 0},
      {"a 64-bit size", box("ftyp", 24) + large, boxes, tMovieDamage::kNone, 0, 0},
      {"a 64-bit size cut", box("ftyp", 24) + large.substr(0, 20), boxes, tMovieDamage::kCutShort, 44, 56},
      {"a last box running to the end", box("ftyp", 24) + be32(0) + "mdat" + std::string(9, '\0'), boxes,
       tMovieDamage::kNone, 0, 0},
  });
}

TEST(MovieStructure, SegmentsChunksTagsAndPacketsMustEndWithTheFile) {
  // EBML header of 4 data bytes, then a segment of 16.
  const std::string header = std::string("\x1A\x45\xDF\xA3\x84\x42\x86\x81\x01", 9);
  const std::string segment = std::string("\x18\x53\x80\x67\x90", 5) + std::string(16, '\0');
  const std::string live = std::string("\x18\x53\x80\x67\xFF", 5) + std::string(3, '\0');
  const std::string avi = "RIFF" + le32(12) + "AVI LIST" + le32(0) + "RIFF" + le32(5) + "AVIX" + "x";
  const std::string tag = std::string("\x09\0\0\x05\0\0\0\0\0\0\0", 11) + "12345";
  const std::string flv = std::string("FLV\x01\x01\0\0\0\x09\0\0\0\0", 13) + tag + be32(16);
  const std::string pes = std::string("\0\0\x01\xE0\0\x04", 6) + "abcd";
  const std::string pack = std::string("\0\0\x01\xBA\x44\0\x04\0\x04\x01\0\0\x03\xF8", 14);
  const std::string program = pack + pes + pack + pes + std::string("\0\0\x01\xB9", 4);
  std::string transport(188 * 3, '\0');
  for (size_t at = 0; at < transport.size(); at += 188) transport[at] = 0x47;
  expectStructures({
      {"Matroska whole", header + segment, tMovieLayout::kEBML, tMovieDamage::kNone, 0, 0},
      {"Matroska cut", header + segment.substr(0, 10), tMovieLayout::kEBML, tMovieDamage::kCutShort, 19, 30},
      {"Matroska of unknown size", header + live, tMovieLayout::kEBML, tMovieDamage::kNone, 0, 0},
      {"Matroska without a segment", header + std::string("\x1F\x43\xB6\x75\x80", 5) + std::string(12, '\0'),
       tMovieLayout::kEBML, tMovieDamage::kBroken, 9, 0},
      {"AVI whole, the last pad byte missing", avi, tMovieLayout::kRIFF, tMovieDamage::kNone, 0, 0},
      {"AVI cut", avi.substr(0, 30), tMovieLayout::kRIFF, tMovieDamage::kCutShort, 30, 33},
      {"FLV whole", flv, tMovieLayout::kFlashTags, tMovieDamage::kNone, 0, 0},
      {"FLV cut", flv.substr(0, flv.size() - 2), tMovieLayout::kFlashTags, tMovieDamage::kBroken, 31, 0},
      {"FLV header only", flv.substr(0, 13), tMovieLayout::kFlashTags, tMovieDamage::kNone, 0, 0},
      {"program stream whole", program, tMovieLayout::kProgramStream, tMovieDamage::kNone, 0, 0},
      {"program stream with padding after", program + std::string(7, '\xFF'), tMovieLayout::kProgramStream,
       tMovieDamage::kNone, 0, 0},
      {"program stream cut in a packet", program.substr(0, 44), tMovieLayout::kProgramStream, tMovieDamage::kCutShort,
       44, 48},
      {"program stream cut in a start code", program.substr(0, 40), tMovieLayout::kProgramStream,
       tMovieDamage::kCutShort, 40, 42},
      {"program stream with junk", pack + "junk" + pes, tMovieLayout::kProgramStream, tMovieDamage::kBroken, 14, 0},
      {"transport whole", transport, tMovieLayout::kTransport188, tMovieDamage::kNone, 0, 0},
      {"transport cut", transport.substr(0, 400), tMovieLayout::kTransport188, tMovieDamage::kCutShort, 400, 564},
      {"transport out of sync", transport.substr(0, 376) + std::string(188, 'x'), tMovieLayout::kTransport188,
       tMovieDamage::kBroken, 376, 0},
  });
}

TEST(MovieTags, YearsPositionsAndCreationTimes) {
  const struct {
    const char* date;
    const char* year;
  } years[] = {{"2019", "2019"}, {"2019-06-01", "2019"}, {"20190601", "20190601"}, {"June 2019", "June 2019"}};
  for (const auto& y : years) EXPECT_EQ(y.year, yearOfDate(y.date)) << y.date;

  const struct {
    const char* text;
    bool valid;
    int number;
  } positions[] = {{"3/12", true, 3}, {"7", true, 7},   {" 4 / 9", true, 4},       {"0", false, 0},
                   {"x", false, 0},   {"3a", false, 0}, {"99999999999", false, 0}, {"", false, 0}};
  for (const auto& p : positions) {
    int number = 0;
    EXPECT_EQ(p.valid, numberOfPosition(p.text, &number)) << p.text;
    if (p.valid) {
      EXPECT_EQ(p.number, number) << p.text;
    }
  }

  const struct {
    const char* text;
    bool valid;
    u32 seconds;
  } times[] = {
      {"2021-05-03T10:20:30.000000Z", true, 1620037230},
      {"2021-05-03 10:20:30", true, 1620037230},
      {"2021-05-03T12:20:30+02:00", true, 1620037230},
      {"2021-05-03T09:20:30-0100", true, 1620037230},
      {"2021-05-03", true, 1620000000},
      {"1969-12-31T23:59:59Z", false, 0},
      {"2021-13-01T00:00:00Z", false, 0},
      {"2021-05-03T10:20", false, 0},
      {"2021-05-03T10:20:30Zjunk", false, 0},
      {"garbage", false, 0},
  };
  for (const auto& t : times) {
    u32 seconds = 0;
    EXPECT_EQ(t.valid, secondsOfISODateTime(t.text, &seconds)) << t.text;
    if (t.valid) {
      EXPECT_EQ(t.seconds, seconds) << t.text;
    }
  }
}

}  // namespace
