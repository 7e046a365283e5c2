// One straight edge of the rasteriser, stored top-down, with the fills on
// its two sides (the SWF model: no winding rule; the area between two
// neighbouring edges of a row takes the fill on the right of the left
// one). Coordinates in device units, 1/1024 pixel; coverage in 2^-20 pixel
// per pixel, 0xFFFFF a fully covered pixel.
#pragma once

#include <cstdint>

#include "CXform.h"
#include "Fill.h"
#include "Image.h"
#include "Rect.h"

struct _ddEdge {
  int32_t x0, y0;  // top end point
  int32_t x1, y1;  // bottom end point; y1 > y0
  int32_t slope;   // dx / dy in 22.10
  int32_t dydx;    // dy / |dx| in 22.10; 0 for a vertical edge
  // Where the edge's line crosses the top of the pixel row holding y0, and
  // the height at which it crosses the side of y0's pixel column.
  int32_t initX;
  int32_t initY;
  int32_t x;     // during the sweep: x at the current row's top
  int32_t area;  // during the sweep: height of the next column crossing
  uint32_t lineColour;
  uint16_t lineWidth;  // 0: not stroked
  int reversed;        // 1: given bottom to top
  _ddFillInstance* fillA;
  _ddFillInstance* fillB;
  _ddEdge* next;  // active list
  _ddEdge* prev;
};

// The geometry of an edge between two points given in the shape's order:
// stored top-down (reversed when given bottom-up), a horizontal edge made
// one unit high. Fills and line style are the builder's to set.
_ddEdge dd_makeEdge(int32_t xa, int32_t ya, int32_t xb, int32_t yb);
// Recomputes initX and initY from the end points and slopes.
void ddEdge_setStart(_ddEdge* edge);

// The window of pixel columns [first, end) a row renders.
struct ddColumnWindow {
  int first;
  int end;
};

// Adds the edge's coverage in pixel row `row` to the fill on each side
// and advances its x to the row's bottom. The fill on the right is fillA
// when sidesSwapped, else fillB.
void ddEdge_render(_ddEdge* edge, int row, ddColumnWindow window, int sidesSwapped);
// Adds value to the fill's coverage at column within the window; columns
// outside only widen the fill's touched range to the window's edge.
void ddFillInstance_addAlpha(_ddFillInstance* fill, int column, int64_t value, ddColumnWindow window);

// Draws the edge as a one-pixel anti-aliased line in colour (premultiplied)
// within clip (device units) and the image.
void ddEdge_stroke(const _ddEdge* edge, _ddImage* image, uint32_t colour, _ddRect clip);
