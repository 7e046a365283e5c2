// Memory pixmaps made from pixels a filter has decoded into a buffer of its
// own: the components factory's memory pixmap (comsComponentsFactory.h)
// sized and filled in one step. Compiled into the raster filters
// (RasterFilterShared).

#ifndef MEMORY_PIXMAPS_H
#define MEMORY_PIXMAPS_H

#include <vector>

#include "IPixmap.h"
#include "OrvanTypes.h"

// A new memory pixmap of `width` x `height` pixels of `bits` bits holding
// `pixels`: packed rows of `bufferWidth` x `bufferHeight` pixels (pixmapRowBytes
// each), scaled to the pixmap's size. *out holds one reference on success.
tResultCode newMemoryPixmap(unsigned bits, u32 width, u32 height, std::vector<u8>& pixels, u32 bufferWidth,
                            u32 bufferHeight, IPixmap** out);
// The same with the buffer at the pixmap's own size.
inline tResultCode newMemoryPixmap(unsigned bits, u32 width, u32 height, std::vector<u8>& pixels, IPixmap** out) {
  return newMemoryPixmap(bits, width, height, pixels, width, height, out);
}

#endif  // MEMORY_PIXMAPS_H
