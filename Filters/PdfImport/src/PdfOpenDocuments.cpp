// Poppler documents kept open between records (PdfOpenDocuments.h).

#include "PdfOpenDocuments.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "PdfDocument.h"

CPdfOpenDocuments& CPdfOpenDocuments::shared() {
  static CPdfOpenDocuments documents;
  return documents;
}

std::shared_ptr<CPdfDocument> CPdfOpenDocuments::checkOut(const tPdfFileIdentity& file) {
  // The one given back last, whose pages were read most recently.
  return m_waiting.take(file).value_or(nullptr);
}

void CPdfOpenDocuments::checkIn(const tPdfFileIdentity& file, std::shared_ptr<CPdfDocument> document,
                                unsigned pages) {
  if (!document) return;
  {
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto same = std::find_if(m_pagesToRead.begin(), m_pagesToRead.end(),
                                   [&](const tPagesToRead& counted) { return counted.file == file; });
    if (same != m_pagesToRead.end()) m_pagesToRead.erase(same);
    if (m_pagesToRead.size() >= kPdfMaxCountedFiles) m_pagesToRead.pop_front();
    m_pagesToRead.push_back({file, pages});
  }
  // A document closed to make room is closed once the list's lock is let
  // go: poppler's teardown is no reason to hold up other threads.
  m_waiting.add(file, std::move(document));
}

void CPdfOpenDocuments::pageRead(const tPdfFileIdentity& file, std::shared_ptr<CPdfDocument> document) {
  if (!document) return;
  bool allRead = false;
  {
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto counted = std::find_if(m_pagesToRead.begin(), m_pagesToRead.end(),
                                      [&](const tPagesToRead& entry) { return entry.file == file; });
    if (counted != m_pagesToRead.end()) {
      if (counted->left > 0) --counted->left;
      allRead = counted->left == 0;
    }
  }
  if (!allRead) {
    m_waiting.add(file, std::move(document));
    return;
  }
  // Closed here, outside the lists' locks, with the given one.
  std::vector<std::shared_ptr<CPdfDocument>> closed;
  while (std::optional<std::shared_ptr<CPdfDocument>> waiting = m_waiting.take(file)) closed.push_back(*waiting);
}
