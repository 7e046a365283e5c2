// CMacIPLabReader: the frames of a Macintosh IPLab image as pages of one
// picture. The header (big-endian) holds a data type at 5 (0 to 8, the
// row of g_macFormatToBitsPerPixel), the width and height (u32) at 6 and
// 10 and the number of frames (u16) at 20, then a colour table of 2048
// bytes from 72; frame f starts at 2120 + f x frame size, its rows top
// first, width x stored bytes per pixel each.
//
// Pixels are produced for data types 0 (8-bit, complemented to the
// system's grey), 5 (32-bit, bytes 1 to 3 as red, green, blue), 6 (16-bit,
// bits 4 to 11 complemented) and 8 (three 16-bit samples, their high
// bytes); the other types give their size and frames but no pixels. Frame
// positions are computed in 64 bits, and a frame that does not lie inside
// the file can be neither chosen nor read. Files of the other variant,
// marked "iiii" or "mmmm", are recognised but not decoded.
//
// Rows are read from the stream on demand. A reader is used by one thread
// at a time.

#ifndef IPL_IMPORT_IPLAB_READER_H
#define IPL_IMPORT_IPLAB_READER_H

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"

// Stored and output bits per pixel by data type.
struct tIPLabDepth {
  unsigned stored, output;
};
extern const tIPLabDepth g_macFormatToBitsPerPixel[9];

class CMacIPLabReader final : public CRasterPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A reader that has read nothing, with one reference; null (error 1000)
  // when memory runs out.
  static CMacIPLabReader* newReader();

  // The quick test, with the thread's errors silenced: whether the asset is
  // an IPLab image, and whether of the Macintosh variant.
  static bool isIPLabAsset(IAssetAccess* asset, bool* macintosh);

  // Reads the header of a Macintosh-variant file; false for another file,
  // or one shorter than its header.
  bool initialize(IAssetAccess* asset);

  // IMultiPage: the frames. setPage fails (error 8000) for a data type
  // without pixels, a frame past the last and one the file does not hold.
  tResultCode getPageCount(unsigned* count);
  tResultCode setPage(unsigned page);
  tResultCode getMaxSizes(unsigned* width, unsigned* height);

  ORVAN_BEGIN_INTERFACE_PART(IMultiPage, IMultiPage)
  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;
  ORVAN_END_INTERFACE_PART(IMultiPage)

 private:
  CMacIPLabReader() = default;

  bool hasPixels() const;
  // Whether frame `frame` lies inside the file.
  bool holdsFrame(u64 frame) const;
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  bool m_initialized = false;
  u8 m_dataType = 0;
  u32 m_width = 0, m_height = 0;
  u16 m_frames = 0;
  u32 m_currentFrame = 0;
  u64 m_frameSize = 0;
  // The colour table in host order; kept, not used for pixels.
  u16 m_colorTable[256][4] = {};
};

#endif  // IPL_IMPORT_IPLAB_READER_H
