// PCX and DCX files that ImageMagick and netpbm's ppmtopcx write (1-bit,
// 16-colour in 4 planes, 8-bit with a palette, 24-bit in 3 planes), read
// through the filter's preview and compared pixel by pixel with Pillow's
// decode of the same file; a DCX's pages each compared with the PCX file
// of the same picture.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "RasterFilterTest.h"
#include "TestPaths.h"

namespace pcx_tool_files_test {

// {30875071-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kPcxImportClass = {0x30875071, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class PcxToolFiles : public RasterFilterTest {
 protected:
  PcxToolFiles() : RasterFilterTest(PCX_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kPcxImportClass) {}

  void SetUp() override {
    RasterFilterTest::SetUp();
    writeSourcePhoto();
  }
};

TEST_F(PcxToolFiles, NetpbmsFilesMatchPillow) {
  const struct {
    const char* name;
    const char* command;
    unsigned bits;
  } cases[] = {
      {"mono.pcx", "ppmtopgm {}/source.ppm | pgmtopbm -threshold | ppmtopcx", 1},
      {"planes4.pcx", "pnmquant 16 {}/source.ppm | ppmtopcx -planes 4", 24},
      {"palette8.pcx", "pnmquant 200 {}/source.ppm | ppmtopcx -8bit", 24},
      {"rgb24.pcx", "ppmtopcx -24bit {}/source.ppm", 24},
  };
  for (const auto& c : cases) {
    std::string command = c.command;
    ASSERT_TRUE(run("PATH=\"$(dirname " + std::string(PPMTOPCX_PROGRAM) + "):$PATH\"; " + command + " > {}/" + c.name))
        << c.name;
    expectPillowsPixels(c.name, c.bits, PIL_PYTHON, PIL_DECODE_SCRIPT);
  }
}

TEST_F(PcxToolFiles, ImageMagicksFilesMatchPillowAndADcxHoldsItsPages) {
  ASSERT_TRUE(run(std::string(CONVERT_PROGRAM) + " {}/source.ppm {}/rgb.pcx"));
  expectPillowsPixels("rgb.pcx", 24, PIL_PYTHON, PIL_DECODE_SCRIPT);
  ASSERT_TRUE(run(std::string(CONVERT_PROGRAM) + " {}/source.ppm -flop {}/flopped.pcx"));
  ASSERT_TRUE(run(std::string(CONVERT_PROGRAM) + " {}/source.ppm {}/flopped.pcx {}/source.ppm dcx:{}/pages.dcx"));
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readFileInto(folder.path("pages.dcx"), info, 2));
  EXPECT_EQ(3, info->integer(g_fidNumberOfPages));
  const CInterfacePtr<IPixmap> pixmap = previewOfFile(folder.path("pages.dcx"), 2);
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  const char* sameAs[] = {"rgb.pcx", "flopped.pcx", "rgb.pcx"};
  for (unsigned page = 0; page < 3; ++page) {
    ASSERT_EQ(kcomSuccess, pages->setPage(page));
    EXPECT_EQ(picture(previewOfFile(folder.path(sameAs[page]))).pixels, picture(pixmap).pixels) << page;
  }
}

}  // namespace pcx_tool_files_test
