// The watermark canvas over pictures of its data form: reading rectangles
// back, compositing watermarks of every depth with their opacities and
// placements, and drawing text through the system's fonts.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PixelRecastTestSupport.h"
#include "TestErrors.h"
#include "WatermarkPixmap.h"

namespace {

// A canvas of the data form holding `pixels`.
CWatermarkPixmap* canvasOf(u32 depth, u32 width, u32 height, std::vector<u8> pixels) {
  CWatermarkPixmap* canvas = nullptr;
  EXPECT_EQ(1, CWatermarkPixmap::newObject(pixels.data(), pixels.size(), CWatermarkPixmap::kRawData, depth, width,
                                           height, &canvas));
  return canvas;
}

std::vector<u8> pixelsOf(CWatermarkPixmap* canvas) {
  unsigned depth = 0, width = 0, height = 0;
  canvas->getInfo(&depth, &width, &height);
  std::vector<u8> pixels(pixmapRowBytes(width, depth) * height);
  EXPECT_EQ(1, canvas->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()));
  return pixels;
}

// The canvas, released at the end of the scope.
struct tCanvas {
  explicit tCanvas(CWatermarkPixmap* made) : canvas(made) {}
  ~tCanvas() {
    if (canvas) canvas->ExternalRelease();
  }
  tCanvas(const tCanvas&) = delete;
  tCanvas& operator=(const tCanvas&) = delete;
  CWatermarkPixmap* operator->() const { return canvas; }
  CWatermarkPixmap* canvas;
};

// The bounds of the pixels of a 24-bit white canvas that are no longer
// white; left > right when none are.
struct tMarks {
  unsigned left = ~0u, top = ~0u, right = 0, bottom = 0;
  unsigned count = 0;
};
tMarks marksOf(CWatermarkPixmap* canvas) {
  unsigned depth = 0, width = 0, height = 0;
  canvas->getInfo(&depth, &width, &height);
  const std::vector<u8> pixels = pixelsOf(canvas);
  tMarks marks;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      const u8* pixel = &pixels[(size_t(y) * width + x) * 3];
      if (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255) continue;
      ++marks.count;
      marks.left = std::min(marks.left, x);
      marks.right = std::max(marks.right, x);
      marks.top = std::min(marks.top, y);
      marks.bottom = std::max(marks.bottom, y);
    }
  return marks;
}

CTextFont fontOf(const char* name, u32 size) {
  CTextFont font;
  font.setName(CXString(name));
  font.setSize(size);
  return font;
}

}  // namespace

TEST(WatermarkPixmap, DataFormHoldsThePackedRows) {
  const std::vector<u8> rows = {0xA5, 0x0F, 0x3C, 0xC3};  // 1 bit, 16 x 2: two bytes a row
  std::vector<u8> compressed(64);
  uLongf size = uLongf(compressed.size());
  ASSERT_EQ(Z_OK, compress(compressed.data(), &size, rows.data(), uLong(rows.size())));
  compressed.resize(size);
  for (const u32 compression : {CWatermarkPixmap::kRawData, CWatermarkPixmap::kZlibData}) {
    SCOPED_TRACE(compression);
    const std::vector<u8>& data = compression == CWatermarkPixmap::kRawData ? rows : compressed;
    CInterfacePtr<IPixmap> pixmap;
    ASSERT_EQ(1, CWatermarkPixmap::newObject(data.data(), data.size(), compression, 1, 16, 2, &pixmap));
    std::vector<u8> all(4);
    ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, 16, 2, 4, all.data()));
    EXPECT_EQ(rows, all);
    // Bits 3 to 10 of the second row, from the start of the output byte.
    std::vector<u8> part(1);
    ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(3, 1, 11, 2, 1, part.data()));
    EXPECT_EQ(0xE6, part[0]);
    // Too small a buffer, and a rectangle outside the picture.
    EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 16, 2, 3, all.data()));
    EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 17, 1, 4, all.data()));
    // No profile is offered.
    CInterfacePtr<IICCPixmap> managed;
    EXPECT_EQ(kcomNoInterface, pixmap->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&managed)));
  }
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(0, CWatermarkPixmap::newObject(rows.data(), 3, CWatermarkPixmap::kRawData, 1, 16, 2, &pixmap));
  // Cut inside the pixels' data (only its check value would not matter).
  EXPECT_EQ(0, CWatermarkPixmap::newObject(compressed.data(), compressed.size() / 2, CWatermarkPixmap::kZlibData, 1,
                                           16, 2, &pixmap));
  EXPECT_EQ(0, CWatermarkPixmap::newObject(rows.data(), rows.size(), 7, 1, 16, 2, &pixmap));
  // A picture of gigabytes from a few bytes is refused before any store.
  EXPECT_EQ(0, CWatermarkPixmap::newObject(compressed.data(), compressed.size(), CWatermarkPixmap::kZlibData, 32,
                                           70000, 70000, &pixmap));
}

TEST(WatermarkPixmap, WatermarksOfEveryDepthBlendAsTheirOpacitySays) {
  const std::vector<u8> target24 = {10, 20, 30, 40, 50, 60};
  const std::vector<u8> target32 = {10, 20, 30, 0, 40, 50, 60, 200};
  struct tCase {
    const char* name;
    u32 depth;
    std::vector<u8> watermark;  // 2 x 1
    u32 opacity;
    u32 canvasDepth;
    std::vector<u8> expected;
  };
  const tCase cases[] = {
      {"1 bit: set is black", 1, {0x80}, 100, 24, {0, 0, 0, 255, 255, 255}},
      {"8 bits of ink", 8, {255, 55}, 100, 24, {0, 0, 0, 200, 200, 200}},
      {"16 bits: ink and alpha", 16, {0, 0, 0, 255}, 100, 24, {10, 20, 30, 255, 255, 255}},
      // Opacity 50 is the weight 127.
      {"24 bits at half", 24, {1, 2, 3, 4, 5, 6}, 50, 24, {5, 11, 16, 22, 27, 33}},
      {"opacity 0", 24, {1, 2, 3, 4, 5, 6}, 0, 24, target24},
      {"32 bits onto 32", 32, {100, 100, 100, 128, 100, 100, 100, 0}, 100, 32, {55, 60, 65, 128, 40, 50, 60, 200}},
      {"24 bits onto 32", 24, {1, 2, 3, 4, 5, 6}, 100, 32, {1, 2, 3, 255, 4, 5, 6, 255}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCanvas canvas(canvasOf(c.canvasDepth, 2, 1, c.canvasDepth == 24 ? target24 : target32));
    CInterfacePtr<IPixmap> watermark;
    std::vector<u8> data = c.watermark;
    ASSERT_EQ(1, CWatermarkPixmap::newObject(data.data(), data.size(), CWatermarkPixmap::kRawData, c.depth, 2, 1,
                                             &watermark));
    ASSERT_EQ(1, canvas->addImage(watermark, c.opacity, 0, 0));
    EXPECT_EQ(c.expected, pixelsOf(canvas.canvas));
  }
}

TEST(WatermarkPixmap, UnsupportedDepthsAreRefused) {
  const std::vector<u8> wide(12, 7);
  CInterfacePtr<IPixmap> deep;
  ASSERT_EQ(1, CWatermarkPixmap::newObject(wide.data(), wide.size(), CWatermarkPixmap::kRawData, 48, 2, 1, &deep));
  tCanvas canvas(canvasOf(24, 2, 1, std::vector<u8>(6, 1)));
  uerResetError();
  EXPECT_EQ(0, canvas->addImage(deep, 100, 0, 0));
  EXPECT_EQ(51012u, takeError());
  tCanvas grey(canvasOf(8, 2, 1, {0, 0}));
  CInterfacePtr<IPixmap> mark;
  ASSERT_EQ(1, CWatermarkPixmap::newObject(wide.data(), 6, CWatermarkPixmap::kRawData, 24, 2, 1, &mark));
  EXPECT_EQ(0, grey->addImage(mark, 100, 0, 0));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ(0, grey->addText(CXString("x"), 100, 0, 0, fontOf("DejaVu Sans", 10)));
  EXPECT_EQ(51012u, takeError());
}

TEST(WatermarkPixmap, LargerWatermarksAreCroppedWhereTheyArePlaced) {
  // A 4 x 1 watermark of pixels 1, 2, 3, 4 onto a 2 x 1 canvas.
  const std::vector<u8> data = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  CInterfacePtr<IPixmap> watermark;
  ASSERT_EQ(1, CWatermarkPixmap::newObject(data.data(), data.size(), CWatermarkPixmap::kRawData, 24, 4, 1, &watermark));
  struct tCase {
    u32 horizontal;
    std::vector<u8> expected;
  };
  for (const tCase& c : {tCase{0, {1, 1, 1, 2, 2, 2}}, tCase{1, {2, 2, 2, 3, 3, 3}}, tCase{2, {3, 3, 3, 4, 4, 4}},
                         tCase{7, {2, 2, 2, 3, 3, 3}}}) {
    SCOPED_TRACE(c.horizontal);
    tCanvas canvas(canvasOf(24, 2, 1, std::vector<u8>(6, 0)));
    ASSERT_EQ(1, canvas->addImage(watermark, 100, c.horizontal, 2));
    EXPECT_EQ(c.expected, pixelsOf(canvas.canvas));
  }
}

TEST(WatermarkPixmap, TextIsPlacedOnTheGrid) {
  const CTextFont font = fontOf("DejaVu Sans", 12);
  struct tCase {
    const char* name;
    u32 width;
    const char* text;
    tTextPosition position;
    std::function<void(const tMarks&)> check;
  };
  const tCase cases[] = {
      {"top left", 60, "MM", 0, [](const tMarks& m) { EXPECT_LE(m.left, 3u); EXPECT_LE(m.top, 6u); EXPECT_LT(m.right, 30u); }},
      {"bottom right", 60, "MM", 8,
       [](const tMarks& m) { EXPECT_GE(m.right, 55u); EXPECT_GE(m.bottom, 22u); EXPECT_GT(m.left, 25u); }},
      {"centre", 60, "MM", 4,
       [](const tMarks& m) {
         EXPECT_NEAR(30.0, (m.left + m.right) / 2.0, 3.0);
         EXPECT_NEAR(15.0, (m.top + m.bottom) / 2.0, 5.0);
       }},
      // Too wide for the picture: from the left edge whatever the column.
      {"too wide", 12, "WWWWWW", 2, [](const tMarks& m) { EXPECT_LE(m.left, 2u); }},
      {"two lines", 60, "M\rM", 0, [](const tMarks& m) { EXPECT_GE(m.bottom, 18u); }},
      {"line feed breaks too", 60, "M\nM", 0, [](const tMarks& m) { EXPECT_GE(m.bottom, 18u); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCanvas canvas(canvasOf(24, c.width, 30, std::vector<u8>(size_t(c.width) * 30 * 3, 255)));
    ASSERT_EQ(1, canvas->addText(CXString(c.text), 100, c.position, 0, font));
    const tMarks marks = marksOf(canvas.canvas);
    ASSERT_GT(marks.count, 0u);
    c.check(marks);
  }
}

TEST(WatermarkPixmap, FittedTextFillsThePicture) {
  // A small size grows to fill the width; one pixel of height still draws.
  tCanvas wide(canvasOf(24, 200, 60, std::vector<u8>(200 * 60 * 3, 255)));
  ASSERT_EQ(1, wide->addText(CXString("MMMM"), 100, 0, 1, fontOf("DejaVu Sans", 6)));
  const tMarks grown = marksOf(wide.canvas);
  EXPECT_GT(grown.right - grown.left, 150u);

  tCanvas thin(canvasOf(24, 40, 1, std::vector<u8>(40 * 3, 255)));
  EXPECT_EQ(1, thin->addText(CXString("MM"), 100, 0, 1, fontOf("DejaVu Sans", 20)));

  // A dot on a tall picture grows no larger than the picture is high.
  tCanvas tall(canvasOf(24, 30, 400, std::vector<u8>(30 * 400 * 3, 255)));
  ASSERT_EQ(1, tall->addText(CXString("."), 100, 4, 1, fontOf("DejaVu Sans", 9)));
  EXPECT_GT(marksOf(tall.canvas).count, 0u);

  // An unknown face falls back to a system font and still draws.
  tCanvas fallback(canvasOf(24, 60, 30, std::vector<u8>(60 * 30 * 3, 255)));
  ASSERT_EQ(1, fallback->addText(CXString("MM"), 100, 4, 0, fontOf("No Such Face Anywhere", 12)));
  EXPECT_GT(marksOf(fallback.canvas).count, 0u);
}
