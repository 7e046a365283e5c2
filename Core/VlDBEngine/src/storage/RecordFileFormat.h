// The record file layer: variable-length records, each under a 32-bit
// record ID, kept in one logical file as a header followed by a chain of
// blocks (a 20-byte entry, then the record's bytes), with a record-ID index
// and a free-space index kept by the owner (doc/record_files.md).
//
// The routines work on one descriptor, whose owner (CRecordFile.h) holds the
// two indexes and answers for the physical file. Results: 1 on success, 0
// with the error raised. Damage raises 8003 and reports it to the physical
// file, or raises 8067 in the engine's temporary file. Every value read
// from the file is checked before it is used as a position or size, and all
// unit arithmetic is done in 64 bits.
//
// No lock: callers hold the physical file's lock.

#ifndef RECORD_FILE_FORMAT_H
#define RECORD_FILE_FORMAT_H

#include "ILogicalFile.h"
#include "IPack.h"
#include "IProgress.h"
#include "OrvanTypes.h"

// The header at byte 0, in host order in memory.
struct drfHeader5Rec {
  u32 length = 0;        // end of the used area, in units
  u32 lastRecordID = 0;  // highest record ID issued or stored
  u32 recordCount = 0;
  u32 reservedFreeCount = 0;  // free blocks that may not be reused
  u32 freeSize = 0;           // sum of the free blocks' keys
  u32 recordIDIndex = 0;      // logical file; bit 31 the transaction mark
  u32 freeSpaceIndex = 0;     // logical file, or kdrfBackupMarker
};

// One block entry, in host order in memory.
struct drfEntry5Rec {
  u32 position = 0;
  u32 flags = 0;
  u32 checksum = 0;
  u32 recordID = 0;
  u32 dataLength = 0;
};

constexpr u32 kdrfHeaderBytes = 28;
constexpr u32 kdrfEntryBytes = 20;
constexpr u32 kdrfFlagFree = 1;
constexpr u32 kdrfFlagReserved = 2;
constexpr u32 kdrfTransactionMark = 0x80000000u;
constexpr u32 kdrfBackupMarker = 0xBACCBACCu;
constexpr u32 kdrfMaxIndexFile = 0x20000;

enum tdrfIndex { kdrfRecordIDIndex = 0, kdrfFreeSpaceIndex = 1 };

// What the layer needs from the object that owns a record file: its two
// integer indexes (key → stored position) and its physical file.
class CRecordFileOwner {
 public:
  virtual int addEntry(tdrfIndex index, u32 key, u32 position) = 0;
  virtual int deleteEntry(tdrfIndex index, u32 key, u32 position) = 0;
  // The first entry whose key is not below `key`: *found 0 when there is
  // none; else its index position, whether its key is `key`, its key and
  // its stored position.
  virtual int findGreaterEqual(tdrfIndex index, u32 key, int* found, int* exact, int* indexPosition, u32* foundKey,
                               u32* position) = 0;
  // Up to *count stored positions, or keys, from index position `start`.
  virtual int getValues(tdrfIndex index, int start, int* count, int* positions) = 0;
  virtual int getKeys(tdrfIndex index, int start, int* count, u32* keys) = 0;
  virtual int countEntries(tdrfIndex index) = 0;
  virtual int resetIndex(tdrfIndex index) = 0;
  virtual int isTempFile() = 0;
  virtual int isSwapped() = 0;
  // Sizes the logical file to hold `units` units.
  virtual int setFileSizeInChunks(u64 units) = 0;
  virtual int notifyDBDamaged(const char* sourceFile, int line) = 0;
  // Whether the owner will call drfWriteHeldHeader before its writer's
  // write lock goes or anything of the physical file is flushed, so that
  // the header's writes until then may wait in memory.
  virtual int holdHeaderUntilUnlock() = 0;

 protected:
  ~CRecordFileOwner() = default;
};

class CCachePage;

// The descriptor of one record file.
struct drfRecFile5Rec {
  ILogicalFile* logicalFile = nullptr;
  CRecordFileOwner* owner = nullptr;
  drfHeader5Rec header;
  u32 unit = 1;
  // When `idBoundKnown`, the ID index holds no ID from `idBound` + 1 up to
  // the highest positive one: learnt from a search of the index and raised
  // by each entry added to it, so that adding a new record with the next
  // ID costs no search for it.
  u32 idBound = 0;
  int idBoundKnown = 0;
  // While `headerHeld`, each write of the header leaves it in `heldHeader`
  // instead, for drfWriteHeldHeader: a journaled file commits only what its
  // pages hold at a write unlock or a flush, so the header a commit finds
  // is the one last written, whether it went to the page at once or then.
  int headerHeld = 0;
  drfHeader5Rec heldHeader;
  // While the header is held back, the page that the last block added
  // went to stays taken for writing (page `heldPageNumber` of
  // `pageSize`-byte pages), for the adds after it, which mostly go to the
  // same page: it goes back with the header, and before any change that
  // may shrink the file.
  CCachePage* heldPage = nullptr;
  u32 heldPageNumber = 0;
  u32 pageSize = 0;
};

// A new, empty file; the caller has filled the two index words.
int drfInitialWrite(drfRecFile5Rec* file, int bigUnits);
// Reads and checks the header; *isBackupCopy tells a backup copy.
int drfInitialRead(drfRecFile5Rec* file, int bigUnits, int* isBackupCopy);

// An ID above every one issued or stored. It reaches the file with the next
// header written, as by the add that stores it.
int drfGetUniqueRecordID(drfRecFile5Rec* file, u32* id);
// In a journaled file whose owner holds the header back
// (holdHeaderUntilUnlock), the header's writes wait in memory from here
// until drfWriteHeldHeader.
int drfBeginTransaction(drfRecFile5Rec* file);
// Also flushes the logical file's cached pages, but in a journaled file.
int drfEndTransaction(drfRecFile5Rec* file);
// Writes the header last written while it was held back, if it was, into
// the logical file, and stops holding it.
int drfWriteHeldHeader(drfRecFile5Rec* file);
// Stops holding the header back and forgets what was held, for a file
// whose header is made or read anew, or that goes.
void drfDropHeldHeader(drfRecFile5Rec* file);
int drfIsTransactionPending(drfRecFile5Rec* file, u32* pending);
u32 drfGetRecordCount(const drfRecFile5Rec* file);
u64 drfNumFreeBytes(const drfRecFile5Rec* file);
u64 drfFileLengthInBytes(const drfRecFile5Rec* file);

// 8008 for an ID that is not stored; a checksum mismatch raises 8003 (8067)
// with the ID as parameter and reports nothing.
int drfGetRecord(drfRecFile5Rec* file, u32 id, IPack** pack);
// The records of `ids` (`count` of them, ascending) into packs[i], each as
// drfGetRecord reads it, in one walk of the ID index; null for an ID that
// is not stored. A failure leaves every pack null. REQUIRES: `packs` has room for `count`.
int drfGetRecords(drfRecFile5Rec* file, const u32* ids, unsigned count, IPack** packs);
// `id` must not be stored yet (8010 otherwise).
int drfAddRecord(drfRecFile5Rec* file, u32 id, IPack* pack);
int drfUpdateRecord(drfRecFile5Rec* file, u32 id, IPack* pack);
int drfDeleteRecord(drfRecFile5Rec* file, u32 id);

// By ascending record ID; after the last both become 0.
int drfGetFirstRecord(drfRecFile5Rec* file, u32* id, u32* length);
int drfGetNextRecord(drfRecFile5Rec* file, u32* id, u32* length);
// A backup copy by block position; a position outside the used area raises
// 8010.
int drfGetFirstRecordPack(drfRecFile5Rec* file, u32* position, IPack** pack, u32* id);
int drfGetNextRecordPack(drfRecFile5Rec* file, u32* position, IPack** pack, u32* id);

int drfCompactRecordFile(drfRecFile5Rec* file, IInterrupt* interrupt, IProgress* progress);
int drfRepairRecordFile(drfRecFile5Rec* file, IInterrupt* interrupt, IProgress* progress);
// A compact copy of the used blocks, without indexes, into `target`.
int drfBackupFile(drfRecFile5Rec* file, ILogicalFile* target, IInterrupt* interrupt, IProgress* progress,
                  int* canceled);

#endif  // RECORD_FILE_FORMAT_H
