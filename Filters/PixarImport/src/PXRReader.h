// CPXRReader: a Pixar picture file as a pixmap. The file begins with the
// bytes 0x80 0xE8 0x00 0x00; at 416 it holds the height and the width
// (u16, little-endian), at 424 the storage code (8: 8-bit grey, any other
// value 24-bit RGB) and a further u16; the rows follow uncompressed from
// offset 1024, top first. Grey bytes are stored as brightness and
// delivered inverted, as the system's grey pixmaps hold them.
//
// The picture is never held in memory: each rectangle is read from the
// asset's data stream, which the reader keeps open as long as it lives. A
// reader is used by one thread at a time.

#ifndef PIXAR_IMPORT_PXR_READER_H
#define PIXAR_IMPORT_PXR_READER_H

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

class CPXRReader final : public CRasterPixmap {
 public:
  // A reader that has read nothing, with one reference; null (error 1000)
  // when memory runs out.
  static CPXRReader* newReader();

  static bool isPXRStream(IDataStream* stream);
  static bool isPXRAsset(IAssetAccess* asset);

  // Reads the header; false when the file is not a Pixar picture or ends
  // before the header's last field (offset 428).
  bool initialize(IAssetAccess* asset);

  // As the base class's; each output may be null.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;

 private:
  CPXRReader() = default;

  // Fails (0x80000008) at the first row the file does not hold; the rows
  // before it stay delivered.
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  unsigned m_bitsPerPixel = 24;
  u32 m_width = 0;
};

#endif  // PIXAR_IMPORT_PXR_READER_H
