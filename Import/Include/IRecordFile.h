// IRecordFile: the store of variable-length records (packs), each under a
// 32-bit record ID, that the catalog engine keeps in one logical file of a
// catalog with a record-ID index and a free-space index. Tables and the
// store of named records use it; the object is made directly, not by class.
//
// Results: 0, or kcomFailure with the error recorded: 8008 no such record,
// 8003 a damaged record file (8067 in the engine's temporary file), 8018 the
// file was removed, 8054 it is being repaired. The slot order below is the
// interface's contract.

#ifndef I_RECORD_FILE_H
#define I_RECORD_FILE_H

#include "IUnknown.h"

class ILogicalFileMgr;
class IPack;
class IProgress;

// {E085E3D3-8951-4EB9-91FC-01A69FB78BC7}
inline constexpr _GUID IID_IRecordFile = {0xE085E3D3, 0x8951, 0x4EB9, {0x91, 0xFC, 0x01, 0xA6, 0x9F, 0xB7, 0x8B, 0xC7}};

class IRecordFile : public IUnknown {
 public:
  // Binds to the record file in logical file `lf` of `manager`; its pages
  // are written at every write unlock.
  virtual tResultCode open(ILogicalFileMgr* manager, int lf) = 0;
  // A new, empty record file in a new logical file; *lf its number.
  virtual tResultCode create(ILogicalFileMgr* manager, int* lf) = 0;
  // Removes the record file's logical file and its indexes'.
  virtual tResultCode remove() = 0;
  // A new record ID, above every one issued or stored.
  virtual tResultCode makeRecordID(int* id) = 0;
  virtual tResultCode addRecord(int id, IPack* pack) = 0;
  virtual tResultCode deleteRecord(int id) = 0;
  virtual tResultCode updateRecord(int id, IPack* pack) = 0;
  // A new pack with the record; a checksum mismatch gives 8003 with the ID.
  virtual tResultCode getRecord(int id, IPack** pack) = 0;
  // The mark of a change in progress, kept in the file between the two.
  virtual tResultCode beginTransaction() = 0;
  virtual tResultCode endTransaction() = 0;
  virtual tResultCode isTransactionPending(int* pending) = 0;
  virtual tResultCode countRecords(int* count) = 0;
  // By ascending record ID: the ID after *id and its record's length; both
  // 0 after the last.
  virtual tResultCode getFirstRecord(int* id, int* length) = 0;
  virtual tResultCode getNextRecord(int* id, int* length) = 0;
  // The records with their IDs: by ID (the cursor an ID; the end shows as
  // 8008 with the cursor 0), or in a backup copy by position.
  virtual tResultCode getFirstRecordPack(unsigned* cursor, IPack** pack, int* id) = 0;
  virtual tResultCode getNextRecordPack(unsigned* cursor, IPack** pack, int* id) = 0;
  // The record IDs at index positions start, start + 1, ...; *got how many.
  virtual tResultCode getIDs(int start, int count, int* ids, int* got) = 0;
  // Whether `id` is stored, and its position among the IDs.
  virtual tResultCode hasID(int id, int* exists, int* indexPosition) = 0;
  virtual tResultCode countFreeBytes(unsigned long long* bytes) = 0;
  // Moves the records together so that no free space is left.
  virtual tResultCode compact(IProgress* progress) = 0;
  // The free space, also while repairing or after removal.
  virtual tResultCode compressionWouldReclaim(unsigned long long* bytes) = 0;
  // Rebuilds both indexes and the counts from the blocks.
  virtual tResultCode repair(IProgress* progress) = 0;
  // The records of `ids` (`count` of them, ascending as unsigned numbers,
  // none twice) into packs[i], each as getRecord reads it, in one walk of
  // the ID index: null for an ID that is not stored. A failure (a damaged
  // record among them) leaves every pack null. REQUIRES: `packs` has room
  // for `count`.
  virtual tResultCode getRecords(const int* ids, int count, IPack** packs) = 0;

 protected:
  ~IRecordFile() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define IRECORDFILE_OPERATIONS(X)                                                              \
  X(open, (ILogicalFileMgr* manager, int lf), (manager, lf))                                   \
  X(create, (ILogicalFileMgr* manager, int* lf), (manager, lf))                                \
  X(remove, (), ())                                                                            \
  X(makeRecordID, (int* id), (id))                                                             \
  X(addRecord, (int id, IPack* pack), (id, pack))                                              \
  X(deleteRecord, (int id), (id))                                                              \
  X(updateRecord, (int id, IPack* pack), (id, pack))                                           \
  X(getRecord, (int id, IPack** pack), (id, pack))                                             \
  X(beginTransaction, (), ())                                                                  \
  X(endTransaction, (), ())                                                                    \
  X(isTransactionPending, (int* pending), (pending))                                           \
  X(countRecords, (int* count), (count))                                                       \
  X(getFirstRecord, (int* id, int* length), (id, length))                                      \
  X(getNextRecord, (int* id, int* length), (id, length))                                       \
  X(getFirstRecordPack, (unsigned* cursor, IPack** pack, int* id), (cursor, pack, id))         \
  X(getNextRecordPack, (unsigned* cursor, IPack** pack, int* id), (cursor, pack, id))          \
  X(getIDs, (int start, int count, int* ids, int* got), (start, count, ids, got))              \
  X(hasID, (int id, int* exists, int* indexPosition), (id, exists, indexPosition))             \
  X(countFreeBytes, (unsigned long long* bytes), (bytes))                                      \
  X(compact, (IProgress* progress), (progress))                                                \
  X(compressionWouldReclaim, (unsigned long long* bytes), (bytes))                             \
  X(repair, (IProgress* progress), (progress))                                                 \
  X(getRecords, (const int* ids, int count, IPack** packs), (ids, count, packs))
// clang-format on

#endif  // I_RECORD_FILE_H
