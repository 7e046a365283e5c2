// The pages' texts handed from a document's record to its pages' records
// (PdfPageTexts.h).

#include "PdfPageTexts.h"

#include <algorithm>

namespace {

// Keeps page texts in one queue under one lock and hands each out once, counting the damage
// messages in the size. keep appends documents at the back and makeRoom drops them from the front.
// m_units must stay the sum of the entries' units, so whatever changes an entry's units also
// adjusts the total.
u64 unitsOf(const tPdfPageText& page) { return u64(page.text.length()) + page.damage.length(); }

}  // namespace

CPdfPageTexts& CPdfPageTexts::shared() {
  static CPdfPageTexts texts;
  return texts;
}

void CPdfPageTexts::keep(const tPdfFileIdentity& file, std::vector<tPdfPageText> pages) {
  tDocument document{file, {}, pages.size(), 0};
  for (const tPdfPageText& page : pages) document.units += unitsOf(page);
  document.pages.assign(std::make_move_iterator(pages.begin()), std::make_move_iterator(pages.end()));
  const std::lock_guard<std::mutex> hold(m_lock);
  // Matched by path alone, so the entry of an earlier state of the file goes even if the new one
  // is then refused.
  const auto same = std::find_if(m_documents.begin(), m_documents.end(),
                                 [&](const tDocument& kept) { return kept.file.path == file.path; });
  if (same != m_documents.end()) {
    m_units -= same->units;
    m_documents.erase(same);
  }
  // An entry without pages would never be erased by take, which counts down only after finding a
  // page.
  if (document.units > kPdfMaxKeptTextUnits || document.untaken == 0) return;
  makeRoom(document.units);
  m_units += document.units;
  m_documents.push_back(std::move(document));
}

bool CPdfPageTexts::take(const tPdfFileIdentity& file, unsigned index, tPdfPageText* page) {
  const std::lock_guard<std::mutex> hold(m_lock);
  const auto kept = std::find_if(m_documents.begin(), m_documents.end(),
                                 [&](const tDocument& document) { return document.file == file; });
  if (kept == m_documents.end() || index >= kept->pages.size() || !kept->pages[index]) return false;
  *page = std::move(*kept->pages[index]);
  // Moving out of an optional leaves it engaged, so this reset is what makes a second take of the
  // page fail.
  kept->pages[index].reset();
  const u64 units = unitsOf(*page);
  kept->units -= units;
  m_units -= units;
  if (--kept->untaken == 0) {
    m_units -= kept->units;
    m_documents.erase(kept);
  }
  return true;
}

void CPdfPageTexts::makeRoom(u64 units) {
  while (!m_documents.empty() &&
         (m_documents.size() >= kPdfMaxKeptDocuments || m_units + units > kPdfMaxKeptTextUnits)) {
    m_units -= m_documents.front().units;
    m_documents.pop_front();
  }
}
