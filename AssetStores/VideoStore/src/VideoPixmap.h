// CVideoPixmap: the picture in which every reader of the video store hands
// out a frame or a placeholder: 24-bit RGB (red, green, blue per pixel, top
// row first, rows without padding) made from a plain colour, from packed
// RGB bytes, or from three planes of decoded samples through a colour
// matrix. It is created empty, initialised once, and handed out as
// IPixmap; the raster pixmap base refuses pixels before it is initialised
// and rectangles outside the picture (error 8000, kcomFailure).

#ifndef VIDEO_STORE_VIDEO_PIXMAP_H
#define VIDEO_STORE_VIDEO_PIXMAP_H

#include <algorithm>

#include "CRasterPixmap.h"
#include "OrvanTypes.h"

class CVideoPixmap final : public CRasterPixmap {
 public:
  // The number of values of a colour matrix (see initialize).
  static constexpr unsigned kMatrixSize = 12;

  // A new empty pixmap with one reference for the caller (released with
  // ExternalRelease, or handed on through ExternalQueryInterface); null
  // when memory runs out.
  static CVideoPixmap* create();

  // Every pixel in one colour: 1, or 0 when the pixels cannot be allocated
  // (error 1000, also for more than 2^32 bytes of pixels).
  int initializeBackground(u32 width, u32 height, u8 red, u8 green, u8 blue);
  // A copy of width x height x 3 bytes of packed RGB: 0 or kcomFailure.
  tResultCode initializeRGB(u32 width, u32 height, const u8* bytes);
  // A new pixmap holding a copy of packed RGB (as initializeRGB), handed
  // out as IPixmap with one reference for the caller: 1, or 0 when memory
  // runs out (error 1000).
  static int newRGB(u32 width, u32 height, const u8* bytes, IPixmap** out);
  // Converts three memory handles of signed 16-bit samples (a, b, c), one
  // per pixel, with the matrix m0 to m11:
  //   red   = m0 + m1 a + m2 c + m3 b
  //   green = m4 + m5 a - m6 c - m7 b
  //   blue  = m8 + m9 a + m10 c + m11 b
  // each clamped to 0 to 255 and truncated. With luminance in a, blue
  // difference in b and red difference in c, a caller passes the offsets
  // and factors of its YCbCr conversion, those of green as positive
  // values. Fails (kcomFailure) for a missing plane or one too short for
  // the picture. The handles' lock states are restored afterwards.
  tResultCode initialize(u32 width, u32 height, u8** plane1, u8** plane2, u8** plane3, const double* matrix);
  // One pixel of that conversion: samples a, b, c into red, green, blue.
  // Without branches, so that conversion loops vectorise.
  static void convertPixel(const double* m, double a, double b, double c, u8* rgb) {
    rgb[0] = clamped(m[0] + m[1] * a + m[2] * c + m[3] * b);
    rgb[1] = clamped(m[4] + m[5] * a - m[6] * c - m[7] * b);
    rgb[2] = clamped(m[8] + m[9] * a + m[10] * c + m[11] * b);
  }

  // 24, width and height; without pixels error 8000, the outputs left as
  // they are. Answers 0 either way.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;

 private:
  static u8 clamped(double value) { return u8(std::min(std::max(value, 0.0), 255.0)); }

  CVideoPixmap() = default;
  ~CVideoPixmap() override;

  // New pixels for width x height; false (error 1000) when they cannot be
  // had.
  bool allocate(u32 width, u32 height);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* buffer) override;

  u8** m_pixels = nullptr;
  u32 m_width = 0;
  u32 m_height = 0;
};

#endif  // VIDEO_STORE_VIDEO_PIXMAP_H
