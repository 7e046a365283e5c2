// CTGAReader: a Truevision Targa image (colour-mapped, true-colour or grey,
// stored raw or run-length encoded, in any of the four row orders) as
// IPixmap. The header is read and checked by initialize; the pixels are
// decoded once, by the first request for them, into memory and kept. A
// decode that fails keeps nothing, so that a later request decodes again.
//
// Output by stored depth and image type (the rows come out top row first,
// left to right, whatever order the file stores them in):
//   8-bit colour-mapped   24-bit RGB through the colour map; a value
//                         outside the stored entries is black, and without
//                         a colour map the value is grey (R = G = B)
//   8-bit grey            8 bits, complemented (0 white)
//   16-bit grey           its grey byte (the first; the second is alpha),
//                         complemented, 8 bits
//   16-bit true colour    5-5-5 widened to 24-bit RGB, bit 15 ignored
//   24-bit                RGB (colour-mapped files of 24 or 32 bits are
//   32-bit                RGBA  taken as true colour)
// Every other combination of type and depth is refused by initialize.
//
// Failures of a file that passed the header test raise error 8000 of the
// plug-in (error 1000 when memory runs out). One thread uses a reader at a
// time.

#ifndef TARGA_IMPORT_TGA_READER_H
#define TARGA_IMPORT_TGA_READER_H

#include <memory>

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

// The 18 bytes at the start of a Targa file (little-endian in the file).
struct tTGAHeader {
  u8 idLength = 0;
  u8 colorMapType = 0;
  u8 imageType = 0;
  u16 colorMapFirst = 0;
  u16 colorMapLength = 0;
  u8 colorMapEntrySize = 0;
  u16 xOrigin = 0, yOrigin = 0;
  u16 width = 0, height = 0;
  u8 pixelDepth = 0;
  u8 descriptor = 0;
};

// Whether `stream` holds a Targa file: longer than 26 bytes and ending in
// a footer with the signature "TRUEVISION-XFILE.", or longer than 18 bytes
// with a plausible header (sizes not 0, colour-map type 0 or 1, image type
// 1 to 3 or 9 to 11, depth 8, 16, 24 or 32, colour-map entries of 16, 24
// or 32 bits, or none at all). The header in `header` when it is.
bool isTGA(IDataStream* stream, tTGAHeader* header);

class CTGAReader final : public CRasterPixmap {
 public:
  // A new reader with one reference; null, with error 1000, when memory
  // runs out.
  static CTGAReader* newReader();

  CTGAReader(const CTGAReader&) = delete;
  CTGAReader& operator=(const CTGAReader&) = delete;

  // Takes the asset's data stream and its header; 1 when the header test
  // passes and the image can be delivered, else 0. An image whose decoded
  // pixels would not fit 32 bits of bytes is refused.
  int initialize(IAssetAccess* access);
  // Decodes the pixels unless they are held; whether they are now.
  // REQUIRES: a successful initialize.
  bool decode();

 private:
  // How a stored pixel becomes an output pixel (the table above).
  enum class tPixelKind { kIndexed8, kGrey8, kGrey16, kRgb555, kBgr24, kBgra32 };

  CTGAReader() = default;
  // The stored row bytes and pixel kind of the header; false for a
  // combination outside the table.
  bool chooseKind();
  u64 storedRowBytes() const;
  bool readColorMap(u64 offset, u64 size);
  bool readRaw(u64 offset, u64 size);
  bool readRunLength(u64 offset, u64 size);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;
  void writeRow(const u8* stored, unsigned left, unsigned right, u8* out) const;

  CInterfacePtr<IDataStream> m_stream;
  tTGAHeader m_header;
  tPixelKind m_kind = tPixelKind::kBgr24;
  unsigned m_bytesPerPixel = 0;
  // The colour of each 8-bit value of a colour-mapped image, 3 bytes each.
  u8 m_palette[256 * 3] = {};
  std::unique_ptr<u8[]> m_image;  // the stored rows, as the file orders them
};

#endif  // TARGA_IMPORT_TGA_READER_H
