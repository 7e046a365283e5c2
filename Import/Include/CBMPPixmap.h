// CBMPPixmap: the pixels of a bitmap described by BMPUtils.h, as IPixmap.
// Uncompressed rows are read from the stream for each request, one stride
// at a time; RLE8 and RLE4 images are expanded once, at initialisation.
//
// Output: 24 bits (red, green, blue) for indexed, 16- and 32-bit bitmaps;
// 32 bits for icon and cursor images that are indexed, 16- or 32-bit: an
// indexed pixel's alpha is 255 - its colour entry's reserved byte (0 in
// practice, so opaque), the AND mask makes masked pixels white with alpha
// 0, and a stored alpha channel (a 32-bit image's fourth byte, a 16-bit
// image's alpha bits) is the pixel's alpha as stored, 255 opaque as in every
// pixmap of the system; 1- and 8-bit bitmaps without a colour table and
// 24-bit ones come out as stored. Compiled in with BMPUtils.

#ifndef C_BMP_PIXMAP_H
#define C_BMP_PIXMAP_H

#include <memory>
#include <vector>

#include "BMPUtils.h"
#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IDataStream.h"

class IAssetAccess;

class CBMPPixmap final : public CRasterPixmap {
 public:
  // Creates and initialises the pixmap of the bitmap `info` describes in
  // `stream`, handed out with one reference; kcomNotImplemented for a
  // compression above 3, kcomFailure when it cannot be initialised, error
  // 1000 and kcomFailure when memory runs out.
  static tResultCode createPixmap(IDataStream* stream, const tBitmapInfo* info, IPixmap** out);
  // The same over the asset's data stream; a failure of the asset is
  // returned as it is.
  static tResultCode createPixmap(IAssetAccess* access, const tBitmapInfo* info, IPixmap** out);

  CBMPPixmap(const CBMPPixmap&) = delete;
  CBMPPixmap& operator=(const CBMPPixmap&) = delete;

 private:
  struct tChannel {
    u32 mask = 0, bits = 0, shift = 0;
    u8 value(u32 pixel) const;
  };

  CBMPPixmap() = default;
  tResultCode initialize(IDataStream* stream, const tBitmapInfo& info);
  bool readMasks(const tBitmapInfo& info);
  bool expandRLE(const tBitmapInfo& info);
  bool readAndMask(const tBitmapInfo& info);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;
  // Row y of the image as stored; null when it cannot be read.
  const u8* storedRow(unsigned y, u8* rowBuffer);
  bool isIconImage() const { return m_kind == kBitmapKindIcon || m_kind == kBitmapKindCursor; }
  bool isIndexed() const { return !m_colorTable.empty() && m_storedBits <= 23; }
  unsigned pixelIndex(const u8* row, unsigned x) const;
  bool isMasked(unsigned x, unsigned y) const;
  void writeIndexedRow(const u8* row, unsigned y, unsigned left, unsigned right, u8* out) const;
  bool writeDirectRow(const u8* row, unsigned left, unsigned right, u8* out) const;
  void writeBitFieldPixel(u32 value, u8*& out) const;

  CInterfacePtr<IDataStream> m_stream;
  unsigned m_outputBits = 0;
  unsigned m_width = 0, m_height = 0;
  u64 m_dataOffset = 0;
  u32 m_compression = 0;
  std::vector<u8> m_colorTable;
  u32 m_kind = 0;
  u32 m_storedBits = 0;
  u32 m_stride = 0;
  std::unique_ptr<u8[]> m_expanded;  // RLE images only, stored rows
  std::unique_ptr<u8[]> m_andMask;   // icon and cursor images only
  tChannel m_red, m_green, m_blue, m_alpha;
  bool m_bottomUp = true;
};

#endif  // C_BMP_PIXMAP_H
