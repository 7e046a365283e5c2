// Fill styles of shapes and their per-instance form. A _ddFill is what the
// reader builds from a fill style; a _ddFillInstance is that fill under one
// shape instance, with the inverse matrix from device units to fill space
// and the coverage of the pixel row being drawn, which the edge-list
// rasteriser accumulates and the fill's span rasterer turns into colours.
#pragma once

#include <cstdint>

#include "CXform.h"
#include "Gradient.h"
#include "Image.h"
#include "Matrix.h"
#include "player/MemoryIO.h"

enum : int {
  ddFillNone = 0,
  ddFillSolid = 1,
  ddFillRadialGradient = 2,
  ddFillLinearGradient = 3,
  ddFillClippedBitmap = 4,
  ddFillTiledBitmap = 5,
};

// The pixel columns the rasteriser's buffers cover.
inline constexpr int ddMaxColumns = 2048;

struct _ddFill {
  int type;
  uint32_t colour;        // solid fills: a straight colour word
  _ddGradient* gradient;  // gradient fills
  _ddImage* image;        // bitmap fills, premultiplied
  _ddMatrix matrix;       // fill space to shape space; not used by solid fills
};

struct _ddFillInstance {
  int type;
  uint32_t colour;
  _ddGradient* gradient;  // shared with the shape's fill
  _ddImage* image;        // shared with the shape's fill
  _ddMatrix matrix;
  _ddMatrix inverse;  // device units to fill space
  // One word per pixel column: accumulated area in 2^-20 pixel, counted
  // modulo 2^20; bits 12 to 19 are the pixel's weight. Owned.
  uint32_t* coverage;
  // The columns [first, end) touched in the current row; empty when end is
  // -1.
  int first;
  int end;
  // The fills touched in the current row, an intrusive list.
  _ddFillInstance* nextTouched;
  int touched;
  _MemoryIO* memoryIO;
};

// A pixel's weight (0 to 255) in its coverage word: bits 12 to 19, the
// word counting modulo 2^20.
inline constexpr uint32_t ddCoverage_weight(uint32_t word) { return (word >> 12) & 255; }

// Writes the columns [first, end) of the fill instance's row into the
// scanline buffer.
using ddRasterMethod = void (*)(uint32_t* scanlineBuffer, _ddFillInstance* fill, int row, _ddCXform cxform);

_ddFill dd_newSolidFill(uint32_t colour);
_ddFill dd_newLinearGradientFill(_ddGradient* gradient, _ddMatrix matrix);
_ddFill dd_newRadialGradientFill(_ddGradient* gradient, _ddMatrix matrix);
_ddFill dd_newClippedBitmapFill(_ddImage* image, _ddMatrix matrix);
_ddFill dd_newTiledBitmapFill(_ddImage* image, _ddMatrix matrix);
// A copy with its own gradient; a bitmap stays shared.
_ddFill ddFill_copy(_ddFill fill);
// Destroys the gradient of a gradient fill.
void dd_destroyFill(_ddFill* fill);
// out becomes the mix of f1 and f2 at ratio (0 = f1, 65535 = f2), for
// morphs. Fills of different types are reported and leave out as it was.
void ddFill_interpolate(_ddFill* out, const _ddFill* f1, const _ddFill* f2, uint32_t ratio, _MemoryIO* memoryIO);

// An instance with cleared coverage, an all-zero inverse, an empty range
// and no list link. Its coverage is null when memory ran out; the
// rasteriser then leaves the fill out.
_ddFillInstance dd_newFillInstance(_ddFill fill, _MemoryIO* memoryIO);
// Frees the coverage buffer; the instance lives in its owner's array.
void dd_destroyFillInstance(_ddFillInstance* instance);
// Null for a null instance or no fill; an unknown type is reported as a
// warning and gives null.
ddRasterMethod ddFillInstance_getRasterMethod(_ddFillInstance* instance);
// Sets the inverse of gradient and bitmap fills for the device matrix of
// their shape instance.
void ddFillInstance_recalcInverse(_ddFillInstance* instance, _ddMatrix matrix);
