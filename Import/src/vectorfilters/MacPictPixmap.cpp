// CMacPictPixmap (MacPictPixmap.h): the header test, the canvas made at the
// frame's size, and the drawing operations that turn picture coordinates
// into canvas ones. The opcode loop is in PictOpcodes.cpp, the raster data
// in PictPixelData.cpp.

#include "MacPictPixmap.h"

#include <new>

#include "CInterfacePtr.h"
#include "CNSImagePixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "PictRecord.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// The opening of the picture at `offset`: 1 for version 1 (11 01 behind the
// size and frame), 2 for version 2 (00 11 02 FF), 0 for neither.
int versionAt(const tInputMgr& input, u32 offset) {
  if (!input.setPos(input.userData, offset + 10)) return 0;
  CPictRecord record(input, 4);
  const u32 opening = record.reader().readBE32();
  if (record.failed()) return 0;
  if (opening >> 16 == 0x1101) return 1;
  return opening == 0x001102FF ? 2 : 0;
}

}  // namespace

template <class Source>
tResultCode CMacPictPixmap::createFrom(Source source, IPixmap** out, u64 maxPixels) {
  *out = nullptr;
  CMacPictPixmap* const object = new (std::nothrow) CMacPictPixmap(maxPixels);
  if (!object) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  if (object->initialize(source)) object->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  if (object->m_tooLarge) uerNoError(kErrorOutOfMemory);
  object->ExternalRelease();
  return *out ? kcomSuccess : kcomFailure;
}

int quickTest(const tInputMgr& input, int* version, u32* headerOffset) {
  u32 length = 0;
  if (!input.getLength(input.userData, &length) || length <= 14) return 0;
  for (const u32 offset : {0u, 512u}) {
    const int found = versionAt(input, offset);
    if (found) {
      *version = found;
      *headerOffset = offset;
      return 1;
    }
  }
  return 0;
}

tResultCode getPictVersion(unsigned char** handle, int* version) {
  if (!handle || !*handle) return kcomFailure;
  tPictMemoryInput memory;
  memory.data = *handle;
  memory.size = ommGetHdlSize(handle);
  u32 offset = 0;
  return quickTest(pictMemoryInputMgr(&memory), version, &offset) ? kcomSuccess : kcomFailure;
}

// ---- Making

CMacPictPixmap::CMacPictPixmap(u64 maxPixels) : m_maxPixels(maxPixels) {}

void CMacPictPixmap::OnFinalRelease() {
  m_input = tInputMgr();
  CCanvasPixmap::OnFinalRelease();
}

tResultCode CMacPictPixmap::createPixmap(unsigned char** handle, IPixmap** out, u64 maxPixels) {
  return createFrom(handle, out, maxPixels);
}

tResultCode CMacPictPixmap::createPixmap(IDataStream* stream, IPixmap** out, u64 maxPixels) {
  return createFrom(stream, out, maxPixels);
}

tResultCode CMacPictPixmap::createPixmap(IAssetAccess* asset, IPixmap** out, u64 maxPixels) {
  *out = nullptr;
  CInterfacePtr<IDataStream> stream;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream) return kcomFailure;
  return createPixmap(stream, out, maxPixels);
}

tResultCode CMacPictPixmap::createPixmapFromResource(unsigned char** handle, IPixmap** out) {
  *out = nullptr;
  const u32 size = handle && *handle ? u32(ommGetHdlSize(handle)) : 0;
  if (size == 0) return kcomFailure;
  {
    // The platform decoder reads no PICT here: its failure is expected and
    // leaves no error behind.
    const CuerSilentScope silent;
    if (CNSImagePixmap::newObject(*handle, size, out) && *out) return kcomSuccess;
  }
  *out = nullptr;
  return createPixmap(handle, out);
}

int CMacPictPixmap::initialize(unsigned char** handle) {
  if (!handle || !*handle) return 0;
  tPictMemoryInput memory;
  memory.data = *handle;
  memory.size = ommGetHdlSize(handle);
  m_input = pictMemoryInputMgr(&memory);
  const int rendered = render();
  m_input = tInputMgr();
  return rendered;
}

int CMacPictPixmap::initialize(IDataStream* stream) {
  if (!stream) return 0;
  m_input = pictStreamInputMgr(stream);
  const int rendered = render();
  m_input = tInputMgr();
  return rendered;
}

int CMacPictPixmap::render() {
  // A second picture on the same object starts afresh.
  m_hRes = m_vRes = 72;
  m_coveredHeight = 0;
  m_imageDecoded = 0;
  m_tooLarge = false;
  if (!readHeader()) return 0;
  const u64 width = u64(int32(m_frame.right) - m_frame.left);
  const u64 height = u64(int32(m_frame.bottom) - m_frame.top);
  if (width * height > m_maxPixels) {
    m_tooLarge = true;
    return 0;
  }
  if (CCanvasPixmap::initialize(u32(width), u32(height), 24) != kcomSuccess) return 0;
  clipRect(m_frame);
  // Shapes paint white and frame black until the colour opcodes change
  // that.
  setFillColor(tPictRGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  setFrameColor(tPictRGBColor{0, 0, 0});
  return interpret();
}

// The picture size (ignored), the frame, the version opcode and, in
// version 2, the header opcode whose extended form gives the source
// rectangle as the frame.
int CMacPictPixmap::readHeader() {
  if (!quickTest(m_input, &m_version, &m_pictureStart)) return 0;
  if (!m_input.setPos(m_input.userData, m_pictureStart)) return 0;
  {
    CPictRecord record(m_input, 10);
    record.reader().skip(2);
    m_frame = record.readRect();
    if (record.failed()) return 0;
  }
  if (!m_input.skip(m_input.userData, m_version == 1 ? 2 : 4)) return 0;
  if (m_version == 2) {
    CPictRecord opcode(m_input, 2);
    if (opcode.failed()) return 0;
    if (opcode.reader().readBE16() == 0x0C00) {
      CPictRecord header(m_input, 24);
      CByteReader& reader = header.reader();
      const u16 headerVersion = reader.readBE16();
      reader.skip(2);
      const u32 hRes = reader.readBE32();
      const u32 vRes = reader.readBE32();
      const tPictRect source = header.readRect();
      if (header.failed()) return 0;
      if (headerVersion == 0xFFFE) {
        m_frame = source;
        m_hRes = hRes / 65536.0;
        m_vRes = vRes / 65536.0;
      }
    } else if (!m_input.movePos(m_input.userData, -2)) {
      return 0;
    }
  }
  return !pictEmptyRect(m_frame);
}

// ---- Drawing in picture coordinates

futPoint CMacPictPixmap::normalizePoint(const tPictPoint& point) const {
  return futSetPoint(int32(point.h) - m_frame.left, int32(point.v) - m_frame.top);
}

futRect CMacPictPixmap::normalizeRect(const tPictRect& rect) const {
  return futSetRect(int32(rect.left) - m_frame.left, int32(rect.top) - m_frame.top, int32(rect.right) - m_frame.left,
                    int32(rect.bottom) - m_frame.top);
}

int CMacPictPixmap::moveTo(const tPictPoint& point) { return CCanvasPixmap::moveTo(normalizePoint(point)); }

int CMacPictPixmap::move(const tPictPoint& distance) {
  return CCanvasPixmap::move(futSetPoint(distance.h, distance.v));
}

int CMacPictPixmap::getCurrentPoint(tPictPoint* point) {
  futPoint pen = {};
  CCanvasPixmap::getCurrentPoint(&pen);
  point->h = int16_t(pen.x + m_frame.left);
  point->v = int16_t(pen.y + m_frame.top);
  return 1;
}

int CMacPictPixmap::lineTo(const tPictPoint& point) {
  if (m_imageDecoded) return 1;
  return CCanvasPixmap::lineTo(normalizePoint(point));
}

int CMacPictPixmap::clipRect(const tPictRect& rect) { return CCanvasPixmap::clipRect(normalizeRect(rect)); }

int CMacPictPixmap::drawRect(const tPictRect& rect, int style) {
  if (m_imageDecoded) return 1;
  return CCanvasPixmap::drawRect(normalizeRect(rect), style);
}

int CMacPictPixmap::drawRoundRect(const tPictRect& rect, int style) {
  if (m_imageDecoded) return 1;
  return CCanvasPixmap::drawRoundRect(normalizeRect(rect), style);
}

int CMacPictPixmap::drawEllipse(const tPictRect& rect, int style) {
  if (m_imageDecoded) return 1;
  return CCanvasPixmap::drawEllipse(normalizeRect(rect), style);
}

int CMacPictPixmap::setFillColor(const tPictRGBColor& color) {
  futColor canvasColor;
  futSetColor(&canvasColor, color.red, color.green, color.blue);
  return CCanvasPixmap::setFillColor(canvasColor);
}

int CMacPictPixmap::setFrameColor(const tPictRGBColor& color) {
  futColor canvasColor;
  futSetColor(&canvasColor, color.red, color.green, color.blue);
  return CCanvasPixmap::setFrameColor(canvasColor);
}

int CMacPictPixmap::drawPolygon(const CPolygon& polygon, int style) {
  if (m_imageDecoded || polygon.countPoints() == 0) return 1;
  futPolygon points = nullptr;
  if (futCreatePolygon(&points) != kfutNoErr) return 0;
  int result = 1;
  tPictPoint point;
  for (u32 index = 0; result && polygon.getIndPoint(index, &point); ++index) {
    result = futAppendPointToPolygon(points, normalizePoint(point)) == kfutNoErr;
  }
  if (result) result = CCanvasPixmap::drawPolygon(points, style);
  futDisposePolygon(points);
  return result;
}

int CMacPictPixmap::drawRegion(const CRegion&, int) { return 1; }

int CMacPictPixmap::drawText(const u8* text) {
  if (m_imageDecoded) return 1;
  futPoint pen = {};
  CCanvasPixmap::getCurrentPoint(&pen);
  const int result = CCanvasPixmap::drawText(text);
  CCanvasPixmap::moveTo(pen);
  return result;
}
