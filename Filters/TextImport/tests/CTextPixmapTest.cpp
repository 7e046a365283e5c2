// The text preview pixmap (Import/src/documentfilters) drawn with the
// DejaVu face of fonts-dejavu-core: its pixel formats and white maps, the
// colour of the text, the rectangles it hands out, its cut at the edges,
// its drawing reduced from a larger layout and its one reference.

#include "CTextPixmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CFreeTypeUtilities.h"
#include "CInterfacePtr.h"
#include "OrvanModule.h"

namespace text_pixmap_test {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const unsigned char kBlack[] = {0, 255};
const unsigned char kBlackRGB[] = {0, 0, 0, 255};

class TextPixmap : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(face.initialize(CXString(kDejaVu))); }

  // A pixmap of `text` at 12 pixels, baseline at row 18 from column 8.
  CInterfacePtr<IPixmap> draw(unsigned width, unsigned height, int depth, const char* text,
                              const unsigned char* colour = kBlack, unsigned x = 8, unsigned y = 18) {
    IPixmap* out = nullptr;
    EXPECT_EQ(1, CTextPixmap::createInstance(width, height, depth, &face, CXString(text), 12, 110, 0, x, y, colour,
                                             &out));
    CInterfacePtr<IPixmap> pixmap(out);
    if (out) out->Release();
    return pixmap;
  }

  static std::vector<u8> allPixels(IPixmap* pixmap) {
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    std::vector<u8> pixels(pixmapRowBytes(width, bits) * height);
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()));
    return pixels;
  }

  CFreeTypeUtilities face;
};

TEST_F(TextPixmap, EachDepthHasItsSampleOrderAndWhiteFill) {
  struct tCase {
    int depth;
    int initialized;
    upmSampleOrder order;
    u8 fill;
  };
  const tCase cases[] = {{8, 1, upmOrderByte, 0x00},  {24, 1, upmOrderRGB, 0xFF}, {32, 1, upmOrderCMYK, 0xFF},
                         {16, 0, upmOrderDefault, 0}, {1, 0, upmOrderDefault, 0}, {0, 0, upmOrderDefault, 0},
                         {40, 0, upmOrderDefault, 0}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.depth);
    CTextPixmap* const pixmap = new CTextPixmap;
    ASSERT_EQ(c.initialized, pixmap->initialize(7, 3, c.depth));
    unsigned bits = 0, width = 0, height = 0;
    if (c.initialized) {
      EXPECT_EQ(c.order, pixmap->pixelMap().sampleOrder);
      ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
      EXPECT_EQ(std::vector<unsigned>({unsigned(c.depth), 7, 3}), std::vector<unsigned>({bits, width, height}));
      std::vector<u8> pixels(pixmapRowBytes(7, bits) * 3, u8(~c.fill));
      ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, 7, 3, unsigned(pixels.size()), pixels.data()));
      EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [&](u8 byte) { return byte == c.fill; }));
    } else {
      EXPECT_EQ(kcomFailure, pixmap->getInfo(&bits, &width, &height));
      EXPECT_EQ(0, pixmap->addText(&face, CXString("a"), 12, 110, 0, 0, 1, kBlack));
    }
    pixmap->ExternalRelease();
  }
}

TEST_F(TextPixmap, RefusedCreationLeavesTheOutputAlone) {
  IPixmap* const untouched = reinterpret_cast<IPixmap*>(0x1234);
  for (const int depth : {16, 1, 64}) {
    IPixmap* out = untouched;
    EXPECT_EQ(0, CTextPixmap::createInstance(10, 10, depth, &face, CXString("a"), 12, 110, 0, 8, 18, kBlack, &out));
    EXPECT_EQ(untouched, out);
  }
  IPixmap* out = untouched;
  EXPECT_EQ(0, CTextPixmap::createInstance(10, 10, 8, nullptr, CXString("a"), 12, 110, 0, 8, 18, kBlack, &out));
  EXPECT_EQ(untouched, out);
}

TEST_F(TextPixmap, BlackTextIsStoredAsHighGrayIndices) {
  const std::vector<u8> pixels = allPixels(draw(40, 24, 8, "Hg"));
  EXPECT_GE(*std::max_element(pixels.begin(), pixels.end()), 200);
}

TEST_F(TextPixmap, ColouredTextKeepsItsComponents) {
  const unsigned char red[] = {255, 0, 0, 255};
  const std::vector<u8> pixels = allPixels(draw(40, 24, 24, "H", red));
  bool inked = false;
  for (size_t at = 0; at < pixels.size(); at += 3) {
    // Blending may round the full component down by one.
    EXPECT_GE(pixels[at], 254);
    EXPECT_EQ(pixels[at + 1], pixels[at + 2]);
    inked = inked || pixels[at + 1] < 64;
  }
  EXPECT_TRUE(inked);
}

TEST_F(TextPixmap, HalfOpacityGivesLighterInk) {
  const unsigned char halfBlack[] = {0, 128};
  const std::vector<u8> opaque = allPixels(draw(40, 24, 8, "H"));
  const std::vector<u8> half = allPixels(draw(40, 24, 8, "H", halfBlack));
  const u8 darkest = *std::max_element(half.begin(), half.end());
  EXPECT_GT(darkest, 100);
  EXPECT_LT(darkest, *std::max_element(opaque.begin(), opaque.end()));
}

TEST_F(TextPixmap, RectanglesArePackedRowsWithinTheMap) {
  const CInterfacePtr<IPixmap> pixmap = draw(10, 10, 24, "");
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(std::vector<unsigned>({24, 10, 10}), std::vector<unsigned>({bits, width, height}));
  std::vector<u8> buffer(10 * 30 + 8, 0x5A);
  ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, 10, 10, unsigned(buffer.size()), buffer.data()));
  EXPECT_EQ(size_t(300), size_t(std::count(buffer.begin(), buffer.end(), 0xFF)));
  EXPECT_EQ(std::vector<u8>(8, 0x5A), std::vector<u8>(buffer.end() - 8, buffer.end()));

  struct tRectangle {
    unsigned left, top, right, bottom;
    tResultCode expected;
  };
  const tRectangle rectangles[] = {{0, 0, 11, 10, kcomFailure}, {0, 0, 10, 11, kcomFailure},
                                   {5, 0, 4, 10, kcomFailure},  {0, 6, 10, 5, kcomFailure},
                                   {3, 2, 7, 9, kcomSuccess},   {10, 10, 10, 10, kcomSuccess}};
  for (const tRectangle& r : rectangles) {
    SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                 std::to_string(r.bottom));
    std::vector<u8> area(400, 0x5A);
    EXPECT_EQ(r.expected, pixmap->getPixelsInRect(r.left, r.top, r.right, r.bottom, unsigned(area.size()),
                                                  area.data()));
    const size_t copied = r.expected == kcomSuccess ? size_t(r.right - r.left) * 3 * (r.bottom - r.top) : 0;
    EXPECT_EQ(copied, size_t(std::count(area.begin(), area.end(), 0xFF)));
  }
}

TEST_F(TextPixmap, EmptyTextGivesAWhiteMap) {
  const std::vector<u8> pixels = allPixels(draw(30, 30, 8, ""));
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](u8 byte) { return byte == 0; }));
}

TEST_F(TextPixmap, TextPastTheEdgesIsCut) {
  const std::string lines(40, 'W');
  const std::string text = lines + "\n" + lines + "\r" + lines + "\n" + lines;
  // The pen starts two columns before the right edge: nothing may run on
  // into the next row's first columns.
  const std::vector<u8> pixels = allPixels(draw(20, 16, 8, text.c_str(), kBlack, 18, 12));
  bool inked = false;
  for (unsigned row = 0; row < 16; ++row) {
    for (unsigned column = 0; column < 20; ++column) {
      const u8 pixel = pixels[row * 20 + column];
      if (column < 17) {
        EXPECT_EQ(0, pixel) << row << "," << column;
      }
      inked = inked || pixel != 0;
    }
  }
  EXPECT_TRUE(inked);
  // A first baseline below the map draws nothing; one on the last row
  // of a flat map draws what stands above it.
  const std::vector<u8> below = allPixels(draw(20, 16, 8, text.c_str(), kBlack, 0, 16));
  EXPECT_TRUE(std::all_of(below.begin(), below.end(), [](u8 byte) { return byte == 0; }));
  const std::vector<u8> flat = allPixels(draw(200, 2, 24, text.c_str(), kBlackRGB, 0, 1));
  EXPECT_NE(flat.end(), std::find_if(flat.begin(), flat.end(), [](u8 byte) { return byte != 0xFF; }));
}

TEST_F(TextPixmap, TheRenderersOriginMustLieInTheMap) {
  IPixmap* out = nullptr;
  EXPECT_EQ(0, CTextPixmap::createInstance(20, 16, 8, &face, CXString("a"), 12, 110, 0, 0, 0, kBlack, &out));
  EXPECT_EQ(0, CTextPixmap::createInstance(20, 16, 8, &face, CXString("a"), 12, 110, 0, 20, 10, kBlack, &out));
  EXPECT_EQ(nullptr, out);
}

TEST_F(TextPixmap, LongTextsShowWhatTheRendererDrawsOfThemWhole) {
  std::string text;
  for (int line = 0; line < 300; ++line) text += "Wg line " + std::to_string(line) + (line % 2 ? "\r" : "\n");
  struct tCase {
    unsigned height, y, spacing;
  };
  const tCase cases[] = {{40, 18, 110}, {41, 1, 100}, {100, 30, 250}, {30, 29, 1}, {30, 5, 0}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " rows, baseline " + std::to_string(c.y) + ", spacing " +
                 std::to_string(c.spacing));
    IPixmap* out = nullptr;
    ASSERT_EQ(1, CTextPixmap::createInstance(60, c.height, 8, &face, CXString(text.c_str()), 12, c.spacing, 0, 2,
                                             c.y, kBlack, &out));
    const CInterfacePtr<IPixmap> pixmap(out);
    out->Release();
    std::vector<u8> whole(size_t(60) * c.height, 0);
    const u8 ink[] = {255, 255};
    ASSERT_EQ(1, face.renderText(CXString(text.c_str()), 12, c.spacing, 0, ink, 1, whole.data(), u32(whole.size()), 60,
                                 whole.data() + size_t(c.y) * 60, 2));
    EXPECT_EQ(whole, allPixels(pixmap));
  }
}

// A picture drawn reduced matches the large picture reduced by the mean of
// each block, in layout and in ink: the thumbnail's look without drawing
// its large square.
TEST_F(TextPixmap, AReducedDrawingIsTheMeanOfTheLargeOne) {
  std::string prose;
  for (int line = 0; line < 120; ++line)
    prose += "Line " + std::to_string(line) + ":\tWay over the lazy dog, gjpqy {[|]} " + std::string(line % 7, 'W') +
             (line % 2 ? "\r" : "\n");
  const unsigned char grey[] = {16, 255}, halfRed[] = {200, 0, 0, 128}, cyan[] = {255, 0, 0, 0, 255};
  struct tCase {
    const char* name;
    unsigned side, reduction;  // the large picture's side
    int depth;
    const unsigned char* colour;
    unsigned x, y;
    int tolerance;  // the largest difference of a sample
  };
  const tCase cases[] = {
      {"the plain-text thumbnail", 1024, 4, 8, grey, 8, 18, 3},
      {"colour at half opacity, by three", 600, 3, 24, halfRed, 8, 18, 3},
      {"CMYK, by two", 400, 2, 32, cyan, 5, 13, 3},
      {"a pen and baseline off the block grid, by five", 500, 5, 8, grey, 3, 17, 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    IPixmap* out = nullptr;
    ASSERT_EQ(1, CTextPixmap::createInstance(c.side, c.side, c.depth, &face, CXString(prose.c_str()), 12, 110, 0, c.x,
                                             c.y, c.colour, &out));
    const CInterfacePtr<IPixmap> large(out);
    out->Release();
    const unsigned small = c.side / c.reduction;
    ASSERT_EQ(1, CTextPixmap::createInstance(small, small, c.depth, &face, CXString(prose.c_str()), 12, 110, 0,
                                             c.x, c.y, c.colour, &out, c.reduction));
    const CInterfacePtr<IPixmap> reduced(out);
    out->Release();
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, reduced->getInfo(&bits, &width, &height));
    ASSERT_EQ(std::vector<unsigned>({unsigned(c.depth), small, small}), std::vector<unsigned>({bits, width, height}));

    const std::vector<u8> big = allPixels(large), got = allPixels(reduced);
    const size_t samples = size_t(c.depth / 8), bigRow = size_t(c.side) * samples, row = size_t(small) * samples;
    const u8 white = c.depth == 8 ? 0x00 : 0xFF;
    int worst = 0;
    size_t inked = 0;
    for (unsigned y = 0; y < small; ++y) {
      for (size_t i = 0; i < row; ++i) {
        const size_t x = i / samples, sample = i % samples;
        unsigned sum = 0;
        for (unsigned dy = 0; dy < c.reduction; ++dy)
          for (unsigned dx = 0; dx < c.reduction; ++dx)
            sum += big[(size_t(y) * c.reduction + dy) * bigRow + (x * c.reduction + dx) * samples + sample];
        const unsigned area = c.reduction * c.reduction;
        const int mean = int((sum + area / 2) / area), pixel = got[size_t(y) * row + i];
        worst = std::max(worst, std::abs(pixel - mean));
        inked += std::abs(mean - int(white)) > 8;
      }
    }
    EXPECT_LE(worst, c.tolerance);
    // A tenth of the blocks or more hold ink: the comparison saw the text.
    EXPECT_GT(inked, size_t(small) * small / 10);
  }
  // Underlining is refused: its line covers the glyphs it crosses, which
  // the reduced drawing's sums cannot tell apart.
  IPixmap* out = nullptr;
  EXPECT_EQ(0, CTextPixmap::createInstance(64, 64, 8, &face, CXString("Wg"), 12, 110, CFreeTypeUtilities::kUnderline,
                                           8, 18, grey, &out, 4));
  EXPECT_EQ(nullptr, out);
}

TEST_F(TextPixmap, QualityIsKept) {
  const CInterfacePtr<IPixmap> pixmap = draw(4, 4, 8, "");
  int quality = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(1, quality);
  ASSERT_EQ(kcomSuccess, pixmap->setQuality(3));
  ASSERT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(3, quality);
}

TEST_F(TextPixmap, TheHandedOutPixmapHoldsOneReference) {
  ASSERT_EQ(0, DllCanUnloadNow());
  IPixmap* out = nullptr;
  ASSERT_EQ(1, CTextPixmap::createInstance(8, 8, 32, &face, CXString("x"), 12, 110, 0, 0, 7,
                                           std::vector<u8>({0, 0, 0, 255, 255}).data(), &out));
  EXPECT_EQ(1, DllCanUnloadNow());
  EXPECT_EQ(2u, out->AddRef());
  EXPECT_EQ(1u, out->Release());
  EXPECT_EQ(0u, out->Release());
  EXPECT_EQ(0, DllCanUnloadNow());
}

}  // namespace text_pixmap_test
