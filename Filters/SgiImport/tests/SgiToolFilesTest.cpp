// SGI files that ImageMagick (one to four channels, one and two bytes a
// sample, run-length and verbatim) and netpbm's pnmtosgi write, read
// through the filter's preview and compared pixel by pixel with Pillow's
// decode of the same file.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "RasterFilterTest.h"
#include "TestPaths.h"

namespace sgi_tool_files_test {

// {C08C8D2A-7B7E-4079-8B73-58FDAC424B47}
constexpr _GUID kSgiImportClass = {0xC08C8D2A, 0x7B7E, 0x4079, {0x8B, 0x73, 0x58, 0xFD, 0xAC, 0x42, 0x4B, 0x47}};

// Checks the reader against files it had no part in making: each test has an outside program
// convert the same source photo, then compares the preview's pixels with Pillow's. SetUp writes
// that photo anew for each test, and the commands find it as source.ppm in the test's folder,
// which {} stands for.
class SgiToolFiles : public RasterFilterTest {
 protected:
  SgiToolFiles() : RasterFilterTest(SGI_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kSgiImportClass) {}

  void SetUp() override {
    RasterFilterTest::SetUp();
    writeSourcePhoto();
  }
};

TEST_F(SgiToolFiles, ImageMagicksFilesMatchPillow) {
  const struct {
    const char* name;
    const char* options;
    // The expected depth of the preview, not of the file: the 16-bit files also give 24, as one
    // byte of each sample is kept.
    unsigned bits;
  } cases[] = {
      {"rgb.sgi", "-compress None", 24},
      {"rgb-rle.sgi", "-compress RLE", 24},
      {"rgba-rle.sgi", "-alpha set -channel A -fx i/w +channel -compress RLE", 32},
      {"rgba.sgi", "-alpha set -channel A -fx i/w +channel -compress None", 32},
      {"grey.sgi", "-colorspace gray -compress None", 8},
      {"grey-rle.sgi", "-colorspace gray -compress RLE", 8},
      {"rgb16.sgi", "-depth 16 -compress None", 24},
      {"rgb16-rle.sgi", "-depth 16 -compress RLE", 24},
  };
  // The -fx i/w options make alpha grow from left to right, so a misplaced alpha column would
  // show.
  for (const auto& c : cases) {
    ASSERT_TRUE(run(std::string(CONVERT_PROGRAM) + " {}/source.ppm " + c.options + " {}/" + c.name)) << c.name;
    expectPillowsPixels(c.name, c.bits, PIL_PYTHON, PIL_DECODE_SCRIPT);
  }
}

TEST_F(SgiToolFiles, NetpbmsFilesMatchPillow) {
  const struct {
    const char* name;
    const char* options;
  } cases[] = {{"rle.sgi", "-rle"}, {"verbatim.sgi", "-verbatim"}};
  for (const auto& c : cases) {
    // The SGI file comes from the program's standard output, hence the redirection.
    ASSERT_TRUE(run(std::string(PNMTOSGI_PROGRAM) + " " + c.options + " {}/source.ppm > {}/" + c.name)) << c.name;
    expectPillowsPixels(c.name, 24, PIL_PYTHON, PIL_DECODE_SCRIPT);
  }
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readFileInto(folder.path("rle.sgi"), info));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  // The photo is 7 rows high, at 72 pixels per inch.
  EXPECT_DOUBLE_EQ(7 / 72.0, info->real(g_fidHeight));
}

}  // namespace sgi_tool_files_test
