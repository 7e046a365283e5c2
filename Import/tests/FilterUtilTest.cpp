// The canvas drawing layer: its values and polygons as tables, and its
// primitives checked pixel by pixel on small canvases read back through
// the canvas's pixmap.

#include "FilterUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CCGContextPixmap.h"
#include "CInterfacePtr.h"
#include "TestErrors.h"

// Beside futRect, where the tests' comparisons look for them.
static bool operator==(const futRect& a, const futRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The edges are printed with letters because the fields are in another order than the arguments of
// futSetRect: futSetRect(1, 2, 11, 32) prints as (t 2, l 1, b 32, r 11).
static std::ostream& operator<<(std::ostream& out, const futRect& r) {
  return out << "(t " << r.top << ", l " << r.left << ", b " << r.bottom << ", r " << r.right << ")";
}

namespace {

// Components run from 0 to 255 as the pixmap gives them, while futColor holds 16-bit values. As
// ints they print as numbers, which bytes would not.
struct tRGB {
  int red, green, blue;
  bool operator==(const tRGB& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
};

std::ostream& operator<<(std::ostream& out, const tRGB& c) {
  return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// Also the colour of a canvas nothing has been drawn on, so counting white pixels finds the
// untouched ones.
const tRGB kWhite = {255, 255, 255};
const tRGB kRed = {255, 0, 0};
const tRGB kBlue = {0, 0, 255};

futColor colour(u32 red, u32 green, u32 blue) {
  futColor c;
  futSetColor(&c, red, green, blue);
  return c;
}

// A canvas of its own with the pixels read through its pixmap object.
class Canvas {
 public:
  Canvas(u32 width, u32 height) : m_width(width), m_height(height) {
    EXPECT_EQ(kfutNoErr, futCreateCanvas(32, width, height, &canvas));
  }
  ~Canvas() { futDisposeCanvas(&canvas); }

  // Reads the whole canvas in one call, four bytes a pixel in the order red, green, blue and a
  // fourth that is dropped. The rows follow one another without padding, so the pixel at x, y has
  // the index y * width + x.
  std::vector<tRGB> pixels() {
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(kcomSuccess, canvas.pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap)));
    std::vector<u8> bytes(size_t(m_width) * m_height * 4);
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, m_width, m_height, u32(bytes.size()), bytes.data()));
    std::vector<tRGB> all;
    for (size_t at = 0; at < bytes.size(); at += 4) all.push_back({bytes[at], bytes[at + 1], bytes[at + 2]});
    return all;
  }
  // Reads the whole canvas again for one pixel. That is fine for these small sizes; a loop over
  // many pixels should keep one pixels() result, as where() does.
  tRGB at(u32 x, u32 y) { return pixels()[size_t(y) * m_width + x]; }
  // The pixels of that colour, by row and column.
  std::vector<std::pair<u32, u32>> where(const tRGB& colour) {
    // Pairs are x first, then y, and come row by row. Lists compared with this one must be built
    // in the same order, or equal sets of pixels would count as different.
    std::vector<std::pair<u32, u32>> found;
    const std::vector<tRGB> all = pixels();
    for (u32 y = 0; y < m_height; ++y) {
      for (u32 x = 0; x < m_width; ++x) {
        if (all[size_t(y) * m_width + x] == colour) found.emplace_back(x, y);
      }
    }
    return found;
  }
  // Every pixel of the rectangle in `colour` and none outside it.
  bool exactly(const futRect& rect, const tRGB& colour) {
    // Right and bottom are outside the rectangle, so futSetRect(0, 0, 12, 3) stands for the 36
    // pixels with x from 0 to 11 and y from 0 to 2. For an empty rectangle the answer is true only
    // if the colour appears nowhere.
    std::vector<std::pair<u32, u32>> expected;
    for (int32 y = rect.top; y < rect.bottom; ++y) {
      for (int32 x = rect.left; x < rect.right; ++x) expected.emplace_back(u32(x), u32(y));
    }
    return where(colour) == expected;
  }

  futCanvas canvas;

 private:
  u32 m_width, m_height;
};

// The points go in through futAppendPointToPolygon, which may drop some, so the polygon can be
// shorter than the list. The caller disposes of it.
futPolygon polygonOf(const std::vector<futPoint>& points) {
  futPolygon polygon = nullptr;
  EXPECT_EQ(kfutNoErr, futCreatePolygon(&polygon));
  for (const futPoint& p : points) EXPECT_EQ(kfutNoErr, futAppendPointToPolygon(polygon, p));
  return polygon;
}

std::vector<std::pair<int, int>> pointsOf(futPolygon polygon) {
  std::vector<std::pair<int, int>> points;
  futPoint p;
  // Reads until the first index that is refused, so an empty polygon gives an empty list.
  for (u32 i = 0; futGetPointFromPolygon(polygon, i, &p) == kfutNoErr; ++i) points.emplace_back(p.x, p.y);
  return points;
}

TEST(FilterUtilValues, ColoursRectanglesAndTheirMapping) {
  struct tColourCase {
    u32 red, green, blue;
    u16 r, g, b;
  };
  // Components are widened from 8 to 16 bits by a factor of 257, so 255 becomes 65535 and 128
  // becomes 32896. That happens only if all three are at most 255: the single 300 in the last case
  // leaves both 255s as they are.
  for (const tColourCase& c : {tColourCase{255, 0, 128, 65535, 0, 32896}, tColourCase{256, 0, 0, 256, 0, 0},
                               tColourCase{0, 0, 0, 0, 0, 0}, tColourCase{255, 255, 300, 255, 255, 300}}) {
    const futColor got = colour(c.red, c.green, c.blue);
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{got.red, got.green, got.blue}))
        << c.red << " " << c.green << " " << c.blue;
  }

  const futRect r = futSetRect(1, 2, 11, 32);
  EXPECT_EQ((futRect{2, 1, 32, 11}), r);
  EXPECT_EQ(10, futRectWidth(r));
  EXPECT_EQ(30, futRectHeight(r));
  EXPECT_EQ(0, futEmptyRect(r));
  // A rectangle is empty when its width is 0 and also, as in the next check, when its bottom (0)
  // lies above its top (10).
  EXPECT_EQ(1, futEmptyRect(futSetRect(5, 0, 5, 10)));
  EXPECT_EQ(1, futEmptyRect(futSetRect(0, 10, 5, 0)));

  struct tMapCase {
    const char* what;
    futRect rect, from, to, mapped;
  };
  // Each edge is scaled and rounded by itself. In the second case 1 * 2 / 3 rounds to 1 and 2 * 2
  // / 3 also rounds to 1, so left and right both land on 11 and the result is empty. An empty
  // from-rectangle sends every edge to the target's top left corner. In the last case the product
  // of 2000000000 and 1000 needs more than 32 bits.
  const tMapCase maps[] = {
      {"half of it", futSetRect(0, 0, 50, 50), futSetRect(0, 0, 100, 100), futSetRect(0, 0, 200, 200),
       futSetRect(0, 0, 100, 100)},
      {"moved and rounded", futSetRect(1, 1, 2, 2), futSetRect(0, 0, 3, 3), futSetRect(10, 20, 12, 22),
       futSetRect(11, 21, 11, 21)},
      {"an empty from-rectangle", futSetRect(3, 4, 5, 6), futSetRect(7, 7, 7, 7), futSetRect(10, 20, 30, 40),
       futSetRect(10, 20, 10, 20)},
      {"large coordinates", futSetRect(0, 0, 2000000000, 1), futSetRect(0, 0, 2000000000, 1),
       futSetRect(0, 0, 1000, 1), futSetRect(0, 0, 1000, 1)},
  };
  for (const tMapCase& c : maps) EXPECT_EQ(c.mapped, futMapRect(c.rect, c.from, c.to)) << c.what;
}

TEST(FilterUtilValues, PolygonsDropRepeatedAndCollinearPoints) {
  // The middle point lies on the line from the first to the last, so it goes when {20, 0} arrives.
  // Appending {20, 0} once more succeeds but adds nothing.
  futPolygon line = polygonOf({{0, 0}, {10, 0}, {20, 0}});
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {20, 0}}), pointsOf(line));
  EXPECT_EQ(kfutNoErr, futAppendPointToPolygon(line, {20, 0}));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {20, 0}}), pointsOf(line));
  futPoint point;
  EXPECT_EQ(kfutNotSupportedErr, futGetPointFromPolygon(line, 2, &point));
  EXPECT_EQ(kfutNoErr, futGetPointFromPolygon(line, 1, &point));

  futPolygon corner = polygonOf({{0, 0}, {10, 0}, {10, 10}});
  // Closing appends the first point again, so the three points become four.
  EXPECT_EQ(kfutNoErr, futClosePolygon(corner));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {10, 0}, {10, 10}, {0, 0}}), pointsOf(corner));
  // The counts add up, closing point included: 2 + 4 = 6.
  EXPECT_EQ(kfutNoErr, futAppendPolygonToPolygon(line, corner));
  EXPECT_EQ(6u, futGetPolygonPointCount(line));

  // A reset polygon is empty but still exists and must still be disposed of. Having no first point
  // to return to, it cannot be closed.
  futResetPolygon(corner);
  EXPECT_EQ(0u, futGetPolygonPointCount(corner));
  EXPECT_EQ(kfutNotSupportedErr, futClosePolygon(corner));
  EXPECT_EQ(kfutNotSupportedErr, futGetPointFromPolygon(corner, 0, &point));
  futDisposePolygon(corner);
  futDisposePolygon(line);
}

TEST(FilterUtilCanvas, HasTheRectangleOfItsSizeAndKeepsItsSettings) {
  Canvas c(40, 30);
  EXPECT_EQ((futRect{0, 0, 30, 40}), futGetCanvasRect(&c.canvas));
  EXPECT_EQ(kWhite, c.at(39, 29));

  futMoveTo(&c.canvas, {3, 4});
  // Moves relative to the pen: 3 + 2 = 5 and 4 - 1 = 3. Drawing a rectangle, below, leaves the pen
  // there.
  futMove(&c.canvas, {2, -1});
  const futPoint pen = futGetCurrentPoint(&c.canvas);
  EXPECT_EQ((std::vector<int>{5, 3}), (std::vector<int>{pen.x, pen.y}));
  futDrawRect(&c.canvas, futSetRect(0, 0, 2, 2), kfutPaint);
  EXPECT_EQ(5, futGetCurrentPoint(&c.canvas).x);

  // The first byte is the length, 5, with the characters after it. The comparison below therefore
  // takes six bytes.
  const u8 name[] = "\x05Times";
  futSetTextFontName(&c.canvas, name);
  futSetTextSize(&c.canvas, 12);
  futSetTextDirection(&c.canvas, kfutTextRightToLeft);
  EXPECT_EQ(std::string("\x05Times", 6), std::string(reinterpret_cast<const char*>(c.canvas.fontName), 6));
  EXPECT_EQ(12, c.canvas.textSize);
  EXPECT_EQ(kfutTextRightToLeft, c.canvas.textDirection);

  // Text is kept, not drawn.
  const std::vector<tRGB> before = c.pixels();
  // Starts at 7 so that the zeros show that the call writes both values.
  int32 width = 7, height = 7;
  futGetTextExtent(&c.canvas, name, &width, &height);
  EXPECT_EQ((std::vector<int>{0, 0}), (std::vector<int>{width, height}));
  futDrawText(&c.canvas, name);
  EXPECT_EQ(before, c.pixels());

  // A moved canvas hands its surface over and is left empty.
  futCanvas other = std::move(c.canvas);
  EXPECT_EQ(nullptr, c.canvas.pixmap);
  EXPECT_EQ((futRect{0, 0, 30, 40}), futGetCanvasRect(&other));
  EXPECT_EQ(12, other.textSize);
  // The surface goes back to where it came from, so the destructor of `c` disposes of it and
  // `other` ends empty.
  c.canvas = std::move(other);
}

TEST(FilterUtilCanvas, ASurfaceTooLargeForTheDrawingLibraryIsRefused) {
  futCanvas canvas;
  // Only one pixel high, so the width alone is the reason for the refusal, not the memory needed.
  // Both pointers of the canvas must be null afterwards.
  EXPECT_EQ(kfutNotSupportedErr, futCreateCanvas(32, 40000, 1, &canvas));
  EXPECT_EQ(nullptr, canvas.pixmap);
  EXPECT_EQ(nullptr, canvas.context);
  // Keeps an error recorded by the refused creation from staying set for later cases.
  uerResetError();
}

TEST(FilterUtilDrawing, RectanglesByStyle) {
  // From 5 up to but not including 15 each way: 10 by 10, the 100 pixels counted below.
  const futRect square = futSetRect(5, 5, 15, 15);
  {
    Canvas c(20, 20);
    futSetFillColor(&c.canvas, colour(255, 0, 0));
    futDrawRect(&c.canvas, square, kfutPaint);
    EXPECT_TRUE(c.exactly(square, kRed));
    EXPECT_EQ(100u, c.where(kRed).size());
  }
  {
    Canvas c(20, 20);
    futSetFrameColor(&c.canvas, colour(0, 0, 255));
    // Set to red only to show that a frame alone does not use the fill colour.
    futSetFillColor(&c.canvas, colour(255, 0, 0));
    futDrawRect(&c.canvas, square, kfutFrame);
    EXPECT_TRUE(c.where(kRed).empty());
    // The one-pixel frame lies inside the rectangle, on rows and columns 5 and 14: 4 * 10 - 4 = 36
    // pixels, listed in the row order that where() uses.
    std::vector<std::pair<u32, u32>> border;
    for (u32 y = 5; y < 15; ++y) {
      for (u32 x = 5; x < 15; ++x) {
        if (x == 5 || x == 14 || y == 5 || y == 14) border.emplace_back(x, y);
      }
    }
    EXPECT_EQ(border, c.where(kBlue));
  }
  {
    Canvas c(20, 20);
    futSetFillColor(&c.canvas, colour(255, 0, 0));
    futDrawRect(&c.canvas, futSetRect(0, 0, 20, 20), kfutPaint);
    const std::vector<tRGB> red = c.pixels();
    // Inverting a rectangle leaves every pixel as it was, while erasing, next, paints white
    // whatever the fill colour is.
    futDrawRect(&c.canvas, square, kfutInvert);
    EXPECT_EQ(red, c.pixels());
    futDrawRect(&c.canvas, square, kfutErase);
    EXPECT_EQ(kWhite, c.at(5, 5));
    EXPECT_EQ(100u, c.where(kWhite).size());
    EXPECT_TRUE(c.exactly(square, kWhite));
  }
}

TEST(FilterUtilDrawing, ShapesPastTheSurfaceAreDrawnWhereTheyMeetIt) {
  Canvas c(12, 8);
  futSetFillColor(&c.canvas, colour(255, 0, 0));
  // The width of 4000000000 does not fit into 32 signed bits, so the rectangle has to be cut to
  // the surface without computing it that way. Rows 0 to 2 are what remains.
  futDrawRect(&c.canvas, futSetRect(-2000000000, -5, 2000000000, 3), kfutPaint);
  EXPECT_TRUE(c.exactly(futSetRect(0, 0, 12, 3), kRed));
  futPolygon wedge = polygonOf({{-100, 6}, {100, 6}, {100, 100}, {-100, 100}});
  futSetFillColor(&c.canvas, colour(0, 0, 255));
  futSetFrameColor(&c.canvas, colour(0, 0, 255));
  // The polygon begins at row 6, so the blue pixel in row 5 can come from this wide frame only.
  // Row 2 is beyond its reach and stays red.
  futSetFrameSize(&c.canvas, 6);
  futDrawPolygon(&c.canvas, wedge, kfutPaint | kfutFrame);
  EXPECT_EQ(kBlue, c.at(0, 7));
  EXPECT_EQ(kBlue, c.at(11, 5));
  EXPECT_EQ(kRed, c.at(11, 2));
  futDisposePolygon(wedge);

  // A frame whose edges lie far outside shows nothing; shapes too far for
  // the drawing library are not drawn, and the pen still moves.
  const std::vector<tRGB> before = c.pixels();
  futDrawRect(&c.canvas, futSetRect(-2000000000, -2000000000, 2000000000, 2000000000), kfutFrame);
  futDrawEllipse(&c.canvas, futSetRect(-2000000000, 0, 5, 5), kfutPaint);
  futMoveTo(&c.canvas, {2000000000, 1});
  futLineTo(&c.canvas, {0, 1});
  EXPECT_EQ(before, c.pixels());
  EXPECT_EQ(0, futGetCurrentPoint(&c.canvas).x);
  futMove(&c.canvas, {-2000000000, 0});
  // Two moves from 0 would reach -4000000000. The pen stops at INT32_MIN instead of wrapping round
  // to a positive value.
  futMove(&c.canvas, {-2000000000, 0});
  EXPECT_EQ(INT32_MIN, futGetCurrentPoint(&c.canvas).x);
}

TEST(FilterUtilDrawing, EllipsesStayInsideTheirRectangle) {
  Canvas c(30, 30);
  futSetFillColor(&c.canvas, colour(255, 0, 0));
  const futRect box = futSetRect(4, 6, 24, 18);
  futDrawEllipse(&c.canvas, box, kfutPaint);
  const auto red = c.where(kRed);
  ASSERT_FALSE(red.empty());
  for (const auto& [x, y] : red) {
    EXPECT_TRUE(int32(x) >= box.left && int32(x) < box.right && int32(y) >= box.top && int32(y) < box.bottom)
        << x << "," << y;
  }
  // The middle of the box is filled and its top left corner is not, which tells an ellipse from a
  // filled rectangle.
  EXPECT_EQ(kRed, c.at(14, 12));
  EXPECT_EQ(kWhite, c.at(4, 6));

  const std::vector<tRGB> before = c.pixels();
  // Erasing and inverting leave the pixels of an ellipse alone, unlike rectangles, where erasing
  // paints white.
  futDrawEllipse(&c.canvas, box, kfutErase);
  futDrawEllipse(&c.canvas, box, kfutInvert);
  EXPECT_EQ(before, c.pixels());
}

TEST(FilterUtilDrawing, PolygonsWithAHoleByFillRule) {
  // An outer and an inner square of the same turn, in one path.
  futPolygon ring = polygonOf({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  futClosePolygon(ring);
  futPolygon inner = polygonOf({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
  futClosePolygon(inner);
  futAppendPolygonToPolygon(ring, inner);
  struct tCase {
    int style;
    tRGB hole;
  };
  // The point (10, 10) lies inside both squares. By the even-odd rule two is even, so it is a
  // hole; by the winding rule two squares of the same turn add up to 2, which is not 0, so it is
  // filled.
  for (const tCase& t : {tCase{kfutPaint, kWhite}, tCase{kfutPaint | kfutWinding, kRed}}) {
    Canvas c(24, 24);
    futSetFillColor(&c.canvas, colour(255, 0, 0));
    futDrawPolygon(&c.canvas, ring, t.style);
    EXPECT_EQ(kRed, c.at(2, 2)) << t.style;
    EXPECT_EQ(t.hole, c.at(10, 10)) << t.style;
    EXPECT_EQ(kWhite, c.at(22, 22)) << t.style;
  }
  {
    Canvas c(24, 24);
    futDrawPolygon(&c.canvas, ring, kfutErase);
    // A polygon of one point has no area and marks no pixel, so all 576 pixels must still be
    // white.
    futPolygon single = polygonOf({{3, 3}});
    futDrawPolygon(&c.canvas, single, kfutPaint);
    EXPECT_EQ(24u * 24, c.where(kWhite).size());
    futDisposePolygon(single);
  }
  futDisposePolygon(inner);
  futDisposePolygon(ring);
}

TEST(FilterUtilDrawing, TheClipKeepsLaterFillsInsideIt) {
  Canvas c(20, 20);
  futSetFillColor(&c.canvas, colour(255, 0, 0));
  futClipRect(&c.canvas, futSetRect(2, 3, 8, 9));
  futDrawRect(&c.canvas, futSetRect(0, 0, 20, 20), kfutPaint);
  EXPECT_TRUE(c.exactly(futSetRect(2, 3, 8, 9), kRed));
  // A second clip narrows the first instead of replacing it: 2 to 8 and 5 to 20 across leave 5 to
  // 8, and 3 to 9 and 0 to 20 down leave 3 to 9. Clipping again therefore cannot widen the area.
  futClipRect(&c.canvas, futSetRect(5, 0, 20, 20));
  futSetFillColor(&c.canvas, colour(0, 0, 255));
  futDrawRect(&c.canvas, futSetRect(0, 0, 20, 20), kfutPaint);
  EXPECT_TRUE(c.exactly(futSetRect(5, 3, 8, 9), kBlue));
}

TEST(FilterUtilDrawing, ColoursAndFrameSizeOfOnePrimitiveStayWithIt) {
  Canvas c(20, 20);
  futSetFillColor(&c.canvas, colour(255, 0, 0));
  futSetFrameColor(&c.canvas, colour(0, 0, 255));
  futDrawRect(&c.canvas, futSetRect(0, 0, 4, 4), kfutPaint | kfutFrame);
  // Lines go in the frame colour from the pen, which ends at the point.
  futMoveTo(&c.canvas, {10, 2});
  futLineTo(&c.canvas, {14, 2});
  EXPECT_EQ(14, futGetCurrentPoint(&c.canvas).x);
  futSetFrameColor(&c.canvas, colour(0, 255, 0));
  // Starts at the pen, (14, 2), and draws both end pixels, so it paints green over the last blue
  // pixel of the first line. That is why the blue check below stops at x = 13.
  futLineTo(&c.canvas, {14, 6});
  EXPECT_EQ(kBlue, c.at(0, 0));
  EXPECT_EQ(kRed, c.at(1, 1));
  // The second line starts on the first one's last pixel.
  for (u32 x = 10; x <= 13; ++x) EXPECT_EQ(kBlue, c.at(x, 2)) << x;
  for (u32 y = 2; y <= 6; ++y) EXPECT_EQ((tRGB{0, 255, 0}), c.at(14, y)) << y;
  EXPECT_EQ(kWhite, c.at(15, 2));

  // A frame of 2 grows inwards: from the corner (6, 10) it covers columns 6 and 7 and rows 10 and
  // 11, so (7, 11) is green and (8, 12) is untouched.
  futSetFrameSize(&c.canvas, 2);
  futDrawRect(&c.canvas, futSetRect(6, 10, 16, 20), kfutFrame);
  EXPECT_EQ((tRGB{0, 255, 0}), c.at(7, 11));
  EXPECT_EQ(kWhite, c.at(8, 12));
  futSetFrameColor(&c.canvas, colour(0, 0, 0));
  // Painted without the frame style, so the black frame colour must not show and the middle takes
  // the red fill colour.
  futDrawRoundRect(&c.canvas, futSetRect(0, 10, 5, 15), 3, 3, kfutPaint);
  EXPECT_EQ(kRed, c.at(2, 12));
}

TEST(FilterUtilBitmaps, ARowOfPixelsIsDrawnIntoItsRectangle) {
  // 0, red, green, blue a pixel.
  const std::vector<u8> row = {0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255};
  futBitmap bitmap = nullptr;
  // A depth of 24 still takes four bytes a pixel, the first unused, so three pixels need rows of
  // 12 bytes.
  ASSERT_EQ(kfutNoErr, futCreateBitmap(24, 3, 1, 12, row.data(), nullptr, &bitmap));
  EXPECT_EQ(12u, futGetBitmapRowBytes(bitmap));
  Canvas c(10, 4);
  futDrawBitmap(&c.canvas, bitmap, futSetRect(2, 1, 5, 2));
  EXPECT_EQ(kRed, c.at(2, 1));
  EXPECT_EQ((tRGB{0, 255, 0}), c.at(3, 1));
  EXPECT_EQ(kBlue, c.at(4, 1));
  // The target is as large as the bitmap, 3 by 1, so each pixel lands on one pixel: 40 - 3 = 37
  // stay white.
  EXPECT_EQ(37u, c.where(kWhite).size());
  futDisposeBitmap(bitmap);

  struct tCase {
    const char* what;
    int depth;
    u32 width, height, rowBytes;
  };
  // Three pixels need 12 bytes, so rows of 11 are refused. In the last case 0x40000000 rows of 16
  // bytes make 2 to the power of 34, which would come out as 0 in 32 bits and seem to fit.
  for (const tCase& t : {tCase{"8 bits", 8, 3, 1, 12}, tCase{"32 bits", 32, 3, 1, 12},
                         tCase{"rows too short", 24, 3, 1, 11}, tCase{"no width", 24, 0, 1, 12},
                         tCase{"rows past 4 GB", 24, 3, 0x40000000, 16}}) {
    // Not a real bitmap and not to be used as one: a value other than null shows that the refusal
    // sets the handle to null.
    futBitmap refused = reinterpret_cast<futBitmap>(1);
    EXPECT_EQ(kfutNotSupportedErr, futCreateBitmap(t.depth, t.width, t.height, t.rowBytes, row.data(), nullptr,
                                                   &refused))
        << t.what;
    EXPECT_EQ(nullptr, refused) << t.what;
  }
  // A null bitmap is answered with an error code, so callers may pass one on without checking
  // first.
  EXPECT_EQ(kfutNotSupportedErr, futSetBitmapHeight(nullptr, 2));
  EXPECT_EQ(kfutNotSupportedErr, futBitmapToNativeFormat(nullptr));
}

}  // namespace
