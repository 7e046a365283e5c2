// Video and sound files cataloged from a shell into a served catalog, as
// part of a mixed folder: the xine-ui logo read in place and movies and
// sounds ffmpeg cuts from it and from a freedesktop sound, each record set
// beside what ffprobe reads of the same file, each movie with a thumbnail
// of its picture's shape, and damaged copies reported with a W line and
// their Read problems while the rest of the folder goes on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MixedFolder.h"
#include "ServedInstance.h"
#include "ToolRunLines.h"

namespace {

constexpr char kLogo[] = "/usr/share/xine/skins/xine-ui_logo.mpg";                         // xine-ui
constexpr char kSound[] = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";  // sound-theme-freedesktop

// What ffprobe reads of the file `path`: `entry` as -show_entries names it
// ("format=duration", "stream=width", "format_tags=title"), of the first
// stream of `streams` ("v:0", "a:0") where it is a stream's.
std::string probed(const std::string& path, const std::string& entry, const std::string& streams = "") {
  return firstLineOf("ffprobe -v error " + (streams.empty() ? "" : "-select_streams " + streams + " ") +
                     "-show_entries " + entry + " -of default=nw=1:nk=1 '" + path + "'");
}

class ServedMedia : public ::testing::Test {
 protected:
  ServedInstance instance;
};

TEST_F(ServedMedia, EachGetsItsFormatFieldsThumbnailAndProblems) {
  ASSERT_TRUE(instance.serving());
  const CMixedFolder folder(instance);
  ASSERT_TRUE(folder.add("logo.mpg", kLogo)) << "xine-ui";
  const std::string inputs =
      std::string("-stream_loop 1 -i ") + kLogo + " -i " + kSound + " -t 2 -map 0:v -map 1:a -s 320x240 -g 10 ";
  const std::string tags =
      " -metadata title=Harbour -metadata artist='Anna Berg' -metadata album=Shore"
      " -metadata genre=Ambient -metadata date=2019 -metadata track=3/12 -fflags +bitexact ";
  const std::string ffmpeg = "ffmpeg -nostdin -loglevel error -y ";
  ASSERT_TRUE(folder.run(ffmpeg + inputs + "-c:v libx264 -preset ultrafast -c:a aac" + tags + "clip.mp4 && " + ffmpeg +
                         inputs + "-c:v mpeg4 -c:a aac" + tags + "clip.mov && " + ffmpeg + inputs +
                         "-c:v libx264 -preset ultrafast -c:a libvorbis" + tags + "clip.mkv && " + ffmpeg + inputs +
                         "-c:v libvpx -deadline good -cpu-used 5 -threads 1 -c:a libopus" + tags + "clip.webm && " +
                         ffmpeg + inputs + "-c:v mpeg4 -c:a libmp3lame" + tags + "clip.avi && " + ffmpeg + inputs +
                         "-c:v flv -c:a libmp3lame -ar 44100" + tags + "clip.flv && " + ffmpeg + inputs +
                         "-c:v mpeg2video -c:a mp2" + tags + "clip.ts && " + ffmpeg + "-i " + kSound +
                         " -c:a libmp3lame -q:a 4" + tags + "song.mp3 && " + ffmpeg + "-i " + kSound + " -c:a wmav2" +
                         tags + "song.wma && " + ffmpeg + inputs + "-c:v wmv2 -c:a wmav2" + tags +
                         "clip.wmv && head -c 60000 clip.mp4 > cut.mp4 && head -c 40000 song.mp3 > cut.mp3"))
      << "ffmpeg";
  const tToolRun run = folder.catalog();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::map<std::string, tRecordFields> records =
      folder.records({"File format", "Duration", "Frame rate", "Video codec name", "Audio codec name", "Sampling rate",
                      "Audio channels", "Pixel x", "Pixel y", "Title", "Author", "Album", "Genre", "Publishing year",
                      "Track number", "Read problems"});

  const struct {
    const char* name;
    const char* format;
  } files[] = {
      {"logo.mpg", "MPEG Video"},
      {"clip.mp4", "MPEG-4 Video"},
      {"clip.mov", "QuickTime Movie"},
      {"clip.mkv", "Matroska Video"},
      {"clip.webm", "WebM Video"},
      {"clip.avi", "AVI Video"},
      {"clip.flv", "Flash Video"},
      {"clip.ts", "MPEG Transport Stream"},
      {"song.mp3", "MP3 Audio File"},
      {"song.wma", "Windows Media Audio File"},
      {"clip.wmv", "Windows Media Video File"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(records.count(f.name));
    const tRecordFields& record = records.at(f.name);
    const std::string path = folder.path() + "/" + f.name;
    EXPECT_EQ(f.format, record.at("File format"));
    EXPECT_EQ("", record.at("Read problems"));
    EXPECT_NEAR(std::atof(probed(path, "format=duration").c_str()), std::atof(record.at("Duration").c_str()), 0.05);
    const std::string video = probed(path, "stream=codec_name", "v:0");
    if (!video.empty() && std::string(f.format).rfind("Windows", 0) != 0) {
      EXPECT_EQ(video, record.at("Video codec name"));
      EXPECT_EQ(probed(path, "stream=width", "v:0"), record.at("Pixel x"));
      EXPECT_EQ(probed(path, "stream=height", "v:0"), record.at("Pixel y"));
    }
    const std::string audio = probed(path, "stream=codec_name", "a:0");
    if (!audio.empty()) {
      EXPECT_EQ(probed(path, "stream=sample_rate", "a:0"), record.at("Sampling rate"));
      EXPECT_EQ(probed(path, "stream=channels", "a:0"), record.at("Audio channels"));
    }
    if (!audio.empty() && std::string(f.format).rfind("Windows", 0) != 0) {
      EXPECT_EQ(audio, record.at("Audio codec name"));
    }
    // The tags where the container keeps them.
    const std::string title = probed(path, "format_tags=title");
    EXPECT_EQ(title, record.at("Title"));
    if (!title.empty() && std::string(f.format).rfind("Windows", 0) != 0) {
      EXPECT_EQ(probed(path, "format_tags=artist"), record.at("Author"));
      EXPECT_EQ(probed(path, "format_tags=album"), record.at("Album"));
      EXPECT_EQ(probed(path, "format_tags=genre"), record.at("Genre"));
    }
  }
  EXPECT_EQ("Anna Berg", records.at("song.mp3").at("Author"));
  EXPECT_EQ("2019", records.at("song.mp3").at("Publishing year"));
  EXPECT_EQ("3", records.at("song.mp3").at("Track number"));
  EXPECT_EQ("3", records.at("clip.mp4").at("Track number"));

  // The thumbnails of the movies are frames of their picture's shape.
  const std::string thumbnails = instance.root() + "/thumbnails";
  const tToolRun written = instance.runProgram(
      "VelmoraSearch", {"-server", instance.address(), "-user", ServedInstance::kAdministrator, "-catname",
                        ServedInstance::kCatalog, "-thumbnails", thumbnails, "\"File format\" == \"MPEG-4 Video\""});
  ASSERT_EQ(0, written.status) << written.err;
  int frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(thumbnails)) {
    const std::string picture = entry.path().string();
    EXPECT_EQ("256", probed(picture, "stream=width")) << picture;
    EXPECT_EQ("192", probed(picture, "stream=height")) << picture;
    ++frames;
  }
  EXPECT_EQ(1, frames) << "clip.mp4's: cut.mp4 lost the index ffmpeg writes at the end, and with it its pictures";

  // Cut short: a W line naming the file and what is wrong, and the record.
  const std::map<std::string, std::string> warnings = warningsOf(run);
  const struct {
    const char* name;
    const char* format;
    const char* problem;
  } damaged[] = {
      {"cut.mp4", "MPEG-4 Video", "MPEG-4 Video: the file is cut short at byte 60,000"},
      {"cut.mp3", "MP3 Audio File", "MP3: the file is cut short"},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(records.count(d.name));
    EXPECT_EQ(d.format, records.at(d.name).at("File format"));
    EXPECT_EQ(0u, records.at(d.name).at("Read problems").rfind(d.problem, 0)) << records.at(d.name).at("Read problems");
    ASSERT_TRUE(warnings.count(d.name)) << run.out;
    EXPECT_EQ(0u, warnings.at(d.name).rfind(d.problem, 0)) << warnings.at(d.name);
  }
  EXPECT_EQ(2u, warnings.size()) << run.out;
}

}  // namespace
