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
constexpr int kNoSlidePicture = 51012;
constexpr u64 kLargestJPEG = 0xFFFFFFFFull;

}  // namespace

CPowerPointPixmap::CPowerPointPixmap() : CPagePicturePixmap(kNoSlidePicture) { increaseModuleUsage(__FILE__, __LINE__); }

CPowerPointPixmap::~CPowerPointPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPowerPointPixmap::OnFinalRelease() {
  m_slides.removeAll();
  m_document = nullptr;
  CPagePicturePixmap::OnFinalRelease();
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
  const int decoded = getPixmapFromJPEGStream(stream, pixmap);
  stream = nullptr;
  file->deleteFile();
  return decoded;
}

tResultCode CPowerPointPixmap::getPageCount(unsigned* count) {
  *count = m_slides.count;
  return kcomSuccess;
}

tResultCode CPowerPointPixmap::getMaxSizes(unsigned*, unsigned*) { return kcomNotImplemented; }

int CPowerPointPixmap::pictureOfPage(unsigned index, IPixmap** out) {
  return index < m_slides.count && getPixmap(m_slides.elements[index].slideIndex, out);
}
