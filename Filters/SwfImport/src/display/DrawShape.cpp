#include "display/DrawShape.h"

namespace {

void updateHook(_ddDrawable* d, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  ddDrawShape_getUpdateList(reinterpret_cast<_ddDrawShape*>(d), updateList, parentMatrix);
}

void drawHook(_ddDrawable* d, _ddImage* image, _ddUpdateList*, _ddMatrix parentMatrix, _ddCXform parentCXform,
              _ddRect clip) {
  ddDrawShape_drawInImage(reinterpret_cast<_ddDrawShape*>(d), image, parentMatrix, parentCXform, clip);
}

void destroyHook(_ddDrawable* d) { dd_destroyDrawShape(reinterpret_cast<_ddDrawShape*>(d)); }

}  // namespace

_ddDrawShape* dd_newDrawShape(_ddShapeInstance* instance, _MemoryIO* memoryIO, uint8_t* maskBuffer,
                              uint32_t* scanlineBuffer) {
  if (instance == nullptr) return nullptr;
  auto* self = static_cast<_ddDrawShape*>(memoryIO->loggedMalloc(sizeof(_ddDrawShape), memoryIO));
  if (self == nullptr) {
    dd_destroyShapeInstance(instance);
    return nullptr;
  }
  ddDrawable_init(&self->parent, ddDrawableShape, memoryIO, maskBuffer, scanlineBuffer, updateHook, drawHook,
                  destroyHook);
  self->shapeInstance = instance;
  return self;
}

void dd_destroyDrawShape(_ddDrawShape* drawShape) {
  if (drawShape == nullptr) return;
  _MemoryIO* io = drawShape->parent.memoryIO;
  dd_destroyShapeInstance(drawShape->shapeInstance);
  io->loggedFree(drawShape, io);
}

void ddDrawShape_getUpdateList(_ddDrawShape* drawShape, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  const _ddMatrix matrix = ddMatrix_multiply(parentMatrix, drawShape->parent.matrix);
  ddShapeInstance_getUpdateList(drawShape->shapeInstance, updateList, matrix);
  drawShape->parent.bounds = ddShapeInstance_getBounds(drawShape->shapeInstance);
}

void ddDrawShape_drawInImage(_ddDrawShape* drawShape, _ddImage* image, _ddMatrix parentMatrix, _ddCXform parentCXform,
                             _ddRect clip) {
  const _ddDrawable& head = drawShape->parent;
  ddShapeInstance_drawInImage(drawShape->shapeInstance, image, ddMatrix_multiply(parentMatrix, head.matrix),
                              ddCXform_compose(parentCXform, head.cxform), clip, head.maskBuffer, head.scanlineBuffer);
}

bool ddDrawShape_hitTest(_ddDrawShape* drawShape, int32_t x, int32_t y) {
  return ddShapeInstance_hitTest(drawShape->shapeInstance, x, y);
}
