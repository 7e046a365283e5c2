// The native-bitmap and resource-JPEG hooks make nothing on this platform.

#include "opmNativeBitmap.h"

#include <gtest/gtest.h>

#include "CPixelMap.h"

namespace {

TEST(NativeHooks, NoNativeBitmapOrResourceJPEGIsMade) {
  CPixelMap map;
  int pixel = 0;
  void* bitmap = &pixel;
  EXPECT_EQ(0, opmConvertToNativeBitmap(&map, &bitmap));
  EXPECT_EQ(nullptr, bitmap);
  opmDisposeNativeBitmap(nullptr);
  opmDisposeNativeBitmap(&pixel);  // not one of its own: left alone
  EXPECT_EQ(0, pixel);
  EXPECT_EQ(0, rsrcGetJPEGInBuffer());
}

}  // namespace
