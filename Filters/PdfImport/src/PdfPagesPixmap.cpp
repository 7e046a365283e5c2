// The pixmap of a PDF document's pages (PdfPagesPixmap.h).

#include "PdfPagesPixmap.h"

#include <algorithm>
#include <new>

#include "ModuleIdentity.h"
#include "PdfDocument.h"
#include "PopplerMessages.h"
#include "uerErrors.h"

namespace {

// Presents a document's pages as one pixmap, drawing a page through the shared document when it is
// asked for. createPixmap stores the document, subject and size before selecting page 0, because
// pictureOfPage reads all of them. After OnFinalRelease has let the document go, page counts and
// drawing fail.
constexpr int kOutOfMemory = 1000;

}  // namespace

CPdfPagesPixmap::CPdfPagesPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CPdfPagesPixmap::~CPdfPagesPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPdfPagesPixmap::OnFinalRelease() {
  m_document.reset();
  CPagePicturePixmap::OnFinalRelease();
}

int CPdfPagesPixmap::createPixmap(const std::shared_ptr<CPdfDocument>& document, const CXString& subject,
                                  unsigned width, unsigned height, IPixmap** out) {
  *out = nullptr;
  CPdfPagesPixmap* const made = new (std::nothrow) CPdfPagesPixmap;
  if (!made) return uerNoError(kOutOfMemory);
  made->m_document = document;
  made->m_subject = subject;
  // A side of 0 becomes 1, and one above kPdfMaxPictureSide is cut to it.
  made->m_width = std::clamp(width, 1u, kPdfMaxPictureSide);
  made->m_height = std::clamp(height, 1u, kPdfMaxPictureSide);
  const bool handed = made->setPage(0) == kcomSuccess &&
                      made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Gives up the creating reference, so that after success the caller holds just the one from the
  // query.
  made->ExternalRelease();
  return handed ? 1 : 0;
}

tResultCode CPdfPagesPixmap::getPageCount(unsigned* count) {
  if (!count || !m_document) return kcomFailure;
  *count = m_document->pageCount();
  return kcomSuccess;
}

tResultCode CPdfPagesPixmap::getMaxSizes(unsigned* width, unsigned* height) {
  if (!width || !height) return kcomFailure;
  *width = m_width;
  *height = m_height;
  return kcomSuccess;
}

int CPdfPagesPixmap::pictureOfPage(unsigned index, IPixmap** out) {
  if (!m_document) return 0;
  // Stands before the drawing so that what poppler says about this page is logged under m_subject,
  // even when the page fails to draw.
  CPopplerMessages messages;
  const bool drawn = m_document->drawPage(index, m_width, m_height, out) == kcomSuccess;
  messages.logAndClear(m_subject);
  return drawn ? 1 : 0;
}
