// CPdfPagesPixmap: the pages of a PDF document (PdfDocument.h) as one
// pixmap that shows one page at a time, each drawn to fit into the size
// the preview was asked for; IMultiPage turns the pages
// (CPagePicturePixmap.h). It keeps the document open as long as it lives,
// so that pages can be turned after the call that made it has returned.
// What poppler says while a page is drawn goes to the filter's log.
//
// Operations answer 0 or 0x80000008. One thread at a time.

#ifndef PDF_IMPORT_PDF_PAGES_PIXMAP_H
#define PDF_IMPORT_PDF_PAGES_PIXMAP_H

#include <memory>

#include "CPagePicturePixmap.h"
#include "CXString.h"
#include "IPixmap.h"

class CPdfDocument;

class CPdfPagesPixmap : public CPagePicturePixmap {
 public:
  // A pixmap of the pages of `document` fitted into `width` x `height`
  // (kPdfMaxPictureSide at most), showing page 0, handed out with one
  // reference; `subject` names the file in the log. 1, or 0 when page 0
  // does not draw (error 1000 when memory runs out).
  static int createPixmap(const std::shared_ptr<CPdfDocument>& document, const CXString& subject, unsigned width,
                          unsigned height, IPixmap** out);

  void OnFinalRelease() override;
  tResultCode getPageCount(unsigned* count) override;
  // The size every page's picture fits into.
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;

 private:
  CPdfPagesPixmap();
  ~CPdfPagesPixmap() override;

  bool hasPages() const override { return true; }
  int pictureOfPage(unsigned index, IPixmap** out) override;

  std::shared_ptr<CPdfDocument> m_document;
  CXString m_subject;
  unsigned m_width = 0;
  unsigned m_height = 0;
};

#endif  // PDF_IMPORT_PDF_PAGES_PIXMAP_H
