// The pixmaps over decoded images and drawing surfaces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCGContextPixmap.h"
#include "CDrawingSurface.h"
#include "CNSImagePixmap.h"
#include "ImageTestSupport.h"
#include "TestErrors.h"

namespace {

// The info and all pixels of a pixmap.
struct tServed {
  unsigned bits = 0, width = 0, height = 0;
  std::string pixels;
};

// Asks for the info first, because the buffer is sized from it: 4 x 4 pixels of 24 bits need 48
// bytes. The whole pixmap is then read as one rectangle with exclusive right and bottom edges.
tServed serve(IPixmap* pixmap) {
  tServed served;
  EXPECT_EQ(pixmap->getInfo(&served.bits, &served.width, &served.height), kcomSuccess);
  served.pixels.resize(size_t(served.width) * served.height * served.bits / 8);
  EXPECT_EQ(
      pixmap->getPixelsInRect(0, 0, served.width, served.height, unsigned(served.pixels.size()), served.pixels.data()),
      kcomSuccess);
  return served;
}

TEST(NSImagePixmap, JPEGAndPNGDataServeRGBOrRGBA) {
  // A single colour over the whole image survives JPEG compression almost unchanged, so a small
  // tolerance is enough.
  const std::string rgb = repeatedBytes("\xC8\x64\x32", 16);
  const std::string rgba("\x10\x80\xF0\x40\xFF\x00\x00\xFF\x00\xFF\x00\x00\x00\x00\xFF\x80", 16);
  struct tCase {
    const char* what;
    std::string data;
    unsigned bits;
    std::string pixels;
  };
  const tCase cases[] = {
      {"JPEG", libraryEncode(rgb, 4, 4, TJPF_RGB), 24, rgb},
      {"RGBA PNG", libraryEncodePNG(rgba, 2, 2, PNG_FORMAT_RGBA), 32, rgba},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    IPixmap* pixmap = nullptr;
    // The new pixmap comes with a reference that the test owns and gives back at the end of each
    // pass.
    ASSERT_TRUE(CNSImagePixmap::newObject(c.data.data(), unsigned(c.data.size()), &pixmap));
    const tServed served = serve(pixmap);
    EXPECT_EQ(served.bits, c.bits);
    EXPECT_TRUE(bytesNear(c.pixels, served.pixels, 3));
    int quality = 0;
    EXPECT_EQ(pixmap->getQuality(&quality), kcomSuccess);
    EXPECT_EQ(quality, 1);
    pixmap->Release();
  }
}

// These two sources do decode, as CMYK and as 16-bit gray, but the pixmap serves only RGB and
// RGBA. A refusal must leave the output pointer null.
TEST(NSImagePixmap, CMYKAndSixteenBitImagesAreRefused) {
  const std::string cases[] = {
      libraryEncode(repeatedBytes("\x10\x20\x30\x40", 64), 8, 8, TJPF_CMYK),
      libraryEncodePNG(std::string("\x00\x10\x00\x80", 4), 2, 1, PNG_FORMAT_LINEAR_Y),
  };
  for (const std::string& data : cases) {
    IPixmap* pixmap = nullptr;
    EXPECT_FALSE(CNSImagePixmap::newObject(data.data(), unsigned(data.size()), &pixmap));
    EXPECT_EQ(pixmap, nullptr);
  }
  // Clears the errors the refusals may have left, so that they do not reach a later test.
  uerResetError();
}

TEST(NSImagePixmap, RectanglesArePackedRowsFromTheirCorner) {
  std::string rgb;
  // Every byte of the image differs, the largest being 5 * 40 + 2 = 202, so a wrong offset or
  // channel order shows up.
  for (int i = 0; i < 3 * 2; ++i) rgb += std::string{char(i * 40), char(i * 40 + 1), char(i * 40 + 2)};
  const std::string png = libraryEncodePNG(rgb, 3, 2, PNG_FORMAT_RGB);
  IPixmap* pixmap = nullptr;
  ASSERT_TRUE(CNSImagePixmap::newObject(png.data(), unsigned(png.size()), &pixmap));
  std::string corner(2 * 3, '\0');
  EXPECT_EQ(pixmap->getPixelsInRect(1, 1, 3, 2, unsigned(corner.size()), corner.data()), kcomSuccess);
  // The rectangle starts at pixel (1, 1), which is number 1 * 3 + 1 = 4, so its two pixels are the
  // 6 bytes from offset 12.
  EXPECT_EQ(corner, rgb.substr(4 * 3, 6));
  EXPECT_EQ(pixmap->getPixelsInRect(0, 0, 4, 1, 100, corner.data()), kcomFailure);  // beyond the image
  pixmap->Release();
}

// Holds the one lasting reference to a 100 x 50 context pixmap, from SetUp until TearDown.
class ContextPixmapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CCGContextPixmap::newObject(100, 50, &object_)); }
  void TearDown() override {
    if (object_) object_->ExternalRelease();
  }
  // Returns a borrowed pointer: the reference from the query is given back at once, so callers
  // must not release it or use it after TearDown.
  IPixmap* pixmap() {
    void* out = nullptr;
    EXPECT_EQ(object_->ExternalQueryInterface(IID_IPixmap, &out), kcomSuccess);
    pixmap_ = static_cast<IPixmap*>(out);
    pixmap_->Release();  // the object's own reference keeps it
    return pixmap_;
  }

  CCGContextPixmap* object_ = nullptr;
  IPixmap* pixmap_ = nullptr;
};

TEST_F(ContextPixmapTest, ANewPixmapIsWhite) {
  const tServed served = serve(pixmap());
  EXPECT_EQ(served.bits, 32u);
  EXPECT_EQ(served.width, 100u);
  EXPECT_EQ(served.height, 50u);
  EXPECT_EQ(served.pixels, std::string(served.pixels.size(), '\xFF'));
}

// Draws through the surface and reads back through the pixmap, which shows that both work on the
// same pixels. At 90 degrees the view's corner (0, 0) shows surface pixel (0, 49), the start of
// the last row.
TEST_F(ContextPixmapTest, TurnedByNinetyItServesTheRotatedView) {
  CDrawingSurface* surface = nullptr;
  ASSERT_TRUE(object_->getCGContext(&surface));
  u8* pixel = surface->bytes() + 49 * surface->bytesPerRow();  // surface pixel (0, 49)
  pixel[0] = 1, pixel[1] = 2, pixel[2] = 3;
  // getCGContext handed out a reference of its own. The pixmap must go on serving the drawn pixels
  // after it is released.
  surface->release();

  // The turn is set after drawing and must still apply to what is already on the surface.
  ASSERT_TRUE(object_->setRotationAngle(90));
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(pixmap()->getInfo(&bits, &width, &height), kcomSuccess);
  EXPECT_EQ(width, 50u);
  EXPECT_EQ(height, 100u);
  u8 viewed[4] = {};
  EXPECT_EQ(pixmap()->getPixelsInRect(0, 0, 1, 1, 4, viewed), kcomSuccess);
  EXPECT_EQ(viewed[0], 1);
  EXPECT_EQ(viewed[1], 2);
  EXPECT_EQ(viewed[2], 3);
}

// The width tells whether a quarter turn is in force: 50 at 90 or 270 degrees, 100 at 0 or 180. It
// must still be 50 after 45 is refused, so a bad angle does not reset the earlier one.
TEST_F(ContextPixmapTest, OnlyQuarterTurnsAreTaken) {
  ASSERT_TRUE(object_->setRotationAngle(-90));
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(pixmap()->getInfo(&bits, &width, &height), kcomSuccess);
  EXPECT_EQ(width, 50u);  // 270 degrees
  EXPECT_FALSE(object_->setRotationAngle(45));
  EXPECT_EQ(takeError(), 8000u);
  EXPECT_EQ(pixmap()->getInfo(&bits, &width, &height), kcomSuccess);
  EXPECT_EQ(width, 50u);  // still 270
}

}  // namespace
