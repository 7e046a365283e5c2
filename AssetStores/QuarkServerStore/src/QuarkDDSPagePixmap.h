// CQuarkDDSPagePixmap: the pages of a project on a document server, or of
// one of its layouts, as one multi-page picture (CPagePicturePixmap.h),
// numbered from 0 over all layouts or within the layout. Each page is fetched at full size when it is selected; only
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
  // A pixmap over the pages of `layout` (from 1; 0 for all layouts) of
  // `document`, showing page `index`, handed out with one reference: 1, or
  // 0 (error 8000 for a page past the last, error 1000 when memory runs
  // out, none when the server gives no picture or there is no document).
  static int createPixmap(CQuarkDDSDocument* document, unsigned layout, unsigned index, IPixmap** out);

  void OnFinalRelease() override;
  tResultCode getPageCount(unsigned* count) override;
  // The server tells no page sizes: 0x80000008, nothing written.
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;

 private:
  CQuarkDDSPagePixmap(CQuarkDDSDocument* document, unsigned layout);
  ~CQuarkDDSPagePixmap() override;

  bool hasPages() const override { return true; }
  // Page `index` at full size. Once the page is known to exist the
  // current picture is let go, so a page the server cannot render leaves
  // the pixmap without one (the current page stays what it was).
  int pictureOfPage(unsigned index, IPixmap** out) override;

  // The layout and page of page `index`: 1, or 0 (error 8000 past the
  // last page).
  int locate(unsigned index, unsigned* layout, unsigned* page);

  CQuarkDDSDocument* m_document;  // one reference, released with the pixmap
  const unsigned m_layout;        // 0: all layouts
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_PAGE_PIXMAP_H
