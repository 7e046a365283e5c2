// The MP3 filter plug-in created through the component registry by class
// ID, over streams built byte by byte and files that ffmpeg writes, each in
// a private test folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "MP3SetupValues.h"
#include "Mp3Import.h"
#include "Mp3TestBytes.h"
#include "RecordingAssetInformation.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "TestStreamAsset.h"
#include "uStringUtils.h"

namespace {

using namespace mp3test;

// The category tree of the catalog: every path is new and is kept as the
// filter handed it.
class CPathRecordingCategories final : public ICategoryList {
 public:
  // A path's id is its index plus one, since addCategory returns the size after the push; the test
  // of category paths relies on that to compare ids with paths.
  std::vector<std::string> paths;

  // Hands out this object without counting a reference, because AddRef and Release below only
  // return a constant. Any interface other than the two named gives a null pointer and
  // kcomNoInterface.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_ICategoryList ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The count is a constant 1 and Release deletes nothing, so the object can be a local variable
  // of a test whatever its users add or release.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getCategoryName(int, unsigned short**) override { return kcomFailure; }
  tResultCode getCategoryType(int, unsigned*) override { return kcomFailure; }
  tResultCode countSubCategories(int, unsigned*) override { return kcomFailure; }
  tResultCode getIndSubCategory(int, unsigned, int*) override { return kcomFailure; }
  // No lookup ever finds a category, so the filter has to go on to addCategory for each path. A
  // path handed in twice would therefore be recorded twice.
  tResultCode findCategory(unsigned short*, int*) override { return kcomFailure; }
  tResultCode findDirIDCategory(unsigned, unsigned, int*) override { return kcomFailure; }
  tResultCode findDirPathCategory(unsigned short*, int*) override { return kcomFailure; }
  // Accepts only parent 0, so a category has to arrive as one full path with its levels in the
  // string, not level by level. The first path added gets id 1, the second id 2, and no id is ever
  // 0.
  tResultCode addCategory(unsigned short* path, int parent, int* id) override {
    if (parent != 0) return kcomFailure;
    paths.push_back(CXString(path).getUTF8String());
    *id = int(paths.size());
    return kcomSuccess;
  }
  tResultCode addDirIDCategory(unsigned, unsigned, unsigned short*, int, int*) override { return kcomFailure; }
  tResultCode addDirPathCategory(unsigned short*, unsigned short*, int, int*) override { return kcomFailure; }
  tResultCode findURLPathCategory(unsigned short*, int*) override { return kcomFailure; }
  tResultCode addURLPathCategory(unsigned short*, unsigned short*, int, int*) override { return kcomFailure; }
};

// A stream of `head`, then `zeros` zero bytes that it never holds, then
// `tail`, as a file preallocated with zeros or a sparse file reads. It
// keeps the largest single read it was asked for. It lives on the test's
// stack.
class CZeroRunStream final : public IDataStream {
 public:
  // The zeros are kept as a count alone, so a run of 64 MiB costs the test no memory; read makes
  // them up as they are asked for.
  CZeroRunStream(std::string head, u64 zeros, std::string tail)
      : m_head(std::move(head)), m_zeros(zeros), m_tail(std::move(tail)) {}

  // Updated before the range check in read, so a request that is refused for running past the end
  // counts as well.
  u64 largestRead = 0;

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IDataStream || iid == IID_IUnknown ? static_cast<IDataStream*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override {
    *size = this->size();
    return kcomSuccess;
  }
  int32 setSize(u64) override { return kcomFailure; }
  int32 getPos(u64* position) override {
    *position = m_position;
    return kcomSuccess;
  }
  // The end itself is a valid position, from which only a read of 0 bytes succeeds. A position
  // past it is refused and the old one stays, which keeps m_position at or below size() for the
  // subtraction in read.
  int32 setPos(u64 position) override {
    if (position > size()) return kcomFailure;
    m_position = position;
    return kcomSuccess;
  }
  // The sum wraps modulo 2^64, so a negative distance moves back: from position 10 a distance of
  // -4 gives 6. A move before the start, such as -11 from 10, wraps to a huge number that setPos
  // refuses.
  int32 movePos(int64 distance) override { return setPos(m_position + u64(distance)); }
  // Reads all of `count` or nothing: a request for more than is left fails with the position
  // unmoved. Otherwise the head, the zeros and the tail are served in turn, each step lowering
  // count and advancing m_position. With a head of 10 bytes and 300 zeros, reading 400 bytes from
  // position 4 takes 6 bytes of the head, 300 zeros and 94 bytes of the tail.
  int32 read(void* buffer, u64 count) override {
    largestRead = std::max(largestRead, count);
    if (count > size() - m_position) return kcomFailure;
    u8* out = static_cast<u8*>(buffer);
    const u64 zerosEnd = m_head.size() + m_zeros;
    out = copied(out, m_head, 0, m_head.size(), &count);
    // No lower bound needs checking here: if bytes are still wanted after the head was served, the
    // position is already at its end or beyond.
    if (count && m_position < zerosEnd) {
      const u64 n = std::min(count, zerosEnd - m_position);
      std::memset(out, 0, n);
      out += n;
      m_position += n;
      count -= n;
    }
    // The advanced `out` is not needed after the tail, and the range check at the top ensures that
    // count reaches 0 here.
    copied(out, m_tail, zerosEnd, size(), &count);
    return kcomSuccess;
  }
  int32 write(const void*, u64) override { return kcomFailure; }
  int32 flush() override { return kcomSuccess; }

 private:
  u64 size() const { return m_head.size() + m_zeros + m_tail.size(); }
  // Copies what of the *count bytes at the position lies in `part`, which
  // spans [begin, end) of the stream, and moves on past them.
  u8* copied(u8* out, const std::string& part, u64 begin, u64 end, u64* count) {
    // An empty part has begin equal to end, so it fails one of the two position tests and leaves
    // everything as it was. The offset into `part` below is taken from begin, since m_position
    // counts from the start of the whole stream.
    if (!*count || m_position < begin || m_position >= end) return out;
    const u64 n = std::min(*count, end - m_position);
    std::memcpy(out, part.data() + (m_position - begin), n);
    m_position += n;
    *count -= n;
    return out + n;
  }

  const std::string m_head;
  const u64 m_zeros;
  const std::string m_tail;
  u64 m_position = 0;
};

// Fixture that loads the filter's module and the component module and works on the filter created
// by its class ID. The base class supplies what the tests use without declaring it: `filter`,
// `folder`, `options`, fresh and readFile.
class Mp3ImportTest : public FilterPlugInTest {
 protected:
  Mp3ImportTest() : FilterPlugInTest(MP3_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, CLSID_Mp3Import) {}

  // The qualified call is needed because the two overloads of read declared here hide those of the
  // base class.
  tResultCode read(const std::string& bytes, CRecordingAssetInformation* info) {
    return FilterPlugInTest::read("sound.mp3", bytes, info);
  }
  // Reads `stream` handed over as an asset.
  tResultCode read(IDataStream* stream, CRecordingAssetInformation* info) {
    // The asset is released whether or not the read succeeded, and before the caller's stream,
    // which may live on its stack, goes out of scope.
    CTestStreamAsset* asset = CTestStreamAsset::create(stream, nullptr);
    if (!asset) return kcomFailure;
    const tResultCode result = filter->readAssetInformation(asset, 0, info);
    asset->Release();
    return result;
  }
};

// Version 2.3 is asked for so that the date is written as a year frame. The cover is copied into
// the tag without re-encoding, so the thumbnail must come back at the cover's own 32 by 24 pixels.
TEST_F(Mp3ImportTest, AnEncodedFileGivesItsTagsAndFrameHeader) {
  const std::string cover = folder.path("cover.png"), sound = folder.path("tagged.mp3");
  ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=red:s=32x24 -frames:v 1 " + cover));
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=440:duration=2 -i " + cover +
                     " -map 0:a -map 1:v -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 -c:v copy -id3v2_version 3"
                     " -write_id3v1 1 -metadata title=Morning -metadata artist=Quartet -metadata album=Seasons"
                     " -metadata date=2021 -metadata genre=Chamber -metadata comment=Live"
                     " -metadata composer=Vivaldi -metadata copyright=Nobody -metadata:s:v comment='Cover (front)' " +
                     sound));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(sound, info));
  const struct {
    const _GUID* field;
    const char* text;
  } expected[] = {
      {&g_fidTitle, "Morning"},
      {&g_fidAuthor, "Quartet"},
      {&g_fidAlbum, "Seasons"},
      {&g_fidPublishingYear, "2021"},
      {&g_fidGenre, "Chamber"},
      {&g_fidComment, "Live"},
      {&g_fidComposer, "Vivaldi"},
      {&g_fidCopyright, "Nobody"},
      {&g_fidMPEGVersion, "MPEG 1"},
      {&g_fidMPEGLayer, "Layer III"},
      {&g_fidFileFormat, "MP3 Audio File"},
      {&g_fidFormatIdentifier, "audio/mpeg"},
  };
  for (const auto& e : expected) EXPECT_EQ(e.text, info->text(*e.field)) << e.text;
  EXPECT_EQ(128, info->integer(g_fidBitRate));
  EXPECT_EQ(44100, info->integer(g_fidSamplingRate));
  // The tolerance is needed because the encoder adds delay and fills up whole frames: at 44100 Hz
  // a Layer III frame holds 1152 samples, about 26 ms, so the length is not exactly 2 seconds.
  EXPECT_NEAR(2.0, info->real(g_fidDuration), 0.1);
  CInterfacePtr<IPixmap> picture = info->pixmap(g_fidThumbnail);
  ASSERT_TRUE(picture) << "the attached picture";
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, picture->getInfo(&bits, &width, &height));
  EXPECT_EQ(32u, width);
  EXPECT_EQ(24u, height);
}

// What ffprobe reads of `path`: "duration", "bit_rate" (the stream's),
// "sample_rate", "channels" and the tags as "TAG:title" and so on.
std::map<std::string, std::string> probe(const std::string& path) {
  std::map<std::string, std::string> values;
  // The output options drop the section wrappers, which leaves one key=value pair on a line. The
  // path is quoted for the shell that popen starts.
  FILE* pipe = popen(("ffprobe -v error -show_entries format=duration:format_tags:stream=bit_rate,sample_rate,channels,codec_name"
                      " -of default=nw=1 '" +
                      path + "'")
                         .c_str(),
                     "r");
  // Without a pipe the map is empty; looking up a tag then gives an empty text, which does not
  // match the tags the test has set.
  if (!pipe) return values;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t equals = text.find('=');
    // Splits at the first equals sign only, so a value may contain further ones:
    // "TAG:title=Harbour" is stored as "Harbour" under "TAG:title". Lines without the sign are
    // skipped, and a key that comes twice keeps its last value.
    if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
  }
  pclose(pipe);
  return values;
}

// Files as ffmpeg's LAME encoder writes them, at a constant and at a
// variable bit rate, with tags of version 2.4 and 2.3, the record set
// beside ffprobe's reading of the same file: a variable bit rate's
// duration and bit rate come from the frames the encoder counted, not from
// the first frame's rate.
TEST_F(Mp3ImportTest, EncodedFilesGiveWhatFFprobeReads) {
  const char* const sound = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";  // sound-theme-freedesktop
  const std::string tags =
      " -metadata title=Harbour -metadata artist='Anna Berg' -metadata album=Shore"
      " -metadata genre=Ambient -metadata date=2019 -metadata track=3/12 -metadata disc=1/2 ";
  // The first file has a constant rate, the other two a variable one. The last also differs in
  // channels, sampling rate and tag version, so values merely assumed from the usual stereo file
  // at 44100 Hz would show.
  const struct {
    const char* name;
    const char* encoding;
  } files[] = {
      {"constant.mp3", "-c:a libmp3lame -b:a 128k"},
      {"variable.mp3", "-c:a libmp3lame -q:a 4"},
      {"mono.mp3", "-ac 1 -ar 22050 -c:a libmp3lame -q:a 6 -id3v2_version 3"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = folder.path(f.name);
    ASSERT_TRUE(ffmpeg(std::string("-i ") + sound + " " + f.encoding + tags + path)) << "sound-theme-freedesktop";
    std::map<std::string, std::string> expected = probe(path);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    const struct {
      const char* tag;
      const _GUID* field;
    } texts[] = {{"TAG:title", &g_fidTitle},
                 {"TAG:artist", &g_fidAuthor},
                 {"TAG:album", &g_fidAlbum},
                 {"TAG:genre", &g_fidGenre},
                 {"TAG:date", &g_fidPublishingYear}};
    // Looking up a key that ffprobe did not print adds an empty text to the map, so a tag missing
    // there is expected to be empty in the record as well.
    for (const auto& t : texts) EXPECT_EQ(expected[t.tag], info->text(*t.field)) << t.tag;
    // atoi stops at the slash, so "3/12" is compared as track 3 and "1/2" as disc 1; the totals
    // are not checked.
    EXPECT_EQ(std::atoi(expected["TAG:track"].c_str()), info->integer(g_fidTrackNumber));
    EXPECT_EQ(std::atoi(expected["TAG:disc"].c_str()), info->integer(g_fidDiscNumber));
    EXPECT_NEAR(std::atof(expected["duration"].c_str()), info->real(g_fidDuration), 1e-3);
    // ffprobe gives bits per second and the field holds whole kilobits per second, hence the
    // division and rounding: 127600 would be expected as 128.
    EXPECT_EQ(std::lround(std::atof(expected["bit_rate"].c_str()) / 1000), info->integer(g_fidBitRate));
    EXPECT_EQ(std::atoi(expected["sample_rate"].c_str()), info->integer(g_fidSamplingRate));
    EXPECT_EQ(std::atoi(expected["channels"].c_str()), info->integer(g_fidAudioChannels));
    EXPECT_EQ(expected["codec_name"], info->text(g_fidAudioCodecName));
  }
}

// A file cut short loses frames its encoder counted; a first frame whose
// header holds reserved values cannot be read. Both are recognised as MP3
// still, with their tags and a read problem that says what is wrong.
TEST_F(Mp3ImportTest, CutAndDamagedFilesAreReported) {
  const std::string whole = folder.path("whole.mp3");
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=2 -c:a libmp3lame -q:a 4 -metadata title=Harbour " + whole));
  std::ifstream file(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The read problem field is added to the filter's own fields by hand, and the three recorders
  // below are built from this set instead of coming from fresh().
  CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  fields.add(g_fidReadProblems);

  CRecordingAssetInformation cutInfo(fields);
  // Half the bytes still hold the tag and the first frame with the encoder's frame count, both at
  // the start of the file. The title can therefore be read while the audio falls short of the
  // count.
  ASSERT_EQ(kcomSuccess, read(bytes.substr(0, bytes.size() / 2), &cutInfo));
  EXPECT_EQ("Harbour", cutInfo.text(g_fidTitle));
  // rfind with position 0 returns 0 only if the text begins with the phrase, so the rest of the
  // message is left open.
  EXPECT_EQ(0u, cutInfo.text(g_fidReadProblems).rfind("MP3: the file is cut short", 0))
      << cutInfo.text(g_fidReadProblems);

  CRecordingAssetInformation wholeInfo(fields);
  ASSERT_EQ(kcomSuccess, readFile(whole, &wholeInfo));
  // The counter-check: the uncut file must give no problem, so a filter that reports every file
  // would fail here.
  EXPECT_EQ("", wholeInfo.text(g_fidReadProblems));

  // The third header byte, F0, has 1111 as its bit rate index, which stands for no rate. The
  // length 4 is given because the last byte is zero and would otherwise end the literal early.
  const std::string reserved = tag(3, text(3, "TIT2", "Harbour")) + audio(1000, std::string("\xFF\xFB\xF0\x00", 4));
  CRecordingAssetInformation damaged(fields);
  ASSERT_EQ(kcomSuccess, read(reserved, &damaged));
  EXPECT_EQ("Harbour", damaged.text(g_fidTitle));
  EXPECT_EQ("MP3: the header of the first audio frame is damaged.", damaged.text(g_fidReadProblems));
  // Neither field may be set from a guess: without a bit rate the length of the audio gives no
  // duration either.
  EXPECT_FALSE(damaged.has(g_fidBitRate));
  EXPECT_FALSE(damaged.has(g_fidDuration));
}

// The picture is halved as long as its longer side still reaches 1024, down to an eighth at most.
// A width of 2400 stops at 1200, as 600 would be too small; a height of 9000 goes down to 1125, an
// eighth. The 48 by 32 picture is below 1024 already and keeps its size.
TEST_F(Mp3ImportTest, ALargeJPEGPictureIsDecodedAtAScaleThatStillReaches1024) {
  const struct {
    const char* size;
    unsigned width, height;
  } cases[] = {{"48x32", 48, 32}, {"2400x16", 1200, 8}, {"16x9000", 2, 1125}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string cover = folder.path("cover.jpg"), sound = folder.path("covered.mp3");
    ASSERT_TRUE(ffmpeg(std::string("-f lavfi -i color=c=blue:s=") + c.size + " -frames:v 1 " + cover));
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=0.2 -i " + cover +
                       " -map 0:a -map 1:v -c:a libmp3lame -c:v copy -id3v2_version 3 " + sound));
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(sound, info));
    CInterfacePtr<IPixmap> picture = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(picture);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, picture->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
  }
}

TEST_F(Mp3ImportTest, FilesOfEachTagVersionGiveTheirTexts) {
  // ffmpeg writes version 2.4 unless told otherwise, with the year as a
  // recording date the filter does not read.
  for (const char* version : {"3", "4"}) {
    SCOPED_TRACE(version);
    const std::string sound = folder.path(std::string("v") + version + ".mp3");
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=1 -c:a libmp3lame -b:a 64k -id3v2_version " + std::string(version) +
                       " -metadata title=Caf\xC3\xA9 -metadata artist=Duo " + sound));
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(sound, info));
    // The last letter is two bytes in UTF-8. The expected text is the same for both tag versions,
    // however each of them encodes it in the file.
    EXPECT_EQ("Caf\xC3\xA9", info->text(g_fidTitle));
    EXPECT_EQ("Duo", info->text(g_fidAuthor));
    EXPECT_EQ(64, info->integer(g_fidBitRate));
  }
}

// The frame header that audio() uses by default stands for 128 kbit/s, or 16000 bytes a second, so
// 1600000 bytes last 100 seconds. Tags, padding and junk around the audio must be left out of the
// length.
TEST_F(Mp3ImportTest, TheDurationIsTheAudioLengthAtTheFirstFramesBitRate) {
  const struct {
    const char* what;
    std::string bytes;
    double seconds;
  } cases[] = {
      {"audio alone", audio(1600000), 100.0},
      {"zero bytes before the first frame", std::string(100, '\0') + audio(1600000), 100.0},
      {"tags before and after", tag(3, text(3, "TIT2", "x")) + audio(160000) + version1("t"), 10.0},
      {"tag padded past its declared size", tag(3, text(3, "TIT2", "x")) + std::string(300, '\0') + audio(16000), 1.0},
      {"tag declaring its padding", tag(3, text(3, "TIT2", "x") + std::string(20, '\0')) + audio(16000), 1.0},
      {"junk between tag and frame", tag(3, text(3, "TIT2", "x")) + "\x01\x02junk" + audio(16000), 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, read(c.bytes, info));
    // Equality this strict catches a single byte counted wrongly, which would shift the result by
    // 1/16000 second. The 300 zeros after the tag would add almost 0.019.
    EXPECT_DOUBLE_EQ(c.seconds, info->real(g_fidDuration));
  }
}

TEST_F(Mp3ImportTest, FrameHeaderFieldsComeFromTheirBits) {
  const struct {
    const char* header;
    const char* version;
    const char* layer;
    int bitRate, samplingRate;
    const char* channels;
    const char* emphasis;
    bool crc, padded, privateBit, copyright, original;
  } cases[] = {
      {"\xFF\xFB\x90\x00", "MPEG 1", "Layer III", 128, 44100, "Stereo", "None", false, false, false, false, false},
      {"\xFF\xFA\x92\x40", "MPEG 1", "Layer III", 128, 44100, "Joint stereo", "None", true, true, false, false, false},
      {"\xFF\xF3\x40\xC4", "MPEG 2", "Layer III", 32, 22050, "Mono", "None", false, false, false, false, true},
      {"\xFF\xF2\x55\x8D", "MPEG 2", "Layer III", 40, 24000, "Dual channel", "50/15 microseconds", true, false, true,
       true, true},
      {"\xFF\xFD\xE8\x03", "MPEG 1", "Layer II", 384, 32000, "Stereo", "CCITT J.17", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version + std::string(" ") + c.channels);
    CRecordingAssetInformation* info = fresh();
    // The length 4 has to be explicit, since a header may end in a zero byte at which a plain
    // conversion would stop.
    ASSERT_EQ(kcomSuccess, read(audio(1000, std::string(c.header, 4)), info));
    EXPECT_EQ(c.version, info->text(g_fidMPEGVersion));
    EXPECT_EQ(c.layer, info->text(g_fidMPEGLayer));
    EXPECT_EQ(c.bitRate, info->integer(g_fidBitRate));
    EXPECT_EQ(c.samplingRate, info->integer(g_fidSamplingRate));
    EXPECT_EQ(c.channels, info->text(g_fidChannelMode));
    EXPECT_EQ(c.emphasis, info->text(g_fidEmphasis));
    EXPECT_EQ(c.crc, info->integer(g_fidCRCProtected) != 0);
    EXPECT_EQ(c.padded, info->integer(g_fidPadded) != 0);
    EXPECT_EQ(c.privateBit, info->integer(g_fidPrivateBit) != 0);
    EXPECT_EQ(c.copyright, info->integer(g_fidCopyrightApplied) != 0);
    EXPECT_EQ(c.original, info->integer(g_fidOriginal) != 0);
    // One kilobit per second is 125 bytes per second, so 1000 bytes at 128 kbit/s last 1000 /
    // 16000 = 0.0625 seconds.
    EXPECT_DOUBLE_EQ(1000.0 / (c.bitRate * 125), info->real(g_fidDuration));
  }
}

TEST_F(Mp3ImportTest, TagsOfEachVersionGiveTheirFrames) {
  // With encoding, language and an empty description the frame body is 305 bytes. As a plain
  // number its size ends in the bytes 01 31, in seven-bit bytes in 02 31 (2 * 128 + 49); reading
  // the latter as plain would give 561.
  const std::string lyrics(300, 'l');  // a 2.4 size above 127 differs in seven-bit bytes
  // Comments and links carry a description before a zero byte, and only what follows it is
  // expected in the field. In the 2.4 case the lyrics stand before the comment and the link, so a
  // size read wrongly would lose those two as well.
  const struct {
    int major;
    std::string frames;
  } cases[] = {
      {2, text(2, "TT2", "Title") + text(2, "TP1", "Artist") + text(2, "TAL", "Album") + text(2, "TYE", "1999") +
              text(2, "TCM", "Composer") + text(2, "TCR", "(c)") + text(2, "TEN", "Encoder") +
              frame(2, "COM", std::string("\0eng", 4) + "desc" + '\0' + "Comment") +
              frame(2, "WXX", std::string("\0", 1) + "desc" + '\0' + "http://x") +
              frame(2, "ULT", std::string("\0eng", 4) + '\0' + lyrics)},
      {3, text(3, "TIT2", "Title") + text(3, "TPE1", "Artist") + text(3, "TALB", "Album") + text(3, "TYER", "1999") +
              text(3, "TCOM", "Composer") + text(3, "TCOP", "(c)") + text(3, "TENC", "Encoder") +
              frame(3, "COMM", std::string("\0eng", 4) + "desc" + '\0' + "Comment") +
              frame(3, "WXXX", std::string("\0", 1) + "desc" + '\0' + "http://x") +
              frame(3, "USLT", std::string("\0eng", 4) + '\0' + lyrics)},
      {4, text(4, "TIT2", "Title") + text(4, "TPE1", "Artist") + text(4, "TALB", "Album") + text(4, "TYER", "1999") +
              text(4, "TCOM", "Composer") + text(4, "TCOP", "(c)") + text(4, "TEN ", "Encoder") +
              frame(4, "USLT", std::string("\0eng", 4) + '\0' + lyrics) +
              frame(4, "COMM", std::string("\0eng", 4) + "desc" + '\0' + "Comment") +
              frame(4, "WXXX", std::string("\0", 1) + "desc" + '\0' + "http://x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.major);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, read(tag(c.major, c.frames) + audio(1000), info));
    const struct {
      const _GUID* field;
      std::string text;
    } expected[] = {
        {&g_fidTitle, "Title"},
        {&g_fidAuthor, "Artist"},
        {&g_fidAlbum, "Album"},
        {&g_fidPublishingYear, "1999"},
        {&g_fidComposer, "Composer"},
        {&g_fidCopyright, "(c)"},
        {&g_fidCreatingSoftware, "Encoder"},
        {&g_fidComment, "Comment"},
        {&g_fidImageURL, "http://x"},
        {&g_fidLyrics, lyrics},
    };
    for (const auto& e : expected) EXPECT_EQ(e.text, info->text(*e.field)) << e.text;
  }
}

TEST_F(Mp3ImportTest, TextEncodingsAndGenres) {
  // Both texts begin with a byte order mark. The explicit lengths keep the zero bytes that every
  // letter brings: five letters are ten bytes.
  const std::string utf16le = std::string("\xFF\xFE", 2) + std::string("J\0a\0z\0z\0y\0", 10);
  const std::string utf16be = std::string("\xFE\xFF", 2) + std::string("\0J\0a\0z\0z\0y", 10);
  // The version 1 tag read with each frame has genre 0, "Blues", so that name shows that the frame
  // was passed over. Encoding 1 needs its byte order mark, while encoding 2 is read without one in
  // either byte order. Text after the number is dropped, so "(84)Fast" gives the table's name
  // alone.
  const struct {
    const char* what;
    std::string genreFrame;
    const char* genre;
  } cases[] = {
      {"number in parentheses", text(3, "TCON", "(17)"), "Rock"},
      {"number and refinement", text(3, "TCON", "(84)Fast"), "Fusion"},
      {"number past the table", text(3, "TCON", "(200)"), ""},
      {"UTF-16 little-endian with mark", frame(3, "TCON", std::string(1, '\1') + utf16le), "Jazzy"},
      {"UTF-16 big-endian with mark", frame(3, "TCON", std::string(1, '\1') + utf16be), "Jazzy"},
      {"UTF-16 without mark", frame(3, "TCON", std::string(1, '\2') + std::string("J\0a\0z\0z\0y\0", 10)), "Jazzy"},
      {"UTF-16 without mark, big-endian", frame(3, "TCON", std::string(1, '\2') + std::string("\0J\0a\0z\0z\0y", 10)),
       "Jazzy"},
      {"UTF-8", frame(3, "TCON", std::string(1, '\3') + "Caf\xC3\xA9"), "Caf\xC3\xA9"},
      {"ISO 8859-1", frame(3, "TCON", std::string(1, '\0') + "Caf\xE9"), "Caf\xC3\xA9"},
      {"terminated", frame(3, "TCON", std::string(1, '\0') + "Folk" + '\0'), "Folk"},
      {"UTF-16 of odd length", frame(3, "TCON", std::string(1, '\1') + utf16le + 'x'), "Blues"},
      {"UTF-16 without its mark", frame(3, "TCON", std::string(1, '\1') + std::string("J\0a\0", 4)), "Blues"},
      {"unknown encoding", frame(3, "TCON", std::string(1, '\7') + "Folk"), "Blues"},
      {"no version 2 genre", text(3, "TIT2", "x"), "Blues"},
      {"flags set", frame(3, "TCON", std::string(1, '\0') + "Folk", 0x0080), "Blues"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = fresh();
    // The version 1 genre 0 stands in where version 2 gives none.
    ASSERT_EQ(kcomSuccess, read(tag(3, c.genreFrame) + audio(1000) + version1("", "", "", "", "", 0), info));
    // "(200)" is expected to give an empty text and not "Blues": a frame that can be read but
    // whose number is past the table still keeps the version 1 genre out.
    EXPECT_EQ(c.genre, info->text(g_fidGenre));
  }
}

// The choice between the two tags is made field by field. In the last case the title comes from
// version 2 and the artist, which version 2 lacks, from version 1. A compressed frame counts as
// absent, so the plain title takes its place.
TEST_F(Mp3ImportTest, Version1FieldsStandInForVersion2) {
  const struct {
    const char* what;
    std::string bytes;
    const char* title;
    const char* artist;
  } cases[] = {
      {"version 1 alone", audio(1000) + version1("Abcd", "Band", "LP", "1987", "Note", 17, ' '), "Abcd", "Band"},
      {"a title of spaces", audio(1000) + version1(std::string(30, ' '), "Band"), "", "Band"},
      {"blanks and line ends cut", audio(1000) + version1("Abcd \t\r\n", "Band"), "Abcd", "Band"},
      {"a compressed version 2.3 frame",
       tag(3, frame(3, "TIT2", std::string(1, '\0') + "Packed", 0x0080)) + audio(1000) + version1("Plain", "Band"),
       "Plain", "Band"},
      {"version 2 first", tag(3, text(3, "TIT2", "New")) + audio(1000) + version1("Old", "Band"), "New", "Band"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, read(c.bytes, info));
    EXPECT_EQ(c.title, info->text(g_fidTitle));
    EXPECT_EQ(c.artist, info->text(g_fidAuthor));
  }
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, read(audio(1000) + version1("Abcd", "Band", "LP", "1987", "Note", 17, ' '), info));
  EXPECT_EQ("LP", info->text(g_fidAlbum));
  EXPECT_EQ("1987", info->text(g_fidPublishingYear));
  EXPECT_EQ("Note", info->text(g_fidComment));
  // The number 17 leads to the same name here as "(17)" does in a version 2 genre frame.
  EXPECT_EQ("Rock", info->text(g_fidGenre));
  // Counting the 128 bytes of the tag as audio would give 0.0705 seconds instead of 0.0625.
  EXPECT_DOUBLE_EQ(1000.0 / 16000, info->real(g_fidDuration)) << "the version 1 tag is not audio";
}

TEST_F(Mp3ImportTest, CategoryPathsFollowTheSettings) {
  // The artist has a colon in its name because a colon also separates the levels of a path; in the
  // expected paths it is doubled, so "AC:DC" stays one level.
  const std::string tagged =
      tag(3, text(3, "TPE1", "AC:DC") + text(3, "TALB", "Live") + text(3, "TYER", "1992") + text(3, "TCON", "(17)")) +
      audio(1000);
  const std::string untagged = audio(1000);
  // The first four switches turn on a tree each, and the fifth lets placeholders stand in for
  // missing values. Alone, the fifth adds no path. Without it a path that lacks a value is skipped
  // altogether, so the untagged file gets none even with all trees on.
  const struct {
    const char* what;
    CMP3SetupValues setup;
    const std::string* bytes;
    std::vector<std::string> paths;
  } cases[] = {
      {"all trees",
       {true, true, true, true, false},
       &tagged,
       {"Music:Artists:AC::DC:Live", "Music:Genres:Rock:AC::DC:Live", "Music:Years:1992:Live", "Music:Albums:Live"}},
      {"no tree", {false, false, false, false, true}, &tagged, {}},
      {"missing values skip the paths", {true, true, true, true, false}, &untagged, {}},
      {"missing values as placeholders",
       {true, false, true, false, true},
       &untagged,
       {"Music:Artists:Unknown artist:Unknown album", "Music:Albums:Unknown album"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before has saved, so that only this case's switches are in force.
    options.integers.clear();
    ASSERT_TRUE(c.setup.saveOptions(&options));
    CPathRecordingCategories categories;
    CRecordingAssetInformation* info = fresh();
    // The list has to be offered before the read, because the filter builds and assigns the
    // categories while it reads.
    info->offerCategories(&categories);
    ASSERT_EQ(kcomSuccess, read(*c.bytes, info));
    // The comparison covers the order too: artists, genres, years, then albums.
    EXPECT_EQ(c.paths, categories.paths);
    std::vector<int> ids;
    // The recording list numbers its paths from 1 in the order they were added, so this expects
    // each added category to be assigned to the asset as well, once and in that order.
    for (size_t i = 1; i <= c.paths.size(); ++i) ids.push_back(int(i));
    EXPECT_EQ(ids, info->integersOffered(g_fidCategories));
  }
}

TEST_F(Mp3ImportTest, SetupValuesRoundTripThroughTheOptions) {
  CMP3SetupValues none, loaded, some;
  // Loading from options that hold no values must leave the same state as a newly constructed
  // object.
  loaded.loadOptions(&options);
  EXPECT_EQ(none, loaded) << "all off without values";
  // Only two switches are set, so a value saved under one key and loaded from another would show
  // as a difference.
  some.genresTree = some.forUnknown = true;
  ASSERT_TRUE(some.saveOptions(&options));
  loaded.loadOptions(&options);
  EXPECT_EQ(some, loaded);
  // Guards the comparison itself: an operator that called everything equal would pass the checks
  // above.
  EXPECT_NE(none, loaded);
  // Written straight into the options, past saveOptions, to load a value other than 0 and 1.
  options.integers[CMemoryOptions::key(PID_MP3_CATEGORY_TREE_YEARS)] = 7;
  loaded.loadOptions(&options);
  EXPECT_TRUE(loaded.yearsTree) << "any non-zero value is on";
}

TEST_F(Mp3ImportTest, BrokenStreamsAreRefused) {
  // The MPEG 2.5 header has version bits 00 in E3. The ADTS headers F1 and F9 also match the
  // eleven sync bits, but their layer bits are 00, which is no MPEG audio layer. Among the rest
  // are a bare header without a frame behind it and a frame that 5000 bytes of junk put out of the
  // search's reach.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"four bytes of a frame", kFrameHeader},
      {"no frame sync", std::string(1000, 'x')},
      {"zeros only", std::string(1000, '\0')},
      {"an MPEG 2.5 frame", audio(1000, std::string("\xFF\xE3\x90\x00", 4))},
      {"a tag larger than the file", tag(3, text(3, "TIT2", "x"), 100000) + audio(1000)},
      {"a tag and no frame", tag(3, text(3, "TIT2", "x")) + std::string(5000, 'x')},
      {"a tag and a frame past the search", tag(3, text(3, "TIT2", "x")) + std::string(5000, 'x') + audio(1000)},
      {"a tag header alone", std::string("ID3\3\0\0\0\0\0\0", 10)},
      {"a tag filling the file", tag(3, text(3, "TIT2", "x") + std::string(50, 'x'))},
      {"a version 1 tag alone", version1("t")},
      // AAC in ADTS frames behind an ID3 tag: the sound filter's.
      {"a tag and ADTS frames", tag(3, text(3, "TIT2", "x")) + audio(1000, std::string("\xFF\xF1\x50\x80", 4))},
      {"a tag and MPEG-2 ADTS frames", tag(3, text(3, "TIT2", "x")) + audio(1000, std::string("\xFF\xF9\x50\x80", 4))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomFailure, read(c.bytes, info));
    // A refused stream must leave the record empty, even where a readable tag stood in front of
    // the missing frame.
    EXPECT_EQ(0u, info->count());
    takeError();
  }
}

TEST_F(Mp3ImportTest, ZeroPaddingAfterATagMovesTheAudioAndIsNeverHeld) {
  // The reads of the search for the first frame, and of the padding, are
  // of a fixed size; the tag's own frames are read whole.
  constexpr u64 kSearchRead = 4096 + 2;
  // Longer than kSearchRead, so the tag's body cannot be fetched within the limit for search reads
  // and the larger bound below comes into play.
  const std::string lyrics(6000, 'l');
  const std::string large = tag(3, text(3, "TIT2", "Big") + frame(3, "USLT", std::string("\0eng", 4) + '\0' + lyrics));
  const std::string small = tag(3, text(3, "TIT2", "x"));
  // Here the 20 zeros are within the tag's declared size, unlike the zeros of the other cases,
  // which follow the tag's end.
  const std::string selfPadded = tag(3, text(3, "TIT2", "x") + std::string(20, '\0'));
  // A run of zeros is skipped however long it is, whereas 5000 bytes of junk end the search in the
  // test of broken streams. The last case has nothing but zeros behind its header and must fail
  // without reading them in one piece.
  const struct {
    const char* what;
    std::string head;
    u64 zeros;
    std::string tail;
    tResultCode result;
    double seconds;
    const char* title;
    std::string lyrics;
  } cases[] = {
      {"64 MiB of zeros between a tag and its frame", large, 64 << 20, audio(16000), kcomSuccess, 1.0, "Big", lyrics},
      {"300 zeros between a tag and its frame", small, 300, audio(16000), kcomSuccess, 1.0, "x", ""},
      {"a tag that declares its padding", selfPadded, 0, audio(16000), kcomSuccess, 1.0, "x", ""},
      {"a header of no size, then zeros alone", std::string("ID3\3\0\0\0\0\0\0", 10), 64 << 20, "", kcomFailure,
       0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CZeroRunStream stream(c.head, c.zeros, c.tail);
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(c.result, read(&stream, info));
    // The allowance is the tag's body without its ten-byte header, or one search read if that is
    // larger. For the large tag that is a little over 6000 bytes, for the others 4098, so reading
    // the 64 MiB of zeros at once would fail.
    EXPECT_LE(stream.largestRead, std::max<u64>(c.head.size() - 10, kSearchRead));
    if (c.result != kcomSuccess) {
      EXPECT_EQ(0u, info->count());
      takeError();
      continue;
    }
    // If the 64 MiB of zeros counted as audio, the duration would be about 4194 seconds longer.
    EXPECT_DOUBLE_EQ(c.seconds, info->real(g_fidDuration));
    EXPECT_EQ(c.title, info->text(g_fidTitle));
    EXPECT_EQ(c.lyrics, info->text(g_fidLyrics)) << "the frames of the declared tag, whole";
  }
}

TEST_F(Mp3ImportTest, BrokenFramesLeaveTheirFieldsUnset) {
  // A frame that is broken must cost only its own field, never the read. In the third case the
  // declared size far exceeds the tag and is cut to what is there. Its literal is limited to 15
  // bytes: 4 of name, 4 of size, 2 of flags, 1 of encoding and 4 of text, hence "Titl". The second
  // case holds 9 of the 10 bytes of a frame header.
  const struct {
    const char* what;
    std::string frames;
    // The default lets the cases that expect no title leave it out.
    const char* title = "";
  } cases[] = {
      {"v2.2 frame past the tag", std::string("TT2\xFF\xFF\xFFTitle")},
      {"v2.3 frame header past the tag", std::string("TIT2\0\0\0\5\0", 9)},
      {"v2.3 frame size cut to the tag", std::string("TIT2\x7F\xFF\xFF\xFF\0\0\0Title", 15), "Titl"},
      {"comment without terminator", frame(3, "COMM", std::string("\0eng", 4) + "no end")},
      {"comment shorter than its language", frame(3, "COMM", std::string("\0e", 2))},
      {"UTF-16 description without terminator", frame(3, "WXXX", std::string("\1\xFF\xFEx\0", 5))},
      {"empty text frame", frame(3, "TIT2", "")},
      {"picture without MIME terminator", frame(3, "APIC", std::string("\0image/png", 10))},
      {"picture of no known format", frame(3, "APIC", std::string("\0image/gif\0\3\0GIF89a", 19))},
      {"truncated JPEG", frame(3, "APIC", std::string("\0image/jpeg\0\3\0\xFF\xD8\xFF\xE0\0\0", 20))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = fresh();
    // Frame names have three letters in version 2.2 and four in 2.3, so the version of the tag is
    // taken from the frame: only the case beginning with "TT2" gets a 2.2 tag.
    ASSERT_EQ(kcomSuccess, read(tag(c.frames.rfind("TT2", 0) == 0 ? 2 : 3, c.frames) + audio(1000), info));
    EXPECT_EQ(c.title, info->text(g_fidTitle));
    EXPECT_EQ("", info->text(g_fidComment));
    EXPECT_EQ("", info->text(g_fidImageURL));
    // The desktop's icon of audio/mpeg stands in, not the built-in one.
    CInterfacePtr<IPixmap> icon = info->pixmap(g_fidThumbnail);
    unsigned bits = 0, width = 0, height = 0;
    // The pointer is tested first, so getInfo is not called when there is no thumbnail.
    ASSERT_TRUE(icon && icon->getInfo(&bits, &width, &height) == kcomSuccess) << "the file type's icon stands in";
    EXPECT_EQ(CFilterModule::kSystemIconSize, width);
    EXPECT_EQ(CFilterModule::kSystemIconSize, height);
    takeError();
  }
}

TEST_F(Mp3ImportTest, TheFiltersAnswers) {
  unsigned short* name = nullptr;
  CInterfacePtr<IFieldSupport3> support;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport3, reinterpret_cast<void**>(&support)));
  ASSERT_EQ(kcomSuccess, support->getDefaultMasterCategoryName(&name));
  EXPECT_EQ("$Categories", CXString(name).getUTF8String());
  // The caller owns the returned name and frees it, here only after its text has been converted
  // for the comparison.
  uStringDispose(name);
  // Starts at 1 so that the 0 expected below proves that the call wrote to it.
  int changed = 1;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(0, &changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(1, filter->hasSetup(0)) << "no user interface here";
  void* preview = nullptr;
  CTestFileAsset asset(folder.writeFile("p.mp3", audio(1000)));
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IPixmap, 64, 64, &preview));
  unsigned count = 0;
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  // A fixed total: adding a field to the filter or taking one away means changing this number too.
  EXPECT_EQ(32u, count);
}

}  // namespace
