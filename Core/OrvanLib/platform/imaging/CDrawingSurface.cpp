// The white 32-bit drawing surface and its rotated views
// (CDrawingSurface.h).

#include "CDrawingSurface.h"

#include <cstring>
#include <new>

#include "uerErrors.h"

CDrawingSurface* CDrawingSurface::newSurface(u32 width, u32 height) {
  constexpr u64 kLargest = 0xFFFFFFFEull;
  const u64 rowBytes = u64(width) * 4;
  // Compared by division: the product of two untrusted sizes may wrap.
  const bool fits = rowBytes <= kLargest && (!height || rowBytes <= kLargest / height);
  const u64 size = fits ? rowBytes * height : 0;
  CRetained<CDrawingSurface> surface(fits ? new (std::nothrow) CDrawingSurface : nullptr);
  if (surface) surface->m_bytes.reset(new (std::nothrow) u8[size ? size : 1]);
  if (!surface || !surface->m_bytes) {
    uerNoError(1000);
    return nullptr;
  }
  surface->m_width = width;
  surface->m_height = height;
  std::memset(surface->m_bytes.get(), 0xFF, size);
  return surface.detach();
}

int CDrawingSurface::normalizeRotation(int degrees, u32* rotation) {
  if (degrees % 90 != 0) return uerNoError(8000);
  int normalized = degrees % 360;
  if (normalized < 0) normalized += 360;
  *rotation = u32(normalized);
  return 1;
}

void CDrawingSurface::viewSize(u32 rotation, u32* width, u32* height) const {
  const bool turned = rotation == 90 || rotation == 270;
  *width = turned ? m_height : m_width;
  *height = turned ? m_width : m_height;
}

int CDrawingSurface::getRotatedPixels(u32 rotation, u32 left, u32 top, u32 right, u32 bottom, u32 bufferSize,
                                      void* buffer) {
  if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return uerNoError(8000);
  u32 viewWidth = 0, viewHeight = 0;
  viewSize(rotation, &viewWidth, &viewHeight);
  if (!buffer || left > right || top > bottom || right > viewWidth || bottom > viewHeight) return 0;
  const u64 rowBytes = u64(right - left) * 4;
  if (rowBytes * (bottom - top) > bufferSize) return 0;
  const u32 w = m_width, h = m_height;
  u8* out = static_cast<u8*>(buffer);
  if (rotation == 0) {
    // Upright, each row of the rectangle is one run of the surface's bytes.
    for (u32 y = top; y < bottom; ++y, out += rowBytes)
      std::memcpy(out, m_bytes.get() + (u64(y) * w + left) * 4, rowBytes);
    return 1;
  }
  for (u32 y = top; y < bottom; ++y) {
    for (u32 x = left; x < right; ++x, out += 4) {
      u32 sx = x, sy = y;
      switch (rotation) {
        case 90:
          sx = y, sy = h - 1 - x;
          break;
        case 180:
          sx = w - 1 - x, sy = h - 1 - y;
          break;
        case 270:
          sx = w - 1 - y, sy = x;
          break;
        default:
          break;
      }
      std::memcpy(out, m_bytes.get() + (u64(sy) * w + sx) * 4, 4);
    }
  }
  return 1;
}
