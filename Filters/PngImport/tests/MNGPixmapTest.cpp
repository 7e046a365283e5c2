// The MNG and JNG pixmap (MNGPixmap.h) over files the tests build: MNGs of
// the base library's PNGs, JNGs written by ImageMagick. Frames are checked
// against the pixels of the PNG that libpng decodes.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "JpegTestDoubles.h"
#include "MNGLoopPatches.h"
#include "MNGPixmap.h"
#include "MNGRowBudget.h"
#include "OpenTemporaryFiles.h"
#include "PngTestFiles.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "uerErrors.h"

namespace {

using namespace png_files;

// libpng's decode of a PNG as 8-bit RGBA.
std::string libpngRGBA(const std::string& png) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return "";
  image.format = PNG_FORMAT_RGBA;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return "";
  return pixels;
}

// ImageMagick's JNG of a plain image of `colour`.
std::string jngOf(u32 width, u32 height, const std::string& colour) {
  // A folder of its own: the tests that ask for pictures run in several processes at once.
  const TestFolder folder;
  const std::string path = folder.path("image.jng");
  const std::string command = std::string(IMAGEMAGICK_CONVERT) + " -size " + std::to_string(width) + "x" +
                              std::to_string(height) + " xc:" + colour + " " + path;
  EXPECT_EQ(0, std::system(command.c_str())) << command;
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MNGPixmap : public ::testing::Test {
 protected:
  void SetUp() override {
    const osFileSpec components(ORVANCOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&components));
  }

  static CInterfacePtr<IPixmap> decoded(const std::string& bytes) {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, JpegAsset::streamOf(bytes, &stream));
    IPixmap* made = nullptr;
    CInterfacePtr<IPixmap> pixmap;
    if (CMNGPixmap::newObject(stream, &made)) {
      pixmap = made;
      made->Release();
    }
    return pixmap;
  }

  static std::string pixelsOf(IPixmap* pixmap, unsigned left = 0, unsigned top = 0, unsigned right = ~0u,
                              unsigned bottom = ~0u) {
    unsigned bits = 0, width = 0, height = 0;
    if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess || bits != 32) return "<no info>";
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    std::string pixels(size_t(right - left) * (bottom - top) * 4, '\0');
    if (pixmap->getPixelsInRect(left, top, right, bottom, unsigned(pixels.size()), pixels.data()) != kcomSuccess) {
      return "<no pixels>";
    }
    return pixels;
  }
};

TEST_F(MNGPixmap, AnAnimationGivesItsFirstFrame) {
  const std::string first = image(7, 5);
  const std::string second = rgbaImage(7, 5, 0x10FF20FF);
  const CInterfacePtr<IPixmap> pixmap = decoded(mng(7, 5, {embedded(first), embedded(second)}));
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(libpngRGBA(first), pixelsOf(pixmap));
  // A rectangle inside is packed to its own width.
  EXPECT_EQ(libpngRGBA(first).substr((1 * 7 + 2) * 4, 3 * 4), pixelsOf(pixmap, 2, 1, 5, 2));
}

TEST_F(MNGPixmap, AnImageSmallerThanTheFrameKeepsTheFrameSize) {
  const CInterfacePtr<IPixmap> pixmap = decoded(mng(6, 4, {embedded(rgbaImage(2, 2, 0x112233FF))}));
  ASSERT_TRUE(pixmap);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(6u, width);
  EXPECT_EQ(4u, height);
  EXPECT_EQ(std::string("\x11\x22\x33\xFF", 4), pixelsOf(pixmap, 1, 1, 2, 2));
}

TEST_F(MNGPixmap, RowsDrawnTwiceKeepWhatWasDrawnFirst) {
  // libmng draws the red background row by row, then asks for the rows of
  // the half-transparent blue image again to blend it in.
  const std::string back = chunk("BACK", std::string("\xFF\xFF\0\0\0\0\1", 7));
  const CInterfacePtr<IPixmap> pixmap = decoded(mng(6, 4, {back, embedded(rgbaImage(2, 2, 0x0000FF80))}));
  ASSERT_TRUE(pixmap);
  const std::string blended = pixelsOf(pixmap, 1, 1, 2, 2);
  ASSERT_EQ(4u, blended.size());
  EXPECT_NEAR(0x7F, u8(blended[0]), 2);
  EXPECT_EQ(0, u8(blended[1]));
  EXPECT_NEAR(0x80, u8(blended[2]), 2);
  EXPECT_EQ(std::string("\xFF\x00\x00\xFF", 4), pixelsOf(pixmap, 4, 1, 5, 2));
}

TEST_F(MNGPixmap, ASingleImageJNGDecodesAtOnce) {
  const std::string jng = jngOf(9, 4, "red");
  ASSERT_EQ(kJNGSignature, jng.substr(0, 8));
  const CInterfacePtr<IPixmap> pixmap = decoded(jng);
  ASSERT_TRUE(pixmap);
  const std::string pixels = pixelsOf(pixmap);
  ASSERT_EQ(9u * 4 * 4, pixels.size());
  for (size_t i = 0; i < pixels.size(); i += 4) {
    EXPECT_GE(u8(pixels[i]), 0xF0);
    EXPECT_LE(u8(pixels[i + 1]), 0x10);
    EXPECT_EQ(0xFF, u8(pixels[i + 3]));
  }
}

TEST_F(MNGPixmap, OnePixelGivesFourBytes) {
  const CInterfacePtr<IPixmap> pixmap = decoded(mng(1, 1, {embedded(rgbaImage(1, 1, 0x80402001))}));
  ASSERT_TRUE(pixmap);
  char out[8] = {};
  ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, 1, 1, 4, out));
  EXPECT_EQ(std::string("\x80\x40\x20\x01", 4), std::string(out, 4));
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 1, 2, 8, out));
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 1, 1, 3, out));
}

TEST_F(MNGPixmap, WhatDoesNotDecodeGivesNoPixmap) {
  std::string damaged = mng(4, 4, {embedded(image(4, 4))});
  damaged.replace(damaged.find("IDAT") + 4, 4, "\xFF\xFF\xFF\xFF");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"signature only", kMNGSignature},
      {"damaged image data", damaged},
      // The spool would take 8 GiB.
      {"a huge frame", mng(65536, 32768, {embedded(image(1, 1))})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decoded(c.bytes));
    uerResetError();
  }
}

TEST_F(MNGPixmap, LoopsRunOnceSoThatTheDecodeEndsWithTheCanvas) {
  // Loops around frames that never cover the canvas, which libmng would
  // run inside one display call without waiting: frames of a hidden image
  // 2^31 times, 98 million turns over a tall canvas (found by fuzzing: it
  // drew its background a thousand times over before the decode gave up),
  // and billions of turns around nothing (found by fuzzing twice: libmng
  // calls back nothing while it turns, and reads no further than MEND).
  const std::string fram = chunk("FRAM", std::string("\1\0\2\0\0\0", 6) + u32be(1));
  const std::string defi = chunk("DEFI", std::string("\0\1\1\0", 4));
  const std::string endl = chunk("ENDL", std::string(1, '\0'));
  const auto loop = [](u32 turns) { return chunk("LOOP", std::string(1, '\0') + u32be(turns)); };
  const std::string hidden = embedded(rgbaImage(2, 2, 0xFF0000FF));
  const struct {
    const char* what;
    std::string bytes;
    unsigned width, height;
  } cases[] = {
      {"hidden frames", mng(8, 8, {defi, loop(0x7FFFFFFF), fram, hidden, endl}), 8, 8},
      {"a tall canvas", mng(8, 10240, {defi, loop(98000000), fram, hidden, endl}), 8, 10240},
      {"nothing", mng(8, 2560, {defi, loop(0xFED65C80u), endl}), 8, 2560},
      {"nothing, and a byte after the end", mng(8, 2560, {defi, loop(0xFED65C80u), endl}) + "!", 8, 2560},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CInterfacePtr<IPixmap> pixmap = decoded(c.bytes);
    ASSERT_TRUE(pixmap);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
  }
  // The row budget of the tall canvas: the first background, the frame's
  // and the image's two rows.
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, JpegAsset::streamOf(cases[1].bytes, &stream));
  EXPECT_EQ(kRowRequestsPerDrawnRow * (10240u + 10240u + 2u), mngRowBudget(stream));
  // A loop around the first frame still shows it, its CRC made anew.
  const std::string first = image(5, 3);
  const CInterfacePtr<IPixmap> shown = decoded(mng(5, 3, {loop(1000000), embedded(first), endl}));
  ASSERT_TRUE(shown);
  EXPECT_EQ(libpngRGBA(first), pixelsOf(shown));
}

TEST(MNGLoopPatches, SetEachLoopsCountToOneWithItsCRC) {
  const std::string loop = chunk("LOOP", std::string(1, '\0') + u32be(77));
  const std::string once = chunk("LOOP", std::string(1, '\0') + u32be(1));
  const std::string bytes = mng(2, 2, {loop, embedded(image(2, 2)), chunk("ENDL", std::string(1, '\0')), once});
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, JpegAsset::streamOf(bytes, &stream));
  const std::vector<tMngPatch> patches = mngLoopPatches(stream);
  ASSERT_EQ(2u, patches.size());  // the count and the CRC of the first loop only
  std::string patched = bytes;
  mngApplyPatches(patches, 0, reinterpret_cast<u8*>(patched.data()), patched.size());
  const size_t at = bytes.find(loop);
  EXPECT_EQ(once, patched.substr(at, once.size()));
  // Pieces of the file get the patches that fall inside them.
  std::string pieces = bytes;
  for (size_t from = 0; from < pieces.size(); from += 7) {
    const size_t count = std::min<size_t>(7, pieces.size() - from);
    mngApplyPatches(patches, from, reinterpret_cast<u8*>(pieces.data()) + from, count);
  }
  EXPECT_EQ(patched, pieces);
}

TEST(MNGRowBudget, CountsTheRowsOneWalkThroughTheChunksDraws) {
  const std::string back = chunk("BACK", std::string("\xFF\xFF\0\0\0\0\1", 7));
  const struct {
    const char* what;
    std::string bytes;
    u64 rows;
  } cases[] = {
      {"one image", mng(6, 4, {embedded(image(6, 4))}), 4 + 4},
      {"a background and a smaller image", mng(6, 4, {back, embedded(image(2, 2))}), 4 + 4 + 2},
      {"an image taller than the canvas", mng(6, 4, {embedded(image(2, 9))}), 4 + 4},
      {"a PNG", image(3, 5), 5 + 5},
      {"no header first", file(kMNGSignature, {chunk("BACK", "\0\0\0\0\0\0"), chunk("MEND", "")}), 0},
      {"a header cut short", file(kMNGSignature, {chunk("MHDR", std::string(6, '\0')), chunk("MEND", "")}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, JpegAsset::streamOf(c.bytes, &stream));
    EXPECT_EQ(kRowRequestsPerDrawnRow * c.rows, mngRowBudget(stream));
  }
}

TEST_F(MNGPixmap, TheSpoolGoesWithTheLastReference) {
  const std::set<std::string> before = openTemporaryFiles("MNGPixmap");
  std::vector<std::string> made;
  {
    const CInterfacePtr<IPixmap> pixmap = decoded(mng(3, 3, {embedded(image(3, 3))}));
    ASSERT_TRUE(pixmap);
    const std::set<std::string> open = openTemporaryFiles("MNGPixmap");
    std::set_difference(open.begin(), open.end(), before.begin(), before.end(), std::back_inserter(made));
    ASSERT_EQ(1u, made.size());
    EXPECT_TRUE(std::filesystem::exists(made[0]));
  }
  EXPECT_FALSE(std::filesystem::exists(made[0]));
  EXPECT_EQ(before, openTemporaryFiles("MNGPixmap"));
}

}  // namespace
