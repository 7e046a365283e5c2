// The newest content of a few journaled pages (CJournalPageCopies.h).

#include "storage/CJournalPageCopies.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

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

void CJournalPageCopies::keep(unsigned page, const void* data) {
  tCopy* copy = find(page);
  if (!copy && m_copies.size() >= m_most) {
    // The copy kept longest ago makes way.
    copy = &*std::min_element(m_copies.begin(), m_copies.end(),
                              [](const tCopy& a, const tCopy& b) { return a.written < b.written; });
  }
  if (!copy) {
    tCopy made;
    made.bytes.reset(new (std::nothrow) unsigned char[m_pageSize]);
    if (!made.bytes) return;
    try {
      m_copies.push_back(std::move(made));
    } catch (const std::bad_alloc&) {
      return;
    }
    copy = &m_copies.back();
  }
  copy->page = page;
  copy->written = ++m_writes;
  std::memcpy(copy->bytes.get(), data, m_pageSize);
}

void CJournalPageCopies::forget(unsigned page) {
  m_copies.erase(
      std::remove_if(m_copies.begin(), m_copies.end(), [page](const tCopy& copy) { return copy.page == page; }),
      m_copies.end());
}

void CJournalPageCopies::forgetFrom(unsigned first) {
  m_copies.erase(
      std::remove_if(m_copies.begin(), m_copies.end(), [first](const tCopy& copy) { return copy.page >= first; }),
      m_copies.end());
}

void CJournalPageCopies::clear() { m_copies.clear(); }
