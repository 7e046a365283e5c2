// The imaging layer beneath the platform pixmaps: images decoded from JPEG
// and PNG data into one representation, and the white drawing surface with
// its rotated views.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CDrawingSurface.h"
#include "ImageTestSupport.h"
#include "TestErrors.h"
#include "platform/imaging/CDecodedImage.h"

namespace {

// Keeps just the bytes that hold pixels and drops any padding at the end of a row, so that images
// with different strides compare equal. The used length is rounded up to a whole byte: 2 pixels of
// 24 bits give (48 + 7) / 8 = 6 bytes.
std::string bytesOf(const CDecodedImage& image) {
  std::string out;
  for (u32 y = 0; y < image.height(); ++y) {
    out.append(reinterpret_cast<const char*>(image.bytes()) + u64(y) * image.bytesPerRow(),
               (u64(image.width()) * image.bitsPerPixel() + 7) / 8);
  }
  return out;
}

// One source image and the form it must decode to. The data is encoded while the table is built,
// so no image files are needed.
struct tDecodeCase {
  const char* what;
  std::string data;
  tImageColorSpace space;
  u32 bits;
  std::string pixels;  // expected bytes; empty: not compared
};

// Colour and 8-bit gray sources come out as RGB, with 32 bits when there is alpha and 24
// otherwise. CMYK keeps its four channels, and 16-bit gray is the one case that stays gray.
TEST(DecodedImage, SourcesBecomeTheirRepresentation) {
  // 2 x 2 pixels each.
  const std::string rgb("\x10\x80\xF0\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
  // The colours must come back as they went in, not multiplied by alpha: 0x80 under alpha 0x40
  // would otherwise turn into about 0x20, and the third pixel, with alpha 0, would lose its green.
  const std::string rgba("\x10\x80\xF0\x40\xFF\x00\x00\xFF\x00\xFF\x00\x00\x00\x00\xFF\x80", 16);
  const std::string gray("\x00\x40\xA0\xFF", 4);
  const tDecodeCase cases[] = {
      {"RGB JPEG", libraryEncode(repeatedBytes("\xC8\x64\x32", 64), 8, 8, TJPF_RGB), kImageColorRGB, 24,
       repeatedBytes("\xC8\x64\x32", 64)},
      {"gray JPEG", libraryEncode(repeatedBytes("\x5A", 64), 8, 8, TJPF_GRAY), kImageColorRGB, 24,
       repeatedBytes("\x5A\x5A\x5A", 64)},
      {"CMYK JPEG", libraryEncode(repeatedBytes("\x10\x20\x30\x40", 64), 8, 8, TJPF_CMYK), kImageColorCMYK, 32, ""},
      {"RGB PNG", libraryEncodePNG(rgb, 2, 2, PNG_FORMAT_RGB), kImageColorRGB, 24, rgb},
      {"RGBA PNG", libraryEncodePNG(rgba, 2, 2, PNG_FORMAT_RGBA), kImageColorRGB, 32, rgba},
      {"gray PNG", libraryEncodePNG(gray, 2, 2, PNG_FORMAT_GRAY), kImageColorRGB, 24,
       std::string("\x00\x00\x00\x40\x40\x40\xA0\xA0\xA0\xFF\xFF\xFF", 12)},
      {"gray and alpha PNG", libraryEncodePNG(std::string("\x40\xFF\xA0\x00", 4), 2, 1, PNG_FORMAT_GA), kImageColorRGB,
       32, std::string("\x40\x40\x40\xFF\xA0\xA0\xA0\x00", 8)},
      {"16-bit gray PNG", libraryEncodePNG(std::string("\x00\x10\x00\x80", 4), 2, 1, PNG_FORMAT_LINEAR_Y),
       kImageColorGray, 16, ""},
  };
  for (const tDecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    CRetained<CDecodedImage> image(CDecodedImage::newFromData(c.data.data(), u32(c.data.size())));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->colorSpace(), c.space);
    EXPECT_EQ(image->bitsPerPixel(), c.bits);
    // A lower bound only, since a decoder may pad its rows. bytesOf steps by the real stride for
    // the same reason.
    EXPECT_GE(image->bytesPerRow(), image->width() * c.bits / 8);
    if (!c.pixels.empty()) {
      // JPEG is lossy, so the bytes are compared with a tolerance of 3 instead of for equality.
      EXPECT_TRUE(bytesNear(c.pixels, bytesOf(*image.get()), 3));
    }
  }
}

// Empty data, text and images cut short must all give null and error 2020. A cut image must not
// come back as a partly filled picture: the PNG loses its second half, and 20 bytes of JPEG end
// before any pixel data.
TEST(DecodedImage, DataThatIsNoImageIsRefused) {
  const std::string png = libraryEncodePNG(std::string("\x01\x02\x03", 3), 1, 1, PNG_FORMAT_RGB);
  const std::string jpeg = libraryEncode(repeatedBytes("\x5A", 64), 8, 8, TJPF_GRAY);
  const std::string cases[] = {
      "",
      "plain text, no picture",
      png.substr(0, png.size() / 2),
      jpeg.substr(0, 20),
  };
  for (const std::string& data : cases) {
    CRetained<CDecodedImage> image(CDecodedImage::newFromData(data.data(), u32(data.size())));
    EXPECT_FALSE(image) << data.size();
    EXPECT_EQ(takeError(), 2020u);
  }
}

// A surface has 4 bytes a pixel, so a width of 0x40000000 makes a row of 2^32 bytes, one more than
// a u32 can hold. With 0x10000 x 0x10000 a row is only 262144 bytes, but all rows together take
// 2^34. Blank images are asked for at 8 bytes a pixel, which doubles both figures.
TEST(PlatformImages, SizesBeyondFourGigabytesAreRefused) {
  struct tCase {
    u32 width, height;
  };
  // The last two would wrap a 64-bit product of row bytes and rows.
  const tCase cases[] = {{0x40000000, 1}, {0x10000, 0x10000}, {0xFFFFFFFF, 0}, {0xFFFFFFFF, 0xFFFFFFFF}};
  for (const tCase& c : cases) {
    EXPECT_EQ(CDrawingSurface::newSurface(c.width, c.height), nullptr) << c.width << " x " << c.height;
    EXPECT_EQ(takeError(), 1000u);
    EXPECT_EQ(CDecodedImage::newBlank(c.width, c.height, 64, kImageColorRGB), nullptr) << c.width << " x " << c.height;
    EXPECT_EQ(takeError(), 1000u);
  }
}

TEST(DrawingSurface, ANewSurfaceIsWhite) {
  CRetained<CDrawingSurface> surface(CDrawingSurface::newSurface(7, 3));
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->bytesPerRow(), 28u);
  // Starts as zeros, so the 0xFF bytes found later must have been written by getRotatedPixels.
  std::vector<u8> pixels(7 * 3 * 4, 0);
  ASSERT_TRUE(surface->getRotatedPixels(0, 0, 0, 7, 3, u32(pixels.size()), pixels.data()));
  EXPECT_EQ(pixels, std::vector<u8>(pixels.size(), 0xFF));
}

// Whole turns are added or taken away until the angle lies in 0 to 270: -90 becomes 270 and 450
// becomes 90. An angle that is no multiple of 90 is refused with error 8000.
TEST(DrawingSurface, RotationsNormaliseToQuarterTurns) {
  struct tCase {
    int degrees;
    int ok;
    u32 stored;
  };
  const tCase cases[] = {{0, 1, 0},    {90, 1, 90},   {-90, 1, 270}, {450, 1, 90},
                         {-720, 1, 0}, {270, 1, 270}, {45, 0, 123},  {-1, 0, 123}};
  for (const tCase& c : cases) {
    // A value that no valid call stores, which shows that a refused angle leaves the output
    // untouched.
    u32 rotation = 123;
    EXPECT_EQ(CDrawingSurface::normalizeRotation(c.degrees, &rotation), c.ok) << c.degrees;
    EXPECT_EQ(rotation, c.stored) << c.degrees;
    EXPECT_EQ(takeError(), c.ok ? 0u : 8000u) << c.degrees;
  }
}

// A 100 x 50 surface whose pixel (x, y) holds x, y, 0, 0.
class RotatedSurfaceTest : public ::testing::Test {
 protected:
  // Both coordinates stay below 256, so each fits in one byte and a pixel read through any view
  // names the place it came from.
  void SetUp() override {
    surface_ = CDrawingSurface::newSurface(100, 50);
    ASSERT_TRUE(surface_);
    for (u32 y = 0; y < 50; ++y) {
      for (u32 x = 0; x < 100; ++x) {
        u8* pixel = surface_->bytes() + y * surface_->bytesPerRow() + x * 4;
        pixel[0] = u8(x), pixel[1] = u8(y), pixel[2] = pixel[3] = 0;
      }
    }
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no surface to release.
    if (surface_) surface_->release();
  }
  // The surface pixel that view pixel (x, y) shows, as (x, y).
  std::pair<int, int> source(u32 rotation, u32 x, u32 y) {
    u8 pixel[4] = {};
    EXPECT_TRUE(surface_->getRotatedPixels(rotation, x, y, x + 1, y + 1, 4, pixel));
    return {pixel[0], pixel[1]};
  }

  CDrawingSurface* surface_ = nullptr;
};

TEST_F(RotatedSurfaceTest, ViewPixelsComeFromTheRotationTable) {
  u32 width = 0, height = 0;
  surface_->viewSize(90, &width, &height);
  EXPECT_EQ(width, 50u);
  EXPECT_EQ(height, 100u);
  surface_->viewSize(180, &width, &height);
  EXPECT_EQ(width, 100u);
  EXPECT_EQ(height, 50u);

  EXPECT_EQ(source(90, 0, 0), std::make_pair(0, 49));
  struct tCase {
    u32 rotation, x, y;
    int sx, sy;
  };
  // On the 100 x 50 surface, view pixel (x, y) shows (y, 49 - x) at 90, (99 - x, 49 - y) at 180
  // and (99 - y, x) at 270. For (3, 4) this gives (4, 46), (96, 45) and (95, 3). The last case is
  // the far corner of the turned view.
  const tCase cases[] = {
      {0, 3, 4, 3, 4}, {90, 3, 4, 4, 46}, {180, 3, 4, 96, 45}, {270, 3, 4, 95, 3}, {270, 49, 99, 0, 49},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(source(c.rotation, c.x, c.y), std::make_pair(c.sx, c.sy)) << c.rotation << " " << c.x << "," << c.y;
  }
}

TEST_F(RotatedSurfaceTest, RectanglesArePackedRows) {
  // Rows 1 and 2, columns 2 to 4 of the view turned by 180.
  std::vector<u8> buffer(3 * 2 * 4);
  // Right and bottom are exclusive, and the output rows follow each other without the surface's
  // stride: 3 pixels make 12 bytes a row. The first pixel is view (2, 1), which is surface (97,
  // 48).
  ASSERT_TRUE(surface_->getRotatedPixels(180, 2, 1, 5, 3, u32(buffer.size()), buffer.data()));
  for (u32 row = 0; row < 2; ++row) {
    for (u32 col = 0; col < 3; ++col) {
      EXPECT_EQ(buffer[(row * 3 + col) * 4], 99 - (2 + col));
      EXPECT_EQ(buffer[(row * 3 + col) * 4 + 1], 49 - (1 + row));
    }
  }
}

TEST_F(RotatedSurfaceTest, BadRequestsAreRefused) {
  // Large enough for every rectangle below, so a refusal comes from the angle or the rectangle.
  // The exception is the call that passes 399, one byte less than the 10 * 10 * 4 it needs.
  std::vector<u8> buffer(100 * 100 * 4);
  const u32 size = u32(buffer.size());
  EXPECT_FALSE(surface_->getRotatedPixels(45, 0, 0, 1, 1, size, buffer.data()));
  EXPECT_EQ(takeError(), 8000u);
  EXPECT_FALSE(surface_->getRotatedPixels(0, 0, 0, 101, 1, size, buffer.data()));   // beyond the view
  EXPECT_FALSE(surface_->getRotatedPixels(90, 0, 0, 1, 101, size, buffer.data()));  // beyond the turned view
  EXPECT_FALSE(surface_->getRotatedPixels(0, 0, 0, 10, 10, 399, buffer.data()));    // buffer too small
  EXPECT_FALSE(surface_->getRotatedPixels(0, 5, 0, 4, 1, size, buffer.data()));     // right before left
}

}  // namespace
