// The pages of an XPV preview as one pixmap (CXPVPagePixmap.h).

#include "CXPVPagePixmap.h"

#include <new>
#include <utility>

#include "ModuleIdentity.h"
#include "XPVReader.h"
#include "uerErrors.h"

namespace {

constexpr int kNoPicture = 8000;
constexpr int kOutOfMemory = 1000;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CXPVPagePixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CXPVPagePixmap, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CXPVPagePixmap, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

CXPVPagePixmap::CXPVPagePixmap(std::shared_ptr<CXPVReader> reader, int multiPage)
    : m_reader(std::move(reader)), m_multiPage(multiPage) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CXPVPagePixmap::~CXPVPagePixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

void CXPVPagePixmap::OnFinalRelease() {
  m_picture = nullptr;
  m_reader.reset();
  COrvanTarget::OnFinalRelease();
}

int CXPVPagePixmap::createPixmap(const std::shared_ptr<CXPVReader>& reader, int multiPage, IPixmap** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!reader) return 0;
  CXPVPagePixmap* const made = new (std::nothrow) CXPVPagePixmap(reader, multiPage);
  if (!made) return uerNoError(kOutOfMemory);
  const bool handed = made->setPage(0) == kcomSuccess &&
                      made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  made->ExternalRelease();
  return handed ? 1 : 0;
}

tResultCode CXPVPagePixmap::query(const _GUID& iid, void** out) {
  if (iid == IID_IMultiPage && !m_multiPage) {
    *out = nullptr;
    return kcomNoInterface;
  }
  return ExternalQueryInterface(iid, out);
}

IPixmap* CXPVPagePixmap::picture() {
  if (!m_picture) uerNoError(kNoPicture);
  return m_picture;
}

// ---- IPixmap

tResultCode CXPVPagePixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  IPixmap* const held = picture();
  return held ? held->getInfo(bitsPerPixel, width, height) : kcomFailure;
}

tResultCode CXPVPagePixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                            unsigned bufferSize, void* buffer) {
  IPixmap* const held = picture();
  return held ? held->getPixelsInRect(left, top, right, bottom, bufferSize, buffer) : kcomFailure;
}

tResultCode CXPVPagePixmap::getQuality(int* quality) {
  IPixmap* const held = picture();
  return held ? held->getQuality(quality) : kcomFailure;
}

tResultCode CXPVPagePixmap::setQuality(int quality) {
  IPixmap* const held = picture();
  return held ? held->setQuality(quality) : kcomFailure;
}

// ---- IMultiPage

tResultCode CXPVPagePixmap::getPageCount(unsigned* count) {
  if (!count || !m_reader) return kcomFailure;
  *count = m_reader->getPageCount();
  return kcomSuccess;
}

tResultCode CXPVPagePixmap::setPage(unsigned index) {
  if (!m_reader) return kcomFailure;
  if (index == m_currentPage && m_picture) return kcomSuccess;
  CInterfacePtr<IPixmap> page;
  // The reader records error 8000 for a page past the last.
  if (!m_reader->getPagePixmap(index, &page) || !page) return kcomFailure;
  m_picture = page;
  m_currentPage = index;
  return kcomSuccess;
}

// ---- The interface parts hand every call to the class.

#define XPV_PIXMAP_CALL(Part, call)            \
  ORVAN_METHOD_PROLOGUE(CXPVPagePixmap, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CXPVPagePixmap, IPixmap, query)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CXPVPagePixmap, IMultiPage, query)

tResultCode CXPVPagePixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  XPV_PIXMAP_CALL(IPixmap, getInfo(bitsPerPixel, width, height));
}
tResultCode CXPVPagePixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                      unsigned bufferSize, void* buffer) {
  XPV_PIXMAP_CALL(IPixmap, getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
tResultCode CXPVPagePixmap::XIPixmap::getQuality(int* quality) { XPV_PIXMAP_CALL(IPixmap, getQuality(quality)); }
tResultCode CXPVPagePixmap::XIPixmap::setQuality(int quality) { XPV_PIXMAP_CALL(IPixmap, setQuality(quality)); }
tResultCode CXPVPagePixmap::XIMultiPage::getPageCount(unsigned* count) {
  XPV_PIXMAP_CALL(IMultiPage, getPageCount(count));
}
tResultCode CXPVPagePixmap::XIMultiPage::setPage(unsigned index) { XPV_PIXMAP_CALL(IMultiPage, setPage(index)); }
tResultCode CXPVPagePixmap::XIMultiPage::getMaxSizes(unsigned*, unsigned*) { return kcomFailure; }

#undef XPV_PIXMAP_CALL
