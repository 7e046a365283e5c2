// One edge's coverage of a pixel row, and its stroke. Each pixel the edge
// crosses is split in two: the part right of the edge goes to the fill on
// the right, the rest to the other fill, each computed once as a triangle,
// trapezoid or rectangle. The interior run between two edges (EdgeList)
// adds 0xFFFFF from the left edge's own column on; words count modulo
// 2^20, so that run leaves an edge pixel's own value in place.

#include "Edge.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <utility>

#include "Color.h"
#include "FixedMath.h"

namespace {

constexpr int64_t kFull = 0xFFFFF;

int64_t frac(int64_t v) { return v & 1023; }
int64_t col(int64_t v) { return v >> 10; }
int64_t half(int64_t n) { return n / 2; }

int64_t mul10(int64_t x, int64_t y) { return (x * y) >> 10; }

// Heights far outside a pixel (a damaged edge stepped over many columns)
// give parts clamped to nothing or the whole pixel either way; bounding
// them keeps the products of the area formulas within 64 bits.
int64_t boundedHeight(int64_t h) { return std::clamp<int64_t>(h, -(int64_t{1} << 30), int64_t{1} << 30); }

// The contributions of one edge in one row, to the fills on its two sides.
struct EdgeSides {
  _ddFillInstance* left;
  _ddFillInstance* right;
  ddColumnWindow window;

  // p to the left fill and q to the right one at column c.
  void put(int64_t c, int64_t p, int64_t q) const {
    const int column = static_cast<int>(std::clamp<int64_t>(c, INT32_MIN, INT32_MAX));
    ddFillInstance_addAlpha(left, column, p, window);
    ddFillInstance_addAlpha(right, column, q, window);
  }
};

// The columns an edge crosses whole in one row, stepping from column c in
// direction dir towards endColumn; *a is the height of the crossing at
// the side the edge enters each column by and steps by k. Answers the
// column of the closing contribution, the first the run does not reach.
// Columns outside the window would only widen the fills' ranges: one of
// them stands for all on each side, so that a damaged edge many columns
// long costs no more than the window.
int64_t crossWholeColumns(int64_t c, int dir, int64_t endColumn, int64_t* a, int64_t k, const EdgeSides& s) {
  const int64_t closing = dir > 0 ? std::max(c + 1, endColumn) : std::min(c - 1, endColumn);
  const int64_t a0 = *a;
  const auto crossAt = [&](int64_t column) {
    const int64_t w = boundedHeight(a0 + k * (column - c - dir) * dir + half(k)) * 1024;
    if (dir > 0)
      s.put(column, kFull - w, w);
    else
      s.put(column, w, kFull - w);
  };
  int64_t lo, hi;  // the visited columns inside the window, [lo, hi)
  if (dir > 0) {
    lo = std::max(c + 1, int64_t{s.window.first});
    hi = std::min(closing, int64_t{s.window.end});
    if (c + 1 < lo && c + 1 < closing) crossAt(c + 1);
    if (hi < closing && std::max(hi, c + 1) < closing) crossAt(std::max(hi, c + 1));
  } else {
    lo = std::max(closing + 1, int64_t{s.window.first});
    hi = std::min(c, int64_t{s.window.end});
    if (c - 1 >= hi && c - 1 > closing) crossAt(c - 1);
    if (lo > closing + 1 && std::min(lo - 1, c - 1) > closing) crossAt(std::min(lo - 1, c - 1));
  }
  for (int64_t column = lo; column < hi; ++column) crossAt(column);
  *a = boundedHeight(a0 + k * (closing - c - dir) * dir);
  return closing;
}

void renderPositive(_ddEdge* e, int64_t top, int64_t bottom, const EdgeSides& s) {
  int64_t x = e->x, a = e->area;
  const int64_t sl = e->slope, k = e->dydx;
  int64_t c;
  if (e->y0 < top) {
    c = col(x);
    if (e->x1 < (c + 1) * 1024 && e->y1 < bottom) {
      const int64_t v = frac(e->x1) * 1024 - half((frac(e->x1) - frac(x)) * frac(e->y1));
      s.put(c, v, kFull - v);
      return;
    }
    if (frac(x) + sl < 1024) {
      const int64_t g = (frac(x) + half(sl)) * 1024;
      s.put(c, g, kFull - g);
      e->x = wrap32(x + sl);
      return;
    }
    a += k;
    const int64_t u = half((1024 - frac(x)) * a);
    s.put(c, kFull - u, u);
  } else {
    c = col(e->x0);
    if (e->y1 < bottom && e->x1 < (c + 1) * 1024) {
      const int64_t v = (int64_t{e->x1} - e->x0) * (1024 - (frac(e->y1) + frac(e->y0)) / 2);
      s.put(c, v, kFull - v);
      return;
    }
    if (x + sl <= (c + 1) * 1024) {
      x += sl;
      e->x = wrap32(x);
      // x may end on the column's right side: its offset there is 1024,
      // not the 0 of the next column.
      const int64_t v = half((1024 - frac(e->y0)) * (x - c * 1024 - frac(e->x0)));
      s.put(c, v, kFull - v);
      return;
    }
    a += k;
    const int64_t v = (1024 - frac(e->x0)) * (1024 - half(a + frac(e->y0)));
    s.put(c, v, kFull - v);
  }
  // The run of columns the edge crosses whole, then its last column.
  c = crossWholeColumns(c, 1, col(std::min(x + sl, int64_t{e->x1})), &a, k, s);
  x += sl;
  e->x = wrap32(x);
  if (x < e->x1 || e->y1 == bottom) {
    if (a >= 1024 && e->y1 != bottom) {
      s.put(c, 0, kFull);
    } else {
      const int64_t v = half(frac(x) * (1024 - a));
      s.put(c, v, kFull - v);
    }
  } else {
    const int64_t v = frac(e->x1) * (1024 - half(frac(e->y1) + a));
    s.put(c, v, kFull - v);
  }
}

void renderNegative(_ddEdge* e, int64_t top, int64_t bottom, const EdgeSides& s) {
  int64_t x = e->x, a = e->area;
  const int64_t sl = e->slope, k = e->dydx;
  int64_t c;
  if (e->y0 < top) {
    c = col(x);
    if (e->x1 >= c * 1024 && e->y1 < bottom) {
      const int64_t u = (1024 - frac(e->x1)) * 1024 - half((frac(x) - frac(e->x1)) * frac(e->y1));
      s.put(c, kFull - u, u);
      return;
    }
    if (frac(x) + sl > 0) {
      const int64_t g = (frac(x) + half(sl)) * 1024;
      s.put(c, g, kFull - g);
      e->x = wrap32(x + sl);
      return;
    }
    a += k;
    const int64_t v = half(frac(x) * a);
    s.put(c, v, kFull - v);
  } else {
    c = col(e->x0);
    if (e->y1 < bottom && e->x1 > c * 1024) {
      const int64_t u = (int64_t{e->x0} - e->x1) * (1024 - (frac(e->y1) + frac(e->y0)) / 2);
      s.put(c, kFull - u, u);
      return;
    }
    if (x + sl >= c * 1024) {
      x += sl;
      e->x = wrap32(x);
      const int64_t u = half((1024 - frac(e->y0)) * (frac(e->x0) - frac(x)));
      s.put(c, kFull - u, u);
      return;
    }
    a += k;
    const int64_t d = frac(e->x0) * (1024 - half(a + frac(e->y0)));
    s.put(c, kFull - d, d);
  }
  c = crossWholeColumns(c, -1, col(std::max(x + sl, int64_t{e->x1})), &a, k, s);
  x += sl;
  e->x = wrap32(x);
  if (x > e->x1 || e->y1 == bottom) {
    if (a >= 1024 && e->y1 != bottom) {
      s.put(c, kFull, 0);
    } else {
      const int64_t u = half((1024 - frac(x)) * (1024 - a));
      s.put(c, kFull - u, u);
    }
  } else {
    const int64_t u = (1024 - frac(e->x1)) * (1024 - half(frac(e->y1) + a));
    s.put(c, kFull - u, u);
  }
}

}  // namespace

_ddEdge dd_makeEdge(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
  _ddEdge e{};
  if (ya == yb) yb = wrap32(int64_t{ya} + 1);
  if (ya > yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    e.reversed = 1;
  }
  e.x0 = xa;
  e.y0 = ya;
  e.x1 = xb;
  e.y1 = yb;
  const int64_t dx = int64_t{xb} - xa;
  const int64_t dy = int64_t{yb} - ya;
  e.slope = fixed_divide(wrap32(dx), wrap32(dy));
  e.dydx = dx == 0 ? 0 : fixed_divide(wrap32(dy), wrap32(std::abs(dx)));
  ddEdge_setStart(&e);
  return e;
}

void ddEdge_setStart(_ddEdge* e) {
  e->initX = wrap32(e->x0 - mul10(e->slope, frac(e->y0)));
  e->initY = wrap32(frac(e->y0) - mul10(e->dydx, e->slope < 0 ? 1024 - frac(e->x0) : frac(e->x0)));
}

void ddFillInstance_addAlpha(_ddFillInstance* fill, int column, int64_t value, ddColumnWindow window) {
  if (fill == nullptr || fill->coverage == nullptr) return;
  // A part is never more than the whole pixel, nor less than nothing; the
  // formulas give one unit past either end at pixel borders, which would
  // read as a full pixel after the modulo.
  value = std::clamp<int64_t>(value, 0, kFull);
  if (value == 0) return;
  if (column < window.first) {
    fill->first = std::min(fill->first, window.first);
  } else if (column >= window.end) {
    fill->end = std::max(fill->end, window.end);
  } else {
    assert(column >= 0 && column < ddMaxColumns);
    fill->coverage[column] += static_cast<uint32_t>(value);
    fill->first = std::min(fill->first, column);
    fill->end = std::max(fill->end, column + 1);
  }
}

void ddEdge_render(_ddEdge* e, int row, ddColumnWindow window, int sidesSwapped) {
  const EdgeSides sides{sidesSwapped ? e->fillB : e->fillA, sidesSwapped ? e->fillA : e->fillB, window};
  const int64_t top = int64_t{row} * 1024;
  const int64_t bottom = top + 1024;
  if (e->slope == 0) {
    // Only rows the edge started above: in the row it starts in, the edge
    // that meets it there covers the pixel's part below the start.
    if (e->y0 < top) {
      const int64_t v = (1024 - frac(e->x)) * 1024;
      sides.put(col(e->x), kFull - v, v);
    }
    return;
  }
  if (e->slope > 0)
    renderPositive(e, top, bottom, sides);
  else
    renderNegative(e, top, bottom, sides);
}

namespace {

// One share of a stroke's colour composited under a pixel inside the image.
void blendShare(_ddImage* image, int64_t x, int64_t y, uint32_t colour, uint32_t weight) {
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  ddImage_setPixel(image, px, py, alpha_blend(ddImage_getPixel(image, px, py), ddColor_scale(colour, weight)));
}

// A stroke pixel at position p (x of a row's pixel, or y of a column's)
// split with its neighbour across by where p lies within its pixel. lo and
// hi are the clip's first and last pixel index along p.
template <typename Blend>
void drawPair(int64_t p, int64_t lo, int64_t hi, Blend blend) {
  const uint32_t f = static_cast<uint32_t>(p >> 2) & 255;
  const int64_t pixel = p >> 10;
  if (f > 128) {
    blend(pixel, 384 - f);
    if (pixel < hi - 1) blend(pixel + 1, f - 127);
  } else {
    blend(pixel, f + 127);
    if (pixel > lo) blend(pixel - 1, 128 - f);
  }
}

bool outsideClip(int64_t sx, int64_t sy, int64_t ex, int64_t ey, _ddRect clip) {
  return (sy < clip.top && ey < clip.top) || (sy > clip.bottom && ey > clip.bottom) ||
         (sx < clip.left && ex < clip.left) || (sx > clip.right && ex > clip.right);
}

}  // namespace

void ddEdge_stroke(const _ddEdge* e, _ddImage* image, uint32_t colour, _ddRect clip) {
  // A clip without width or height holds no pixel; the start clipping
  // below would put the start on its (exclusive) far side.
  if (ddRect_isEmpty(clip) || clip.left >= clip.right || clip.top >= clip.bottom) return;
  int64_t sx = e->reversed ? e->x1 : e->x0, sy = e->reversed ? e->y1 : e->y0;
  const int64_t ex = e->reversed ? e->x0 : e->x1, ey = e->reversed ? e->y0 : e->y1;
  if (outsideClip(sx, sy, ex, ey, clip)) return;
  // Along the edge towards its end, y moves by dydx per unit of x.
  const int64_t towardsEnd = e->reversed ? -1 : 1;
  if (sy < clip.top) {
    sx += mul10(int64_t{clip.top} - sy, e->slope);
    sy = clip.top;
  } else if (sy >= clip.bottom) {
    sx += mul10(int64_t{clip.bottom} - 1 - sy, e->slope);
    sy = int64_t{clip.bottom} - 1;
    if (ey < clip.top) return;
  }
  if (sx < clip.left) {
    sy += towardsEnd * mul10(int64_t{clip.left} - sx, e->dydx);
    sx = clip.left;
  } else if (sx >= clip.right) {
    // The right side is exclusive: the start moves to the last unit inside,
    // as a start at the bottom does.
    sy += towardsEnd * mul10(sx - (int64_t{clip.right} - 1), e->dydx);
    sx = int64_t{clip.right} - 1;
  }
  if (outsideClip(sx, sy, ex, ey, clip)) return;

  const int64_t clipTopRow = clip.top >> 10, clipBottomRow = clip.bottom >> 10;
  const int64_t clipLeftColumn = clip.left >> 10, clipRightColumn = clip.right >> 10;
  if (std::abs(ex - sx) < std::abs(ey - sy)) {
    // Steep: one horizontal pair per row, on the row's centre line.
    int64_t x = sx + (512 - frac(sy)) * e->slope / 1024;
    // Moving the start to the clip's left or right side may take it back
    // past the top or bottom; such rows are walked but not drawn.
    const auto blendInRow = [&](int64_t row) {
      return [&, row](int64_t column, uint32_t w) {
        if (row >= clipTopRow && row < clipBottomRow) blendShare(image, column, row, colour, w);
      };
    };
    if ((sy & ~int64_t{1023}) + 512 < ey) {
      for (int64_t row = col(sy); row < std::min(clipBottomRow, col(ey)) && clip.left < x && x < clip.right; ++row) {
        drawPair(x, clipLeftColumn, clipRightColumn, blendInRow(row));
        x += e->slope;
      }
    } else {
      // Walking up stops at the clip's top row as walking down stops at its
      // bottom.
      const int64_t stop = std::max({col(ey), int64_t{-1}, clipTopRow - 1});
      for (int64_t row = col(sy); row > stop && clip.left < x && x < clip.right; --row) {
        drawPair(x, clipLeftColumn, clipRightColumn, blendInRow(row));
        x -= e->slope;
      }
    }
    return;
  }
  // Shallow: one vertical pair per column, on the column's centre line.
  const bool right = (sx & ~int64_t{1023}) + 512 < ex;
  const int64_t step = towardsEnd * (right ? 1 : -1) * e->dydx;
  int64_t y = sy + (512 - frac(sx)) * step / 1024;
  const auto blendInColumn = [&](int64_t column) {
    return [&, column](int64_t row, uint32_t w) { blendShare(image, column, row, colour, w); };
  };
  if (right) {
    // The clip's right side is exclusive, as everywhere rectangles are cut
    // into pixels: a stroke running past it stops at its last column.
    const int64_t last = ex > clip.right ? clipRightColumn : col(ex);
    for (int64_t column = col(sx); column < last && clip.top < y && y < clip.bottom; ++column) {
      drawPair(y, clipTopRow, clipBottomRow, blendInColumn(column));
      y += towardsEnd * e->dydx;
    }
  } else {
    const int64_t last = ex < clip.left ? clipLeftColumn - 1 : col(ex);
    for (int64_t column = col(sx); column > last && clip.top < y && y < clip.bottom; --column) {
      drawPair(y, clipTopRow, clipBottomRow, blendInColumn(column));
      y += towardsEnd * e->dydx;
    }
  }
}
