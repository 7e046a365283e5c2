// CRasterPixmap: the base of the raster filters' pixmaps (IPixmap,
// IPixmap.h). It keeps the quality hint, refuses every pixel request until
// a derived pixmap has described its image, and checks each rectangle
// against the image before the derived pixmap reads it.
//
// Refusals raise error 8000 of the plug-in (its error texts name it) and
// answer kcomFailure. Each pixmap counts as one live object of its
// plug-in. Compiled into each plug-in that uses it (Import/src).

#ifndef C_RASTER_PIXMAP_H
#define C_RASTER_PIXMAP_H

#include "COrvanTarget.h"
#include "IPixmap.h"

class CRasterPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The plug-in's error for a pixmap used before its image was described
  // or asked for pixels outside it.
  static constexpr int kErrorPixmapNotReady = 8000;

  CRasterPixmap();
  ~CRasterPixmap() override;

  // The image's depth and size; refused before describeImage.
  virtual tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // Refused before describeImage, and for a rectangle whose right edge
  // passes the width, whose bottom passes the height or whose left or top
  // edge passes the right or bottom one; nothing is written then.
  // Otherwise readPixels fills `buffer`. `bufferSize` is not consulted.
  virtual tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                      void* buffer);
  // The quality hint: 1 at first, kept as given.
  virtual tResultCode getQuality(int* quality);
  virtual tResultCode setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 protected:
  // Called by a derived pixmap once its initialisation has succeeded.
  void describeImage(unsigned bitsPerPixel, unsigned width, unsigned height);
  bool isDescribed() const { return m_described; }
  // Writes the rows top to bottom - 1 of columns left to right - 1 into
  // `buffer`, each packed to ((right - left) x bits per pixel + 7) / 8
  // bytes. REQUIRES: the rectangle lies within the image.
  virtual tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                 unsigned char* buffer) = 0;

 private:
  bool m_described = false;
  unsigned m_bitsPerPixel = 0;
  unsigned m_width = 0;
  unsigned m_height = 0;
  int m_quality = 1;
};

#endif  // C_RASTER_PIXMAP_H
