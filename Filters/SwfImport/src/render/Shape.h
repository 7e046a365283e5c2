// The device-independent outline of a shape definition: vertex records in
// shape coordinates (twips) and the fill styles they select. A shape is
// shared by every place it is shown; each showing is a shape instance.
#pragma once

#include <cstdint>

#include "Fill.h"
#include "Rect.h"
#include "player/MemoryIO.h"

enum : int32_t {
  ddVertexEnd = 0,
  ddVertexMoveTo = 1,
  ddVertexLeftFill = 2,   // the SWF fill 0: absolute fill index, or -1
  ddVertexRightFill = 3,  // the SWF fill 1: absolute fill index, or -1
  ddVertexLine = 4,       // width, colour word
  ddVertexNewPath = 5,    // new styles: a new path group
  ddVertexLineTo = 8,
  ddVertexCurveTo = 9,  // control x, y, anchor x, y
};

struct _ddVertexRecord {
  int32_t type;
  int32_t args[4];
};

struct _ddShape {
  _ddFill* fills;  // owned
  int nFills;
  _ddVertexRecord* records;  // owned
  int nRecords;
  int lineWidth;  // of the current line style while records are added
  _ddRect bounds;
  _MemoryIO* memoryIO;
};

// An empty shape; null when memory runs out.
_ddShape* dd_newShape(_MemoryIO* memoryIO);
// A deep copy whose gradients are its own, for morphs; null when memory
// runs out.
_ddShape* dd_newShape_copy(const _ddShape* shape);
// Frees the records, destroys each fill and frees the shape. Null: nothing.
void dd_destroyShape(_ddShape* shape);

// The shape takes over the fill's gradient. False when memory runs out.
bool ddShape_addFill(_ddShape* shape, _ddFill fill);
int ddShape_getNFills(const _ddShape* shape);

// index is the 1-based SWF style index of the current style array (0: no
// fill); base is the number of fills the shape had when that array was
// read.
void ddShape_setLeftFill(_ddShape* shape, int base, int index);
void ddShape_setRightFill(_ddShape* shape, int base, int index);
void ddShape_setLine(_ddShape* shape, int width, uint32_t colour);
void ddShape_moveTo(_ddShape* shape, int32_t x, int32_t y);
void ddShape_lineTo(_ddShape* shape, int32_t x, int32_t y);
void ddShape_curveTo(_ddShape* shape, int32_t cx, int32_t cy, int32_t ax, int32_t ay);
void ddShape_newPath(_ddShape* shape);
// Ends the records unless they already end.
void ddShape_end(_ddShape* shape);

_ddRect ddShape_getBounds(const _ddShape* shape);
void ddShape_setBounds(_ddShape* shape, _ddRect bounds);
