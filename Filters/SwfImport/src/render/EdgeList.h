// The edge lists of a shape instance, one per path group, chained: the
// edges built from the shape under one device matrix, sorted once, swept
// row by row with an active list into anti-aliased coverage of each fill,
// which the fills' span rasterers turn into colours. The same sweep
// renders a mask shape into a byte buffer and answers hit tests.
//
// The buffers cover pixel columns 0 to 2047: rows are cut to them.
#pragma once

#include <cstdint>

#include "CXform.h"
#include "Edge.h"
#include "Image.h"
#include "Matrix.h"
#include "Rect.h"
#include "player/MemoryIO.h"

struct _ddShapeInstance;

struct _ddEdgeList {
  _ddEdgeList* next;  // the next path group; the chain is owned by its head
  _ddRect bounds;     // of this group's edges, widened by the line width
  _ddEdge* edges;     // owned
  int nEdges;
  _ddEdge** sorted;  // by top y, top x, slope; owned
  int cursor;        // first sorted edge not yet taken into the active list
  _ddEdge* active;
  // 0: the fill on the +x side of an edge is fillB; 1: it is fillA.
  int sidesSwapped;
  _MemoryIO* memoryIO;
};

// The state while one shape is turned into edges.
struct builderState {
  _ddEdge* edges;
  int nEdges;
  int capacity;
  int32_t x, y;  // the current point
  bool flipped;
  _ddFillInstance* leftFill;
  _ddFillInstance* rightFill;
  int lineWidth;
  uint32_t lineColour;
  _ddRect bounds;
};

// The chain built from the instance's shape under matrix; sets the
// instance's bounds. Null when memory runs out.
_ddEdgeList* dd_newEdgeList(_ddShapeInstance* instance, _ddMatrix matrix, _MemoryIO* memoryIO);
_ddEdgeList* dd_newEdgeList_empty(_MemoryIO* memoryIO);
// Destroys the rest of the chain, then this list. Null: nothing.
void dd_destroyEdgeList(_ddEdgeList* list);

// Building steps, device units.
void ddEdgeList_addEdge(builderState* state, int32_t x0, int32_t y0, int32_t x1, int32_t y1, _MemoryIO* memoryIO);
// Flattens the curve from (x0, y0) into edges from the current point.
void ddEdgeList_addCurveSegment(builderState* state, int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1,
                                int32_t y1, _MemoryIO* memoryIO);
// The list takes the builder's edges and sorts them; the builder starts a
// new group.
void ddEdgeList_closePath(_ddEdgeList* list, builderState* state);

// Moves every edge of the chain and every list's bounds, then rect.
void ddEdgeList_displace(_ddEdgeList* list, int32_t dx, int32_t dy, _ddRect* rect);
void ddEdgeList_displaceEach(_ddEdgeList* list, int32_t dx, int32_t dy);

// Active-list maintenance for pixel row `row`; left and right are the clip
// rectangle's edges in device units.
void ddEdgeList_advanceToScanline(_ddEdgeList* list, int row, int32_t left, int32_t right);
void ddEdgeList_removeEdgesBeforeScanline(_ddEdgeList* list, int row, int32_t left, int32_t right);
// Empties every active list of the chain and rewinds its cursors.
void ddEdgeList_reset(_ddEdgeList* list);

// Renders one pixel row of the whole chain into the image, later path
// groups first (they lie in front). mask: 2048 coverage bytes, or null.
void ddEdgeList_renderScanline(_ddEdgeList* list, int row, int32_t left, int32_t right, _ddImage* image,
                               const uint8_t* mask, _ddCXform cxform, uint32_t* scanlineBuffer);
// Adds the row's coverage of the chain to maskBuffer.
void ddEdgeList_renderMaskBuffer(_ddEdgeList* list, int row, int32_t left, int32_t right, _ddImage* image,
                                 uint8_t* maskBuffer);
// Renders the row of list through the row of maskList.
void ddEdgeList_renderMaskedScanline(_ddEdgeList* list, _ddEdgeList* maskList, int row, int32_t left, int32_t right,
                                     _ddImage* image, _ddCXform cxform, uint8_t* maskBuffer,
                                     uint32_t* scanlineBuffer);

// Strokes every edge with a line width; the matrix is not used.
void ddEdgeList_strokeEdges(_ddEdgeList* list, _ddImage* image, _ddMatrix matrix, _ddCXform cxform, _ddRect clip);

// Whether the point (device units) lies in a fill of the chain.
bool ddEdgeList_hitTest(const _ddEdgeList* list, int32_t x, int32_t y);
