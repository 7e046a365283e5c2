// Today's photos and sound cataloged from a shell into a served catalog, as
// part of a mixed folder: WebP, HEIC, AVIF and JPEG XL pictures made from a
// tagged photo, sound files of every kind the sound filter reads and a
// sound of sound-theme-freedesktop; each gets its format and what
// exiftool and ffprobe read of it, the pictures are found by camera model
// and date taken and the sounds by artist and duration, a contact sheet
// shows their thumbnails, and a sound file cut short gets a W line and its
// Read problems while the rest of the folder goes on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MixedFolder.h"
#include "ProgramRuns.h"
#include "ServedInstance.h"
#include "ServedSheet.h"

namespace {

constexpr char kBell[] = "/usr/share/sounds/freedesktop/stereo/bell.oga";  // sound-theme-freedesktop

class ServedModernMedia : public ::testing::Test {
 protected:
  tToolRun search(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                         "-catname", ServedInstance::kCatalog});
    return instance.runProgram("VelmoraSearch", arguments);
  }
  // How many records `query` finds; -1 when the search fails.
  int count(const std::string& query) const {
    const tToolRun found = search({query});
    EXPECT_EQ(0, found.status) << query << ": " << found.err;
    return found.status == 0 ? std::atoi(found.out.c_str()) : -1;
  }

  ServedInstance instance;
};

TEST_F(ServedModernMedia, PicturesAndSoundsAreFoundByTheirMetadata) {
  ASSERT_TRUE(instance.serving());
  const CMixedFolder folder(instance);
  // One photo, tagged as a camera tags it, in each picture format.
  ASSERT_TRUE(folder.run(
      "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=s=320x240 -frames:v 1 -q:v 3 photo.jpg && "
      "exiftool -q -overwrite_original -Make=Velmo '-Model=Field 7' '-DateTimeOriginal=2022:06:15 10:20:30' photo.jpg"
      " && cwebp -quiet -q 70 -metadata exif photo.jpg -o photo.webp && heif-enc -q 50 photo.jpg -o photo.heic"
      " >/dev/null && heif-enc -A -q 50 photo.jpg -o photo.avif >/dev/null && cjxl photo.jpg photo.jxl"
      " >/dev/null 2>&1 && rm photo.jpg"));
  // Sound of each kind, tagged with an artist (Sun audio and one raw AAC
  // untagged; the other AAC behind an ID3 tag, which is no MP3), and one
  // cut short.
  const std::string tags = " -metadata title=Tide -metadata 'artist=Anna Berg' -metadata album=Shore ";
  const std::string tone = "ffmpeg -nostdin -loglevel error -f lavfi -i sine=duration=2:sample_rate=44100 -ac 2";
  ASSERT_TRUE(folder.run(tone + tags + "tone.wav && " + tone + tags + "-write_id3v2 1 tone.aiff && " + tone + tags +
                         "tone.flac && " + tone + tags + "-c:a libvorbis tone.ogg && " + tone + tags +
                         "-c:a libopus tone.opus && " + tone + tags + "-c:a aac tone.m4a && " + tone + " tone.au && " +
                         tone + " -c:a aac tone.aac && " + tone + tags +
                         "-c:a aac -write_id3v2 1 tagged.aac && head -c 100000 tone.wav > cut.wav"));
  ASSERT_TRUE(folder.add("bell.oga", kBell)) << kBell << " (sound-theme-freedesktop)";

  const tToolRun run = folder.catalog();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::map<std::string, tRecordFields> records =
      folder.records({"File format", "Camera model", "Date taken", "Author", "Album", "Duration", "Sampling rate",
                      "Audio channels", "Audio codec name", "Audio sample size", "Bits per channel", "Read problems"});

  const struct {
    const char* path;
    const char* format;
  } pictures[] = {
      {"photo.webp", "WebP Image"},
      {"photo.heic", "HEIC Image"},
      {"photo.avif", "AVIF Image"},
      {"photo.jxl", "JPEG XL Image"},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.path);
    ASSERT_TRUE(records.count(p.path)) << run.out;
    const tRecordFields& record = records.at(p.path);
    EXPECT_EQ(p.format, record.at("File format"));
    const std::string file = "'" + folder.path() + "/" + p.path + "'";
    EXPECT_EQ("Field 7", record.at("Camera model"));
    // exiftool reads the EXIF of all but JPEG XL's Brotli-compressed box.
    const std::string model = firstLineOf("exiftool -s3 -Model " + file);
    if (!model.empty()) {
      EXPECT_EQ(model, record.at("Camera model"));
    }
    EXPECT_NE(std::string::npos, record.at("Date taken").find("2022")) << record.at("Date taken");
    EXPECT_EQ("8", record.at("Bits per channel"));
    EXPECT_EQ("", record.at("Read problems"));
  }
  EXPECT_EQ(4, count("\"Camera model\" == \"Field 7\""));
  EXPECT_EQ(4, count("\"Date taken\" == \"2022-06-15T10:20:30\""));

  const struct {
    const char* path;
    const char* format;
    bool tagged;
    const char* sampleSize;  // none for the lossy codecs
  } sounds[] = {
      {"tone.wav", "WAVE Audio", true, "16"},  {"tone.aiff", "AIFF Audio", true, "16"},
      {"tone.flac", "FLAC Audio", true, "16"}, {"tone.ogg", "Ogg Vorbis Audio", true, ""},
      {"tone.opus", "Opus Audio", true, ""},   {"tone.m4a", "MPEG-4 Audio", true, ""},
      {"tone.au", "Sun Audio", false, "16"},   {"bell.oga", "Ogg Vorbis Audio", false, ""},
      {"tone.aac", "AAC Audio", false, ""},    {"tagged.aac", "AAC Audio", true, ""},
  };
  for (const auto& s : sounds) {
    SCOPED_TRACE(s.path);
    ASSERT_TRUE(records.count(s.path)) << run.out;
    const tRecordFields& record = records.at(s.path);
    EXPECT_EQ(s.format, record.at("File format"));
    const std::string file = "'" + folder.path() + "/" + s.path + "'";
    const std::string probe = "ffprobe -v error -select_streams a:0 -of default=nw=1:nk=1 -show_entries ";
    EXPECT_NEAR(std::atof(firstLineOf(probe + "format=duration " + file).c_str()),
                std::atof(record.at("Duration").c_str()), 0.03);
    EXPECT_EQ(firstLineOf(probe + "stream=sample_rate " + file), record.at("Sampling rate"));
    EXPECT_EQ(firstLineOf(probe + "stream=channels " + file), record.at("Audio channels"));
    EXPECT_EQ(firstLineOf(probe + "stream=codec_name " + file), record.at("Audio codec name"));
    EXPECT_EQ(s.tagged ? "Anna Berg" : "", record.at("Author"));
    EXPECT_EQ(s.sampleSize, record.at("Audio sample size"));
    EXPECT_EQ("", record.at("Read problems"));
  }
  EXPECT_EQ(8, count("Author == \"Anna Berg\"")) << "the tagged tones and the cut copy, whose tags come first";
  EXPECT_EQ(9, count("Duration >= 1.9")) << "the tones, not the bell nor the cut file";

  // Cut inside its data: the format, the duration the file holds, a W line.
  ASSERT_TRUE(records.count("cut.wav"));
  EXPECT_EQ("WAVE Audio", records.at("cut.wav").at("File format"));
  EXPECT_NE("", records.at("cut.wav").at("Read problems"));
  EXPECT_NE(std::string::npos, warningsOf(run)["cut.wav"].find("WAVE Audio: the file is cut short at byte")) << run.out;

  // The contact sheet: a thumbnail of each, the pictures' of more than one
  // colour.
  const std::string thumbnails = instance.root() + "/thumbnails", sheet = instance.root() + "/sheet.html";
  const tToolRun written = search({"-thumbnails", thumbnails, "-sheet", sheet, "\"Asset data size\" >= 0"});
  ASSERT_EQ(0, written.status) << written.err;
  std::map<std::string, bool> shown;
  for (const tSheetPicture& picture : sheetPictures(sheet, instance.root())) shown[picture.name] = picture.varies;
  for (const auto& p : pictures) EXPECT_TRUE(shown.count(p.path) && shown.at(p.path)) << p.path;
  for (const auto& s : sounds) EXPECT_TRUE(shown.count(s.path)) << s.path;
}

}  // namespace
