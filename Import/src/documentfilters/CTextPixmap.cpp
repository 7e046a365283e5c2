// The text preview pixmap (CTextPixmap.h): a white pixel map with a text
// drawn by the imaging base's FreeType renderer.

#include "CTextPixmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CFreeTypeUtilities.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

// What a depth decides. The colour bytes a caller passes are the pixel's
// bytes followed by one opacity byte.
struct tTextPixelFormat {
  int depth;
  upmSampleOrder order;
  int isColor;
  u8 fill;  // the empty map's bytes: white
};

constexpr tTextPixelFormat kPixelFormats[] = {
    {8, upmOrderByte, 0, 0x00},  // gray index 0 is white
    {24, upmOrderRGB, 1, 0xFF},
    {32, upmOrderCMYK, 1, 0xFF},
};

const tTextPixelFormat* pixelFormatOf(int depth) {
  for (const tTextPixelFormat& format : kPixelFormats)
    if (format.depth == depth) return &format;
  return nullptr;
}

constexpr unsigned kMaxColourBytes = 5;

// The renderer's colour for the map's bytes: an 8-bit map holds gray
// indices, which run from white to black, the other way round from the
// caller's gray level.
void rendererColour(u32 bytesPerPixel, const unsigned char* colour, u8 (&out)[kMaxColourBytes]) {
  if (bytesPerPixel == 1) {
    out[0] = u8(255 - colour[0]);
    out[1] = colour[1];
    return;
  }
  std::memcpy(out, colour, bytesPerPixel + 1);
}

// The lines of `text` that can reach into a map of `height` rows: the
// renderer loads and hinted-renders every glyph it is given, also those
// it then cuts away, and a thumbnail of a long text shows only its first
// lines. A line is kept while its baseline lies less than two font sizes
// below the map, beyond the reach of any glyph's ascent.
CXString linesWithin(const CXString& text, u32 height, unsigned fontSize, unsigned lineSpacing, unsigned y) {
  const u64 advance = u64(fontSize) * lineSpacing / 100;
  if (advance == 0) return text;
  const u64 reach = u64(height) + 2 * u64(fontSize);
  const u64 lines = reach > y ? (reach - y + advance - 1) / advance : 1;
  const unsigned short* const units = text.getUCharPtrReadOnlyTerminated();
  u64 line = 0;
  for (u32 i = 0; units && i < text.length(); ++i) {
    if ((units[i] == 13 || units[i] == 10) && ++line == lines) return CXString().append(units, i);
  }
  return text;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTextPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CTextPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

CTextPixmap::CTextPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CTextPixmap::~CTextPixmap() {
  if (m_pixelsValid) m_pixelMap.disposePixelMap();
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CTextPixmap::createInstance(unsigned width, unsigned height, int depth, CFreeTypeUtilities* face, CXString text,
                                unsigned fontSize, unsigned lineSpacing, unsigned flags, unsigned x, unsigned y,
                                const unsigned char* colour, IPixmap** out, unsigned reduction) {
  if (!face || !out) return 0;
  CTextPixmap* const pixmap = new (std::nothrow) CTextPixmap;
  if (!pixmap) {
    uerNoError(1000);
    return 0;
  }
  const int result = pixmap->initialize(width, height, depth) &&
               pixmap->addText(face, text, fontSize, lineSpacing, flags, x, y, colour, reduction) &&
               pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  pixmap->ExternalRelease();
  return result;
}

int CTextPixmap::initialize(unsigned width, unsigned height, int depth) {
  const tTextPixelFormat* const format = pixelFormatOf(depth);
  if (!format || m_pixelsValid) return 0;
  m_pixelsValid =
      m_pixelMap.newPixelMap(width, height, u32(depth), format->order, upmAlignByte, format->isColor, 0);
  if (!m_pixelsValid) return 0;
  if (unsigned char* const pixels = m_pixelMap.lockPixels()) {
    std::memset(pixels, format->fill, size_t(m_pixelMap.height) * m_pixelMap.rowBytes);
    m_pixelMap.unlockPixels();
  }
  return 1;
}

int CTextPixmap::addText(CFreeTypeUtilities* face, const CXString& text, unsigned fontSize, unsigned lineSpacing,
                         unsigned flags, unsigned x, unsigned y, const unsigned char* colour, unsigned reduction) {
  if (!m_pixelsValid || !face || !colour || reduction == 0) return 0;
  // A first baseline below the map leaves nothing of the text to see, and
  // the renderer's origin must lie within the pixels.
  const u64 drawnHeight = u64(m_pixelMap.height) * reduction;
  if (y >= drawnHeight) return 1;
  const u32 bytesPerPixel = m_pixelMap.bitsPerPixel / 8;
  u8 rendered[kMaxColourBytes];
  rendererColour(bytesPerPixel, colour, rendered);
  unsigned char* const pixels = m_pixelMap.lockPixels();
  if (!pixels) return 0;
  const u32 rowBytes = m_pixelMap.rowBytes;
  const CXString lines = linesWithin(text, u32(std::min<u64>(drawnHeight, 0xFFFFFFFFu)), fontSize, lineSpacing, y);
  const int result =
      reduction == 1
          ? face->renderText(lines, fontSize, lineSpacing, flags, rendered, bytesPerPixel, pixels,
                             m_pixelMap.height * rowBytes, rowBytes, pixels + size_t(y) * rowBytes, x)
          : face->renderTextReduced(lines, fontSize, lineSpacing, flags, rendered, bytesPerPixel, pixels,
                                    m_pixelMap.width, m_pixelMap.height, rowBytes, x, y, reduction);
  m_pixelMap.unlockPixels();
  return result;
}

tResultCode CTextPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!m_pixelsValid) return kcomFailure;
  *bitsPerPixel = m_pixelMap.bitsPerPixel;
  *width = m_pixelMap.width;
  *height = m_pixelMap.height;
  return kcomSuccess;
}

tResultCode CTextPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned,
                                         void* buffer) {
  if (!m_pixelsValid || !buffer || left > right || right > m_pixelMap.width || top > bottom ||
      bottom > m_pixelMap.height)
    return kcomFailure;
  const u32 width = right - left, height = bottom - top;
  if (width == 0 || height == 0) return kcomSuccess;
  const u32 bits = m_pixelMap.bitsPerPixel;
  const u64 rowBytes = pixmapRowBytes(width, bits);
  return m_pixelMap.getPixelRect(buffer, bits, u32(rowBytes), left, top, width, height, 0, 0, width, height)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CTextPixmap::getQuality(int* quality) {
  *quality = m_quality;
  return kcomSuccess;
}

tResultCode CTextPixmap::setQuality(int quality) {
  m_quality = quality;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CTextPixmap, IPixmap)

tResultCode CTextPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CTextPixmap, IPixmap);
  return pThis->getInfo(bitsPerPixel, width, height);
}

tResultCode CTextPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                   unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CTextPixmap, IPixmap);
  return pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

tResultCode CTextPixmap::XIPixmap::getQuality(int* quality) {
  ORVAN_METHOD_PROLOGUE(CTextPixmap, IPixmap);
  return pThis->getQuality(quality);
}

tResultCode CTextPixmap::XIPixmap::setQuality(int quality) {
  ORVAN_METHOD_PROLOGUE(CTextPixmap, IPixmap);
  return pThis->setQuality(quality);
}
