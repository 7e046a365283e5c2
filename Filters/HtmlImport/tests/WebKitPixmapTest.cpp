// The picture of a rendered page: the renderer's URL, the pixmap made
// from what a stand-in renderer writes (the test program's resource
// "framecapture", FrameCaptureDouble.cpp) with its temporary file gone in
// every case, the preview of a page asset, and the real framecapture with
// headless Chromium on pages the tests write.

#include "WebKitPixmap.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ios>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "HTML_Parser.h"
#include "MemoryPageAsset.h"
#include "OrvanModule.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

extern char** environ;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(WebKitPixmap, LocationsBecomeTheRenderersURL) {
  const struct {
    const char* location;
    const char* url;
  } cases[] = {
      {"/a b/\xC3\xBC.html", "file:///a%20b/%C3%BC.html"},
      {"/x/-._:?~.html", "file:///x/-._:?~.html"},
      {"/a+b#c&d.html", "file:///a%2Bb%23c%26d.html"},
      {"http://x/y", "http://x/y"},
      {"file:/z", "file:/z"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.url, webKitURLOf(CXString(c.location)).getUTF8String()) << c.location;
}

// The stand-in renderer told what to do, recording its arguments. The
// test program stands for the plug-in: its resources are found beside it,
// as the plug-in's are once the loader has told it its path.
class WebKitPixmapWithDouble : public ::testing::Test {
 protected:
  void SetUp() override {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    ASSERT_EQ(1, DllInitModule(self));
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(0, std::system((std::string(CONVERT_PROGRAM) + " -size 40x30 xc:green '" + folder.path("page.jpg") +
                              "' >/dev/null 2>&1")
                                 .c_str()));
    setenv("FRAMECAPTURE_DOUBLE_ARGUMENTS", folder.path("arguments").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("FRAMECAPTURE_DOUBLE");
    unsetenv("FRAMECAPTURE_DOUBLE_ARGUMENTS");
  }
  void renderer(const std::string& mode) { setenv("FRAMECAPTURE_DOUBLE", mode.c_str(), 1); }
  std::vector<std::string> arguments() const { return linesOf(TestFolder::read(folder.path("arguments"))); }

  TestFolder folder;
};

TEST_F(WebKitPixmapWithDouble, TheRenderersPictureBecomesThePixmap) {
  renderer("copy:" + folder.path("page.jpg"));
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(1, CWebKitPixmap::createInstance(CXString("/srv/a b.html"), &pixmap));
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(40u, width);
  EXPECT_EQ(30u, height);
  std::vector<unsigned char> row(40 * 3);
  ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 10, 40, 11, unsigned(row.size()), row.data()));
  EXPECT_LT(row[0], 40);
  EXPECT_GT(row[1], 100);
  int quality = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(1, quality);
  const std::vector<std::string> given = arguments();
  ASSERT_EQ(2u, given.size()) << "the URL and the output file, nothing else";
  EXPECT_EQ("file:///srv/a%20b.html", given[0]);
  EXPECT_EQ(0u, given[1].rfind("/tmp/Velmora", 0));
  EXPECT_EQ(std::string("/tmp/Velmora").size() + 36 + 4, given[1].size());
  EXPECT_FALSE(std::filesystem::exists(given[1])) << "the rendered file is removed";
}

TEST_F(WebKitPixmapWithDouble, ARendererThatFailsOrWritesNothingGivesNoPixmap) {
  for (const char* mode : {"fail", "nothing"}) {
    renderer(mode);
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(0, CWebKitPixmap::createInstance(CXString("/srv/page.html"), &pixmap)) << mode;
    EXPECT_FALSE(pixmap) << mode;
    EXPECT_EQ(kcomSuccess, DllCanUnloadNow()) << mode << ": the failed object is gone";
    const std::vector<std::string> given = arguments();
    ASSERT_EQ(2u, given.size()) << mode;
    EXPECT_FALSE(std::filesystem::exists(given[1])) << mode;
  }
  // A renderer that is not there.
  const std::string placed = FRAMECAPTURE_DOUBLE_PROGRAM, aside = placed + ".aside";
  ASSERT_EQ(0, std::rename(placed.c_str(), aside.c_str()));
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(0, CWebKitPixmap::createInstance(CXString("/srv/page.html"), &pixmap));
  ASSERT_EQ(0, std::rename(aside.c_str(), placed.c_str()));
}

TEST_F(WebKitPixmapWithDouble, APageAssetsPreviewIsItsRenderedPicture) {
  renderer("copy:" + folder.path("page.jpg"));
  CMemoryPageAsset page("<html></html>", "/srv/site/index.html");
  CInterfacePtr<IPixmap> pixmap;
  CHTML_Parser parser;
  ASSERT_EQ(1, parser.getHTMLPreview(&page, nullptr, &pixmap, 0));
  EXPECT_EQ("file:///srv/site/index.html", arguments().at(0));
  CMemoryPageAsset nowhere("<html></html>");
  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(0, parser.getHTMLPreview(&nowhere, nullptr, &none, 0));
  EXPECT_FALSE(none);
}

// ---- The real renderer

struct tRendered {
  int status = -1;
  double seconds = 0;
  CInterfacePtr<IPixmap> pixmap;
};

// framecapture run on the page `file` of `folder` (its temporary folder
// too) with a time limit, the JPEG it wrote decoded.
tRendered render(const TestFolder& folder, const std::string& file, int timeLimit) {
  tRendered rendered;
  const std::string url = "file://" + folder.path(file), output = folder.path("rendered.jpg");
  setenv("FRAMECAPTURE_TIME_LIMIT", std::to_string(timeLimit).c_str(), 1);
  setenv("TMPDIR", folder.path().c_str(), 1);
  char* argv[] = {const_cast<char*>(FRAMECAPTURE_PROGRAM), const_cast<char*>(url.c_str()),
                  const_cast<char*>(output.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = 0;
  if (posix_spawn(&child, FRAMECAPTURE_PROGRAM, nullptr, nullptr, argv, environ) == 0 &&
      waitpid(child, &status, 0) == child) {
    rendered.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  rendered.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  unsetenv("FRAMECAPTURE_TIME_LIMIT");
  unsetenv("TMPDIR");
  std::string bytes = std::filesystem::exists(output) ? TestFolder::read(output) : "";
  if (!bytes.empty()) {
    createMemoryPixmapInstanceFromJPEG(bytes.data(), unsigned(bytes.size()), 0, 0, &rendered.pixmap);
  }
  return rendered;
}

// The pixel at the middle of a rendered picture, as 0xRRGGBB.
unsigned middleOf(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  if (!pixmap || pixmap->getInfo(&bits, &width, &height) != kcomSuccess || bits != 24) return 0xFFFFFFFF;
  unsigned char pixel[4] = {};
  pixmap->getPixelsInRect(width / 2, height / 2, width / 2 + 1, height / 2 + 1, sizeof pixel, pixel);
  return unsigned(pixel[0]) << 16 | unsigned(pixel[1]) << 8 | pixel[2];
}

bool near(unsigned color, unsigned expected) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(int((color >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 12) return false;
  }
  return true;
}

// The command line of a listed process, empty when it ended meanwhile
// (reading an ended process's line fails, and the stream throws).
std::string commandLineOf(const std::filesystem::path& process) {
  try {
    return TestFolder::read(process / "cmdline");
  } catch (const std::ios_base::failure&) {
    return std::string();
  }
}

// Whether a process still runs whose command line names `text`.
bool processNaming(const std::string& text) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos || name == std::to_string(getpid())) continue;
    std::string commandLine = commandLineOf(entry.path());
    for (char& c : commandLine) c = c ? c : ' ';
    if (commandLine.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(Framecapture, RendersPagesAndDrawingsAtTheWindowsSize) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.writeFile("red.html", "<html><body style=\"margin:0;background:#ff0000\"></body></html>");
  folder.writeFile("blue.svg",
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\">"
                   "<rect width=\"1024\" height=\"768\" fill=\"#0000ff\"/></svg>");
  const tRendered red = render(folder, "red.html", 60);
  ASSERT_EQ(0, red.status);
  ASSERT_TRUE(red.pixmap);
  unsigned bits = 0, width = 0, height = 0;
  red.pixmap->getInfo(&bits, &width, &height);
  EXPECT_EQ(1024u, width);
  EXPECT_EQ(768u, height);
  EXPECT_TRUE(near(middleOf(red.pixmap), 0xFF0000)) << std::hex << middleOf(red.pixmap);
  const tRendered blue = render(folder, "blue.svg", 60);
  ASSERT_EQ(0, blue.status);
  EXPECT_TRUE(near(middleOf(blue.pixmap), 0x0000FF)) << std::hex << middleOf(blue.pixmap);
}

TEST(Framecapture, APageThatNeverEndsIsStoppedByTheTimeLimit) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.writeFile("loop.html", "<html><body><script>for (;;) {}</script></body></html>");
  const tRendered looped = render(folder, "loop.html", 3);
  EXPECT_NE(0, looped.status);
  EXPECT_FALSE(looped.pixmap);
  EXPECT_LT(looped.seconds, 20);
  EXPECT_FALSE(processNaming(folder.path())) << "a browser process outlived the run";
}

// A local page gets no network: a picture it links on a documentation
// address (which no route would answer before the time limit) fails at
// once at the closed proxy, and the page renders.
TEST(Framecapture, ALocalPageFetchesNothingFromElsewhere) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.writeFile("remote.html",
                   "<html><body style=\"margin:0;background:#ff0000\"><img src=\"http://192.0.2.1/x.png\">"
                   "<img src=\"http://example.invalid/y.png\"></body></html>");
  const tRendered rendered = render(folder, "remote.html", 25);
  EXPECT_EQ(0, rendered.status);
  EXPECT_LT(rendered.seconds, 20);
  EXPECT_TRUE(near(middleOf(rendered.pixmap), 0xFF0000));
}

}  // namespace
