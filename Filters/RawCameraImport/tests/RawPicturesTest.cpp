// The camera raw filter's thumbnails and previews beside what LibRaw's
// own programs make of the same files: the embedded preview that
// simple_dcraw -e takes out, JPEG or plain pixels, turned upright by the
// raw's orientation, when it is at least the size asked; otherwise the
// picture dcraw_emu develops with the camera's white balance in sRGB, at
// half size (-h) when that is enough; a raw without a preview still gets
// a picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FieldIdentifiers.h"
#include "RawFilterTestSupport.h"
#include "TestPaths.h"

namespace {

class RawPictures : public RawFilterTest {
 protected:
  // The embedded preview simple_dcraw takes out of a copy of `path`.
  tRgbPicture extractedPreview(const std::string& path, bool jpeg) {
    const std::string copy = folder.path("extracted.raw");
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(0, std::system((std::string(SIMPLE_DCRAW_PROGRAM) + " -e '" + copy + "' >/dev/null 2>&1").c_str()));
    return jpeg ? readJPEG(copy + ".thumb.jpg") : readPPM(copy + ".thumb.ppm");
  }
  // What dcraw_emu develops of a copy of `path`: camera white balance,
  // sRGB, at half size with `half`.
  tRgbPicture developed(const std::string& path, bool half) {
    const std::string copy = folder.path(half ? "half.raw" : "full.raw");
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    const std::string options = half ? " -h -w -o 1 '" : " -w -o 1 '";
    EXPECT_EQ(0, std::system((std::string(DCRAW_EMU_PROGRAM) + options + copy + "' >/dev/null 2>&1").c_str()));
    return readPPM(copy + ".ppm");
  }

  tRgbPicture thumbnailOf(const std::string& path) {
    CRecordingAssetInformation* info = nullptr;
    EXPECT_EQ(1u, formatsReading(path, &info).size());
    return info ? pictureOf(info->pixmap(g_fidThumbnail)) : tRgbPicture();
  }
  tRgbPicture previewOf(const std::string& path, unsigned width, unsigned height) {
    CTestFileAsset asset(path);
    void* made = nullptr;
    EXPECT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, width, height, &made));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(made));
    if (made) static_cast<IPixmap*>(made)->Release();
    return pictureOf(pixmap);
  }
};

TEST_F(RawPictures, ALargeEnoughEmbeddedPreviewIsTheThumbnailTurnedUpright) {
  for (const tRawFileLayout::tPreview kind : {tRawFileLayout::tPreview::kJpeg, tRawFileLayout::tPreview::kPixels}) {
    for (const unsigned orientation : {1u, 3u, 6u, 8u}) {
      const bool jpeg = kind == tRawFileLayout::tPreview::kJpeg;
      SCOPED_TRACE(std::string(jpeg ? "JPEG" : "pixels") + " preview, orientation " + std::to_string(orientation));
      tRawFileLayout layout;
      layout.preview = kind;
      layout.previewWidth = 320;
      layout.previewHeight = 240;
      layout.orientation = orientation;
      const std::string path = raw("preview.dng", layout);
      const tRgbPicture thumbnail = thumbnailOf(path);
      const tRgbPicture expected = upright(extractedPreview(path, jpeg), orientation);
      ASSERT_EQ(expected.width, thumbnail.width);
      ASSERT_EQ(expected.height, thumbnail.height);
      EXPECT_LT(meanDifference(expected, thumbnail), jpeg ? 1.5 : 0.01);
    }
  }
}

TEST_F(RawPictures, ARawWithoutALargeEnoughPreviewGetsThePictureLibRawDevelops) {
  struct tCase {
    const char* name;
    tRawFileLayout::tPreview preview;
    bool linear;
  } cases[] = {
      {"no preview, CFA", tRawFileLayout::tPreview::kNone, false},
      {"small preview, CFA", tRawFileLayout::tPreview::kJpeg, false},
      {"no preview, linear raw", tRawFileLayout::tPreview::kNone, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tRawFileLayout layout;
    layout.preview = c.preview;
    layout.linear = c.linear;
    layout.orientation = 6;
    const std::string path = raw("developed.dng", layout);
    // The default thumbnail of 256 pixels is more than half of the
    // sensor's 256 x 192: developed at full size.
    const tRgbPicture thumbnail = thumbnailOf(path);
    const tRgbPicture expected = developed(path, false);
    ASSERT_EQ(192u, expected.width);
    ASSERT_EQ(expected.width, thumbnail.width);
    ASSERT_EQ(expected.height, thumbnail.height);
    EXPECT_LT(meanDifference(expected, thumbnail), 0.5);
    // Without an embedded preview, a smaller picture is developed at half
    // size.
    if (c.preview != tRawFileLayout::tPreview::kNone) continue;
    const tRgbPicture half = previewOf(path, 64, 64);
    EXPECT_LT(meanDifference(developed(path, true), half), 0.5);
  }
}

TEST_F(RawPictures, AFullPreviewIsDevelopedWhateverThePreviewEmbedded) {
  tRawFileLayout layout;
  layout.previewWidth = 320;
  layout.previewHeight = 240;
  const std::string path = raw("full.dng", layout);
  const tRgbPicture full = previewOf(path, 0, 0);
  EXPECT_EQ(256u, full.width);
  EXPECT_EQ(192u, full.height);
  EXPECT_LT(meanDifference(developed(path, false), full), 0.5);
  EXPECT_TRUE(markIsTopLeft(full));

  CTestFileAsset asset(path);
  void* other = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IColorSyncPixmap, 0, 0, &other));
  EXPECT_EQ(nullptr, other);
}

}  // namespace
