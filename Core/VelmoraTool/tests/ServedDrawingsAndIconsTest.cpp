// Windows metafiles and files without a picture of their own cataloged
// from a shell into a served catalog, as part of a mixed folder: an
// enhanced metafile and a gzip-compressed plain one get thumbnails drawn
// from their records, an MP3 file without an attached picture and a file
// of no known type get the desktop's icons of their types, and the contact
// sheet that VelmoraSearch writes shows a picture for each, loaded in
// headless Chromium. A metafile whose records lie about their size keeps
// its format and size, gets a W line and its Read problems, and no
// drawing: the generic filter's icon of its type stands in.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MetafileTestSupport.h"
#include "MixedFolder.h"
#include "ServedInstance.h"
#include "ServedSheet.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

class ServedDrawingsAndIcons : public ::testing::Test {
 protected:
  ServedInstance instance;
};

TEST_F(ServedDrawingsAndIcons, EveryFileOfTheFolderHasAPictureOnTheSheet) {
  ASSERT_TRUE(instance.serving());
  // The installation leaves out the configurable filter, which catalogs
  // files of no known type: this folder has one.
  std::error_code copied;
  fs::copy_file(std::string(VELMORA_TOOL_APP_DIR) + "/lib/Filters/ConfigurableImport.so",
                instance.root() + "/lib/Filters/ConfigurableImport.so", fs::copy_options::overwrite_existing, copied);
  ASSERT_FALSE(copied) << copied.message();

  const CMixedFolder folder(instance);
  ASSERT_TRUE(folder.write("shapes.emf", handWrittenEnhancedMetafile()));
  ASSERT_TRUE(folder.write("shapes.wmf", handWrittenPlainMetafile()));
  ASSERT_TRUE(folder.run("gzip shapes.wmf && mv shapes.wmf.gz shapes.wmz"));
  ASSERT_TRUE(
      folder.run("ffmpeg -loglevel error -f lavfi -i sine=duration=0.5 -c:a libmp3lame -metadata title=Tone "
                 "tone.mp3"))
      << "ffmpeg with libmp3lame";
  std::string unknown;
  for (unsigned i = 0; i < 4096; ++i) unknown += char(i * 7 % 251);
  ASSERT_TRUE(folder.write("readings.q7z", unknown));
  // The first record says it is 1,000 bytes long; the file ends before.
  std::string lying = handWrittenEnhancedMetafile();
  lying.replace(88 + 4, 4, std::string("\xE8\x03\0\0", 4));
  ASSERT_TRUE(folder.write("lying.emf", lying));

  const tToolRun run = folder.catalog();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::map<std::string, tRecordFields> records = folder.records({"File format", "Width", "Read problems"});
  // The gzip store opens the .wmz as the gzip file it is, and its member
  // is the metafile.
  const struct {
    const char *path, *format;
  } kinds[] = {
      {"shapes.emf", "Enhanced Metafile"}, {"shapes.wmz", "gzip File"}, {"shapes.wmz/shapes.wmf", "Windows Metafile"},
      {"tone.mp3", "MP3 Audio File"},      {"readings.q7z", ""},        {"lying.emf", "Enhanced Metafile"},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.path);
    ASSERT_TRUE(records.count(kind.path)) << run.out;
    EXPECT_EQ(kind.format, records.at(kind.path).at("File format"));
  }
  EXPECT_EQ("", records.at("shapes.emf").at("Read problems"));
  EXPECT_EQ("", records.at("shapes.wmz/shapes.wmf").at("Read problems"));
  // The lying metafile keeps its size fields and says why it has no
  // thumbnail.
  EXPECT_EQ(records.at("shapes.emf").at("Width"), records.at("lying.emf").at("Width"));
  EXPECT_NE("", records.at("lying.emf").at("Read problems"));
  EXPECT_NE(std::string::npos, warningsOf(run)["lying.emf"].find("a size that its bytes do not hold")) << run.out;

  const std::string sheet = sheetOf(instance);
  const tToolRun written = writeSheet(instance, "\"Asset data size\" >= 1");
  ASSERT_EQ(0, written.status) << written.err;
  // The drawings at their aspect within the thumbnail size; the icons of
  // the types square, among them the generic filter's of the metafile
  // that was not drawn.
  const std::map<std::string, std::pair<unsigned, unsigned>> sizes = {
      {"shapes.emf", {256, 128}}, {"shapes.wmz", {256, 124}},   {"shapes.wmf", {256, 124}},
      {"tone.mp3", {128, 128}},   {"readings.q7z", {128, 128}}, {"lying.emf", {128, 128}},
  };
  std::vector<std::string> named;
  for (const tSheetPicture& picture : sheetPictures(sheet, instance.root())) {
    SCOPED_TRACE(picture.name);
    EXPECT_TRUE(picture.varies) << "the picture is not blank";
    const tDecodedImage image = decodedImage(picture.file);
    ASSERT_TRUE(sizes.count(picture.name));
    EXPECT_EQ(sizes.at(picture.name), std::make_pair(image.width, image.height));
    named.push_back(picture.name);
  }
  EXPECT_EQ(sizes.size(), named.size()) << fileText(sheet);

  const tSheetInBrowser seen = openSheetInChromium(sheet, instance.root());
  if (!seen.opened) GTEST_SKIP() << seen.output;
  EXPECT_TRUE(seen.loaded) << seen.output;
}

}  // namespace
