// The records of one read-ahead of an item collection (RecordWindow.h).

#include "catalogs/RecordWindow.h"

#include <algorithm>
#include <utility>

#include "session/ComponentResult.h"
#include "uerErrors.h"

CRecordWindow::~CRecordWindow() { clear(); }

void CRecordWindow::clear() {
  for (CRecordCacheEntry* entry : m_entries) {
    if (entry) entry->Release();
  }
  m_entries.clear();
  m_ids.clear();
  m_gone.clear();
  m_fields.clear();
  m_first = 0;
  m_next = 0;
}

void CRecordWindow::swap(CRecordWindow& other) {
  std::swap(m_first, other.m_first);
  std::swap(m_next, other.m_next);
  m_ids.swap(other.m_ids);
  m_entries.swap(other.m_entries);
  m_gone.swap(other.m_gone);
  std::swap(m_fields, other.m_fields);
}

int CRecordWindow::read(ICollectionRecordBatch* batch, unsigned first, const int* ids, unsigned count,
                        const CStdSet<unsigned>& fields) {
  clear();
  std::vector<tBatchRecord> records(count);
  unsigned answered = 0;
  if (!succeeded(batch->getRecordsByID(ids, count, fields, records.data(), &answered))) return 0;
  m_fields = fields;
  m_first = first;
  m_ids.assign(ids, ids + answered);
  m_entries.assign(answered, nullptr);
  m_gone.assign(answered, 0);
  for (unsigned index = 0; index < answered; ++index) {
    if (!records[index].record) {
      m_gone[index] = 1;
    } else if (!CRecordCacheEntry::newObject(records[index].record, &m_entries[index]) ||
               !m_entries[index]->setFieldIDs(fields)) {
      clear();
      return 0;
    }
  }
  return 1;
}

size_t CRecordWindow::indexOf(int id) const {
  // A walk takes the records in their order: the search starts behind the
  // record taken last.
  const size_t start = std::min(m_next, m_ids.size());
  for (size_t index = start; index < m_ids.size(); ++index) {
    if (m_ids[index] == id) return index;
  }
  for (size_t index = 0; index < start; ++index) {
    if (m_ids[index] == id) return index;
  }
  return m_ids.size();
}

int CRecordWindow::take(int id, const CStdSet<unsigned>& wanted, CRecordCacheEntry** entry, unsigned* position) {
  *entry = nullptr;
  const size_t index = indexOf(id);
  if (index == m_ids.size() || (!m_entries[index] && !m_gone[index])) return 0;
  CStdSet<unsigned>::CIterator it;
  unsigned field = 0;
  wanted.iterator(&it);
  while (it.next(&field)) {
    if (!m_fields.contains(field)) return 0;
  }
  *entry = m_entries[index];
  m_entries[index] = nullptr;
  m_gone[index] = 0;
  m_next = index + 1;
  *position = m_first + unsigned(index);
  return 1;
}

int CRecordWindow::isGone(int id) const {
  const size_t index = indexOf(id);
  return index < m_ids.size() && m_gone[index];
}

void CRecordWindow::drop(int id) {
  const size_t index = indexOf(id);
  if (index == m_ids.size()) return;
  if (m_entries[index]) m_entries[index]->Release();
  m_entries[index] = nullptr;
  m_gone[index] = 0;
}
