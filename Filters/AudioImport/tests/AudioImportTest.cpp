// The sound filter plug-in created through the component registry by
// class ID, over files that ffmpeg writes, each record set beside what
// ffprobe reads of the same file; the sounds of sound-theme-freedesktop
// read in place; damaged copies reported; and the files of other filters
// left to them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AudioImport.h"
#include "AudioKinds.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"

namespace {

constexpr char kSounds[] = "/usr/share/sounds/freedesktop/stereo";  // sound-theme-freedesktop

constexpr char kTags[] =
    " -metadata title=Tide -metadata artist='Anna Berg' -metadata album=Shore -metadata album_artist=Various"
    " -metadata genre=Ambient -metadata date=2019-06-01 -metadata track=3/12 -metadata disc=2/2"
    " -metadata composer=Mira -metadata comment=Calm -fflags +bitexact ";

// What ffprobe reads of a file: the values of its format and first
// stream, and the tags of both, by their names in lower case.
struct tProbe {
  std::map<std::string, std::string> values, tags;

  double number(const std::string& key) const {
    const auto found = values.find(key);
    return found == values.end() ? 0 : std::atof(found->second.c_str());
  }
  std::string tag(const std::string& key) const {
    const auto found = tags.find(key);
    return found == tags.end() ? std::string() : found->second;
  }
};

tProbe probe(const std::string& path) {
  tProbe result;
  const std::string command =
      "ffprobe -v error -select_streams a:0 -show_entries "
      "format=duration:format_tags:stream=codec_name,sample_rate,channels,bits_per_sample,bits_per_raw_sample:"
      "stream_tags -of default=nw=1 '" +
      path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    std::string key = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    if (key.rfind("TAG:", 0) == 0) {
      key = key.substr(4);
      for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
      result.tags.emplace(key, value);
    } else {
      result.values.emplace(key, value);
    }
  }
  pclose(pipe);
  return result;
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct tSoundCase {
  const char* file;
  const char* encoding;  // ffmpeg's options between the input and the file
  tAudioFormat format;
  const char* formatName;
  const char* mimeType;
};

const tSoundCase kCases[] = {
    {"tone.wav", "-c:a pcm_s16le", tAudioFormat::kWAVE, "WAVE Audio", "audio/wav"},
    {"float.wav", "-c:a pcm_f32le -ac 1", tAudioFormat::kWAVE, "WAVE Audio", "audio/wav"},
    {"tone.aiff", "-c:a pcm_s24be -write_id3v2 1", tAudioFormat::kAIFF, "AIFF Audio", "audio/aiff"},
    {"tone.au", "-c:a pcm_s16be", tAudioFormat::kSunAudio, "Sun Audio", "audio/basic"},
    {"law.au", "-c:a pcm_mulaw -ar 8000 -ac 1", tAudioFormat::kSunAudio, "Sun Audio", "audio/basic"},
    {"tone.flac", "-c:a flac", tAudioFormat::kFLAC, "FLAC Audio", "audio/flac"},
    {"flac.oga", "-c:a flac -f ogg", tAudioFormat::kFLAC, "FLAC Audio", "audio/flac"},
    {"tone.ogg", "-c:a libvorbis", tAudioFormat::kOggVorbis, "Ogg Vorbis Audio", "audio/ogg"},
    {"tone.opus", "-c:a libopus", tAudioFormat::kOpus, "Opus Audio", "audio/opus"},
    {"tone.m4a", "-c:a aac", tAudioFormat::kMPEG4, "MPEG-4 Audio", "audio/mp4"},
    {"lossless.m4a", "-c:a alac", tAudioFormat::kMPEG4, "MPEG-4 Audio", "audio/mp4"},
    {"tone.aac", "-c:a aac -f adts", tAudioFormat::kAAC, "AAC Audio", "audio/aac"},
    {"tagged.aac", "-c:a aac -f adts -write_id3v2 1", tAudioFormat::kAAC, "AAC Audio", "audio/aac"},
};

class AudioImportTest : public FilterPlugInTest {
 protected:
  AudioImportTest() : FilterPlugInTest(AUDIO_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, CLSID_AudioImport) {}

  // A new information taking the filter's fields and the read problems.
  CRecordingAssetInformation* freshWithProblems() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    m_owned.emplace_back(new CRecordingAssetInformation(fields));
    return m_owned.back().get();
  }

  tResultCode readAs(const std::string& path, tAudioFormat format, CRecordingAssetInformation* info) {
    CTestFileAsset asset(path);
    return filter->readAssetInformation(&asset, unsigned(format), info);
  }

  // The formats of the filter that take the file.
  std::vector<unsigned> formatsTaking(const std::string& path) {
    std::vector<unsigned> taking;
    for (unsigned format = 0; format < unsigned(tAudioFormat::kCount); ++format) {
      if (readAs(path, tAudioFormat(format), fresh()) == kcomSuccess) taking.push_back(format);
    }
    return taking;
  }

  // Checks the record of `path` against what ffprobe reads of it.
  void expectAsProbed(const std::string& path, CRecordingAssetInformation* info) {
    const tProbe probed = probe(path);
    ASSERT_FALSE(probed.values.empty()) << path;
    // MPEG-4 counts the encoder's delay of AAC in the track's length, as
    // the tag library reads it, and ffprobe takes it off: one frame.
    const bool aac = probed.values.count("codec_name") && probed.values.at("codec_name") == "aac";
    EXPECT_NEAR(probed.number("duration"), info->real(g_fidDuration), aac ? 0.03 : 0.01);
    EXPECT_EQ(int(probed.number("sample_rate")), info->integer(g_fidSamplingRate));
    EXPECT_EQ(int(probed.number("channels")), info->integer(g_fidAudioChannels));
    EXPECT_EQ(probed.values.at("codec_name"), info->text(g_fidAudioCodecName));
    // The lossless codecs give their sample size as the raw one.
    const int bits = std::max(int(probed.number("bits_per_raw_sample")), int(probed.number("bits_per_sample")));
    if (bits > 0 && probed.values.at("codec_name") != "pcm_mulaw") {
      EXPECT_EQ(bits, info->integer(g_fidAudioSampleSize));
    } else if (bits == 0) {
      EXPECT_FALSE(info->has(g_fidAudioSampleSize)) << "a lossy codec has no sample size";
    }
    const struct {
      const char* key;
      const _GUID* field;
    } texts[] = {
        {"title", &g_fidTitle},
        {"artist", &g_fidAuthor},
        {"album", &g_fidAlbum},
        {"genre", &g_fidGenre},
        {"album_artist", &g_fidAlbumArtist},
        {"composer", &g_fidComposer},
        {"comment", &g_fidComment},
    };
    for (const auto& text : texts) {
      if (!probed.tag(text.key).empty()) {
        EXPECT_EQ(probed.tag(text.key), info->text(*text.field)) << text.key;
      }
    }
    if (!probed.tag("date").empty()) {
      EXPECT_EQ(probed.tag("date").substr(0, 4), info->text(g_fidPublishingYear));
    }
    const struct {
      const char* key;
      const _GUID* field;
    } numbers[] = {{"track", &g_fidTrackNumber}, {"disc", &g_fidDiscNumber}};
    for (const auto& number : numbers) {
      if (!probed.tag(number.key).empty()) {
        EXPECT_EQ(std::atoi(probed.tag(number.key).c_str()), info->integer(*number.field)) << number.key;
      }
    }
  }

 private:
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_owned;
};

TEST_F(AudioImportTest, EncodedFilesGiveWhatFfprobeReadsOfThem) {
  for (const tSoundCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.path(c.file);
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=440:duration=1.5:sample_rate=44100 -ac 2 " +
                       std::string(c.encoding) + kTags + path));
    EXPECT_EQ(std::vector<unsigned>{unsigned(c.format)}, formatsTaking(path)) << "one format takes the file";
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, readAs(path, c.format, info));
    EXPECT_EQ(c.formatName, info->text(g_fidFileFormat));
    EXPECT_EQ(c.mimeType, info->text(g_fidFormatIdentifier));
    EXPECT_EQ("", info->text(g_fidReadProblems));
    EXPECT_TRUE(info->pixmap(g_fidThumbnail)) << "the icon of the type without cover art";
    expectAsProbed(path, info);
  }
}

TEST_F(AudioImportTest, TheFreedesktopSoundsReadInPlace) {
  unsigned read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSounds)) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, readAs(path, tAudioFormat::kOggVorbis, info));
    EXPECT_EQ("Ogg Vorbis Audio", info->text(g_fidFileFormat));
    EXPECT_EQ("", info->text(g_fidReadProblems));
    expectAsProbed(path, info);
    ++read;
  }
  EXPECT_GT(read, 20u);
}

TEST_F(AudioImportTest, CoverArtIsTheThumbnail) {
  const struct {
    const char* file;
    const char* cover;     // the picture's size and codec
    const char* encoding;  // ffmpeg's options of the sound
    tAudioFormat format;
    unsigned width, height;
  } cases[] = {
      {"jpeg.flac", "64x48:d=0.1 -c:v mjpeg", "-c:a flac", tAudioFormat::kFLAC, 64, 48},
      {"png.m4a", "64x48:d=0.1 -c:v png", "-c:a aac", tAudioFormat::kMPEG4, 64, 48},
      {"jpeg.m4a", "64x48:d=0.1 -c:v mjpeg", "-c:a alac", tAudioFormat::kMPEG4, 64, 48},
      {"png.aiff", "64x48:d=0.1 -c:v png", "-c:a pcm_s16be -write_id3v2 1", tAudioFormat::kAIFF, 64, 48},
      // Decoded at the smallest scale that still reaches the thumbnail's
      // size.
      {"large.flac", "2048x1024:d=0.1 -c:v mjpeg", "-c:a flac", tAudioFormat::kFLAC, 256, 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.path(c.file);
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=0.5 -f lavfi -i color=c=0xE02010:s=" + std::string(c.cover) +
                       " -frames:v 1 -map 0:a -map 1:v -disposition:v attached_pic " + c.encoding + " " + path));
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readAs(path, c.format, info));
    CInterfacePtr<IPixmap> picture = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(picture);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, picture->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
  }
}

// A damaged file of a kind the filter reads gets its format, what could be
// read, and a problem that names the format, never a crash.
TEST_F(AudioImportTest, DamagedFilesGetTheirFormatAndAReadProblem) {
  for (const tSoundCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.path(c.file);
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=1:sample_rate=44100 " + std::string(c.encoding) + " " + path));
    const std::string whole = bytesOf(path);
    const std::string half = folder.writeFile(std::string("half-") + c.file, whole.substr(0, whole.size() / 2));
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, readAs(half, c.format, info));
    EXPECT_EQ(c.formatName, info->text(g_fidFileFormat));
    const std::string problems = info->text(g_fidReadProblems);
    if (c.format == tAudioFormat::kFLAC && std::string(c.file) == "tone.flac") {
      // A FLAC stream has no length of its own to be checked against.
      EXPECT_EQ("", problems);
    } else {
      EXPECT_EQ(0u, problems.rfind(std::string(c.formatName) + ": the file is cut short at byte ", 0)) << problems;
    }
    const bool uncompressed = std::string(c.encoding).find("pcm_") != std::string::npos;
    if (uncompressed) {
      EXPECT_NEAR(0.5, info->real(g_fidDuration), 0.01) << "the sound the file holds";
    }
  }
}

TEST_F(AudioImportTest, BrokenHeadersGetAProblemAndNoValues) {
  const std::string riffJunk = std::string("RIFF\x24\0\0\0WAVE", 12) + std::string(32, 'x');
  const std::string hugeData = std::string(
                                   "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0"
                                   "data\xF0\xFF\xFF\x7F",
                                   44) +
                               std::string(16000, '\0');
  const std::string sunOffset = std::string(".snd\0\0\0\x04\0\0\0\x10\0\0\0\x03\0\0\x1F\x40\0\0\0\x01", 24);
  // Two ADTS frames of 16 bytes (44.1 kHz, stereo, one block each), then
  // bytes that are no frame.
  const std::string adtsFrame = std::string("\xFF\xF1\x50\x80\x02\x1F\xFC", 7) + std::string(9, '\x21');
  const std::string adts = adtsFrame + adtsFrame + std::string(16, 'x');
  const std::string boxes = std::string(
      "\0\0\0\x14"
      "ftypM4A \0\0\0\0M4A \0\0\0\x04"
      "free",
      28);
  const struct {
    const char* what;
    const char* name;
    std::string bytes;
    tAudioFormat format;
    const char* problem;
    double duration;
  } cases[] = {
      {"chunks of junk", "junk.wav", riffJunk, tAudioFormat::kWAVE,
       "WAVE Audio: the file is cut short at byte 12; what it holds runs on to byte 2,021,161,100.", 0},
      {"a data size of 2 GiB", "huge.wav", hugeData, tAudioFormat::kWAVE,
       "WAVE Audio: the file is cut short at byte 36; what it holds runs on to byte 2,147,483,676.", 1.0},
      {"a data offset inside the header", "offset.au", sunOffset, tAudioFormat::kSunAudio,
       "Sun Audio: the file is damaged at byte 4.", 0},
      {"a box smaller than its header", "box.m4a", boxes, tAudioFormat::kMPEG4,
       "MPEG-4 Audio: the file is damaged at byte 20.", 0},
      {"ADTS frames, then no frame", "junk.aac", adts, tAudioFormat::kAAC, "AAC Audio: the file is damaged at byte 32.",
       2 * 1024 / 44100.0},
      {"an ADTS frame cut short", "cut.aac", adtsFrame + adtsFrame.substr(0, 10), tAudioFormat::kAAC,
       "AAC Audio: the file is cut short at byte 16; what it holds runs on to byte 32.", 1024 / 44100.0},
      {"a WAVE header alone", "header.wav", std::string("RIFF\x04\0\0\0WAVE", 12), tAudioFormat::kWAVE,
       "WAVE Audio: its header cannot be read.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, readAs(folder.writeFile(c.name, c.bytes), c.format, info));
    EXPECT_EQ(c.problem, info->text(g_fidReadProblems));
    EXPECT_NEAR(c.duration, info->real(g_fidDuration), 0.001);
  }
}

// The files of other filters and of no filter: MPEG audio (the MP3
// filter's), MPEG-4 files of a movie's brand (the movie filter's), AVI
// (RIFF but no WAVE), an Ogg stream of video, and bytes of no format, one
// of them beginning as ADTS sound does.
TEST_F(AudioImportTest, OtherFilesAreLeftToTheirFilters) {
  const struct {
    const char* file;
    const char* encoding;
  } made[] = {
      {"tone.mp3", "-f lavfi -i sine=duration=0.3 -c:a libmp3lame"},
      {"sound.mp4", "-f lavfi -i sine=duration=0.3 -c:a aac"},
      {"clip.avi", "-f lavfi -i testsrc=s=32x24:d=0.2 -c:v mpeg4"},
      {"clip.ogv", "-f lavfi -i testsrc=s=32x24:d=0.2 -c:v libtheora"},
  };
  for (const auto& m : made) {
    SCOPED_TRACE(m.file);
    const std::string path = folder.path(m.file);
    ASSERT_TRUE(ffmpeg(std::string(m.encoding) + " " + path));
    EXPECT_EQ(std::vector<unsigned>{}, formatsTaking(path));
  }
  for (const std::string& bytes :
       {std::string(), std::string("RIFF"), std::string(600, '\0'), std::string("OggS") + std::string(60, '\0'),
        // One ADTS frame header, and no second where its frame ends.
        std::string("\xFF\xF1\x50\x80\x02\x1F\xFC", 7) + std::string(600, '\0')}) {
    EXPECT_EQ(std::vector<unsigned>{}, formatsTaking(folder.writeFile("none.wav", bytes)));
  }
}

// The name decides for an MPEG-4 file of no sound brand, as the movie
// filter leaves such a file named as sound to this one; FLAC behind an ID3
// tag is FLAC.
TEST_F(AudioImportTest, NamesAndTagsThatDecideTheKind) {
  const std::string mp4 = folder.path("sound.mp4");
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=0.3 -c:a aac " + mp4));
  const std::string renamed = folder.writeFile("sound.m4a", bytesOf(mp4));
  EXPECT_EQ(std::vector<unsigned>{unsigned(tAudioFormat::kMPEG4)}, formatsTaking(renamed));

  const std::string flac = folder.path("plain.flac");
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=0.5 -metadata title=Behind " + flac));
  const std::string tagged =
      folder.writeFile("tagged.flac", std::string("ID3\x03\0\0\0\0\0\x05", 10) + std::string(5, '\0') + bytesOf(flac));
  EXPECT_EQ(std::vector<unsigned>{unsigned(tAudioFormat::kFLAC)}, formatsTaking(tagged));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readAs(tagged, tAudioFormat::kFLAC, info));
  EXPECT_EQ("Behind", info->text(g_fidTitle));
  EXPECT_NEAR(0.5, info->real(g_fidDuration), 0.01);
}

}  // namespace
