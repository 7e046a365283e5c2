// CRecordIDCache: a window of the record IDs of a longer list (a search
// result a client shows), with the list position the caller is looking at
// (the focus) and the range to fetch next so that the window follows the
// focus. The window holds at most a set number of IDs; the list's ID at
// window index i stands for list position first + i.
//
// Every operation takes the cache's lock for its whole run. Operations
// returning a result code answer 0 on success and kcomFailure with the
// error recorded; getIndRecordID and getSmartPrefetchRange also answer 1,
// as they say.

#ifndef RECORD_ID_CACHE_H
#define RECORD_ID_CACHE_H

#include "IIDList.h"
#include "common/GDBSimpleLock.h"

class CRecordIDCache {
 public:
  CRecordIDCache() = default;
  virtual ~CRecordIDCache();
  CRecordIDCache(const CRecordIDCache&) = delete;
  CRecordIDCache& operator=(const CRecordIDCache&) = delete;

  void setMaxNumCachedRecordIDs(unsigned max);
  // The number of records of the whole list.
  void setNumRecords(unsigned count);
  void setFocus(unsigned position);

  // Error 6 without `count`.
  tResultCode countCachedRecordIDs(unsigned* count);
  // Keeps the first min(its count, the maximum) IDs of `ids` as the window
  // starting at list position `firstPosition`. Error 6 without a list.
  tResultCode cacheRecordIDs(unsigned firstPosition, IUnsortedIDList* ids);
  // The ID at list position `position`: 0 from the window; 1 (a miss) with
  // *id -1 and the focus moved to `position` when the window lacks it;
  // error 64 for a position past the list.
  tResultCode getIndRecordID(unsigned position, int* id);
  tResultCode hasID(int id, int* has);
  // Adds the first min(count, cached) IDs of the window to `list`, in
  // order, up to the first that fails.
  tResultCode getIDList(unsigned count, IIDList* list);
  // Empties the window and puts the focus at 0; the maximum and the number
  // of records stay.
  void clear();
  // The list positions [*from, *to] of up to `want` IDs to fetch around the
  // focus: 0, or 1 when nothing needs fetching (nothing wanted, the focus
  // inside the window, or the whole list cached). Error 6 without both
  // outputs.
  tResultCode getSmartPrefetchRange(unsigned want, unsigned* from, unsigned* to);

 private:
  int* ids_locked() const { return m_ids ? reinterpret_cast<int*>(*m_ids) : nullptr; }

  CGDBSimpleLock m_lock;
  unsigned m_maxCached = 100;
  unsigned m_numRecords = 0;
  unsigned char** m_ids = nullptr;  // a movable handle of int32 IDs
  unsigned m_cachedCount = 0;
  unsigned m_firstPosition = 0;
  unsigned m_focus = 0;
};

#endif  // RECORD_ID_CACHE_H
