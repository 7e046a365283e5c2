// CXPVPagePixmap: the pages of an XPV preview file (XPVReader.h) as one
// pixmap, page 0 at first; with the multi-page flag it answers IMultiPage
// too, by which another page becomes the current one. Only the current
// page's picture is decoded and held; the pixel operations forward to it.
//
// Operations answer 0 or 0x80000008 (getMaxSizes 0x80000008 always);
// pixel calls without a picture, and pages that do not exist, record
// error 8000. One thread at a time. Compiled into the ImageServer
// processor and the OPI-server filter.

#ifndef C_XPV_PAGE_PIXMAP_H
#define C_XPV_PAGE_PIXMAP_H

#include <memory>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPixmap.h"

class CXPVReader;

class CXPVPagePixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CXPVPagePixmap(std::shared_ptr<CXPVReader> reader, int multiPage);
  ~CXPVPagePixmap() override;
  CXPVPagePixmap(const CXPVPagePixmap&) = delete;
  CXPVPagePixmap& operator=(const CXPVPagePixmap&) = delete;

  // A pixmap over the pages of `reader`, showing page 0, handed out with
  // one reference: 1, or 0 when that page has no picture that decodes
  // (error 1000 when memory runs out).
  static int createPixmap(const std::shared_ptr<CXPVReader>& reader, int multiPage, IPixmap** out);

  void OnFinalRelease() override;
  // Without the multi-page flag IMultiPage is not answered (0x80000004).
  tResultCode query(const _GUID& iid, void** out);

  // ---- IPixmap: forwarded to the current page's picture.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer);
  tResultCode getQuality(int* quality);
  tResultCode setQuality(int quality);

  // ---- IMultiPage
  tResultCode getPageCount(unsigned* count);
  // Nothing to do for the current page while it has a picture. Otherwise
  // the page's picture replaces the current one; a page past the last, or
  // one whose picture does not decode, fails and leaves the current page
  // as it was.
  tResultCode setPage(unsigned index);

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

 private:
  static constexpr unsigned kNoPage = 0xFFFFFFFF;

  // The current picture, or error 8000.
  IPixmap* picture();

  std::shared_ptr<CXPVReader> m_reader;
  const int m_multiPage;
  CInterfacePtr<IPixmap> m_picture;
  unsigned m_currentPage = kNoPage;
};

#endif  // C_XPV_PAGE_PIXMAP_H
