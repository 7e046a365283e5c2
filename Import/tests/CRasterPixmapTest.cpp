// The raster filters' pixmap base (CRasterPixmap.h), through the IPixmap of
// a 3 x 2 test picture (fixtures/TestPicture.h).

#include "CRasterPixmap.h"

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "TestErrors.h"
#include "fixtures/TestPicture.h"

namespace {

// The picture's IPixmap, holding the only reference.
CInterfacePtr<IPixmap> pixmapOf(CTestPicture* picture) {
  CInterfacePtr<IPixmap> pixmap;
  // The query adds a reference for the caller before ExternalRelease drops the one the picture was
  // created with. In the other order the picture would be gone before it could be asked.
  picture->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap));
  picture->ExternalRelease();
  return pixmap;
}

TEST(RasterPixmap, NothingIsDeliveredBeforeTheImageIsDescribed) {
  CInterfacePtr<IPixmap> pixmap = pixmapOf(new CTestPicture);
  ASSERT_TRUE(pixmap);
  // The sevens are marks: a refused getInfo must leave bits as it was.
  unsigned bits = 7, width = 7, height = 7;
  EXPECT_EQ(kcomFailure, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(unsigned(CRasterPixmap::kErrorPixmapNotReady), takeError());
  EXPECT_EQ(7u, bits);
  // 18 bytes hold the whole picture, 3 x 2 pixels of 3 bytes, so the refusal can't come from a
  // short buffer.
  std::string buffer(18, '-');
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 3, 2, 18, buffer.data()));
  EXPECT_EQ(unsigned(CRasterPixmap::kErrorPixmapNotReady), takeError());
  EXPECT_EQ(std::string(18, '-'), buffer);
}

TEST(RasterPixmap, TheQualityStartsAtOneAndIsKept) {
  CInterfacePtr<IPixmap> pixmap = pixmapOf(new CTestPicture);
  int quality = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(1, quality);
  EXPECT_EQ(kcomSuccess, pixmap->setQuality(3));
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(3, quality);
}

TEST(RasterPixmap, RectanglesOutsideThePictureAreRefused) {
  CTestPicture* const picture = new CTestPicture;
  // The picture has to be described through the raw pointer first, because pixmapOf gives up the
  // reference that came with it.
  picture->describe(3, 2);
  CInterfacePtr<IPixmap> pixmap = pixmapOf(picture);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(3u, width);
  EXPECT_EQ(2u, height);
  // The pixel at column x, row y is the bytes x, y, 9, so the last one is 2, 1, 9. The strings are
  // built with a length because they hold zero bytes, at which a plain literal would end.
  const struct {
    const char* what;
    unsigned left, top, right, bottom;
    tResultCode result;
    std::string pixels;
  } cases[] = {
      {"the whole picture", 0, 0, 3, 2, kcomSuccess,
       std::string("\0\0\x09\1\0\x09\2\0\x09\0\1\x09\1\1\x09\2\1\x09", 18)},
      {"the last pixel", 2, 1, 3, 2, kcomSuccess, std::string("\2\1\x09", 3)},
      {"nothing", 1, 1, 1, 1, kcomSuccess, ""},
      {"right past the width", 0, 0, 4, 2, kcomFailure, ""},
      {"bottom past the height", 0, 0, 3, 3, kcomFailure, ""},
      {"left past the right", 2, 0, 1, 2, kcomFailure, ""},
      {"top past the bottom", 0, 2, 3, 1, kcomFailure, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rectangle 4 x 2 would need exactly 24 bytes, so it is refused for its width and not for
    // the buffer. The dashes show that nothing is written after the pixels, and nothing at all on
    // a refusal.
    std::string buffer(24, '-');
    EXPECT_EQ(c.result, pixmap->getPixelsInRect(c.left, c.top, c.right, c.bottom, 24, buffer.data()));
    EXPECT_EQ(c.pixels + std::string(24 - c.pixels.size(), '-'), buffer);
    // A bad rectangle leaves the same error number as a picture that is not described yet; an
    // empty rectangle is a success and leaves none.
    EXPECT_EQ(c.result == kcomSuccess ? 0u : unsigned(CRasterPixmap::kErrorPixmapNotReady), takeError());
  }
}

}  // namespace
