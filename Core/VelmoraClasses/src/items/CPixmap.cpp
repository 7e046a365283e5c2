// The object form of one pixmap (CPixmap.h): each operation takes a counted
// copy of the wrapped IPixmap under the lock and calls it outside the lock,
// so a slow decoder never holds up a reset.

#include "CPixmap.h"

#include <cstdint>
#include <new>

#include "CCthLockGuard.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The pages of `pixmap`, or null for a pixmap without pages.
CInterfacePtr<IMultiPage> multiPageOf(IPixmap* pixmap) {
  CInterfacePtr<IMultiPage> multiPage;
  if (comFailed(pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&multiPage)))) multiPage = nullptr;
  return multiPage;
}

}  // namespace

CPixmap::CPixmap() : CObjectHeap("Pixmap") {}

CPixmap::~CPixmap() { CPixmap::reset(); }

int CPixmap::newObject(IPixmap* pixmap, CPixmap** out) {
  *out = new (std::nothrow) CPixmap;
  if (!*out) return uerNoError(kOutOfMemory);
  return (*out)->initialize(pixmap);
}

int CPixmap::initialize(IPixmap* pixmap) {
  CInterfacePtr<IPixmap> replaced;
  Guard guard(m_lock);
  replaced = m_pixmap;
  m_pixmap = pixmap;
  return 1;
}

void CPixmap::reset() {
  // Released after the lock: the pixmap's last release may take a while.
  CInterfacePtr<IPixmap> released;
  Guard guard(m_lock);
  released = m_pixmap;
  m_pixmap = nullptr;
}

CInterfacePtr<IPixmap> CPixmap::wrapped() {
  CInterfacePtr<IPixmap> pixmap;
  {
    Guard guard(m_lock);
    pixmap = m_pixmap;
  }
  if (!pixmap) uerNoError(kMissingMember);
  return pixmap;
}

int CPixmap::checkConsistency(IPixmap** out) {
  CInterfacePtr<IPixmap> pixmap = wrapped();
  if (!pixmap) return 0;
  if (out) *out = pixmap.detach();
  return 1;
}

int CPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  const CInterfacePtr<IPixmap> pixmap = wrapped();
  unsigned depth = 0, w = 0, h = 0;
  if (!pixmap || comFailed(pixmap->getInfo(&depth, &w, &h))) return 0;
  if (bitsPerPixel) *bitsPerPixel = depth;
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}

int CPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                             CStdArray<unsigned char>* pixels) {
  if (right < left || bottom < top) return 0;
  const CInterfacePtr<IPixmap> pixmap = wrapped();
  unsigned depth = 0, width = 0, height = 0;
  if (!pixmap || comFailed(pixmap->getInfo(&depth, &width, &height))) return 0;
  // The pixmap refuses a rectangle outside the picture anyway: refused
  // here, it costs no array of its size.
  if (right > width || bottom > height) return 0;
  const u64 bytes = pixmapRowBytes(right - left, depth) * (bottom - top);
  if (bytes > UINT32_MAX) return 0;
  if (!pixels->initialize(u32(bytes))) return 0;
  return comFailed(pixmap->getPixelsInRect(left, top, right, bottom, u32(bytes), pixels->elements)) ? 0 : 1;
}

int CPixmap::getQuality(int* quality) {
  const CInterfacePtr<IPixmap> pixmap = wrapped();
  return pixmap && !comFailed(pixmap->getQuality(quality)) ? 1 : 0;
}

int CPixmap::setQuality(int quality) {
  const CInterfacePtr<IPixmap> pixmap = wrapped();
  return pixmap && !comFailed(pixmap->setQuality(quality)) ? 1 : 0;
}

CInterfacePtr<IMultiPage> CPixmap::pages() {
  const CInterfacePtr<IPixmap> pixmap = wrapped();
  return pixmap ? multiPageOf(pixmap) : CInterfacePtr<IMultiPage>();
}

int CPixmap::supportsMultiPage(int* result) {
  const CInterfacePtr<IPixmap> pixmap = wrapped();
  if (!pixmap) return 0;
  *result = multiPageOf(pixmap) ? 1 : 0;
  return 1;
}

int CPixmap::getPageCount(unsigned* count) {
  const CInterfacePtr<IMultiPage> multiPage = pages();
  return multiPage && !comFailed(multiPage->getPageCount(count)) ? 1 : 0;
}

int CPixmap::setPage(unsigned page) {
  const CInterfacePtr<IMultiPage> multiPage = pages();
  return multiPage && !comFailed(multiPage->setPage(page)) ? 1 : 0;
}
