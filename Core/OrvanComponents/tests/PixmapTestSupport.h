// What the tests of the pixmaps (IPixmap.h) share: their pixels read whole,
// and the checks of the rectangles that getPixelsInRect serves.

#ifndef ORVANCOMPONENTS_TESTS_PIXMAP_TEST_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_PIXMAP_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "IPixmap.h"
#include "OrvanComponentsTestSupport.h"

struct PixmapInfo {
  unsigned bits = 0, width = 0, height = 0;
};

inline PixmapInfo infoOf(IPixmap* pixmap) {
  PixmapInfo info;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&info.bits, &info.width, &info.height));
  return info;
}

// Every pixel of the pixmap, packed row after row.
inline std::vector<u8> allPixels(IPixmap* pixmap) {
  const PixmapInfo info = infoOf(pixmap);
  std::vector<u8> pixels(size_t(info.width) * info.height * info.bits / 8);
  EXPECT_EQ(kcomSuccess,
            pixmap->getPixelsInRect(0, 0, info.width, info.height, unsigned(pixels.size()), pixels.data()));
  return pixels;
}

// The 4 x 3 RGB pixels of `pixmap` are `rgb`: a rectangle of them fills
// exactly its rows; one outside the picture, or larger than the buffer,
// fails with `error`, writing nothing.
inline void expectRectanglesChecked(IPixmap* pixmap, const std::vector<u8>& rgb, unsigned error) {
  std::vector<u8> buffer(32, 0xCD);
  ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, 3, 2, 18, buffer.data()));
  // The first three pixels of the first two rows, the rest untouched.
  std::vector<u8> expected(32, 0xCD);
  std::copy(rgb.begin(), rgb.begin() + 9, expected.begin());
  std::copy(rgb.begin() + 12, rgb.begin() + 21, expected.begin() + 9);
  EXPECT_EQ(expected, buffer);

  const struct {
    unsigned left, top, right, bottom, size;
  } refused[] = {{0, 0, 3, 2, 17}, {0, 0, 5, 1, 32}, {0, 0, 1, 4, 32}, {2, 0, 1, 1, 32}, {0, 2, 1, 1, 32}};
  for (const auto& r : refused) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom << "/" << r.size);
    std::vector<u8> untouched(32, 0xAB);
    EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(r.left, r.top, r.right, r.bottom, r.size, untouched.data()));
    EXPECT_EQ(std::vector<u8>(32, 0xAB), untouched);
    EXPECT_EQ(error, takeErrorDetails().number);
  }
}

#endif  // ORVANCOMPONENTS_TESTS_PIXMAP_TEST_SUPPORT_H
