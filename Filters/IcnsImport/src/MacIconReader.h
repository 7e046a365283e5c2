// CMacIconReader: the icon elements of a Macintosh icon family file
// ("icns") as pages of one picture. The file is "icns", its total length
// (u32, big-endian), then elements of a four-character type, a length u32
// that counts the 8-byte head, and the data.
//
// Pages are the icon elements the reader knows, best first (MacIconTypes.h;
// elements of one type keep file order); masks ("8mk" elements) are kept
// apart and give the alpha of the icons of their size. Its IPixmap is the
// current page, decoded when chosen: 1-bit icons as 8-bit grey (a set bit
// 255), 4- and 8-bit icons through the standard palettes, 24-bit icons
// stored raw or run-length coded, each with an alpha byte when it has a
// mask. An "ic08" element holds a whole PNG, JPEG or JPEG 2000 image,
// which the filter of its kind decodes through the host's filter manager;
// the page then forwards to that filter's pixmap.
//
// The reader keeps the asset's data stream, not the asset. A reader is
// used by one thread at a time. Embedded images nest at most
// four deep on a thread, and an embedded icon family is never handed to
// the filter manager's general preview, which would read it with this
// reader again.

#ifndef ICNS_IMPORT_MAC_ICON_READER_H
#define ICNS_IMPORT_MAC_ICON_READER_H

#include <vector>

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MacIconTypes.h"

class CMacIconReader final : public CRasterPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A reader that has read nothing, with one reference; null (error 1000)
  // when memory runs out.
  static CMacIconReader* newReader();

  // Whether the stream holds more than 3 bytes and starts with "icns".
  static bool isMacIconStream(IDataStream* stream);
  static bool isMacIconAsset(IAssetAccess* asset);

  // Reads the element list of the asset's file; `host` (the filter's) must
  // not be null: its managers decode embedded images. False when the file
  // is not an icon family or an element head is damaged.
  bool initialize(IAssetAccess* asset, IUnknown* host);

  // IMultiPage. setPage fails (error 8000) past the last page, and for a
  // page whose data are short or cannot be decoded.
  tResultCode getPageCount(unsigned* count);
  tResultCode setPage(unsigned page);
  // The size of the best page whose size is known (not "ic08").
  tResultCode getMaxSizes(unsigned* width, unsigned* height);

  // Those of an embedded image's pixmap on its page.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;

  ORVAN_BEGIN_INTERFACE_PART(IMultiPage, IMultiPage)
  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;
  ORVAN_END_INTERFACE_PART(IMultiPage)

 private:
  struct tIconEntry {
    u32 type = 0;
    u64 offset = 0;
    u32 size = 0;
  };

  CMacIconReader() = default;

  bool parseIconList();
  bool decodeElement(const tIconEntry& entry);
  bool readMask(const tIconEntry& entry, const tIconInfo& info);
  bool createPixmapFromEntry(const tIconEntry& entry);
  // Keeps the pixmap handed over with one reference as the page's.
  void takeEmbedded(IPixmap* pixmap);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  CInterfacePtr<IUnknown> m_host;
  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  std::vector<tIconEntry> m_pages;
  std::vector<tIconEntry> m_masks;
  bool m_initialized = false;
  // The decoded page, or none.
  int m_current = -1;
  tIconInfo m_info;
  unsigned m_outputBits = 24;
  std::vector<u8> m_image;
  // Mask bytes of the current page (1 bit or 8 bits a pixel); a mask the
  // file cuts short gives alpha to the rows it holds.
  std::vector<u8> m_mask;
  unsigned m_maskBits = 0;
  CInterfacePtr<IPixmap> m_embedded;
};

#endif  // ICNS_IMPORT_MAC_ICON_READER_H
