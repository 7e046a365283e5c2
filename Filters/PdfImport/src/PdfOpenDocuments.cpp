// Poppler documents kept open between records (PdfOpenDocuments.h).

#include "PdfOpenDocuments.h"

#include <algorithm>

#include "PdfDocument.h"

CPdfOpenDocuments& CPdfOpenDocuments::shared() {
  static CPdfOpenDocuments documents;
  return documents;
}

std::shared_ptr<CPdfDocument> CPdfOpenDocuments::checkOut(const tPdfFileIdentity& file) {
  const std::lock_guard<std::mutex> hold(m_lock);
  // The one given back last, whose pages were read most recently.
  const auto waiting = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                                    [&](const auto& entry) { return entry.first == file; });
  if (waiting == m_waiting.rend()) return nullptr;
  std::shared_ptr<CPdfDocument> document = std::move(waiting->second);
  m_waiting.erase(std::next(waiting).base());
  return document;
}

void CPdfOpenDocuments::checkIn(const tPdfFileIdentity& file, std::shared_ptr<CPdfDocument> document) {
  if (!document) return;
  // A document closed here is closed once the lock is let go: poppler's
  // teardown is no reason to hold up other threads.
  std::shared_ptr<CPdfDocument> closed;
  const std::lock_guard<std::mutex> hold(m_lock);
  if (m_waiting.size() >= kPdfMaxOpenDocuments) {
    closed = std::move(m_waiting.front().second);
    m_waiting.pop_front();
  }
  m_waiting.emplace_back(file, std::move(document));
}
