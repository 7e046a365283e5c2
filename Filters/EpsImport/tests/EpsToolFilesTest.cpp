// The EPS header parse over files that Ghostscript and ImageMagick write,
// compared with what exiftool reads from the same files.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CommandOutput.h"
#include "EpsTestSupport.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

// A file that can't be opened gives an empty string, which then fails in the parse rather than
// here.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// exiftool's creator and bounding box of the file.
struct tReference {
  std::string creator;
  // Left, bottom, right and top in points, all 0 when exiftool prints no box.
  double box[4] = {};
};

tReference exiftoolReference(const std::string& path) {
  // With -s3 exiftool prints bare values, one a line, in the order asked for: the creator's line
  // is read whole because it may contain blanks, then the four numbers.
  std::istringstream lines(commandOutput(std::string(EXIFTOOL_PROGRAM) + " -s3 -Creator -BoundingBox '" + path + "'"));
  tReference reference;
  std::getline(lines, reference.creator);
  lines >> reference.box[0] >> reference.box[1] >> reference.box[2] >> reference.box[3];
  return reference;
}

// Each test lets a tool write a file and hands its path to expectAsExiftoolReads, which parses the
// same bytes and compares the results.
class EpsToolFiles : public ::testing::Test {
 protected:
  void expectAsExiftoolReads(const std::string& path) {
    const tReference reference = exiftoolReference(path);
    // An empty creator means exiftool gave nothing to compare with, so the test stops.
    ASSERT_FALSE(reference.creator.empty()) << path;
    EpsParse parse(fileBytes(path));
    ASSERT_TRUE(parse.ok()) << path;
    EXPECT_EQ("3.0", pascalText(parse.info().postScriptVersion));
    EXPECT_EQ("3.0", pascalText(parse.info().epsfVersion));
    EXPECT_EQ(reference.creator, pascalText(parse.info().creator));
    // The high-resolution box that follows replaces the whole points of the
    // box exiftool reports: they agree within a point.
    EXPECT_NEAR((reference.box[2] - reference.box[0]) / 72, parse.info().width, 1.0 / 72);
    // The parsed size is in inches: a box 30 points high is expected as 30 / 72, about 0.417, give
    // or take 0.014.
    EXPECT_NEAR((reference.box[3] - reference.box[1]) / 72, parse.info().height, 1.0 / 72);
  }

  TestFolder m_folder;
};

TEST_F(EpsToolFiles, GhostscriptsEps2writeFiles) {
  // Both texts start 72 points in from the left, so the size has to come from the difference of
  // the box's edges, not from its right and top alone.
  const std::string source = m_folder.writeFile(
      "page.ps",
      "%!PS\n/Times-Roman findfont 24 scalefont setfont 72 72 moveto (Hello) show\n"
      "/Helvetica findfont 12 scalefont setfont 72 200 moveto (World) show showpage\n");
  const std::string eps = m_folder.path("gs.eps");
  // The exit status is checked first, so a failing Ghostscript isn't mistaken for a parse error.
  ASSERT_EQ(0, std::system((std::string(GS_PROGRAM) + " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=eps2write -sOutputFile='" +
                            eps + "' '" + source + "'")
                               .c_str()));
  expectAsExiftoolReads(eps);
}

TEST_F(EpsToolFiles, ImageMagicksEPS3Files) {
  const std::string png = m_folder.path("image.png");
  const std::string eps = m_folder.path("im.eps");
  ASSERT_EQ(0, std::system((std::string(CONVERT_PROGRAM) + " -size 40x30 xc:red '" + png + "'").c_str()));
  // The EPS3 prefix chooses the output format; the .eps extension alone would leave that choice to
  // ImageMagick.
  ASSERT_EQ(0, std::system((std::string(CONVERT_PROGRAM) + " '" + png + "' 'EPS3:" + eps + "'").c_str()));
  expectAsExiftoolReads(eps);
}

}  // namespace
