// CCanvasPixmap (flt_CCanvasPixmap.h): the drawing operations forwarded to
// the canvas drawing layer (FilterUtil.h), the pixels to the canvas's
// CCGContextPixmap.

#include "flt_CCanvasPixmap.h"

#include <new>
#include <utility>

#include "CCGContextPixmap.h"
#include "CInterfacePtr.h"
#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

CInterfacePtr<IPixmap> pixmapOf(const futCanvas& canvas) {
  CInterfacePtr<IPixmap> pixmap;
  if (canvas.pixmap) canvas.pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap));
  return pixmap;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CCanvasPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CCanvasPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

CCanvasPixmap::CCanvasPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CCanvasPixmap::~CCanvasPixmap() {
  disposeCanvas();
  decreaseModuleUsage(__FILE__, __LINE__);
}

tResultCode CCanvasPixmap::createPixmapFromCanvas(futCanvas* canvas, IPixmap** out) {
  *out = nullptr;
  if (!canvas || !canvas->pixmap) return kcomFailure;
  CCanvasPixmap* const object = new (std::nothrow) CCanvasPixmap;
  if (!object) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  if (object->initialize(*canvas) == kcomSuccess) {
    object->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  }
  object->ExternalRelease();
  return *out ? kcomSuccess : kcomFailure;
}

void CCanvasPixmap::disposeCanvas() {
  futDisposeCanvas(&m_canvas);
  m_valid = false;
}

void CCanvasPixmap::OnFinalRelease() {
  disposeCanvas();
  COrvanTarget::OnFinalRelease();
}

tResultCode CCanvasPixmap::takeGeometry() {
  const CInterfacePtr<IPixmap> pixmap = pixmapOf(m_canvas);
  m_valid = pixmap && !comFailed(pixmap->getInfo(&m_bitsPerPixel, &m_width, &m_height));
  return m_valid ? kcomSuccess : kcomFailure;
}

tResultCode CCanvasPixmap::initialize(futCanvas& canvas) {
  m_canvas = std::move(canvas);
  return takeGeometry();
}

tResultCode CCanvasPixmap::initialize(u32 width, u32 height, int depth) {
  disposeCanvas();
  if (futCreateCanvas(depth, width, height, &m_canvas) != kfutNoErr) return kcomFailure;
  return takeGeometry();
}

// ---- Drawing

int CCanvasPixmap::moveTo(const futPoint& point) {
  futMoveTo(&m_canvas, point);
  return 1;
}

int CCanvasPixmap::move(const futPoint& distance) {
  futMove(&m_canvas, distance);
  return 1;
}

int CCanvasPixmap::getCurrentPoint(futPoint* point) {
  *point = futGetCurrentPoint(&m_canvas);
  return 1;
}

int CCanvasPixmap::lineTo(const futPoint& point) {
  futLineTo(&m_canvas, point);
  return 1;
}

int CCanvasPixmap::clipRect(const futRect& rect) {
  futClipRect(&m_canvas, rect);
  return 1;
}

int CCanvasPixmap::drawRect(const futRect& rect, int style) {
  futDrawRect(&m_canvas, rect, style);
  return 1;
}

int CCanvasPixmap::drawRoundRect(const futRect& rect, int style) {
  futDrawRoundRect(&m_canvas, rect, 0, 0, style);
  return 1;
}

int CCanvasPixmap::drawEllipse(const futRect& rect, int style) {
  futDrawEllipse(&m_canvas, rect, style);
  return 1;
}

int CCanvasPixmap::setFillColor(const futColor& color) {
  futSetFillColor(&m_canvas, color);
  return 1;
}

int CCanvasPixmap::setFrameColor(const futColor& color) {
  futSetFrameColor(&m_canvas, color);
  return 1;
}

int CCanvasPixmap::setFrameSize(int32 width) {
  futSetFrameSize(&m_canvas, width);
  return 1;
}

int CCanvasPixmap::drawPolygon(futPolygon polygon, int style) {
  futDrawPolygon(&m_canvas, polygon, style);
  return 1;
}

int CCanvasPixmap::clipPolygon(futPolygon polygon) {
  futClipPolygon(polygon);
  return 1;
}

int CCanvasPixmap::drawBitmap(futBitmap bitmap, const futRect& rect) {
  futDrawBitmap(&m_canvas, bitmap, rect);
  return 1;
}

int CCanvasPixmap::setTextFontName(const u8* name) {
  futSetTextFontName(&m_canvas, name);
  return 1;
}

int CCanvasPixmap::setTextDirection(futTextDirection direction) {
  futSetTextDirection(&m_canvas, direction);
  return 1;
}

int CCanvasPixmap::setTextSize(int32 size) {
  futSetTextSize(&m_canvas, size);
  return 1;
}

int CCanvasPixmap::getTextExtent(const u8* text, int32* width, int32* height) {
  futGetTextExtent(&m_canvas, text, width, height);
  return 1;
}

int CCanvasPixmap::drawText(const u8* text) {
  futDrawText(&m_canvas, text);
  return 1;
}

int CCanvasPixmap::setPenPat(const u8 pattern[8]) {
  futSetPenPat(&m_canvas, pattern);
  return 1;
}

int CCanvasPixmap::setBkPat(const u8 pattern[8]) {
  futSetBkPat(&m_canvas, pattern);
  return 1;
}

int CCanvasPixmap::setFillPat(const u8 pattern[8]) {
  futSetFillPat(&m_canvas, pattern);
  return 1;
}

// ---- The pixmap

int CCanvasPixmap::getInfo(u32* bitsPerPixel, u32* width, u32* height) {
  if (!m_valid) return uerNoError(kErrorNoCanvas);
  *bitsPerPixel = m_bitsPerPixel;
  *width = m_width;
  *height = m_height;
  return 1;
}

int CCanvasPixmap::getPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, u32 bufferSize, void* buffer) {
  const CInterfacePtr<IPixmap> pixmap = m_valid ? pixmapOf(m_canvas) : CInterfacePtr<IPixmap>();
  if (!pixmap) return uerNoError(kErrorNoCanvas);
  return !comFailed(pixmap->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}

int CCanvasPixmap::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CCanvasPixmap::setQuality(int quality) {
  m_quality = quality;
  return 1;
}

ORVAN_IMPLEMENT_IPIXMAP_PART(CCanvasPixmap)
