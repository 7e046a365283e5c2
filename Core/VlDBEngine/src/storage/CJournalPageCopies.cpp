// The newest content of a few journaled pages (CJournalPageCopies.h).

#include "storage/CJournalPageCopies.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

// Holds a small set of page contents, searched linearly by page number. keep and keepWithinRoom
// both go through find, add and store, and differ only in what happens when the set is full.
// Forgotten entries hand their buffers to m_spare, from which add takes them before it allocates.
CJournalPageCopies::CJournalPageCopies(unsigned pageSize, unsigned most) : m_pageSize(pageSize), m_most(most) {
  assert(pageSize > 0);
}

CJournalPageCopies::tCopy* CJournalPageCopies::find(unsigned page) {
  for (tCopy& copy : m_copies) {
    if (copy.page == page) return &copy;
  }
  return nullptr;
}

int CJournalPageCopies::read(unsigned page, void* data) {
  const tCopy* const copy = find(page);
  if (!copy) return 0;
  std::memcpy(data, copy->bytes.get(), m_pageSize);
  return 1;
}

int CJournalPageCopies::holds(unsigned page) { return find(page) ? 1 : 0; }

const unsigned char* CJournalPageCopies::bytesOf(unsigned page) {
  const tCopy* const copy = find(page);
  return copy ? copy->bytes.get() : nullptr;
}

// The entry comes back with no page of its own yet, so the caller must store into it at once. The
// pointer holds only until m_copies changes.
CJournalPageCopies::tCopy* CJournalPageCopies::add() {
  tCopy made;
  if (!m_spare.empty()) {
    made.bytes = std::move(m_spare.back());
    m_spare.pop_back();
  } else {
    made.bytes.reset(new (std::nothrow) unsigned char[m_pageSize]);
    if (!made.bytes) return nullptr;
  }
  try {
    m_copies.push_back(std::move(made));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &m_copies.back();
}

void CJournalPageCopies::store(tCopy* copy, unsigned page, const void* data) {
  copy->page = page;
  // The stamp orders copies by when they were last stored; read does not renew it. With room for
  // two, keeping pages 5, 9, 5 and then 7 replaces 9.
  copy->written = ++m_writes;
  std::memcpy(copy->bytes.get(), data, m_pageSize);
}

void CJournalPageCopies::keep(unsigned page, const void* data) {
  tCopy* copy = find(page);
  if (!copy && m_copies.size() >= m_most) {
    // The copy kept longest ago makes way.
    copy = &*std::min_element(m_copies.begin(), m_copies.end(),
                              [](const tCopy& a, const tCopy& b) { return a.written < b.written; });
  }
  if (!copy) copy = add();
  if (copy) store(copy, page, data);
}

void CJournalPageCopies::keepWithinRoom(unsigned page, const void* data) {
  tCopy* copy = find(page);
  // A full set still lets a page that already has a copy be updated; only a new page is turned
  // away.
  if (!copy && m_copies.size() < m_most) copy = add();
  if (copy) store(copy, page, data);
}

template <typename tForgotten>
void CJournalPageCopies::forgetWhere(tForgotten forgotten) {
  // partition may reorder the copies, which is harmless because find compares page numbers and age
  // is held in the stamps.
  const auto kept = std::partition(m_copies.begin(), m_copies.end(), [&](const tCopy& copy) { return !forgotten(copy); });
  for (auto it = kept; it != m_copies.end(); ++it) {
    try {
      m_spare.push_back(std::move(it->bytes));
    } catch (const std::bad_alloc&) {
      // The buffer is freed with its entry.
    }
  }
  m_copies.erase(kept, m_copies.end());
}

void CJournalPageCopies::forget(unsigned page) {
  forgetWhere([page](const tCopy& copy) { return copy.page == page; });
}

void CJournalPageCopies::forgetFrom(unsigned first) {
  forgetWhere([first](const tCopy& copy) { return copy.page >= first; });
}

// Spare buffers go as well, so this gives back the page memory that forget and forgetFrom hold on
// to.
void CJournalPageCopies::clear() {
  m_copies.clear();
  m_spare.clear();
}
