// CIconCursorPixmap: the images of an icon or cursor file that holds more
// than one, as one picture of pages. IPixmap delivers the current image
// (a CBMPPixmap made when the image is chosen), IMultiPage chooses it and
// gives the largest width and height of the directory entries. Image 0 is
// current after a successful set-up; asking for an image past the count
// raises error 8000 and keeps the current one.
//
// Used by one thread at a time: every image moves the stream's position.

#ifndef BMP_IMPORT_ICON_CURSOR_PIXMAP_H
#define BMP_IMPORT_ICON_CURSOR_PIXMAP_H

#include "BMPUtils.h"
#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

// Reads the 6-byte header of an icon or cursor file at offset 0.
bool readIconCursorHeader(IDataStream* stream, tIconCursorHeader* header);
// Describes image `index` of an icon (`isIcon`) or cursor file by its
// directory entry, read at 6 + 16 x index; the entry's width and height
// bytes in `width` and `height` when they are not null.
bool describeIconCursorImage(IDataStream* stream, bool isIcon, unsigned index, tBitmapInfo* info,
                             unsigned* width = nullptr, unsigned* height = nullptr);

class CIconCursorPixmap final : public CRasterPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Creates the pixmap of the icon (`isIcon` non-zero) or cursor file of
  // `access`, with image 0 current, handed out with one reference; error
  // 1000 and kcomFailure when memory runs out, kcomFailure when the file's
  // directory or first image cannot be read.
  static tResultCode createPixmap(IAssetAccess* access, int isIcon, IPixmap** out);

  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;

  tResultCode getPageCount(unsigned* count);
  tResultCode setPage(unsigned index);
  tResultCode getMaxSizes(unsigned* width, unsigned* height);

  ORVAN_BEGIN_INTERFACE_PART(IMultiPage, IMultiPage)
  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;
  ORVAN_END_INTERFACE_PART(IMultiPage)

 private:
  CIconCursorPixmap() = default;
  tResultCode initialize(IAssetAccess* access, int isIcon);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  CInterfacePtr<IAssetAccess> m_access;
  CInterfacePtr<IDataStream> m_stream;
  CInterfacePtr<IPixmap> m_image;
  unsigned m_imageCount = 0;
  unsigned m_currentImage = 0;
  bool m_isIcon = true;
  unsigned m_maxWidth = 0, m_maxHeight = 0;
};

#endif  // BMP_IMPORT_ICON_CURSOR_PIXMAP_H
