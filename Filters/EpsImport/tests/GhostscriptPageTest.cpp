// Programs run within bounds (the shell and Debian's Ghostscript as the
// children): their output, errors and status, the time, output and
// environment they are held to, and nothing of the parent left open in
// them; and the first page of PostScript files that Ghostscript draws,
// fails on, takes too long for or finds no page in.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "BoundedChildProcess.h"
#include "CInterfacePtr.h"
#include "EpsPreviewSupport.h"
#include "GhostscriptPage.h"
#include "IPixmap.h"
#include "TestFolder.h"

namespace {

tChildRun shell(const std::string& script, const tChildLimits& limits = tChildLimits(),
                const std::vector<std::string>& environment = {"PATH=/usr/bin:/bin"}) {
  return runBoundedChild("/bin/sh", {"sh", "-c", script}, environment, limits);
}

TEST(BoundedChildProcess, TheChildIsHeldToItsBounds) {
  tChildLimits limits;
  limits.outputBytes = 1000;
  limits.errorBytes = 10;
  const tChildRun plain = shell("echo out; echo err >&2; exit 3", limits);
  EXPECT_TRUE(plain.started);
  EXPECT_EQ("out\n", plain.output);
  EXPECT_EQ("err\n", plain.errors);
  EXPECT_EQ(3, plain.status);

  // Output beyond its bound stops the child; errors beyond theirs are
  // dropped.
  const tChildRun endless = shell("yes", limits);
  EXPECT_TRUE(endless.outputCut);
  EXPECT_EQ(-1, endless.status);
  EXPECT_EQ(1000u, endless.output.size());
  const tChildRun noisy = shell("head -c 100000 /dev/zero >&2; echo done", limits);
  EXPECT_EQ("done\n", noisy.output);
  EXPECT_EQ(10u, noisy.errors.size());
  EXPECT_EQ(0, noisy.status);

  limits.seconds = 1;
  const tChildRun slow = shell("sleep 30", limits);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_EQ(-1, slow.status);
}

TEST(BoundedChildProcess, TheChildHasOnlyWhatItIsGiven) {
  // Descriptors of the parent, its environment and its standard input stay
  // out of the child.
  TestFolder folder;
  const int kept = open(folder.writeFile("open.txt", "x").c_str(), O_RDONLY);
  ASSERT_GE(kept, 3);
  setenv("VELMORA_PARENT_ONLY", "1", 1);
  const tChildRun run = shell("ls /proc/self/fd | sort -n | tr '\\n' ' '; env | sort | tr '\\n' ' '; cat; echo end",
                              tChildLimits(), {"PATH=/usr/bin:/bin", "LANG=C"});
  unsetenv("VELMORA_PARENT_ONLY");
  close(kept);
  // The shell's own descriptors: 0 to 2 and the one ls reads the folder
  // through.
  EXPECT_EQ(0u, run.output.rfind("0 1 2 3 ", 0)) << run.output;
  EXPECT_EQ(std::string::npos, run.output.find(" 4 ")) << run.output;
  EXPECT_EQ(std::string::npos, run.output.find("VELMORA_PARENT_ONLY")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("LANG=C")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("end")) << run.output;

  EXPECT_FALSE(runBoundedChild("/nonexistent/program", {"program"}, {}, tChildLimits()).started);
}

class GhostscriptPageTest : public ::testing::Test {
 protected:
  void SetUp() override { registerPreviewComponents(); }

  tGhostscriptResult draw(const std::string& name, const std::string& program, bool encapsulated, double width,
                          double height, unsigned side, CInterfacePtr<IPixmap>& pixmap, unsigned seconds = 20) {
    tGhostscriptPage page;
    page.path = folder.writeFile(name, program);
    page.encapsulated = encapsulated;
    page.width = width;
    page.height = height;
    page.seconds = seconds;
    IPixmap* made = nullptr;
    const tGhostscriptResult result = ghostscriptFirstPage(page, side, side, &made);
    pixmap = made;
    if (made) made->Release();
    return result;
  }

  TestFolder folder;
};

TEST_F(GhostscriptPageTest, AnEpsIsDrawnCroppedToItsBoxAndFittedIntoTheSizeAskedFor) {
  // Red on the left half, blue on the right, of a box of 200 x 100 points
  // that does not begin at the origin.
  const std::string eps =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 100 300 200\n%%EndComments\n"
      "1 0 0 setrgbcolor 100 100 100 100 rectfill 0 0 1 setrgbcolor 200 100 100 100 rectfill\n%%EOF\n";
  CInterfacePtr<IPixmap> pixmap;
  const tGhostscriptResult result = draw("halves.eps", eps, true, 200, 100, 64, pixmap);
  ASSERT_EQ(tGhostscriptResult::kDrawn, result.outcome) << result.messages;
  const tPixels pixels = pixelsOf(pixmap);
  ASSERT_FALSE(pixels.bytes.empty());
  EXPECT_EQ(24u, pixels.bits);
  EXPECT_NEAR(64, int(pixels.width), 1);
  EXPECT_NEAR(32, int(pixels.height), 1);
  const unsigned width = pixels.width;
  const auto at = [&](unsigned x, unsigned y) { return pixels.bytes.data() + 3 * (size_t(y) * width + x); };
  EXPECT_EQ(255, at(8, 16)[0]);
  EXPECT_EQ(0, at(8, 16)[2]);
  EXPECT_EQ(0, at(width - 8, 16)[0]);
  EXPECT_EQ(255, at(width - 8, 16)[2]);
}

TEST_F(GhostscriptPageTest, WhatGhostscriptCannotDrawSaysWhy) {
  CInterfacePtr<IPixmap> pixmap;
  const tGhostscriptResult broken =
      draw("broken.ps", "%!PS-Adobe-3.0\nnosuchoperator showpage\n", false, 0, 0, 64, pixmap);
  EXPECT_EQ(tGhostscriptResult::kFailed, broken.outcome);
  EXPECT_NE(std::string::npos, broken.complaint.find("/undefined")) << broken.complaint;
  EXPECT_FALSE(pixmap);

  // Not even GS_OPTIONS lets a file write where -dSAFER forbids it.
  const std::string target = folder.path("written.txt");
  setenv("GS_OPTIONS", "-dNOSAFER", 1);
  const tGhostscriptResult writer =
      draw("writer.ps", "%!PS\n(" + target + ") (w) file (x) writestring showpage\n", false, 0, 0, 64, pixmap);
  unsetenv("GS_OPTIONS");
  EXPECT_EQ(tGhostscriptResult::kFailed, writer.outcome);
  EXPECT_NE(0, access(target.c_str(), F_OK));

  const tGhostscriptResult endless = draw("endless.ps", "%!PS\n{} loop\n", false, 0, 0, 64, pixmap, 1);
  EXPECT_EQ(tGhostscriptResult::kTimedOut, endless.outcome);

  // A procedure set draws no page, and that is nothing wrong.
  const tGhostscriptResult procedures =
      draw("prolog.ps", "%!PS-Adobe-3.0 Resource-ProcSet\n/sq { dup mul } bind def\n%%EOF\n", false, 0, 0, 64, pixmap);
  EXPECT_EQ(tGhostscriptResult::kNoPage, procedures.outcome);
  EXPECT_FALSE(pixmap);
}

}  // namespace
