// CPixmapWrapper: one page of a multi-page picture (IMultiPage) as a
// picture of its own, so that a slide's record gets its own page of the
// document's saved PDF preview. It answers IPixmap only, passing each call
// to the picture it switched to the page.

#ifndef IWORK_STORE_PIXMAP_WRAPPER_H
#define IWORK_STORE_PIXMAP_WRAPPER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPixmap.h"

class CPixmapWrapper : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPixmapWrapper();
  ~CPixmapWrapper() override;
  CPixmapWrapper(const CPixmapWrapper&) = delete;
  CPixmapWrapper& operator=(const CPixmapWrapper&) = delete;
  void OnFinalRelease() override;

  // Page `page` of `source`, handed out as IPixmap: 1, or 0 when the source
  // is no multi-page picture, refuses the page, or memory runs short
  // (error 1000).
  static int createInstance(IPixmap* source, unsigned page, IPixmap** out);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 private:
  unsigned m_valid = 0;
  CInterfacePtr<IPixmap> m_pixmap;
};

#endif  // IWORK_STORE_PIXMAP_WRAPPER_H
