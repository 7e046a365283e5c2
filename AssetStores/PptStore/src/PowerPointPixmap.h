// CPowerPointPixmap: the image of one slide, or of every slide, of a
// presentation, as a pixmap with pages: page n is slide n of its list.
// Each page is rendered by the presentation application, which the
// document (PowerPointDocument.h) asks to write the slide as a JPEG file
// into a temporary file; the pixmap decodes that file into a memory
// pixmap and removes the file. Only the current page is held
// (CPagePicturePixmap.h). Without an application binding no page can be
// rendered, so no pixmap is ever handed out.
//
// Operations answer 0 or 0x80000008 (0x80000001 for the pages' largest
// sizes); pixel calls before any page is held record error 51012. No lock
// of its own; each render goes through the document's lock.

#ifndef PPT_STORE_POWER_POINT_PIXMAP_H
#define PPT_STORE_POWER_POINT_PIXMAP_H

#include "CListOf.h"
#include "CPagePicturePixmap.h"
#include "CSlide.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "PowerPointDocument.h"
#include "PtrReference.h"

class CPowerPointPixmap : public CPagePicturePixmap {
 public:
  CPowerPointPixmap();
  ~CPowerPointPixmap() override;

  // A pixmap of `slide` of `document` ((-1, -1): every slide) showing its
  // first page, handed out with one reference: 1, or 0 (error 1000 when
  // memory runs out).
  static int newObject(CPowerPointDocument* document, const CSlide& slide, IPixmap** pixmap);
  // Decodes the whole of `stream` (1 byte to 0xFFFFFFFF bytes) as JPEG
  // data into a new memory pixmap: 1, or 0.
  static int getPixmapFromJPEGStream(IDataStream* stream, IPixmap** pixmap);

  // Keeps the document, takes the slide list and renders page 0.
  int initialize(CPowerPointDocument* document, const CSlide& slide);
  void OnFinalRelease() override;

  tResultCode getPageCount(unsigned* count) override;
  // 0x80000001: the application gives no sizes without rendering.
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;

 private:
  bool hasPages() const override { return true; }
  // Slide `index` of the list, rendered: 1, or 0.
  int pictureOfPage(unsigned index, IPixmap** out) override;
  // The slide at `slideIndex` rendered through a temporary JPEG file.
  int getPixmap(long long slideIndex, IPixmap** pixmap);

  PtrReference<CPowerPointDocument> m_document;
  CListOf<CSlide> m_slides;
};

#endif  // PPT_STORE_POWER_POINT_PIXMAP_H
