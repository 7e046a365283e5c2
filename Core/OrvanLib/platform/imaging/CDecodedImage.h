// CDecodedImage: a picture decoded into memory, served as one bitmap
// representation: its colour space, bits per pixel, pixel size, bytes per
// row and bytes. It stands where a desktop platform's image class would
// decode formats for the platform-image pixmap (CNSImagePixmap.h) and the
// frames of movies.
//
// JPEG and PNG data decode through libjpeg and libpng. Sources of 8-bit
// samples are rendered to RGB: gray, RGB and YCbCr as 24-bit RGB; gray with
// alpha, RGB with alpha and palettes with transparency as 32-bit RGBA.
// Sources the renderer does not take keep their own samples: CMYK and YCCK
// JPEG data as 32-bit CMYK, PNG data of 16-bit samples as 16 bits per
// sample (16-bit gray is 16 bits per pixel, 16-bit RGB 48).
#ifndef CDECODED_IMAGE_H
#define CDECODED_IMAGE_H

#include <memory>

#include "CRetainedObject.h"
#include "OrvanTypes.h"

enum tImageColorSpace : u32 {
  kImageColorRGB = 0,   // red, green, blue[, alpha]
  kImageColorGray = 1,  // brightness (0 black)[, alpha]
  kImageColorCMYK = 2,  // cyan, magenta, yellow, black ink
};

class CDecodedImage : public CRetainedObject {
 public:
  // Decodes JPEG or PNG data; null for other or damaged data (error 2020)
  // and when memory runs out (error 1000).
  static CDecodedImage* newFromData(const void* data, u32 size);
  // A copy of `height` rows of `rowBytes` bytes at `rows`, packed to
  // ceil(width x bits / 8) bytes per row; null (error 1000) when memory runs
  // out or the image would exceed 0xFFFFFFFE bytes.
  static CDecodedImage* newFromPixels(u32 width, u32 height, u32 bitsPerPixel, tImageColorSpace space, const u8* rows,
                                      u64 rowBytes);

  tImageColorSpace colorSpace() const { return m_space; }
  u32 bitsPerPixel() const { return m_bits; }
  u32 width() const { return m_width; }
  u32 height() const { return m_height; }
  u32 bytesPerRow() const { return m_rowBytes; }
  const u8* bytes() const { return m_bytes.get(); }
  u8* mutableBytes() { return m_bytes.get(); }

  // A new image of uninitialised bytes; null (error 1000) when memory runs
  // out or the image would exceed 0xFFFFFFFE bytes.
  static CDecodedImage* newBlank(u32 width, u32 height, u32 bitsPerPixel, tImageColorSpace space);

 private:
  CDecodedImage() = default;
  ~CDecodedImage() override = default;

  tImageColorSpace m_space = kImageColorRGB;
  u32 m_bits = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_rowBytes = 0;
  std::unique_ptr<u8[]> m_bytes;
};

#endif  // CDECODED_IMAGE_H
