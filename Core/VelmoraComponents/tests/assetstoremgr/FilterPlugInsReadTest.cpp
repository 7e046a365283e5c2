// Files of every raster format and an XMP side-car read end to end: the
// built filter plug-ins (JPEG, PNG, Photoshop, XMP, and TIFF for EXIF) in
// the library folder, the format list the manager builds from them, and
// the raster filters' sub-filter calls served by the real XMP and EXIF
// filters through that list. The files are written by ImageMagick and given their
// XMP by exiftool while the test runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CLocaleDescriptor.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "comsComponentsFactory.h"
#include "locLocaleFiles.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

class FilterPlugInsRead : public AssetStoreMgrTest {
 protected:
  FilterPlugInsRead() {
    m_filterModules = {JPEG_IMPORT_MODULE, PNG_IMPORT_MODULE, PSD_IMPORT_MODULE, XMP_IMPORT_MODULE,
                       TIFF_IMPORT_MODULE};
  }
  // The plug-ins' format names are their string resources in the installed
  // languages: those of the committed locale files.
  void SetUp() override {
    AssetStoreMgrTest::SetUp();
    locUseFolder(VELMORA_SOURCE_DIR "/conf/locales");
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
  }
  void TearDown() override {
    locUseFolder(nullptr);
    EXPECT_EQ(1, CLocaleDescriptor::initializeFromDisk());
    AssetStoreMgrTest::TearDown();
  }
};

bool shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Writes the picture `name` of `geometry` with ImageMagick (`options`
// before the output; no picture without a geometry) and gives it the
// metadata `tags` (exiftool's arguments).
bool makeFile(const TestFolder& folder, const std::string& name, const std::string& geometry,
              const std::string& options, const std::string& tags) {
  const std::string path = folder.path(name);
  if (!geometry.empty() &&
      !shell(std::string(CONVERT_PROGRAM) + " -size " + geometry + " xc:red " + options + " '" + path + "'")) {
    return false;
  }
  return shell(std::string(EXIFTOOL_PROGRAM) + " -q -overwrite_original " + tags + " '" + path + "'");
}

// The file `path` as the manager's temporary asset named `name`.
CInterfacePtr<IAssetAccess> assetOf(IAssetStoreMgr* manager, const std::string& path, const std::string& name) {
  CInterfacePtr<IDataStream> data;
  osFileSpec file(path.c_str());
  EXPECT_EQ(kcomSuccess, createFileStreamInstance(&file, 0, 0, &data));
  unsigned short* text = nullptr;
  EXPECT_EQ(0u, uStringNewFromCharString(name.c_str(), &text));
  CInterfacePtr<IAssetAccess> asset;
  EXPECT_EQ(kcomSuccess, manager->createTempAssetAccessFromData(&text, data, nullptr, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, &asset));
  uStringDispose(text);
  return asset;
}

std::string textOf(IAssetInformation* info, const _GUID& field) {
  unsigned short* text = nullptr;
  if (info->getFieldStringValue(field, &text) != kcomSuccess || !text) return "<unset>";
  const std::string utf8 = utf8Of(CXString(text));
  uStringDispose(text);
  return utf8;
}

double realOf(IAssetInformation* info, const _GUID& field) {
  double value = -1;
  info->getFieldRealValue(field, &value);
  return value;
}

TEST_F(FilterPlugInsRead, AFolderOfEveryFormatIsReadThroughTheFilterManager) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  struct tExpected {
    const _GUID* field;
    const char* text;
  };
  const struct {
    const char* name;
    const char* geometry;
    const char* options;
    const char* tags;
    double width;  // inches
    std::vector<tExpected> texts;
  } files[] = {
      {"photo.jpg",
       "30x20",
       "-units PixelsPerInch -density 150",
       "-XMP-dc:Title=Harbour -EXIF:Model=Lumen",
       0.2,
       {{&g_fidFileFormat, "JPEG Image"},
        {&g_fidCompression, "JPEG baseline"},
        {&g_fidTitle, "Harbour"},  // through the XMP filter
        {&g_fidCameraModel, "Lumen"}}},  // through the EXIF filter
      {"progressive.jpg",
       "40x20",
       "-interlace Plane",
       "-XPTitle=Boat '-XPKeywords=alpha; beta,gamma'",
       40.0 / 72,
       {{&g_fidFileFormat, "JPEG Image"},
        {&g_fidCompression, "JPEG progressive"},
        {&g_fidTitle, "Boat"},
        {&g_fidKeywords, "alpha\rbeta\rgamma"},
        {&g_fidCameraModel, "<unset>"}}},
      {"picture.png",
       "40x10",
       "",
       "-XMP-dc:Title=Quay",
       40.0 / 72,
       {{&g_fidFileFormat, "PNG Image"}, {&g_fidTitle, "Quay"}, {&g_fidCameraModel, "<unset>"}}},
      {"layered.psd",
       "20x10",
       "-units PixelsPerInch -density 100",
       "-XMP-dc:Title=Dock -EXIF:Model=Lumen",
       0.2,
       {{&g_fidFileFormat, "Photoshop Document"}, {&g_fidTitle, "Dock"}, {&g_fidCameraModel, "Lumen"}}},
      {"side.xmp", "", "", "-XMP-dc:Title=Pier", -1, {{&g_fidFileFormat, "XMP Metadata File"}, {&g_fidTitle, "Pier"}}},
  };
  for (const auto& file : files) ASSERT_TRUE(makeFile(folder, file.name, file.geometry, file.options, file.tags));

  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [&](tSession& s) {
    // The string cache that the base library's start makes in the
    // application, for the plug-ins' format names.
    ASSERT_EQ(1, xStringInit());
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    CInterfacePtr<IFilterMgr> filters;
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
    CStdSet<_GUID> fields;
    for (const _GUID* field :
         {&g_fidFileFormat, &g_fidCompression, &g_fidWidth, &g_fidTitle, &g_fidKeywords, &g_fidCameraModel}) {
      fields.add(*field);
    }
    for (const auto& file : files) {
      SCOPED_TRACE(file.name);
      CInterfacePtr<IAssetInformation> info;
      ASSERT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));
      ASSERT_EQ(kcomSuccess, filters->readAssetInformation(assetOf(manager, folder.path(file.name), file.name), info));
      EXPECT_NEAR(file.width, realOf(info, g_fidWidth), 1e-6);
      for (const tExpected& expected : file.texts) {
        EXPECT_EQ(expected.text, textOf(info, *expected.field)) << utf8Of(CXString(*expected.field));
      }
    }
    xStringExit();
  });
}

}  // namespace
