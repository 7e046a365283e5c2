// CPagePicturePixmap: the base of the pixmaps that show a document's pages
// one picture at a time (CInDesignPixmap.h, CXPVPagePixmap.h). Only the
// current page's picture is decoded and held; the pixel operations forward
// to it. A derived class says whether it has pages to turn (then it
// answers IMultiPage too) and how a page's picture is made.
//
// Pixel calls without a picture record an error (8000 unless the derived
// class names its own). One thread at a time.

#ifndef C_PAGE_PICTURE_PIXMAP_H
#define C_PAGE_PICTURE_PIXMAP_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPixmap.h"

class CPagePicturePixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPagePicturePixmap(const CPagePicturePixmap&) = delete;
  CPagePicturePixmap& operator=(const CPagePicturePixmap&) = delete;

  void OnFinalRelease() override;
  // IMultiPage is answered only when there are pages to turn: 0x80000004
  // otherwise.
  tResultCode query(const _GUID& iid, void** out);

  // ---- IPixmap: forwarded to the current picture.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer);
  tResultCode getQuality(int* quality);
  tResultCode setQuality(int quality);

  // ---- IMultiPage
  virtual tResultCode getPageCount(unsigned* count) = 0;
  // Nothing to do for the current page while it has a picture. Otherwise
  // the page's picture replaces the current one (pictureOfPage); when it
  // cannot be made, the current page stays what it was.
  tResultCode setPage(unsigned index);
  virtual tResultCode getMaxSizes(unsigned* width, unsigned* height) = 0;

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

 protected:
  explicit CPagePicturePixmap(int noPictureError = 8000) : m_noPictureError(noPictureError) {}
  ~CPagePicturePixmap() override = default;

  // Whether the pixmap has pages to turn.
  virtual bool hasPages() const = 0;
  // A new picture of page `index` into `out`: 1, or 0.
  virtual int pictureOfPage(unsigned index, IPixmap** out) = 0;

  // The current picture, held with one reference.
  CInterfacePtr<IPixmap> m_picture;

 private:
  static constexpr unsigned kNoPage = 0xFFFFFFFF;

  // The current picture, or the no-picture error.
  IPixmap* picture();

  const int m_noPictureError;
  unsigned m_currentPage = kNoPage;
};

#endif  // C_PAGE_PICTURE_PIXMAP_H
