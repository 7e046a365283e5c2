// The drawable of a shape character: one shape instance under the
// drawable's matrix and colour transform.
#pragma once

#include "display/Drawable.h"
#include "render/ShapeInstance.h"

struct _ddDrawShape {
  _ddDrawable parent;
  _ddShapeInstance* shapeInstance;  // owned
};

// Takes over instance, also when it answers null (out of memory, or no
// instance given).
_ddDrawShape* dd_newDrawShape(_ddShapeInstance* instance, _MemoryIO* memoryIO, uint8_t* maskBuffer,
                              uint32_t* scanlineBuffer);
void dd_destroyDrawShape(_ddDrawShape* drawShape);
void ddDrawShape_getUpdateList(_ddDrawShape* drawShape, _ddUpdateList* updateList, _ddMatrix parentMatrix);
void ddDrawShape_drawInImage(_ddDrawShape* drawShape, _ddImage* image, _ddMatrix parentMatrix, _ddCXform parentCXform,
                             _ddRect clip);
bool ddDrawShape_hitTest(_ddDrawShape* drawShape, int32_t x, int32_t y);
