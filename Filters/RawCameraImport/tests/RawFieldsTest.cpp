// The camera raw filter's field values of raws whose EXIF and XMP values
// exiftool wrote: each field as exiftool and LibRaw's own raw-identify
// read the same file, the camera by LibRaw's normalised names; the XMP
// packet and EXIF block of a TIFF-based raw handed to the sub-filters, and
// a value LibRaw does not read (the flash) filled from the EXIF data.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <sstream>

#include "FieldIdentifiers.h"
#include "RasterImageFields.h"
#include "RawFilterTestSupport.h"
#include "TestPaths.h"

namespace {

// What exiftool writes into every raw of these tests.
const char kExifArguments[] =
    "-EXIF:DateTimeOriginal='2021:05:06 07:08:09' -EXIF:ExposureTime=0.004 -EXIF:FNumber=5.6 -EXIF:ISO=800 "
    "-EXIF:FocalLength=35 '-EXIF:Flash#=25' -EXIF:SerialNumber=4010123 -EXIF:LensModel='Lumar 35mm f/2' "
    "-EXIF:GPSLatitude=48.8583 -EXIF:GPSLatitudeRef=S -EXIF:GPSLongitude=2.2945 -EXIF:GPSLongitudeRef=W "
    "-EXIF:GPSAltitude=35 -EXIF:GPSAltitudeRef=0 -XMP-dc:Title='A title for the raw'";

// Seconds of the local date and time exiftool prints.
unsigned localSeconds(const std::string& text) {
  std::tm when = {};
  if (std::sscanf(text.c_str(), "%d:%d:%d %d:%d:%d", &when.tm_year, &when.tm_mon, &when.tm_mday, &when.tm_hour,
                  &when.tm_min, &when.tm_sec) != 6) {
    return 0;
  }
  when.tm_year -= 1900;
  when.tm_mon -= 1;
  when.tm_isdst = -1;
  return unsigned(std::mktime(&when));
}

// The red, green and blue multipliers of raw-identify's "As shot" line,
// green 1, as the filter writes them; empty without one.
std::string asShotBalance(const std::string& path) {
  std::istringstream lines(outputOf(std::string(RAW_IDENTIFY_PROGRAM) + " -v '" + path + "'"));
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("As shot");
    if (at == std::string::npos) continue;
    double r = 0, g = 0, b = 0;
    std::istringstream(line.substr(at + 7)) >> r >> g >> b;
    char text[64];
    std::snprintf(text, sizeof text, "%g 1 %g", r / g, b / g);
    return text;
  }
  return "";
}

class RawFields : public RawFilterTest {
 protected:
  // The raw `layout` as `name`, with kExifArguments written into it (under a
  // TIFF name, which exiftool writes as plainly as the raw's).
  std::string rawWithExif(const std::string& name, tRawFileLayout layout) {
    const std::string written = raw("written.tif", layout);
    EXPECT_TRUE(exiftoolWrites(written, kExifArguments));
    const std::string path = folder.path(name);
    EXPECT_EQ(0, std::rename(written.c_str(), path.c_str()));
    return path;
  }

  CRecordingAssetInformation* read(const std::string& path) {
    CRecordingAssetInformation* info = nullptr;
    EXPECT_EQ(1u, formatsReading(path, &info).size()) << path;
    return info ? info : fresh();
  }

  // Every field as exiftool and raw-identify read it.
  void expectFieldsOf(const std::string& path, CRecordingAssetInformation* info) {
    const std::vector<std::string> exif =
        exiftoolValues(path, {"DateTimeOriginal", "ExposureTime", "FNumber", "ISO", "FocalLength", "Flash",
                              "SerialNumber", "LensModel", "GPSLatitude", "GPSLongitude", "GPSAltitude"});
    unsigned date = 0;
    EXPECT_EQ(kcomSuccess, info->getFieldDateValue(g_fidDateTimeOriginal, &date));
    EXPECT_EQ(localSeconds(exif[0]), date);
    EXPECT_NEAR(std::stod(exif[1]), info->real(g_fidExposureTime), 1e-8);
    EXPECT_NEAR(std::stod(exif[2]), info->real(g_fidFNumber), 1e-4);
    EXPECT_EQ(exif[3], info->text(g_fidISOSpeed));
    EXPECT_NEAR(std::stod(exif[4]), info->real(g_fidFocalLength), 1e-4);
    int fired = -1;
    EXPECT_EQ(kcomSuccess, info->getFieldBooleanValue(g_fidFlashFired, &fired));
    EXPECT_EQ(std::stoi(exif[5]) & 1, fired);
    EXPECT_EQ(exif[6], info->text(g_fidSerialNumber));
    EXPECT_EQ(exif[7], info->text(g_fidLensModel));
    EXPECT_NEAR(std::stod(exif[8]), info->real(g_fidGPSLatitude), 1e-4);
    EXPECT_NEAR(std::stod(exif[9]), info->real(g_fidGPSLongitude), 1e-4);
    EXPECT_NEAR(std::stod(exif[10]), info->real(g_fidGPSAltitude), 1e-3);

    const std::map<std::string, std::string> identified = rawIdentify(path);
    unsigned rawWidth = 0, rawHeight = 0, outputWidth = 0, outputHeight = 0;
    std::sscanf(identified.at("Full size").c_str(), "%u x %u", &rawWidth, &rawHeight);
    std::sscanf(identified.at("Output size").c_str(), "%u x %u", &outputWidth, &outputHeight);
    EXPECT_EQ(int(rawWidth), info->integer(g_fidRawWidth));
    EXPECT_EQ(int(rawHeight), info->integer(g_fidRawHeight));
    EXPECT_NEAR(outputWidth / kDefaultPixelsPerInch, info->real(g_fidWidth), 1e-9);
    EXPECT_NEAR(outputHeight / kDefaultPixelsPerInch, info->real(g_fidHeight), 1e-9);
    EXPECT_EQ(identified.at("Filter pattern").substr(0, 4), info->text(g_fidCFAPattern));
    EXPECT_EQ(asShotBalance(path), info->text(g_fidWhiteBalanceAsShot));
    EXPECT_EQ(identified.at("ISO speed"), info->text(g_fidISOSpeed));
  }
};

TEST_F(RawFields, ADngGivesItsCameraExposurePlaceAndSensorValues) {
  tRawFileLayout layout;
  layout.orientation = 6;
  const std::string path = rawWithExif("IMG_0001.dng", layout);
  CRecordingAssetInformation* info = read(path);
  EXPECT_EQ("Lumen", info->text(g_fidCameraManufacturer));
  EXPECT_EQ("VX-2", info->text(g_fidCameraModel));
  EXPECT_EQ("image/x-adobe-dng", info->text(g_fidFormatIdentifier));
  EXPECT_DOUBLE_EQ(6, info->real(g_fidImageOrientation));
  EXPECT_EQ(12, info->integer(g_fidBitsPerChannel));
  expectFieldsOf(path, info);
  // The packet and the EXIF data go to the sub-filters as the TIFF
  // filter hands them.
  const std::vector<CRecordingSubFilter::tCall> xmp = host.xmp().calls();
  ASSERT_EQ(1u, xmp.size());
  EXPECT_NE(std::string::npos, xmp[0].data.find("A title for the raw"));
  const std::vector<CRecordingSubFilter::tCall> exif = host.exif().calls();
  ASSERT_EQ(1u, exif.size());
  EXPECT_EQ(0u, exif[0].data.find("II*"));
  EXPECT_NE(std::string::npos, exif[0].data.find("2021:05:06 07:08:09"));
}

TEST_F(RawFields, ATiffRawOfAMakerGivesLibRawsNamesAndTheExifValues) {
  tRawFileLayout layout;
  layout.dng = false;
  layout.make = "NIKON CORPORATION";
  layout.model = "NIKON D70";
  const std::string path = rawWithExif("DSC_0001.NEF", layout);
  CRecordingAssetInformation* info = read(path);
  // LibRaw's normalised names, not the Make tag's.
  EXPECT_EQ("Nikon", info->text(g_fidCameraManufacturer));
  EXPECT_EQ("D70", info->text(g_fidCameraModel));
  EXPECT_EQ("Camera raw (Nikon)", info->text(g_fidFileFormat));
  expectFieldsOf(path, info);
}

TEST_F(RawFields, ALinearRawHasNoFilterPattern) {
  tRawFileLayout layout;
  layout.linear = true;
  CRecordingAssetInformation* info = read(raw("linear.dng", layout));
  EXPECT_EQ("", info->text(g_fidCFAPattern));
  EXPECT_EQ("2 1 1.42857", info->text(g_fidWhiteBalanceAsShot));
  EXPECT_EQ(256, info->integer(g_fidRawWidth));
  EXPECT_FALSE(info->has(g_fidFlashFired)) << "no EXIF Flash tag, no flash value";
}

}  // namespace
