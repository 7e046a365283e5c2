// CPNGPixmap: a picture (IPixmap.h) decoded once from PNG data, from memory,
// a memory handle, a data stream or an asset.
//
// The data are decoded to 8 bits per sample: 16-bit samples scaled down,
// sub-byte gray expanded, palettes expanded to RGB, transparency turned into
// alpha, gray inverted into gray indices. The result has 8 bits (gray), 16
// (gray and alpha), 24 (RGB, palette) or 32 (RGBA, palette or RGB with
// transparency). Colour images that carry colour information ("iCCP",
// "sRGB", "cHRM" with "gAMA", or "gAMA" alone, in that order of preference)
// are converted to sRGB. Pixels whose alpha is 0 take the "bKGD" colour, or
// white, in their colour bytes.
//
// Pixels are kept in memory when a handle for the whole image can be had
// and, for a large image, the count of large pictures held whole
// (upmPictureMemory.h) leaves it room; otherwise the image is decoded in
// bands into a temporary file (made through the components factory's file
// reference), which disappears when the pixmap goes. Either way the pixels
// are the same.
//
// Decoding runs on the creating thread; a stop request on that thread
// (CCthThread::shouldStop) ends it with error 1. Damaged data record error
// 2020 with the PNG library's message. Data that end inside the CRC of the
// final "IEND" chunk are complete: the missing bytes are that chunk's CRC.
//
// Compiled into libOrvanLib (Import/src). After creation a pixmap does not
// change, except for its quality hint; reading it from several threads at
// once is not synchronised (the temporary file's position is shared).

#ifndef CPNG_PIXMAP_H
#define CPNG_PIXMAP_H

#include <cstddef>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"
#include "IPixmap.h"

class IAssetAccess;

class CPNGPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Supplies the next bytes of PNG data: copies up to `count` bytes into
  // `out` and returns how many, fewer only at the end of the data, or -1
  // when the data cannot be read.
  typedef long long (*tReadProc)(void* context, void* out, size_t count);

  // Each form hands out a new pixmap with one reference in *out and returns
  // 1, or returns 0 with *out null: after error 1000 when no object can be
  // made, error 1 or 2020 when decoding fails (see above). A null data
  // pointer, handle, stream or asset returns 0 without an error.
  static int createPixmap(tReadProc read, void* context, IPixmap** out);
  static int createPixmap(const void* data, unsigned size, IPixmap** out);
  // The handle is locked while it is read.
  static int createPixmap(unsigned char** handle, IPixmap** out);
  // From position 0, through the buffered data loader (CBaseDL.h) with a
  // 32768-byte buffer; a stream that fails to read gives error 2020.
  static int createPixmap(IDataStream* stream, IPixmap** out);
  static int createPixmap(IAssetAccess* access, IPixmap** out);

  int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // Error 1003 for a rectangle outside the picture or a buffer too small
  // for it (nothing is written); a failing temporary file records its own.
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize, void* buffer);

  void OnFinalRelease() override;

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 private:
  CPNGPixmap();
  ~CPNGPixmap() override;

  // Decodes the data; on failure the pixmap stays uninitialised and holds
  // nothing.
  int initPixmap(tReadProc read, void* context);
  // Makes the temporary file of `size` bytes, positioned at 0, as m_file.
  int createTemporaryFile(unsigned long long size);
  void releasePixels();
  // Gives back what the count of large pictures holds for this one.
  void giveBackCounted();

  u32 m_bitsPerPixel = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_rowBytes = 0;
  int m_quality = 1;
  bool m_initialized = false;
  unsigned char** m_pixels = nullptr;  // null when the rows live in m_file
  // The bytes the count of large pictures holds for the whole image.
  u64 m_countedBytes = 0;
  CInterfacePtr<IDataStream> m_file;
};

#endif  // CPNG_PIXMAP_H
