// CImagingPixmapImpl: an imaging pixmap (CImagingPixmap.h) seen by other
// components as an IICCPixmap, such as the pixel converter that saves it.
// It takes no lock of its own: each call takes the pixmap's recursive lock,
// so calls made while the pixmap is locked must come from that thread.

#ifndef VELMORA_CLASSES_ITEMS_C_IMAGING_PIXMAP_IMPL_H
#define VELMORA_CLASSES_ITEMS_C_IMAGING_PIXMAP_IMPL_H

#include "CImagingPixmap.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPixmap.h"

class CImagingPixmapImpl final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // A new component holding `pixmap` (may be null: every call then fails
  // with error 25), handed out as IICCPixmap; error 1000 when memory runs
  // out.
  static int createInstance(CImagingPixmap* pixmap, IICCPixmap** out);

  void OnFinalRelease() override;

  // Each call answers 0 on success and 0x80000008 on failure, raising error
  // 25 without a held pixmap; the profile pointer is not offered
  // (0x80000001).
  ORVAN_BEGIN_INTERFACE_PART(IICCPixmap, IICCPixmap)
  tResultCode getProfileSize(unsigned* size) override;
  tResultCode getProfileData(void* buffer, unsigned size) override;
  tResultCode getProfileDataPtr(const unsigned char** data) override;
  tResultCode releaseProfileDataPtr() override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IICCPixmap)

 private:
  explicit CImagingPixmapImpl(CImagingPixmap* pixmap) : m_pixmap(pixmap) {}

  // The held pixmap; null with error 25 when there is none.
  CImagingPixmap* pixmap();

  CInterfacePtr<CImagingPixmap> m_pixmap;
};

#endif  // VELMORA_CLASSES_ITEMS_C_IMAGING_PIXMAP_IMPL_H
