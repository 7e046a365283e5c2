// The MXF reader over files FFmpeg writes (MPEG-2 and DV essence, D-10)
// and over packets laid out here: recognition, BER lengths, the essence
// walk, the metadata sets against mediainfo and against laid-out items,
// malformed packets and sets, the essence copy against FFmpeg's, and the
// demultiplexing stream over the MPEG essence.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CXString.h"
#include "MPEGTestSupport.h"
#include "MXFReader.h"
#include "TmpFileHandling.h"
#include "TransportDataStream.h"
#include "VideoTestFile.h"

namespace mxf_reader_test {

using mpeg_test::ffmpeg;
using namespace std::string_literals;

// Only the low 16 bits of `v` survive, high byte first: 0x3C01 gives 3C 01. be32 relies on that
// cut, as it hands over its low half without masking it.
std::string be16(u32 v) { return {char(v >> 8), char(v)}; }
std::string be32(u32 v) { return be16(v >> 16) + be16(v); }
// The length is given explicitly, so a zero byte inside a key does not end the string.
std::string keyOf(const u8* key) { return std::string(reinterpret_cast<const char*>(key), 16); }

// A packet with a 4-byte BER length.
std::string klv(const std::string& key, const std::string& value) {
  // 0x83 announces three length bytes, so a value may have up to 0xFFFFFF bytes. The header is
  // always 16 + 4 = 20 bytes, and the offsets the tests expect are counted from that. The `s`
  // suffix makes the literal a string to which the chars are appended as bytes.
  return key + "\x83"s + char(value.size() >> 16) + char(value.size() >> 8) + char(value.size()) + value;
}
// Tag and length take 2 bytes each. The length wraps from 65536 bytes on, so longer values cannot
// be laid out with this.
std::string item(u16 tag, const std::string& value) { return be16(tag) + be16(u32(value.size())) + value; }
// UTF-16 big-endian of an ASCII text.
std::string utf16(const std::string& text) {
  // The zero byte needs the `s` suffix: as a plain literal "\0" would be an empty string and the
  // high bytes would be lost. "v9" becomes 00 76 00 39.
  std::string out;
  for (char ch : text) out += "\0"s + ch;
  return out;
}

// The fifth and sixth bytes, 02 05, keep this key from matching the pattern 01 02 01 that
// firstEssence looks for behind the label.
const std::string kPartitionKey = "\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02\x04\x00"s;
const std::string kMPEGElementKey = "\x06\x0E\x2B\x34\x01\x02\x01\x01\x0D\x01\x03\x01\x15\x01\x05\x01"s;
// These three keys are the reader's own constants, so a laid-out set carries exactly the key the
// reader compares with.
const std::string kIdentification = keyOf(g_pucMXFMetadataIdentificationKey);
const std::string kLocator = keyOf(g_pucMXFMetadataNetworkLocatorKey);
const std::string kSound = keyOf(g_pucMXFMetadataSoundEssenceDecsriptorKey);

// An MPEG-1 sequence header behind which a picture (no extension) starts.
const std::string kMPEG1Essence = "\x00\x00\x01\xB3\x16\x01\x20\x13\xFF\xFF\xE0\x18\x00\x00\x01\x00"s + std::string(8, 'p');

// A file FFmpeg writes of 2 s of the test picture with `options`.
std::string ffmpegMXF(const TestFolder& folder, const std::string& name, const std::string& options) {
  // `options` is appended directly to "testsrc=", so it has to begin with the source's parameters
  // (size and rate) and only then name codec and format. A failed run gives an empty string, which
  // the callers must test for before they use the bytes.
  if (!ffmpeg("-f lavfi -i testsrc=" + options + " -t 2 -threads 1 " + folder.path(name))) return "";
  return TestFolder::read(folder.path(name));
}

// The offset of the first essence element in `bytes`.
u64 firstEssence(const std::string& bytes) { return bytes.find("\x06\x0E\x2B\x34\x01\x02\x01"s); }

// isMPEG2 starts at -1, which is neither of its two results, so a field the reader left untouched
// is told from an answer of 0.
struct tInfo {
  int ok = 0;
  u64 size = 0, essenceOffset = 0;
  int isMPEG2 = -1;
  u32 firstWord = 0;
  u8 key[16] = {};
};

tInfo videoInfo(const std::string& bytes) {
  MemoryStream stream;
  stream.bytes = bytes;
  tInfo info;
  // Asking for the first word makes the walk pass over essence elements that do not begin like
  // video. The walk test at its end calls the reader without it and stops at such an element.
  info.ok = CMXFReader::getVideoStreamInfo(nullptr, &stream, &info.size, &info.essenceOffset, &info.isMPEG2,
                                           &info.firstWord, info.key);
  return info;
}

// The metadata of `bytes`: the five rows as UTF-8, the toolkit version,
// the date and the sound values.
struct tMetadata {
  int ok = 0;
  // Company, product name, version text, the library name mediainfo reports, and the URLs of all
  // locators joined by carriage returns.
  std::string rows[5];
  std::string toolkit;
  u64 date = 0;
  // The first two are quotients of rationals, so 96000/2 is held as 48000. The third comes from a
  // one-byte item, the fourth from a four-byte one.
  u32 sound[4] = {};
};

tMetadata metadataOf(const std::string& bytes) {
  MemoryStream stream;
  stream.bytes = bytes;
  CMetadataStrings strings(5, 1);
  CXString toolkit;
  u64 size = 0, offset = 0;
  u32 firstWord = 0;
  u8 key[16];
  tMetadata out;
  // Size, offset, first word and key are received here and dropped; videoInfo is the helper for
  // those.
  out.ok = CMXFReader::getMetadata(nullptr, &stream, &strings, &toolkit, &out.date, out.sound, &size, &offset,
                                   &firstWord, key);
  for (u32 row = 0; row < 5; ++row) {
    void* text = nullptr;
    // A row the reader did not fill stays an empty string. Rows are read after a failed call too,
    // so a caller has to look at `ok` first.
    if (strings.getIndStringPtr(row, &text)) out.rows[row] = CXString(static_cast<unsigned short*>(text)).getUTF8String();
  }
  out.toolkit = toolkit.getUTF8String();
  return out;
}

TEST(MXFReader, RecognisesTheLabelInFilesLongerThanFourBytes) {
  // The label alone is not enough: the same four bytes give 0, and a fifth byte of whatever
  // follows makes it 1. The third row differs from the label in its last byte only.
  const struct {
    std::string bytes;
    int expected;
  } cases[] = {
      {"\x06\x0E\x2B\x34\x02"s, 1}, {"\x06\x0E\x2B\x34"s, 0}, {"\x06\x0E\x2B\x35\x02"s, 0}, {"", 0}};
  for (const auto& c : cases) {
    MemoryStream stream;
    stream.bytes = c.bytes;
    EXPECT_EQ(c.expected, CMXFReader::isMXF(&stream)) << c.bytes.size();
    CVideoTestFile file(c.bytes);
    EXPECT_EQ(c.expected, CMXFReader::isMXF(&file)) << c.bytes.size();
  }
  // The cast gives the null pointer a type, so that the stream overload is the one called.
  EXPECT_EQ(0, CMXFReader::isMXF(static_cast<IDataStream*>(nullptr)));
}

TEST(MXFReader, ReadsBERLengthsInTheLongAndTheShortForm) {
  const std::string key(16, 'k');
  const struct {
    std::string length;
    int ok;
    u64 value;
    // The 16 bytes of the key plus the length field: 0x84 with its four bytes ends at 16 + 5 = 21,
    // a short form at 16 + 1 = 17.
    u64 valueStart;
  } cases[] = {
      {"\x84\x80\x00\x00\x00"s, 1, 2147483648u, 21},
      {"\x88\x00\x00\x00\x01\x00\x00\x00\x00"s, 1, 4294967296u, 25},
      {"\x81\x05"s, 1, 5, 18},
      {"\x05"s, 1, 5, 17},  // the short form
      {"\x00"s, 1, 0, 17},
      {"\x80"s, 0, 0, 0},  // indefinite
      {"\x89\x00\x00\x00\x00\x00\x00\x00\x00\x00"s, 0, 0, 0},
      {"\x84\x00\x00"s, 0, 0, 0},  // cut
  };
  for (const auto& c : cases) {
    const std::string header = key + c.length;
    tMXFPacket packet;
    // The largest file size there is, so that a length of 4294967296 is judged by its encoding and
    // not refused for leaving the file. Only the header bytes exist in the buffer.
    const u64 size = ~u64(0);
    ASSERT_EQ(c.ok, CMXFReader::parsePacket(reinterpret_cast<const u8*>(header.data()), header.size(), 0, size,
                                            &packet))
        << c.length.size();
    // A refused packet has no fields worth comparing.
    if (!c.ok) continue;
    EXPECT_EQ(c.value, packet.valueLength);
    EXPECT_EQ(c.valueStart, packet.valueStart);
  }
  // A value that leaves the file is refused.
  const std::string header = key + "\x82\x01\x00"s;
  tMXFPacket packet;
  // 82 01 00 is a length of 256 and the value starts at 16 + 3 = 19, so the file needs 275 bytes:
  // 274 is one too few, 275 fits exactly.
  EXPECT_EQ(0, CMXFReader::parsePacket(reinterpret_cast<const u8*>(header.data()), header.size(), 0, 19 + 255, &packet));
  EXPECT_EQ(1, CMXFReader::parsePacket(reinterpret_cast<const u8*>(header.data()), header.size(), 0, 19 + 256, &packet));

  MemoryStream stream;
  // The second read goes on where the first stopped: four bytes give 0x80000000, whose top bit
  // must not be taken for a sign, and the remaining five give 0x0102030405. Widths of 9 and 0
  // bytes are refused.
  stream.bytes = "\x80\x00\x00\x00\x01\x02\x03\x04\x05"s;
  u64 value = 0;
  ASSERT_EQ(1, CMXFReader::readIntegerWithVariableSize(&stream, 4, &value));
  EXPECT_EQ(0x80000000u, value);
  ASSERT_EQ(1, CMXFReader::readIntegerWithVariableSize(&stream, 5, &value));
  EXPECT_EQ(0x0102030405u, value);
  EXPECT_EQ(0, CMXFReader::readIntegerWithVariableSize(&stream, 9, &value));
  EXPECT_EQ(0, CMXFReader::readIntegerWithVariableSize(&stream, 0, &value));
}

TEST(MXFReader, FindsTheVideoEssenceOfFFmpegsFiles) {
  TestFolder folder;
  // In the D-10 row the buffer of 1200000 bits is one frame at 30 Mbit/s and 25 frames a second
  // (30000000 / 25), and -g 1 makes every frame an intra frame, as that format demands. The first
  // words of the two DV rows differ in bit 7 alone, which DV sets for 625 lines.
  const struct {
    const char* name;
    const char* options;
    u32 firstWord;
    int isMPEG2;
  } cases[] = {
      {"m.mxf", "size=352x288:rate=25 -c:v mpeg2video -f mxf", 0x000001B3, 1},
      {"d.mxf", "size=720x576:rate=25 -c:v dvvideo -pix_fmt yuv420p -f mxf", 0x1F0700BF, 0},  // 625 lines
      {"n.mxf", "size=720x480:rate=30000/1001 -c:v dvvideo -pix_fmt yuv411p -f mxf", 0x1F07003F, 0},
      {"t.mxf", "size=720x608:rate=25 -vf noise=alls=60:allf=t -c:v mpeg2video -pix_fmt yuv422p -g 1 -b:v 30M -minrate 30M -maxrate 30M -bufsize 1200000 "
                "-rc_init_occupancy 1200000 -f mxf_d10",
       0x000001B3, 1},
  };
  for (const auto& c : cases) {
    const std::string bytes = ffmpegMXF(folder, c.name, c.options);
    ASSERT_FALSE(bytes.empty()) << c.name;
    const tInfo info = videoInfo(bytes);
    ASSERT_EQ(1, info.ok) << c.name;
    // This is the size of the whole container, not that of the essence.
    EXPECT_EQ(bytes.size(), info.size);
    EXPECT_EQ(c.firstWord, info.firstWord) << c.name;
    EXPECT_EQ(c.isMPEG2, info.isMPEG2) << c.name;
    // The offset points at the element's key and not at its value, which is why the 16 bytes found
    // there have to equal the returned key.
    EXPECT_EQ(firstEssence(bytes), info.essenceOffset) << c.name;
    EXPECT_EQ(bytes.substr(info.essenceOffset, 16), keyOf(info.key)) << c.name;
  }
}

TEST(MXFReader, WalksLaidOutFilesToTheirEssenceOrTheirEnd) {
  // 16 + 4 + 88 = 108 bytes, the base of the offsets below.
  const std::string partition = klv(kPartitionKey, std::string(88, '\0'));
  const struct {
    const char* what;
    std::string bytes;
    int ok;
    // A walk that reaches the end without video succeeds with the file size less the 16 bytes of a
    // key: the locator packet has 20 + 4 + 2 = 26 bytes, so 108 + 26 - 16 = 118. With short-form
    // lengths the two packets take 17 and 19 bytes, which puts the element at 36.
    u64 essenceOffset;
    int isMPEG2;
    // In the overflow row the value starts at 108 + 16 + 9 = 133, and adding the length
    // FFFFFFFFFFFFFFF0 wraps round to 117, inside the file of 134 bytes. A check of the sum alone
    // would accept it, so the length has to be compared with what is left.
    u32 firstWord;
  } cases[] = {
      {"no essence", partition + klv(kLocator, item(0x4001, utf16("a"))), 1, partition.size() + 26 - 16, 0, 0},
      {"short-form lengths", kPartitionKey + "\x00"s + kPartitionKey + "\x02xy"s + klv(kMPEGElementKey, kMPEG1Essence),
       1, 36, 0, 0x1B3},
      {"an audio element first", partition + klv(kMPEGElementKey, "\x11\x22\x33\x44"s) + klv(kMPEGElementKey, kMPEG1Essence),
       1, partition.size() + 24, 0, 0x1B3},
      {"a length past the file", partition + kPartitionKey + "\x83\x00\x10\x00"s + "short", 0, 0, -1, 0},
      {"a length that overflows the offsets", partition + kPartitionKey + "\x88\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF0"s + "x",
       0, 0, -1, 0},
      {"an indefinite length", partition + kPartitionKey + "\x80xx"s, 0, 0, -1, 0},
      {"sixteen bytes", std::string(16, 'x'), 0, 0, -1, 0},
  };
  for (const auto& c : cases) {
    const tInfo info = videoInfo(c.bytes);
    ASSERT_EQ(c.ok, info.ok) << c.what;
    // The remaining columns of a row that must fail are placeholders and are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(c.essenceOffset, info.essenceOffset) << c.what;
    EXPECT_EQ(c.isMPEG2, info.isMPEG2) << c.what;
    EXPECT_EQ(c.firstWord, info.firstWord) << c.what;
  }
  // Without a first word any essence element ends the walk.
  MemoryStream stream;
  // The same four bytes were passed over as audio above; here the element is accepted at 108.
  // Outputs nobody wants may be null.
  stream.bytes = partition + klv(kMPEGElementKey, "\x11\x22\x33\x44"s);
  u64 offset = 0;
  ASSERT_EQ(1, CMXFReader::getVideoStreamInfo(nullptr, &stream, nullptr, &offset, nullptr, nullptr, nullptr));
  EXPECT_EQ(partition.size(), offset);
}

TEST(MXFReader, IdentificationTextsEqualMediainfos) {
  TestFolder folder;
  const std::string bytes = ffmpegMXF(folder, "i.mxf",
                                      "size=352x288:rate=25 -c:v mpeg2video -metadata company_name=Acme -metadata "
                                      "product_name=\"Frame Maker\" -metadata product_version=2.5 -f mxf");
  ASSERT_FALSE(bytes.empty());
  const std::string out = folder.path("i.txt");
  // The single quotes keep the shell from taking the bars as pipes. The test needs mediainfo
  // installed: without it the command's status is not 0 and the test stops here.
  ASSERT_EQ(0, std::system(("mediainfo --Output='General;%Encoded_Application_CompanyName%|%Encoded_Application_Name%|"
                            "%Encoded_Library_Name%' " +
                            folder.path("i.mxf") + " > " + out)
                               .c_str()));
  // mediainfo ends its output with a line break, which is no part of the last text.
  std::string expected = TestFolder::read(out);
  while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
  const tMetadata metadata = metadataOf(bytes);
  ASSERT_EQ(1, metadata.ok);
  // The order is that of the mediainfo template. Row 3 is checked against mediainfo alone, since
  // its text depends on the FFmpeg that wrote the file.
  EXPECT_EQ(expected, metadata.rows[0] + "|" + metadata.rows[1] + "|" + metadata.rows[3]);
  EXPECT_EQ("Acme", metadata.rows[0]);
  EXPECT_EQ("Frame Maker", metadata.rows[1]);
  EXPECT_EQ("2.5", metadata.rows[2]);
  EXPECT_EQ("", metadata.rows[4]);
}

TEST(MXFReader, ReadsLaidOutIdentificationLocatorsAndSound) {
  // The second 3C01 item must not replace the first. The toolkit version is five 16-bit numbers,
  // 10 bytes in all, shown with dots between them; the date is one 64-bit value.
  const std::string identification =
      klv(kIdentification, item(0x3C01, utf16("Maker")) + item(0x3C01, utf16("Second")) +
                               item(0x3C04, utf16("v9")) + item(0x3C06, "\x01\x02\x03\x04\x05\x06\x07\x08"s) +
                               item(0x3C07, be16(1) + be16(2) + be16(3) + be16(4) + be16(5)));
  const std::string sound = klv(kSound, item(0x3D03, be32(96000) + be32(2)) + item(0x3001, be32(25) + be32(1)) +
                                            item(0x3D05, "\x07"s) + item(0x3D07, be32(6)));
  // A second URL item within a set is ignored, while a second locator set adds its URL to the row.
  const std::string locators = klv(kLocator, item(0x4001, utf16("A")) + item(0x4001, utf16("ignored"))) +
                               klv(kLocator, item(0x4001, utf16("B")));
  const std::string essence = klv(kMPEGElementKey, kMPEG1Essence);
  // The identification set comes once more behind the essence and must not change what was read
  // before it.
  const tMetadata metadata = metadataOf(identification + locators + sound + essence + identification);
  ASSERT_EQ(1, metadata.ok);
  EXPECT_EQ("Maker", metadata.rows[0]);
  EXPECT_EQ("v9", metadata.rows[2]);
  EXPECT_EQ("A\rB", metadata.rows[4]);
  EXPECT_EQ("1.2.3.4.5", metadata.toolkit);
  EXPECT_EQ(0x0102030405060708u, metadata.date);
  EXPECT_EQ(48000u, metadata.sound[0]);
  EXPECT_EQ(25u, metadata.sound[1]);
  EXPECT_EQ(7u, metadata.sound[2]);
  EXPECT_EQ(6u, metadata.sound[3]);

  // Sets that fail the walk.
  const struct {
    const char* what;
    std::string set;
  } broken[] = {
      {"a zero denominator", klv(kSound, item(0x3D03, be32(48000) + be32(0)))},
      {"a rational of 6 bytes", klv(kSound, item(0x3001, be32(25) + be16(1)))},
      {"a toolkit version of 8 bytes", klv(kIdentification, item(0x3C07, std::string(8, '\1')))},
      {"a text of odd length", klv(kIdentification, item(0x3C02, "abc"))},
      {"a URL of odd length", klv(kLocator, item(0x4001, "abc"))},
      {"an empty set", klv(kIdentification, "")},
      {"an item past its set", klv(kLocator, be16(0x4001) + be16(40) + "ab")},
  };
  // The same essence follows each broken set as in the good file above, so the set alone makes the
  // call fail.
  for (const auto& c : broken) EXPECT_EQ(0, metadataOf(c.set + essence).ok) << c.what;
}

TEST(MXFReader, KeepsTheURLRowWithinItsRoom) {
  // 20000 characters are 40000 bytes, still within the 16-bit length of an item.
  const std::string longURL = utf16(std::string(20000, 'u'));
  const tMetadata metadata = metadataOf(klv(kLocator, item(0x4001, longURL)) + klv(kLocator, item(0x4001, longURL)) +
                                        klv(kLocator, item(0x4001, utf16("end"))));
  ASSERT_EQ(1, metadata.ok);
  // The second URL would bring the row to 20000 + 1 + 20000 characters. It is left out whole, with
  // its separator, and the walk goes on, so the short third one still finds room.
  EXPECT_EQ(std::string(20000, 'u') + "\rend", metadata.rows[4]);
}

// FFmpeg's copy of the video essence of `name` into the format `format`.
std::string ffmpegCopy(const TestFolder& folder, const std::string& name, const std::string& format) {
  // The name becomes for example "m.mxf.mpeg2video", an ending that says nothing to FFmpeg, so -f
  // has to name the output format. Only the first video stream is taken, without encoding it
  // again.
  const std::string path = folder.path(name + "." + format);
  if (!ffmpeg("-i " + folder.path(name) + " -map 0:v:0 -c:v copy -f " + format + " " + path)) return "";
  return TestFolder::read(path);
}

TEST(MXFReader, CopiesTheEssenceAsFFmpegDoes) {
  TestFolder folder;
  const struct {
    const char* name;
    const char* options;
    const char* format;
  } cases[] = {
      // FFmpeg's DV muxer writes subcode blocks of its own, so its packet
      // copy is the reference.
      {"d.mxf", "size=720x576:rate=25 -c:v dvvideo -pix_fmt yuv420p -f mxf", "rawvideo"},
      {"m.mxf", "size=352x288:rate=25 -c:v mpeg2video -f mxf", "mpeg2video"},
  };
  for (const auto& c : cases) {
    const std::string bytes = ffmpegMXF(folder, c.name, c.options);
    const std::string reference = ffmpegCopy(folder, c.name, c.format);
    ASSERT_FALSE(bytes.empty() || reference.empty()) << c.name;
    const tInfo info = videoInfo(bytes);
    ASSERT_EQ(1, info.ok);
    MemoryStream container, out;
    container.bytes = bytes;
    // The running hash starts at 1 here and for the reference below; with different starts equal
    // bytes would not give equal hashes.
    u32 hash = 1;
    u64 length = 0;
    ASSERT_EQ(1, CMXFReader::copyEssence(&container, info.essenceOffset, info.key, &out, &hash, &length)) << c.name;
    EXPECT_TRUE(out.bytes == reference) << c.name << ": " << out.bytes.size() << " against " << reference.size();
    EXPECT_EQ(reference.size(), length);
    u32 expected = 1;
    CTmpFileHandling::hash(reinterpret_cast<const u8*>(reference.data()), reference.size(), &expected);
    EXPECT_EQ(expected, hash);

    // A key that matches in its first 7 bytes only is not copied.
    u8 other[16];
    std::memcpy(other, info.key, 16);
    // One changed bit in the last byte leaves the key of an essence element, but of another
    // stream. The copy then succeeds with nothing written, so a caller has to look at the length
    // as well as at the result.
    other[15] ^= 0x40;
    MemoryStream none;
    // Still holds the count of the first copy.
    length = 0;
    ASSERT_EQ(1, CMXFReader::copyEssence(&container, info.essenceOffset, other, &none, &hash, &length));
    EXPECT_EQ(0u, length);
    EXPECT_TRUE(none.bytes.empty());

    // A malformed packet behind the essence fails the copy.
    container.bytes = bytes + kPartitionKey + "\x84\x7F\x00\x00\x00"s;
    MemoryStream cut;
    EXPECT_EQ(0, CMXFReader::copyEssence(&container, info.essenceOffset, info.key, &cut, &hash, &length)) << c.name;
  }
}

TEST(MXFReader, RefusesToExtractFromASourceNotNamedMXF) {
  const std::string key(16, '\0');
  // The last extension decides: ".mxf" in the middle of a name or "mxf" without a dot does not
  // count. The bytes begin with the label and are long enough for isMXF, so recognition is not
  // what refuses them.
  for (const char* name : {"clip.dat", "clip.mxf.bak", "mxf"}) {
    CVideoTestFile file("\x06\x0E\x2B\x34"s + std::string(100, '\0'), name);
    CTempFileInfo info;
    tTmpFileSettings settings;
    EXPECT_EQ(tResultCode(kcomFailure),
              CMXFReader::extractFile(&file, nullptr, 1, 0, reinterpret_cast<const u8*>(key.data()), &info, &settings))
        << name;
  }
}

TEST(MXFReader, TheDemultiplexingStreamPresentsTheMPEGEssence) {
  TestFolder folder;
  const std::string bytes = ffmpegMXF(folder, "m.mxf", "size=352x288:rate=25 -c:v mpeg2video -f mxf");
  const std::string reference = ffmpegCopy(folder, "m.mxf", "mpeg2video");
  ASSERT_FALSE(bytes.empty() || reference.empty());
  MemoryStream container;
  container.bytes = bytes;
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(1, CMXFReader::getTransportStream(&container, bytes.size(), &stream));
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, stream->getSize(&size));
  // The reported size is only held to a lower bound. Where the stream really ends is shown by the
  // reads below: as many bytes as the reference has can be read, and not one more.
  EXPECT_GE(size, 4u);
  std::string presented(reference.size(), '\0');
  ASSERT_EQ(kcomSuccess, stream->setPos(0));
  ASSERT_EQ(kcomSuccess, stream->read(presented.data(), presented.size()));
  EXPECT_TRUE(presented == reference);
  char more = 0;
  EXPECT_NE(kcomSuccess, stream->read(&more, 1));

  // DV essence has no elementary stream to present.
  const std::string dv = ffmpegMXF(folder, "d.mxf", "size=720x576:rate=25 -c:v dvvideo -pix_fmt yuv420p -f mxf");
  container.bytes = dv;
  CInterfacePtr<IDataStream> none;
  // The result pointer has to stay empty after a refusal, so that no caller uses a stream that
  // does not exist.
  EXPECT_EQ(0, CMXFReader::getTransportStream(&container, dv.size(), &none));
  EXPECT_FALSE(none);
}

}  // namespace mxf_reader_test
