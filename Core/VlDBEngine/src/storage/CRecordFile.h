// CRecordFile: the record file component (IRecordFile.h). It is a
// structure in one logical file (CAbstractFile.h) laid out by the record
// file layer (RecordFileFormat.h), and owns the layer's two integer indexes,
// each in a logical file of its own whose number the file's header keeps.
// Catalogs of format version 12 and above count the file in 256-byte units,
// older ones in bytes.
//
// A file that carries the backup marker has no indexes and is read by
// position only. A file opened with the transaction mark set was left in
// the middle of a change: that is reported as damage and the mark cleared
// in memory.
//
// In a journaled catalog the writer's header writes from its first
// transaction on wait in memory until its write unlock (IHeldBackWrites.h)
// or a flush of the physical file, whichever comes first: a commit finds
// the header its last write left, and the adds of a write session write it
// once.
//
// Class operations return 1 on success and 0 with the error raised. The
// record operations fail with 8018 once the file is removed and with 8054
// while it is being repaired. No lock: callers hold the physical file's.

#ifndef CRECORD_FILE_H
#define CRECORD_FILE_H

#include "storage/CAbstractFile.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IIntegerIndex.h"
#include "IRecordFile.h"
#include "storage/IHeldBackWrites.h"
#include "storage/RecordFileFormat.h"

class CRecordFile : public COrvanTarget,
                    public CAbstractFile,
                    private CRecordFileOwner,
                    private CHeldBackWrite {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // An unbound record file, with one reference for the caller.
  CRecordFile();
  ~CRecordFile() override;
  void OnFinalRelease() override;

  // ---- Binding (CAbstractFile)

  // Also writes the file's pages at every write unlock.
  int open(ILogicalFileMgr* manager, int lf) override;
  int initialWrite() override;
  int initialRead() override;
  int onRemove() override;

  // ---- Records (IRecordFile)

  int makeRecordID(int* id);
  int addRecord(int id, IPack* pack);
  int deleteRecord(int id);
  int updateRecord(int id, IPack* pack);
  int getRecord(int id, IPack** pack);
  int getRecords(const int* ids, int count, IPack** packs);
  int beginTransaction();
  int endTransaction();
  int isTransactionPending(int* pending);
  int countRecords(int* count);
  int getFirstRecord(int* id, int* length);
  int getNextRecord(int* id, int* length);
  int getFirstRecordPack(unsigned* cursor, IPack** pack, int* id);
  int getNextRecordPack(unsigned* cursor, IPack** pack, int* id);
  int getIDs(int start, int count, int* ids, int* got);
  int hasID(int id, int* exists, int* indexPosition);
  int countFreeBytes(unsigned long long* bytes);
  int compact(IProgress* progress);
  int compressionWouldReclaim(unsigned long long* bytes);
  int repair(IProgress* progress);
  // A compact copy without indexes, into `target` (see drfBackupFile).
  int backupTo(ILogicalFile* target, IProgress* progress, int* canceled);

  int isBackupCopy() const { return m_backupCopy; }

#define CRECORDFILE_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IRecordFile, IRecordFile)
  IRECORDFILE_OPERATIONS(CRECORDFILE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IRecordFile)
#undef CRECORDFILE_DECLARE_PART_OPERATION

 protected:
  // Whether the file counts in 256-byte units (and the indexes are of the
  // newer kind): catalogs of format version 12 and above.
  virtual int usesBigUnits() const;

 private:
  // ---- What the record file layer asks of its owner
  int addEntry(tdrfIndex index, u32 key, u32 position) override;
  int deleteEntry(tdrfIndex index, u32 key, u32 position) override;
  int findGreaterEqual(tdrfIndex index, u32 key, int* found, int* exact, int* indexPosition, u32* foundKey,
                       u32* position) override;
  int getValues(tdrfIndex index, int start, int* count, int* positions) override;
  int getKeys(tdrfIndex index, int start, int* count, u32* keys) override;
  int countEntries(tdrfIndex index) override;
  int resetIndex(tdrfIndex index) override;
  int isTempFile() override { return CAbstractFile::isTempFile(); }
  int isSwapped() override { return m_swapped; }
  int setFileSizeInChunks(u64 units) override;
  int notifyDBDamaged(const char* sourceFile, int line) override {
    return CAbstractFile::notifyDBDamaged(sourceFile, line);
  }
  int holdHeaderUntilUnlock() override;

  // ---- The header held back (CHeldBackWrite)
  int writeHeldBack() override;
  int holdsFor(int lf) override;
  // Stops holding the header back, and the physical file this; what was
  // held is written first when `write`, else forgotten.
  int stopHoldingHeader(int write);

  // The index, or 0 with error 11.
  int requireIndex(tdrfIndex index, IIntegerIndex** out);
  // The state checks: 8018 once removed, 8054 while repairing.
  int checkState();
  // A new index object of the kind the catalog's version asks for.
  int newIndex(IIntegerIndex** out);
  int openIndex(u32 lf, IIntegerIndex** out);
  void releaseIndexes();
  // Reads the record of the ID after *cursor, which becomes that ID.
  int readNextByID(unsigned* cursor, IPack** pack, int* id);

  drfRecFile5Rec m_file;
  CInterfacePtr<IIntegerIndex> m_indexes[2];
  int m_backupCopy = 0;
  int m_repairing = 0;
};

#endif  // CRECORD_FILE_H
