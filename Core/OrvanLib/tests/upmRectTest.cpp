/*
 * Tests the integer rectangle functions: building, moving, shrinking, testing for emptiness,
 * finding a point and mapping from one frame to another. Expected rectangles are built with
 * setRect, so its argument order is checked field by field first. The two operators below let the
 * test macros compare rectangles and print them when a check fails.
 */
#include "upmRect.h"

#include <gtest/gtest.h>

#include <climits>

// Found by argument-dependent lookup, so beside upmRect in the global
// namespace.
static bool operator==(const upmRect& a, const upmRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

static std::ostream& operator<<(std::ostream& out, const upmRect& r) {
  return out << "(left " << r.left << ", top " << r.top << ", right " << r.right << ", bottom " << r.bottom << ")";
}

namespace {

TEST(Rectangles, SetKeepsTopLeftBottomRight) {
  // The arguments run left, top, right, bottom.
  const upmRect r = setRect(1, 2, 3, 4);
  EXPECT_EQ(2, r.top);
  EXPECT_EQ(1, r.left);
  EXPECT_EQ(4, r.bottom);
  EXPECT_EQ(3, r.right);
}

TEST(Rectangles, OffsetAndInset) {
  upmRect r = setRect(10, 20, 30, 40);
  offsetRect(&r, 5, -5);
  EXPECT_EQ(setRect(15, 15, 35, 35), r);
  // Each side moves inwards: left 15 + 2 = 17, right 35 - 2 = 33, top 15 + 3 = 18, bottom 35 - 3 =
  // 32. Negative amounts undo this.
  insetRect(&r, 2, 3);
  EXPECT_EQ(setRect(17, 18, 33, 32), r);
  insetRect(&r, -2, -3);
  EXPECT_EQ(setRect(15, 15, 35, 35), r);
  upmRect edge = setRect(INT_MAX, 0, INT_MAX, 0);
  offsetRect(&edge, 1, 0);  // wraps instead of overflowing
  EXPECT_EQ(INT_MIN, edge.left);
}

TEST(Rectangles, Empty) {
  // A right edge left of the left edge, as in 5 to 4, counts as empty just like zero width.
  struct Case {
    upmRect r;
    int empty;
  } cases[] = {
      {setRect(0, 0, 1, 1), 0}, {setRect(0, 0, 0, 1), 1},     {setRect(0, 0, 1, 0), 1},
      {setRect(5, 5, 4, 9), 1}, {setRect(-3, -3, -1, -1), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.empty, emptyRect(&c.r)) << c.r;
}

TEST(Rectangles, PointInsideWithBothEdges) {
  const upmRect r = setRect(10, 20, 30, 40);
  struct Case {
    upmPoint p;
    int inside;
  } cases[] = {
      {{10, 20}, 1}, {{30, 40}, 1}, {{30, 20}, 1}, {{20, 30}, 1},
      {{9, 30}, 0},  {{31, 30}, 0}, {{20, 19}, 0}, {{20, 41}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.inside, ptInRect(c.p, &r)) << c.p.h << ", " << c.p.v;
}

TEST(Rectangles, MapBetweenFrames) {
  // Half the source extent is added before dividing, so 2/3 becomes 1, not 0. In the offset
  // frames, left 15 maps to 100 + (15 - 10) x 200 / 10 = 200.
  struct Case {
    upmRect rect, from, to, expected;
  } cases[] = {
      {setRect(0, 0, 10, 10), setRect(0, 0, 100, 100), setRect(0, 0, 50, 50), setRect(0, 0, 5, 5)},
      // (2 x 1 + 1) / 3 = 1
      {setRect(1, 1, 1, 1), setRect(0, 0, 3, 3), setRect(0, 0, 2, 2), setRect(1, 1, 1, 1)},
      {setRect(2, 2, 2, 2), setRect(0, 0, 3, 3), setRect(0, 0, 2, 2), setRect(1, 1, 1, 1)},
      {setRect(15, 25, 20, 30), setRect(10, 20, 20, 30), setRect(100, 200, 300, 400), setRect(200, 300, 300, 400)},
      // Truncation toward zero for a mirrored frame: (-2 x 1 + 1) / 3 = 0.
      {setRect(1, 0, 1, 0), setRect(0, 0, 3, 3), setRect(2, 0, 0, 0), setRect(2, 0, 2, 0)},
      // A frame without width or height maps to the target's edge.
      {setRect(5, 5, 6, 6), setRect(5, 5, 5, 5), setRect(7, 8, 9, 10), setRect(7, 8, 7, 8)},
      // Extreme frames need more than 64 bits for the products.
      {setRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX), setRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
       setRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), setRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, mapRect(c.rect, c.from, c.to)) << c.rect << " from " << c.from;
}

}  // namespace
