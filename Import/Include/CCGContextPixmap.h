// CCGContextPixmap: an IPixmap (IPixmap.h) over a white 32-bit drawing
// surface (CDrawingSurface.h) that a caller draws into first (movie
// frames, page and vector renderings), served upright or turned by a
// multiple of 90 degrees. Pixels are red, green, blue and an unused byte.
//
// The pixmap operations are virtual, so that a derived pixmap may serve
// its pixels otherwise. The members answer 1 or 0; the interface part turns
// 0 into kcomFailure. One thread uses a pixmap at a time; drawing and
// reading do not overlap.
#ifndef CCG_CONTEXT_PIXMAP_H
#define CCG_CONTEXT_PIXMAP_H

#include "COrvanTarget.h"
#include "IPixmap.h"

class CDrawingSurface;

class CCGContextPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new pixmap over a white surface of width x height pixels, handed out
  // as the object itself with one reference (query IID_IPixmap for the
  // pixmap); error 1000 when memory runs out.
  static int newObject(unsigned width, unsigned height, CCGContextPixmap** out);
  // An SVG document of `size` bytes at `data` drawn into a new white
  // pixmap of width x height (upmDrawSVG: fitted at its aspect ratio,
  // centred), handed out as IPixmap with one reference; an empty document
  // leaves it white. 0 with the drawing's error when it cannot be drawn.
  static int newSVGDrawing(const void* data, u64 size, unsigned width, unsigned height, IPixmap** out);

  int initialize(unsigned width, unsigned height);
  // The surface to draw into, retained once more for the caller; error
  // 8000 when there is none.
  int getCGContext(CDrawingSurface** context);
  // Turns the view by `degrees`, a multiple of 90 (negative ones count
  // back from 360); other angles fail with error 8000 and keep the view.
  int setRotationAngle(int degrees);

  // 32 bits; the surface's size, swapped when the view is turned by 90 or
  // 270 degrees.
  virtual int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // The view's pixels (CDrawingSurface::getRotatedPixels); error 8000
  // without a surface.
  virtual int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer);
  virtual int getQuality(int* quality);
  virtual int setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 protected:
  CCGContextPixmap();
  ~CCGContextPixmap() override;
  void OnFinalRelease() override;

 private:
  int m_quality = 1;
  u32 m_rotation = 0;
  CDrawingSurface* m_context = nullptr;
};

#endif  // CCG_CONTEXT_PIXMAP_H
