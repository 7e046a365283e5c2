// The pixmap of a document's pages, one picture at a time
// (CPagePicturePixmap.h).

#include "CPagePicturePixmap.h"

#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CPagePicturePixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CPagePicturePixmap, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CPagePicturePixmap, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

void CPagePicturePixmap::OnFinalRelease() {
  m_picture = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CPagePicturePixmap::query(const _GUID& iid, void** out) {
  if (iid == IID_IMultiPage && !hasPages()) {
    *out = nullptr;
    return kcomNoInterface;
  }
  return ExternalQueryInterface(iid, out);
}

IPixmap* CPagePicturePixmap::picture() {
  if (!m_picture) uerNoError(m_noPictureError);
  return m_picture;
}

// ---- IPixmap

tResultCode CPagePicturePixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  IPixmap* const held = picture();
  return held ? held->getInfo(bitsPerPixel, width, height) : kcomFailure;
}

tResultCode CPagePicturePixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                unsigned bufferSize, void* buffer) {
  IPixmap* const held = picture();
  return held ? held->getPixelsInRect(left, top, right, bottom, bufferSize, buffer) : kcomFailure;
}

tResultCode CPagePicturePixmap::getQuality(int* quality) {
  IPixmap* const held = picture();
  return held ? held->getQuality(quality) : kcomFailure;
}

tResultCode CPagePicturePixmap::setQuality(int quality) {
  IPixmap* const held = picture();
  return held ? held->setQuality(quality) : kcomFailure;
}

// ---- IMultiPage

tResultCode CPagePicturePixmap::setPage(unsigned index) {
  if (index == m_currentPage && m_picture) return kcomSuccess;
  CInterfacePtr<IPixmap> page;
  if (!pictureOfPage(index, &page) || !page) return kcomFailure;
  m_picture = page;
  m_currentPage = index;
  return kcomSuccess;
}

// ---- The interface parts hand every call to the class.

#define PAGE_PIXMAP_CALL(Part, call)               \
  ORVAN_METHOD_PROLOGUE(CPagePicturePixmap, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CPagePicturePixmap, IPixmap, query)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CPagePicturePixmap, IMultiPage, query)

tResultCode CPagePicturePixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  PAGE_PIXMAP_CALL(IPixmap, getInfo(bitsPerPixel, width, height));
}
tResultCode CPagePicturePixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                          unsigned bottom, unsigned bufferSize, void* buffer) {
  PAGE_PIXMAP_CALL(IPixmap, getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
tResultCode CPagePicturePixmap::XIPixmap::getQuality(int* quality) { PAGE_PIXMAP_CALL(IPixmap, getQuality(quality)); }
tResultCode CPagePicturePixmap::XIPixmap::setQuality(int quality) { PAGE_PIXMAP_CALL(IPixmap, setQuality(quality)); }
tResultCode CPagePicturePixmap::XIMultiPage::getPageCount(unsigned* count) {
  PAGE_PIXMAP_CALL(IMultiPage, getPageCount(count));
}
tResultCode CPagePicturePixmap::XIMultiPage::setPage(unsigned index) {
  PAGE_PIXMAP_CALL(IMultiPage, setPage(index));
}
tResultCode CPagePicturePixmap::XIMultiPage::getMaxSizes(unsigned* width, unsigned* height) {
  PAGE_PIXMAP_CALL(IMultiPage, getMaxSizes(width, height));
}

#undef PAGE_PIXMAP_CALL
