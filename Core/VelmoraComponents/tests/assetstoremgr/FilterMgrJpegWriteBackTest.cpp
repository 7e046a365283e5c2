// A record's values written back into a JPEG file through the filter
// manager, with the built JPEG, TIFF and XMP filter plug-ins in the library
// folder: the manager hands the write to the JPEG filter, which reaches
// the TIFF filter for EXIF and the XMP filter for its packet through the
// same manager, and the next read through the manager, and exiftool, give
// the new values.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "CMemoryAssetInformation.h"
#include "CommandOutput.h"
#include "FieldIdentifiers.h"
#include "IFilterMgr.h"
#include "JPEGTestImages.h"
#include "PhotoshopResourcesBuilder.h"
#include "TestFolder.h"
#include "WriteBackFileAsset.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "uStringUtils.h"

namespace {

// The constructor fills m_filterModules, so the three modules are named before a test body opens
// its session with withSession. All three are needed: EXIF and XMP values go through filters of
// their own.
class FilterMgrJpegWriteBack : public AssetStoreMgrTest {
 protected:
  FilterMgrJpegWriteBack() { m_filterModules = {JPEG_IMPORT_MODULE, TIFF_IMPORT_MODULE, XMP_IMPORT_MODULE}; }
};

// Makes a new information object that holds just these two fields. newObject answers 1 for
// success, not kcomSuccess. Each call gives a fresh object, so a value found in one after a read
// cannot be left over from an earlier step.
CInterfacePtr<IAssetInformation> urlAndExposure() {
  CStdSet<_GUID> fields;
  fields.add(g_fidImageURL);
  fields.add(g_fidExposureTime);
  CInterfacePtr<IAssetInformation> information;
  EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &information));
  return information;
}

// Gives "(none)" both when the field cannot be read and when the call succeeds with a null string.
// The returned units belong to the caller, so they are turned into UTF-8 text before they are
// disposed.
std::string urlOf(IAssetInformation* information) {
  unsigned short* units = nullptr;
  if (information->getFieldStringValue(g_fidImageURL, &units) != kcomSuccess || !units) return "(none)";
  const std::string url = CXString(units).getUTF8String();
  uStringDispose(units);
  return url;
}

// A 16 x 16 JPEG whose Photoshop resources hold `url` (resource 1035).
std::string jpegWithURL(const std::string& url) {
  const std::string jpeg = encodedImage(16, 16, 24);
  const std::string resources = psd_builder::record(1035, url);
  // A JPEG opens with its two-byte start marker, so the APP13 segment goes in right behind it. The
  // length 14 is given because the signature ends in a zero byte that belongs to it: 13 characters
  // plus the zero. Without the length the string would stop before that byte.
  return jpeg.substr(0, 2) + laidSegment(0xED, std::string("Photoshop 3.0\0", 14) + resources) + jpeg.substr(2);
}

TEST_F(FilterMgrJpegWriteBack, ARecordWrittenThroughTheManagerIsReadBackFromTheFile) {
  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    CInterfacePtr<IFilterMgr> filters;
    ASSERT_TRUE(manager);
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
    // Declared before the asset, so the folder is destroyed after it.
    const TestFolder folder;
    CFileAsset asset(folder.path("write_back.jpg"), jpegWithURL("http://old/page"));

    // This read shows that the old URL can be found at all, so the new one seen later must come
    // from the write.
    const CInterfacePtr<IAssetInformation> before = urlAndExposure();
    ASSERT_EQ(kcomSuccess, filters->readAssetInformation(&asset, before));
    EXPECT_EQ("http://old/page", urlOf(before));

    const CInterfacePtr<IAssetInformation> changed = urlAndExposure();
    unsigned short* url = nullptr;
    ASSERT_EQ(0, uStringNewFromCharString("http://new/page", &url));
    EXPECT_EQ(kcomSuccess, changed->setFieldStringValue(g_fidImageURL, url));
    uStringDispose(url);
    EXPECT_EQ(kcomSuccess, changed->setFieldRealValue(g_fidExposureTime, 1.0 / 125));
    ASSERT_EQ(kcomSuccess, filters->writeAssetInformation(changed, &asset));

    const CInterfacePtr<IAssetInformation> after = urlAndExposure();
    ASSERT_EQ(kcomSuccess, filters->readAssetInformation(&asset, after));
    EXPECT_EQ("http://new/page", urlOf(after));
    double exposure = 0;
    EXPECT_EQ(kcomSuccess, after->getFieldRealValue(g_fidExposureTime, &exposure));
    // EXPECT_DOUBLE_EQ allows a difference of only a few units in the last place, so a value
    // rounded on the way, such as 0.00801 for 0.008, would fail.
    EXPECT_DOUBLE_EQ(1.0 / 125, exposure);
  });
}

// What exiftool reads of `tag` ("XMP-dc:Title") in the file, lists joined
// by CR.
std::string exiftoolValue(const std::string& path, const char* tag) {
  // The C++ escape leaves a backslash and an r for the shell, and the single quotes pass both on
  // unchanged. With -s3 the program prints bare values without tag names.
  const std::string command = std::string(EXIFTOOL_PROGRAM) + " -s3 -sep '\\r' '-" + tag + "' '" + path + "'";
  int status = 0;
  std::string value = commandOutput(command, &status);
  EXPECT_EQ(0, status) << command;
  // Only the one line end closing the output is dropped. The test for empty comes first because
  // back() on an empty string is undefined.
  if (!value.empty() && value.back() == '\n') value.pop_back();
  // Each two-character separator becomes one CR, the form in which the test writes lists. The
  // output sea, backslash, r, boats is 10 characters long and becomes 9. The loop ends once no
  // pair is found.
  for (size_t at; (at = value.find("\\r")) != std::string::npos;) value.replace(at, 2, "\r");
  return value;
}

TEST_F(FilterMgrJpegWriteBack, ATitleAndKeywordsReachTheFilesXmpPacket) {
  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    CInterfacePtr<IFilterMgr> filters;
    ASSERT_TRUE(manager);
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
    const TestFolder folder;
    CFileAsset asset(folder.path("xmp_write_back.jpg"), encodedImage(16, 16, 24));
    CStdSet<_GUID> fields;
    fields.add(g_fidTitle);
    fields.add(g_fidKeywords);
    CInterfacePtr<IAssetInformation> values;
    ASSERT_EQ(1, CMemoryAssetInformation::newObject(fields, &values));
    // Only the first element names std::pair, and the second takes its type from it. The keywords
    // are one string with a CR between the items, which must arrive in the file as two list items.
    for (const auto& [field, text] : {std::pair{&g_fidTitle, "Harbour at dawn"}, {&g_fidKeywords, "sea\rboats"}}) {
      unsigned short* units = nullptr;
      ASSERT_EQ(0, uStringNewFromCharString(text, &units));
      EXPECT_EQ(kcomSuccess, values->setFieldStringValue(*field, units));
      uStringDispose(units);
    }
    ASSERT_EQ(kcomSuccess, filters->writeAssetInformation(values, &asset));
    // exiftool opens the file by its path in a process of its own, so these checks depend neither
    // on the manager nor on its filters for reading.
    EXPECT_EQ("Harbour at dawn", exiftoolValue(asset.path, "XMP-dc:Title"));
    EXPECT_EQ("sea\rboats", exiftoolValue(asset.path, "XMP-dc:Subject"));
  });
}

}  // namespace
