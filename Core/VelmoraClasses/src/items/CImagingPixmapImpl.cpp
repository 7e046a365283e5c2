// The IICCPixmap of an imaging pixmap (CImagingPixmapImpl.h).

#include "items/CImagingPixmapImpl.h"

#include <new>

#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

// Passes the IICCPixmap calls of other components on to a held imaging pixmap. The interface lives
// in a part embedded in the component, so a forwarding method first recovers the outer object
// through the prologue macro, then asks pixmap() for the target and turns its yes-or-no answer
// into a result code. The pointer is set at construction and dropped at the final release.
ORVAN_BEGIN_INTERFACE_MAP(CImagingPixmapImpl, COrvanTarget)
ORVAN_INTERFACE_PART(CImagingPixmapImpl, IID_IICCPixmap, IICCPixmap)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CImagingPixmapImpl, IICCPixmap)

int CImagingPixmapImpl::createInstance(CImagingPixmap* pixmap, IICCPixmap** out) {
  auto* const made = new (std::nothrow) CImagingPixmapImpl(pixmap);
  // On this path *out is left as it was, so callers must go by the return value.
  if (!made) return uerNoError(kOutOfMemory);
  *out = &made->m_xIICCPixmap;
  return 1;
}

void CImagingPixmapImpl::OnFinalRelease() {
  // The base call comes last because it may end the object's life; no member may be touched after
  // it.
  m_pixmap = nullptr;
  COrvanTarget::OnFinalRelease();
}

CImagingPixmap* CImagingPixmapImpl::pixmap() {
  // The error is raised here, so the forwarding methods need only test for null.
  if (!m_pixmap) uerNoError(kNoPicture);
  return m_pixmap;
}

tResultCode CImagingPixmapImpl::XIICCPixmap::getProfileSize(unsigned* size) {
  ORVAN_METHOD_PROLOGUE(CImagingPixmapImpl, IICCPixmap);
  CImagingPixmap* const pixmap = pThis->pixmap();
  // With no pixmap held, && stops before the call and the false becomes the failure code.
  return comResultOf(pixmap && pixmap->getProfileSize(size));
}

tResultCode CImagingPixmapImpl::XIICCPixmap::getProfileData(void* buffer, unsigned size) {
  ORVAN_METHOD_PROLOGUE(CImagingPixmapImpl, IICCPixmap);
  CImagingPixmap* const pixmap = pThis->pixmap();
  return comResultOf(pixmap && pixmap->getProfileData(buffer, size));
}

// Needs nothing from the outer object, hence no prologue; the caller's pointer stays unwritten.
tResultCode CImagingPixmapImpl::XIICCPixmap::getProfileDataPtr(const unsigned char**) { return kcomNotImplemented; }

tResultCode CImagingPixmapImpl::XIICCPixmap::releaseProfileDataPtr() { return kcomNotImplemented; }

tResultCode CImagingPixmapImpl::XIICCPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                     tICCColorSpace* colorSpace) {
  ORVAN_METHOD_PROLOGUE(CImagingPixmapImpl, IICCPixmap);
  CImagingPixmap* const pixmap = pThis->pixmap();
  return comResultOf(pixmap && pixmap->getInfo(bitsPerPixel, width, height, colorSpace));
}

tResultCode CImagingPixmapImpl::XIICCPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                             unsigned bottom, unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CImagingPixmapImpl, IICCPixmap);
  CImagingPixmap* const pixmap = pThis->pixmap();
  return comResultOf(pixmap && pixmap->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
