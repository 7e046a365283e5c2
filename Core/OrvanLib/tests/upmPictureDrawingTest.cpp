// SVG documents and PNG files drawn into drawing surfaces: a picture of
// 2:1 fills a square surface's width, centred, over the surface's white;
// transparent parts show the white; what is no picture of its kind is
// refused with error 2020.

#include <gtest/gtest.h>

#include <string>

#include "CDrawingSurface.h"
#include "CRetainedObject.h"
#include "ImageTestSupport.h"
#include "TestErrors.h"
#include "upmPictureDrawing.h"

namespace {

constexpr u32 kSide = 40;
constexpr u32 kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// A new white surface of kSide x kSide.
CDrawingSurface* whiteSurface() { return CDrawingSurface::newSurface(kSide, kSide); }

// The pixel at (x, y) as 0xRRGGBB.
u32 pixelAt(CDrawingSurface* surface, u32 x, u32 y) {
  const u8* pixel = surface->bytes() + u64(y) * surface->bytesPerRow() + u64(x) * 4;
  return u32(pixel[0]) << 16 | u32(pixel[1]) << 8 | pixel[2];
}

// A 2:1 picture, red on its left half and blue on its right, must fill
// rows 10 to 29 of the 40 x 40 surface and leave the rows above and below
// white.
void expectWideRedBlue(CDrawingSurface* surface) {
  EXPECT_EQ(kWhite, pixelAt(surface, 20, 4));
  EXPECT_EQ(kRed, pixelAt(surface, 4, 20));
  EXPECT_EQ(kBlue, pixelAt(surface, 35, 20));
  EXPECT_EQ(kWhite, pixelAt(surface, 20, 35));
}

TEST(upmPictureDrawing, SvgDocumentsFitTheSurfaceAtTheirAspect) {
  const struct {
    const char* what;
    const char* svg;
  } cases[] = {
      {"a size in pixels",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
       R"(<rect width="10" height="10" fill="#f00"/><rect x="10" width="10" height="10" fill="#00f"/></svg>)"},
      {"a size in inches, scaled from 96 per inch",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="2in" height="1in" viewBox="0 0 20 10">)"
       R"(<rect width="10" height="10" fill="#f00"/><rect x="10" width="10" height="10" fill="#00f"/></svg>)"},
      {"only a view box",
       R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">)"
       R"(<rect width="10" height="10" fill="#f00"/><rect x="10" width="10" height="10" fill="#00f"/></svg>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRetained<CDrawingSurface> surface(whiteSurface());
    ASSERT_TRUE(surface);
    ASSERT_EQ(1, upmDrawSVG(c.svg, std::string(c.svg).size(), surface.get()));
    expectWideRedBlue(surface.get());
  }
}

TEST(upmPictureDrawing, PngFilesAreScaledAndComposedOverWhite) {
  // Red, blue; a transparent pixel below each.
  const std::string rgba("\xFF\x00\x00\xFF\x00\x00\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  const std::string wide = libraryEncodePNG(rgba.substr(0, 8), 2, 1, PNG_FORMAT_RGBA);
  CRetained<CDrawingSurface> surface(whiteSurface());
  ASSERT_TRUE(surface);
  ASSERT_EQ(1, upmDrawPNG(wide.data(), wide.size(), surface.get()));
  expectWideRedBlue(surface.get());

  const std::string holed = libraryEncodePNG(rgba, 2, 2, PNG_FORMAT_RGBA);
  CRetained<CDrawingSurface> square(whiteSurface());
  ASSERT_TRUE(square);
  ASSERT_EQ(1, upmDrawPNG(holed.data(), holed.size(), square.get()));
  EXPECT_EQ(kRed, pixelAt(square.get(), 4, 4));
  EXPECT_EQ(kWhite, pixelAt(square.get(), 4, 35)) << "a transparent pixel shows the white";
}

TEST(upmPictureDrawing, WhatIsNoPictureOfItsKindIsRefused) {
  const std::string png = libraryEncodePNG(std::string(4, '\xFF'), 1, 1, PNG_FORMAT_RGBA);
  const struct {
    const char* what;
    std::string bytes;
    bool svg;
  } cases[] = {
      {"text as SVG", "not a drawing", true},
      {"an SVG element cut short", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2)", true},
      {"a PNG file as SVG", png, true},
      {"text as PNG", "not a picture", false},
      {"a PNG file cut short", png.substr(0, png.size() / 2), false},
      {"nothing as PNG", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRetained<CDrawingSurface> surface(whiteSurface());
    ASSERT_TRUE(surface);
    const int drawn = c.svg ? upmDrawSVG(c.bytes.data(), c.bytes.size(), surface.get())
                            : upmDrawPNG(c.bytes.data(), c.bytes.size(), surface.get());
    EXPECT_EQ(0, drawn);
    EXPECT_EQ(2020u, takeError());
  }
}

}  // namespace
