// The embedded metadata a TIFF file holds, as the TIFF filter hands it to
// the sub-filters through the filter tests' host: the XMP packet and the
// IPTC record (tag 33723, else the Photoshop resources' 1028) as stored,
// and an EXIF block the plug-in's own EXIF filter reads the camera,
// exposure and GPS values of, whatever the file's byte order and form.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "ExifFilterTestSupport.h"
#include "FieldIdentifiers.h"
#include "IPlugInModule.h"
#include "SubFilterClassIDs.h"
#include "TestPaths.h"
#include "TestStreamAsset.h"
#include "TiffTestSupport.h"
#include "comsComponentsFactory.h"

namespace {

const std::string kAnpaHeader("\x1C\x01\x3C\x00", 4);

// What the plug-in's EXIF filter reads of `block`, into the fields of its
// map.
CInterfacePtr<IAssetInformation> exifValuesOf(const std::string& block) {
  CInterfacePtr<ISubFilter> exif;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_EXIFFilter, IID_ISubFilter,
                                                             reinterpret_cast<void**>(&exif)));
  CInterfacePtr<IAssetInformation> values = exifInformation();
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(kcomSuccess, stream->write(block.data(), block.size()));
  CTestStreamAsset* asset = CTestStreamAsset::create(stream, nullptr);
  EXPECT_EQ(kcomSuccess, exif->readAssetInformation(asset, 0, values));
  asset->Release();
  return values;
}

// A little-endian BigTIFF of a 2 x 1 grey image with a camera model and an
// EXIF directory of an original date and an f-number, laid byte by byte.
std::string bigTiffWithExif() {
  const auto le = [](u64 value, unsigned bytes) {
    std::string text;
    for (unsigned i = 0; i < bytes; ++i) text += char(value >> (8 * i));
    return text;
  };
  const auto entry = [&](u16 tag, u16 type, u64 count, const std::string& value) {
    return le(tag, 2) + le(type, 2) + le(count, 8) + value + std::string(8 - value.size(), '\0');
  };
  const u64 first = 16, firstBytes = 8 + 8 * 20 + 8, exif = first + firstBytes, exifBytes = 8 + 2 * 20 + 8;
  const u64 date = exif + exifBytes, pixels = date + 20;
  std::string file = std::string("II+\0\x08\0\0\0", 8) + le(first, 8) + le(8, 8);
  file += entry(256, 3, 1, le(2, 2)) + entry(257, 3, 1, le(1, 2)) + entry(258, 3, 1, le(8, 2)) +
          entry(262, 3, 1, le(1, 2)) + entry(272, 2, 5, std::string("VX-2\0", 5)) + entry(273, 16, 1, le(pixels, 8)) +
          entry(279, 16, 1, le(2, 8)) + entry(34665, 18, 1, le(exif, 8)) + le(0, 8);
  file += le(2, 8) + entry(33437, 5, 1, le(28, 4) + le(10, 4)) + entry(36867, 2, 20, le(date, 8)) + le(0, 8);
  return file + std::string("2020:02:02 01:07:00\0", 20) + std::string("\x10\x20", 2);
}

class TiffMetadata : public TiffFilterPlugIn {};

TEST_F(TiffMetadata, TheBlocksReachTheSubFiltersInBothByteOrders) {
  const std::string little = folder.path("little.tif"), big = folder.path("big.tif");
  ASSERT_TRUE(makePicture(little, "-depth 8"));
  ASSERT_TRUE(runQuietly(std::string(TIFFCP_PROGRAM) + " -B '" + little + "' '" + big + "'"));
  for (const std::string& path : {little, big}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(runQuietly(std::string(EXIFTOOL_PROGRAM) +
                           " -q -overwrite_original -XMP-dc:Title=Harbour '-IPTC:Caption-Abstract=The quay'"
                           " -IPTC:Keywords=boat -Make=Lumen -Model=VX-2 '-EXIF:DateTimeOriginal=2020:02:02 01:07:00'"
                           " -EXIF:FNumber=2.8 -GPSLatitude=41.5 -GPSLatitudeRef=S '" +
                           path + "'"));
    const size_t xmpCalls = host.xmp().calls().size(), exifCalls = host.exif().calls().size(),
                 iptcCalls = host.iptc().calls().size();
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    ASSERT_EQ(xmpCalls + 1, host.xmp().calls().size());
    ASSERT_EQ(exifCalls + 1, host.exif().calls().size());
    ASSERT_EQ(iptcCalls + 1, host.iptc().calls().size());
    EXPECT_EQ(outputOf(std::string(EXIFTOOL_PROGRAM) + " -b -XMP '" + path + "'"), host.xmp().calls().back().data);
    const std::string iptc = host.iptc().calls().back().data;
    EXPECT_EQ(kAnpaHeader, iptc.substr(0, 4));
    EXPECT_NE(std::string::npos, iptc.find("The quay"));
    EXPECT_NE(std::string::npos, iptc.find("boat"));
    const CInterfacePtr<IAssetInformation> exif = exifValuesOf(host.exif().calls().back().data);
    EXPECT_EQ("Lumen", stringField(exif, g_fidCameraManufacturer).value_or("<none>"));
    EXPECT_EQ("VX-2", stringField(exif, g_fidCameraModel).value_or("<none>"));
    EXPECT_EQ(localTime("2020-02-02 01:07:00"), dateField(exif, g_fidDateTimeOriginal).value_or(0));
    EXPECT_NEAR(2.8, realField(exif, g_fidFNumber).value_or(0), 1e-9);
    EXPECT_NEAR(-41.5, realField(exif, g_fidGPSLatitude).value_or(0), 1e-6);
    for (const auto& call : {host.xmp().calls().back(), host.exif().calls().back(), host.iptc().calls().back()}) {
      EXPECT_EQ(0, call.write);
    }
  }
}

TEST_F(TiffMetadata, ABigTiffsExifBlockIsClassicTiff) {
  const std::string path = folder.writeFile("big.tif", bigTiffWithExif());
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(path, info));
  ASSERT_EQ(1u, host.exif().calls().size());
  const std::string block = host.exif().calls()[0].data;
  EXPECT_EQ(std::string("II*\0", 4), block.substr(0, 4));
  const CInterfacePtr<IAssetInformation> exif = exifValuesOf(block);
  EXPECT_EQ("VX-2", stringField(exif, g_fidCameraModel).value_or("<none>"));
  EXPECT_EQ(localTime("2020-02-02 01:07:00"), dateField(exif, g_fidDateTimeOriginal).value_or(0));
  EXPECT_NEAR(2.8, realField(exif, g_fidFNumber).value_or(0), 1e-9);
  EXPECT_NEAR(2 / 72.0, info->real(g_fidWidth), 1e-9);
}

// A Photoshop image-resource block of one resource.
std::string photoshopResource(u16 id, const std::string& data) {
  const u32 size = u32(data.size());
  std::string block = "8BIM" + std::string{char(id >> 8), char(id)} + std::string(2, '\0');
  block += std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)} + data;
  return size % 2 ? block + '\0' : block;
}

TEST_F(TiffMetadata, AnIptcRecordOnlyAmongThePhotoshopResourcesIsTakenFromThere) {
  const std::string path = folder.path("photoshop.tif");
  ASSERT_TRUE(writeSyntheticTiff(path, {{4, 2, 0, false, {}}}));
  const std::string record = std::string("\x1C\x02\x78\x00\x07", 5) + "Caption";
  const std::string resources = photoshopResource(1005, std::string(16, '\0')) + photoshopResource(1028, record);
  TIFF* tiff = TIFFOpen(path.c_str(), "r+");
  ASSERT_TRUE(tiff);
  TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, u32(resources.size()), resources.data());
  TIFFRewriteDirectory(tiff);
  TIFFClose(tiff);
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(path, info));
  ASSERT_EQ(1u, host.iptc().calls().size());
  EXPECT_EQ(kAnpaHeader + record, host.iptc().calls()[0].data);
  EXPECT_TRUE(host.xmp().calls().empty());
}

TEST_F(TiffMetadata, WithoutTheSubFiltersTheTextTagsStillNameTheCamera) {
  const std::string path = folder.path("camera.tif");
  ASSERT_TRUE(makePicture(path, "-depth 8"));
  ASSERT_TRUE(runQuietly(std::string(EXIFTOOL_PROGRAM) + " -q -overwrite_original -Make=Lumen -Model=VX-2 '" + path +
                         "'"));
  host.remove(CLSID_EXIFFilter);
  host.xmp().answer = kcomFailure;
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(path, info));
  EXPECT_EQ("Lumen", info->text(g_fidCameraManufacturer));
  EXPECT_EQ("VX-2", info->text(g_fidCameraModel));
  EXPECT_TRUE(host.exif().calls().empty());
}

}  // namespace
