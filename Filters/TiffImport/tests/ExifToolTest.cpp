// An independent reader of written blocks: the exiv2 program prints the
// tags of a JPEG file into which the test put the block with the base
// library's marker writer, as the JPEG filter's write-back does.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "ExifFilterTestSupport.h"
#include "ExifTestBlocks.h"
#include "FieldIdentifiers.h"
#include "IPlugInModule.h"
#include "ITIFFFilter.h"
#include "JPEGTestImages.h"
#include "SubFilterClassIDs.h"
#include "TestPaths.h"

namespace {

// A JPEG image with the block in an APP1 segment behind "Exif\0\0".
std::string jpegWithBlock(const std::string& block) {
  const std::string image = encodedImage(8, 8, 24);
  unsigned char** data = nullptr;
  if (image.empty() || !ummNewHdlFromPtr(image.data(), u32(image.size()), &data)) return std::string();
  if (!jpegWriteMarkerDataBuffer(data, 0xE1, "Exif\0\0", 6, block.data(), u32(block.size()))) {
    ommDisposeHdl(data);
    return std::string();
  }
  return takeHandle(data);
}

class ExifTool : public TiffImportPlugIn {
 protected:
  void SetUp() override {
    TiffImportPlugIn::SetUp();
    ASSERT_NE(nullptr, mkdtemp(folder));
  }
  void TearDown() override {
    std::remove(path().c_str());
    rmdir(folder);
    TiffImportPlugIn::TearDown();
  }

  std::string path() const { return std::string(folder) + "/written.jpg"; }

  // The raw values exiv2 prints for the file, by key.
  std::map<std::string, std::string> exiv2Tags(const std::string& jpeg) {
    std::ofstream(path(), std::ios::binary) << jpeg;
    const std::string command = std::string(EXIV2_PROGRAM) + " -q -Pkv " + path();
    std::map<std::string, std::string> tags;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return tags;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      const size_t space = text.find(' ');
      const size_t value = text.find_first_not_of(' ', space);
      if (space != std::string::npos) tags[text.substr(0, space)] = value == std::string::npos ? "" : text.substr(value);
    }
    EXPECT_EQ(0, pclose(pipe)) << command;
    return tags;
  }

  char folder[32] = "/tmp/exif-tool-XXXXXX";
};

TEST_F(ExifTool, Exiv2ReadsTheChangedValuesOfEitherWriter) {
  CInterfacePtr<ISubFilter> subFilter = createFilter<ISubFilter>(CLSID_EXIFFilter, IID_ISubFilter);
  CInterfacePtr<ITIFFFilter> tiffFilter = createFilter<ITIFFFilter>(CLSID_TiffImport, IID_ITIFFFilter);
  ASSERT_TRUE(subFilter && tiffFilter);
  CInterfacePtr<IAssetInformation> info = exifInformation();
  setReal(info, g_fidExposureTime, 1.0 / 125);
  setDate(info, g_fidDateTimeOriginal, localTime("2023-12-31 23:59:58"));
  setReal(info, g_fidGPSLatitude, -33.8568);
  setReal(info, g_fidGPSLongitude, 151.2153);
  for (const std::string& block : {encodedBlock(cameraTags(), Exiv2::bigEndian), emptyStructure()}) {
    CStreamAsset bySubFilter(block), byTIFFFilter(block);
    ASSERT_EQ(kcomSuccess, subFilter->writeAssetInformation(info, 0, &bySubFilter));
    ASSERT_EQ(kcomSuccess, tiffFilter->writeAssetInformation(info, 0, kTIFFWriteExifOnly, &byTIFFFilter));
    for (CStreamAsset* asset : {&bySubFilter, &byTIFFFilter}) {
      std::map<std::string, std::string> tags = exiv2Tags(jpegWithBlock(asset->bytes()));
      EXPECT_EQ("1/125", tags["Exif.Photo.ExposureTime"]);
      EXPECT_EQ("2023:12:31 23:59:58", tags["Exif.Photo.DateTimeOriginal"]);
      EXPECT_EQ("33/1 51/1 24480/1000", tags["Exif.GPSInfo.GPSLatitude"]);
      EXPECT_EQ("S", tags["Exif.GPSInfo.GPSLatitudeRef"]);
      EXPECT_EQ("151/1 12/1 55080/1000", tags["Exif.GPSInfo.GPSLongitude"]);
      EXPECT_EQ("E", tags["Exif.GPSInfo.GPSLongitudeRef"]);
    }
  }
}

}  // namespace
