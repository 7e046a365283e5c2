// One showing of a shape under one matrix: its fill instances and the edge
// lists built from the shape under the current device matrix. On each
// update pass the instance keeps, moves or rebuilds its edges, depending on
// how the new matrix relates to the last one.
#pragma once

#include <cstdint>

#include "CXform.h"
#include "Fill.h"
#include "Image.h"
#include "Matrix.h"
#include "Rect.h"
#include "Shape.h"

struct _ddEdgeList;
struct _ddUpdateList;

struct _ddShapeInstance {
  _ddShape* shape;  // not owned
  _ddRect bounds;   // device bounds of the current edges
  _ddShapeInstance* maskShape;  // drawn through it; not owned
  _ddFillInstance* fillInstances;  // one per shape fill, owned
  int nFillInstances;
  _ddMatrix lastMatrix;  // the matrix the edges were built for; all zero before
  _ddEdgeList* edgeList;  // the chain of path groups, owned
  _MemoryIO* memoryIO;
};

// Ends the shape's records. Null when memory runs out.
_ddShapeInstance* dd_newShapeInstance(_ddShape* shape, _MemoryIO* memoryIO);
// Destroys the edges and fill instances; the shape stays. Null: nothing.
void dd_destroyShapeInstance(_ddShapeInstance* instance);

_ddRect ddShapeInstance_getBounds(const _ddShapeInstance* instance);
void ddShapeInstance_setMaskShape(_ddShapeInstance* instance, _ddShapeInstance* mask);

// Brings the edges up to date for the device matrix; answers whether they
// changed.
bool ddShapeInstance_updateVertexList(_ddShapeInstance* instance, _ddMatrix matrix);
// As updateVertexList; a change adds the old and the new bounds to
// updateList (when given).
void ddShapeInstance_getUpdateList(_ddShapeInstance* instance, _ddUpdateList* updateList, _ddMatrix matrix);

// Draws the edges of the last update pass within clip. maskBuffer (2048
// bytes) and scanlineBuffer (2048 words) are the player's shared buffers.
// The matrix is not used. REQUIRES: an update pass came first.
void ddShapeInstance_drawInImage(_ddShapeInstance* instance, _ddImage* image, _ddMatrix matrix, _ddCXform cxform,
                                 _ddRect clip, uint8_t* maskBuffer, uint32_t* scanlineBuffer);
// x, y in device units.
bool ddShapeInstance_hitTest(_ddShapeInstance* instance, int32_t x, int32_t y);
// Gives a glyph instance its only fill, a solid one of colour.
void ddShapeInstance_setGlyphColor(_ddShapeInstance* instance, uint32_t colour);

void ddShapeInstance_recalcFillInverses(_ddShapeInstance* instance, _ddMatrix matrix);
