// What the raster filters' fuzz targets ask of a pixmap their reader made:
// its description, then its pixels read whole (declared sizes above 2^22
// pixels are only described), in part, and refused past the image. A
// pixmap must not write past its rectangle.

#ifndef FUZZ_FUZZ_RASTER_PIXMAP_H
#define FUZZ_FUZZ_RASTER_PIXMAP_H

#include <initializer_list>
#include <vector>

#include "FuzzCheck.h"
#include "IPixmap.h"

inline constexpr u64 kFuzzLargestPixmapRead = u64(1) << 22;  // pixels

// Reads `pixmap` as above; its depth must be one of `depths` (bits per
// pixel).
inline void fuzzReadPixmap(IPixmap* pixmap, std::initializer_list<unsigned> depths) {
  unsigned bits = 0, width = 0, height = 0;
  fuzzCheck(pixmap->getInfo(&bits, &width, &height) == kcomSuccess);
  bool known = false;
  for (unsigned depth : depths) known = known || depth == bits;
  fuzzCheck(known);
  if (u64(width) * height > kFuzzLargestPixmapRead) return;
  const size_t bytes = size_t(pixmapRowBytes(width, bits)) * height;
  std::vector<u8> pixels(bytes + 1, 0x5A);
  if (pixmap->getPixelsInRect(0, 0, width, height, unsigned(bytes), pixels.data()) != kcomSuccess) return;
  fuzzCheck(pixels[bytes] == 0x5A);
  if (width > 2 && height > 2) pixmap->getPixelsInRect(1, 1, width - 1, height - 1, 0, pixels.data());
  fuzzCheck(pixmap->getPixelsInRect(0, 0, width + 1, height, 0, pixels.data()) == kcomFailure);
}

#endif  // FUZZ_FUZZ_RASTER_PIXMAP_H
