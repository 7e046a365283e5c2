// Writing an information's values into EXIF blocks, through the EXIF
// sub-filter's ISubFilter and through the TIFF filter's ITIFFFilter with
// the EXIF-only flag: values read back through the filter and through
// Exiv2, the rational forms, blocks left byte for byte when nothing
// changed, the empty structure gaining its IFDs, what the map does not
// hold surviving tag by tag, the byte order kept, and refused data left as
// they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExifFilterTestSupport.h"
#include "ExifTestBlocks.h"
#include "FieldIdentifiers.h"
#include "IPlugInModule.h"
#include "ITIFFFilter.h"
#include "SubFilterClassIDs.h"

namespace {

enum class tWriter { kSubFilter, kTIFFFilter };

std::string writerName(const ::testing::TestParamInfo<tWriter>& info) {
  return info.param == tWriter::kSubFilter ? "SubFilter" : "TIFFFilter";
}

std::string tagText(const Exiv2::ExifData& tags, const char* key) {
  const auto found = tags.findKey(Exiv2::ExifKey(key));
  return found == tags.end() ? std::string("(none)") : found->toString();
}

// The tags of a block by key, each with its type and value, leaving out
// the offsets that a new layout moves.
std::vector<std::string> tagLines(const std::string& block, const std::vector<std::string>& leftOut) {
  std::vector<std::string> lines;
  for (const Exiv2::Exifdatum& datum : decodedTags(block)) {
    const std::string key = datum.key();
    if (std::find(leftOut.begin(), leftOut.end(), key) != leftOut.end()) continue;
    lines.push_back(key + " " + datum.typeName() + " " + datum.toString());
  }
  return lines;
}

std::string thumbnailOf(const std::string& block) {
  const Exiv2::ExifData tags = decodedTags(block);
  const Exiv2::DataBuf thumbnail = Exiv2::ExifThumbC(tags).copy();
  return std::string(reinterpret_cast<const char*>(thumbnail.pData_), thumbnail.size_);
}

class ExifWrite : public TiffImportPlugIn, public ::testing::WithParamInterface<tWriter> {
 protected:
  void SetUp() override {
    TiffImportPlugIn::SetUp();
    subFilter = createFilter<ISubFilter>(CLSID_EXIFFilter, IID_ISubFilter);
    tiffFilter = createFilter<ITIFFFilter>(CLSID_TiffImport, IID_ITIFFFilter);
    reader = createFilter<ISubFilter>(CLSID_EXIFFilter, IID_ISubFilter);
    ASSERT_TRUE(subFilter && tiffFilter && reader);
  }

  tResultCode write(IAssetInformation* info, CStreamAsset* asset) {
    return GetParam() == tWriter::kSubFilter ? subFilter->writeAssetInformation(info, 0, asset)
                                             : tiffFilter->writeAssetInformation(info, 0, kTIFFWriteExifOnly, asset);
  }

  // `block` written with `info`; the answer in *result.
  std::string written(const std::string& block, IAssetInformation* info, tResultCode* result = nullptr) {
    CStreamAsset asset(block);
    const tResultCode answer = write(info, &asset);
    if (result) {
      *result = answer;
    } else {
      EXPECT_EQ(kcomSuccess, answer);
    }
    return asset.bytes();
  }

  CInterfacePtr<IAssetInformation> readBack(const std::string& block) {
    CInterfacePtr<IAssetInformation> info = exifInformation();
    CStreamAsset asset(block);
    EXPECT_EQ(kcomSuccess, reader->readAssetInformation(&asset, 0, info));
    return info;
  }

  CInterfacePtr<ISubFilter> subFilter, reader;
  CInterfacePtr<ITIFFFilter> tiffFilter;
};

TEST_P(ExifWrite, ChangedExposureDateAndPositionReadBackEqual) {
  const unsigned taken = localTime("2025-07-14 21:30:05");
  CInterfacePtr<IAssetInformation> info = exifInformation();
  setReal(info, g_fidExposureTime, 1.0 / 60);
  setDate(info, g_fidDateTimeOriginal, taken);
  setReal(info, g_fidGPSLatitude, 40.7128);
  setReal(info, g_fidGPSLongitude, -74.006);
  setReal(info, g_fidGPSAltitude, 12.5);
  for (const Exiv2::ByteOrder order : {Exiv2::littleEndian, Exiv2::bigEndian}) {
    SCOPED_TRACE(order);
    const std::string block = written(encodedBlock(cameraTags(), order), info);
    CInterfacePtr<IAssetInformation> back = readBack(block);
    EXPECT_DOUBLE_EQ(1.0 / 60, realField(back, g_fidExposureTime).value_or(0));
    EXPECT_EQ(taken, dateField(back, g_fidDateTimeOriginal));
    EXPECT_NEAR(40.7128, realField(back, g_fidGPSLatitude).value_or(0), 1e-6);
    EXPECT_NEAR(-74.006, realField(back, g_fidGPSLongitude).value_or(0), 1e-6);
    EXPECT_DOUBLE_EQ(12.5, realField(back, g_fidGPSAltitude).value_or(0));

    const Exiv2::ExifData tags = decodedTags(block);
    EXPECT_EQ(block.substr(0, 2), order == Exiv2::bigEndian ? "MM" : "II");
    EXPECT_EQ("1/60", tagText(tags, "Exif.Photo.ExposureTime"));
    EXPECT_EQ("2025:07:14 21:30:05", tagText(tags, "Exif.Photo.DateTimeOriginal"));
    EXPECT_EQ("40/1 42/1 46080/1000", tagText(tags, "Exif.GPSInfo.GPSLatitude"));
    EXPECT_EQ("N", tagText(tags, "Exif.GPSInfo.GPSLatitudeRef"));
    EXPECT_EQ("74/1 0/1 21600/1000", tagText(tags, "Exif.GPSInfo.GPSLongitude"));
    EXPECT_EQ("W", tagText(tags, "Exif.GPSInfo.GPSLongitudeRef"));
    EXPECT_EQ("12500/1000", tagText(tags, "Exif.GPSInfo.GPSAltitude"));
    EXPECT_EQ("0", tagText(tags, "Exif.GPSInfo.GPSAltitudeRef"));
  }
}

// The software and the lens are the camera's own, which the record's
// values (filled from XMP first) must not replace; whether the flash fired
// is one bit of a tag whose other bits stay.
TEST_P(ExifWrite, FlashAndOrientationAreWrittenSoftwareAndLensKept) {
  Exiv2::ExifData tags = cameraTags();
  tags["Exif.Image.Software"] = "Camera 1.0";
  tags["Exif.Photo.LensModel"] = "VX 50mm";
  tags["Exif.Photo.Flash"] = uint16_t(0x18);
  CInterfacePtr<IAssetInformation> info = exifInformation();
  setString(info, g_fidCreatingSoftware, "Editor 7");
  setString(info, g_fidLensModel, "Another lens");
  setBoolean(info, g_fidFlashFired, true);
  setReal(info, g_fidImageOrientation, 6);
  const Exiv2::ExifData back = decodedTags(written(encodedBlock(tags, Exiv2::littleEndian), info));
  EXPECT_EQ("Camera 1.0", tagText(back, "Exif.Image.Software"));
  EXPECT_EQ("VX 50mm", tagText(back, "Exif.Photo.LensModel"));
  EXPECT_EQ(std::to_string(0x19), tagText(back, "Exif.Photo.Flash"));
  EXPECT_EQ("6", tagText(back, "Exif.Image.Orientation"));
}

TEST_P(ExifWrite, RealsBecomeTheirRationals) {
  const struct {
    const _GUID* field;
    double value;
    const char* key;
    const char* rational;
  } cases[] = {
      {&g_fidExposureTime, 0.004, "Exif.Photo.ExposureTime", "1/250"},
      {&g_fidExposureTime, 0.0123, "Exif.Photo.ExposureTime", "1/81"},
      {&g_fidExposureTime, 0.3, "Exif.Photo.ExposureTime", "300000/1000000"},
      {&g_fidExposureTime, 2.5, "Exif.Photo.ExposureTime", "2500/1000"},
      {&g_fidFNumber, 5.6, "Exif.Photo.FNumber", "5600/1000"},
      {&g_fidExposureBias, -1.0 / 3, "Exif.Photo.ExposureBiasValue", "-333/1000"},
      {&g_fidFocalLength, 35.25, "Exif.Photo.FocalLength", "35250/1000"},
      {&g_fidFocalLength35mmFilm, 52.4, "Exif.Photo.FocalLengthIn35mmFilm", "52"},
      {&g_fidGPSLatitude, 10.999999999, "Exif.GPSInfo.GPSLatitude", "11/1 0/1 0/1000"},
      {&g_fidGPSAltitude, -3.25, "Exif.GPSInfo.GPSAltitude", "3250/1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rational);
    CInterfacePtr<IAssetInformation> info = exifInformation();
    setReal(info, *c.field, c.value);
    EXPECT_EQ(c.rational, tagText(decodedTags(written(encodedBlock(cameraTags(), Exiv2::littleEndian), info)), c.key));
  }
}

TEST_P(ExifWrite, TheBlocksOwnValuesOrNoneLeaveItByteForByte) {
  // Texts that are not UTF-8, hold line feeds or are padded to a width
  // change on their way into an information; handed back, they are still
  // the block's own.
  Exiv2::ExifData texts;
  texts["Exif.Image.Make"] = "Caf\xE9 Optics";
  texts["Exif.Image.Model"] = "VX-1\nPro";
  texts["Exif.Image.Software"] = "Firmware 1.0      ";
  for (const std::string& block :
       {encodedBlock(cameraTags(), Exiv2::littleEndian), encodedBlock(cameraTagsWithExtras(), Exiv2::bigEndian),
        encodedBlock(texts, Exiv2::littleEndian), emptyStructure()}) {
    EXPECT_EQ(block, written(block, exifInformation()));
    EXPECT_EQ(block, written(block, readBack(block)));
  }
}

TEST_P(ExifWrite, TheEmptyStructureGainsTheIFDsItNeeds) {
  const struct {
    const char* name;
    const _GUID* field;
    std::vector<std::string> keys;
  } cases[] = {
      {"IFD0", &g_fidCameraModel, {"Exif.Image.Model"}},
      {"EXIF IFD", &g_fidFNumber, {"Exif.Image.ExifTag", "Exif.Photo.FNumber"}},
      {"GPS IFD", &g_fidGPSAltitude, {"Exif.Image.GPSTag", "Exif.GPSInfo.GPSAltitudeRef", "Exif.GPSInfo.GPSAltitude"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IAssetInformation> info = exifInformation();
    if (c.field == &g_fidCameraModel) {
      setString(info, *c.field, "VX-2");
    } else {
      setReal(info, *c.field, 4);
    }
    const std::string block = written(emptyStructure(), info);
    std::vector<std::string> keys;
    for (const Exiv2::Exifdatum& datum : decodedTags(block)) keys.push_back(datum.key());
    EXPECT_EQ(c.keys, keys);
  }
  CInterfacePtr<IAssetInformation> info = readBack(encodedBlock(cameraTags(), Exiv2::bigEndian));
  CInterfacePtr<IAssetInformation> back = readBack(written(emptyStructure(), info));
  EXPECT_EQ(15u, setFieldNames(back).size());
  EXPECT_EQ("Harbour at dawn", stringField(back, g_fidUserComment));
  EXPECT_NEAR(-48.8566, realField(back, g_fidGPSLatitude).value_or(0), 1e-4);
}

TEST_P(ExifWrite, WhatTheMapDoesNotHoldSurvivesAWrite) {
  const struct {
    const char* name;
    const _GUID* field;
    const char* text;
    const char* key;
  } cases[] = {
      // Same length: Exiv2 updates the value where it lies.
      {"in place", &g_fidCameraModel, "VX-2", "Exif.Image.Model"},
      // Longer: the block is laid out again.
      {"laid out again", &g_fidCameraModel, "VX-2 Professional Edition", "Exif.Image.Model"},
      {"new comment", &g_fidUserComment, "Quai \xC3\xA0 l'aube", "Exif.Photo.UserComment"},
  };
  for (const Exiv2::ByteOrder order : {Exiv2::littleEndian, Exiv2::bigEndian}) {
    const std::string block = encodedBlock(cameraTagsWithExtras(), order);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (order == Exiv2::bigEndian ? " big-endian" : " little-endian"));
      CInterfacePtr<IAssetInformation> info = exifInformation();
      setString(info, *c.field, c.text);
      const std::string changed = written(block, info);
      ASSERT_NE(block, changed);
      EXPECT_EQ(block.substr(0, 4), changed.substr(0, 4));
      const std::vector<std::string> moved = {c.key, "Exif.Image.ExifTag", "Exif.Image.GPSTag",
                                              "Exif.Thumbnail.JPEGInterchangeFormat"};
      EXPECT_EQ(tagLines(block, moved), tagLines(changed, moved));
      EXPECT_EQ(tagText(decodedTags(block), "Exif.Photo.MakerNote"), tagText(decodedTags(changed), "Exif.Photo.MakerNote"));
      EXPECT_EQ(thumbnailOf(block), thumbnailOf(changed));
      EXPECT_FALSE(thumbnailOf(changed).empty());
      EXPECT_EQ(c.text, stringField(readBack(changed), *c.field));
    }
  }
}

TEST_P(ExifWrite, AValueSharingItsBytesWithAnotherTagIsStillWritten) {
  // Exiv2 writes such a block in place and puts the other tag's old bytes
  // back over the new value, reporting success.
  const u32 values = 8 + 2 + 2 * 12 + 4;
  const std::string block =
      laidStructure({{0x010F, 2, 8, values}, {0xC7F1, 7, 8, values}}, 0) + std::string("Abcdefg\0", 8);
  CInterfacePtr<IAssetInformation> info = exifInformation();
  setString(info, g_fidCameraManufacturer, "Zyxwvut");
  const std::string changed = written(block, info);
  EXPECT_EQ("Zyxwvut", stringField(readBack(changed), g_fidCameraManufacturer));
  EXPECT_EQ("65 98 99 100 101 102 103 0", tagText(decodedTags(changed), "Exif.Image.0xc7f1"));
}

TEST_P(ExifWrite, RefusedDataAreLeftAsTheyWere) {
  const tLaidEntry stripOffsets = {0x0111, 4, 1, 8};
  for (const std::string& bytes :
       {std::string("\xFF\xD8\xFF\xE0 not TIFF", 12), std::string(), std::string("MM\0+\0\0\0\x08", 8),
        laidStructure({stripOffsets}, 0)}) {
    SCOPED_TRACE(bytes);
    CInterfacePtr<IAssetInformation> info = exifInformation();
    setString(info, g_fidCameraModel, "VX-2");
    tResultCode result = kcomSuccess;
    EXPECT_EQ(bytes, written(bytes, info, &result));
    EXPECT_EQ(kcomFailure, result);
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, ExifWrite, ::testing::Values(tWriter::kSubFilter, tWriter::kTIFFFilter),
                         writerName);

}  // namespace
