// Rectangles of the player core, in device units (1/1024 pixel). A
// rectangle whose left is 0x7FFFFFFF is empty whatever its other fields
// hold. Tests on points and rectangles take all four edges as inclusive;
// code that cuts a rectangle into pixel rows and columns takes right and
// bottom as exclusive.
#pragma once

#include <cstdint>

#include "Matrix.h"

struct _ddRect {
  int32_t left, right, top, bottom;
};

// The canonical empty rectangle and the start of every bounds accumulation.
inline constexpr _ddRect ddInvalidRect{0x7FFFFFFF, 0, 0, 0};

_ddRect dd_makeRect(int32_t left, int32_t right, int32_t top, int32_t bottom);
bool ddRect_isEmpty(_ddRect r);
bool ddRect_equals(_ddRect r1, _ddRect r2);
int32_t ddRect_getWidth(_ddRect r);
int32_t ddRect_getHeight(_ddRect r);
// r grown to hold the point.
_ddRect ddRect_containPoint(_ddRect r, int32_t x, int32_t y);
bool ddRect_containsPoint(_ddRect r, int32_t x, int32_t y);
// Touching edges count as intersecting.
bool ddRect_intersectsRect(_ddRect r1, _ddRect r2);
_ddRect ddRect_intersectRect(_ddRect r1, _ddRect r2);
// The union.
_ddRect ddRect_containRect(_ddRect r1, _ddRect r2);
// Widened to whole pixels. REQUIRES: r is not empty.
_ddRect ddRect_integerRect(_ddRect r);
// Each edge clamped into the limits; the result may come out inverted.
_ddRect ddRect_constrain(_ddRect r, int32_t left, int32_t right, int32_t top, int32_t bottom);
void ddRect_constrainPoint(_ddRect r, int32_t* x, int32_t* y);
// REQUIRES: r is not empty.
_ddRect ddRect_displace(_ddRect r, int32_t x, int32_t y);
// The bounds of the four transformed corners; empty stays empty.
_ddRect ddMatrix_applyRect(_ddMatrix m, _ddRect r);
