// The record-ID window (RecordIDCache.h).

#include "tables/RecordIDCache.h"

#include <algorithm>

#include "CCthLockGuard.h"
#include "ommMemory.h"

// Keeps one contiguous run of IDs in a memory handle and answers lookups by list position. A miss
// in getIndRecordID moves the focus, getSmartPrefetchRange turns the focus into a range, and the
// caller fetches that range and passes it to cacheRecordIDs, which replaces the window.
// setNumRecords has to come before lookups, as every position is out of range while the count is
// 0.
typedef CCthLockGuard<CGDBSimpleLock> tGuard;

CRecordIDCache::~CRecordIDCache() {
  if (m_ids) ommDisposeHdl(m_ids);
}

void CRecordIDCache::setMaxNumCachedRecordIDs(unsigned max) {
  tGuard guard(m_lock);
  m_maxCached = max;
}

void CRecordIDCache::setNumRecords(unsigned count) {
  tGuard guard(m_lock);
  m_numRecords = count;
}

void CRecordIDCache::setFocus(unsigned position) {
  tGuard guard(m_lock);
  m_focus = position;
}

tResultCode CRecordIDCache::countCachedRecordIDs(unsigned* count) {
  tGuard guard(m_lock);
  if (!guard.locked()) return kcomFailure;
  if (!count) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  *count = m_cachedCount;
  return kcomSuccess;
}

tResultCode CRecordIDCache::cacheRecordIDs(unsigned firstPosition, IUnsortedIDList* ids) {
  tGuard guard(m_lock);
  if (!guard.locked()) return kcomFailure;
  if (!ids) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  int listed = 0;
  if (comFailed(ids->countIDs(&listed))) return kcomFailure;
  const unsigned keep = std::min(unsigned(std::max(listed, 0)), m_maxCached);
  const u32 size = keep * u32(sizeof(int));
  // The block grows but never shrinks here, so m_cachedCount, not the handle's size, tells how
  // many IDs are valid.
  if (!m_ids ? !ommNewHdl(size, 0, &m_ids) : (ommGetHdlSize(m_ids) < size && !ommResizeHdl(m_ids, size))) {
    return kcomFailure;
  }
  // Forgotten first, so that a failed read leaves no stale window behind.
  m_cachedCount = 0;
  for (unsigned i = 0; i < keep; ++i) {
    int got = 0;
    if (comFailed(ids->getIDs(int(i), 1, ids_locked() + i, &got)) || got != 1) return kcomFailure;
  }
  m_cachedCount = keep;
  m_firstPosition = firstPosition;
  return kcomSuccess;
}

tResultCode CRecordIDCache::getIndRecordID(unsigned position, int* id) {
  tGuard guard(m_lock);
  if (!guard.locked()) return kcomFailure;
  if (!id) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  if (position >= m_numRecords) return comResultOf(uerNoError(kgdbErrClientIndexOutOfRange));
  // The first test keeps the unsigned subtraction from wrapping. With 10 IDs cached from position
  // 40, position 45 reads index 5, while 50 gives 10 and misses.
  if (position >= m_firstPosition && position - m_firstPosition < m_cachedCount) {
    *id = ids_locked()[position - m_firstPosition];
    return kcomSuccess;
  }
  *id = -1;
  m_focus = position;
  return 1;
}

tResultCode CRecordIDCache::hasID(int id, int* has) {
  tGuard guard(m_lock);
  if (!guard.locked()) return kcomFailure;
  if (!has) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  const int* const ids = ids_locked();
  *has = ids && std::find(ids, ids + m_cachedCount, id) != ids + m_cachedCount;
  return kcomSuccess;
}

tResultCode CRecordIDCache::getIDList(unsigned count, IIDList* list) {
  tGuard guard(m_lock);
  if (!guard.locked()) return kcomFailure;
  if (!list) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  const unsigned adding = std::min(count, m_cachedCount);
  for (unsigned i = 0; i < adding; ++i) {
    if (comFailed(list->addID(ids_locked()[i], nullptr, nullptr))) return kcomFailure;
  }
  return kcomSuccess;
}

void CRecordIDCache::clear() {
  tGuard guard(m_lock);
  if (m_ids) ommDisposeHdl(m_ids);
  // Nulled so that the next cacheRecordIDs allocates anew and the destructor does not dispose the
  // handle twice.
  m_ids = nullptr;
  m_cachedCount = 0;
  m_firstPosition = 0;
  m_focus = 0;
}

tResultCode CRecordIDCache::getSmartPrefetchRange(unsigned want, unsigned* from, unsigned* to) {
  tGuard guard(m_lock);
  if (!guard.locked()) return kcomFailure;
  if (!from || !to) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  want = std::min(want, m_maxCached);
  const unsigned first = m_firstPosition;
  const unsigned end = first + m_cachedCount;
  // An empty list has no position to fetch, whatever the window says.
  if (m_numRecords == 0) return 1;
  // The clamped focus is stored, not just used: with 10 records, a focus of 25 becomes 9 for later
  // calls too.
  if (m_focus >= m_numRecords) m_focus = m_numRecords - 1;
  const unsigned focus = m_focus;
  // A `want` of 0 must leave here, because the range end below is computed with want - 1.
  if (want == 0 || (first <= focus && focus < end) || m_cachedCount == m_numRecords) return 1;
  unsigned start = 0;
  if (focus == end) {
    // After clear() focus and end are both 0, so the first fetch starts at 0 by this branch.
    start = focus;  // reading on past the window
  } else if (first > 0 && focus == first - 1) {
    start = want <= first ? focus - want + 1 : 0;  // reading back: the range ends at the focus
  } else {
    // A jump elsewhere centres the range: focus 500 and want 50 give 476 to 525, and focus 10
    // gives 0 to 49, if the list is that long.
    const unsigned half = want / 2;
    start = half <= focus + 1 ? focus - half + 1 : 0;
  }
  *from = start;
  *to = std::min(start + want - 1, m_numRecords - 1);
  return kcomSuccess;
}
