// CPSPPixmap: one image of a Paint Shop Pro file, decoded whole at
// creation (the reader's records, PSPReader.h) and served from memory.
//
// Layout: a greyscale file gives one channel of 8-bit grey; a depth of 24
// three channels of red, green and blue; depths 1 to 8 one channel of
// indices into the image's palette (entries the palette lacks are black).
// Channels are stored uncompressed, run-length coded or zlib-deflated, or
// the image is one JPEG stream. Rows of 1- and 4-bit data are padded to
// four bytes and unpacked, most significant bits first.
//
// The first channel's uncompressed length may count that channel alone or
// all channels: each channel must decode to the bytes the image needs, and
// a channel that gives fewer or more fails the image. Nothing is allocated
// for an image its compressed bytes cannot fill.
//
// getInfo answers 8 bits for grey images and 24 for the others; pixels are
// red, green, blue. The grey composite is delivered inverted (255 - v), as
// the format stores it; a grey thumbnail is not.

#ifndef PSP_IMPORT_PSP_PIXMAP_H
#define PSP_IMPORT_PSP_PIXMAP_H

#include <vector>

#include "CRasterPixmap.h"
#include "IDataStream.h"
#include "PSPImageData.h"

// Run-length data: a control byte c above 128 repeats the next byte c - 128
// times, one of 128 or below copies the next c bytes (0 copies one). True
// when the data end exactly where `out` is full.
bool decodePSPRunLength(const u8* data, u64 size, u8* out, u64 outSize);

class CPSPPixmap final : public CRasterPixmap {
 public:
  // The image decoded from `stream`, with one reference; false when it
  // cannot be (error 8000), or memory runs out (error 1000).
  static bool createPixmap(IDataStream* stream, const tPSPImageData& image, tPSPSlot slot, IPixmap** pixmap);

 private:
  enum class tPixelKind { kGrey, kIndexed, kRGB };

  CPSPPixmap() = default;

  bool initialize(IDataStream* stream, const tPSPImageData& image, tPSPSlot slot);
  bool decodeJpeg(IDataStream* stream, const tPSPImageData& image);
  bool decodeChannels(IDataStream* stream, const tPSPImageData& image, unsigned channels);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  tPixelKind m_kind = tPixelKind::kRGB;
  bool m_invertGrey = false;
  u32 m_width = 0, m_height = 0;
  unsigned m_bytesPerPixel = 3;
  // Rows of width x bytes per pixel, top first.
  std::vector<u8> m_pixels;
  // Red, green, blue of each index.
  std::vector<u8> m_colorTable;
};

#endif  // PSP_IMPORT_PSP_PIXMAP_H
