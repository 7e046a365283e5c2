// Fill styles and fill instances.

#include "Fill.h"

#include <cstring>

#include "Color.h"
#include "SpanRasterers.h"

namespace {

// The brace initialisation follows the member order of _ddFill, so the two must change together.
// Callers pass null for the gradient or image their kind of fill doesn't use.
_ddFill makeFill(int type, uint32_t colour, _ddGradient* gradient, _ddImage* image, _ddMatrix matrix) {
  return _ddFill{type, colour, gradient, image, matrix};
}

bool isGradient(int type) { return type == ddFillRadialGradient || type == ddFillLinearGradient; }

}  // namespace

_ddFill dd_newSolidFill(uint32_t colour) {
  return makeFill(ddFillSolid, colour, nullptr, nullptr, ddIdentityMatrix);
}

_ddFill dd_newLinearGradientFill(_ddGradient* gradient, _ddMatrix matrix) {
  return makeFill(ddFillLinearGradient, 0, gradient, nullptr, matrix);
}

_ddFill dd_newRadialGradientFill(_ddGradient* gradient, _ddMatrix matrix) {
  return makeFill(ddFillRadialGradient, 0, gradient, nullptr, matrix);
}

_ddFill dd_newClippedBitmapFill(_ddImage* image, _ddMatrix matrix) {
  return makeFill(ddFillClippedBitmap, 0, nullptr, image, matrix);
}

_ddFill dd_newTiledBitmapFill(_ddImage* image, _ddMatrix matrix) {
  return makeFill(ddFillTiledBitmap, 0, nullptr, image, matrix);
}

// Gives a gradient fill its own gradient, so that copy and source can each go through
// dd_destroyFill. A bitmap fill's copy keeps pointing at the same image, which dd_destroyFill
// never releases.
_ddFill ddFill_copy(_ddFill fill) {
  if (isGradient(fill.type) && fill.gradient != nullptr) fill.gradient = dd_newGradient_copy(fill.gradient);
  return fill;
}

void dd_destroyFill(_ddFill* fill) {
  if (!isGradient(fill->type)) return;
  dd_destroyGradient(fill->gradient);
  fill->gradient = nullptr;
}

// Writes into an out already set up as the same type: its type and image are left as they are, and
// a gradient is blended in place, so out needs a gradient of its own. On mismatched types out
// stays unchanged.
void ddFill_interpolate(_ddFill* out, const _ddFill* f1, const _ddFill* f2, uint32_t ratio, _MemoryIO* memoryIO) {
  if (f1->type != f2->type) {
    memoryIO->warningFunc("mismatched fill types in ddFill_interpolate");
    return;
  }
  switch (f1->type) {
    case ddFillNone:
      return;
    case ddFillSolid:
      // The 16.16 ratio becomes two weights in 256ths: 16384 gives 192 for f1 and 64 for f2.
      out->colour = ddColor_scale(f1->colour, (65536 - ratio) >> 8) + ddColor_scale(f2->colour, (ratio >> 8) & 255);
      return;
    case ddFillRadialGradient:
    case ddFillLinearGradient:
      if (out->gradient != nullptr && f1->gradient != nullptr && f2->gradient != nullptr)
        ddGradient_interpolate(out->gradient, f1->gradient, f2->gradient, ratio);
      out->matrix = ddMatrix_interpolate(f1->matrix, f2->matrix, ratio);
      return;
    case ddFillClippedBitmap:
    case ddFillTiledBitmap:
      out->matrix = ddMatrix_interpolate(f1->matrix, f2->matrix, ratio);
      return;
    default:
      memoryIO->errorFunc("unknown fill type in ddFill_interpolate: %i", f1->type);
  }
}

// The instance borrows the fill's gradient and image, so they must outlive it. If the allocation
// fails, coverage is null and the row sweep passes over the instance.
_ddFillInstance dd_newFillInstance(_ddFill fill, _MemoryIO* memoryIO) {
  auto* coverage = static_cast<uint32_t*>(memoryIO->loggedMalloc(ddMaxColumns * sizeof(uint32_t), memoryIO));
  if (coverage != nullptr) std::memset(coverage, 0, ddMaxColumns * sizeof(uint32_t));
  // First at ddMaxColumns and end at -1 form an empty range, which the sweep widens with min and
  // max.
  return _ddFillInstance{fill.type, fill.colour, fill.gradient, fill.image, fill.matrix, ddEmptyMatrix, coverage,
                         ddMaxColumns, -1, nullptr, 0, memoryIO};
}

void dd_destroyFillInstance(_ddFillInstance* instance) {
  instance->memoryIO->loggedFree(instance->coverage, instance->memoryIO);
  instance->coverage = nullptr;
}

// Null means nothing to draw; ddEdgeList_renderScanline then skips the raster call but still
// clears the fill's coverage.
ddRasterMethod ddFillInstance_getRasterMethod(_ddFillInstance* instance) {
  if (instance == nullptr) return nullptr;
  switch (instance->type) {
    case ddFillNone:
      return nullptr;
    case ddFillSolid:
      return solidRaster;
    case ddFillRadialGradient:
      return instance->gradient != nullptr ? radialGradientRaster : nullptr;
    case ddFillLinearGradient:
      return instance->gradient != nullptr ? linearGradientRaster : nullptr;
    case ddFillClippedBitmap:
      return instance->image != nullptr ? clippedBitmapRaster : nullptr;
    case ddFillTiledBitmap:
      return instance->image != nullptr ? tiledBitmapRaster : nullptr;
    default:
      instance->memoryIO->warningFunc("Unknown fill type: %i", instance->type);
      return nullptr;
  }
}

void ddFillInstance_recalcInverse(_ddFillInstance* instance, _ddMatrix matrix) {
  // Relies on the gradient and bitmap types being numbered together between these two.
  if (instance->type < ddFillRadialGradient || instance->type > ddFillTiledBitmap) return;
  // The instance's own matrix stays unmodified, so repeated calls don't accumulate.
  instance->inverse = ddMatrix_invert(ddMatrix_multiply(matrix, instance->matrix));
}
