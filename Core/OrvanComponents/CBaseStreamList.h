// CBaseStreamList: the module's list of the streams that sub-streams
// (CSubStream.h) show windows of. Each base stream has one entry with a lock,
// under which every positioned transfer through any sub-stream on it (set
// the base's position, then read or write) happens as one step, and so do
// the sub-streams' other uses of the base (its size, its flush, its fast
// copy). Different base streams proceed in parallel.
//
// An entry lives while an initialised sub-stream uses its base (a use
// count) and while a sub-stream holds it: each sub-stream keeps the entry
// it registered with and reaches its base through it, so that a transfer
// takes only the entry's lock, never the list's. The entry holds one
// reference to its base. The list's own lock guards the map and the use
// counts and is held only while a sub-stream registers or leaves. A failing
// lock or a failing base operation makes these functions return 0 without
// an error of their own (the base records its own).

#ifndef CBASE_STREAM_LIST_H
#define CBASE_STREAM_LIST_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdPtrMap.h"
#include "IDataStream.h"

// One base stream and the lock over its use.
class CBaseStreamEntry : public CObjectHeap {
 public:
  // A new entry for `base` with use count 1 and one reference of the
  // caller's; error 1000 when it cannot be made.
  static int newObject(IDataStream* base, CBaseStreamEntry** entry);

  // Nothing to drop before the heap's shut-down.
  void reset() override {}

  // Runs `use(base)` (a success flag) under the entry's lock.
  template <class Use>
  int locked(Use use) {
    if (!m_lock.lock()) return 0;
    const int done = use(static_cast<IDataStream*>(m_base));
    m_lock.unlock();
    return done;
  }

  // Guarded by the list's lock.
  u32 useCount = 1;

 private:
  explicit CBaseStreamEntry(IDataStream* base);

  CInterfacePtr<IDataStream> m_base;
  CCthRecursiveLock m_lock;
};

class CBaseStreamList {
 public:
  // The module's one list.
  static CBaseStreamList& instance();

  // Counts one more user of `base`, making its entry for the first, and
  // hands out the entry with a reference for the caller.
  int addBaseStream(IDataStream* base, CBaseStreamEntry** entry);
  // Counts one user of `base` off; the last takes the entry out of the list,
  // which drops the list's reference (the entry and its base live on while
  // a caller holds one). A base without an entry: 1.
  int removeBaseStream(IDataStream* base);

 private:
  CCthRecursiveLock m_lock;
  CStdPtrMap<IDataStream*, CBaseStreamEntry*> m_entries;
};

#endif  // CBASE_STREAM_LIST_H
