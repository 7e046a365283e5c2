// The movie filter plug-in created through the component registry by
// class ID, over movies that ffmpeg cuts from a packaged video and sound
// into a folder shared by the suite: each record set beside what ffprobe
// reads of the same file, each thumbnail beside ffmpeg's decode of the
// same frame, damaged copies reported, and the files of other filters left
// to them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CPixmapCompare.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IVideoAssetAccess.h"
#include "MemoryPixmaps.h"
#include "MovieFormats.h"
#include "MovieImport.h"
#include "MovieProbe.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "TestStreamAsset.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr char kLogo[] = "/usr/share/xine/skins/xine-ui_logo.mpg";                         // xine-ui
constexpr char kSound[] = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";  // sound-theme-freedesktop
constexpr unsigned kThumbnailSize = 256;

// Two seconds of the logo (it is one long) at 320 x 240 with a key frame
// every 0.4 s and the sound, and tags of every kind the filter reads; the
// same bytes in every run (no random identifiers), so that a damaged copy
// is damaged in the same places.
constexpr char kInputs[] =
    "-stream_loop 1 -i /usr/share/xine/skins/xine-ui_logo.mpg "
    "-i /usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga -t 2 -map 0:v -map 1:a -g 10 -bf 0 ";
constexpr char kTags[] =
    " -metadata title=Harbour -metadata artist='Anna Berg' -metadata album=Shore -metadata album_artist=Band"
    " -metadata genre=Ambient -metadata date=2019-06-01 -metadata track=3/12 -metadata disc=1/2"
    " -metadata composer=Bo -metadata comment=Calm -metadata copyright='(c) Anna'"
    " -metadata creation_time=2021-05-03T10:20:30Z -fflags +bitexact ";

struct tMovieCase {
  const char* file;
  const char* encoding;  // ffmpeg's options between the inputs and the file
  tMovieFormat format;
  const char* formatName;
};

const tMovieCase kCases[] = {
    {"clip.mp4", "-s 320x240 -c:v libx264 -preset ultrafast -c:a aac -movflags +faststart", tMovieFormat::kMPEG4,
     "MPEG-4 Video"},
    {"clip.mov", "-s 320x240 -c:v mpeg4 -q:v 4 -c:a aac", tMovieFormat::kQuickTime, "QuickTime Movie"},
    {"clip.m4v", "-s 320x240 -c:v libx264 -preset ultrafast -c:a aac -f ipod", tMovieFormat::kM4V, "M4V Video"},
    {"clip.3gp", "-s 352x288 -c:v h263 -c:a aac -ac 1 -ar 16000", tMovieFormat::k3GPP, "3GPP Video"},
    {"clip.mkv", "-s 320x240 -c:v libx264 -preset ultrafast -c:a libvorbis", tMovieFormat::kMatroska, "Matroska Video"},
    {"clip.webm", "-s 320x240 -c:v libvpx -deadline good -cpu-used 5 -threads 1 -b:v 400k -c:a libopus",
     tMovieFormat::kWebM, "WebM Video"},
    {"clip.avi", "-s 320x240 -c:v mpeg4 -q:v 4 -c:a libmp3lame", tMovieFormat::kAVI, "AVI Video"},
    {"clip.flv", "-s 320x240 -c:v flv -q:v 4 -c:a libmp3lame -ar 44100", tMovieFormat::kFlash, "Flash Video"},
    {"clip.mpg", "-s 320x240 -c:v mpeg1video -q:v 4 -c:a mp2 -f mpeg", tMovieFormat::kMPEG, "MPEG Video"},
    {"clip.vob", "-s 320x240 -c:v mpeg2video -q:v 4 -c:a mp2 -f vob", tMovieFormat::kMPEG, "MPEG Video"},
    {"clip.m2v", "-s 320x240 -c:v mpeg2video -q:v 4 -an -f mpeg2video", tMovieFormat::kMPEG, "MPEG Video"},
    {"clip.ts", "-s 320x240 -c:v mpeg2video -q:v 4 -c:a mp2 -f mpegts", tMovieFormat::kTransport,
     "MPEG Transport Stream"},
    {"clip.m2ts", "-s 320x240 -c:v libx264 -preset ultrafast -c:a aac -f mpegts -mpegts_m2ts_mode 1",
     tMovieFormat::kTransport, "MPEG Transport Stream"},
};

// The folder of the suite's movies, made once.
class MovieFiles {
 public:
  static MovieFiles& get() {
    static MovieFiles files;
    return files;
  }
  std::string path(const std::string& name) const { return m_folder.path(name); }
  const std::string& failed() const { return m_failed; }

 private:
  MovieFiles() {
    for (const tMovieCase& c : kCases) make(c.file, std::string(kInputs) + c.encoding + kTags);
    make("turned.mp4", std::string(kInputs) + "-s 320x240 -c:v libx264 -preset ultrafast -an");
    if (!turnQuarterClockwise(path("turned.mp4"))) m_failed += "turned.mp4 (its track header) ";
    make("cover.png", "-i /usr/share/xine/skins/xine-ui_logo.mpg -frames:v 1 -s 160x120");
    make("sound.mkv", std::string("-i ") + kSound + " -attach " + path("cover.png") +
                          " -metadata:s:t mimetype=image/png -c:a libvorbis -t 1" + kTags);
    make("sound.m4a", std::string("-i ") + kSound + " -t 1 -c:a aac" + kTags);
  }
  // Sets the matrix of the first track header of the MPEG-4 file `path` to
  // a quarter turn, as a phone held upright records: ffmpeg 5.1 writes no
  // rotation of its own.
  static bool turnQuarterClockwise(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t header = bytes.find("tkhd");
    if (header == std::string::npos) return false;
    // After the type: version and flags, two dates, the track, a reserved
    // word, the duration, 8 reserved bytes, layer, group, volume and 2
    // reserved bytes (version 0).
    const u32 matrix[9] = {0, 0x10000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000};
    std::string written;
    for (u32 value : matrix) written += {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    file.clear();
    file.seekp(std::streamoff(header + 4 + 40));
    file.write(written.data(), std::streamsize(written.size()));
    return bool(file);
  }
  void make(const std::string& name, const std::string& arguments) {
    if (!ffmpegWrites(arguments + " " + path(name))) m_failed += name + " ";
  }

  TestFolder m_folder;
  std::string m_failed;
};

std::string valueOf(const std::map<std::string, std::string>& probe, const std::string& key) {
  const auto found = probe.find(key);
  return found == probe.end() ? "" : found->second;
}

double rateOf(const std::string& fraction) {
  const size_t slash = fraction.find('/');
  if (slash == std::string::npos) return std::atof(fraction.c_str());
  const double denominator = std::atof(fraction.c_str() + slash + 1);
  return denominator ? std::atof(fraction.c_str()) / denominator : 0;
}

// The tag `key` of ffprobe's format, whatever its letter case.
std::string tagOf(const std::map<std::string, std::string>& probe, const std::string& key) {
  for (const auto& [path, value] : probe) {
    if (path.rfind("format.tags.", 0) == 0 &&
        CXString(path.substr(12).c_str()).equals(CXString(key.c_str()), kStringCompareIgnoreCase)) {
      return value;
    }
  }
  return "";
}

// The pixels of `pixmap` that differ from `reference` (packed RGB of the
// same size) by a colour distance of 16 or more, through the class
// library's comparison; -1 when the sizes differ or the comparison fails.
long differingPixels(IPixmap* pixmap, const std::string& reference) {
  unsigned bits = 0, width = 0, height = 0;
  if (!pixmap || pixmap->getInfo(&bits, &width, &height) != kcomSuccess || reference.size() != width * height * 3u)
    return -1;
  std::vector<u8> bytes(reference.begin(), reference.end()), result(bytes.size());
  CInterfacePtr<IPixmap> expected, difference;
  if (newMemoryPixmap(24, width, height, bytes, &expected) != kcomSuccess ||
      newMemoryPixmap(24, width, height, result, &difference) != kcomSuccess)
    return -1;
  CPixmapCompareParams params;
  params.tolerance = 16;
  if (!CPixmapCompare::process(pixmap, expected, params, difference)) return -1;
  std::vector<u8> shown(size_t(width) * height * 3);
  if (difference->getPixelsInRect(0, 0, width, height, unsigned(shown.size()), shown.data()) != kcomSuccess) return -1;
  long differing = 0;
  for (size_t at = 0; at < shown.size(); at += 3)
    differing += shown[at] != 0x80 || shown[at + 1] != 0x80 || shown[at + 2] != 0x80;
  return differing;
}

class MovieImportTest : public FilterPlugInTest {
 protected:
  MovieImportTest() : FilterPlugInTest(MOVIE_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, CLSID_MovieImport) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    ASSERT_EQ("", MovieFiles::get().failed()) << "ffmpeg could not make these (xine-ui, sound-theme-freedesktop)";
    options.setOptionIntegerValue(oidThumbnailSize, int(kThumbnailSize));
  }

  // A new information taking the filter's fields and the read problems.
  CRecordingAssetInformation* information() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    m_kept.emplace_back(new CRecordingAssetInformation(fields));
    return m_kept.back().get();
  }

  // Reads `asset` under every format index: the formats that took it, and
  // the record of the last one.
  std::vector<unsigned> readUnderEveryFormat(IAssetAccess* asset, CRecordingAssetInformation** record) {
    std::vector<unsigned> taken;
    for (unsigned index = 0; index < unsigned(tMovieFormat::kCount); ++index) {
      CRecordingAssetInformation* info = information();
      if (filter->readAssetInformation(asset, index, info) == kcomSuccess) {
        taken.push_back(index);
        *record = info;
      }
      uerResetError();
    }
    return taken;
  }

  // The record of the file `path`, read as a filter manager reads it.
  CRecordingAssetInformation* record(const std::string& path, tMovieFormat format) {
    CTestFileAsset asset(path);
    CRecordingAssetInformation* info = nullptr;
    const std::vector<unsigned> taken = readUnderEveryFormat(&asset, &info);
    EXPECT_EQ(std::vector<unsigned>{unsigned(format)}, taken) << path;
    return taken.size() == 1 ? info : nullptr;
  }

  // The record set beside ffprobe's reading, field by field.
  void expectProbedValues(const std::string& path, CRecordingAssetInformation* info) {
    const std::map<std::string, std::string> probe = probeMovie(path);
    ASSERT_FALSE(probe.empty()) << path;
    EXPECT_NEAR(std::atof(valueOf(probe, "format.duration").c_str()), info->real(g_fidDuration), 1e-3);
    EXPECT_EQ(std::lround(std::atof(valueOf(probe, "format.bit_rate").c_str()) / 1000), info->integer(g_fidBitRate));
    const std::string video = firstStreamOf(probe, "video"), audio = firstStreamOf(probe, "audio");
    const auto stream = [&](const std::string& index, const char* key) {
      return valueOf(probe, "streams." + index + "." + key);
    };
    const auto expectBitRate = [&](const std::string& index, const _GUID& field) {
      const std::string rate = stream(index, "bit_rate");
      EXPECT_EQ(!rate.empty(), info->has(field)) << "bit rate of stream " << index;
      if (!rate.empty()) {
        EXPECT_DOUBLE_EQ(std::atof(rate.c_str()) / 1000, info->real(field));
      }
    };
    ASSERT_FALSE(video.empty()) << path;
    EXPECT_DOUBLE_EQ(std::atof(stream(video, "width").c_str()) / 72, info->real(g_fidWidth));
    EXPECT_DOUBLE_EQ(std::atof(stream(video, "height").c_str()) / 72, info->real(g_fidHeight));
    EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
    EXPECT_DOUBLE_EQ(rateOf(stream(video, "avg_frame_rate")), info->real(g_fidFrameRate));
    EXPECT_EQ(stream(video, "codec_name"), info->text(g_fidVideoCodecName));
    EXPECT_EQ(stream(video, "codec_long_name"), info->text(g_fidVideoCodecDescription));
    expectBitRate(video, g_fidBitRateVideo);
    if (audio.empty()) {
      EXPECT_FALSE(info->has(g_fidAudioCodecName));
    } else {
      EXPECT_EQ(stream(audio, "codec_name"), info->text(g_fidAudioCodecName));
      EXPECT_EQ(stream(audio, "codec_long_name"), info->text(g_fidAudioCodecDescription));
      EXPECT_EQ(std::atoi(stream(audio, "sample_rate").c_str()), info->integer(g_fidSamplingRate));
      EXPECT_EQ(std::atoi(stream(audio, "channels").c_str()), info->integer(g_fidAudioChannels));
      const std::string layout = stream(audio, "channel_layout");
      EXPECT_EQ(layout == "mono" ? "Mono" : layout == "stereo" ? "Stereo" : layout, info->text(g_fidChannelMode));
      expectBitRate(audio, g_fidBitRateAudio);
    }
    expectProbedTags(probe, info);
  }

  void expectProbedTags(const std::map<std::string, std::string>& probe, CRecordingAssetInformation* info) {
    const struct {
      const char* tag;
      const _GUID* field;
    } texts[] = {{"title", &g_fidTitle},
                 {"artist", &g_fidAuthor},
                 {"album", &g_fidAlbum},
                 {"album_artist", &g_fidAlbumArtist},
                 {"genre", &g_fidGenre},
                 {"composer", &g_fidComposer},
                 {"comment", &g_fidComment},
                 {"copyright", &g_fidCopyright},
                 {"encoder", &g_fidCreatingSoftware}};
    for (const auto& t : texts) EXPECT_EQ(tagOf(probe, t.tag), info->text(*t.field)) << t.tag;
    const std::string date = tagOf(probe, "date");
    EXPECT_EQ(date.substr(0, 4), info->text(g_fidPublishingYear));
    EXPECT_EQ(std::atoi(tagOf(probe, "track").c_str()), info->integer(g_fidTrackNumber));
    EXPECT_EQ(std::atoi(tagOf(probe, "disc").c_str()), info->integer(g_fidDiscNumber));
    const std::string created = tagOf(probe, "creation_time");
    EXPECT_EQ(!created.empty(), info->has(g_fidDocumentCreationDate));
    if (!created.empty()) {
      unsigned seconds = 0;
      EXPECT_EQ(kcomSuccess, info->getFieldDateValue(g_fidDocumentCreationDate, &seconds));
      EXPECT_EQ(std::atoll(shellOutput("date -u -d '" + created + "' +%s").c_str()), (long long)seconds) << created;
    }
  }

  // The thumbnail set beside ffmpeg's decode of the first key frame at or
  // after a tenth of the duration, at the thumbnail's size.
  void expectThumbnailOfFrame(const std::string& path, CRecordingAssetInformation* info) {
    CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail) << path;
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    EXPECT_EQ(24u, bits);
    const std::map<std::string, std::string> probe = probeMovie(path);
    const std::string video = firstStreamOf(probe, "video");
    const double start = std::atof(valueOf(probe, "format.start_time").c_str());
    const double streamStart = std::atof(valueOf(probe, "streams." + video + ".start_time").c_str());
    // A tenth in, or one second where the length is not known.
    const std::string duration = valueOf(probe, "format.duration");
    const double target = streamStart + (duration.empty() ? 1.0 : std::atof(duration.c_str()) / 10);
    double key = -1;
    for (double time : keyFrameTimes(path)) {
      if (time >= target - 1e-6) {
        key = time;
        break;
      }
    }
    ASSERT_GE(key, 0) << path << ": no key frame after " << target;
    const std::string reference = decodedFrame(path, key - start, width, height);
    const long differing = differingPixels(thumbnail, reference);
    ASSERT_GE(differing, 0) << path << ": the sizes differ (" << width << " x " << height << ")";
    EXPECT_LE(differing, long(width * height / 100)) << path << ": the frame at " << key << " s";
  }

  std::string filePath(const std::string& name) { return MovieFiles::get().path(name); }

 private:
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_kept;
};

TEST_F(MovieImportTest, EachContainerGivesWhatFFprobeReadsAndAFrameAsThumbnail) {
  for (const tMovieCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = filePath(c.file);
    CRecordingAssetInformation* info = record(path, c.format);
    ASSERT_TRUE(info);
    EXPECT_EQ(c.formatName, info->text(g_fidFileFormat));
    EXPECT_FALSE(info->text(g_fidFormatIdentifier).empty());
    EXPECT_EQ("", info->text(g_fidReadProblems));
    expectProbedValues(path, info);
    expectThumbnailOfFrame(path, info);
  }
}

TEST_F(MovieImportTest, ThePackagedMPEGFileIsReadInPlace) {
  CRecordingAssetInformation* info = record(kLogo, tMovieFormat::kMPEG);
  ASSERT_TRUE(info) << "xine-ui";
  EXPECT_EQ("MPEG Video", info->text(g_fidFileFormat));
  EXPECT_EQ("", info->text(g_fidReadProblems));
  expectProbedValues(kLogo, info);
  expectThumbnailOfFrame(kLogo, info);
}

TEST_F(MovieImportTest, TheThumbnailIsTurnedAsTheDisplayMatrixSays) {
  CRecordingAssetInformation* info = record(filePath("turned.mp4"), tMovieFormat::kMPEG4);
  ASSERT_TRUE(info);
  CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
  ASSERT_TRUE(thumbnail);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
  EXPECT_EQ(192u, width) << "upright, as a player shows it";
  EXPECT_EQ(256u, height);
  EXPECT_DOUBLE_EQ(320 / 72.0, info->real(g_fidWidth)) << "the size stored, as ffprobe gives it";
  expectThumbnailOfFrame(filePath("turned.mp4"), info);
}

TEST_F(MovieImportTest, ASoundOnlyMovieShowsItsCoverAndHasNoPictureFields) {
  CRecordingAssetInformation* info = record(filePath("sound.mkv"), tMovieFormat::kMatroska);
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->has(g_fidWidth));
  EXPECT_FALSE(info->has(g_fidVideoCodecName));
  EXPECT_EQ("vorbis", info->text(g_fidAudioCodecName));
  EXPECT_EQ("Harbour", info->text(g_fidTitle));
  CInterfacePtr<IPixmap> cover = info->pixmap(g_fidThumbnail);
  ASSERT_TRUE(cover) << "the attached picture";
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, cover->getInfo(&bits, &width, &height));
  EXPECT_EQ(160u, width);
  EXPECT_EQ(120u, height);
  const std::string png =
      shellOutput("ffmpeg -nostdin -v error -i '" + filePath("cover.png") + "' -f rawvideo -pix_fmt rgb24 -");
  EXPECT_EQ(0, differingPixels(cover, png));
}

// A movie inside another asset (an archive's entry, a remote file) comes
// as a data stream with no file behind it; it reads the same.
TEST_F(MovieImportTest, AMovieIsReadThroughItsAssetsStream) {
  std::ifstream file(filePath("clip.mkv"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  ASSERT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  CInterfacePtr<IAssetAccess> asset;
  *&asset = CTestStreamAsset::create(stream, nullptr);
  CRecordingAssetInformation* info = nullptr;
  ASSERT_EQ(std::vector<unsigned>{unsigned(tMovieFormat::kMatroska)}, readUnderEveryFormat(asset, &info));
  CRecordingAssetInformation* fromFile = record(filePath("clip.mkv"), tMovieFormat::kMatroska);
  ASSERT_TRUE(fromFile);
  for (const _GUID* field : {&g_fidDuration, &g_fidWidth, &g_fidFrameRate}) {
    EXPECT_EQ(fromFile->real(*field), info->real(*field));
  }
  EXPECT_EQ(fromFile->text(g_fidTitle), info->text(g_fidTitle));
  EXPECT_TRUE(info->pixmap(g_fidThumbnail));
}

TEST_F(MovieImportTest, ThePreviewIsTheThumbnailsFrameAtTheSizeAsked) {
  CTestFileAsset asset(filePath("clip.mp4"));
  CInterfacePtr<IPixmap> full;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, unsigned(tMovieFormat::kMPEG4), IID_IPixmap, 0, 0,
                                            reinterpret_cast<void**>(&full)));
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, full->getInfo(&bits, &width, &height));
  EXPECT_EQ(320u, width);
  EXPECT_EQ(240u, height);
  CInterfacePtr<IPixmap> small;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, unsigned(tMovieFormat::kMPEG4), IID_IPixmap, 100, 100,
                                            reinterpret_cast<void**>(&small)));
  ASSERT_EQ(kcomSuccess, small->getInfo(&bits, &width, &height));
  EXPECT_EQ(100u, width);
  EXPECT_EQ(75u, height);
  void* preview = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IDataStream, 0, 0, &preview));
  EXPECT_EQ(kcomFailure, filter->getPreview(&asset, unsigned(tMovieFormat::kAVI), IID_IPixmap, 0, 0, &preview));
}

// Cut short as an interrupted copy leaves a file (inside its data: a
// transport stream cut between two packets is a shorter whole one), or
// with a bit changed in every 101 bytes as a failing medium does (VP8 and
// Opus carry no checks of their own, so that damage to a WebM file shows
// only where it hits the container's structure): the format and what
// could be read, and a problem that says so, never a crash.
TEST_F(MovieImportTest, DamagedCopiesGetTheirFormatAndAReadProblem) {
  for (const tMovieCase& c : kCases) {
    std::ifstream file(filePath(c.file), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string flipped = whole;
    for (size_t at = 101; at < flipped.size(); at += 101) flipped[at] = char(flipped[at] ^ 0x10);
    const struct {
      const char* kind;
      std::string bytes;
    } copies[] = {{"cut", whole.substr(0, whole.size() * 55 / 100 - 101)}, {"flipped", flipped}};
    for (const auto& copy : copies) {
      // An elementary stream has no structure that tells where it ends.
      if (std::string(c.file) == "clip.m2v" && std::string(copy.kind) == "cut") continue;
      SCOPED_TRACE(std::string(copy.kind) + " " + c.file);
      CTestFileAsset asset(folder.writeFile(c.file, copy.bytes));
      CRecordingAssetInformation* info = nullptr;
      ASSERT_EQ(std::vector<unsigned>{unsigned(c.format)}, readUnderEveryFormat(&asset, &info));
      EXPECT_EQ(c.formatName, info->text(g_fidFileFormat));
      const std::string problems = info->text(g_fidReadProblems);
      EXPECT_EQ(0u, problems.rfind(std::string(c.formatName) + ": ", 0)) << "[" << problems << "]";
    }
  }
}

TEST_F(MovieImportTest, TheFilesOfOtherFiltersAreLeftToThem) {
  const std::string m4a = filePath("sound.m4a");
  std::ifstream file(m4a, std::ios::binary);
  const std::string sound((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string soundAsMP4 = sound;
  const std::string packets(188 * 4, '\0');
  std::string transport = packets;
  for (size_t at = 0; at < transport.size(); at += 188) transport[at] = 0x47;
  const struct {
    const char* name;
    std::string bytes;
  } others[] = {
      {"sound.m4a", sound},
      {"picture.heic", std::string("\0\0\0\x18"
                                   "ftypheic\0\0\0\0mif1heic",
                                   24) +
                           std::string(64, '\0')},
      {"raw.cr3", std::string("\0\0\0\x18"
                              "ftypcrx \0\0\0\x01"
                              "crx isom",
                              24) +
                      std::string(64, '\0')},
      {"sound.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(64, '\0')},
      {"movie.wmv",
       std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16) + std::string(64, '\0')},
      {"tune.mp3", std::string("ID3\x04\0\0\0\0\0\0\xFF\xFB\x90\x64", 14) + std::string(400, '\0')},
      {"picture.gif", "GIF89a" + transport.substr(6)},
      {"notes.txt", "Nothing here is a movie.\n"},
      {"empty.mp4", ""},
  };
  for (const auto& other : others) {
    CTestFileAsset asset(folder.writeFile(other.name, other.bytes));
    CRecordingAssetInformation* info = nullptr;
    EXPECT_TRUE(readUnderEveryFormat(&asset, &info).empty()) << other.name;
  }
}

// A shot of a video is the video store's to describe.
class CShotAsset final : public CAssetAccessStub {
 public:
  explicit CShotAsset(const std::string& path) : m_file(path) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IVideoAssetAccess) {
      *out = this;  // only asked for, never called
      return kcomSuccess;
    }
    return m_file.QueryInterface(iid, out);
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** stream) override { return m_file.getDataStream(mode, stream); }

 private:
  CTestFileAsset m_file;
};

TEST_F(MovieImportTest, AShotIsLeftToTheVideoStore) {
  CShotAsset shot(filePath("clip.mp4"));
  CRecordingAssetInformation* info = nullptr;
  EXPECT_TRUE(readUnderEveryFormat(&shot, &info).empty());
}

}  // namespace
