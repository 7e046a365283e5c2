// Shape instances: keeping, moving or rebuilding a shape's edges for each
// device matrix, and drawing them with or without a mask.

#include "ShapeInstance.h"

#include <algorithm>

#include "EdgeList.h"
#include "FixedMath.h"
#include "UpdateList.h"

namespace {

// The part of the instance within clip, or empty when none of it can
// reach the image.
_ddRect drawnRect(const _ddShapeInstance* instance, const _ddImage* image, _ddRect clip) {
  // The shifts turn device units into pixel indices. With a height of 100, a top of 102400 is row
  // 100 and outside, while 102399 is still row 99.
  const _ddRect r = ddRect_intersectRect(instance->bounds, clip);
  if (ddRect_isEmpty(r) || (r.top >> 10) >= image->height || r.bottom < 0 || (r.left >> 10) >= image->width ||
      r.right < 0)
    return ddInvalidRect;
  return r;
}

int firstRow(_ddRect r) { return std::max(r.top >> 10, 0); }
// Bottom is exclusive here: 2048 gives row 1 as the last, 2049 gives row 2. Should the last row
// come out below the first, the drawing loop does not run.
int lastRow(_ddRect r, const _ddImage* image) { return std::min((r.bottom - 1) >> 10, image->height - 1); }

}  // namespace

_ddShapeInstance* dd_newShapeInstance(_ddShape* shape, _MemoryIO* memoryIO) {
  // The edge builder is handed the instance and walks its shape's records later, so they are
  // closed before any edges are built.
  ddShape_end(shape);
  auto* instance = static_cast<_ddShapeInstance*>(memoryIO->loggedMalloc(sizeof(_ddShapeInstance), memoryIO));
  if (instance == nullptr) return nullptr;
  *instance = _ddShapeInstance{shape, ddInvalidRect, nullptr, nullptr, 0, ddEmptyMatrix, nullptr, memoryIO};
  if (shape->nFills > 0) {
    instance->fillInstances = static_cast<_ddFillInstance*>(
        memoryIO->loggedMalloc(static_cast<unsigned>(shape->nFills * sizeof(_ddFillInstance)), memoryIO));
    if (instance->fillInstances == nullptr) {
      memoryIO->loggedFree(instance, memoryIO);
      return nullptr;
    }
    for (int i = 0; i < shape->nFills; ++i) instance->fillInstances[i] = dd_newFillInstance(shape->fills[i], memoryIO);
    // The count is taken once. Fills added to the shape after this point get no instance here, so
    // the shape should be complete first.
    instance->nFillInstances = shape->nFills;
  }
  return instance;
}

void dd_destroyShapeInstance(_ddShapeInstance* instance) {
  if (instance == nullptr) return;
  _MemoryIO* io = instance->memoryIO;
  dd_destroyEdgeList(instance->edgeList);
  for (int i = 0; i < instance->nFillInstances; ++i) dd_destroyFillInstance(&instance->fillInstances[i]);
  io->loggedFree(instance->fillInstances, io);
  io->loggedFree(instance, io);
}

_ddRect ddShapeInstance_getBounds(const _ddShapeInstance* instance) { return instance->bounds; }

void ddShapeInstance_setMaskShape(_ddShapeInstance* instance, _ddShapeInstance* mask) { instance->maskShape = mask; }

void ddShapeInstance_recalcFillInverses(_ddShapeInstance* instance, _ddMatrix matrix) {
  for (int i = 0; i < instance->nFillInstances; ++i) ddFillInstance_recalcInverse(&instance->fillInstances[i], matrix);
}

// Compares with lastMatrix to choose the cheapest way to current edges: none, a move or a rebuild.
// The matrix is passed by value and remembered at the end, so the next call measures from it.
bool ddShapeInstance_updateVertexList(_ddShapeInstance* instance, _ddMatrix matrix) {
  const int code = ddMatrix_compare(&instance->lastMatrix, &matrix);
  if (code == ddMatrixSame) return false;
  // Fill inverses depend on the translation too, so they are renewed for a mere move as well as
  // for a rebuild.
  ddShapeInstance_recalcFillInverses(instance, matrix);
  if (code == ddMatrixMoved) {
    // Only the translation differs: the edges move, their slopes stay.
    ddEdgeList_displace(instance->edgeList, wrap32(int64_t{matrix.dx} - instance->lastMatrix.dx),
                        wrap32(int64_t{matrix.dy} - instance->lastMatrix.dy), &instance->bounds);
  } else {
    dd_destroyEdgeList(instance->edgeList);
    // Bounds start again from empty; left alone, they would still describe the edges just
    // destroyed.
    instance->bounds = ddInvalidRect;
    instance->edgeList = dd_newEdgeList(instance, matrix, instance->memoryIO);
  }
  // Must follow the displacement above, which is the difference of the two matrices: dx going from
  // 1024 to 3072 moves the edges by 2048, two pixels.
  instance->lastMatrix = matrix;
  return true;
}

void ddShapeInstance_getUpdateList(_ddShapeInstance* instance, _ddUpdateList* updateList, _ddMatrix matrix) {
  // Taken before the update overwrites the bounds, so that the place the shape leaves is repainted
  // too. On the first pass it is empty and includeRect ignores it. The update runs even without a
  // list, since it is the first operand of the test below.
  const _ddRect before = instance->bounds;
  if (!ddShapeInstance_updateVertexList(instance, matrix) || updateList == nullptr) return;
  ddUpdateList_includeRect(updateList, before);
  ddUpdateList_includeRect(updateList, instance->bounds);
}

void ddShapeInstance_drawInImage(_ddShapeInstance* instance, _ddImage* image, _ddMatrix matrix, _ddCXform cxform,
                                 _ddRect clip, uint8_t* maskBuffer, uint32_t* scanlineBuffer) {
  // Only the mask's existing edges and bounds are read here, so the mask needs its own update pass
  // before this call.
  _ddShapeInstance* mask = instance->maskShape;
  const _ddRect r = drawnRect(instance, image, clip);
  if (ddRect_isEmpty(r) || instance->edgeList == nullptr) return;
  // A mask that misses the drawn part ends the call before the strokes, so nothing at all is
  // drawn, although strokes are otherwise unmasked.
  if (mask != nullptr && (mask->edgeList == nullptr || !ddRect_intersectsRect(r, mask->bounds))) return;
  // Strokes first: drawing runs front to back, so they lie in front of the
  // shape's own fills. They are not masked.
  ddEdgeList_strokeEdges(instance->edgeList, image, matrix, cxform, clip);
  for (int row = firstRow(r); row <= lastRow(r, image); ++row) {
    if (mask != nullptr)
      ddEdgeList_renderMaskedScanline(instance->edgeList, mask->edgeList, row, r.left, r.right, image, cxform,
                                      maskBuffer, scanlineBuffer);
    else
      ddEdgeList_renderScanline(instance->edgeList, row, r.left, r.right, image, nullptr, cxform, scanlineBuffer);
  }
  // Resetting waits until all rows are drawn, and the mask's list is reset along with the
  // instance's own because the masked scanlines used both.
  ddEdgeList_reset(instance->edgeList);
  if (mask != nullptr) ddEdgeList_reset(mask->edgeList);
}

bool ddShapeInstance_hitTest(_ddShapeInstance* instance, int32_t x, int32_t y) {
  // The mask is asked first and recursively, so a mask with a mask of its own is itself tested
  // through it. The point must lie in every shape of that chain.
  if (instance->maskShape != nullptr && !ddShapeInstance_hitTest(instance->maskShape, x, y)) return false;
  if (!ddRect_containsPoint(instance->bounds, x, y)) return false;
  return ddEdgeList_hitTest(instance->edgeList, x, y);
}

// The first call on an instance without fills allocates the single entry; a later call warns and
// replaces entry 0. No inverse is worked out for the new fill here, and solidRaster does not read
// one.
void ddShapeInstance_setGlyphColor(_ddShapeInstance* instance, uint32_t colour) {
  _MemoryIO* io = instance->memoryIO;
  if (instance->nFillInstances == 0) {
    instance->fillInstances = static_cast<_ddFillInstance*>(io->loggedMalloc(sizeof(_ddFillInstance), io));
    if (instance->fillInstances == nullptr) return;
    instance->nFillInstances = 1;
  } else {
    io->warningFunc("glyph shape instance already has fill!");
    dd_destroyFillInstance(&instance->fillInstances[0]);
  }
  // Replaced in place: edges built already point at this entry.
  instance->fillInstances[0] = dd_newFillInstance(dd_newSolidFill(colour), io);
}
