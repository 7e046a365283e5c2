// Targa files that ImageMagick and netpbm's ppmtotga write (true colour of
// 24 and 32 bits, grey, colour-mapped, each raw and run-length encoded),
// read through the filter's preview and compared pixel by pixel with
// Pillow's decode of the same file. The source picture is made here, with
// colours varying along both axes.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "RasterFilterTest.h"
#include "TestPaths.h"

namespace targa_tool_files_test {

// {4D265AC1-522A-44DB-89A1-04F423FA73BC}
constexpr _GUID kTargaImportClass = {0x4D265AC1, 0x522A, 0x44DB, {0x89, 0xA1, 0x04, 0xF4, 0x23, 0xFA, 0x73, 0xBC}};

class TargaToolFiles : public RasterFilterTest {
 protected:
  TargaToolFiles() : RasterFilterTest(TARGA_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kTargaImportClass) {}

  void SetUp() override {
    RasterFilterTest::SetUp();
    writeSourcePhoto();
  }
};

TEST_F(TargaToolFiles, ImageMagicksFilesMatchPillow) {
  const struct {
    const char* name;
    const char* options;
    unsigned bits;
  } cases[] = {
      {"raw.tga", "-compress None", 24},
      {"rle.tga", "-compress RLE", 24},
      {"alpha.tga", "-alpha set -channel A -fx i/w +channel -compress None", 32},
      {"alpha-rle.tga", "-alpha set -channel A -fx i/w +channel -compress RLE", 32},
      {"grey.tga", "-colorspace gray -compress None", 8},
      {"grey-rle.tga", "-colorspace gray -compress RLE", 8},
      {"mapped.tga", "-colors 12 -type palette -compress None", 24},
      {"mapped-rle.tga", "-colors 12 -type palette -compress RLE", 24},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(run(std::string(CONVERT_PROGRAM) + " {}/source.ppm " + c.options + " {}/" + c.name)) << c.name;
    expectPillowsPixels(c.name, c.bits, PIL_PYTHON, PIL_DECODE_SCRIPT);
  }
}

TEST_F(TargaToolFiles, NetpbmsFilesMatchPillow) {
  const struct {
    const char* name;
    const char* command;
    unsigned bits;
  } cases[] = {
      {"mapped-rle.tga", " {}/source.ppm", 24},       {"rgb-rle.tga", " -rgb {}/source.ppm", 24},
      {"rgb.tga", " -rgb -norle {}/source.ppm", 24},  {"grey-rle.tga", " {}/source.pgm", 8},
      {"grey.tga", " -mono -norle {}/source.pgm", 8},
  };
  ASSERT_TRUE(run(std::string(PPMTOPGM_PROGRAM) + " {}/source.ppm > {}/source.pgm"));
  for (const auto& c : cases) {
    ASSERT_TRUE(run(PPMTOTGA_PROGRAM + std::string(c.command) + " > {}/" + c.name)) << c.name;
    expectPillowsPixels(c.name, c.bits, PIL_PYTHON, PIL_DECODE_SCRIPT);
  }
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readFileInto(folder.path("mapped-rle.tga"), info));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  EXPECT_DOUBLE_EQ(13 / 72.0, info->real(g_fidWidth));
}

}  // namespace targa_tool_files_test
