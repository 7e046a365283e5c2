// The pixels of a reader's preview, for the video store's tests: it must be
// a 24-bit picture of the size the test asked for.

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

#endif  // VIDEO_STORE_TESTS_PREVIEW_PIXELS_H
