#include "display/DrawText.h"

#include "movie/Font.h"
#include "movie/LoggedArray.h"
#include "movie/Text.h"
#include "render/FixedMath.h"
#include "render/ShapeInstance.h"

namespace {

void updateHook(_ddDrawable* d, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  ddDrawText_getUpdateList(reinterpret_cast<_ddDrawText*>(d), updateList, parentMatrix);
}

void drawHook(_ddDrawable* d, _ddImage* image, _ddUpdateList*, _ddMatrix parentMatrix, _ddCXform parentCXform,
              _ddRect clip) {
  ddDrawText_drawInImage(reinterpret_cast<_ddDrawText*>(d), image, parentMatrix, parentCXform, clip);
}

void destroyHook(_ddDrawable* d) { dd_destroyDrawText(reinterpret_cast<_ddDrawText*>(d)); }

_ddMatrix glyphMatrix(const _ddDrawText* drawText, const _ddDrawTextGlyph& glyph, _ddMatrix parentMatrix) {
  const _ddMatrix m = ddMatrix_multiply(parentMatrix, drawText->parent.matrix);
  return ddMatrix_multiply(m, _ddMatrix{glyph.scale, 0, 0, glyph.scale, glyph.x, glyph.y});
}

bool addGlyphs(_ddDrawText* self, const _ddTextRecord* record, _MemoryIO* io) {
  int32_t x = record->xOffset;
  for (int i = 0; i < record->nGlyphs; ++i) {
    if (_ddShape* outline = ddFont_getGlyph(record->font, record->glyphIndices[i]); outline != nullptr) {
      _ddShapeInstance* instance = dd_newShapeInstance(outline, io);
      if (instance == nullptr) return false;
      _ddDrawTextGlyph* glyph = ddLoggedArray_append(&self->glyphs, &self->nGlyphs, io);
      if (glyph == nullptr) {
        dd_destroyShapeInstance(instance);
        return false;
      }
      ddShapeInstance_setGlyphColor(instance, record->color);
      *glyph = _ddDrawTextGlyph{instance, record->height, x, record->yOffset};
    }
    // A glyph without outline still moves the pen.
    x = wrap32(int64_t{x} + record->glyphAdvances[i]);
  }
  return true;
}

}  // namespace

_ddDrawText* dd_newDrawText(_ddText* text, _MemoryIO* memoryIO, uint8_t* maskBuffer, uint32_t* scanlineBuffer) {
  auto* self = static_cast<_ddDrawText*>(memoryIO->loggedMalloc(sizeof(_ddDrawText), memoryIO));
  if (self == nullptr) return nullptr;
  ddDrawable_init(&self->parent, ddDrawableText, memoryIO, maskBuffer, scanlineBuffer, updateHook, drawHook,
                  destroyHook);
  self->parent.character = &text->parent;
  self->nGlyphs = 0;
  self->glyphs = nullptr;
  for (const _ddTextRecord* record = text->firstRecord; record != nullptr; record = record->next) {
    if (record->font != nullptr && !addGlyphs(self, record, memoryIO)) {
      dd_destroyDrawText(self);
      return nullptr;
    }
  }
  return self;
}

void dd_destroyDrawText(_ddDrawText* drawText) {
  if (drawText == nullptr) return;
  _MemoryIO* io = drawText->parent.memoryIO;
  for (int i = 0; i < drawText->nGlyphs; ++i) dd_destroyShapeInstance(drawText->glyphs[i].shapeInstance);
  io->loggedFree(drawText->glyphs, io);
  io->loggedFree(drawText, io);
}

void ddDrawText_getUpdateList(_ddDrawText* drawText, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  drawText->parent.bounds = ddInvalidRect;
  for (int i = 0; i < drawText->nGlyphs; ++i) {
    const _ddDrawTextGlyph& glyph = drawText->glyphs[i];
    ddShapeInstance_getUpdateList(glyph.shapeInstance, updateList, glyphMatrix(drawText, glyph, parentMatrix));
    drawText->parent.bounds =
        ddRect_containRect(drawText->parent.bounds, ddShapeInstance_getBounds(glyph.shapeInstance));
  }
}

void ddDrawText_drawInImage(_ddDrawText* drawText, _ddImage* image, _ddMatrix parentMatrix, _ddCXform parentCXform,
                            _ddRect clip) {
  const _ddDrawable& head = drawText->parent;
  const _ddCXform cxform = ddCXform_compose(parentCXform, head.cxform);
  for (int i = 0; i < drawText->nGlyphs; ++i) {
    const _ddDrawTextGlyph& glyph = drawText->glyphs[i];
    ddShapeInstance_drawInImage(glyph.shapeInstance, image, glyphMatrix(drawText, glyph, parentMatrix), cxform, clip,
                                head.maskBuffer, head.scanlineBuffer);
  }
}

bool ddDrawText_hitTest(_ddDrawText* drawText, int32_t x, int32_t y) {
  for (int i = 0; i < drawText->nGlyphs; ++i) {
    if (ddShapeInstance_hitTest(drawText->glyphs[i].shapeInstance, x, y)) return true;
  }
  return false;
}
