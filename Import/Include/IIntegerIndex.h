// IIntegerIndex: an index of (32-bit key, record ID) pairs kept in its own
// logical file, answered alike by the B-tree index of newer catalogs and
// the sorted-array index of older ones. One key may carry many record IDs
// and one record ID may stand under many keys; a pair is there once.
// Positions count from 0 in key order, then record-ID order. Keys compare
// as unsigned numbers unless the owner sets the signed mode (after every
// open or create, always the same for one index).
//
// Results: 0, or kcomFailure with the error recorded: 8018 the index was
// removed, 8003 a damaged index (8067 in the engine's temporary file). The
// slot order below is the interface's contract.

#ifndef I_INTEGER_INDEX_H
#define I_INTEGER_INDEX_H

#include "IIndexIterator.h"

class ILogicalFile;
class ILogicalFileMgr;

// {DAC63FF6-70D8-4438-B3F3-64FF928426EF}
inline constexpr _GUID IID_IIntegerIndex = {
    0xDAC63FF6, 0x70D8, 0x4438, {0xB3, 0xF3, 0x64, 0xFF, 0x92, 0x84, 0x26, 0xEF}};

struct tIntegerIndexEntry {
  u32 key;
  int value;  // the record ID
};

// Called for each entry in order; returns 1 to go on, 0 to stop with
// failure.
typedef int (*tIntegerIndexEnumProc)(void* context, u32 key, int recordID);

class IIntegerIndex : public IUnknown {
 public:
  // Opens the index in the existing logical file `lf` of `manager`.
  virtual tResultCode open(ILogicalFileMgr* manager, int lf) = 0;
  // Empties the index.
  virtual tResultCode resetFile() = 0;
  // Creates an empty index in a new logical file; *lf its number.
  virtual tResultCode create(ILogicalFileMgr* manager, int* lf) = 0;
  // Removes the logical file; later entry operations fail with 8018.
  virtual tResultCode remove() = 0;
  // The logical file, with a reference.
  virtual tResultCode getILogicalFile(ILogicalFile** file) = 0;
  // 1 (the default): keys are unsigned; 0: signed.
  virtual tResultCode setCompareUnsigned(int compareUnsigned) = 0;
  // The logical file's size in bytes; 0 when it cannot be read.
  virtual tResultCode getSize(u64* bytes) = 0;
  virtual tResultCode getCount(int* count) = 0;
  // The first entry whose key is not below `key`: *position the entry
  // count when there is none. Each out may be null.
  virtual tResultCode findGreaterEqual(u32 key, int* exact, int* position, tIntegerIndexEntry* entry) = 0;
  // The last entry whose key is not above `key`: *position -1 when there is
  // none.
  virtual tResultCode findLessEqual(u32 key, int* exact, int* position, tIntegerIndexEntry* entry) = 0;
  // Success and *position when the pair exists; failure without a new error
  // when it does not.
  virtual tResultCode findEntry(u32 key, int recordID, int* position) = 0;
  // The keys, or the record IDs, of at most *count entries from `first`;
  // *count becomes the number delivered.
  virtual tResultCode getKeys(int first, int* count, u32* keys) = 0;
  virtual tResultCode getValues(int first, int* count, int* recordIDs) = 0;
  // An existing pair is left as it is (success). *position (may be null):
  // the pair's position, -1 unless the operation succeeds.
  virtual tResultCode addEntry(u32 key, int recordID, int* position) = 0;
  // An absent pair is success with *position -1.
  virtual tResultCode deleteEntry(u32 key, int recordID, int* position) = 0;
  // Appends to `target` (not emptied first) the entries of the records that
  // `ids` holds, and takes the copied records' IDs out of `ids`: afterwards
  // it holds the IDs that have no entry here.
  virtual tResultCode partialCopy(IIDList* ids, IIntegerIndex* target) = 0;
  // Adds every pair as addEntry does.
  virtual tResultCode appendEntries(const tIntegerIndexEntry* entries, int count) = 0;
  // Empties `target` and copies every entry into it.
  virtual tResultCode copyTo(IIntegerIndex* target) = 0;
  // Takes over the entries of `source`.
  virtual tResultCode copyFrom(IIntegerIndex* source) = 0;
  // Removes every entry with the key. A sorted-array index adds the removed
  // record IDs to `removed` when it is given; a B-tree index leaves it alone.
  virtual tResultCode deleteByKey(u32 key, IIDList* removed) = 0;
  // Removes, or adds, the pair (key, recordID) for every key that `keys`
  // holds, in its order; stops at the first failure.
  virtual tResultCode deleteKeysAndSingleValue(IIDList* keys, int recordID) = 0;
  virtual tResultCode addKeysAndSingleValue(IIDList* keys, int recordID) = 0;
  virtual tResultCode repair() = 0;
  virtual tResultCode checkConsistency() = 0;
  // Calls `proc` for every entry in order; fails when `proc` returns 0.
  virtual tResultCode enumerate(tIntegerIndexEnumProc proc, void* context) = 0;
  // A new iterator before the first entry.
  virtual tResultCode iterator(IIndexIterator** result) = 0;

 protected:
  ~IIntegerIndex() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define IINTEGERINDEX_OPERATIONS(X)                                                              \
  X(open, (ILogicalFileMgr* manager, int lf), (manager, lf))                                     \
  X(resetFile, (), ())                                                                           \
  X(create, (ILogicalFileMgr* manager, int* lf), (manager, lf))                                  \
  X(remove, (), ())                                                                              \
  X(getILogicalFile, (ILogicalFile** file), (file))                                              \
  X(setCompareUnsigned, (int compareUnsigned), (compareUnsigned))                                \
  X(getSize, (u64* bytes), (bytes))                                                              \
  X(getCount, (int* count), (count))                                                             \
  X(findGreaterEqual, (u32 key, int* exact, int* position, tIntegerIndexEntry* entry),           \
    (key, exact, position, entry))                                                               \
  X(findLessEqual, (u32 key, int* exact, int* position, tIntegerIndexEntry* entry),              \
    (key, exact, position, entry))                                                               \
  X(findEntry, (u32 key, int recordID, int* position), (key, recordID, position))                \
  X(getKeys, (int first, int* count, u32* keys), (first, count, keys))                           \
  X(getValues, (int first, int* count, int* recordIDs), (first, count, recordIDs))               \
  X(addEntry, (u32 key, int recordID, int* position), (key, recordID, position))                 \
  X(deleteEntry, (u32 key, int recordID, int* position), (key, recordID, position))              \
  X(partialCopy, (IIDList* ids, IIntegerIndex* target), (ids, target))                           \
  X(appendEntries, (const tIntegerIndexEntry* entries, int count), (entries, count))             \
  X(copyTo, (IIntegerIndex* target), (target))                                                   \
  X(copyFrom, (IIntegerIndex* source), (source))                                                 \
  X(deleteByKey, (u32 key, IIDList* unused), (key, unused))                                      \
  X(deleteKeysAndSingleValue, (IIDList* keys, int recordID), (keys, recordID))                   \
  X(addKeysAndSingleValue, (IIDList* keys, int recordID), (keys, recordID))                      \
  X(repair, (), ())                                                                              \
  X(checkConsistency, (), ())                                                                    \
  X(enumerate, (tIntegerIndexEnumProc proc, void* context), (proc, context))                     \
  X(iterator, (IIndexIterator** result), (result))
// clang-format on

#endif  // I_INTEGER_INDEX_H
