// CXPVPagePixmap: the pages of an XPV preview file (XPVReader.h) as one
// pixmap, page 0 at first; with the multi-page flag it answers IMultiPage
// too, by which another page becomes the current one (CPagePicturePixmap.h).
//
// Operations answer 0 or 0x80000008 (getMaxSizes 0x80000008 always);
// pages that do not exist record error 8000. One thread at a time.
// Compiled into the ImageServer processor and the OPI-server filter.

#ifndef C_XPV_PAGE_PIXMAP_H
#define C_XPV_PAGE_PIXMAP_H

#include <memory>

#include "CPagePicturePixmap.h"
#include "IPixmap.h"

class CXPVReader;

class CXPVPagePixmap : public CPagePicturePixmap {
 public:
  CXPVPagePixmap(std::shared_ptr<CXPVReader> reader, int multiPage);
  ~CXPVPagePixmap() override;

  // A pixmap over the pages of `reader`, showing page 0, handed out with
  // one reference: 1, or 0 when that page has no picture that decodes
  // (error 1000 when memory runs out).
  static int createPixmap(const std::shared_ptr<CXPVReader>& reader, int multiPage, IPixmap** out);

  void OnFinalRelease() override;
  tResultCode getPageCount(unsigned* count) override;
  // 0x80000008.
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;

 private:
  // Without the multi-page flag IMultiPage is not answered (0x80000004).
  bool hasPages() const override { return m_multiPage != 0; }
  // The reader's picture of the page; a page past the last records error
  // 8000.
  int pictureOfPage(unsigned index, IPixmap** out) override;

  std::shared_ptr<CXPVReader> m_reader;
  const int m_multiPage;
};

#endif  // C_XPV_PAGE_PIXMAP_H
