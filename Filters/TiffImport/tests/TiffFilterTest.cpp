// The TIFF filter as the JPEG filter's EXIF write-back finds it: one
// format, ITIFFFilter writing the EXIF fields with the EXIF-only flag into
// a bare TIFF structure, which, holding no image, is no TIFF file to
// catalog, preview or write back into without the flag.

#include <gtest/gtest.h>

#include <string>

#include "ExifFilterTestSupport.h"
#include "ExifTestBlocks.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "ITIFFFilter.h"
#include "SubFilterClassIDs.h"
#include "uerErrors.h"

namespace {

class TiffFilter : public TiffImportPlugIn {
 protected:
  void SetUp() override {
    TiffImportPlugIn::SetUp();
    filter = createFilter<ITIFFFilter>(CLSID_TiffImport, IID_ITIFFFilter);
    ASSERT_TRUE(filter);
    info = exifInformation();
    setString(info, g_fidCameraModel, "VX-2");
  }

  CInterfacePtr<ITIFFFilter> filter;
  CInterfacePtr<IAssetInformation> info;
};

TEST_F(TiffFilter, ItHasOneFormat) {
  CInterfacePtr<IFilter1> formats;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&formats)));
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, formats->countSupportedFormats(&count));
  EXPECT_EQ(1u, count);
}

TEST_F(TiffFilter, TheEXIFOnlyFlagWritesABareStructureAndOnlyFormat0) {
  const std::string block = encodedBlock(cameraTags(), Exiv2::littleEndian);
  const struct {
    unsigned flags, formatIndex;
    tResultCode result;
    bool changes;
  } cases[] = {
      {0, 0, kcomFailure, false},  {1, 0, kcomFailure, false},         {4, 0, kcomFailure, false},
      {16, 0, kcomFailure, false}, {8, 1, kcomIndexOutOfRange, false}, {8, 0, kcomSuccess, true},
      {8 | 1, 0, kcomSuccess, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    CStreamAsset asset(block);
    EXPECT_EQ(c.result, filter->writeAssetInformation(info, c.formatIndex, c.flags, &asset));
    EXPECT_EQ(c.changes, asset.bytes() != block);
    uerResetError();
  }
}

TEST_F(TiffFilter, DataBehindTheEXIFIdentifierAreNoTIFFStructure) {
  const std::string prefixed = std::string("Exif\0\0", 6) + encodedBlock(cameraTags(), Exiv2::littleEndian);
  CStreamAsset asset(prefixed);
  EXPECT_EQ(kcomFailure, filter->writeAssetInformation(info, 0, kTIFFWriteExifOnly, &asset));
  EXPECT_EQ(prefixed, asset.bytes());
}

TEST_F(TiffFilter, ItCatalogsNothingAndMakesNoPreviewOfAnImagelessStructure) {
  CStreamAsset asset(encodedBlock(cameraTags(), Exiv2::littleEndian));
  void* preview = nullptr;
  EXPECT_EQ(kcomFailure, filter->getPreview(&asset, 0, IID_IPixmap, 64, 64, 0, &preview));
  EXPECT_EQ(nullptr, preview);
  CInterfacePtr<IFilter1> cataloging;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&cataloging)));
  CInterfacePtr<IAssetInformation> read = exifInformation();
  EXPECT_EQ(kcomFailure, cataloging->readAssetInformation(&asset, 0, read));
  EXPECT_TRUE(setFieldNames(read).empty());
  EXPECT_EQ(kcomFailure, cataloging->getPreview(&asset, 0, IID_IPixmap, 64, 64, &preview));
  EXPECT_EQ(nullptr, preview);
}

}  // namespace
