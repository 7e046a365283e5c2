// Bitmaps written by ImageMagick (OS/2 1.x, Windows 3 and 5 headers; 1, 4,
// 8, 16, 24 and 32 bits; RLE8), icons and cursors written by icotool, each
// read through the filter's preview and compared pixel by pixel with
// Pillow's decode of the same file (pil_decode.py). The source picture is
// made here, with more colours than a 4-bit table holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BytesAsset.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "TestPaths.h"
#include "comRegistry.h"

namespace bmp_tool_files_test {

// {7C3FE861-EE18-11D4-B4F3-0050BAEBA6C7}
constexpr _GUID kBmpImportClass = {0x7C3FE861, 0xEE18, 0x11D4, {0xB4, 0xF3, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
constexpr unsigned kWidth = 13, kHeight = 7;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct tDecoded {
  unsigned width = 0, height = 0;
  std::vector<u8> rgba;
};

tDecoded pillowDecode(const std::string& path) {
  const std::string command = std::string(PIL_PYTHON) + " " + PIL_DECODE_SCRIPT + " " + path;
  tDecoded decoded;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return decoded;
  if (std::fscanf(pipe, "%u %u", &decoded.width, &decoded.height) == 2 && std::fgetc(pipe) == '\n') {
    decoded.rgba.resize(size_t(decoded.width) * decoded.height * 4);
    decoded.rgba.resize(std::fread(decoded.rgba.data(), 1, decoded.rgba.size(), pipe));
  }
  EXPECT_EQ(0, pclose(pipe)) << command;
  return decoded;
}

class BmpToolFiles : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    const osFileSpec plugIn(BMP_IMPORT_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kBmpImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    ASSERT_NE(nullptr, mkdtemp(folder));
    // Colours vary along both axes: 91 of them.
    std::string ppm = "P6 " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 255\n";
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x) ppm += {char(x * 19), char(y * 37), char(x * y * 5)};
    std::ofstream(path("source.ppm"), std::ios::binary) << ppm;
  }

  void TearDown() override {
    std::system(("rm -rf " + std::string(folder)).c_str());
    InstalledLocales::TearDown();
  }

  std::string path(const std::string& name) const { return std::string(folder) + "/" + name; }

  // Runs `command` with {} standing for the folder.
  static void run(std::string command, const std::string& folder) {
    for (size_t at; (at = command.find("{}")) != std::string::npos;) command.replace(at, 2, folder);
    ASSERT_EQ(0, std::system(command.c_str())) << command;
  }

  CInterfacePtr<IPixmap> preview(const std::string& file, unsigned formatIndex, tResultCode expected = kcomSuccess) {
    CBytesAsset* asset = assets.emplace_back(std::make_unique<CBytesAsset>(file)).get();
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(asset, formatIndex, IID_IPixmap, 0, 0, &out));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }

  // Compares the preview of the file with Pillow's decode: every colour,
  // and the alpha, from an icon's AND mask or its own channel; a transparent
  // pixel is white. Colours may differ by `tolerance`: Pillow widens 5- and
  // 6-bit channels by scaling, the pixmap by repeating their bits.
  void expectPillowsPixels(const std::string& name, unsigned formatIndex, int tolerance = 0) {
    const std::string file = readFile(path(name));
    const tDecoded expected = pillowDecode(path(name));
    ASSERT_EQ(kWidth, expected.width) << name;
    ASSERT_EQ(size_t(kWidth) * kHeight * 4, expected.rgba.size()) << name;
    const CInterfacePtr<IPixmap> pixmap = preview(file, formatIndex);
    ASSERT_NE(nullptr, static_cast<IPixmap*>(pixmap)) << name;
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    ASSERT_TRUE(bits == 24 || bits == 32) << name << " " << bits;
    ASSERT_EQ(kWidth, width);
    ASSERT_EQ(kHeight, height);
    const unsigned step = bits / 8;
    std::vector<u8> pixels(size_t(width) * height * step);
    ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, 0, pixels.data()));
    int mismatches = 0;
    for (size_t i = 0; i < size_t(width) * height && mismatches < 5; ++i) {
      const u8* ours = &pixels[i * step];
      const u8* theirs = &expected.rgba[i * 4];
      const auto colourIs = [&](const u8* want) {
        bool close = true;
        for (int c = 0; c < 3; ++c) close = close && std::abs(int(ours[c]) - int(want[c])) <= tolerance;
        return close;
      };
      static const u8 kWhite[] = {255, 255, 255};
      // A pixel the mask takes away is white; one of an image's own alpha
      // channel keeps its colour.
      const bool transparent = step == 4 && theirs[3] == 0;
      bool same = colourIs(theirs) || (transparent && colourIs(kWhite));
      if (step == 4) same = same && ours[3] == theirs[3];
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << name << ": pixel " << i % width << "," << i / width << " is " << int(ours[0]) << " "
                      << int(ours[1]) << " " << int(ours[2]) << ", Pillow has " << int(theirs[0]) << " "
                      << int(theirs[1]) << " " << int(theirs[2]) << " " << int(theirs[3]);
      }
    }
  }

  char folder[32] = "/tmp/bmp-tool-files-XXXXXX";
  std::vector<std::unique_ptr<CBytesAsset>> assets;
  CInterfacePtr<IFilter1> filter;
};

TEST_F(BmpToolFiles, BitmapsOfImageMagickMatchPillow) {
  struct tCase {
    const char* name;
    const char* options;
    int tolerance = 0;
  };
  const tCase cases[] = {
      {"os2-24.bmp", "BMP2:"},
      {"os2-4.bmp", "-colors 12 BMP2:"},
      {"win3-24.bmp", "BMP3:"},
      {"win3-1.bmp", "-monochrome BMP3:"},
      {"win3-4.bmp", "-colors 12 BMP3:"},
      {"win3-8.bmp", "-colors 200 -compress None BMP3:"},
      {"win3-rle8.bmp", "-colors 200 -compress RLE BMP3:"},
      {"win5-24.bmp", "BMP:"},
      {"win5-565.bmp", "-define bmp:subtype=RGB565 BMP:", 1},
      {"win5-555.bmp", "-define bmp:subtype=RGB555 BMP:", 1},
      {"win5-32.bmp", "-alpha set -channel A -evaluate set 50% +channel BMP:"},
  };
  for (const tCase& c : cases) {
    run(std::string(CONVERT_PROGRAM) + " {}/source.ppm " + c.options + "{}/" + c.name, folder);
    expectPillowsPixels(c.name, 0, c.tolerance);
  }
}

TEST_F(BmpToolFiles, ATopDownCopyOfAWrittenBitmapGivesTheSameRows) {
  run(std::string(CONVERT_PROGRAM) + " {}/source.ppm BMP3:{}/bottom-up.bmp", folder);
  const std::string file = readFile(path("bottom-up.bmp"));
  const size_t stride = (kWidth * 3 + 3) / 4 * 4, data = 54;
  std::string topDown = file.substr(0, data);
  const int32 negative = -int32(kHeight);
  std::memcpy(&topDown[22], &negative, 4);
  for (unsigned row = kHeight; row-- > 0;) topDown += file.substr(data + row * stride, stride);
  std::ofstream(path("top-down.bmp"), std::ios::binary) << topDown;
  expectPillowsPixels("top-down.bmp", 0);
}

TEST_F(BmpToolFiles, IconsAndCursorsOfIcotoolMatchPillow) {
  run(std::string(CONVERT_PROGRAM) + " {}/source.ppm -colors 2 PNG8:{}/two.png", folder);
  run(std::string(CONVERT_PROGRAM) + " {}/source.ppm -colors 200 PNG8:{}/many.png", folder);
  // Transparent at the left, opaque at the right; in the 8-bit one the
  // first four columns are transparent, which the AND mask keeps.
  run(std::string(CONVERT_PROGRAM) + " {}/source.ppm -alpha set -channel A -fx i/w +channel PNG32:{}/alpha.png",
      folder);
  run(std::string(CONVERT_PROGRAM) +
          " {}/source.ppm -alpha set -channel A -fx 'i<4?0:1' +channel -colors 200 PNG8:{}/cut.png",
      folder);
  run(std::string(ICOTOOL_PROGRAM) + " -c -b 1 -o {}/one.ico {}/two.png", folder);
  run(std::string(ICOTOOL_PROGRAM) + " -c -b 8 -o {}/eight.ico {}/many.png", folder);
  run(std::string(ICOTOOL_PROGRAM) + " -c -b 8 -o {}/masked.ico {}/cut.png", folder);
  run(std::string(ICOTOOL_PROGRAM) + " -c -b 32 -o {}/alpha.ico {}/alpha.png", folder);
  run(std::string(ICOTOOL_PROGRAM) + " -c --cursor -X 1 -Y 2 -b 1 -o {}/one.cur {}/two.png", folder);
  expectPillowsPixels("one.ico", 1);
  expectPillowsPixels("eight.ico", 1);
  expectPillowsPixels("masked.ico", 1);
  expectPillowsPixels("alpha.ico", 1);
  expectPillowsPixels("one.cur", 2);
}

TEST_F(BmpToolFiles, IcotoolsImagesArePagesAndAPNGImageFailsItsPage) {
  run(std::string(CONVERT_PROGRAM) + " {}/source.ppm -colors 2 PNG8:{}/two.png", folder);
  run(std::string(CONVERT_PROGRAM) + " {}/source.ppm -resize 20x30! PNG24:{}/large.png", folder);
  run(std::string(ICOTOOL_PROGRAM) + " -c -o {}/pages.ico {}/two.png {}/large.png -r {}/two.png", folder);
  const CInterfacePtr<IPixmap> icon = preview(readFile(path("pages.ico")), 1);
  ASSERT_NE(nullptr, static_cast<IPixmap*>(icon));
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, icon->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  unsigned count = 0, width = 0, height = 0, bits = 0;
  ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(kcomSuccess, pages->getMaxSizes(&width, &height));
  EXPECT_EQ(20u, width);
  EXPECT_EQ(30u, height);
  ASSERT_EQ(kcomSuccess, pages->setPage(1));
  ASSERT_EQ(kcomSuccess, icon->getInfo(&bits, &width, &height));
  EXPECT_EQ(20u, width);
  EXPECT_EQ(kcomFailure, pages->setPage(2)) << "the PNG image";
  ASSERT_EQ(kcomSuccess, icon->getInfo(&bits, &width, &height));
  EXPECT_EQ(20u, width) << "image 1 stays current";

  run(std::string(ICOTOOL_PROGRAM) + " -c -o {}/png.ico -r {}/two.png", folder);
  preview(readFile(path("png.ico")), 1, kcomFailure);
}

}  // namespace bmp_tool_files_test
