// The pages of a project on a document server as one multi-page picture
// (QuarkDDSPagePixmap.h).

#include "QuarkDDSPagePixmap.h"

#include <new>

#include "QuarkDDSDocument.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr int kNoSuchPage = 8000;

}  // namespace

CQuarkDDSPagePixmap::CQuarkDDSPagePixmap(CQuarkDDSDocument* document, unsigned layout)
    : m_document(document), m_layout(layout) {
  m_document->ExternalAddRef();
}

CQuarkDDSPagePixmap::~CQuarkDDSPagePixmap() {
  if (m_document) m_document->ExternalRelease();
}

void CQuarkDDSPagePixmap::OnFinalRelease() {
  m_picture = nullptr;
  m_document->ExternalRelease();
  m_document = nullptr;
  CPagePicturePixmap::OnFinalRelease();
}

int CQuarkDDSPagePixmap::createPixmap(CQuarkDDSDocument* document, unsigned layout, unsigned index, IPixmap** out) {
  *out = nullptr;
  if (!document) return 0;
  CQuarkDDSPagePixmap* const made = new (std::nothrow) CQuarkDDSPagePixmap(document, layout);
  if (!made) return uerNoError(kOutOfMemory);
  const bool done = made->setPage(index) == kcomSuccess &&
                    made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  made->ExternalRelease();
  return done ? 1 : 0;
}

tResultCode CQuarkDDSPagePixmap::getPageCount(unsigned* count) {
  if (!count) return kcomFailure;
  const int known = m_layout ? m_document->getNumPages(m_layout, count) : m_document->getPageCount(count);
  return known ? kcomSuccess : kcomFailure;
}

tResultCode CQuarkDDSPagePixmap::getMaxSizes(unsigned*, unsigned*) { return kcomFailure; }

int CQuarkDDSPagePixmap::locate(unsigned index, unsigned* layout, unsigned* page) {
  unsigned count = 0;
  if (getPageCount(&count) != kcomSuccess) return 0;
  if (index >= count) return uerNoError(kNoSuchPage);
  if (!m_layout) return m_document->getLayoutPageFromPageIndex(index + 1, layout, page);
  *layout = m_layout;
  *page = index + 1;
  return 1;
}

int CQuarkDDSPagePixmap::pictureOfPage(unsigned index, IPixmap** out) {
  unsigned layout = 0, page = 0;
  if (!locate(index, &layout, &page)) return 0;
  m_picture = nullptr;
  return m_document->getPagePixmap(layout, page, 0, 0, out);
}
