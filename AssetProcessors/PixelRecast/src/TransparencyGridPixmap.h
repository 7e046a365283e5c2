// CTransparencyGridPixmap: a pixmap that shows another one, of RGB+alpha
// (32 bits) or GRAY+alpha (16 bits), over a checkerboard of two colours,
// so that a converted image shows where it is transparent. Each pixel is
// composited over the colour of its square: the top-left square has colour
// 1, and colours alternate from square to square along rows and columns.
//
// Output: 24-bit RGB; 8-bit gray (luminance, 0 black, as the pipeline's
// working pixmaps hold gray) for a GRAY+alpha source whose two grid
// colours are both grays. One thread uses it at a time.

#ifndef PIXELRECAST_TRANSPARENCY_GRID_PIXMAP_H
#define PIXELRECAST_TRANSPARENCY_GRID_PIXMAP_H

#include <memory>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPixmap.h"

class CTransparencyGridPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Wraps `pixmap` (a reference is kept) with squares of `squareSize`
  // pixels in colours 0xRRGGBB; the new pixmap in *out with one reference,
  // and 1. 0 with *out null for a null pixmap, one whose getInfo fails or
  // whose depth is neither 32 nor 16, and a square size of 0; error 1000
  // when memory runs short.
  static int newObject(IPixmap* pixmap, unsigned squareSize, u32 color1, u32 color2, IPixmap** out);

  // IPixmap: the output depth and the source's size; each requested row
  // read from the source and composited; the source's quality.
  int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize, void* buffer);
  int getQuality(int* quality);
  int setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 private:
  CTransparencyGridPixmap(IPixmap* pixmap, unsigned sourceBits, unsigned width, unsigned height, unsigned squareSize,
                          u32 color1, u32 color2);
  ~CTransparencyGridPixmap() override;

  // Pixels left to right - 1 of source row y (in m_row) composited into `out`.
  void compositeRow(unsigned left, unsigned right, unsigned y, u8* out) const;

  CInterfacePtr<IPixmap> m_source;
  std::unique_ptr<u8[]> m_row;
  unsigned m_sourceBits;
  unsigned m_outputBits;
  unsigned m_width;
  unsigned m_height;
  unsigned m_squareSize;
  u32 m_colors[2];
};

#endif  // PIXELRECAST_TRANSPARENCY_GRID_PIXMAP_H
