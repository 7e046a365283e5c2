// Poppler documents kept open between records (PdfOpenDocuments.h).

#include "PdfOpenDocuments.h"

#include <utility>

#include "PdfDocument.h"

CPdfOpenDocuments& CPdfOpenDocuments::shared() {
  static CPdfOpenDocuments documents;
  return documents;
}

std::shared_ptr<CPdfDocument> CPdfOpenDocuments::checkOut(const tPdfFileIdentity& file) {
  // The one given back last, whose pages were read most recently.
  return m_waiting.take(file).value_or(nullptr);
}

void CPdfOpenDocuments::checkIn(const tPdfFileIdentity& file, std::shared_ptr<CPdfDocument> document) {
  // A document closed to make room is closed once the list's lock is let
  // go: poppler's teardown is no reason to hold up other threads.
  if (document) m_waiting.add(file, std::move(document));
}
