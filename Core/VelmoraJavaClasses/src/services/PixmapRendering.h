// The pixel work behind com/orvan/velmora/Pixmap (Pixmap.cpp): encoder
// qualities, fitting a map into a square, decoding a thumbnail pack
// (uthThumbnail.h) into a map of a depth the encoders take, and flattening
// transparency over a checkerboard for JPEG. Works on the base library's
// pixel maps (CPixelMap.h); every function answers 1 or 0.

#ifndef VELMORAJC_PIXMAP_RENDERING_H
#define VELMORAJC_PIXMAP_RENDERING_H

#include "OrvanTypes.h"

class CPixelMap;
class IPack;

// The JPEG quality (1 to 100) of an encoder quality of 0 to 10: ten times
// it, taken as an unsigned 32-bit value, so that a negative quality gives
// the best.
int jcJPEGQuality(int quality);

// The size a width x height picture takes inside a square of `size`: the
// longer side becomes `size` and the other keeps the proportion (at least
// 1; a square fits its width first); a picture that fits keeps its size.
void jcFitSize(u32 size, u32* width, u32* height);

// The checkerboard transparency is flattened onto: squares of `size`
// pixels, the top-left one of `first`, colours 0xRRGGBB. The defaults
// flatten onto white.
struct tTransparencyGrid {
  unsigned size = 8;
  u32 first = 0xFFFFFF;
  u32 second = 0xFFFFFF;
};

// Decodes the thumbnail pack into `map`, at most size x size pixels (0:
// the thumbnail's own size), with its alpha. Maps of 2 and 4 bits become
// 8-bit gray, palette maps and 16-bit colour maps 24-bit colour, and every
// map gets byte-aligned rows. Fails for a pack without width, height,
// depth or compression, and for one the thumbnail decoder refuses.
// REQUIRES: the map has no pixels.
int jcDecodeThumbnail(IPack* pack, u32 size, CPixelMap* map);

// What becomes of a 1-bit map that keeps its size: JPEG has no 1-bit
// form, so it becomes 8-bit gray for the JPEG encoder.
enum tOneBitMaps { kjcOneBitKept, kjcOneBitToGray };

// Fits the map into `size` (0 keeps it), then rotates it by rotation AND
// 3 quarter turns clockwise. A 1-bit map that is resized becomes 8-bit
// gray, as does one `oneBit` turns to gray.
int jcFitAndRotate(CPixelMap* map, u32 size, tOneBitMaps oneBit, int rotation);

// Flattens the alpha of 16-bit gray and 32-bit RGBA maps over the grid:
// a 16-bit map whose grid colours are both gray becomes 8-bit gray, every
// other one 24-bit RGB. Other maps are left as they are.
int jcFlattenTransparency(CPixelMap* map, const tTransparencyGrid& grid);

#endif  // VELMORAJC_PIXMAP_RENDERING_H
