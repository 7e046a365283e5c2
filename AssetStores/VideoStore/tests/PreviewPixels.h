// The pixels of a reader's preview, for the video store's tests: it must be
// a 24-bit picture of the size the test asked for; and pictures turned
// upside down, as the raw frame decoder writes them.

#ifndef VIDEO_STORE_TESTS_PREVIEW_PIXELS_H
#define VIDEO_STORE_TESTS_PREVIEW_PIXELS_H

#include <gtest/gtest.h>

#include <vector>

#include "IPixmap.h"
#include "OrvanTypes.h"

// Every pixel, red, green and blue, top row first; the preview is released.
inline std::vector<u8> previewRGB(IPixmap* preview, u32 width, u32 height) {
  unsigned bits = 0, shownWidth = 0, shownHeight = 0;
  preview->getInfo(&bits, &shownWidth, &shownHeight);
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(width, shownWidth);
  EXPECT_EQ(height, shownHeight);
  std::vector<u8> rgb(size_t(width) * height * 3);
  EXPECT_EQ(kcomSuccess, preview->getPixelsInRect(0, 0, width, height, unsigned(rgb.size()), rgb.data()));
  preview->Release();
  return rgb;
}

// The rows of `rgb` (`width` pixels each) in the other order.
inline std::vector<u8> upsideDown(const std::vector<u8>& rgb, u32 width) {
  const size_t rowBytes = size_t(width) * 3;
  std::vector<u8> flipped;
  for (size_t y = rgb.size() / rowBytes; y-- > 0;) {
    flipped.insert(flipped.end(), rgb.begin() + y * rowBytes, rgb.begin() + (y + 1) * rowBytes);
  }
  return flipped;
}

#endif  // VIDEO_STORE_TESTS_PREVIEW_PIXELS_H
