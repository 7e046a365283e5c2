// Reading EXIF blocks through the EXIF sub-filter's ISubFilter, as the
// filter helpers call it: every row of the map from either byte order and
// behind the JPEG marker's identifier, the comment and date forms, fields
// the information refuses, blocks without sub-IFDs, damaged IFD chains and
// data that are no TIFF structure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExifFilterTestSupport.h"
#include "ExifTestBlocks.h"
#include "FieldIdentifiers.h"
#include "IPlugInModule.h"
#include "SubFilterClassIDs.h"

namespace {

constexpr u16 kTypeASCII = 2, kTypeLong = 4;
constexpr u16 kTagMake = 0x010F, kTagModel = 0x0110, kTagExifIFD = 0x8769;
// "Abc\0" as the inline value of a 4-byte ASCII entry.
constexpr u32 kInlineAbc = 0x00636241;

class ExifRead : public TiffImportPlugIn {
 protected:
  void SetUp() override {
    TiffImportPlugIn::SetUp();
    filter = createFilter<ISubFilter>(CLSID_EXIFFilter, IID_ISubFilter);
    ASSERT_TRUE(filter);
  }

  // The information read from `block`; the answer in *result.
  CInterfacePtr<IAssetInformation> read(const std::string& block, tResultCode* result = nullptr,
                                        const std::vector<const _GUID*>& refused = {}) {
    CInterfacePtr<IAssetInformation> info = exifInformation(refused);
    CStreamAsset asset(block);
    const tResultCode answer = filter->readAssetInformation(&asset, 0, info);
    if (result) *result = answer;
    return info;
  }

  CInterfacePtr<ISubFilter> filter;
};

std::string withComment(const std::string& comment, Exiv2::ByteOrder order) {
  Exiv2::ExifData tags;
  Exiv2::DataValue value(Exiv2::undefined);
  value.read(reinterpret_cast<const Exiv2::byte*>(comment.data()), long(comment.size()), order);
  tags["Exif.Photo.UserComment"].setValue(&value);
  return encodedBlock(tags, order);
}

TEST_F(ExifRead, EveryRowOfTheMapFromEitherByteOrderAndBehindTheIdentifier) {
  const double latitude = -(48 + 51 / 60.0 + 24 / 3600.0), longitude = -(2 + 21 / 60.0 + 7 / 3600.0);
  const struct {
    const char* name;
    std::string block;
  } blocks[] = {
      {"little-endian", encodedBlock(cameraTags(), Exiv2::littleEndian)},
      {"big-endian", encodedBlock(cameraTags(), Exiv2::bigEndian)},
      {"behind Exif", std::string("Exif\0\0", 6) + encodedBlock(cameraTags(), Exiv2::bigEndian)},
  };
  for (const auto& [name, block] : blocks) {
    SCOPED_TRACE(name);
    tResultCode result = kcomFailure;
    CInterfacePtr<IAssetInformation> info = read(block, &result);
    EXPECT_EQ(kcomSuccess, result);
    EXPECT_EQ("Velmora Optics", stringField(info, g_fidCameraManufacturer));
    EXPECT_EQ("VX-1", stringField(info, g_fidCameraModel));
    EXPECT_EQ(localTime("2024-02-29 13:05:00"), dateField(info, g_fidDateCaptured));
    EXPECT_EQ(localTime("2024-02-29 13:06:00"), dateField(info, g_fidDateTimeOriginal));
    EXPECT_EQ(localTime("2024-02-29 13:07:00"), dateField(info, g_fidDateTimeDigitized));
    EXPECT_DOUBLE_EQ(0.004, realField(info, g_fidExposureTime).value_or(0));
    EXPECT_DOUBLE_EQ(2.8, realField(info, g_fidFNumber).value_or(0));
    EXPECT_DOUBLE_EQ(-2.0 / 3, realField(info, g_fidExposureBias).value_or(0));
    EXPECT_DOUBLE_EQ(50, realField(info, g_fidFocalLength).value_or(0));
    EXPECT_DOUBLE_EQ(75, realField(info, g_fidFocalLength35mmFilm).value_or(0));
    EXPECT_EQ("400", stringField(info, g_fidISOSpeed));
    EXPECT_EQ("Harbour at dawn", stringField(info, g_fidUserComment));
    EXPECT_NEAR(latitude, realField(info, g_fidGPSLatitude).value_or(0), 1e-12);
    EXPECT_NEAR(-48.8566, realField(info, g_fidGPSLatitude).value_or(0), 1e-4);
    EXPECT_NEAR(longitude, realField(info, g_fidGPSLongitude).value_or(0), 1e-12);
    EXPECT_DOUBLE_EQ(-35, realField(info, g_fidGPSAltitude).value_or(0));
  }
}

TEST_F(ExifRead, OnlyASCIIAndUnicodeCommentsGiveText) {
  const std::string unicodeLE("UNICODE\0C\0a\0f\0\xE9\0", 16), unicodeBE("UNICODE\0\0C\0a\0f\0\xE9", 16);
  const struct {
    std::string comment;
    Exiv2::ByteOrder order;
    std::optional<std::string> text;
  } cases[] = {
      {std::string("ASCII\0\0\0Pier 4\0\0", 16), Exiv2::littleEndian, "Pier 4"},
      {unicodeLE, Exiv2::littleEndian, "Caf\xC3\xA9"},
      {unicodeBE, Exiv2::bigEndian, "Caf\xC3\xA9"},
      {std::string("JIS\0\0\0\0\0Pier 4", 14), Exiv2::littleEndian, std::nullopt},
      {std::string(8, '\0') + "Pier 4", Exiv2::littleEndian, std::nullopt},
      {std::string("ASCII\0\0\0", 8), Exiv2::littleEndian, std::nullopt},
      {"ASCII", Exiv2::littleEndian, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    EXPECT_EQ(c.text, stringField(read(withComment(c.comment, c.order)), g_fidUserComment));
  }
}

TEST_F(ExifRead, BlankZeroAndMalformedDatesSetNothing) {
  const struct {
    const char* text;
    std::optional<unsigned> date;
  } cases[] = {
      {"2024:02:29 13:05:00", localTime("2024-02-29 13:05:00")},
      {"2024:07:01 00:00:59", localTime("2024-07-01 00:00:59")},
      {"0000:00:00 00:00:00", std::nullopt},
      {"    :  :     :  :  ", std::nullopt},
      {"", std::nullopt},
      {"2024:13:01 10:00:00", std::nullopt},
      {"2024-02-29 13:05:00", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Exiv2::ExifData tags;
    tags["Exif.Photo.DateTimeOriginal"] = c.text;
    EXPECT_EQ(c.date, dateField(read(encodedBlock(tags, Exiv2::littleEndian)), g_fidDateTimeOriginal));
  }
}

TEST_F(ExifRead, AFieldTheInformationRefusesIsSkippedAndTheOthersAreSet) {
  CInterfacePtr<IAssetInformation> info =
      read(encodedBlock(cameraTags(), Exiv2::littleEndian), nullptr, {&g_fidCameraModel, &g_fidGPSLatitude});
  EXPECT_EQ(13u, setFieldNames(info).size());
  EXPECT_EQ(std::nullopt, stringField(info, g_fidCameraModel));
  EXPECT_EQ(std::nullopt, realField(info, g_fidGPSLatitude));
  EXPECT_TRUE(realField(info, g_fidGPSLongitude));
}

TEST_F(ExifRead, ATagTooShortForItsRowCostsOnlyThatField) {
  Exiv2::ExifData tags = cameraTags();
  Exiv2::DataValue empty(Exiv2::unsignedByte);
  tags["Exif.GPSInfo.GPSAltitudeRef"].setValue(&empty);
  tResultCode result = kcomFailure;
  CInterfacePtr<IAssetInformation> info = read(encodedBlock(tags, Exiv2::littleEndian), &result);
  EXPECT_EQ(kcomSuccess, result);
  EXPECT_EQ(14u, setFieldNames(info).size());
  EXPECT_EQ(std::nullopt, realField(info, g_fidGPSAltitude));
}

TEST_F(ExifRead, ABlockWithoutSubIFDsGivesItsIFD0Fields) {
  Exiv2::ExifData tags;
  tags["Exif.Image.Make"] = "Velmora Optics";
  tags["Exif.Image.Model"] = "VX-1";
  tags["Exif.Image.DateTime"] = "2024:02:29 13:05:00";
  tags["Exif.Image.Orientation"] = uint16_t(6);
  const std::vector<std::string> expected = {"manufacturer", "model", "orientation", "date captured"};
  EXPECT_EQ(expected, setFieldNames(read(encodedBlock(tags, Exiv2::bigEndian))));
}

TEST_F(ExifRead, CameraPaddingIsNotPartOfTheText) {
  Exiv2::ExifData tags;
  tags["Exif.Image.Make"] = "Velmora Optics          ";
  Exiv2::AsciiValue model;
  model.read(std::string("VX-1  \0\0\0\0", 10));
  tags["Exif.Image.Model"].setValue(&model);
  CInterfacePtr<IAssetInformation> info = read(encodedBlock(tags, Exiv2::littleEndian));
  EXPECT_EQ("Velmora Optics", stringField(info, g_fidCameraManufacturer));
  EXPECT_EQ("VX-1", stringField(info, g_fidCameraModel));
  info = read(withComment(std::string("ASCII\0\0\0Harbour      ", 20), Exiv2::bigEndian));
  EXPECT_EQ("Harbour", stringField(info, g_fidUserComment));
}

TEST_F(ExifRead, TheSoftwareOrientationLensAndFlashAreRead) {
  for (const u16 flash : {u16(0x19), u16(0x10)}) {
    SCOPED_TRACE(flash);
    Exiv2::ExifData tags;
    tags["Exif.Image.Software"] = "Darkroom 4.2";
    tags["Exif.Image.Orientation"] = uint16_t(8);
    tags["Exif.Photo.LensModel"] = "VX 35mm f/1.4";
    tags["Exif.Photo.Flash"] = uint16_t(flash);
    CInterfacePtr<IAssetInformation> info = read(encodedBlock(tags, Exiv2::littleEndian));
    EXPECT_EQ("Darkroom 4.2", stringField(info, g_fidCreatingSoftware));
    EXPECT_EQ(8.0, realField(info, g_fidImageOrientation));
    EXPECT_EQ("VX 35mm f/1.4", stringField(info, g_fidLensModel));
    EXPECT_EQ((flash & 1) != 0, booleanField(info, g_fidFlashFired)) << "bit 0: the flash fired";
  }
}

TEST_F(ExifRead, DamagedChainsGiveWhatLiesInsideTheBlock) {
  const tLaidEntry make = {kTagMake, kTypeASCII, 4, kInlineAbc};
  const struct {
    const char* name;
    std::string block;
  } cases[] = {
      {"EXIF IFD past the end", laidStructure({make, {kTagExifIFD, kTypeLong, 1, 5000}}, 0)},
      {"EXIF IFD at IFD0", laidStructure({make, {kTagExifIFD, kTypeLong, 1, 8}}, 0)},
      {"next IFD is IFD0", laidStructure({make}, 8)},
      {"next IFD past the end", laidStructure({make}, 0x7FFFFFF0)},
      {"value past the end", laidStructure({make, {kTagModel, kTypeASCII, 40, 0xFFFFFF00}}, 0)},
      {"more entries than bytes", laidStructure({make}, 0).substr(0, 8) + std::string("\xFF\x00", 2) +
                                      laidStructure({make}, 0).substr(10)},
  };
  for (const auto& [name, block] : cases) {
    SCOPED_TRACE(name);
    tResultCode result = kcomFailure;
    CInterfacePtr<IAssetInformation> info = read(block, &result);
    EXPECT_EQ(kcomSuccess, result);
    EXPECT_EQ(std::vector<std::string>{"manufacturer"}, setFieldNames(info));
    EXPECT_EQ("Abc", stringField(info, g_fidCameraManufacturer));
  }
}

TEST_F(ExifRead, DataThatAreNoTIFFStructureAreRefused) {
  for (const std::string& bytes :
       {std::string(), std::string("Exif\0\0", 6), std::string("\xFF\xD8\xFF\xE1 JPEG", 8), std::string("II*"),
        std::string("II+\0\x08\0\0\0", 8), std::string("Exif\0\0MM\0+", 10), std::string("MM\0*", 4)}) {
    SCOPED_TRACE(bytes);
    tResultCode result = kcomSuccess;
    CInterfacePtr<IAssetInformation> info = read(bytes, &result);
    EXPECT_EQ(kcomFailure, result);
    EXPECT_TRUE(setFieldNames(info).empty());
  }
}

TEST_F(ExifRead, TheFilterManagerCannotCatalogAFileWithIt) {
  CInterfacePtr<IFilter1> cataloging = createFilter<IFilter1>(CLSID_EXIFFilter, IID_IFilter1);
  ASSERT_TRUE(cataloging);
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, cataloging->countSupportedFormats(&count));
  EXPECT_EQ(1u, count);
  CInterfacePtr<IAssetInformation> info = exifInformation();
  CStreamAsset asset(encodedBlock(cameraTags(), Exiv2::littleEndian));
  EXPECT_EQ(kcomFailure, cataloging->readAssetInformation(&asset, 0, info));
  EXPECT_TRUE(setFieldNames(info).empty());
  EXPECT_EQ(kcomIndexOutOfRange, filter->readAssetInformation(&asset, 1, info));
}

}  // namespace
