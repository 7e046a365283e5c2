// CIDHandle: the IDs of an in-memory record-ID list (CMemIDList,
// CMemUnsortedIDList), consecutive 32-bit integers in host order in a memory
// handle (ommMemory.h), with their number. The number always equals the
// handle's length divided by 4, so a list holds at most kommMaxHandleSize / 4
// IDs. The handle is made by the first operation that stores IDs and freed
// with the object; emptying keeps it at 0 bytes.
//
// Operations that store IDs return 1, or 0 with the memory error recorded
// (1000, 1004) and the IDs unchanged. No lock: the owning list is used by one
// thread at a time.

#ifndef CID_HANDLE_H
#define CID_HANDLE_H

#include "IUnknown.h"
#include "OrvanTypes.h"
#include "ommMemory.h"

class IPack;

class CIDHandle {
 public:
  CIDHandle() = default;
  ~CIDHandle();
  CIDHandle(const CIDHandle&) = delete;
  CIDHandle& operator=(const CIDHandle&) = delete;

  int count() const { return m_count; }
  // The IDs, valid until the next change; null while there is no handle.
  int32* begin() const;
  int32* end() const { return m_handle ? begin() + m_count : nullptr; }

  // getIDs of the list interfaces: copies the IDs from `start` on, at most
  // `maxCount` of them, and sets *gotCount; a negative number gives none.
  void getIDs(int start, int maxCount, int* ids, int* gotCount) const;

  // Inserts `count` IDs at `index`. REQUIRES: 0 <= index <= count().
  int insert(int index, const int32* ids, u32 count);
  // REQUIRES: 0 <= index < count().
  void erase(int index);
  // Takes the ID at `from` out and puts it at `to`. REQUIRES: both below
  // count().
  void move(int from, int to);
  // Number 0, the handle kept at 0 bytes (made when missing).
  int clear();
  void sortAscending();
  void swap(CIDHandle& other);

  // Replaces the IDs by those of `other` (IIDList or IUnsortedIDList): its
  // countIDs (a failure is the result, IDs unchanged), then one
  // getIDs(0, count) straight into a handle of that size (a negative count
  // is error 11; failing to size the handle leaves the IDs unchanged); the
  // IDs become those read, none when reading fails. The result of the last
  // step.
  template <class List>
  tResultCode copyFrom(List* other);

  // A new record pack holding the IDs under `key` as one 'Long' array when
  // there are any, for the caller.
  int getPack(u32 key, IPack** out) const;
  // Empties the IDs, then takes the array under `key` when `pack` has one;
  // a failing read leaves none.
  int initFromPack(IPack* pack, u32 key);

 private:
  // Sizes the handle for `count` IDs (making it when missing) without
  // changing the number; more than a handle holds is error 1000.
  int reserve(u64 count);
  // Sets the number, shrinking the handle to match.
  void setCount(int count);
  // Replaces the IDs by at most `count` that `read(ids, &got)`, a result
  // code, writes into the handle; got outside 0..count counts as a failure.
  template <class Read>
  tResultCode fill(u64 count, Read read);
  // Error 11 for a list that reports a negative count; returns 0.
  static int raiseInvalidCount();

  unsigned char** m_handle = nullptr;
  int m_count = 0;
};

template <class Read>
tResultCode CIDHandle::fill(u64 count, Read read) {
  if (!reserve(count)) return kcomFailure;
  int got = 0;
  tResultCode result;
  {
    // Locked while it is lent out.
    CommHdlLock lock(m_handle);
    result = read(reinterpret_cast<int32*>(lock.data()), &got);
  }
  if (!comFailed(result) && (got < 0 || u64(got) > count)) result = kcomFailure;
  setCount(comFailed(result) ? 0 : got);
  return result;
}

template <class List>
tResultCode CIDHandle::copyFrom(List* other) {
  int count = 0;
  const tResultCode counted = other->countIDs(&count);
  if (comFailed(counted)) return counted;
  if (count < 0) return comResultOf(raiseInvalidCount());
  return fill(u64(count), [&](int32* ids, int* got) { return other->getIDs(0, count, ids, got); });
}

#endif  // CID_HANDLE_H
