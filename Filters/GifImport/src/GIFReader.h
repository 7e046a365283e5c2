// CGIFReader: the images of a GIF file as one picture of pages. A scan
// checks the file's blocks up to its trailer and records where each image
// is; a page is decoded when it is first asked for and only the current
// one is kept. The reader's IPixmap is the current page (page 0 until one
// is chosen) and IMultiPage chooses among the images. Before a successful
// scan its pixels and page count are refused (error 8000 for the pixels).
//
// All multi-byte values of the format are little-endian. A reader is used
// by one thread at a time: it moves its stream's position.

#ifndef GIF_IMPORT_GIF_READER_H
#define GIF_IMPORT_GIF_READER_H

#include <vector>

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "GIFPixmap.h"
#include "GifCodec.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

// Whether the first six bytes of a file are "GIF87a" or "GIF89a".
bool gifHasSignature(const u8* header);

class CGIFReader final : public CRasterPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A reader that has scanned nothing, with one reference; null when memory
  // runs out.
  static CGIFReader* newReader();

  // Scans the asset's file; true when it is a GIF87a or GIF89a file with
  // at least one image and a trailer. Pages are 32 bits with alpha when
  // `withAlpha`, else 24.
  bool initialize(IAssetAccess* asset, bool withAlpha);

  // The logical screen's size and a resolution of 72 both ways.
  bool getImageSizes(u32* width, u32* height, double* horizontalResolution, double* verticalResolution) const;
  // 2, colour.
  bool getColorMode(int* mode) const;
  bool getImageCount(u32* count) const;
  // Image `index` (from 0) as a page, with a reference for the caller.
  bool getPixmap(u32 index, IPixmap** pixmap);

  tResultCode getPageCount(unsigned* count);
  tResultCode setPage(unsigned index);
  tResultCode getMaxSizes(unsigned* width, unsigned* height);

  ORVAN_BEGIN_INTERFACE_PART(IMultiPage, IMultiPage)
  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;
  ORVAN_END_INTERFACE_PART(IMultiPage)

 private:
  // Where an image's descriptor is, and what the graphic control extension
  // before it said.
  struct tGifImageEntry {
    u64 position = 0;
    int transparentIndex = -1;
    u8 disposalMethod = 2;
  };

  CGIFReader() = default;

  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  bool scan();
  bool scanImage(const tGifImageEntry& pending);
  bool scanExtension(tGifImageEntry* pending);
  bool readColorTable(u32 entries, std::vector<tColorTableEntry>* table);
  bool readByte(u8* byte);
  bool skipSubBlocks();
  bool decodeImageData(u32 pixels, std::unique_ptr<u8[]>* indices);
  // The current page, made page 0 first when none is chosen.
  IPixmap* currentPage();
  void resetMembers();

  CInterfacePtr<IAssetAccess> m_asset;
  CInterfacePtr<IDataStream> m_stream;
  u8 m_header[13] = {};
  std::vector<tColorTableEntry> m_globalTable;
  std::vector<tGifImageEntry> m_images;
  bool m_initialized = false;
  u32 m_currentPage = 0;
  CInterfacePtr<IPixmap> m_page;
  bool m_withAlpha = false;
};

#endif  // GIF_IMPORT_GIF_READER_H
