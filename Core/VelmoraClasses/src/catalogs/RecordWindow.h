// CRecordWindow: the records that one read-ahead of an item collection
// brought in (CItemCollection.h): those of a run of the collection's
// positions, read in one frame of its collection component
// (ICollectionRecordBatch.h), each held as a record cache entry until an
// item load takes it or a table event drops it. A record the read found
// gone is held as gone, so that its load does not read ahead again.
//
// Not locked: the collection's lock guards the window it holds; a window
// is read outside that lock and then put in place.

#ifndef RECORD_WINDOW_H
#define RECORD_WINDOW_H

#include <vector>

#include "CItemCollection.h"
#include "CStdSet.h"
#include "ICollectionRecordBatch.h"

class CRecordWindow {
 public:
  CRecordWindow() = default;
  ~CRecordWindow();
  CRecordWindow(const CRecordWindow&) = delete;
  CRecordWindow& operator=(const CRecordWindow&) = delete;

  // Reads, in place of what the window held, the records of `ids` (those
  // of the positions from `first` on; at most kCollectionRecordBatchIDs)
  // with the short field IDs `fields`, as far as one frame of `batch` holds
  // them. 1, or 0 with the error recorded and the window empty.
  int read(ICollectionRecordBatch* batch, unsigned first, const int* ids, unsigned count,
           const CStdSet<unsigned>& fields);
  // Takes the record of `id` out of the window: 1 when the window holds it
  // with every field of `wanted`, with *entry (one reference for the
  // caller; null when the read found it gone) and its *position; 0 when it
  // does not.
  int take(int id, const CStdSet<unsigned>& wanted, CRecordCacheEntry** entry, unsigned* position);
  // Whether the read found the record of `id` gone.
  int isGone(int id) const;
  // The position after the last record the window read.
  unsigned end() const { return m_first + unsigned(m_ids.size()); }
  // Forgets the record of `id` (its table changed it or deleted it).
  void drop(int id);
  void clear();
  void swap(CRecordWindow& other);

 private:
  // The index of `id`, or the count of IDs when the window has none such.
  size_t indexOf(int id) const;

  unsigned m_first = 0;
  // The index behind the record taken last.
  size_t m_next = 0;
  std::vector<int> m_ids;
  // One per ID: its entry, or null once taken or dropped, or when gone.
  std::vector<CRecordCacheEntry*> m_entries;
  // One per ID: whether the read found the record gone.
  std::vector<char> m_gone;
  CStdSet<unsigned> m_fields;
};

#endif  // RECORD_WINDOW_H
