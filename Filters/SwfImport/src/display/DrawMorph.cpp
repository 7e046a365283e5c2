#include "display/DrawMorph.h"

#include "movie/Character.h"
#include "render/Color.h"
#include "render/FixedMath.h"
#include "render/Shape.h"
#include "render/ShapeInstance.h"
#include "render/UpdateList.h"

namespace {

void updateHook(_ddDrawable* d, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  ddDrawMorph_getUpdateList(reinterpret_cast<_ddDrawMorph*>(d), updateList, parentMatrix);
}

void drawHook(_ddDrawable* d, _ddImage* image, _ddUpdateList* updateList, _ddMatrix parentMatrix,
              _ddCXform parentCXform, _ddRect clip) {
  ddDrawMorph_drawInImage(reinterpret_cast<_ddDrawMorph*>(d), image, updateList, parentMatrix, parentCXform, clip);
}

void destroyHook(_ddDrawable* d) { dd_destroyDrawMorph(reinterpret_cast<_ddDrawMorph*>(d)); }

// Weights 0 to 1024 sum to at most 1024; the sum is taken in 64 bits so
// that coordinates beyond 2048 pixels do not wrap.
int32_t blend(int32_t s, int32_t e, int32_t ws, int32_t we) {
  return wrap32((int64_t{ws} * s + int64_t{we} * e) >> 10);
}

bool isFillIndex(const _ddShape* shape, int32_t index) { return index >= 0 && index < shape->nFills; }

// Rewrites record k of the working shape; false for a record type the
// morph does not know.
bool blendRecord(_ddDrawMorph* morph, const _ddMorphShape* source, int k, uint32_t ratio) {
  const _ddVertexRecord& s = source->start->records[k];
  const _ddVertexRecord& e = source->end->records[k];
  _ddVertexRecord& out = morph->shape->records[k];
  const int32_t ws = static_cast<int32_t>((65536 - ratio) >> 6);
  const int32_t we = static_cast<int32_t>(ratio >> 6);
  switch (s.type) {
    case ddVertexEnd:
    case ddVertexNewPath:
      return true;
    case ddVertexMoveTo:
    case ddVertexLineTo:
    case ddVertexCurveTo: {
      const int n = s.type == ddVertexCurveTo ? 4 : 2;
      for (int i = 0; i < n; ++i) out.args[i] = blend(s.args[i], e.args[i], ws, we);
      return true;
    }
    case ddVertexLeftFill:
    case ddVertexRightFill: {
      const int32_t index = s.args[0];
      if (isFillIndex(morph->shape, index) && isFillIndex(source->start, index) && isFillIndex(source->end, index)) {
        ddFill_interpolate(&morph->shape->fills[index], &source->start->fills[index], &source->end->fills[index], ratio,
                           morph->parent.memoryIO);
      }
      return true;
    }
    case ddVertexLine:
      out.args[0] = blend(s.args[0], e.args[0], ws, we);
      out.args[1] = static_cast<int32_t>(ddColor_scale(static_cast<uint32_t>(s.args[1]), (65536 - ratio) >> 8) +
                                         ddColor_scale(static_cast<uint32_t>(e.args[1]), ratio >> 8));
      return true;
    default:
      return false;
  }
}

}  // namespace

_ddDrawMorph* dd_newDrawMorph(_ddMorphShape* morphShape, _MemoryIO* memoryIO, uint8_t* maskBuffer,
                              uint32_t* scanlineBuffer) {
  auto* self = static_cast<_ddDrawMorph*>(memoryIO->loggedMalloc(sizeof(_ddDrawMorph), memoryIO));
  if (self == nullptr) return nullptr;
  ddDrawable_init(&self->parent, ddDrawableMorph, memoryIO, maskBuffer, scanlineBuffer, updateHook, drawHook,
                  destroyHook);
  self->parent.character = &morphShape->parent;
  self->shape = dd_newShape_copy(morphShape->start);
  self->shapeInstance = nullptr;
  self->ratio = -1;
  if (self->shape == nullptr) {
    memoryIO->loggedFree(self, memoryIO);
    return nullptr;
  }
  return self;
}

void dd_destroyDrawMorph(_ddDrawMorph* morph) {
  if (morph == nullptr) return;
  _MemoryIO* io = morph->parent.memoryIO;
  dd_destroyShapeInstance(morph->shapeInstance);
  dd_destroyShape(morph->shape);
  io->loggedFree(morph, io);
}

void ddDrawMorph_setRatio(_ddDrawMorph* morph, int ratio) {
  const uint32_t r = static_cast<uint32_t>(ratio) & 0xFFFF;
  if (static_cast<int>(r) == morph->ratio) return;
  morph->ratio = static_cast<int>(r);
  const auto* source = reinterpret_cast<const _ddMorphShape*>(morph->parent.character);
  _MemoryIO* io = morph->parent.memoryIO;
  // The reader gives both shapes the same layout; a damaged movie may not.
  int n = morph->shape->nRecords;
  if (source->end->nRecords < n) n = source->end->nRecords;
  for (int k = 0; k < n; ++k) {
    if (source->start->records[k].type != source->end->records[k].type) {
      io->errorFunc("Morph shape records differ at %i", k);
      break;
    }
    if (!blendRecord(morph, source, k, r))
      io->errorFunc("Unknown shaperecord type: %i", source->start->records[k].type);
  }
  dd_destroyShapeInstance(morph->shapeInstance);
  morph->shapeInstance = dd_newShapeInstance(morph->shape, io);
  // The new instance knows nothing of where the old one was drawn.
  morph->parent.flags |= ddDrawableChanged;
}

void ddDrawMorph_getUpdateList(_ddDrawMorph* morph, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  if ((morph->parent.flags & ddDrawableChanged) != 0 && updateList != nullptr) {
    ddUpdateList_includeRect(updateList, morph->parent.bounds);
  }
  if (morph->shapeInstance == nullptr) {
    morph->parent.bounds = ddInvalidRect;
    return;
  }
  ddShapeInstance_getUpdateList(morph->shapeInstance, updateList,
                                ddMatrix_multiply(parentMatrix, morph->parent.matrix));
  morph->parent.bounds = ddShapeInstance_getBounds(morph->shapeInstance);
}

void ddDrawMorph_drawInImage(_ddDrawMorph* morph, _ddImage* image, _ddUpdateList* updateList, _ddMatrix parentMatrix,
                             _ddCXform parentCXform, _ddRect clip) {
  const _ddDrawable& head = morph->parent;
  if (morph->shapeInstance == nullptr) return;
  if (updateList != nullptr && !ddUpdateList_intersectsRect(updateList, head.bounds)) return;
  ddShapeInstance_drawInImage(morph->shapeInstance, image, ddMatrix_multiply(parentMatrix, head.matrix),
                              ddCXform_compose(parentCXform, head.cxform), clip, head.maskBuffer, head.scanlineBuffer);
}

bool ddDrawMorph_hitTest(_ddDrawMorph* morph, int32_t x, int32_t y) {
  return morph->shapeInstance != nullptr && ddShapeInstance_hitTest(morph->shapeInstance, x, y);
}
