// CTiffSampleConverter: the samples of a TIFF directory's pixels made 8-bit
// RGBA (alpha straight, 255 without alpha) for the kinds the decoder reads
// itself (TiffImageDecoder.h): grey of 1 to 16 bits (either sense),
// palette of 1 to 8 bits, RGB and CMYK of 8 or 16 bits, each with an alpha
// sample or without. JPEG-coded YCbCr is read as RGB: libtiff's JPEG codec
// converts it.
//
// CMYK goes to RGB through the file's ICC profile when it has one that
// Little CMS opens as CMYK, else through the base library's conversion
// (upmColorConversion.h); RGB with an RGB profile goes to sRGB through it.
// An alpha sample is the first extra sample, associated (premultiplied,
// divided out here) or unassociated; an unspecified first extra sample of
// an RGB pixel is taken as associated alpha, as libtiff's own rendering
// takes it.
//
// Depths to 8 bits: v x 255 / (2^bits - 1) below 8 bits, the high byte of
// 16 bits.

#ifndef TIFF_IMPORT_READER_TIFF_SAMPLE_CONVERTER_H
#define TIFF_IMPORT_READER_TIFF_SAMPLE_CONVERTER_H

#include <tiffio.h>

#include <vector>

#include "OrvanTypes.h"

class CTiffSampleConverter {
 public:
  CTiffSampleConverter() = default;
  CTiffSampleConverter(const CTiffSampleConverter&) = delete;
  CTiffSampleConverter& operator=(const CTiffSampleConverter&) = delete;
  ~CTiffSampleConverter();

  // Describes the current directory of `tiff`; false when its pixels are
  // none of the kinds above (libtiff's RGBA rendering takes them then).
  // With `jpegAsRGB`, YCbCr pixels count as RGB ones.
  bool describe(TIFF* tiff, bool jpegAsRGB);

  unsigned samplesPerPixel() const { return m_samples; }
  unsigned bitsPerSample() const { return m_bits; }
  bool hasAlpha() const { return m_alphaSample >= 0; }

  // Converts `pixels` pixels of `samples` (samplesPerPixel() values each,
  // interleaved) into 4 x `pixels` bytes at `rgba`. Not thread-safe: it
  // uses buffers of its own.
  void convert(const u16* samples, u32 pixels, u8* rgba);

  // Unpacks `count` samples of `bits` bits (1, 2, 4 or 8 packed from the
  // high bit, or 16 in the host's order) from `packed` into every
  // `stride`-th value of `out`.
  static void unpack(const u8* packed, u32 count, unsigned bits, u16* out, unsigned stride);

 private:
  enum class tKind { kNone, kGrey, kPalette, kRGB, kCMYK };

  u8 to8(u16 value) const;
  void convertCMYK(const u16* samples, u32 pixels, u8* rgba);
  bool openTransform(TIFF* tiff);

  tKind m_kind = tKind::kNone;
  unsigned m_samples = 0;
  unsigned m_bits = 0;
  bool m_whiteIsZero = false;
  int m_alphaSample = -1;
  bool m_premultiplied = false;
  // The palette's entries, already 8-bit.
  std::vector<u8> m_palette;
  // Little CMS's transform to sRGB of the file's profile, or null.
  void* m_transform = nullptr;
  std::vector<u8> m_in, m_out;
};

#endif  // TIFF_IMPORT_READER_TIFF_SAMPLE_CONVERTER_H
