// Documents written by ImageMagick (RGB, grey, CMYK and indexed; 8 and 16
// bits; PackBits and raw; PSD and PSB; with alpha and a layer), each read
// through the pixmaps and compared sample by sample with ImageMagick's own
// decode of the same file and, for the 8-bit PSD files it reads, Pillow's
// (pil_samples.py). The source picture is made here.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PhotoshopPixmap.h"
#include "PsdComponents.h"
#include "PsdTestSupport.h"
#include "TestPaths.h"

namespace psd_tool_files_test {

constexpr unsigned kWidth = 13, kHeight = 7;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a decoder's pipe gives: optional "width height bands" line, then
// samples.
std::vector<u8> pipeOutput(const std::string& command, bool sized, unsigned* bands) {
  std::vector<u8> samples;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return samples;
  unsigned width = 0, height = 0;
  if (sized && (std::fscanf(pipe, "%u %u %u", &width, &height, bands) != 3 || std::fgetc(pipe) != '\n')) {
    pclose(pipe);
    return samples;
  }
  for (int c; (c = std::fgetc(pipe)) != EOF;) samples.push_back(u8(c));
  EXPECT_EQ(0, pclose(pipe)) << command;
  return samples;
}

// How the document is made and how its samples are compared.
struct tToolFile {
  const char* name;
  const char* options;  // of convert, before the output
  // The raw output ImageMagick decodes to; null where it cannot read the
  // file it wrote (indexed documents).
  const char* imageMagickFormat;
  tForm form;
  unsigned bits;
  bool pillowReads;
  int tolerance = 0;
};

class PsdToolFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPsdTestComponents();
    ASSERT_NE(nullptr, mkdtemp(m_folder));
    // Colours vary along both axes.
    std::string ppm = "P6 " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 255\n";
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x) ppm += {char(x * 19), char(255 - y * 37), char(x * y * 5)};
    std::ofstream(path("source.ppm"), std::ios::binary) << ppm;
  }
  void TearDown() override { std::system(("rm -rf " + std::string(m_folder)).c_str()); }

  std::string path(const std::string& name) const { return std::string(m_folder) + "/" + name; }

  void make(const std::string& name, const std::string& options) {
    const std::string command =
        std::string(CONVERT_PROGRAM) + " " + path("source.ppm") + " " + options + " " + path(name);
    ASSERT_EQ(0, std::system(command.c_str())) << command;
  }

  std::vector<u8> imageMagicksSamples(const std::string& name, const char* format) {
    unsigned bands = 0;
    return pipeOutput(std::string(CONVERT_PROGRAM) + " '" + path(name) + "[0]' -depth 8 " + format + ":-", false,
                      &bands);
  }

  std::vector<u8> pillowsSamples(const std::string& name) {
    unsigned bands = 0;
    return pipeOutput(std::string(PIL_PYTHON) + " " + PIL_SAMPLES_SCRIPT + " " + path(name), true, &bands);
  }

 private:
  char m_folder[32] = "/tmp/psd-tool-files-XXXXXX";
};

TEST_F(PsdToolFiles, MergedImagesMatchImageMagicksAndPillowsDecode) {
  // ImageMagick scales 16-bit samples to 8 bits with rounding, the pixmaps
  // take the high byte: they may differ by one.
  const tToolFile files[] = {
      {"rgb8-rle.psd", "-depth 8 -compress RLE", "rgb", kPlain, 24, true},
      {"rgb8-raw.psd", "-depth 8 -compress None", "rgb", kPlain, 24, true},
      {"rgb16-rle.psd", "-depth 16 -compress RLE", "rgb", kPlain, 24, false, 1},
      {"rgb8-rle.psb", "-depth 8 -compress RLE", "rgb", kPlain, 24, false},
      {"rgb16-raw.psb", "-depth 16 -compress None", "rgb", kPlain, 24, false, 1},
      {"gray8.psd", "-colorspace Gray -depth 8", "gray", kColorManaged, 8, true},
      {"gray16-rle.psd", "-colorspace Gray -depth 16 -compress RLE", "gray", kColorManaged, 8, false, 1},
      {"cmyk8.psd", "-colorspace CMYK -depth 8", "cmyk", kColorManaged, 32, true},
      {"cmyk16.psb", "-colorspace CMYK -depth 16", "cmyk", kColorManaged, 32, false, 1},
      {"indexed.psd", "-depth 8 -type Palette", nullptr, kPlain, 24, true},
  };
  for (const tToolFile& file : files) {
    SCOPED_TRACE(file.name);
    make(file.name, file.options);
    const std::string bytes = readFile(path(file.name));
    const bool psb = std::string(file.name).ends_with(".psb");
    const tMerged ours = readMerged(bytes, psb ? 1 : 0, file.form);
    ASSERT_TRUE(ours.created);
    EXPECT_EQ(file.bits, ours.bits);
    EXPECT_EQ(kWidth, ours.width);
    EXPECT_EQ(kHeight, ours.height);
    std::vector<std::vector<u8>> references;
    if (file.imageMagickFormat) references.push_back(imageMagicksSamples(file.name, file.imageMagickFormat));
    if (file.pillowReads) references.push_back(pillowsSamples(file.name));
    for (const std::vector<u8>& reference : references) {
      ASSERT_EQ(reference.size(), ours.pixels.size());
      int mismatches = 0;
      for (size_t i = 0; i < reference.size() && mismatches < 5; ++i) {
        if (std::abs(int(reference[i]) - int(ours.pixels[i])) > file.tolerance) {
          ++mismatches;
          ADD_FAILURE() << "sample " << i << " is " << int(ours.pixels[i]) << ", expected " << int(reference[i]);
        }
      }
    }
  }
}

// ImageMagick writes an image with alpha as one layer, and its merged
// image without the white matte; it reads that merged image back with
// colours of its own, so the page is compared with the picture written.
TEST_F(PsdToolFiles, AnImageWithAlphaIsALayerPage) {
  const std::string alpha = "-alpha set -channel A -fx '(i+1)/w' +channel -depth 8";
  make("rgba8.psd", alpha + " -compress RLE");
  unsigned bands = 0;
  const std::vector<u8> written =
      pipeOutput(std::string(CONVERT_PROGRAM) + " " + path("source.ppm") + " " + alpha + " rgba:-", false, &bands);
  ASSERT_EQ(size_t(kWidth) * kHeight * 4, written.size());

  tDescribed described(readFile(path("rgba8.psd")));
  ASSERT_TRUE(described.ok());
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, CPhotoshopPixmap::createPixmap(described.info, 1, &pixmap));
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  unsigned count = 0, bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(2u, count);
  const std::vector<u8> merged = pixelsOf(static_cast<IPixmap*>(pixmap), 32, 0, 0, kWidth, kHeight);
  ASSERT_EQ(written.size(), merged.size());
  for (size_t i = 3; i < merged.size(); i += 4) EXPECT_EQ(written[i], merged[i]) << i;
  ASSERT_EQ(kcomSuccess, pages->setPage(1));
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(32u, bits);
  EXPECT_EQ(written, pixelsOf(static_cast<IPixmap*>(pixmap), 32, 0, 0, kWidth, kHeight));
}

}  // namespace psd_tool_files_test
