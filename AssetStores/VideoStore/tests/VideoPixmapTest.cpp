// The video pixmap: its three initialisers, the colour matrix with its
// clamping, rectangles inside and outside the picture, and the refusals of
// a pixmap without pixels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IPixmap.h"
#include "TestErrors.h"
#include "VideoPixmap.h"
#include "ommMemory.h"

namespace {

// A pixmap with one reference, released at the end of the scope.
struct tPixmap {
  // The destructor checks for null because create() may have given nothing, but operator-> does
  // not. Copying is deleted since two holders would release the one reference twice.
  tPixmap() : pixmap(CVideoPixmap::create()) {}
  ~tPixmap() {
    if (pixmap) pixmap->ExternalRelease();
  }
  tPixmap(const tPixmap&) = delete;
  tPixmap& operator=(const tPixmap&) = delete;
  CVideoPixmap* operator->() const { return pixmap; }
  CVideoPixmap* pixmap;
};

std::string pixels(CVideoPixmap* pixmap, unsigned left, unsigned top, unsigned right, unsigned bottom) {
  // The buffer is sized for just this rectangle, so `right` and `bottom` must not lie before
  // `left` and `top`: the unsigned differences would wrap. A refused rectangle is recorded as a
  // failure and the bytes come back anyway.
  std::string bytes(size_t(pixmapRowBytes(right - left, 24) * (bottom - top)), '\0');
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(left, top, right, bottom, unsigned(bytes.size()), bytes.data()));
  return bytes;
}

// A memory handle of 16-bit samples.
struct tPlane {
  // A handle points to a pointer to the memory, hence the copy to *handle. The check is a
  // non-fatal one because a constructor cannot return from a fatal assertion.
  explicit tPlane(const std::vector<int16_t>& samples) {
    EXPECT_EQ(1, ommNewHdl(u32(samples.size() * sizeof(int16_t)), 0, &handle));
    std::memcpy(*handle, samples.data(), samples.size() * sizeof(int16_t));
  }
  ~tPlane() { ommDisposeHdl(handle); }
  tPlane(const tPlane&) = delete;
  tPlane& operator=(const tPlane&) = delete;
  u8** handle = nullptr;
};

TEST(VideoPixmap, ABackgroundFillsEveryPixelAndRectanglesCopyTheirColumns) {
  tPixmap background;
  // initializeBackground() answers 1 for success and 0 for failure, while the other two
  // initialisers give a kcom result.
  ASSERT_EQ(1, background->initializeBackground(2, 1, 255, 0, 0));
  EXPECT_EQ(std::string("\xFF\x00\x00\xFF\x00\x00", 6), pixels(background.pixmap, 0, 0, 2, 1));
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, background->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(2u, width);
  EXPECT_EQ(1u, height);

  std::string rgb;
  // Pixel i holds the bytes 3i to 3i + 2, so no two pixels are alike. A row is 12 bytes: column 1
  // starts at byte 3 in the first row and at 12 + 3 = 15 in the second, and the last pixel starts
  // at 21.
  for (int i = 0; i < 8; ++i) rgb += {char(3 * i), char(3 * i + 1), char(3 * i + 2)};
  tPixmap copied;
  ASSERT_EQ(kcomSuccess, copied->initializeRGB(4, 2, reinterpret_cast<const u8*>(rgb.data())));
  // Columns 1 and 2 of both rows: 3 bytes a pixel, rows packed.
  EXPECT_EQ(rgb.substr(3, 6) + rgb.substr(15, 6), pixels(copied.pixmap, 1, 0, 3, 2));
  EXPECT_EQ(rgb.substr(21, 3), pixels(copied.pixmap, 3, 1, 4, 2));
}

TEST(VideoPixmap, TheMatrixClampsEachChannelAndConvertsYCbCr) {
  // Three rows, for red, green and blue, each of an offset and the factors of Y, Cr and Cb. Here
  // each channel is Y alone, so 300 clamps to 255, -5 to 0, and 128 stays 0x80.
  const double grey[CVideoPixmap::kMatrixSize] = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
  tPlane luminance({300, -5, 128}), zeros({0, 0, 0});
  tPixmap greys;
  ASSERT_EQ(kcomSuccess, greys->initialize(3, 1, luminance.handle, zeros.handle, zeros.handle, grey));
  EXPECT_EQ(std::string("\xFF\xFF\xFF\x00\x00\x00\x80\x80\x80", 9), pixels(greys.pixmap, 0, 0, 3, 1));

  // Studio-range BT.601, the green factors given positive.
  const double k = 1.164;
  // Each offset takes up the 16 of Y and the 128 of Cb and Cr. For Y 81, Cb 90 and Cr 240, red is
  // -222.9 + 94.3 + 383.0 = 254.4; green comes to -0.5 and blue to -1.0, and both clamp to 0.
  const double bt601[CVideoPixmap::kMatrixSize] = {-16 * k - 1.596 * 128,           k, 1.596, 0,
                                                   -16 * k + (0.813 + 0.392) * 128, k, 0.813, 0.392,
                                                   -16 * k - 2.017 * 128,           k, 0,     2.017};
  tPlane y({81}), cb({90}), cr({240});
  tPixmap red;
  ASSERT_EQ(kcomSuccess, red->initialize(1, 1, y.handle, cb.handle, cr.handle, bt601));
  const std::string rgb = pixels(red.pixmap, 0, 0, 1, 1);
  EXPECT_NEAR(255, u8(rgb[0]), 2);
  EXPECT_NEAR(0, u8(rgb[1]), 2);
  EXPECT_NEAR(0, u8(rgb[2]), 2);
  // The planes' lock states are as they were.
  EXPECT_EQ(0, ommGetHdlLock(y.handle));
}

TEST(VideoPixmap, PlanesTooShortForThePictureAreRefused) {
  const double grey[CVideoPixmap::kMatrixSize] = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
  tPlane two({1, 2}), three({1, 2, 3});
  tPixmap pixmap;
  EXPECT_EQ(kcomFailure, pixmap->initialize(3, 1, three.handle, two.handle, three.handle, grey));
  EXPECT_EQ(kcomFailure, pixmap->initialize(3, 1, three.handle, three.handle, nullptr, grey));
  // One variable serves as all three outputs, so a 7 left in it proves that none was written: the
  // refused calls left the pixmap without pixels.
  unsigned bits = 7;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &bits, &bits));
  EXPECT_EQ(7u, bits);
}

TEST(VideoPixmap, WithoutPixelsOrOutsideThePictureItRefusesWithError8000) {
  tPixmap empty;
  uerResetError();
  unsigned bits = 7, width = 7, height = 7;
  // getInfo() reports success even without pixels; the error number and the untouched outputs are
  // what tell the caller.
  EXPECT_EQ(kcomSuccess, empty->getInfo(&bits, &width, &height));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(7u, bits);
  u8 buffer[12] = {};
  EXPECT_EQ(kcomFailure, empty->getPixelsInRect(0, 0, 1, 1, sizeof buffer, buffer));
  EXPECT_EQ(8000u, takeError());

  tPixmap small;
  ASSERT_EQ(1, small->initializeBackground(2, 2, 1, 2, 3));
  // The picture is 2 x 2. The rectangles pass its right edge, pass its bottom edge, start at
  // column 2, start at row 2, and lie wholly outside.
  const struct {
    unsigned left, top, right, bottom;
  } outside[] = {{0, 0, 3, 1}, {0, 0, 1, 3}, {2, 0, 1, 1}, {0, 2, 1, 1}, {5, 5, 6, 6}};
  for (const auto& rect : outside) {
    SCOPED_TRACE(std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
                 std::to_string(rect.bottom));
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(kcomFailure, small->getPixelsInRect(rect.left, rect.top, rect.right, rect.bottom, sizeof buffer, buffer));
    EXPECT_EQ(8000u, takeError());
    EXPECT_EQ(0xEE, buffer[0]);
  }
}

TEST(VideoPixmap, PixelsOfMoreThan4GiBAreRefusedWithError1000) {
  tPixmap huge;
  uerResetError();
  // 65536 * 21846 * 3 is 4,295,098,368 bytes, 131,072 more than 32 bits can count, so a wrapped
  // product would look like a small picture. One row fewer would still fit.
  EXPECT_EQ(0, huge->initializeBackground(65536, 21846, 0, 0, 0));
  EXPECT_EQ(1000u, takeError());
  unsigned bits = 7;
  EXPECT_EQ(kcomSuccess, huge->getInfo(&bits, &bits, &bits));
  EXPECT_EQ(8000u, takeError());
}

TEST(VideoPixmap, IsHandedOutAsIPixmap) {
  tPixmap pixmap;
  ASSERT_EQ(1, pixmap->initializeBackground(1, 1, 9, 8, 7));
  IPixmap* picture = nullptr;
  ASSERT_EQ(kcomSuccess, pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&picture)));
  u8 rgb[3] = {};
  EXPECT_EQ(kcomSuccess, picture->getPixelsInRect(0, 0, 1, 1, sizeof rgb, rgb));
  EXPECT_EQ(9, rgb[0]);
  EXPECT_EQ(7, rgb[2]);
  int quality = 0;
  EXPECT_EQ(kcomSuccess, picture->getQuality(&quality));
  EXPECT_EQ(1, quality);
  // This gives back the reference the query added; the one tPixmap holds is released at the end of
  // the scope.
  picture->Release();
}

}  // namespace
