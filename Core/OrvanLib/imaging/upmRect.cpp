// Integer rectangles (upmRect.h).

#include "upmRect.h"

namespace {

// 32-bit addition that wraps instead of overflowing (rectangles come from
// files, and a wrapped coordinate is merely a wrong one).
int32 add(int32 a, int32 b) { return int32(u32(a) + u32(b)); }

// One coordinate carried from [fromLow, fromHigh] to [toLow, toHigh]. The
// products of two 33-bit differences need more than 64 bits.
int32 mapCoordinate(int32 x, int32 fromLow, int32 fromHigh, int32 toLow, int32 toHigh) {
  const __int128 fromSpan = int64(fromHigh) - fromLow;
  if (fromSpan == 0) return toLow;
  const __int128 toSpan = int64(toHigh) - toLow;
  return int32(toLow + (toSpan * (int64(x) - fromLow) + fromSpan / 2) / fromSpan);
}

}  // namespace

upmRect setRect(int32 left, int32 top, int32 right, int32 bottom) { return upmRect{top, left, bottom, right}; }

void offsetRect(upmRect* rect, int32 dh, int32 dv) {
  rect->left = add(rect->left, dh);
  rect->right = add(rect->right, dh);
  rect->top = add(rect->top, dv);
  rect->bottom = add(rect->bottom, dv);
}

void insetRect(upmRect* rect, int32 dh, int32 dv) {
  rect->left = add(rect->left, dh);
  rect->right = add(rect->right, int32(0u - u32(dh)));
  rect->top = add(rect->top, dv);
  rect->bottom = add(rect->bottom, int32(0u - u32(dv)));
}

int emptyRect(const upmRect* rect) { return !(rect->top < rect->bottom && rect->left < rect->right); }

int ptInRect(upmPoint point, const upmRect* rect) {
  return rect->left <= point.h && point.h <= rect->right && rect->top <= point.v && point.v <= rect->bottom;
}

upmRect mapRect(const upmRect& rect, const upmRect& from, const upmRect& to) {
  return upmRect{
      mapCoordinate(rect.top, from.top, from.bottom, to.top, to.bottom),
      mapCoordinate(rect.left, from.left, from.right, to.left, to.right),
      mapCoordinate(rect.bottom, from.top, from.bottom, to.top, to.bottom),
      mapCoordinate(rect.right, from.left, from.right, to.left, to.right),
  };
}
