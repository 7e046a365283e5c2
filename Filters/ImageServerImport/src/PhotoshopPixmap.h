// CPhotoshopPixmap: an uncompressed Photoshop document (the format Adobe
// publishes) served as an IPixmap, reading rows from its stream on demand.
// The OPI-server filter has the server's layout tool write thumbnails and
// previews in this form; only what that tool writes is read: bitmap (1
// bit), grayscale (8 bits), indexed and RGB (24 bits) images of raw,
// planar channel data.
//
// File layout (all big-endian):
//
//   "8BPS", version 1, 6 reserved bytes, channels, rows (32 bits),
//   columns (32 bits), depth (1 for a bitmap, else 8), colour mode (0 to 3)
//   colour-mode data: a 32-bit length c and c bytes (the colour table of
//     an indexed image: 256 reds, 256 greens, 256 blues)
//   image resources: a 32-bit length r and r bytes
//   layer and mask data: a 32-bit length l and l bytes
//   compression (16 bits, 0 raw), then at c + r + l + 40 the rows of the
//   first channel, then of the second, and so on.
//
// The stream is kept open while the pixmap lives; one thread uses it at a
// time, as reads move the stream's position.

#ifndef PHOTOSHOP_PIXMAP_H
#define PHOTOSHOP_PIXMAP_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "PhotoshopResources.h"

class CPhotoshopPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The error of a pixmap asked before a successful initialize.
  static constexpr int kErrorPixmapNotReady = 8000;

  // Not ready; counts one live object of the deliverable.
  CPhotoshopPixmap();
  CPhotoshopPixmap(const CPhotoshopPixmap&) = delete;
  CPhotoshopPixmap& operator=(const CPhotoshopPixmap&) = delete;

  // Reads the header and the section lengths of the document in `stream`
  // and keeps the stream. 0, or 0x80000008 leaving the pixmap not ready:
  // fewer than 27 bytes, another signature or version, a mode other than 0
  // to 3, a depth other than 1 for a bitmap and 8 for the other modes, a
  // section past the end of the data,
  // compressed data, or an indexed image without its 768-byte colour
  // table.
  tResultCode initialize(IDataStream* stream);
  // 1, 8 or 24 bits per pixel, the width and the height; error 8000 and
  // 0x80000008 before a successful initialize.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // The pixels of columns left to right - 1 and rows top to bottom - 1,
  // written as packed rows of ((right - left) x bits per pixel + 7) / 8
  // bytes one after the other; `rowBytes` is not used. Grey values come
  // inverted (0 white), as IPixmap has them. 0x80000008 for a read that
  // fails, and, with error 8000, before initialize or for a rectangle
  // that does not lie within the image.
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned rowBytes,
                              void* pixels);
  // A number kept for consumers (1 at first); no effect on the pixels.
  tResultCode getQuality(int* quality);
  tResultCode setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 private:
  ~CPhotoshopPixmap() override;

  int readHeader(IDataStream* stream);
  // Converts one file row of plane `plane` into the output row `out`.
  void convertRow(const u8* row, unsigned plane, unsigned left, unsigned right, u8* out) const;

  u32 m_bitsPerPixel = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  int m_quality = 1;
  int m_ready = 0;
  CInterfacePtr<IDataStream> m_stream;
  u64 m_dataPosition = 0;
  std::vector<u8> m_colorTable;
  tPhotoshopHeader m_header = {};
  u16 m_planes = 0;
};

#endif  // PHOTOSHOP_PIXMAP_H
