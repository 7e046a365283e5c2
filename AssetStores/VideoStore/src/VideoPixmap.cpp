// The video readers' pixmap (VideoPixmap.h), in a memory handle of the
// base library.

#include "VideoPixmap.h"

#include <algorithm>

#include <cstring>
#include <new>

#include "IPixmap.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr unsigned kBitsPerPixel = 24;
constexpr u64 kBytesPerPixel = 3;

// Locks a handle for the time of a conversion and restores its state.
class CHandleLock {
 public:
  // The saved state makes nested locks of one handle unwind properly. If a caller passes the same
  // handle for two planes, the destructors run in reverse order and the state saved by the first
  // lock is restored last.
  explicit CHandleLock(u8** handle) : m_handle(handle), m_previous(ommSetHdlLock(handle, 1)) {}
  ~CHandleLock() { ommSetHdlLock(m_handle, m_previous); }
  CHandleLock(const CHandleLock&) = delete;
  CHandleLock& operator=(const CHandleLock&) = delete;

  // The pointer is read from the handle at the time of the call, so it may be used only while this
  // lock lives.
  const int16_t* samples() const { return reinterpret_cast<const int16_t*>(*m_handle); }

 private:
  u8** m_handle;
  int m_previous;
};

}  // namespace

CVideoPixmap* CVideoPixmap::create() { return new (std::nothrow) CVideoPixmap; }

CVideoPixmap::~CVideoPixmap() {
  if (m_pixels) ommDisposeHdl(m_pixels);
}

bool CVideoPixmap::allocate(u32 width, u32 height) {
  // Widened before multiplying: 40000 x 40000 x 3 is 4,800,000,000 bytes, which in 32 bits would
  // wrap to 505,032,704 and slip under the size limit.
  const u64 bytes = u64(width) * height * kBytesPerPixel;
  u8** pixels = nullptr;
  if (bytes > kommMaxHandleSize) {
    uerNoError(kOutOfMemory);
    return false;
  }
  // The new block is obtained before the old one is released, so a failed allocation leaves the
  // previous pixels, width and height as they were.
  if (!ommNewHdl(u32(bytes), 0, &pixels)) return false;
  if (m_pixels) ommDisposeHdl(m_pixels);
  m_pixels = pixels;
  m_width = width;
  m_height = height;
  describeImage(kBitsPerPixel, width, height);
  return true;
}

int CVideoPixmap::initializeBackground(u32 width, u32 height, u8 red, u8 green, u8 blue) {
  if (!allocate(width, height)) return 0;
  CHandleLock lock(m_pixels);
  u8* const pixels = *m_pixels;
  const u64 count = u64(width) * height;
  for (u64 i = 0; i < count; ++i) {
    pixels[kBytesPerPixel * i] = red;
    pixels[kBytesPerPixel * i + 1] = green;
    pixels[kBytesPerPixel * i + 2] = blue;
  }
  return 1;
}

tResultCode CVideoPixmap::initializeRGB(u32 width, u32 height, const u8* bytes) {
  // Null bytes are refused before anything is allocated, so an earlier picture survives the
  // failure.
  if (!bytes || !allocate(width, height)) return kcomFailure;
  CHandleLock lock(m_pixels);
  std::memcpy(*m_pixels, bytes, size_t(u64(width) * height * kBytesPerPixel));
  return kcomSuccess;
}

int CVideoPixmap::newRGB(u32 width, u32 height, const u8* bytes, IPixmap** out) {
  CVideoPixmap* const pixmap = create();
  if (!pixmap) return uerNoError(kOutOfMemory);
  const bool made = pixmap->initializeRGB(width, height, bytes) == kcomSuccess &&
                    pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Drops the reference from create(). After a successful query the caller's reference keeps the
  // pixmap alive; after a failure this was the last one.
  pixmap->ExternalRelease();
  return made;
}

tResultCode CVideoPixmap::initialize(u32 width, u32 height, u8** plane1, u8** plane2, u8** plane3,
                                     const double* matrix) {
  const u64 count = u64(width) * height;
  for (u8** plane : {plane1, plane2, plane3}) {
    // Checked before allocate, so a bad plane does not cost the current picture. A 720 x 576
    // picture needs 829,440 bytes in each plane.
    if (!plane || !*plane || ommGetHdlSize(plane) < count * sizeof(int16_t)) return kcomFailure;
  }
  if (!matrix || !allocate(width, height)) return kcomFailure;
  // The matrix and the planes in locals: stores through the byte pointer
  // could alias them, and the compiler would read them again per pixel.
  double m[12];
  std::copy(matrix, matrix + 12, m);
  // The lock on m_pixels has to follow allocate, which replaces that handle.
  CHandleLock a(plane1), b(plane2), c(plane3), pixels(m_pixels);
  const int16_t* const ys = a.samples();
  const int16_t* const cbs = b.samples();
  const int16_t* const crs = c.samples();
  u8* const out = *m_pixels;
  for (u64 i = 0; i < count; ++i) {
    convertPixel(m, ys[i], cbs[i], crs[i], out + kBytesPerPixel * i);
  }
  return kcomSuccess;
}

tResultCode CVideoPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  CRasterPixmap::getInfo(bitsPerPixel, width, height);
  return kcomSuccess;
}

tResultCode CVideoPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                     unsigned char* buffer) {
  CHandleLock lock(m_pixels);
  const u64 rowBytes = pixmapRowBytes(right - left, kBitsPerPixel);
  for (u64 row = top; row < bottom; ++row) {
    // Source rows are m_width pixels apart, target rows only the rectangle's width. In a picture
    // 100 pixels wide, row 2 with left 10 starts at byte (2 x 100 + 10) x 3 = 630.
    std::memcpy(buffer + (row - top) * rowBytes, *m_pixels + (row * m_width + left) * kBytesPerPixel, size_t(rowBytes));
  }
  return kcomSuccess;
}
