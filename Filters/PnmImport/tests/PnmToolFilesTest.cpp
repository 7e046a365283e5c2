// Portable anymaps that netpbm and ImageMagick write, read through the
// filter's preview and compared pixel by pixel with Pillow's decode of the
// same file; 16-bit and float maps, which Pillow does not read as they
// are, with the 8-bit map they were made from.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "RasterFilterTest.h"
#include "TestPaths.h"

namespace pnm_tool_files_test {

// {D2F17341-E7BD-11D5-B5E2-0050BAEBA6C7}
constexpr _GUID kPnmImportClass = {0xD2F17341, 0xE7BD, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// Adds two helpers to the raster filter fixture: ours decodes a file of the test folder through
// the filter's preview, and tool joins a program path and its arguments into a command line. The
// tests redirect a tool's output to a file under {}, the same folder that ours reads from.
class PnmToolFiles : public RasterFilterTest {
 protected:
  PnmToolFiles() : RasterFilterTest(PNM_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kPnmImportClass) {}

  // The index goes with the kind of map: 0 for bitmaps, 1 for grey maps and 2 for colour maps, and
  // a float map takes the index of its grey or colour source.
  tRasterPicture ours(const std::string& name, unsigned formatIndex) {
    return picture(previewOfFile(folder.path(name), formatIndex));
  }
  static std::string tool(const char* program, const std::string& arguments) {
    return std::string(program) + " " + arguments;
  }
};

TEST_F(PnmToolFiles, NetpbmsMapsMatchPillow) {
  // The plain cases pipe the same generators through pamtopnm -plain, so the text form of a map is
  // checked as well as the binary one. The fixed random seed keeps the pattern the same from run
  // to run.
  const struct {
    const char* name;
    std::string command;
    unsigned formatIndex, bits;
  } cases[] = {
      {"made.pbm", tool(PBMMAKE_PROGRAM, "-gray 21 9"), 0, 1},
      {"ramp.pgm", tool(PGMRAMP_PROGRAM, "-diagonal 23 11"), 1, 8},
      {"pattern.ppm", tool(PPMPAT_PROGRAM, "-g2 -randomseed 7 25 13"), 2, 24},
      {"plain.pbm", tool(PBMMAKE_PROGRAM, "-gray 21 9") + " | " + tool(PAMTOPNM_PROGRAM, "-plain"), 0, 1},
      {"plain.pgm", tool(PGMRAMP_PROGRAM, "-diagonal 23 11") + " | " + tool(PAMTOPNM_PROGRAM, "-plain"), 1, 8},
      {"plain.ppm", tool(PPMPAT_PROGRAM, "-g2 -randomseed 7 25 13") + " | " + tool(PAMTOPNM_PROGRAM, "-plain"), 2, 24},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(run(c.command + " > {}/" + c.name)) << c.name;
    expectPillowsPixels(c.name, c.bits, PIL_PYTHON, PIL_DECODE_SCRIPT, c.formatIndex);
  }
}

TEST_F(PnmToolFiles, SixteenBitAndFloatMapsGiveThePixelsTheyWereMadeFrom) {
  // Both 8-bit maps have to be on disk before the loop below, because its commands read them as
  // input.
  ASSERT_TRUE(run(tool(PGMRAMP_PROGRAM, "-diagonal 23 11 > {}/ramp.pgm")));
  ASSERT_TRUE(run(tool(PPMPAT_PROGRAM, "-g2 -randomseed 7 25 13 > {}/pattern.ppm")));
  const struct {
    const char* name;
    std::string command;
    const char* source;
    unsigned formatIndex;
  } cases[] = {
      {"ramp16.pgm", tool(PAMDEPTH_PROGRAM, "65535 {}/ramp.pgm"), "ramp.pgm", 1},
      {"pattern16.ppm", tool(PAMDEPTH_PROGRAM, "65535 {}/pattern.ppm"), "pattern.ppm", 2},
      {"netpbm-grey.pfm", tool(PAMTOPFM_PROGRAM, "{}/ramp.pgm"), "ramp.pgm", 1},
      {"netpbm-colour.pfm", tool(PAMTOPFM_PROGRAM, "-endian=little {}/pattern.ppm"), "pattern.ppm", 2},
      {"im-colour.pfm", tool(CONVERT_PROGRAM, "{}/pattern.ppm pfm:-"), "pattern.ppm", 2},
      {"im-grey.pfm", tool(CONVERT_PROGRAM, "{}/ramp.pgm -colorspace gray pfm:-"), "ramp.pgm", 1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(run(c.command + " > {}/" + c.name)) << c.name;
    const tRasterPicture source = ours(c.source, c.formatIndex), got = ours(c.name, c.formatIndex);
    // Two previews that both failed would have equal, empty pixels, and the comparisons below
    // would pass without this check.
    ASSERT_FALSE(source.pixels.empty()) << c.name;
    // Equal depth means that the wide samples come back as 8 bits. Scaling to 65535 multiplies by
    // 257, so 200 becomes 51400 (0xC8C8) and nothing is lost on the way back.
    EXPECT_EQ(source.bits, got.bits) << c.name;
    EXPECT_EQ(source.pixels, got.pixels) << c.name;
  }
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readFileInto(folder.path("im-grey.pfm"), info, 1));
  EXPECT_EQ(1, info->integer(g_fidColorMode));
  // The map is 23 pixels wide, and at 72 pixels per inch that is 23 / 72 inch.
  EXPECT_DOUBLE_EQ(23 / 72.0, info->real(g_fidWidth));
}

}  // namespace pnm_tool_files_test
