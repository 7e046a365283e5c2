// The layer page's pixels (CUpmPixelMap.h).

#include "CUpmPixelMap.h"

#include <cassert>
#include <cstring>
#include <new>

#include "ommMemory.h"
#include "uerErrors.h"

// Keeps a layer page in one memory handle and copies rectangles out of it as tightly packed rows.
// The create function allocates the handle before it fills in the geometry, and the destructor
// frees it. A later change of depth recomputes the row size but neither moves nor reallocates the
// pixels, so the caller must have repacked them already.
CUpmPixelMap* CUpmPixelMap::create(u32 bitsPerPixel, u32 width, u32 height) {
  assert(bitsPerPixel % 8 == 0);
  const u64 rowBytes = pixmapRowBytes(width, bitsPerPixel);
  // Compared in 64 bits because the allocation takes a u32: 40000 x 30000 at 32 bits needs
  // 4,800,000,000 bytes and is refused.
  if (rowBytes * height >= 0xFFFFFFFFu) return nullptr;
  CUpmPixelMap* map = new (std::nothrow) CUpmPixelMap;
  if (!map || !ommNewHdl(u32(rowBytes * height), 0, &map->m_pixels) || !map->m_pixels) {
    if (map) map->ExternalRelease();
    uerNoError(1000);
    return nullptr;
  }
  map->m_width = width;
  map->m_height = height;
  map->m_rowBytes = u32(rowBytes);
  map->m_bitsPerPixel = bitsPerPixel;
  map->describeImage(bitsPerPixel, width, height);
  return map;
}

CUpmPixelMap::~CUpmPixelMap() {
  if (m_pixels) ommDisposeHdl(m_pixels);
}

void CUpmPixelMap::setBitsPerPixel(u32 bitsPerPixel) {
  assert(bitsPerPixel <= m_bitsPerPixel);
  m_bitsPerPixel = bitsPerPixel;
  m_rowBytes = u32(pixmapRowBytes(m_width, bitsPerPixel));
  describeImage(bitsPerPixel, m_width, m_height);
}

tResultCode CUpmPixelMap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                     unsigned char* out) {
  const u64 pixelBytes = m_bitsPerPixel / 8, outRow = u64(right - left) * pixelBytes;
  const u8* row = *m_pixels + u64(top) * m_rowBytes + u64(left) * pixelBytes;
  for (unsigned y = top; y < bottom; ++y, row += m_rowBytes, out += outRow) std::memcpy(out, row, outRow);
  return kcomSuccess;
}
