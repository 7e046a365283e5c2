// The further interfaces of the sorted record-ID lists (IIDList.h) that
// keep their IDs in a logical file of the catalog engine, and of the
// record tables that answer IIDList:
//
// - IIDListPrivate: the reading operations for a caller that already holds
//   the lock of a list implementation that locks. Lists that take no lock
//   of their own do the same as the plain IIDList operations.
// - IIDListExtension: set operations with buffers of IDs that the caller
//   owns, so that a list can be intersected, subtracted or merged piece by
//   piece without an IIDList of the other side.
//
// Every operation returns 0 on success and kcomFailure with the error
// recorded. The slot order below is the interfaces' contract.

#ifndef I_ID_LIST_EXTENSION_H
#define I_ID_LIST_EXTENSION_H

#include "IIDList.h"

// {0C4E84CE-5BDC-4F57-894C-87FCF505BC50}
inline constexpr _GUID IID_IIDListPrivate = {
    0x0C4E84CE, 0x5BDC, 0x4F57, {0x89, 0x4C, 0x87, 0xFC, 0xF5, 0x05, 0xBC, 0x50}};
// {C8669B14-80E5-4818-BD7D-8FAE870E3875}
inline constexpr _GUID IID_IIDListExtension = {
    0xC8669B14, 0x80E5, 0x4818, {0xBD, 0x7D, 0x8F, 0xAE, 0x87, 0x0E, 0x38, 0x75}};

// What the caller knows of a buffer of IDs: 0 when it may be unsorted and
// hold duplicates; any other value when it ascends strictly by signed
// comparison.
typedef int tIDBufferSortState;
constexpr tIDBufferSortState kIDBufferUnsorted = 0;
constexpr tIDBufferSortState kIDBufferSorted = 1;

class IIDListPrivate : public IUnknown {
 public:
  // As IIDList::countIDs, getIDs, hasID and removeID, for a caller that
  // holds the list's lock.
  virtual tResultCode countIDs_alreadyLocked(int* count) = 0;
  virtual tResultCode getIDs_alreadyLocked(int start, int maxCount, int* ids, int* gotCount) = 0;
  virtual tResultCode hasID_alreadyLocked(int id, int* present, int* position) = 0;
  virtual tResultCode removeID_alreadyLocked(int id, int* wasPresent, int* position) = 0;

 protected:
  ~IIDListPrivate() = default;
};

// An intersection or subtraction runs as begin, any number of partial calls
// with buffers, then end; one at a time per list, and the list must not
// change in between. A buffer given as sorted must ascend strictly; an
// unsorted one is sorted and cleared of duplicates in the caller's memory
// first (the caller's count is not changed: only the first distinct IDs
// are meaningful afterwards).
class IIDListExtension : public IUnknown {
 public:
  virtual tResultCode beginIntersect() = 0;
  // Marks the list's IDs that occur in the buffer.
  virtual tResultCode intersectBufferPartial(int* ids, int count, tIDBufferSortState sortState) = 0;
  // With `count`: stores how many IDs were marked and leaves the list as it
  // was; without (null): keeps only the marked IDs.
  virtual tResultCode endIntersect(int* count) = 0;
  virtual tResultCode beginSubtract() = 0;
  // Marks the list's IDs that occur in the buffer, for removal.
  virtual tResultCode subtractBufferPartial(int* ids, int count, tIDBufferSortState sortState) = 0;
  // Removes the marked IDs.
  virtual tResultCode endSubtract() = 0;
  // Adds the buffer's IDs.
  virtual tResultCode mergeBuffer(int* ids, int count, tIDBufferSortState sortState) = 0;

 protected:
  ~IIDListExtension() = default;
};

// The operations of each interface in slot order, for classes that declare
// and forward them in one go: IIDListPrivate's as X(name, plain, parameters,
// arguments), `plain` naming the IIDList operation it stands for;
// IIDListExtension's as X(name, parameters, arguments).
// clang-format off
#define IIDLISTPRIVATE_OPERATIONS(X)                                                            \
  X(countIDs_alreadyLocked, countIDs, (int* count), (count))                                    \
  X(getIDs_alreadyLocked, getIDs, (int start, int maxCount, int* ids, int* gotCount),           \
    (start, maxCount, ids, gotCount))                                                           \
  X(hasID_alreadyLocked, hasID, (int id, int* present, int* position), (id, present, position)) \
  X(removeID_alreadyLocked, removeID, (int id, int* wasPresent, int* position),                 \
    (id, wasPresent, position))
#define IIDLISTEXTENSION_OPERATIONS(X)                                                          \
  X(beginIntersect, (), ())                                                                     \
  X(intersectBufferPartial, (int* ids, int count, tIDBufferSortState sortState),                \
    (ids, count, sortState))                                                                    \
  X(endIntersect, (int* count), (count))                                                        \
  X(beginSubtract, (), ())                                                                      \
  X(subtractBufferPartial, (int* ids, int count, tIDBufferSortState sortState),                 \
    (ids, count, sortState))                                                                    \
  X(endSubtract, (), ())                                                                        \
  X(mergeBuffer, (int* ids, int count, tIDBufferSortState sortState), (ids, count, sortState))
// clang-format on

#endif  // I_ID_LIST_EXTENSION_H
