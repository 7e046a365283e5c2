// Files of the pixel converter's own PCX writer (AssetProcessors/PixelRecast
// PCXWriter.h), run-length coded and raw, read back through the filter's
// preview: RGB in three planes and line art in one plane of 1 bit (whose
// header palette makes 0 white) give the pixels written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "PCXWriter.h"
#include "PixelRecastTestSupport.h"
#include "RasterFilterTest.h"
#include "TestPaths.h"

namespace pcx_writer_read_back_test {

// {30875071-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kPcxImportClass = {0x30875071, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class PcxWriterReadBack : public RasterFilterTest {
 protected:
  PcxWriterReadBack() : RasterFilterTest(PCX_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kPcxImportClass) {}
};

TEST_F(PcxWriterReadBack, TheWritersFilesReadBackToThePixelsWritten) {
  constexpr unsigned kWidth = 37, kHeight = 5;  // odd, so that lines are padded
  for (const char* parameters : {"Compression=RLE", "Compression=None"}) {
    for (const unsigned bits : {24u, 1u}) {
      std::vector<u8> pixels = gradientPixels(bits == 1 ? 1 : 3, bits == 1 ? (kWidth + 7) / 8 : kWidth, kHeight);
      const tPixmapRef source = memoryPixmap(bits, kWidth, kHeight, pixels);
      const tStreamRef stream = memoryStream();
      ASSERT_EQ(1, writePixmapToPCX(source, parametersOf(parameters), stream)) << parameters << bits;
      const tRasterPicture written = picture(source);
      const tRasterPicture read = picture(preview(streamBytes(stream)));
      EXPECT_EQ(bits, read.bits) << parameters << bits;
      EXPECT_EQ(written.pixels, read.pixels) << parameters << bits;
    }
  }
}

}  // namespace pcx_writer_read_back_test
