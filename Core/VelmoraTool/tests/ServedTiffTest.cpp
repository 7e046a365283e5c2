// TIFF files from a shell: the tool catalogs a folder of TIFF files that
// ImageMagick, libtiff's tiffcp and exiftool write (an LZW photo with EXIF,
// IPTC and XMP values that disagree, a three-page Group 4 fax, a 16-bit
// CMYK print, a big-endian BigTIFF), one whose pixels lie past its end
// (a record, and a warning) and one whose directory does (a failure) into
// a served catalog of the photo template; VelmoraSearch finds the
// records by their format, camera, date taken and keywords, the
// disagreeing values with the JPEG filter's priority (XMP, then EXIF, then
// IPTC), and every record has a thumbnail that is not blank, written as an
// image file and shown on the contact sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRuns.h"
#include "ServedInstance.h"
#include "ServedSheet.h"
#include "ToolFolder.h"

namespace {

constexpr const char* kConvert = "/usr/bin/convert-im6.q16";
constexpr const char* kTiffcp = "/usr/bin/tiffcp";
constexpr const char* kExiftool = "/usr/bin/exiftool";

class ServedTiff : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(instance.serving()); }

  static void run(const std::string& program, const std::vector<std::string>& arguments) {
    const tToolRun ran = runProgram(program, arguments);
    ASSERT_EQ(0, ran.status) << program << ": " << ran.err;
  }

  // The corpus in the new folder `folder`.
  void writeCorpus(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string photo = folder + "/photo.tif", print = folder + "/print.tif", big = folder + "/big.tif";
    run(kConvert, {"-size", "120x80", "gradient:orange-navy", "-depth", "8", "-compress", "LZW", photo});
    run(kExiftool, {"-q", "-overwrite_original", "-EXIF:Make=Lumen", "-EXIF:Model=VX-2",
                    "-EXIF:DateTimeOriginal=2021:05:06 07:08:09", "-IPTC:Keywords=harbour", "-IPTC:Keywords=boat",
                    "-IPTC:By-line=IPTC Writer", "-XMP-dc:Creator=XMP Writer", "-IFD0:Artist=TIFF Writer",
                    "-IPTC:ObjectName=IPTC title", "-XMP-dc:Title=XMP title", photo});
    run(kConvert, {"-size", "64x48", "gradient:white-black", "(", "+clone", "-flip", ")", "(", "+clone", "-flop", ")",
                   "-monochrome", "-compress", "Group4", folder + "/fax.tif"});
    run(kConvert, {"-size", "40x30", "gradient:red-blue", "-colorspace", "CMYK", "-depth", "16", print});
    run(kTiffcp, {"-8", "-B", photo, big});
    std::ofstream(folder + "/broken.tif", std::ios::binary) << std::string("II*\0\xA0\x86\x01\0", 8) << "no directory";
    std::ofstream(folder + "/damaged.tif", std::ios::binary) << pixelsPastTheEnd();
  }

  // A 4 x 4 grey TIFF whose strip lies past the end of the file.
  static std::string pixelsPastTheEnd() {
    const auto le = [](u32 value, unsigned bytes) {
      std::string text;
      for (unsigned i = 0; i < bytes; ++i) text += char(value >> (8 * i));
      return text;
    };
    const u32 entries[][3] = {{256, 3, 4}, {257, 3, 4}, {258, 3, 8}, {259, 3, 1},
                              {262, 3, 1}, {273, 4, 100000}, {278, 3, 4}, {279, 4, 16}};
    std::string file = std::string("II*\0", 4) + le(8, 4) + le(8, 2);
    for (const auto& entry : entries) file += le(entry[0], 2) + le(entry[1], 2) + le(1, 4) + le(entry[2], 4);
    return file + le(0, 4);
  }

  tToolRun search(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                         "-catname", ServedInstance::kCatalog});
    return instance.runProgram("VelmoraSearch", arguments);
  }

  // The asset names that `query` finds, sorted.
  std::vector<std::string> found(const std::string& query) const {
    const tToolRun searched = search({"-fields", "Asset name", query});
    EXPECT_EQ(0, searched.status) << query << ": " << searched.err;
    std::vector<std::string> names = textLines(searched.out);
    if (!names.empty()) names.erase(names.begin());
    std::sort(names.begin(), names.end());
    return names;
  }

  ServedInstance instance;
};

TEST_F(ServedTiff, AFolderOfTiffFilesIsCatalogedAndFoundByItsFields) {
  const std::string folder = instance.root() + "/tiffs";
  writeCorpus(folder);
  const tToolRun cataloged = instance.runTool({"-catalog", folder});
  const std::string report = cataloged.out + cataloged.err;
  EXPECT_NE(std::string::npos, report.find("5 added, 0 updated, 0 ignored, 1 failed")) << report;
  const std::vector<std::string> lines = textLines(report);
  const auto lineOf = [&](const std::string& start) {
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    return found == lines.end() ? std::string() : *found;
  };
  EXPECT_NE(std::string::npos, lineOf("E\t").find("broken.tif")) << report;
  const std::string warning = lineOf("W\t");
  EXPECT_NE(std::string::npos, warning.find("damaged.tif")) << report;
  EXPECT_NE(std::string::npos, warning.find("TIFF: the image's pixels cannot be decoded")) << report;

  const std::vector<std::string> all = {"big.tif", "damaged.tif", "fax.tif", "photo.tif", "print.tif"};
  EXPECT_EQ(all, found("\"File format\" == \"TIFF Image\""));
  EXPECT_EQ((std::vector<std::string>{"big.tif", "photo.tif"}), found("\"Camera model\" == \"VX-2\""));
  EXPECT_EQ((std::vector<std::string>{"big.tif", "photo.tif"}), found("\"Camera make\" ? Lum"));
  EXPECT_EQ((std::vector<std::string>{"photo.tif"}),
            found("\"Date taken\" >= \"2021-05-06 07:00:00\" && \"Date taken\" <= \"2021-05-06 08:00:00\""));
  EXPECT_EQ((std::vector<std::string>{"photo.tif"}), found("\"Keywords\" ? harbour"));

  // The photo's disagreeing values: XMP before EXIF and the TIFF tags,
  // those before IPTC.
  const tToolRun fields =
      search({"-fields", "Asset name,Creator,Title,Width,Height", "\"Asset name\" == \"photo.tif\""});
  ASSERT_EQ(0, fields.status) << fields.err;
  const std::vector<std::string> rows = textLines(fields.out);
  ASSERT_EQ(2u, rows.size()) << fields.out;
  EXPECT_EQ("photo.tif\tXMP Writer\tXMP title\t1.6666666666666667\t1.1111111111111112", rows[1]);

  // Every file with pixels that decode has a thumbnail that is not blank,
  // the line art of the fax as well as the colour pictures; the damaged
  // file has none, and leaves no empty image in the folder.
  const tToolRun measured = search({"-fields", "Asset name,Color mode,Thumbnail std dev value",
                                    "\"File format\" == \"TIFF Image\" && \"Asset name\" != \"damaged.tif\""});
  ASSERT_EQ(0, measured.status) << measured.err;
  std::vector<std::string> spread = textLines(measured.out);
  ASSERT_EQ(5u, spread.size()) << measured.out;
  for (size_t i = 1; i < spread.size(); ++i) {
    EXPECT_GT(std::stoi(spread[i].substr(spread[i].rfind('\t') + 1)), 0) << spread[i];
  }
  const std::string thumbnails = instance.root() + "/thumbnails", sheet = instance.root() + "/sheet.html";
  const tToolRun written =
      search({"-thumbnails", thumbnails, "-sheet", sheet, "\"File format\" == \"TIFF Image\""});
  ASSERT_EQ(0, written.status) << written.err;
  std::vector<std::string> shown;
  for (const tSheetPicture& picture : sheetPictures(sheet, instance.root())) {
    EXPECT_TRUE(picture.varies) << picture.name;
    shown.push_back(picture.name);
  }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ((std::vector<std::string>{"big.tif", "fax.tif", "photo.tif", "print.tif"}), shown) << fileText(sheet);
  size_t images = 0;
  for (const auto& image : std::filesystem::directory_iterator(thumbnails)) {
    EXPECT_GT(image.file_size(), 0u) << image.path();
    ++images;
  }
  EXPECT_EQ(4u, images);
}

}  // namespace
