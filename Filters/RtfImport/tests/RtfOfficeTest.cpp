// The RTF filter plug-in over the installed office suite: a document with
// two faces, coloured text, a table and a picture gets the first page as
// the suite lays it out for its thumbnail and preview, compared with the
// suite's own soffice --convert-to png of the same file. Skipped, saying
// why, where the suite is not installed.

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "MemoryOptions.h"
#include "OfficeSuiteSupport.h"
#include "ReadingFilterInterfaces.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "TextAssets.h"
#include "comRegistry.h"

namespace rtf_office_test {

namespace fs = std::filesystem;
using namespace office_test;

// {497A3E31-7CED-4105-A8F5-BE6719FC2B9D}
constexpr _GUID kRtfImportClass = {0x497A3E31, 0x7CED, 0x4105, {0xA8, 0xF5, 0xBE, 0x67, 0x19, 0xFC, 0x2B, 0x9D}};

// A green PNG picture of 120 x 60 pixels as the hex digits RTF embeds.
std::string pictureHex() {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = 120, image.height = 60, image.format = PNG_FORMAT_RGB;
  std::vector<u8> pixels(size_t(image.width) * image.height * 3);
  for (size_t i = 0; i < pixels.size(); i += 3) pixels[i + 1] = 0xB0;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::vector<u8> bytes(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
  std::string hex;
  char digits[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    hex += digits;
  }
  return hex;
}

std::string richDocument() {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman DejaVu Serif;}{\\f1\\fmodern DejaVu Sans Mono;}}"
         "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green40\\blue200;}"
         "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
         "\\f0\\fs56\\cf1 Harvest report\\par"
         "\\f1\\fs28\\cf2 Figures in a fixed face\\par\\cf0"
         "\\trowd\\trgaph108\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx3000"
         "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx6000"
         "\\pard\\intbl\\f0\\fs24 Wheat\\cell 1200\\cell\\row"
         "\\trowd\\trgaph108\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx3000"
         "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx6000"
         "\\pard\\intbl Barley\\cell 800\\cell\\row\\pard\\par"
         "{\\pict\\pngblip\\picw120\\pich60\\picwgoal2400\\pichgoal1200 " +
         pictureHex() + "}\\par}";
}

// Pixels clearly red, as the title is drawn.
size_t redPixels(const tPicture& picture) {
  size_t count = 0;
  for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
    count += picture.rgb[i] > 150 && picture.rgb[i + 1] < 80 && picture.rgb[i + 2] < 80;
  return count;
}

class RtfOfficeTest : public InstalledLocales {
 protected:
  static void SetUpTestSuite() { setenv("VELMORA_OFFICE_WORKER", OFFICE_WORKER, 1); }

  void SetUp() override {
    const std::string missing = suiteMissing();
    if (!missing.empty()) GTEST_SKIP() << "the office suite is needed: " << missing;
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    const osFileSpec plugIn(RTF_IMPORT_MODULE), components(ERROR_CLASSES_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&components));
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kRtfImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(&host, &options));
    std::string pattern = fs::temp_directory_path().string() + "/rtf-office-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder = pattern;
  }
  void TearDown() override {
    filter = nullptr;
    if (!folder.empty()) fs::remove_all(folder);
  }

  CTestUnknown host;
  CMemoryOptions options;
  CInterfacePtr<IFilter1> filter;
  std::string folder;
};

TEST_F(RtfOfficeTest, TheThumbnailAndPreviewAreTheFirstPageAsTheSuiteLaysItOut) {
  const std::string rtf = richDocument();
  const std::string path = folder + "/report.rtf";
  std::ofstream(path, std::ios::binary) << rtf;
  const tPicture suites = decodeFile(convertWithSuite(path, "png", folder));
  ASSERT_GT(suites.width, 0u);

  CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  fields.add(g_fidReadProblems);
  CTextAsset asset(rtf, "rtf");
  // A file of the POSIX file store is laid out in place, other assets from
  // a copy of their bytes.
  CTestFileAsset file(path, true);
  for (IAssetAccess* read : {static_cast<IAssetAccess*>(&asset), static_cast<IAssetAccess*>(&file)}) {
    SCOPED_TRACE(read == &file ? "a file" : "bytes");
    CRecordingAssetInformation record(fields);
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(read, 0, &record));
    EXPECT_FALSE(record.has(g_fidReadProblems)) << record.text(g_fidReadProblems);
    const tPicture thumbnail = pictureOf(record.pixmap(g_fidThumbnail));
    EXPECT_EQ(suites.width, thumbnail.width);
    EXPECT_EQ(suites.height, thumbnail.height);
    EXPECT_LE(meanDifference(thumbnail, suites), kMatchingMeanDifference);
    EXPECT_GT(redPixels(thumbnail), 500u) << "the title's colour";
    EXPECT_DOUBLE_EQ(96.0, record.real(g_fidHorizontalResolution));
  }

  // A file the suite refuses (binary picture data cut short, which the
  // filter's own reader skips) is named as the user's own file, not as a
  // copy of it.
  const std::string refused = folder + "/refused.rtf";
  std::ofstream(refused, std::ios::binary) << R"({\rtf1 a{\pict\bin5 }{}\\}b{\field{\*\fldinst x}}\cell\row})";
  CTestFileAsset refusedFile(refused, true);
  CRecordingAssetInformation refusedRecord(fields);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&refusedFile, 0, &refusedRecord));
  EXPECT_NE(std::string::npos, refusedRecord.text(g_fidReadProblems).find("cannot open " + refused))
      << refusedRecord.text(g_fidReadProblems);
  EXPECT_TRUE(refusedRecord.pixmap(g_fidThumbnail)) << "the drawing of its text";

  void* preview = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &preview));
  const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
  static_cast<IPixmap*>(preview)->Release();
  EXPECT_LE(meanDifference(pictureOf(pixmap), suites), kMatchingMeanDifference);

  // A document that does not read to its end still gets no picture.
  CTextAsset broken("{\\rtf1 unclosed text", "rtf");
  preview = nullptr;
  EXPECT_EQ(kcomFailure, filter->getPreview(&broken, 0, IID_IPixmap, 0, 0, &preview));
  EXPECT_EQ(nullptr, preview);
}

}  // namespace rtf_office_test
