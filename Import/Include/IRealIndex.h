// IRealIndex: the index of (double key, record ID) pairs; it works as
// IIntegerIndex (IIntegerIndex.h) with real keys and without a compare
// mode or the relation tables' bulk operations. Keys come back with all
// their bits, NaN payloads and the sign of zero included.
//
// Results: 0, or kcomFailure with the error recorded. The slot order below
// is the interface's contract.

#ifndef I_REAL_INDEX_H
#define I_REAL_INDEX_H

#include "IIndexIterator.h"

class ILogicalFile;
class ILogicalFileMgr;

// {F44D8808-8D2F-4D38-A8F0-C6B3EA88B192}
inline constexpr _GUID IID_IRealIndex = {0xF44D8808, 0x8D2F, 0x4D38, {0xA8, 0xF0, 0xC6, 0xB3, 0xEA, 0x88, 0xB1, 0x92}};

struct tRealIndexEntry {
  double key;
  int value;  // the record ID
};

// Called for each entry in order; returns 1 to go on, 0 to stop with
// failure.
typedef int (*tRealIndexEnumProc)(void* context, double key, int recordID);

class IRealIndex : public IUnknown {
 public:
  virtual tResultCode open(ILogicalFileMgr* manager, int lf) = 0;
  virtual tResultCode resetFile() = 0;
  virtual tResultCode create(ILogicalFileMgr* manager, int* lf) = 0;
  virtual tResultCode remove() = 0;
  virtual tResultCode getILogicalFile(ILogicalFile** file) = 0;
  virtual tResultCode getSize(u64* bytes) = 0;
  virtual tResultCode getCount(int* count) = 0;
  virtual tResultCode findGreaterEqual(double key, int* exact, int* position, tRealIndexEntry* entry) = 0;
  virtual tResultCode findLessEqual(double key, int* exact, int* position, tRealIndexEntry* entry) = 0;
  virtual tResultCode findEntry(double key, int recordID, int* position) = 0;
  virtual tResultCode getKeys(int first, int* count, double* keys) = 0;
  virtual tResultCode getValues(int first, int* count, int* recordIDs) = 0;
  virtual tResultCode addEntry(double key, int recordID, int* position) = 0;
  virtual tResultCode deleteEntry(double key, int recordID, int* position) = 0;
  virtual tResultCode partialCopy(IIDList* ids, IRealIndex* target) = 0;
  virtual tResultCode appendEntries(const tRealIndexEntry* entries, int count) = 0;
  virtual tResultCode copyTo(IRealIndex* target) = 0;
  virtual tResultCode copyFrom(IRealIndex* source) = 0;
  virtual tResultCode enumerate(tRealIndexEnumProc proc, void* context) = 0;
  virtual tResultCode iterator(IIndexIterator** result) = 0;

 protected:
  ~IRealIndex() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define IREALINDEX_OPERATIONS(X)                                                                 \
  X(open, (ILogicalFileMgr* manager, int lf), (manager, lf))                                     \
  X(resetFile, (), ())                                                                           \
  X(create, (ILogicalFileMgr* manager, int* lf), (manager, lf))                                  \
  X(remove, (), ())                                                                              \
  X(getILogicalFile, (ILogicalFile** file), (file))                                              \
  X(getSize, (u64* bytes), (bytes))                                                              \
  X(getCount, (int* count), (count))                                                             \
  X(findGreaterEqual, (double key, int* exact, int* position, tRealIndexEntry* entry),           \
    (key, exact, position, entry))                                                               \
  X(findLessEqual, (double key, int* exact, int* position, tRealIndexEntry* entry),              \
    (key, exact, position, entry))                                                               \
  X(findEntry, (double key, int recordID, int* position), (key, recordID, position))             \
  X(getKeys, (int first, int* count, double* keys), (first, count, keys))                        \
  X(getValues, (int first, int* count, int* recordIDs), (first, count, recordIDs))               \
  X(addEntry, (double key, int recordID, int* position), (key, recordID, position))              \
  X(deleteEntry, (double key, int recordID, int* position), (key, recordID, position))           \
  X(partialCopy, (IIDList* ids, IRealIndex* target), (ids, target))                              \
  X(appendEntries, (const tRealIndexEntry* entries, int count), (entries, count))                \
  X(copyTo, (IRealIndex* target), (target))                                                      \
  X(copyFrom, (IRealIndex* source), (source))                                                    \
  X(enumerate, (tRealIndexEnumProc proc, void* context), (proc, context))                        \
  X(iterator, (IIndexIterator** result), (result))
// clang-format on

#endif  // I_REAL_INDEX_H
