// The raster filters' pixmap base (CRasterPixmap.h).

#include "CRasterPixmap.h"

#include "ModuleIdentity.h"
#include "uerErrors.h"

// Supplies the IPixmap behaviour that the raster pixmaps share, leaving the pixel decoding to
// readPixels. A derived class calls describeImage once its format is known; until then getInfo and
// getPixelsInRect fail. Calls through the interface arrive at the nested XIPixmap, which forwards
// them to the methods of the same name on the enclosing object.
ORVAN_BEGIN_INTERFACE_MAP(CRasterPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CRasterPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

CRasterPixmap::CRasterPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CRasterPixmap::~CRasterPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

// Sets the bounds that getPixelsInRect checks against, so the size given here must match what
// readPixels can deliver.
void CRasterPixmap::describeImage(unsigned bitsPerPixel, unsigned width, unsigned height) {
  m_bitsPerPixel = bitsPerPixel;
  m_width = width;
  m_height = height;
  m_described = true;
}

tResultCode CRasterPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!m_described) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  *bitsPerPixel = m_bitsPerPixel;
  *width = m_width;
  *height = m_height;
  return kcomSuccess;
}

tResultCode CRasterPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned,
                                           void* buffer) {
  // `right` and `bottom` are exclusive: at width 100, right = 100 is accepted and 101 refused. An
  // empty rectangle, left equal to right, passes. readPixels can therefore rely on ordered edges
  // within the image.
  if (!m_described || right > m_width || bottom > m_height || left > right || top > bottom || !buffer) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  return readPixels(left, top, right, bottom, static_cast<unsigned char*>(buffer));
}

tResultCode CRasterPixmap::getQuality(int* quality) {
  *quality = m_quality;
  return kcomSuccess;
}

tResultCode CRasterPixmap::setQuality(int quality) {
  m_quality = quality;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CRasterPixmap, IPixmap)

tResultCode CRasterPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  // Recovers pThis, the enclosing CRasterPixmap, from the embedded interface part.
  ORVAN_METHOD_PROLOGUE(CRasterPixmap, IPixmap);
  return pThis->getInfo(bitsPerPixel, width, height);
}

tResultCode CRasterPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                     unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CRasterPixmap, IPixmap);
  return pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

tResultCode CRasterPixmap::XIPixmap::getQuality(int* quality) {
  ORVAN_METHOD_PROLOGUE(CRasterPixmap, IPixmap);
  return pThis->getQuality(quality);
}

tResultCode CRasterPixmap::XIPixmap::setQuality(int quality) {
  ORVAN_METHOD_PROLOGUE(CRasterPixmap, IPixmap);
  return pThis->setQuality(quality);
}
