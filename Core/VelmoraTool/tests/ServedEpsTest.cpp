// EPS and Illustrator files from a shell: the tool catalogs a folder of a
// plain EPS, an Illustrator file, a Photoshop EPS, a DOS EPS with a TIFF
// preview (epstool's, the EPS preview tests' fuzz seed) and a DCS 1.0 set
// into a served catalog through the installed EPS filter; the set's plates
// are refused, the five files become records with their format, size and
// creator, the set's main file takes its resolution from its cyan plate,
// and the files with an image of their own, or a page Ghostscript draws,
// get a thumbnail that is not blank.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ServedInstance.h"
#include "ServedSheet.h"
#include "TestPaths.h"
#include "ToolFolder.h"

namespace {

std::string eps(int width, int height, const std::string& comments, const std::string& body = "0 0 moveto\n") {
  return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + std::to_string(width) + " " + std::to_string(height) + "\n" +
         comments + "%%EndComments\n" + body + "%%EOF\n";
}

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The corpus in the new folder `folder`.
void writeCorpus(const std::string& folder) {
  ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
  // Drawn by Ghostscript: a black box over the left half.
  write(folder + "/plain.eps", eps(144, 108, "%%Creator: Plain Writer\n", "0 0 72 108 rectfill\n"));
  write(folder + "/drawing.ai",
        "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 11\n%%BoundingBox: 0 0 288 216\n"
        "%%EndComments\n0 0 moveto\n%%EOF\n");
  std::string pixels;
  for (int i = 0; i < 4 * 3 * 3; ++i) pixels += char(i * 7);
  write(folder + "/photo.eps", eps(4, 3, "%%Creator: Photoshop Test\n%ImageData: 4 3 8 3 0 1 1 \"beginimage\"\n",
                                   "gsave\n40 dict begin\nbeginimage\n" + pixels));
  const std::string preview = fileBytes(std::string(VELMORA_SOURCE_DIR) + "/fuzz/eps_preview_fuzzer/dos-eps-tiff");
  ASSERT_FALSE(preview.empty());
  write(folder + "/preview.eps", preview);
  write(folder + "/set.eps", eps(72, 72,
                                 "%%Title: (set.eps)\n%ImageData: 4 4 8 4 0 1 1 \"beginimage\"\n%%CyanPlate: "
                                 "(set.C)\n%%MagentaPlate: (set.M)\n"
                                 "%%YellowPlate: (set.Y)\n%%BlackPlate: (set.K)\n"));
  for (const char* plate : {"C", "M", "Y", "K"}) {
    write(folder + "/set." + plate,
          eps(72, 72, std::string("%%Title: (set.") + plate + ")\n%ImageData: 4 4 8 1 0 1 1 \"beginimage\"\n",
              "gsave\nbeginimage\n" + std::string(16, '\x80')));
  }
}

TEST(ServedEps, TheFilesOfASetAndTheirNeighboursBecomeFiveRecords) {
  ServedInstance instance;
  ASSERT_TRUE(instance.serving());
  const std::string folder = instance.root() + "/eps";
  writeCorpus(folder);
  const tToolRun cataloged = instance.runTool({"-catalog", folder});
  const std::string report = cataloged.out + cataloged.err;
  EXPECT_NE(std::string::npos, report.find("5 added, 0 updated, 0 ignored, 4 failed")) << report;
  for (const char* plate : {"set.C", "set.M", "set.Y", "set.K"}) {
    EXPECT_NE(std::string::npos, report.find(std::string("E\t") + plate)) << plate << "\n" << report;
  }
  EXPECT_EQ(5, instance.countRecords());

  const tToolRun found = instance.runProgram(
      "VelmoraSearch",
      {"-server", instance.address(), "-user", ServedInstance::kAdministrator, "-catname", ServedInstance::kCatalog,
       "-fields", "Asset name,File format,Width,Height,Horizontal resolution,Creating software",
       "\"Asset data size\" >= 1"});
  ASSERT_EQ(0, found.status) << found.err;
  std::vector<std::string> rows = textLines(found.out);
  ASSERT_EQ(6u, rows.size()) << found.out;
  std::sort(rows.begin() + 1, rows.end());
  const std::vector<std::string> expected = {
      "drawing.ai\tIllustrator Document\t4\t3\t72\tAdobe Illustrator(R) 11",
      "photo.eps\tEncapsulated PostScript\t0.05555555555555555\t0.041666666666666664\t72\tPhotoshop Test",
      "plain.eps\tEncapsulated PostScript\t2\t1.5\t72\tPlain Writer",
      "preview.eps\tEncapsulated PostScript\t0.5555555555555556\t0.4166666666666667\t72\tTest",
      "set.eps\tEncapsulated PostScript\t1\t1\t4\t",
  };
  EXPECT_EQ(expected, std::vector<std::string>(rows.begin() + 1, rows.end())) << found.out;

  const std::string sheet = sheetOf(instance);
  const tToolRun written = writeSheet(instance, "\"Asset data size\" >= 1");
  ASSERT_EQ(0, written.status) << written.err;
  // The files with an image of their own have a thumbnail, and it is not
  // blank; so has the plain EPS, drawn by Ghostscript; the Illustrator file,
  // which has no page to draw, has none.
  std::vector<std::string> named;
  for (const tSheetPicture& picture : sheetPictures(sheet, instance.root())) {
    EXPECT_TRUE(picture.varies) << picture.name;
    named.push_back(picture.name);
  }
  std::sort(named.begin(), named.end());
  EXPECT_EQ((std::vector<std::string>{"photo.eps", "plain.eps", "preview.eps", "set.eps"}), named) << fileBytes(sheet);
}

}  // namespace
