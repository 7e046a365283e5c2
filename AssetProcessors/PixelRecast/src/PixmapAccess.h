// How the pixel converter's writers and pipeline see a pixmap: its depth,
// size and colour space, and its pixels as 8-bit samples.
//
// A pixmap that answers IICCPixmap gives its own colour space and pixels as
// stored, with 16-bit samples (48- and 64-bit pixels, 16-bit gray, 32-bit
// GRAY+alpha) in host order; those are reduced to their high byte. Gray samples come out as ink
// amounts (0 white, 255 black) either way: an IICCPixmap stores gray as
// luminance, so its gray samples, and the gray byte of its GRAY+alpha
// pixels, are complemented here.

#ifndef PIXELRECAST_PIXMAP_ACCESS_H
#define PIXELRECAST_PIXMAP_ACCESS_H

#include "IPixmap.h"
#include "OrvanTypes.h"

// Colour-space codes the writers meet (tICCColorSpace).
enum : tICCColorSpace {
  kColorSpaceLAB = 2,
  kColorSpaceRGB = 6,
  kColorSpaceGray = 7,
  kColorSpaceCMYK = 10,
  kColorSpaceLineArt = 14,
  kColorSpaceRGBAlpha = 15,
  kColorSpaceGrayAlpha = 16,
  kColorSpaceLinotypeLAB = 17,
  kColorSpaceLABAlpha = 18,
  kColorSpaceCMYKAlpha = 19,
  kColorSpaceLinotypeLABAlpha = 20,
};

// Bits per pixel, size and colour space: IICCPixmap::getInfo when the
// pixmap answers it, else IPixmap::getInfo with the colour space of the
// depth (1 line art, 8 gray, 16 gray+alpha, 24 RGB, 32 CMYK when
// `cmykHint` is set and RGB+alpha otherwise). 1, or 0 when the pixmap fails
// or has another depth.
int getPixmapInfo(IPixmap* pixmap, int cmykHint, unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                  tICCColorSpace* colorSpace);

// The bits per pixel of the rows getPixmapPixelsInRect delivers for a
// pixmap of `bitsPerPixel` in `colorSpace` (as getPixmapInfo gives them):
// 48 and 64 become 24 and 32, 16-bit gray becomes 8 and 32-bit GRAY+alpha
// 16.
unsigned deliveredBitsPerPixel(unsigned bitsPerPixel, tICCColorSpace colorSpace);

// The rows top to bottom - 1 of columns left to right - 1, each at the
// start of its own `rowBytes` bytes of `buffer`, with 8-bit samples as
// described above. REQUIRES: rowBytes holds a row of 8-bit samples. 1, or 0
// when the pixmap fails.
int getPixmapPixelsInRect(IPixmap* pixmap, unsigned left, unsigned top, unsigned right, unsigned bottom,
                          unsigned rowBytes, void* buffer);

#endif  // PIXELRECAST_PIXMAP_ACCESS_H
