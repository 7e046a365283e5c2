// CFlashPixmap: one frame of an SWF movie as a 24-bit RGB pixmap. The movie
// is played from its start for the time asked, into an image of the size
// asked (or the movie's own), and only the rendered image is kept; the
// reported size is the part of the image the movie covers, which keeps its
// aspect ratio from the top-left corner.

#ifndef SWF_IMPORT_FLASH_PIXMAP_H
#define SWF_IMPORT_FLASH_PIXMAP_H

#include "CRasterPixmap.h"

class IDataStream;
struct _ddImage;

class CFlashPixmap final : public CRasterPixmap {
 public:
  // The frame after `seconds` of the movie in `stream` as *out with one
  // reference; a width or height of 0 takes the movie's size. False, with
  // no pixmap, when the movie cannot be read or rendered.
  static bool createInstance(IDataStream* stream, unsigned width, unsigned height, const double& seconds,
                             IPixmap** out);

  ~CFlashPixmap() override;

  bool initialize(IDataStream* stream, unsigned width, unsigned height, const double& seconds);
  // Refuses, writing nothing, a buffer smaller than the rectangle's rows.
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;

 private:
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;
  void destroyImage();

  _ddImage* m_image = nullptr;
};

#endif  // SWF_IMPORT_FLASH_PIXMAP_H
