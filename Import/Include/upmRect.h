// Integer rectangles of the imaging code and their mapping between
// coordinate frames.

#ifndef UPM_RECT_H
#define UPM_RECT_H

#include "OrvanTypes.h"

struct upmRect {
  int32 top;
  int32 left;
  int32 bottom;
  int32 right;
};

struct upmPoint {
  int32 h;
  int32 v;
};

// Coordinates wrap around at the 32-bit limits instead of overflowing.
upmRect setRect(int32 left, int32 top, int32 right, int32 bottom);
// Moves left and right by dh, top and bottom by dv.
void offsetRect(upmRect* rect, int32 dh, int32 dv);
// Moves left by dh and right by -dh, top by dv and bottom by -dv.
void insetRect(upmRect* rect, int32 dh, int32 dv);
// 1 unless top < bottom and left < right.
int emptyRect(const upmRect* rect);
// 1 when left <= h <= right and top <= v <= bottom: both edges belong to the
// rectangle.
int ptInRect(upmPoint point, const upmRect* rect);
// `rect` carried from the frame `from` to the frame `to`: each horizontal x
// becomes to.left + ((to.right - to.left) (x - from.left) + (from.right -
// from.left) / 2) / (from.right - from.left), each vertical coordinate
// likewise, in integers wide enough never to overflow, dividing toward zero.
// A coordinate of a frame without width (or height) goes to to.left (to.top).
upmRect mapRect(const upmRect& rect, const upmRect& from, const upmRect& to);

#endif  // UPM_RECT_H
