// Record-ID lists: how record IDs (signed 32-bit numbers naming the records
// of a catalog table) pass between components.
//
// IIDList is a set kept in ascending order (negative IDs first), with the
// set operations against any other IIDList; the catalog engine's file-based
// lists answer it as well as the in-memory list of OrvanComponents.
// IUnsortedIDList is a sequence in the caller's order (a display order, for
// example), duplicates allowed. Callers read a list in pieces with getIDs.
// Both travel as packs (IObjectPack.h); their keys are described in
// Core/OrvanComponents/doc/id_list_packs.md.
//
// The in-memory lists are made through the components factory
// (comsComponentsFactory.h: createMemIDListInstance,
// createMemIDListInstanceFromIDs, createUnsortedMemIDListInstance). They
// take no lock: one thread uses a list at a time. Every operation returns 0
// on success and kcomFailure on failure, the error recorded (OrvanComponents
// error 11 for misuse, the memory errors 1000 and 1004). The slot order
// below is the interfaces' contract.

#ifndef I_ID_LIST_H
#define I_ID_LIST_H

#include "IUnknown.h"

// {B242DD30-62A1-11D2-A72E-0000C000CDD3}
inline constexpr _GUID IID_IIDList = {0xB242DD30, 0x62A1, 0x11D2, {0xA7, 0x2E, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {86B86A41-CBEE-11D2-A766-0000C000CDD3}
inline constexpr _GUID IID_IUnsortedIDList = {
    0x86B86A41, 0xCBEE, 0x11D2, {0xA7, 0x66, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

// A sorted list. Single inserts keep it free of duplicates; bulk loads
// (from an array of IDs, a pack, copyFrom) sort but keep duplicates.
class IIDList : public IUnknown {
 public:
  virtual tResultCode countIDs(int* count) = 0;
  // Copies the IDs from index `start` on, at most `maxCount` of them, into
  // `ids` and their number into *gotCount (0 when `start` is at or past the
  // end, or either number is negative).
  virtual tResultCode getIDs(int start, int maxCount, int* ids, int* gotCount) = 0;
  // A missing ID is no error. *wasPresent and *position (either may be
  // null) receive what hasID gives.
  virtual tResultCode removeID(int id, int* wasPresent, int* position) = 0;
  // An ID already present changes nothing and is no error.
  virtual tResultCode addID(int id, int* wasPresent, int* position) = 0;
  // *present is 1 or 0; *position (may be null) the ID's index, or the
  // index at which it would be inserted.
  virtual tResultCode hasID(int id, int* present, int* position) = 0;
  // Keeps the IDs that `other` holds too. The set operations read `other`
  // in pieces of 512 IDs and stop at the first failing step, which gives
  // the result; what was done before it stays done.
  virtual tResultCode intersect(IIDList* other) = 0;
  // Removes the IDs that `other` holds.
  virtual tResultCode subtract(IIDList* other) = 0;
  // Adds the IDs of `other`.
  virtual tResultCode merge(IIDList* other) = 0;
  virtual tResultCode removeAllIDs() = 0;
  // Replaces the IDs by those of `other`, read at once and sorted. When
  // `other` cannot count its IDs, or this list cannot hold them, the list is
  // unchanged; when reading them fails it is empty.
  virtual tResultCode copyFrom(IIDList* other) = 0;

 protected:
  ~IIDList() = default;
};

// An unsorted list. Positions are indexes from 0; a position outside the
// list fails with error 11 and changes nothing.
class IUnsortedIDList : public IUnknown {
 public:
  virtual tResultCode countIDs(int* count) = 0;
  // As IIDList::getIDs.
  virtual tResultCode getIDs(int start, int maxCount, int* ids, int* gotCount) = 0;
  // `position` from 0 to the count (which appends).
  virtual tResultCode insertID(int id, int position) = 0;
  // Appends `count` IDs in their order; a negative count is error 11.
  virtual tResultCode appendIDs(int* ids, int count) = 0;
  virtual tResultCode removeID(int position) = 0;
  // Takes the ID at `from` out and puts it at index `to`; the IDs between
  // shift by one towards `from`.
  virtual tResultCode moveID(int from, int to) = 0;
  virtual tResultCode removeAllIDs() = 0;
  // Replaces the IDs by those of `other` in its order, `other` answering
  // IIDList or IUnsortedIDList (error 11 otherwise). When `other` cannot
  // count its IDs, or this list cannot hold them, the list is unchanged;
  // when reading them fails it is empty.
  virtual tResultCode copyFrom(IUnknown* other) = 0;
  // *present is 1 and *position the index of the first equal ID, or 0 and
  // -1. Neither pointer may be null.
  virtual tResultCode hasID(int id, int* present, int* position) = 0;

 protected:
  ~IUnsortedIDList() = default;
};

// The operations of each interface as X(name, parameters, arguments), in
// slot order, for classes that declare and forward them in one go.
// clang-format off
#define IIDLIST_OPERATIONS(X)                                                                     \
  X(countIDs, (int* count), (count))                                                              \
  X(getIDs, (int start, int maxCount, int* ids, int* gotCount), (start, maxCount, ids, gotCount)) \
  X(removeID, (int id, int* wasPresent, int* position), (id, wasPresent, position))               \
  X(addID, (int id, int* wasPresent, int* position), (id, wasPresent, position))                  \
  X(hasID, (int id, int* present, int* position), (id, present, position))                        \
  X(intersect, (IIDList* other), (other))                                                         \
  X(subtract, (IIDList* other), (other))                                                          \
  X(merge, (IIDList* other), (other))                                                             \
  X(removeAllIDs, (), ())                                                                         \
  X(copyFrom, (IIDList* other), (other))
#define IUNSORTEDIDLIST_OPERATIONS(X)                                                             \
  X(countIDs, (int* count), (count))                                                              \
  X(getIDs, (int start, int maxCount, int* ids, int* gotCount), (start, maxCount, ids, gotCount)) \
  X(insertID, (int id, int position), (id, position))                                             \
  X(appendIDs, (int* ids, int count), (ids, count))                                               \
  X(removeID, (int position), (position))                                                         \
  X(moveID, (int from, int to), (from, to))                                                       \
  X(removeAllIDs, (), ())                                                                         \
  X(copyFrom, (IUnknown* other), (other))                                                         \
  X(hasID, (int id, int* present, int* position), (id, present, position))
// clang-format on

#endif  // I_ID_LIST_H
