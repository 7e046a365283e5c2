// CPDFImagePixmap: the read-only pixels of one image inside a PDF file as
// an IPixmap, for the image accesses, the reader's getPixmap and
// getThumbnail, and through them the previews and thumbnails of PDF
// images.
//
// The image's samples (and its soft mask's) are decoded into memory once,
// at creation, with the /Decode array applied in place; rectangles are
// then converted from memory into the system's pixmap formats:
//
//   depth 1   one bit a pixel, most significant first, 1 black; the
//             padding bits of a row are 0
//   depth 8   gray ink (0 white, 255 black)
//   depth 16  gray ink, then alpha (255 opaque)
//   depth 24  red, green, blue
//   depth 32  red, green, blue, then alpha
//
// A 1-bit image without palette gives depth 1; a gray image or one whose
// palette is gray the gray depths, any other the colour depths; alpha
// only with a usable soft mask (8-bit, of the image's size, no /Matte).
// Colour comes to RGB through the image's ICC profile (Little CMS) when it
// has one that opens, else through the base library's fixed CMYK and Lab
// conversions; palettes are converted once, at creation.
//
// A pixmap keeps its image record, not the reader: it outlives the reader
// and the access that made it. After creation it only reads its own
// buffers, so any number of threads may read it at once.

#ifndef PDF_IMAGE_PIXMAP_H
#define PDF_IMAGE_PIXMAP_H

#include <vector>

#include "COrvanTarget.h"
#include "IPixmap.h"
#include "PDFImage.h"
#include "PDFStream.h"

class CPDFReader;

class CPDFImagePixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new pixmap of `image` as IPixmap with one reference in *pixmap (null
  // on failure). Records module error 1000 when the object cannot be made.
  static bool createInstance(CPDFReader* reader, CPDFImage* image, IPixmap** pixmap);
  // The same for image object `image`, read with the reader's getImage.
  static bool createInstance(CPDFReader* reader, const tPDFObjID& image, IPixmap** pixmap);

  // Decodes the samples and prepares the conversion; 1 on success, with a
  // reference on `image` kept. Fails for stencil masks, more than 8 bits
  // per component, 2 to 7 bits without palette, 1-bit colour without
  // palette, an unknown colour kind without palette, a palette without one
  // whole entry, an empty image, sizes whose samples would pass the stream
  // filters' output limit (before reading them), samples that do not
  // decode or hold fewer bytes than the rows need. A soft mask whose
  // samples do not cover the image is dropped. REQUIRES: called once.
  virtual int initialize(CPDFReader* reader, CPDFImage* image);

  // The depth, width and height; 0 without an image.
  virtual int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // Rows top to bottom - 1 of columns left to right - 1, packed to
  // pixmapRowBytes(right - left, depth) bytes each. 0, writing nothing,
  // without an image, for a rectangle that does not lie within the image
  // or is empty, for a null buffer or one of fewer than the rows' bytes,
  // and for colours it has no conversion for (a palette of unknown kind).
  virtual int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer);
  // The quality hint: kept, never used. Both answer 1.
  virtual int getQuality(int* quality);
  virtual int setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

  CPDFImagePixmap();

 protected:
  ~CPDFImagePixmap() override;
  // Deletes the transform and lets go of the image before the object.
  void OnFinalRelease() override;

 private:
  // The sample layout accepted and the bytes of one row; 0 when refused.
  bool acceptLayout();
  // Replaces every sample by its value under the /Decode array.
  void applyDecodeArray(unsigned char* samples);
  // The ICC transform to sRGB, when the image has a profile that opens.
  void buildTransform();
  // The palette converted to delivered bytes (ink or RGB) per entry; 0
  // for a palette without one whole entry.
  bool convertPalette();
  // Keeps the soft mask's samples when they cover the image.
  void keepSoftMask(CPDFImage* mask, CPDFStream& maskSamples);
  // Row y's colour bytes of columns left to right - 1 into `out`.
  void convertRow(u32 y, u32 left, u32 right, unsigned char* out) const;
  void convertIndexedRow(const unsigned char* row, u32 left, u32 right, unsigned char* out) const;
  void convertBitRow(const unsigned char* row, u32 left, u32 right, unsigned char* out) const;
  // Spreads the colour bytes of `count` pixels to make room for the
  // mask's alpha of row y from column left on, last pixel first.
  void insertAlpha(u32 y, u32 left, u32 count, unsigned char* out) const;
  bool canConvert() const;

  int m_quality = 1;
  CPDFImage* m_image = nullptr;
  CPDFStream m_samples;
  CPDFStream m_maskSamples;
  // The samples' bytes, locked for the pixmap's life.
  const unsigned char* m_sampleBytes = nullptr;
  const unsigned char* m_maskBytes = nullptr;
  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_bits = 0;
  u32 m_colorKind = 0;
  u32 m_components = 1;
  u64 m_rowBytes = 0;
  u32 m_depth = 0;
  bool m_indexed = false;
  // The palette's delivered bytes: one ink byte (gray) or three RGB bytes
  // an entry; m_paletteKind the palette's colour kind.
  std::vector<unsigned char> m_palette;
  u32 m_paletteEntries = 0;
  u32 m_paletteKind = 0;
  void* m_transform = nullptr;  // cmsHTRANSFORM
};

#endif  // PDF_IMAGE_PIXMAP_H
