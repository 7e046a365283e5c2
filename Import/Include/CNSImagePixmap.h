// CNSImagePixmap: an IPixmap (IPixmap.h) over a decoded image
// (CDecodedImage.h), for formats the system has no decoder of its own
// for. Only 24-bit RGB and 32-bit RGBA images are taken: the pixmap serves
// red, green, blue (and alpha) as the image holds them.
//
// The members answer 1 or 0; the interface part turns 0 into kcomFailure.
// One thread uses a pixmap at a time.
#ifndef CNSIMAGE_PIXMAP_H
#define CNSIMAGE_PIXMAP_H

#include "COrvanTarget.h"
#include "IPixmap.h"

class CDecodedImage;

class CNSImagePixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Hands out a pixmap over `image` (which it retains) with one reference;
  // 0 for a null or refused image, error 1000 when memory runs out.
  static int newObject(CDecodedImage* image, IPixmap** out);
  // The same over JPEG or PNG data, decoded first.
  static int newObject(const void* data, unsigned size, IPixmap** out);

  // Takes `image` when it is RGB of 24 or 32 bits.
  int initialize(CDecodedImage* image);
  int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // Copies columns left to right - 1 of rows top to bottom - 1 as packed
  // rows of ceil((right - left) x bits / 8) bytes. 0 without an image or
  // for a rectangle outside the image or a buffer too small for it.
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

 protected:
  void OnFinalRelease() override;

 private:
  CNSImagePixmap();
  ~CNSImagePixmap() override;

  unsigned m_bitsPerPixel = 0;
  unsigned m_width = 0;
  unsigned m_height = 0;
  int m_quality = 1;
  CDecodedImage* m_image = nullptr;
};

#endif  // CNSIMAGE_PIXMAP_H
