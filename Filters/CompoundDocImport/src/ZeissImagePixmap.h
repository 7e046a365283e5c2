// CZeissVisionImagePixmap: the image of a Zeiss microscope file as a
// pixmap with pages. The items of the root's "Image" storage are grouped by
// page key, and within a page by channel key; a page of several 8-bit
// channels is shown as one colour picture, each channel blended in its own
// colour into a temporary file. The pixmap keeps its stream's position
// moving on every read; one thread uses it at a time.

#ifndef ZEISS_IMAGE_PIXMAP_H
#define ZEISS_IMAGE_PIXMAP_H

#include <map>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPixmap.h"
#include "ZeissImageItems.h"

class IFilterMgr;
class IStructStorage;

// The channels of one page: channel key -> item number.
class CChannelInfo {
 public:
  // A later item of the same channel replaces the earlier.
  void addImage(u32 channel, u32 item) { m_items[channel] = item; }
  bool getImageID(u32 channel, u32* item) const;
  u32 size() const { return u32(m_items.size()); }
  // Pages are never compared by their channels.
  bool operator==(const CChannelInfo&) const { return false; }

 private:
  std::map<u32, u32> m_items;
};

// One colour byte blended over `old` at intensity t (0 to 255).
u8 precalculateAlpha(u8 colour, u8 old, u8 t);

class CZeissVisionImagePixmap final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new pixmap of the image of `root`, as IPixmap with one reference.
  // False when the root has no "Image" storage, its first item cannot be
  // read, or page 0 cannot be shown (error 51012 recorded; 1000 when no
  // object can be made). `filters` may be null: JPEG items decode through
  // the base library's JPEG reader, not the host's JPEG filter.
  static bool newObject(IFilterMgr* filters, IStructStorage* root, IPixmap** pixmap);

  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // Rows packed at the delivered width (see CZeissPlane); a rectangle
  // outside the image or a buffer smaller than its rows fails unwritten.
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer);
  tResultCode getQuality(int* quality);
  tResultCode setQuality(int quality);
  tResultCode getPageCount(unsigned* count);
  // Shows the page of key `index`: its channel 0, or all its channels
  // composed; when composing fails, channel 0 alone. Fails for an index
  // not below the page count and a page whose channel 0 cannot be opened
  // (error 51012 recorded).
  tResultCode setPage(unsigned index);
  // Not offered: kcomFailure.
  tResultCode getMaxSizes(unsigned* width, unsigned* height);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

  ORVAN_BEGIN_INTERFACE_PART(IMultiPage, IMultiPage)
  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;
  ORVAN_END_INTERFACE_PART(IMultiPage)

  CZeissVisionImagePixmap() = default;

 private:
  ~CZeissVisionImagePixmap() override = default;

  bool initialize(IStructStorage* root);
  // Blends every channel of `page` over channel 0 into a new stream.
  bool compose(const CChannelInfo& page, const CZeissPlane& base, IDataStream** composed);
  // Blends the rows of `plane` in `colour` into `stream` (index 0 starts
  // from black).
  bool addColorChannel(u32 index, CZeissPlane& plane, u32 colour, IDataStream* stream);

  CInterfacePtr<IStructStorage> m_image;
  std::map<int, CChannelInfo> m_pages;
  unsigned m_currentPage = 0;
  int m_quality = 1;
  CZeissPlane m_plane;
};

#endif  // ZEISS_IMAGE_PIXMAP_H
