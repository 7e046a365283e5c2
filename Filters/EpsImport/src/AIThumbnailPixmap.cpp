// CAIThumbnailPixmap (AIThumbnailPixmap.h): the palette and the decoded
// indexes of an Illustrator thumbnail. Reads the thumbnail's bytes through
// the bounded reader (CByteReader.h); the indexes live in a memory handle
// (ommMemory.h).

#include "AIThumbnailPixmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr u8 kEscape = 0xFD;
constexpr char kRunLengthTag[] = "RLE";
constexpr u32 kTagBytes = 3;

// Decodes the run-length code of `in` into the `size` bytes at `out`,
// stopping when either is exhausted.
void decodeRuns(CByteReader& in, u8* out, u64 size) {
  u64 at = 0;
  while (at < size && !in.atEnd()) {
    const u8 byte = in.readU8();
    if (byte != kEscape || in.atEnd()) {
      out[at++] = byte;
      continue;
    }
    const u8 count = in.readU8();
    if (count == kEscape) {
      out[at++] = kEscape;
      continue;
    }
    if (in.atEnd()) break;
    const u64 run = std::min<u64>(count, size - at);
    std::memset(out + at, in.readU8(), run);
    at += run;
  }
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAIThumbnailPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CAIThumbnailPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

CAIThumbnailPixmap::CAIThumbnailPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CAIThumbnailPixmap::~CAIThumbnailPixmap() {
  disposeIndexes();
  decreaseModuleUsage(__FILE__, __LINE__);
}

tResultCode CAIThumbnailPixmap::createPixmap(const void* data, u32 length, u32 width, u32 height, u32 bitsPerPixel,
                                             IPixmap** out) {
  *out = nullptr;
  CAIThumbnailPixmap* pixmap = new (std::nothrow) CAIThumbnailPixmap;
  if (!pixmap) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  if (pixmap->initialize(data, length, width, height, bitsPerPixel)) {
    pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  }
  pixmap->ExternalRelease();
  return *out ? kcomSuccess : kcomFailure;
}

tResultCode CAIThumbnailPixmap::createPixmap(unsigned char** data, u32 width, u32 height, u32 bitsPerPixel,
                                             IPixmap** out) {
  *out = nullptr;
  if (!data) return kcomFailure;
  const CommHdlLock lock(data);
  return createPixmap(*data, ommGetHdlSize(data), width, height, bitsPerPixel, out);
}

void CAIThumbnailPixmap::disposeIndexes() {
  if (m_indexes) ommDisposeHdl(m_indexes);
  m_indexes = nullptr;
  m_valid = false;
}

void CAIThumbnailPixmap::OnFinalRelease() {
  disposeIndexes();
  COrvanTarget::OnFinalRelease();
}

int CAIThumbnailPixmap::initialize(const void* data, u32 length, u32 width, u32 height, u32 bitsPerPixel) {
  disposeIndexes();
  const u64 rowBytes = pixmapRowBytes(width, bitsPerPixel);
  if (!data || bitsPerPixel != 8 || width == 0 || height == 0 || rowBytes * height > kMaxIndexBytes) return 0;
  CByteReader in(data, length);
  if (length <= kPaletteBytes) return 0;
  in.copyBytes(m_palette, kPaletteBytes);
  if (in.left() <= kTagBytes || !in.startsWith(kRunLengthTag, kTagBytes)) return 0;
  in.skip(kTagBytes);
  if (!ommNewHdl(u32(rowBytes * height), 0, &m_indexes)) return 0;
  m_width = width;
  m_height = height;
  m_rowBytes = u32(rowBytes);
  decodeRuns(in, *m_indexes, rowBytes * height);
  m_valid = true;
  return 1;
}

int CAIThumbnailPixmap::getInfo(u32* bitsPerPixel, u32* width, u32* height) {
  if (!m_valid) return uerNoError(kErrorPixmapNotReady);
  *bitsPerPixel = 24;
  *width = m_width;
  *height = m_height;
  return 1;
}

int CAIThumbnailPixmap::getPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, u32, void* buffer) {
  if (!m_valid || !buffer || left > right || top > bottom || right > m_width || bottom > m_height) {
    return uerNoError(kErrorPixmapNotReady);
  }
  u8* out = static_cast<u8*>(buffer);
  for (u32 row = top; row < bottom; ++row) {
    const u8* indexes = *m_indexes + u64(row) * m_rowBytes;
    for (u32 column = left; column < right; ++column, out += 3) {
      std::memcpy(out, m_palette + 3 * indexes[column], 3);
    }
  }
  return 1;
}

int CAIThumbnailPixmap::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CAIThumbnailPixmap::setQuality(int quality) {
  m_quality = quality;
  return 1;
}

ORVAN_IMPLEMENT_IPIXMAP_PART(CAIThumbnailPixmap)
