// The preview kinds of EPS files and their thumbnails: the Photoshop JPEG
// thumbnail resources (1036 as they are, 1033 blue-green-red), the
// Illustrator thumbnail comment, the size requirement of kind 2 and the
// silent error mode around the whole call.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AIThumbnailBuilder.h"
#include "EpsPreview.h"
#include "EpsPreviewSupport.h"
#include "TestErrors.h"

namespace {

using eps_builder::be16;
using eps_builder::be32;
using eps_builder::photoshopResource;

// The header in front of the JPEG is 28 bytes: six 32-bit numbers and two 16-bit ones, big-endian.
// A row length is rounded up to four bytes: 160 pixels of 24 bits give (3840 + 31) / 32 * 4 = 480.
// The compressed size comes from the string passed in, so a shortened JPEG still gets a header
// that matches its length.
std::string thumbnailResource(u16 id, u32 width, u32 height, const std::string& jpeg) {
  const std::string header = be32(1) + be32(width) + be32(height) + be32((width * 24 + 31) / 32 * 4) +
                             be32(width * height * 3) + be32(u32(jpeg.size())) + be16(24) + be16(1);
  return photoshopResource(id, header + jpeg);
}

// "%AI7_Thumbnail:" with its data lines, every pixel palette entry 5.
std::string aiThumbnailComment(u32 width, u32 height) {
  std::string code;
  // One three-byte run covers 200 pixels (0xC8), and the last may reach past the image: 128 x 96 =
  // 12288 pixels take 62 runs, which stand for 12400.
  for (u32 pixels = 0; pixels < width * height; pixels += 200) code += "\xFD\xC8\x05";
  return "%AI7_Thumbnail: " + std::to_string(width) + " " + std::to_string(height) + " 8\n%%BeginData: 0 Hex Bytes\n" +
         eps_builder::hexLines(aiThumbnail(code), "%") + "%%EndData\n";
}

// The tests build a file with epsWith, run it through preview and compare the copied pixels. The
// three possible sources differ in size, so the width and height alone tell which one answered.
class EpsPreviewKindsTest : public ::testing::Test {
 protected:
  // PreviewFile needs the components module for its memory streams, so it is registered before the
  // first test.
  static void SetUpTestSuite() { registerPreviewComponents(); }
  void SetUp() override {
    uerResetError();
    // cjpeg runs anew for each test; jpegOf returns an empty string when the program fails, which
    // the next line turns into a test failure.
    m_jpeg = jpegOf(m_folder, 160, 120, 3, gradient(160, 120, 3));
    ASSERT_FALSE(m_jpeg.empty());
  }

  // A grey Photoshop EPS of 4 x 3 pixels with the resources and comments.
  static std::string epsWith(const std::string& resources, const std::string& comments = "") {
    // Twelve data bytes are 4 x 3 pixels at one byte each, written as hex lines.
    tEpsImage image{4, 3, 8, 1, 0, 1, 2, eps_builder::hexLines(std::string(12, '\x20'), "")};
    image.resources = resources;
    std::string file = photoshopEps(image);
    // The extra comments go right before the end of the header, behind the image resources.
    // photoshopEps writes that end line for every image, so the search finds it.
    file.insert(file.find("%%EndComments"), comments);
    return file;
  }
  // Runs one preview and copies its pixels out before the pixmap and the file go. Without a pixmap
  // the result is an empty tPixels, which is why failing cases can expect a width and height of 0.
  static tResultCode preview(const std::string& bytes, int kind, u32 width, u32 height, tPixels* pixels) {
    PreviewFile file(bytes);
    EXPECT_TRUE(file.parsed());
    CInterfacePtr<IPixmap> pixmap;
    const tResultCode result = epsGetPixmap(file.info(), file.reader(), kind, width, height, 0, &pixmap);
    *pixels = pixelsOf(pixmap);
    // Success and a pixmap must come together: a failure that leaves a pixmap behind is an error
    // too.
    EXPECT_EQ(result == 0, pixmap != nullptr);
    return result;
  }

  TestFolder m_folder;
  std::string m_jpeg;
};

// The asked size is used for both edges, yet 160 x 120 satisfies a request for 160 x 160 and 256 x
// 192 one for 256 x 256. Kind 2 therefore accepts a thumbnail whose longer edge reaches the size.
// Kinds 0 and 1 return what they find, even if it is smaller than asked.
TEST_F(EpsPreviewKindsTest, EachKindFindsItsSource) {
  const std::string photoshop = thumbnailResource(1036, 160, 120, m_jpeg);
  const std::string both = epsWith(photoshop, aiThumbnailComment(256, 192));
  const std::string smallBoth = epsWith(photoshop, aiThumbnailComment(128, 96));
  const struct {
    const char* name;
    std::string file;
    int kind;
    u32 asked;
    tResultCode result;
    u32 width, height;
  } cases[] = {
      {"kind 1: the thumbnail", epsWith(photoshop), kepsPreviewThumbnail, 256, 0, 160, 120},
      {"kind 0: the image data", epsWith(photoshop), kepsPreviewFull, 256, 0, 4, 3},
      {"kind 2, large enough", epsWith(photoshop), kepsPreviewLargeThumbnail, 160, 0, 160, 120},
      {"kind 2, too small: Illustrator's", both, kepsPreviewLargeThumbnail, 256, 0, 256, 192},
      {"kind 2, none large enough", smallBoth, kepsPreviewLargeThumbnail, 256, kcomFailure, 0, 0},
      {"kind 2 without Illustrator's", epsWith(photoshop), kepsPreviewLargeThumbnail, 256, kcomFailure, 0, 0},
      {"kind 1: Illustrator's alone", epsWith("", aiThumbnailComment(128, 96)), kepsPreviewThumbnail, 256, 0, 128,
       96},
      {"kind 3", both, 3, 256, kcomNotImplemented, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tPixels pixels;
    EXPECT_EQ(c.result, preview(c.file, c.kind, c.asked, c.asked, &pixels));
    EXPECT_EQ(c.width, pixels.width);
    EXPECT_EQ(c.height, pixels.height);
  }
}

TEST_F(EpsPreviewKindsTest, ErrorsInsideAreNotRecordedAndTheModeIsRestored) {
  // uerSetMode returns the former mode, which the last line puts back so that later tests don't
  // inherit this one.
  const int mode = uerSetMode(kuerModeRecord);
  tPixels pixels;
  // The file has neither thumbnail, so kind 2 has to fail; only then do the two checks below show
  // that the failure stayed silent.
  EXPECT_NE(0, preview(epsWith(""), kepsPreviewLargeThumbnail, 256, 256, &pixels));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(kuerModeRecord, uerGetMode());
  uerSetMode(mode);
}

TEST_F(EpsPreviewKindsTest, TheOlderThumbnailSwapsBlueAndRed) {
  CInterfacePtr<IPixmap> reference;
  // Decoding the same JPEG directly gives the values to compare with, so the losses of JPEG
  // compression cancel out.
  ASSERT_EQ(0, createMemoryPixmapInstanceFromJPEG(m_jpeg.data(), u32(m_jpeg.size()), 0, 0, &reference));
  const tPixels decoded = pixelsOf(reference);
  tPixels newer, older;
  ASSERT_EQ(0, preview(epsWith(thumbnailResource(1036, 160, 120, m_jpeg)), kepsPreviewThumbnail, 0, 0, &newer));
  ASSERT_EQ(0, preview(epsWith(thumbnailResource(1033, 160, 120, m_jpeg)), kepsPreviewThumbnail, 0, 0, &older));
  EXPECT_EQ(decoded.bytes, newer.bytes);
  // The loop indexes both buffers by the size of one, so unequal sizes must end the test here.
  ASSERT_EQ(decoded.bytes.size(), older.bytes.size());
  bool swapped = true;
  // Pixels are stepped through as triples across row ends. That works because 160 pixels take 480
  // bytes, a multiple of both 3 and 4, which leaves no room for row padding.
  for (size_t at = 0; at + 2 < older.bytes.size(); at += 3) {
    swapped = swapped && older.bytes[at] == decoded.bytes[at + 2] && older.bytes[at + 1] == decoded.bytes[at + 1] &&
              older.bytes[at + 2] == decoded.bytes[at];
  }
  EXPECT_TRUE(swapped);
}

TEST_F(EpsPreviewKindsTest, ADamagedThumbnailGivesNoPixmap) {
  std::string damaged = m_jpeg;
  // Only the JPEG data are cut short; the resource around them still states 160 x 120 and a
  // matching length of 40.
  damaged.resize(40);
  tPixels pixels;
  EXPECT_NE(0, preview(epsWith(thumbnailResource(1036, 160, 120, damaged)), kepsPreviewThumbnail, 0, 0, &pixels));
  EXPECT_TRUE(pixels.bytes.empty());
}

TEST_F(EpsPreviewKindsTest, IllustratorThumbnails) {
  const std::string thumbnail = aiThumbnailComment(128, 96);
  std::string badDigit = thumbnail;
  // The begin line takes 25 characters with its line end, so 40 characters on is the 16th
  // character of the data behind it.
  badDigit[badDigit.find("%%BeginData") + 40] = 'x';
  std::string noBeginData = thumbnail;
  noBeginData.replace(noBeginData.find("%%BeginData:"), 12, "%%StartData:");
  const std::string head = std::string(eps_builder::kFirstLine) + "%%Creator: Test\n";
  const struct {
    const char* name;
    std::string file;
    u32 asked;
    int requireSize;
    tResultCode result;
    unsigned error;
  } cases[] = {
      {"any size", head + thumbnail, 256, 0, 0, 0},
      {"asked for no more than it has", head + thumbnail, 128, 1, 0, 0},
      {"asked for more", head + thumbnail, 256, 1, kcomFailure, 37},
      {"a character that is no hex digit", head + badDigit, 0, 0, kcomFailure, 0},
      {"no data line", head + noBeginData, 0, 0, kcomFailure, 0},
      {"a body line before it", head + "0 0 moveto\n" + thumbnail, 0, 0, kcomFailure, 37},
      // The line reader's error for the end of the data comes first.
      {"none at all", head, 0, 0, kcomFailure, 2016},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreviewFile file(c.file);
    // Errors the header parse may have recorded are dropped, so that the number read below belongs
    // to the thumbnail call.
    uerResetError();
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(c.result, AI_GetThumbnailPixmap(file.reader(), c.asked, c.asked, c.requireSize, &pixmap));
    const unsigned error = takeError();
    // An error of 0 in the table means that the number is not checked, not that none is expected.
    if (c.error) {
      EXPECT_EQ(c.error, error);
    }
    const tPixels pixels = pixelsOf(pixmap);
    EXPECT_EQ(c.result == 0 ? 128u : 0u, pixels.width);
    EXPECT_EQ(c.result == 0 ? 96u : 0u, pixels.height);
    // Only a success has bytes to index. The first pixel is compared.
    if (c.result == 0) {
      // Palette entry 5 everywhere.
      EXPECT_EQ(5, pixels.bytes[0]);
      EXPECT_EQ(250, pixels.bytes[1]);
      EXPECT_EQ(35, pixels.bytes[2]);
    }
  }
}

}  // namespace

namespace {

// The fuzz target's seeds, each the form of one test's files: every one
// but the file declaring more pixels than allowed has a preview of kind 0
// or 1.
TEST_F(EpsPreviewKindsTest, TheFuzzSeedsHavePreviews) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(EPS_PREVIEW_FUZZ_INPUTS_DIR)) {
    SCOPED_TRACE(entry.path().filename().string());
    PreviewFile file(readWholeFile(entry.path().string()));
    ASSERT_TRUE(file.parsed());
    CInterfacePtr<IPixmap> full, thumbnail;
    // The thumbnail is tried only when the full preview fails; one of the two is enough.
    const bool any = epsGetPixmap(file.info(), file.reader(), kepsPreviewFull, 0, 0, 0, &full) == 0 ||
                     epsGetPixmap(file.info(), file.reader(), kepsPreviewThumbnail, 0, 0, 0, &thumbnail) == 0;
    // The comparison works both ways: the two named seeds must yield neither kind, and every other
    // seed at least one.
    EXPECT_EQ(entry.path().filename() != "large-declared-size" && entry.path().filename() != "dos-eps-tiff", any);
    ++inputs;
  }
  // Without this count an emptied seed folder would pass with nothing checked.
  EXPECT_GE(inputs, 10);
}

}  // namespace
