// CPCXReader: PCX images (.pcx), screen captures of the same layout (.scr)
// and DCX files (.dcx: PCX images behind a directory of offsets) as
// IPixmap and IMultiPage, each image a page. A page is loaded when it is
// first used: its header is read and checked, and a run-length page is
// decoded whole into memory; an uncompressed page's rows are read from the
// stream each time they are asked for.
//
// Layouts (bits per pixel per plane x planes) and their output:
//   1 x 1          1 bit, inverted (the system's 1 is black), unless
//                  the header palette colours 0 brighter than 1
//   1 x 3, 1 x 4   24-bit RGB of the 16-colour header palette; planes give
//   2 x 1, 4 x 1   the index's bits, low plane first; a 16-colour palette
//                  whose entries are all alike is the system map
//   8 x 1          24-bit RGB of the 256-colour palette that follows the
//                  data after the byte 12, else grey
//   8 x 3          24-bit RGB, a plane each
// A page of another layout or encoding, of x max below x min, of lines
// shorter than a plane row needs, of a size that does not fit 32 bits, or
// whose run-length data ends early fails to load: getInfo and
// getPixelsInRect then answer kcomFailure with error 8000 of the plug-in.
//
// One thread uses a reader at a time.

#ifndef PCX_IMPORT_PCX_READER_H
#define PCX_IMPORT_PCX_READER_H

#include <memory>
#include <vector>

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"

// The fields of a page's 128-byte header that are used.
struct tPCXHeader {
  u8 manufacturer = 0, encoding = 0, bitsPerPlane = 0, planes = 0;
  u16 xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  u16 horizontalResolution = 0, verticalResolution = 0;
  u8 palette[48] = {};
  u16 bytesPerLine = 0;
};

// The DCX directory's mark, the little-endian u32 at offset 0.
constexpr u32 kDCXMagic = 0x3ADE68B1;

// The size in pixels a header gives; false when x max or y max lies below
// x min or y min.
bool sizeOfPCX(const tPCXHeader& header, unsigned* width, unsigned* height);

// Whether `stream` holds at least 5 bytes of the format `formatIndex`: 0
// PCX (manufacturer 10, encoding 0 or 1), 1 screen capture (manufacturer
// 205), 2 DCX (the directory's mark).
bool isPCXOfFormat(IDataStream* stream, unsigned formatIndex);

class CPCXReader final : public CRasterPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The largest number of pages a DCX directory holds.
  static constexpr unsigned kLargestPageCount = 1023;

  // A new reader with one reference; null, with error 1000, when memory
  // runs out.
  static CPCXReader* newReader();

  CPCXReader(const CPCXReader&) = delete;
  CPCXReader& operator=(const CPCXReader&) = delete;

  // Takes the asset's data stream (of 129 bytes to 4 GB), its pages (one
  // at offset 0, or a DCX directory of at most kLargestPageCount offsets
  // ended by a 0 inside the stream) and the first page's header; 1 when
  // they can be read and the header's manufacturer is 10 or 205, else 0.
  int initialize(IAssetAccess* access);
  // From the header read last: the size in pixels, and the resolutions
  // (below 1 taken as 72); false when the header gives no size.
  // REQUIRES: a successful initialize.
  bool getImageSizes(unsigned* width, unsigned* height, double* xResolution, double* yResolution) const;
  // 0 (black and white) for 1 bit a pixel, else 2.
  int colorMode() const;

  // Loads the current page first.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;

  tResultCode getPageCount(unsigned* count);
  // Loads page `index` and makes it current; past the last page the
  // loaded page is unloaded and kcomFailure answered.
  tResultCode setPage(unsigned index);
  // The largest width and height over the pages' headers, read once.
  tResultCode getMaxSizes(unsigned* width, unsigned* height);

  ORVAN_BEGIN_INTERFACE_PART(IMultiPage, IMultiPage)
  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;
  ORVAN_END_INTERFACE_PART(IMultiPage)

 private:
  CPCXReader() = default;
  bool readHeader(unsigned page, tPCXHeader* header) const;
  bool readDirectory();
  // Makes `page` the loaded one unless it is; whether it is loaded.
  bool loadImage(unsigned page);
  void unloadImage();
  bool decodeRunLength(u64 start, u64 available);
  void readPalette(u64 at);
  u64 rowBytes() const { return u64(m_header.bytesPerLine) * m_header.planes; }
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;
  void writeRow(const u8* row, unsigned left, unsigned right, u8* out) const;

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  std::vector<u32> m_pages;  // the offset of each page's header
  unsigned m_currentPage = 0;
  bool m_initialized = false;
  bool m_loaded = false;
  unsigned m_loadedPage = 0;
  tPCXHeader m_header;            // of the page read last
  std::unique_ptr<u8[]> m_image;  // a run-length page's rows
  u8 m_palette256[768] = {};
  bool m_hasPalette256 = false;
  bool m_bitIsBlack = false;  // of a 1-bit page: whether its 1 is black
  unsigned m_maxWidth = 0, m_maxHeight = 0;
};

#endif  // PCX_IMPORT_PCX_READER_H
