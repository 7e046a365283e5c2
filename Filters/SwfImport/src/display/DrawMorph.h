// The drawable of a morph shape: a working copy of the start shape,
// rewritten between the start and the end shape whenever the ratio shown
// changes, and drawn through a shape instance of that copy.
#pragma once

#include "display/Drawable.h"

struct _ddMorphShape;
struct _ddShape;
struct _ddShapeInstance;

struct _ddDrawMorph {
  _ddDrawable parent;
  _ddShape* shape;                  // owned working copy
  _ddShapeInstance* shapeInstance;  // owned; null until a ratio is set
  int ratio;                        // -1 until a ratio is set
};

// Null when memory runs out.
_ddDrawMorph* dd_newDrawMorph(_ddMorphShape* morphShape, _MemoryIO* memoryIO, uint8_t* maskBuffer,
                              uint32_t* scanlineBuffer);
void dd_destroyDrawMorph(_ddDrawMorph* morph);
// ratio is 0 (the start shape) to 65535 (the end shape). The same ratio again
// rebuilds nothing.
void ddDrawMorph_setRatio(_ddDrawMorph* morph, int ratio);
void ddDrawMorph_getUpdateList(_ddDrawMorph* morph, _ddUpdateList* updateList, _ddMatrix parentMatrix);
void ddDrawMorph_drawInImage(_ddDrawMorph* morph, _ddImage* image, _ddUpdateList* updateList, _ddMatrix parentMatrix,
                             _ddCXform parentCXform, _ddRect clip);
bool ddDrawMorph_hitTest(_ddDrawMorph* morph, int32_t x, int32_t y);
