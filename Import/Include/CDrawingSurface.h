// CDrawingSurface: a white 32-bit surface that callers draw into (movie
// frames, page and vector renderings), read back as a pixmap viewed
// upright or turned by a multiple of 90 degrees (CCGContextPixmap.h). It
// stands where a desktop platform would offer a bitmap drawing context.
//
// Pixels are 4 bytes: red, green, blue and an unused byte, 8 bits each, in
// rows of width x 4 bytes, row 0 first. A new surface is all 0xFF.
#ifndef CDRAWING_SURFACE_H
#define CDRAWING_SURFACE_H

#include <memory>

#include "CRetainedObject.h"
#include "OrvanTypes.h"

class CDrawingSurface : public CRetainedObject {
 public:
  static constexpr u32 kBitsPerPixel = 32;

  // A new surface, retained for the caller; null with error 1000 when
  // memory runs out or the surface would exceed 0xFFFFFFFE bytes.
  static CDrawingSurface* newSurface(u32 width, u32 height);

  u32 width() const { return m_width; }
  u32 height() const { return m_height; }
  u32 bytesPerRow() const { return m_width * 4; }
  u8* bytes() { return m_bytes.get(); }

  // The stored form of a view rotation of `degrees` (a multiple of 90),
  // normalised to 0, 90, 180 or 270; 0 with error 8000 for other angles.
  static int normalizeRotation(int degrees, u32* rotation);
  // The size of the view turned by `rotation`: width and height swap at 90
  // and 270.
  void viewSize(u32 rotation, u32* width, u32* height) const;
  // Copies the view pixels of columns left to right - 1 and rows top to
  // bottom - 1, turned by `rotation`, into `buffer` as packed rows of
  // (right - left) x 4 bytes. View pixel (x, y) is surface pixel (x, y) at
  // 0, (y, H - 1 - x) at 90, (W - 1 - x, H - 1 - y) at 180 and (W - 1 - y,
  // x) at 270. Error 8000 for another rotation; 0 when the rectangle is not
  // inside the view or the buffer cannot hold it.
  int getRotatedPixels(u32 rotation, u32 left, u32 top, u32 right, u32 bottom, u32 bufferSize, void* buffer);

 private:
  CDrawingSurface() = default;
  ~CDrawingSurface() override = default;

  u32 m_width = 0;
  u32 m_height = 0;
  std::unique_ptr<u8[]> m_bytes;
};

#endif  // CDRAWING_SURFACE_H
