// Scitex CT files that the pixel converter's writer makes
// (AssetProcessors/PixelRecast/src/SCTWriter.h) from memory pixmaps of
// every depth it writes, read back through the filter plug-in: the samples
// the writer stored, the sizes at its resolution, and the padding of odd
// widths.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "PixelRecastTestSupport.h"
#include "RecordingAssetInformation.h"
#include "SCTWriter.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace scitex_writer_files_test {

// {30875072-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kScitexImportClass = {0x30875072, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class ScitexWriterFilesTest : public FilterPlugInTest {
 protected:
  ScitexWriterFilesTest() : FilterPlugInTest(SCITEX_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kScitexImportClass) {}
};

TEST_F(ScitexWriterFilesTest, WrittenFilesReadBackToTheSamplesWritten) {
  const unsigned width = 5, height = 3;
  for (unsigned bits : {8u, 24u, 32u}) {
    SCOPED_TRACE(bits);
    std::vector<u8> pixels(width * height * bits / 8);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8(i * 41 + 7);
    const tStreamRef stream = memoryStream();
    ASSERT_EQ(1, writePixmapToSCT(memoryPixmap(bits, width, height, pixels), parametersOf("Resolution=100"), stream));
    const std::string file = folder.writeFile("written.sct", streamBytes(stream));

    CRecordingAssetInformation* info = fresh();
    CTestFileAsset asset(file);
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, info));
    EXPECT_NEAR(width / 100.0, info->real(g_fidWidth), 1e-9);
    EXPECT_NEAR(100.0, info->real(g_fidVerticalResolution), 1e-6);
    EXPECT_EQ(bits == 8 ? 1 : 2, info->integer(g_fidColorMode));
    EXPECT_EQ(bits == 8 ? 0 : bits == 24 ? 1 : 3, info->integer(g_fidColorModel));

    // The stored samples: grey and ink values complemented, RGB as they are.
    void* out = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IColorSyncPixmap, 0, 0, &out));
    CInterfacePtr<IICCPixmap> icc(static_cast<IICCPixmap*>(out));
    icc->Release();
    std::string read(pixels.size(), '\0');
    ASSERT_EQ(kcomSuccess, icc->getPixelsInRect(0, 0, width, height, unsigned(read.size()), read.data()));
    for (size_t i = 0; i < pixels.size(); ++i)
      ASSERT_EQ(bits == 24 ? pixels[i] : u8(~pixels[i]), u8(read[i])) << "byte " << i;
  }
}

}  // namespace scitex_writer_files_test
