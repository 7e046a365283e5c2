// Camera raw files from a shell: a card's folder of raws beside the JPEG
// files the cameras wrote with them (a DNG with its XMP side-car, TIFF
// raws of a Nikon and of an Olympus, whose Olympus mark no TIFF reader
// takes, a DNG without a preview), an EIP package holding a raw, and a
// raw whose sensor data run past its end, cataloged by the tool into a
// served catalog of the default template. Each raw gets its maker's
// format, the camera and date LibRaw reads, the side-car's title, a
// thumbnail that is not blank; the package the fields and picture of its
// raw; the damaged raw its record with a W line and its Read problems.
// VelmoraSearch finds each raw with its JPEG by camera model and by date
// taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "MixedFolder.h"
#include "RawTestFiles.h"
#include "ServedInstance.h"
#include "ServedSheet.h"
#include "ToolRunLines.h"

namespace {

class ServedCameraRaw : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(instance.serving()); }

  // A raw of `layout` as `name` with the camera's date and exposure written
  // by exiftool (under a TIFF name, which it writes as plainly).
  void addRaw(const CMixedFolder& folder, const std::string& name, const tRawFileLayout& layout, const std::string& date) {
    ASSERT_TRUE(writeRawFile(folder.path() + "/written.tif", layout)) << name;
    ASSERT_TRUE(folder.run("exiftool -q -q -overwrite_original '-EXIF:DateTimeOriginal=" + date +
                           "' -EXIF:ISO=400 written.tif && mv written.tif '" + name + "'"))
        << name;
  }
  // The JPEG a camera writes beside its raw.
  void addJpeg(const CMixedFolder& folder, const std::string& name, const std::string& make, const std::string& model,
               const std::string& date) {
    ASSERT_TRUE(folder.run("convert-im6.q16 -size 120x80 gradient:orange-navy '" + name +
                           "' && exiftool -q -q -overwrite_original '-EXIF:Make=" + make + "' '-EXIF:Model=" + model +
                           "' '-EXIF:DateTimeOriginal=" + date + "' '" + name + "'"))
        << name;
  }

  // The asset names `query` finds, sorted.
  std::vector<std::string> found(const std::string& query) const {
    const tToolRun searched =
        instance.runProgram("VelmoraSearch", {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                              "-catname", ServedInstance::kCatalog, "-fields", "Asset name", query});
    EXPECT_EQ(0, searched.status) << query << ": " << searched.err;
    std::vector<std::string> names = textLines(searched.out);
    if (!names.empty()) names.erase(names.begin());
    std::sort(names.begin(), names.end());
    return names;
  }

  ServedInstance instance;
};

TEST_F(ServedCameraRaw, RawsBesideTheirJpegsAreFoundByCameraAndDateTaken) {
  const CMixedFolder folder(instance);
  tRawFileLayout dng;
  dng.previewWidth = 320;
  dng.previewHeight = 240;
  dng.orientation = 6;
  addRaw(folder, "IMG_0001.dng", dng, "2021:05:06 07:08:09");
  addJpeg(folder, "IMG_0001.jpg", "Lumen", "VX-2", "2021:05:06 07:08:09");
  ASSERT_TRUE(folder.run("exiftool -q -q -o IMG_0001.xmp '-XMP-dc:Title=Harbour at dawn' IMG_0001.jpg"));

  tRawFileLayout nef;
  nef.dng = false;
  nef.make = "NIKON CORPORATION";
  nef.model = "NIKON D70";
  addRaw(folder, "DSC_0002.NEF", nef, "2022:03:04 10:11:12");
  addJpeg(folder, "DSC_0002.JPG", "NIKON CORPORATION", "NIKON D70", "2022:03:04 10:11:12");

  tRawFileLayout orf = dng;
  orf.dng = false;
  orf.make = "OLYMPUS IMAGING CORP.";
  orf.model = "E-500";
  orf.mark = "IIRO";
  ASSERT_TRUE(writeRawFile(folder.path() + "/P2030003.ORF", orf));

  // A DNG without a preview, whose thumbnail LibRaw develops.
  tRawFileLayout bare;
  bare.model = "VX-5";
  bare.preview = tRawFileLayout::tPreview::kNone;
  ASSERT_TRUE(writeRawFile(folder.path() + "/IMG_0005.dng", bare));

  // An EIP package: a manifest naming the raw it holds.
  tRawFileLayout packed;
  packed.model = "VX-3";
  ASSERT_TRUE(writeRawFile(folder.path() + "/IMG_0004.dng", packed));
  ASSERT_TRUE(folder.write("manifest.xml",
                           "<?xml version=\"1.0\"?>\n<Manifest><Version>1</Version>"
                           "<RawPath>IMG_0004.dng</RawPath></Manifest>"));
  ASSERT_TRUE(folder.run("zip -q -0 package.eip manifest.xml IMG_0004.dng && rm manifest.xml IMG_0004.dng"));

  // Sensor data that begin 1000 bytes before the end of the file.
  tRawFileLayout cut = bare;
  cut.model = "VX-9";
  const std::string damaged = folder.path() + "/cut.dng";
  ASSERT_TRUE(writeRawFile(damaged, cut));
  ASSERT_TRUE(rewriteTagValues(damaged, 0, 273, uint32_t(std::filesystem::file_size(damaged) - 1000)));

  // Every file gets its record, the package's manifest (which the ZIP
  // store lists as an entry like the raw beside it) as an XML document.
  const tToolRun run = folder.catalog();
  const tRunLines lines = linesOf(run);
  EXPECT_EQ(0u, lines.names.count('E')) << run.out << run.err;
  ASSERT_EQ(1u, lines.names.count('A')) << run.out << run.err;
  EXPECT_EQ(10u, lines.names.at('A').size()) << run.out;
  EXPECT_NE(std::string::npos, warningsOf(run)["cut.dng"].find("Camera raw: the raw data")) << run.out;
  EXPECT_EQ(1u, warningsOf(run).size()) << run.out;

  const std::map<std::string, tRecordFields> records =
      folder.records({"File format", "Camera make", "Camera model", "Date taken", "Title", "ISO", "Read problems"});
  const struct {
    const char* name;
    const char* format;
    const char* make;
    const char* model;
    const char* taken;
  } raws[] = {
      {"IMG_0001.dng", "Camera raw (DNG)", "Lumen", "VX-2", "2021-05-06T07:08:09"},
      {"DSC_0002.NEF", "Camera raw (Nikon)", "Nikon", "D70", "2022-03-04T10:11:12"},
      {"P2030003.ORF", "Camera raw (Olympus)", "Olympus", "E-500", ""},
      {"IMG_0005.dng", "Camera raw (DNG)", "Lumen", "VX-5", ""},
      {"package.eip", "EIP Package", "Lumen", "VX-3", ""},
      {"package.eip/IMG_0004.dng", "Camera raw (DNG)", "Lumen", "VX-3", ""},
  };
  for (const auto& r : raws) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(records.count(r.name));
    const tRecordFields& record = records.at(r.name);
    EXPECT_EQ(r.format, record.at("File format"));
    EXPECT_EQ(r.make, record.at("Camera make"));
    EXPECT_EQ(r.model, record.at("Camera model"));
    EXPECT_EQ(r.taken, record.at("Date taken"));
    EXPECT_EQ("", record.at("Read problems"));
  }
  EXPECT_EQ("Harbour at dawn", records.at("IMG_0001.dng").at("Title")) << "the side-car's XMP is the raw's";
  EXPECT_EQ("400", records.at("DSC_0002.NEF").at("ISO"));
  ASSERT_TRUE(records.count("cut.dng"));
  EXPECT_EQ("Camera raw (DNG)", records.at("cut.dng").at("File format"));
  EXPECT_NE(std::string::npos, records.at("cut.dng").at("Read problems").find("Camera raw: the raw data"));

  // Each raw with its JPEG, by camera and by date.
  EXPECT_EQ((std::vector<std::string>{"IMG_0001.dng", "IMG_0001.jpg"}), found("\"Camera model\" == \"VX-2\""));
  EXPECT_EQ((std::vector<std::string>{"DSC_0002.JPG", "DSC_0002.NEF"}),
            found("\"Date taken\" >= \"2022-03-04 10:00:00\" && \"Date taken\" <= \"2022-03-04 11:00:00\""));

  // Thumbnails from the embedded preview, developed, and the package's.
  const std::string thumbnails = instance.root() + "/thumbnails", sheet = instance.root() + "/sheet.html";
  const tToolRun written = instance.runProgram(
      "VelmoraSearch", {"-server", instance.address(), "-user", ServedInstance::kAdministrator, "-catname",
                        ServedInstance::kCatalog, "-thumbnails", thumbnails, "-sheet", sheet,
                        "(\"Camera make\" == \"Lumen\" || \"Camera make\" == \"Nikon\" || "
                        "\"Camera make\" == \"Olympus\") && \"Read problems\" !*"});
  ASSERT_EQ(0, written.status) << written.err;
  std::vector<std::string> shown;
  for (const tSheetPicture& picture : sheetPictures(sheet, instance.root())) {
    EXPECT_TRUE(picture.varies) << picture.name;
    shown.push_back(picture.name);
  }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ((std::vector<std::string>{"DSC_0002.NEF", "IMG_0001.dng", "IMG_0001.jpg", "IMG_0004.dng", "IMG_0005.dng",
                                      "P2030003.ORF", "package.eip"}),
            shown);
}

}  // namespace
