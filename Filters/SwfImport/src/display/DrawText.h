// The drawable of a static text: one shape instance per glyph that has an
// outline, each scaled to its record's height and placed at its pen
// position.
#pragma once

#include "display/Drawable.h"

struct _ddShapeInstance;
struct _ddText;

struct _ddDrawTextGlyph {
  _ddShapeInstance* shapeInstance;  // owned
  int32_t scale;                    // 22.10
  int32_t x, y;
};

struct _ddDrawText {
  _ddDrawable parent;
  int nGlyphs;
  _ddDrawTextGlyph* glyphs;  // owned
};

// Null when memory runs out.
_ddDrawText* dd_newDrawText(_ddText* text, _MemoryIO* memoryIO, uint8_t* maskBuffer, uint32_t* scanlineBuffer);
void dd_destroyDrawText(_ddDrawText* drawText);
void ddDrawText_getUpdateList(_ddDrawText* drawText, _ddUpdateList* updateList, _ddMatrix parentMatrix);
void ddDrawText_drawInImage(_ddDrawText* drawText, _ddImage* image, _ddMatrix parentMatrix, _ddCXform parentCXform,
                            _ddRect clip);
bool ddDrawText_hitTest(_ddDrawText* drawText, int32_t x, int32_t y);
