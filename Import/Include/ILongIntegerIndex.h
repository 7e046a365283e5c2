// ILongIntegerIndex: the index of (64-bit key, record ID) pairs; it works as
// IIntegerIndex (IIntegerIndex.h) with 64-bit keys, and reads its compare
// mode back. The finds return all 64 bits of the key in both modes.
//
// Results: 0, or kcomFailure with the error recorded. The slot order below
// is the interface's contract.

#ifndef I_LONG_INTEGER_INDEX_H
#define I_LONG_INTEGER_INDEX_H

#include "IIndexIterator.h"

class ILogicalFile;
class ILogicalFileMgr;

// {7D1E19FE-0416-4B74-BBFE-0D8BC985DBB6}
inline constexpr _GUID IID_ILongIntegerIndex = {
    0x7D1E19FE, 0x0416, 0x4B74, {0xBB, 0xFE, 0x0D, 0x8B, 0xC9, 0x85, 0xDB, 0xB6}};

struct tLongIntegerIndexEntry {
  u64 key;
  int value;  // the record ID
};

// Called for each entry in order; returns 1 to go on, 0 to stop with
// failure.
typedef int (*tLongIntegerIndexEnumProc)(void* context, u64 key, int recordID);

class ILongIntegerIndex : public IUnknown {
 public:
  virtual tResultCode open(ILogicalFileMgr* manager, int lf) = 0;
  virtual tResultCode resetFile() = 0;
  virtual tResultCode create(ILogicalFileMgr* manager, int* lf) = 0;
  virtual tResultCode remove() = 0;
  virtual tResultCode getILogicalFile(ILogicalFile** file) = 0;
  virtual tResultCode getCompareUnsigned(int* compareUnsigned) = 0;
  virtual tResultCode setCompareUnsigned(int compareUnsigned) = 0;
  virtual tResultCode getSize(u64* bytes) = 0;
  virtual tResultCode getCount(int* count) = 0;
  virtual tResultCode findGreaterEqual(u64 key, int* exact, int* position, tLongIntegerIndexEntry* entry) = 0;
  virtual tResultCode findLessEqual(u64 key, int* exact, int* position, tLongIntegerIndexEntry* entry) = 0;
  virtual tResultCode findEntry(u64 key, int recordID, int* position) = 0;
  virtual tResultCode getKeys(int first, int* count, u64* keys) = 0;
  virtual tResultCode getValues(int first, int* count, int* recordIDs) = 0;
  virtual tResultCode addEntry(u64 key, int recordID, int* position) = 0;
  virtual tResultCode deleteEntry(u64 key, int recordID, int* position) = 0;
  virtual tResultCode partialCopy(IIDList* ids, ILongIntegerIndex* target) = 0;
  virtual tResultCode appendEntries(const tLongIntegerIndexEntry* entries, int count) = 0;
  virtual tResultCode copyTo(ILongIntegerIndex* target) = 0;
  virtual tResultCode copyFrom(ILongIntegerIndex* source) = 0;
  virtual tResultCode enumerate(tLongIntegerIndexEnumProc proc, void* context) = 0;
  virtual tResultCode iterator(IIndexIterator** result) = 0;

 protected:
  ~ILongIntegerIndex() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define ILONGINTEGERINDEX_OPERATIONS(X)                                                          \
  X(open, (ILogicalFileMgr* manager, int lf), (manager, lf))                                     \
  X(resetFile, (), ())                                                                           \
  X(create, (ILogicalFileMgr* manager, int* lf), (manager, lf))                                  \
  X(remove, (), ())                                                                              \
  X(getILogicalFile, (ILogicalFile** file), (file))                                              \
  X(getCompareUnsigned, (int* compareUnsigned), (compareUnsigned))                               \
  X(setCompareUnsigned, (int compareUnsigned), (compareUnsigned))                                \
  X(getSize, (u64* bytes), (bytes))                                                              \
  X(getCount, (int* count), (count))                                                             \
  X(findGreaterEqual, (u64 key, int* exact, int* position, tLongIntegerIndexEntry* entry),       \
    (key, exact, position, entry))                                                               \
  X(findLessEqual, (u64 key, int* exact, int* position, tLongIntegerIndexEntry* entry),          \
    (key, exact, position, entry))                                                               \
  X(findEntry, (u64 key, int recordID, int* position), (key, recordID, position))                \
  X(getKeys, (int first, int* count, u64* keys), (first, count, keys))                           \
  X(getValues, (int first, int* count, int* recordIDs), (first, count, recordIDs))               \
  X(addEntry, (u64 key, int recordID, int* position), (key, recordID, position))                 \
  X(deleteEntry, (u64 key, int recordID, int* position), (key, recordID, position))              \
  X(partialCopy, (IIDList* ids, ILongIntegerIndex* target), (ids, target))                       \
  X(appendEntries, (const tLongIntegerIndexEntry* entries, int count), (entries, count))         \
  X(copyTo, (ILongIntegerIndex* target), (target))                                               \
  X(copyFrom, (ILongIntegerIndex* source), (source))                                             \
  X(enumerate, (tLongIntegerIndexEnumProc proc, void* context), (proc, context))                 \
  X(iterator, (IIndexIterator** result), (result))
// clang-format on

#endif  // I_LONG_INTEGER_INDEX_H
