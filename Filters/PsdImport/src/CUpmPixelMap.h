// CUpmPixelMap: a pixmap over pixels held in memory (IPixmap through the
// raster pixmap base), the page of one Photoshop layer: whole bytes a
// pixel, rows of bytes x width without padding, zero-filled when made.

#ifndef PSD_IMPORT_C_UPM_PIXEL_MAP_H
#define PSD_IMPORT_C_UPM_PIXEL_MAP_H

#include "CRasterPixmap.h"

class CUpmPixelMap final : public CRasterPixmap {
 public:
  // REQUIRES: bitsPerPixel is a multiple of 8.
  // A new map with one reference, or null (error 1000 for memory, none
  // when the pixels would reach 0xFFFFFFFF bytes).
  static CUpmPixelMap* create(u32 bitsPerPixel, u32 width, u32 height);

  u8* pixels() { return *m_pixels; }
  u32 rowBytes() const { return m_rowBytes; }
  u32 bitsPerPixel() const { return m_bitsPerPixel; }
  u32 width() const { return m_width; }
  u32 height() const { return m_height; }
  // Describes the same pixels as packed to fewer bits a pixel.
  // REQUIRES: bitsPerPixel is at most the current depth.
  void setBitsPerPixel(u32 bitsPerPixel);

 private:
  CUpmPixelMap() = default;
  ~CUpmPixelMap() override;

  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_bitsPerPixel = 0;
  u32 m_rowBytes = 0;
  unsigned char** m_pixels = nullptr;
};

#endif  // PSD_IMPORT_C_UPM_PIXEL_MAP_H
