// Text measuring and drawing: metrics against FreeType's own figures for
// the DejaVu font, clipping to the caller's buffer and rows, the underline
// rows, and a bitmap-only font that falls back to its fixed size.

#include "CFreeTypeUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CXString.h"
#include "TestStreams.h"
#include "platform/imaging/freetypeLibrary.h"

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

CXString text16(const std::u16string& units) {
  return CXString(reinterpret_cast<const unsigned short*>(units.c_str()));
}

// FreeType's own metrics of the font at a pixel size, to check against.
struct tReference {
  long lineHeight;
  long ascender;
  long spaceAdvance;
};

tReference referenceMetrics(const char* path, unsigned size) {
  const tFreeTypeCalls* const ft = freetypeCalls(nullptr);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  tReference result = {};
  if (ft && ft->FT_Init_FreeType(&library) == 0 && ft->FT_New_Face(library, path, 0, &face) == 0 &&
      ft->FT_Set_Pixel_Sizes(face, 0, size) == 0 && ft->FT_Load_Char(face, ' ', FT_LOAD_RENDER) == 0) {
    result = {face->size->metrics.height / 64, face->size->metrics.ascender / 64, face->glyph->advance.x / 64};
  }
  if (face) ft->FT_Done_Face(face);
  if (library) ft->FT_Done_FreeType(library);
  return result;
}

// A bitmap-only font of one 10-pixel size with a space and an "A".
const char kBitmapFont[] =
    "STARTFONT 2.1\n"
    "FONT -velmora-test-medium-r-normal--10-100-72-72-c-60-iso10646-1\n"
    "SIZE 10 72 72\n"
    "FONTBOUNDINGBOX 6 10 0 -2\n"
    "STARTPROPERTIES 4\n"
    "PIXEL_SIZE 10\n"
    "FONT_ASCENT 8\n"
    "FONT_DESCENT 2\n"
    "DEFAULT_CHAR 32\n"
    "ENDPROPERTIES\n"
    "CHARS 2\n"
    "STARTCHAR space\nENCODING 32\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 6 10 0 -2\nBITMAP\n"
    "00\n00\n00\n00\n00\n00\n00\n00\n00\n00\nENDCHAR\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 6 10 0 -2\nBITMAP\n"
    "20\n50\n88\n88\nF8\n88\n88\n88\n00\n00\nENDCHAR\n"
    "ENDFONT\n";

class FreeTypeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fonts.initialize(CXString(kDejaVu))); }
  CFreeTypeUtilities fonts;
};

TEST_F(FreeTypeTest, TwoLinesMeasureOneLineHeightPlusTheLineAdvance) {
  const tReference reference = referenceMetrics(kDejaVu, 20);
  ASSERT_GT(reference.lineHeight, 0);
  int left = -1;
  u32 width = 0, height = 0, actual = 0, ascender = 0;
  ASSERT_TRUE(fonts.measureText(text16(u"ab\nc"), 20, 150, &left, &width, &height, &actual, &ascender));
  EXPECT_EQ(height, u32(reference.lineHeight + 30));
  EXPECT_EQ(actual, 20u);
  EXPECT_EQ(ascender, u32(reference.ascender));
  EXPECT_GE(left, 0);
  EXPECT_GT(width, 0u);
}

TEST_F(FreeTypeTest, ATabAdvancesFourSpaces) {
  const tReference reference = referenceMetrics(kDejaVu, 24);
  u32 width = 0;
  ASSERT_TRUE(fonts.measureText(text16(u"\t"), 24, 100, nullptr, &width, nullptr, nullptr, nullptr));
  EXPECT_EQ(width, u32(4 * reference.spaceAdvance));

  u32 withTab = 0, withSpaces = 0;
  ASSERT_TRUE(fonts.measureText(text16(u"x\ty"), 24, 100, nullptr, &withTab, nullptr, nullptr, nullptr));
  ASSERT_TRUE(fonts.measureText(text16(u"x    y"), 24, 100, nullptr, &withSpaces, nullptr, nullptr, nullptr));
  EXPECT_EQ(withTab, withSpaces);
}

TEST_F(FreeTypeTest, GlyphsNeverLeaveTheBufferOrTheirRow) {
  // A canvas of 30 rows of 20 pixels inside a larger block whose guard
  // bytes must survive; the text is taller than the canvas and runs past
  // its right edge, and its first line sits on the canvas's second row.
  for (u32 bpp : {1u, 3u, 4u}) {
    SCOPED_TRACE(bpp);
    const u32 rowBytes = 20 * bpp, rows = 30, guard = 64;
    std::vector<u8> block(guard + rowBytes * rows + guard, 0x5A);
    u8* start = block.data() + guard;
    std::fill(start, start + rowBytes * rows, 0);
    const std::vector<u8> colour(bpp + 1, 0xFF);
    const u8* origin = start + rowBytes + 2 * bpp;  // row 1, column 2
    EXPECT_TRUE(fonts.renderText(text16(u"Hg\nWW"), 40, 100, CFreeTypeUtilities::kUnderline, colour.data(), bpp, start,
                                 rowBytes * rows, rowBytes, origin, 10));
    for (u32 i = 0; i < guard; ++i) {
      ASSERT_EQ(block[i], 0x5A) << "before the buffer at " << i;
      ASSERT_EQ(block[guard + rowBytes * rows + i], 0x5A) << "after the buffer at " << i;
    }
    // The pen starts at column 12: nothing wraps round into the columns
    // left of it, and something was drawn.
    bool drawn = false;
    for (u32 row = 0; row < rows; ++row) {
      const u8* line = start + row * rowBytes;
      for (u32 b = 0; b < 8 * bpp; ++b) ASSERT_EQ(line[b], 0) << "row " << row << " byte " << b;
      for (u32 b = 0; b < rowBytes; ++b) drawn |= line[b] != 0;
    }
    EXPECT_TRUE(drawn);
  }
}

TEST_F(FreeTypeTest, AnExactlySizedBufferIsNeverOverrun) {
  // The sanitizers watch the ends of this allocation.
  const u32 rowBytes = 16 * 3, rows = 8;
  auto buffer = std::make_unique<u8[]>(rowBytes * rows);
  std::fill(buffer.get(), buffer.get() + rowBytes * rows, 0);
  const u8 colour[] = {10, 20, 30, 255};
  EXPECT_TRUE(fonts.renderText(text16(u"Qj\r\tM"), 30, 50, CFreeTypeUtilities::kUnderline, colour, 3, buffer.get(),
                               rowBytes * rows, rowBytes, buffer.get() + 3 * rowBytes, 1));
}

// Lines of ASCII drawn with FreeType's own glyphs, 8-bit gray, full
// opacity: each pixel (255 x coverage) / 256, as the renderer blends over
// 0, the pen starting at column `x` of each line, the first baseline at row
// `baseline` and the next ones `advance` rows further.
std::vector<u8> referenceDrawing(const std::vector<std::string>& lines, unsigned size, u32 width, u32 rows, u32 x,
                                 u32 baseline, u32 advance) {
  std::vector<u8> pixels(width * rows, 0);
  const tFreeTypeCalls* const ft = freetypeCalls(nullptr);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (!ft || ft->FT_Init_FreeType(&library) != 0 || ft->FT_New_Face(library, kDejaVu, 0, &face) != 0 ||
      ft->FT_Set_Pixel_Sizes(face, 0, size) != 0) {
    ADD_FAILURE() << "FreeType cannot load " << kDejaVu;
  } else {
    for (size_t l = 0; l < lines.size(); ++l) {
      long pen = x;
      for (const char unit : lines[l]) {
        if (ft->FT_Load_Char(face, FT_ULong(unit), FT_LOAD_RENDER) != 0) ADD_FAILURE() << unit;
        const FT_GlyphSlot glyph = face->glyph;
        for (unsigned r = 0; r < glyph->bitmap.rows; ++r) {
          for (unsigned c = 0; c < glyph->bitmap.width; ++c) {
            const long row = long(baseline + l * advance) - glyph->bitmap_top + r,
                       column = pen + glyph->bitmap_left + c;
            const u8 coverage = glyph->bitmap.buffer[r * glyph->bitmap.pitch + c];
            if (coverage && row >= 0 && row < long(rows) && column >= 0 && column < long(width)) {
              pixels[row * width + column] = u8((255 * coverage) >> 8);
            }
          }
        }
        pen += glyph->advance.x / 64;
      }
    }
  }
  if (face) ft->FT_Done_Face(face);
  if (library) ft->FT_Done_FreeType(library);
  return pixels;
}

// Every glyph, the first of its kind and those the text repeats, is
// FreeType's own, where FreeType places it.
TEST_F(FreeTypeTest, EveryGlyphIsFreeTypesOwnWhereverTheTextRepeatsIt) {
  const u32 width = 120, rows = 90;
  const u8 colour[] = {255, 255};
  std::vector<u8> pixels(width * rows, 0);
  ASSERT_TRUE(fonts.renderText(text16(u"gAg\nAgA"), 20, 150, 0, colour, 1, pixels.data(), u32(pixels.size()), width,
                               pixels.data() + 25 * width, 2));
  EXPECT_EQ(referenceDrawing({"gAg", "AgA"}, 20, width, rows, 2, 25, 30), pixels);
}

// One object draws many texts (a thumbnail a file) and keeps the glyphs it
// rendered: each face and size it turns to must still be drawn as a new
// object draws it.
TEST_F(FreeTypeTest, AKeptObjectDrawsEveryFaceAndSizeAsANewOneDoes) {
  const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  struct tCase {
    const char* font;
    u32 size;
    u32 reduction;  // 1: renderText
  };
  const tCase cases[] = {{kDejaVu, 20, 1}, {kDejaVu, 13, 1}, {kDejaVu, 20, 1}, {kDejaVu, 20, 3},
                         {kMono, 20, 1},   {kMono, 13, 2},   {kDejaVu, 13, 1}};
  const u32 width = 160, rows = 60;
  const u8 colour[] = {255, 255};
  const CXString text = text16(u"Wag gAW\nmix AWg");
  const auto draw = [&](CFreeTypeUtilities& with, const tCase& c) {
    std::vector<u8> pixels(width * rows, 0);
    const int drawn = c.reduction == 1 ? with.renderText(text, c.size, 120, 0, colour, 1, pixels.data(),
                                                         u32(pixels.size()), width, pixels.data() + 20 * width, 2)
                                       : with.renderTextReduced(text, c.size, 120, 0, colour, 1, pixels.data(), width,
                                                                rows, width, 2, 20 * c.reduction, c.reduction);
    EXPECT_EQ(1, drawn);
    return pixels;
  };
  CFreeTypeUtilities kept;
  const char* open = nullptr;
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " at " + std::to_string(c.size) + ", by " + std::to_string(c.reduction));
    if (open != c.font) {
      ASSERT_TRUE(kept.initialize(CXString(c.font)));
    }
    open = c.font;
    CFreeTypeUtilities fresh;
    ASSERT_TRUE(fresh.initialize(CXString(c.font)));
    const std::vector<u8> expected = draw(fresh, c);
    EXPECT_NE(expected, std::vector<u8>(width * rows, 0));
    EXPECT_EQ(expected, draw(kept, c));
  }
}

TEST_F(FreeTypeTest, RenderingRefusesBadBuffersWithoutDrawing) {
  std::vector<u8> buffer(100, 0);
  const u8 colour[] = {255, 255};
  struct tCase {
    const char* what;
    u32 bpp;
    size_t originOffset;
    u32 xOffset;
  };
  const tCase cases[] = {
      {"origin at the buffer's start", 1, 0, 0},
      {"pen start beyond the row", 1, 50, 10},
      {"two-byte pixels", 2, 50, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(fonts.renderText(text16(u"W"), 12, 100, 0, colour, c.bpp, buffer.data(), 100, 10,
                                  buffer.data() + c.originOffset, c.xOffset));
  }
  CFreeTypeUtilities noFace;
  EXPECT_FALSE(noFace.renderText(text16(u"W"), 12, 100, 0, colour, 1, buffer.data(), 100, 10, buffer.data() + 50, 0));
  EXPECT_EQ(std::vector<u8>(100, 0), buffer);
}

// The rows that drawLine touches on a blank canvas, as offsets upward from
// the baseline.
std::set<int> underlinedRows(double thickness, int offset) {
  const u32 rowBytes = 10, rows = 21, baseline = 10;
  std::vector<u8> buffer(rowBytes * rows, 0);
  const u8 colour[] = {200, 255};
  const tTextCanvas canvas = {buffer.data(), u32(buffer.size()), rowBytes, 1, colour, buffer.data() + rowBytes};
  CFreeTypeUtilities::drawLine(canvas, baseline - 1, 2, 6, offset, thickness);
  std::set<int> touched;
  for (u32 row = 0; row < rows; ++row) {
    for (u32 x = 0; x < rowBytes; ++x) {
      const u8 value = buffer[row * rowBytes + x];
      if (!value) continue;
      EXPECT_TRUE(x >= 2 && x < 6) << "column " << x;
      EXPECT_EQ(value, (200 * 255) >> 8);
      touched.insert(int(baseline) - int(row));
    }
  }
  return touched;
}

TEST(FreeTypeUnderline, ThicknessGivesTheRowsAroundTheOffset) {
  struct tCase {
    double thickness;
    int offset;
    std::set<int> rows;
  };
  const tCase cases[] = {
      {0.4, 2, {2}},       {1.005, 2, {2}}, {2.0, 2, {2, 3}}, {3.5, 2, {1, 2, 3}}, {5.0, -1, {-3, -2, -1, 0, 1}},
      {2.0, -4, {-4, -3}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.thickness);
    EXPECT_EQ(underlinedRows(c.thickness, c.offset), c.rows);
  }
}

// Rows below the baseline of a hyphen rendered at `size` on a 1-byte
// canvas that hold a run of at least `size` / 4 set pixels.
int underlineRowsBelowHyphen(CFreeTypeUtilities& fonts, u32 size, u32 flags) {
  const u32 rowBytes = size, rows = 3 * size, baseline = 2 * size;
  std::vector<u8> buffer(rowBytes * rows, 0);
  const u8 colour[] = {255, 255};
  EXPECT_TRUE(fonts.renderText(text16(u"-"), size, 100, flags, colour, 1, buffer.data(), u32(buffer.size()), rowBytes,
                               buffer.data() + baseline * rowBytes, 0));
  int count = 0;
  for (u32 row = baseline + 1; row < rows; ++row) {
    u32 run = 0, longest = 0;
    for (u32 x = 0; x < rowBytes; ++x) {
      run = buffer[row * rowBytes + x] ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest >= size / 4) ++count;
  }
  return count;
}

TEST_F(FreeTypeTest, TheUnderlineLiesBelowTheBaselineAsThickAsTheFontSays) {
  // DejaVu's own figures give rows of 0.4 pixels at size 40 and over two
  // pixels at size 200.
  EXPECT_EQ(underlineRowsBelowHyphen(fonts, 40, 0), 0);
  EXPECT_EQ(underlineRowsBelowHyphen(fonts, 40, CFreeTypeUtilities::kUnderline), 1);
  EXPECT_EQ(underlineRowsBelowHyphen(fonts, 200, 0), 0);
  EXPECT_EQ(underlineRowsBelowHyphen(fonts, 200, CFreeTypeUtilities::kUnderline), 2);
}

TEST(FreeTypeUnderline, LinesOutsideTheBufferAreClipped) {
  std::vector<u8> block(3 * 10, 0);
  const u8 colour[] = {255, 255};
  // The canvas is the middle row; the line is asked for five rows around it
  // and for columns beyond both ends of the row.
  const tTextCanvas canvas = {block.data() + 10, 10, 10, 1, colour, block.data() + 11};
  CFreeTypeUtilities::drawLine(canvas, 0, -5, 20, 0, 5.0);
  for (u32 i = 0; i < 10; ++i) {
    EXPECT_EQ(block[i], 0);
    EXPECT_EQ(block[20 + i], 0);
    EXPECT_NE(block[10 + i], 0);
  }
}

TEST(FreeTypeFonts, ABitmapOnlyFontFallsBackToItsFirstFixedSize) {
  MemoryStream stream;
  stream.bytes = kBitmapFont;
  CFreeTypeUtilities fonts;
  ASSERT_TRUE(fonts.initialize(&stream));
  u32 actual = 0;
  ASSERT_TRUE(fonts.setFontSize(20, &actual));
  EXPECT_EQ(actual, 10u);
  ASSERT_TRUE(fonts.setFontSize(10, &actual));
  EXPECT_EQ(actual, 10u);
  u32 ascender = 0, width = 0;
  EXPECT_TRUE(fonts.getAscender(&ascender));
  EXPECT_EQ(ascender, 8u);
  EXPECT_TRUE(fonts.measureText(text16(u"AA"), 20, 100, nullptr, &width, nullptr, &actual, nullptr));
  EXPECT_EQ(width, 12u);
  EXPECT_EQ(actual, 10u);
}

TEST(FreeTypeFonts, UnreadableFontsAreRefused) {
  CFreeTypeUtilities fonts;
  EXPECT_FALSE(fonts.initialize(CXString("")));
  EXPECT_FALSE(fonts.initialize(CXString("/nonexistent/font.ttf")));
  MemoryStream empty;
  EXPECT_FALSE(fonts.initialize(&empty));
  MemoryStream garbage;
  garbage.bytes = std::string(256, '\x7f');
  EXPECT_FALSE(fonts.initialize(&garbage));
  u32 actual = 0;
  EXPECT_FALSE(fonts.setFontSize(12, &actual));
  int left = 0;
  EXPECT_FALSE(fonts.measureText(text16(u"a"), 12, 100, &left, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
