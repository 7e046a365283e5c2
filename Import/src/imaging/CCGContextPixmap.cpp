// The pixmap over a drawing surface (CCGContextPixmap.h).

#include "CCGContextPixmap.h"

#include <new>

#include "CDrawingSurface.h"
#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "upmPictureDrawing.h"
#include "uerErrors.h"

// Serves a CDrawingSurface's pixels through IPixmap. newObject makes the object and its surface;
// newSVGDrawing goes on to draw an SVG into that surface and hands out only the interface. The
// rotation angle is kept beside the surface and applied when size or pixels are asked for, so both
// answers must use the same m_rotation. The surface is reference counted: the pixmap holds one
// reference until its final release.
ORVAN_BEGIN_INTERFACE_MAP(CCGContextPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CCGContextPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

CCGContextPixmap::CCGContextPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CCGContextPixmap::~CCGContextPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

int CCGContextPixmap::newObject(unsigned width, unsigned height, CCGContextPixmap** out) {
  *out = nullptr;
  CCGContextPixmap* const object = new (std::nothrow) CCGContextPixmap;
  if (!object) return uerNoError(1000);
  if (!object->initialize(width, height)) {
    // Dropping the creation reference lets OnFinalRelease run, which copes with a null m_context.
    object->ExternalRelease();
    return 0;
  }
  *out = object;
  return 1;
}

int CCGContextPixmap::newSVGDrawing(const void* data, u64 size, unsigned width, unsigned height, IPixmap** out) {
  *out = nullptr;
  CCGContextPixmap* pixmap = nullptr;
  if (!newObject(width, height, &pixmap)) return 0;
  CDrawingSurface* surface = nullptr;
  if (pixmap->getCGContext(&surface)) {
    // Empty data is no failure: drawing is skipped and the pixmap is still handed out.
    if (size == 0 || upmDrawSVG(data, size, surface)) {
      // The query adds the caller's own reference, so the release below destroys the pixmap only
      // when this step was not reached or failed.
      pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
    }
    surface->release();
  }
  pixmap->ExternalRelease();
  return *out != nullptr;
}

int CCGContextPixmap::initialize(unsigned width, unsigned height) {
  // A second call fails and leaves the existing surface in place.
  if (m_context) return 0;
  m_context = CDrawingSurface::newSurface(width, height);
  return m_context != nullptr;
}

int CCGContextPixmap::getCGContext(CDrawingSurface** context) {
  *context = nullptr;
  if (!m_context) return uerNoError(8000);
  // The caller receives its own reference and must release it, as newSVGDrawing does.
  m_context->retain();
  *context = m_context;
  return 1;
}

int CCGContextPixmap::setRotationAngle(int degrees) { return CDrawingSurface::normalizeRotation(degrees, &m_rotation); }

int CCGContextPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!m_context) return uerNoError(8000);
  u32 w = 0, h = 0;
  m_context->viewSize(m_rotation, &w, &h);
  if (bitsPerPixel) *bitsPerPixel = CDrawingSurface::kBitsPerPixel;
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}

int CCGContextPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                      void* buffer) {
  if (!m_context) return uerNoError(8000);
  return m_context->getRotatedPixels(m_rotation, left, top, right, bottom, bufferSize, buffer);
}

int CCGContextPixmap::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CCGContextPixmap::setQuality(int quality) {
  m_quality = quality;
  return 1;
}

void CCGContextPixmap::OnFinalRelease() {
  if (m_context) m_context->release();
  m_context = nullptr;
  COrvanTarget::OnFinalRelease();
}

ORVAN_IMPLEMENT_IPIXMAP_PART(CCGContextPixmap)
