// CDDSReader: the first image of a DirectDraw Surface file (.dds: the top
// mipmap level of the first surface) as IPixmap. It parses the header,
// maps the Direct3D 10 extension header onto the older pixel format, and
// delivers the pixels: block-compressed images (DXT1 to DXT5) are decoded
// whole, once, into a 32-bit image; the other formats are converted row by
// row from the stream as they are asked for.
//
// Output bits by format:
//   DXT1-DXT5, code 36 (16-bit RGBA), 113 and 116 (RGBA floats)   32, RGBA
//   other codes (floats of one or two channels, 117, YUY2, UYVY,
//   RGBG, GRGB)                                                     24, RGB
//   alpha only (flags exactly 0x2)                                  16: 255, A
//   luminance                                                       8: 255 - L
//                                                                   16: 255 - L, A
//   masks (RGB or YUV)                                              24, or 32 with alpha
// Floats give 255 f clamped to 0-255 and truncated (NaN gives 0). The
// uncompressed formats of fewer than 8 bits a pixel, of a bit count that
// is not a multiple of 8 or above 32, and unknown codes have no pixmap.
//
// Failures raise error 8000 of the plug-in (1000 when memory runs out).
// One thread uses a reader at a time.

#ifndef DDS_IMPORT_DDS_READER_H
#define DDS_IMPORT_DDS_READER_H

#include <memory>

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

// The pixel format of the header (offsets 72 to 103), possibly rewritten
// from the extension header.
struct tDDSPixelFormat {
  u32 flags = 0;
  u32 fourCC = 0;
  u32 bitCount = 0;
  u32 masks[4] = {};  // red (luminance, Y), green (U), blue (V), alpha
};

// Whether `stream` is longer than 4 bytes and begins with "DDS ".
bool isDDSImage(IDataStream* stream);

class CDDSReader final : public CRasterPixmap {
 public:
  // A new reader with one reference; null, with error 1000, when memory
  // runs out.
  static CDDSReader* newReader();

  CDDSReader(const CDDSReader&) = delete;
  CDDSReader& operator=(const CDDSReader&) = delete;

  // Takes the asset's data stream: longer than 128 bytes, "DDS ", a header
  // of size 124 with a pixel format of size 32, sizes not 0, and the
  // extension header when the format names one; 1 when so, else 0.
  int initialize(IAssetAccess* access);
  // 1 (grey) for output of 16 bits or fewer, else 2.
  int colorMode() const;
  const tDDSPixelFormat& pixelFormat() const { return m_format; }
  // The reader as IPixmap with a reference added, once its format is known
  // to be supported (and a block-compressed image decoded: its blocks must
  // all lie in the stream); kcomNoInterface and null otherwise.
  tResultCode getPixmap(IPixmap** out);
  // Whether the format has a pixmap but the stream ends before the image
  // data does (before its last block, or its last row).
  bool endsBeforeItsPixels();

 private:
  enum class tLayout { kNone, kBlocks, kMasks, kWide16, kHalf, kFloat, kSignedPairs, kPairedYuv, kPairedRgb };

  CDDSReader() = default;
  bool mapExtension(u32 format);
  unsigned chooseOutputBits() const;
  // The layout and stored row of the format; kNone when unsupported.
  tLayout layout() const;
  bool prepare();
  // The bytes of a block of a block-compressed image, and whether the
  // stream holds all its blocks.
  u64 blockSize() const;
  bool holdsAllBlocks() const;
  // The whole stored rows the stream holds. REQUIRES: a stored row size.
  u64 rowsInStream() const;
  bool decodeBlocks(unsigned kind);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;
  void convertRow(const u8* stored, unsigned left, unsigned right, u8* out) const;

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  u32 m_width = 0, m_height = 0;
  tDDSPixelFormat m_format;
  u64 m_dataOffset = 0;
  unsigned m_outputBits = 0;
  bool m_supported = false;
  tLayout m_layout = tLayout::kNone;
  unsigned m_channels = 0;  // of the float and 16-bit layouts
  u64 m_storedRowBytes = 0;
  // The decoded 32-bit image of a block-compressed file, else one stored row.
  std::unique_ptr<u8[]> m_pixels;
};

#endif  // DDS_IMPORT_DDS_READER_H
