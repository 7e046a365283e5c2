// The slide pixmap (PowerPointPixmap.h). Relies on AssetFilePaths.h for
// the temporary JPEG file, the document for rendering and the components
// factory for decoding.

#include "PowerPointPixmap.h"

#include <memory>
#include <new>

#include "AssetFilePaths.h"
#include "IFileRef.h"
#include "ModuleIdentity.h"
#include "osFileSpec.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr int kNoPage = 51012;
constexpr u64 kLargestJPEG = 0xFFFFFFFFull;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPowerPointPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CPowerPointPixmap, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CPowerPointPixmap, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

CPowerPointPixmap::CPowerPointPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CPowerPointPixmap::~CPowerPointPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPowerPointPixmap::OnFinalRelease() {
  m_slides.removeAll();
  m_page = nullptr;
  m_document = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CPowerPointPixmap::newObject(CPowerPointDocument* document, const CSlide& slide, IPixmap** pixmap) {
  CPowerPointPixmap* const made = new (std::nothrow) CPowerPointPixmap();
  if (!made) return uerNoError(kOutOfMemory);
  const bool handed = made->initialize(document, slide) &&
                      made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap)) == kcomSuccess;
  made->ExternalRelease();
  return handed;
}

int CPowerPointPixmap::initialize(CPowerPointDocument* document, const CSlide& slide) {
  if (!document) return 0;
  m_document = document;
  if (slide.slideID != -1) {
    if (!m_slides.append(slide)) return 0;
  } else if (!document->getSlideIDs(&m_slides)) {
    return 0;
  }
  return setPage(0) == kcomSuccess;
}

int CPowerPointPixmap::getPixmapFromJPEGStream(IDataStream* stream, IPixmap** pixmap) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size < 1 || size > kLargestJPEG) return 0;
  std::unique_ptr<u8[]> data(new (std::nothrow) u8[size]);
  if (!data) return uerNoError(kOutOfMemory);
  return stream->setPos(0) == kcomSuccess && stream->read(data.get(), size) == kcomSuccess &&
         createMemoryPixmapInstanceFromJPEG(data.get(), unsigned(size), 0, 0, pixmap) == kcomSuccess && *pixmap;
}

int CPowerPointPixmap::getPixmap(long long slideIndex, IPixmap** pixmap) {
  CInterfacePtr<IFileRef> file;
  CXString path;
  if (!createTempFile(&file, &path)) return 0;
  osFileSpec native;
  double version = 0;
  CInterfacePtr<IAssetStoreMgr> manager;
  CInterfacePtr<IDataStream> stream;
  if (file->resolveNativeFileSpec(&native) != kcomSuccess || !m_document->getPowerPointVersion(&version) ||
      !m_document->getAssetStoreMgr(&manager) ||
      !m_document->getJPEG(path.getUCharPtrReadOnlyTerminated(), long(slideIndex)) ||
      file->openFile(kFileAccessRead, &stream) != kcomSuccess || !stream) {
    file->deleteFile();
    return 0;
  }
  return getPixmapFromJPEGStream(stream, pixmap);
}

IPixmap* CPowerPointPixmap::page() {
  if (!m_page) uerNoError(kNoPage);
  return m_page;
}

// ---- IPixmap

tResultCode CPowerPointPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  IPixmap* const held = page();
  return held ? held->getInfo(bitsPerPixel, width, height) : kcomFailure;
}

tResultCode CPowerPointPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                               unsigned bufferSize, void* buffer) {
  IPixmap* const held = page();
  return held ? held->getPixelsInRect(left, top, right, bottom, bufferSize, buffer) : kcomFailure;
}

tResultCode CPowerPointPixmap::getQuality(int* quality) {
  IPixmap* const held = page();
  return held ? held->getQuality(quality) : kcomFailure;
}

tResultCode CPowerPointPixmap::setQuality(int quality) {
  IPixmap* const held = page();
  return held ? held->setQuality(quality) : kcomFailure;
}

// ---- IMultiPage

tResultCode CPowerPointPixmap::getPageCount(unsigned* count) {
  *count = m_slides.count;
  return kcomSuccess;
}

tResultCode CPowerPointPixmap::setPage(unsigned page) {
  if (page == m_currentPage && m_page) return kcomSuccess;
  if (page >= m_slides.count) return kcomFailure;
  CInterfacePtr<IPixmap> rendered;
  if (!getPixmap(m_slides.elements[page].slideIndex, &rendered)) return kcomFailure;
  m_page = rendered;
  m_currentPage = page;
  return kcomSuccess;
}

// ---- The interface parts hand every call to the class.

#define PPT_PIXMAP_CALL(Part, call)               \
  ORVAN_METHOD_PROLOGUE(CPowerPointPixmap, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointPixmap, IPixmap)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointPixmap, IMultiPage)

tResultCode CPowerPointPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  PPT_PIXMAP_CALL(IPixmap, getInfo(bitsPerPixel, width, height));
}
tResultCode CPowerPointPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                        unsigned bufferSize, void* buffer) {
  PPT_PIXMAP_CALL(IPixmap, getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
tResultCode CPowerPointPixmap::XIPixmap::getQuality(int* quality) { PPT_PIXMAP_CALL(IPixmap, getQuality(quality)); }
tResultCode CPowerPointPixmap::XIPixmap::setQuality(int quality) { PPT_PIXMAP_CALL(IPixmap, setQuality(quality)); }
tResultCode CPowerPointPixmap::XIMultiPage::getPageCount(unsigned* count) {
  PPT_PIXMAP_CALL(IMultiPage, getPageCount(count));
}
tResultCode CPowerPointPixmap::XIMultiPage::setPage(unsigned index) { PPT_PIXMAP_CALL(IMultiPage, setPage(index)); }
tResultCode CPowerPointPixmap::XIMultiPage::getMaxSizes(unsigned*, unsigned*) { return kcomNotImplemented; }

#undef PPT_PIXMAP_CALL
