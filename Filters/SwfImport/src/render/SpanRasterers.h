// The span rasterers: each turns the coverage of one fill instance over its
// touched columns into premultiplied colours in the scanline buffer. A
// column's weight is bits 12 to 19 of its coverage word; weight 255 puts
// the colour, other weights add the colour scaled by the weight.
#pragma once

#include <cstdint>

#include "Fill.h"

void solidRaster(uint32_t* scanlineBuffer, _ddFillInstance* fill, int row, _ddCXform cxform);
void linearGradientRaster(uint32_t* scanlineBuffer, _ddFillInstance* fill, int row, _ddCXform cxform);
void radialGradientRaster(uint32_t* scanlineBuffer, _ddFillInstance* fill, int row, _ddCXform cxform);
void clippedBitmapRaster(uint32_t* scanlineBuffer, _ddFillInstance* fill, int row, _ddCXform cxform);
void tiledBitmapRaster(uint32_t* scanlineBuffer, _ddFillInstance* fill, int row, _ddCXform cxform);
