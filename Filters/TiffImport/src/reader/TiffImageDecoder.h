// CTiffImageDecoder: the pixels of a reader's current directory decoded
// into rows of 8-bit RGBA (alpha straight, 255 without alpha), in the
// order the file stores them, one band of rows at a time, so that no more
// than a band of the image is ever held: a strip's or a tile row's rows,
// or for strips read line by line a band of about kBandBytes.
//
// The kinds of CTiffSampleConverter are decoded here from libtiff's
// scanlines, strips or tiles; every other kind libtiff renders (old JPEG,
// subsampled YCbCr, CIE L*a*b*, LogLuv, ...) goes through its RGBA
// rendering, band by band, its premultiplied alpha divided out.
//
// The reader's current directory must stay the one the decoder began on.
// A decoder is used by one thread at a time.

#ifndef TIFF_IMPORT_READER_TIFF_IMAGE_DECODER_H
#define TIFF_IMPORT_READER_TIFF_IMAGE_DECODER_H

#include <tiffio.h>

#include <vector>

#include "OrvanTypes.h"
#include "reader/TiffSampleConverter.h"

class CTiffReader;

class CTiffImageDecoder {
 public:
  // The most bytes of a band, and of every buffer a decoder holds: more
  // refuses the image (error 1000) instead of allocating.
  static constexpr u64 kLargestBuffer = u64(64) << 20;
  // The size of the bands of strips read line by line.
  static constexpr u64 kBandBytes = u64(1) << 20;

  CTiffImageDecoder() = default;
  CTiffImageDecoder(const CTiffImageDecoder&) = delete;
  CTiffImageDecoder& operator=(const CTiffImageDecoder&) = delete;
  ~CTiffImageDecoder();

  // Prepares the decoding of the reader's current directory; 1, or 0 with
  // error 8000 (libtiff's text) when libtiff cannot decode it, or error
  // 1000 when a band would pass kLargestBuffer.
  int begin(CTiffReader* reader);

  u32 width() const { return m_width; }
  u32 height() const { return m_height; }
  bool hasAlpha() const { return m_hasAlpha; }
  // The rows of every band but perhaps the last.
  u32 bandRows() const { return m_bandRows; }
  u32 bandCount() const { return m_bandRows ? (m_height + m_bandRows - 1) / m_bandRows : 0; }

  // Decodes band `index` (the rows from index x bandRows()) into `rgba`,
  // width() x 4 bytes a row; 1, or 0 with error 8000 when its data cannot
  // be decoded, and 0 without an error of its own when the calling thread
  // was asked to stop.
  // REQUIRES: begin succeeded, index < bandCount().
  int decodeBand(u32 index, std::vector<u8>* rgba);

 private:
  enum class tLayout { kScanlines, kPlaneStrips, kTiles, kRendered };

  bool chooseLayout();
  bool decodeScanlines(u32 first, u32 rows, u8* rgba);
  bool decodePlaneStrips(u32 first, u32 rows, u8* rgba);
  bool decodeTiles(u32 first, u32 rows, u8* rgba);
  bool decodeRendered(u32 first, u32 rows, u8* rgba);
  // Converts `pixels` pixels of the sample buffer into `rgba`.
  void convertSamples(u32 pixels, u8* rgba);
  // Whether `bytes` stays within kLargestBuffer; error 1000, the reader
  // noting why, when not.
  bool withinBudget(u64 bytes);

  CTiffReader* m_reader = nullptr;
  TIFF* m_tiff = nullptr;
  tLayout m_layout = tLayout::kScanlines;
  u32 m_width = 0, m_height = 0;
  u32 m_bandRows = 0;
  u32 m_tileWidth = 0;
  u32 m_rowsPerStrip = 1;
  // The row libtiff's scanlines read next, when known.
  u32 m_nextRow = UINT32_MAX;
  // The sample planes the file stores apart (1 for interleaved samples).
  unsigned m_planes = 1;
  bool m_hasAlpha = false;
  CTiffSampleConverter m_converter;
  TIFFRGBAImage m_rendering{};
  bool m_renderingBegun = false;
  // libtiff's rows, strips or tiles as stored; one buffer per plane.
  std::vector<std::vector<u8>> m_stored;
  // The samples of a run of pixels, interleaved.
  std::vector<u16> m_samples;
  std::vector<u32> m_raster;
};

#endif  // TIFF_IMPORT_READER_TIFF_IMAGE_DECODER_H
