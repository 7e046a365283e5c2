// Rectangle operations of the player core; every operation that can meet
// an empty rectangle checks for one first.

#include "Rect.h"

#include <algorithm>

#include "FixedMath.h"

namespace {

constexpr int32_t kEmptyLeft = 0x7FFFFFFF;
constexpr int64_t kPixelMask = ~int64_t{1023};

}  // namespace

_ddRect dd_makeRect(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  return _ddRect{left, right, top, bottom};
}

bool ddRect_isEmpty(_ddRect r) { return r.left == kEmptyLeft; }

bool ddRect_equals(_ddRect r1, _ddRect r2) {
  return r1.left == r2.left && r1.right == r2.right && r1.top == r2.top && r1.bottom == r2.bottom;
}

int32_t ddRect_getWidth(_ddRect r) { return ddRect_isEmpty(r) ? 0 : wrap32(int64_t{r.right} - r.left); }

int32_t ddRect_getHeight(_ddRect r) { return ddRect_isEmpty(r) ? 0 : wrap32(int64_t{r.bottom} - r.top); }

_ddRect ddRect_containPoint(_ddRect r, int32_t x, int32_t y) {
  if (ddRect_isEmpty(r)) return _ddRect{x, x, y, y};
  return _ddRect{std::min(r.left, x), std::max(r.right, x), std::min(r.top, y), std::max(r.bottom, y)};
}

bool ddRect_containsPoint(_ddRect r, int32_t x, int32_t y) {
  return !ddRect_isEmpty(r) && r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

bool ddRect_intersectsRect(_ddRect r1, _ddRect r2) {
  if (ddRect_isEmpty(r1) || ddRect_isEmpty(r2)) return false;
  return r2.right >= r1.left && r1.right >= r2.left && r2.bottom >= r1.top && r1.bottom >= r2.top;
}

_ddRect ddRect_intersectRect(_ddRect r1, _ddRect r2) {
  if (ddRect_isEmpty(r1)) return r1;
  if (!ddRect_intersectsRect(r1, r2)) return ddInvalidRect;
  return _ddRect{std::max(r1.left, r2.left), std::min(r1.right, r2.right), std::max(r1.top, r2.top),
                 std::min(r1.bottom, r2.bottom)};
}

_ddRect ddRect_containRect(_ddRect r1, _ddRect r2) {
  if (ddRect_isEmpty(r2)) return r1;
  if (ddRect_isEmpty(r1)) return r2;
  return _ddRect{std::min(r1.left, r2.left), std::max(r1.right, r2.right), std::min(r1.top, r2.top),
                 std::max(r1.bottom, r2.bottom)};
}

_ddRect ddRect_integerRect(_ddRect r) {
  return _ddRect{wrap32(r.left & kPixelMask), wrap32((int64_t{r.right} + 1023) & kPixelMask),
                 wrap32(r.top & kPixelMask), wrap32((int64_t{r.bottom} + 1023) & kPixelMask)};
}

_ddRect ddRect_constrain(_ddRect r, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  if (ddRect_isEmpty(r)) return r;
  return _ddRect{std::max(r.left, left), std::min(r.right, right), std::max(r.top, top),
                 std::min(r.bottom, bottom)};
}

void ddRect_constrainPoint(_ddRect r, int32_t* x, int32_t* y) {
  if (ddRect_isEmpty(r)) return;
  *x = std::max(r.left, std::min(*x, r.right));
  *y = std::max(r.top, std::min(*y, r.bottom));
}

_ddRect ddRect_displace(_ddRect r, int32_t x, int32_t y) {
  return _ddRect{wrap32(int64_t{r.left} + x), wrap32(int64_t{r.right} + x), wrap32(int64_t{r.top} + y),
                 wrap32(int64_t{r.bottom} + y)};
}

_ddRect ddMatrix_applyRect(_ddMatrix m, _ddRect r) {
  if (ddRect_isEmpty(r)) return r;
  const int32_t xs[4] = {r.left, r.right, r.left, r.right};
  const int32_t ys[4] = {r.top, r.top, r.bottom, r.bottom};
  _ddRect bounds = ddInvalidRect;
  for (int i = 0; i < 4; ++i) {
    int32_t x = xs[i], y = ys[i];
    ddMatrix_apply(m, &x, &y);
    bounds = ddRect_containPoint(bounds, x, y);
  }
  return bounds;
}
