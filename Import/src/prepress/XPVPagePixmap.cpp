// The pages of an XPV preview as one pixmap (CXPVPagePixmap.h).

#include "CXPVPagePixmap.h"

#include <new>
#include <utility>

#include "ModuleIdentity.h"
#include "XPVReader.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

}  // namespace

CXPVPagePixmap::CXPVPagePixmap(std::shared_ptr<CXPVReader> reader, int multiPage)
    : m_reader(std::move(reader)), m_multiPage(multiPage) {
  // The module's usage count is held for the object's whole life; the destructor gives it back, so
  // the two calls must stay paired.
  increaseModuleUsage(__FILE__, __LINE__);
}

CXPVPagePixmap::~CXPVPagePixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

void CXPVPagePixmap::OnFinalRelease() {
  // Once the reader is dropped, getPageCount and pictureOfPage report failure instead of reaching
  // the file.
  m_reader.reset();
  CPagePicturePixmap::OnFinalRelease();
}

int CXPVPagePixmap::createPixmap(const std::shared_ptr<CXPVReader>& reader, int multiPage, IPixmap** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!reader) return 0;
  CXPVPagePixmap* const made = new (std::nothrow) CXPVPagePixmap(reader, multiPage);
  if (!made) return uerNoError(kOutOfMemory);
  // Page 0 must load before the object is handed out, so a caller gets no pixmap without a first
  // picture.
  const bool handed = made->setPage(0) == kcomSuccess &&
                      made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Drops the creator's reference on both outcomes; after a success, the reference taken by the
  // query keeps the object alive.
  made->ExternalRelease();
  return handed ? 1 : 0;
}

tResultCode CXPVPagePixmap::getPageCount(unsigned* count) {
  if (!count || !m_reader) return kcomFailure;
  *count = m_reader->getPageCount();
  return kcomSuccess;
}

tResultCode CXPVPagePixmap::getMaxSizes(unsigned*, unsigned*) { return kcomFailure; }

int CXPVPagePixmap::pictureOfPage(unsigned index, IPixmap** out) {
  return m_reader && m_reader->getPagePixmap(index, out);
}
