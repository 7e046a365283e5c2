// CQuarkDDSPagePixmap: the pages of a project on a document server as one
// multi-page picture (CPagePicturePixmap.h), numbered from 0 over all
// layouts. Each page is fetched at full size when it is selected; only
// the current one is held. The pixmap keeps a reference to its document,
// so the project stays on the server until the pixmap goes.
//
// Operations answer 0 or 0x80000008. One thread at a time.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_PAGE_PIXMAP_H
#define QUARK_SERVER_STORE_QUARK_DDS_PAGE_PIXMAP_H

#include "CPagePicturePixmap.h"
#include "IPixmap.h"

class CQuarkDDSDocument;

class CQuarkDDSPagePixmap : public CPagePicturePixmap {
 public:
  // A pixmap over `document` showing page `index`, handed out with one
  // reference: 1, or 0 (error 8000 for a page past the last, error 1000
  // when memory runs out, none when the server gives no picture).
  static int createPixmap(CQuarkDDSDocument* document, unsigned index, IPixmap** out);

  void OnFinalRelease() override;
  tResultCode getPageCount(unsigned* count) override;
  // The server tells no page sizes: 0x80000008, nothing written.
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;

 private:
  explicit CQuarkDDSPagePixmap(CQuarkDDSDocument* document);
  ~CQuarkDDSPagePixmap() override;

  bool hasPages() const override { return true; }
  // Page `index` at full size. Once the page is known to exist the
  // current picture is let go, so a page the server cannot render leaves
  // the pixmap without one (the current page stays what it was).
  int pictureOfPage(unsigned index, IPixmap** out) override;

  CQuarkDDSDocument* m_document;  // one reference, released with the pixmap
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_PAGE_PIXMAP_H
