// CPhysicalFile: one file of the catalog engine on disk (a catalog, a
// backup-kind copy of one, or a temporary engine file). It ties together
// the super record with its page maps (CSuperPage.h), the file's page cache
// (CFileCache.h) and the paged file that reads, writes and journals its
// pages (CPagedFile.h), and offers them to the engine as IPhysicalFile,
// ILogicalFileMgr, IFileCache and IInterrupt (IPhysicalFile.h), with the
// logical files handed out as CLogicalFile objects (CLogicalFile.h).
//
// Class operations return 1 on success and 0 with the error raised; the
// interface parts turn that into result codes.
//
// Locking: every structure of the file is read under the read lock and
// changed under the write lock. The writer thread may take read and write
// locks again freely; a thread holding a read lock that asks for the write
// lock is refused (8017) rather than left waiting for itself. The readers
// table, the live list of logical files and the ID-list pool have simple
// locks of their own, taken innermost.
//
// Flushing: the outermost write unlock flushes. A journaled file commits at
// the first unlock after opening and then at every (JournalGranularity +
// 1)-th, or at idle once 5 seconds passed since an unlock deferred its
// commit; a file without journal writes its super record and the logical
// files marked flush-immediately at every unlock and leaves other pages to
// idle time. A file told to commit every write (setCommitEveryWrite, as a
// server's catalogs are) commits, or flushes every page, at every
// outermost unlock. A thread that defers its commits (deferCommitsOfThread)
// leaves a commit due at its unlocks until it stops deferring, when one
// commit takes them all, unless another thread's unlock commits first. A
// flush that fails is reported in the system log (event 286), and the
// unlock that made it (so also deferCommitsOfThread(0)) fails with its
// error: nothing of it counts as committed, and the file on disk keeps the
// last commit. The changes stay cached and the commit stays due, for the
// next unlock, idle time or the deferring thread's stop to make.
//
// A catalog that does not journal carries the needs-repair mark (bit 0 of
// the record's flags) on disk while it has changes that may not all be on
// disk; a clean close clears it.
//
// A read-only open never switches the journal on (a finalizer could never
// write the transactions into the file, so the close would wait for ever):
// it reads the file as it is, and refuses (8042) a file whose journal still
// holds transactions from an earlier process, which only a writable open
// can replay.

#ifndef CPHYSICAL_FILE_H
#define CPHYSICAL_FILE_H

#include <pthread.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "storage/CCachedPhysicalFile.h"
#include "storage/CHeaderFileAccess.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "storage/CPagedFile.h"
#include "storage/CSuperPage.h"
#include "storage/CommonLocks.h"
#include "IDataStream.h"
#include "storage/IHeldBackWrites.h"
#include "IPhysicalFile.h"

class CFileCache;
class CLogicalFile;
class CPhysicalFile;
class IDBMisc;

// What a physical file takes from outside: the clock, the commit
// granularity and the system log. Tests put in their own.
struct tPhysicalFileEnvironment {
  // Wall-clock seconds.
  std::function<double()> now;
  // The preference JournalGranularity: how many outermost write unlocks
  // defer their commit after each commit.
  std::function<unsigned()> journalGranularity;
  // Writes event 286 (severity error) with `text` to the system log.
  std::function<void(const CXString& text)> reportFailedWrite;
  // The waits of journal mode (CPagedFile.h).
  tJournalTimings journalTimings;
};

// The process's own: the precise clock, the preference and the system log.
tPhysicalFileEnvironment defaultPhysicalFileEnvironment();

// The record-ID list class of the temporary lists that the ID-list pool
// hands out (getTempFileIDList). The list class installs itself; until then
// the pool makes no lists.
struct tFileIDListClass {
  // A new temporary list kept in a logical file of `file`, answering
  // ILFileBase and IIDList, with one reference; null when it cannot be made.
  COrvanTarget* (*create)(CPhysicalFile* file);
  // Bars `list` from going back to the pool at its last release.
  void (*preventRecycling)(COrvanTarget* list);
};
void dbeSetFileIDListClass(const tFileIDListClass& listClass);

// The interface operations, as X(name, parameters, arguments); each part
// operation forwards to the class operation of the same name.
// clang-format off
#define CPHYSICAL_FILE_OPERATIONS(X)                                                       \
  X(isReadOnly, (int* readOnly), (readOnly))                                                \
  X(clearDirty, (), ())                                                                     \
  X(getFileRef, (IFileRef** file), (file))                                                  \
  X(open, (IFileRef* file, int* needsRepair), (file, needsRepair))                          \
  X(create, (IFileRef* file), (file))                                                       \
  X(createTemp, (), ())                                                                     \
  X(isBackupFile, (int* isBackup), (isBackup))                                              \
  X(close, (int markNeedsRepair), (markNeedsRepair))                                        \
  X(prepareForImmediateShutdown, (), ())                                                    \
  X(useJournaling, (int on), (on))                                                          \
  X(usesJournaling, (int* on), (on))                                                        \
  X(notifyDBDamaged, (const char* sourceFile, int line), (sourceFile, line))                \
  X(doIdle, (int* unused), (unused))                                                        \
  X(getMemoryUsage, (IIDList* logicalFiles, unsigned* cacheKB, unsigned* fileCacheKB,       \
                     unsigned* totalKB, unsigned* largestKB),                               \
    (logicalFiles, cacheKB, fileCacheKB, totalKB, largestKB))                               \
  X(getFreeDBSpace, (unsigned* kb), (kb))                                                   \
  X(setFlushing, (int on), (on))                                                            \
  X(getFlushing, (int* on), (on))                                                           \
  X(flush, (), ())                                                                          \
  X(getByteOrderState, (tByteOrderState* state), (state))                                   \
  X(readLock, (), ())                                                                       \
  X(tryReadLock, (), ())                                                                    \
  X(readUnlock, (), ())                                                                     \
  X(writeLock, (), ())                                                                      \
  X(writeUnlock, (int success, const char* sourceFile, int line), (success, sourceFile, line)) \
  X(isLocked, (int* locked), (locked))                                                      \
  X(startRepairing, (), ())                                                                 \
  X(endRepairing, (), ())                                                                   \
  X(getFileSize, (unsigned long long* bytes), (bytes))                                       \
  X(setCommitEveryWrite, (int on), (on))                                                    \
  X(deferCommitsOfThread, (int on), (on))                                                   \
  X(createAsBackupFile, (IFileRef* file, tByteOrderState byteOrder, int maxLogicalFile),    \
    (file, byteOrder, maxLogicalFile))                                                      \
  X(makeBackupPhysFile, (IFileRef* file, IPhysicalFile** backup), (file, backup))           \
  X(startFullBackup, (IFileRef* destination, IProgress* progress), (destination, progress)) \
  X(finishFullBackup, (IFileRef* destination, IProgress* progress), (destination, progress)) \
  X(repair, (), ())                                                                         \
  X(compress, (), ())                                                                       \
  X(migrate, (), ())
#define CFILE_CACHE_OPERATIONS(X)                                                          \
  X(getPage, (int lf, unsigned page, tPageAccess access, int lowPriority, CCachePage** result), \
    (lf, page, access, lowPriority, result))                                                \
  X(releasePage, (int lf, unsigned page, int* wasCached), (lf, page, wasCached))            \
  X(flushPage, (int lf, unsigned page), (lf, page))                                         \
  X(discardPage, (int lf, unsigned page, int* wasCached), (lf, page, wasCached))            \
  X(flushAllPages, (int lf), (lf))
#define CLOGICAL_FILE_MGR_OPERATIONS(X)                                                    \
  X(get, (int lf, ILogicalFile** file), (lf, file))                                         \
  X(create, (int* lf, ILogicalFile** file), (lf, file))                                     \
  X(remove, (int lf), (lf))                                                                 \
  X(countLogicalFiles, (int* count), (count))                                               \
  X(isLFileFree, (int lf, int* isFree), (lf, isFree))                                       \
  X(setSize, (int lf, unsigned pages), (lf, pages))                                         \
  X(getSize, (int lf, unsigned* pages), (lf, pages))                                        \
  X(setFlushImmediately, (int lf, int on), (lf, on))                                        \
  X(setLowPriority, (int lf, int on), (lf, on))                                             \
  X(setFlushImmediatelyAll, (int on), (on))                                                 \
  X(getTempFileIDList, (IIDList** list), (list))                                            \
  X(getPageSize, (int* bytes), (bytes))                                                     \
  X(getDBVersion, (unsigned* version, unsigned* minor), (version, minor))
// clang-format on

class CPhysicalFile : public COrvanTarget, public CCachedPhysicalFile, public CHeaderFileAccess {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPhysicalFile)
 public:
  static constexpr unsigned kPageSize = CSuperPage::kPageSize;

  // REQUIRES: `kind` is a tEngineFileKind. Creates the file's page cache.
  explicit CPhysicalFile(int kind = kEngineFileCatalog,
                         const tPhysicalFileEnvironment& environment = defaultPhysicalFileEnvironment());
  ~CPhysicalFile() override;
  // Closes the file (which also empties the ID-list pool) first.
  void OnFinalRelease() override;

  // ---- Opening, creating, closing

  int open(IFileRef* file, int* needsRepair);
  int create(IFileRef* file);
  int createTemp();
  int close(int markNeedsRepair);
  int prepareForImmediateShutdown();
  // Fails with 8068 once the file closed or is shutting down.
  int checkNotInterrupted();

  // ---- State

  int isReadOnly(int* readOnly);
  int getFileRef(IFileRef** file);
  int isBackupFile(int* isBackup);
  int isTempFile() override;
  int isSwapped() override { return m_super.isSwapped(); }
  int getWritePerm() override { return m_writable; }
  int getFileType() const { return m_kind; }
  int isRepairing(int* repairing);
  int startRepairing();
  int endRepairing();
  int getByteOrderState(tByteOrderState* state);
  void getName(CXString* name) override;
  int getFileSize(u64* bytes) override;
  int getFileSize(unsigned long long* bytes);
  int setFileSize(u64 bytes) override;
  int sync() override;
  int setIDBMisc(IDBMisc* link);
  int notifyDBDamaged(const char* sourceFile, int line);
  // The count of full flushes that succeeded since the file was opened
  // (for a journaled file, its commits).
  unsigned countFullFlushes() const { return m_fullFlushes; }

  // ---- Journal and needs-repair mark

  // Switching on writes the journal flag into the file, forced to disk,
  // before the journal starts, and takes it back when the start fails. A
  // read-only file refuses (8042).
  int useJournaling(int on) override;
  int usesJournaling(int* on);
  int setDirty() override;
  int clearDirty() override;

  // ---- Locks (see above)

  virtual int readLock();
  // Fails without an error while another thread writes.
  virtual int tryReadLock();
  virtual int readUnlock();
  virtual int writeLock();
  // With `success` 0 the failure is reported (event 286, naming the
  // calling thread's error) and nothing is flushed. 0 when the flush or
  // commit it made failed (see above); the lock is released all the same.
  virtual int writeUnlock(int success, const char* sourceFile, int line);
  // *locked 1 while a writer or any reader holds the lock; always 1.
  int isLocked(int* locked);

  // ---- Flushing

  // The super record, every dirty cached page (of live logical files and of
  // those whose objects were released alike), then the paged file (which
  // commits a journaled file's transaction).
  int flush();
  int setFlushing(int on);
  int getFlushing(int* on);
  int doIdle(int* unused);
  // On: every outermost write unlock commits (IPhysicalFile.h).
  int setCommitEveryWrite(int on);
  // The calling thread's commits wait until it switches this off
  // (IPhysicalFile.h).
  int deferCommitsOfThread(int on);

  // ---- Byte and page access

  // Byte access at physical offsets, inside the file; 2009 when not open.
  int readBytes(void* buffer, u64 offset, u32 length) override;
  int writeBytes(const void* buffer, u64 offset, u32 length) override;
  int readPhysicalPage(void* buffer, u32 page);
  // Offers the page to a running full backup first; a failed copy into
  // the backup fails the write.
  int writePhysicalPage(const void* buffer, u32 page);
  // Pages of logical files, by the maps; a page outside the data pages
  // (also a missing entry) raises 8011.
  int readLogicalFilePage(unsigned char* buffer, int lf, unsigned index) override;
  int writeLogicalFilePage(const unsigned char* buffer, int lf, unsigned index) override;
  // The `count` bytes of a logical file's page from `offset` on, from the
  // file alone (the cache is not asked), in the file's byte order.
  // REQUIRES: offset + count <= 32768.
  int readLogicalFilePart(unsigned char* buffer, int lf, unsigned index, unsigned offset, unsigned count);
  void notePageBeforeChange(const unsigned char* buffer, int lf, unsigned index) override;
  int getLogicalFileSize(int lf, unsigned* pages) override;
  int getPhysPage(int lf, u32 index, u32* page);

  // ---- The page cache

  int getPage(int lf, unsigned page, tPageAccess access, int lowPriority, CCachePage** result);
  int releasePage(int lf, unsigned page, int* wasCached);
  int flushPage(int lf, unsigned page);
  int discardPage(int lf, unsigned page, int* wasCached);
  int flushAllPages(int lf);
  int flushAndReleaseCachePage(int lf, u32 index) override;
  int getMemoryUsage(IIDList* logicalFiles, unsigned* cacheKB, unsigned* fileCacheKB, unsigned* totalKB,
                     unsigned* largestKB);
  int getFreeDBSpace(unsigned* kb);
  CFileCache* peekFileCache() override { return m_cache.get(); }
  // The file's own IFileCache, without a reference added.
  IFileCache* peekIFileCache() { return &m_xIFileCache; }
  // The file's own IInterrupt, without a reference added.
  IInterrupt* peekIInterrupt() { return &m_xIInterrupt; }
  // 1 from the start of a full backup to the end of its finish.
  int isFullBackupInProgress() override;

  // ---- Logical files (ILogicalFileMgr)

  int get(int lf, ILogicalFile** file);
  int create(int* lf, ILogicalFile** file);
  int remove(int lf);
  int countLogicalFiles(int* count);
  int isLFileFree(int lf, int* isFree);
  int setSize(int lf, unsigned pages);
  int getSize(int lf, unsigned* pages);
  int setFlushImmediately(int lf, int on);
  int setLowPriority(int lf, int on);
  int setFlushImmediatelyAll(int on);
  int getPageSize(int* bytes);
  int getDBVersion(unsigned* version, unsigned* minor);
  // Takes `file` off the live list (its final release).
  void unlinkLogicalFile(CLogicalFile* file);

  // ---- The ID-list pool

  int getTempFileIDList(IIDList** list);
  // A temporary list at its last release joins the pool (no reference).
  void recycleFileIDList(COrvanTarget* list);
  // Takes `list` out of the pool, if it is there (its final release).
  void unlinkFileIDList(COrvanTarget* list);
  // The lists in the pool now, each in a logical file of its own.
  unsigned countPooledIDLists();

  // ---- Maintenance (CPhysicalFileBackup.cpp)

  // A full backup copies the file page by page into an image of the file
  // as it stood when startFullBackup flushed it, while other threads go on
  // writing: a page about to be overwritten is copied first (copy-before-
  // write), and pages added after the start are not part of the image. The
  // caller holds no lock of the file (start takes the read lock; finish
  // takes it anew for every page). A second start while one runs fails with
  // 8061 and leaves the running backup alone. A close waits for a running
  // backup to finish while it copies pages; one that copies none for
  // kStalledBackupMs (started and never finished) is abandoned, which the
  // system log records, and its finish then fails with 8068.
  static constexpr unsigned kStalledBackupMs = 2000;
  int startFullBackup(IFileRef* destination, IProgress* progress);
  // Copies the pages not copied yet and ends the backup; `destination` is
  // not used. A cancellation (asked of the progress object every half
  // second) ends the copying without failure. A backup in which any copy
  // failed (also one that a writer asked for) fails with that copy's error.
  int finishFullBackup(IFileRef* destination, IProgress* progress);
  // Copies the next page not copied yet; *done 1 when none is left or no
  // backup runs. A failed copy still counts the page as done.
  int backupNextPage(int* done);
  // The pages in the image so far; 0 when no backup runs.
  unsigned numberOfPagesAlreadyBackedUp();

  // A backup-kind file: a new physical file of kind 1 at `destination`, in
  // this file's byte order, with logical files 1 to this file's highest
  // number prepared for copies (8016 when it does not answer IPhysicalFile).
  int makeBackupPhysFile(IFileRef* destination, IPhysicalFile** backup);
  // Makes this physical file (of kind 1) a new backup-kind file with the
  // logical files 1 to maxLogicalFile prepared; a failure removes the file.
  int createAsBackupFile(IFileRef* file, tByteOrderState byteOrder, int maxLogicalFile);
  // Prepared logical file `lf` of a backup-kind file, handed out once:
  // another kind of file, a number outside the prepared ones or one handed
  // out already raises 8010.
  int getLogicalFileForBackup_lf(int lf, ILogicalFile** file);
  // Copies `source` page by page into prepared logical file `lf`; the
  // interrupt probe (may be null) is asked before every page (8068). A
  // cancellation, asked of the progress object every half second, stops
  // the copy without failure (*canceled 1).
  int backupLogicalFile_lf(ILogicalFile* source, int lf, IInterrupt* interrupt, IProgress* progress, int* canceled);

  // Under the write lock, after every cached page of the file was written
  // and dropped (the cache keeps pages by logical position, which repair
  // and compress change): the super record's operations (CSuperPage.h).
  int repair();
  int compress();
  int migrate();

#define CPHYSICAL_FILE_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IPhysicalFile, IPhysicalFile)
  CPHYSICAL_FILE_OPERATIONS(CPHYSICAL_FILE_DECLARE_PART_OPERATION)
  tResultCode beginTransaction() override;
  tResultCode endTransaction() override;
  tResultCode isTempFile() override;
  ORVAN_END_INTERFACE_PART(IPhysicalFile)
  ORVAN_BEGIN_INTERFACE_PART(IFileCache, IFileCache)
  CFILE_CACHE_OPERATIONS(CPHYSICAL_FILE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IFileCache)
  ORVAN_BEGIN_INTERFACE_PART(IHeldBackWrites, IHeldBackWrites)
  tResultCode holdUntilUnlock(CHeldBackWrite* write) override;
  tResultCode forget(CHeldBackWrite* write) override;
  tResultCode writeHeldBackOf(int lf) override;
  ORVAN_END_INTERFACE_PART(IHeldBackWrites)
  ORVAN_BEGIN_INTERFACE_PART(IInterrupt, IInterrupt)
  tResultCode checkNotInterrupted() override;
  ORVAN_END_INTERFACE_PART(IInterrupt)
  ORVAN_BEGIN_INTERFACE_PART(ILogicalFileMgr, ILogicalFileMgr)
  CLOGICAL_FILE_MGR_OPERATIONS(CPHYSICAL_FILE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ILogicalFileMgr)
#undef CPHYSICAL_FILE_DECLARE_PART_OPERATION

 private:
  int fileOpen(IFileRef* file);
  int initialRead(int* needsRepair);
  int initFile(IFileRef* file, tByteOrderState byteOrder);
  int checkFileConsistency();
  // A read-only open of a journaled file whose journal still holds
  // transactions is refused (8042).
  int checkReadOnlyJournal();
  // Switches the paged file's journal, with the bounds of the file's size
  // that the record read last allows.
  int switchPagedJournal(int on);
  // Removes a file that could not be made, through its reference.
  void discardNewFile(IFileRef* file);
  int flushSelectedLogicalFiles();
  // Flushes the pages of the live logical files marked flush-immediately.
  int flushImmediateLogicalFiles();
  // Drops, unwritten, the cached pages of `lf` from `first` on: they are
  // about to leave the logical file.
  int discardCachedPagesFrom(int lf, unsigned first);
  // As IHeldBackWrites (IHeldBackWrites.h).
  int holdUntilUnlock(CHeldBackWrite* write);
  int forget(CHeldBackWrite* write);
  int writeHeldBackOf(int lf);
  // Calls and forgets the held-back writes (only those for logical file
  // `lf` when it is not 0); 0 (the error pending) when one failed.
  int writeHeldBack(int lf = 0);
  // The outermost write unlock's flush, with the recursion depth held at 1;
  // 0 (the error pending) when it failed.
  int flushAtUnlock(int success, const char* sourceFile, int line);
  // Lets go of the write lock once the outermost section has ended.
  int releaseWriteLock();
  void resetFlushCountdown();
  void reportFailedWrite(const char* sourceFile, int line);
  int isWriter();
  // Whether the calling thread holds a read lock (and is no writer).
  bool isReader();
  // Takes the read side for a thread that does not hold it yet, waiting or
  // not.
  int enterRead(bool wait);
  int requireOpen();
  // 8000 once the cache is gone (after close).
  int requireCache();
  int requireLogicalFile(int lf);
  int newLogicalFileObject(int lf, ILogicalFile** file);
  CLogicalFile* findLogicalFileObject(int lf);
  // Copy-before-write: a page below the backup's page count that is not in
  // the image yet is copied into it (and counted as done, also when the
  // copy fails) before it is overwritten.
  int copyPageToBackup(u32 page);
  // REQUIRES: the backup lock is held and a backup runs.
  int copyPageToBackupLocked(u32 page);
  int isPageBackedUp(u32 page) const;
  // The bitmap of a backup of `total` pages, the header pages set; the
  // backup then runs. REQUIRES: the backup lock is held.
  int startBitmap(u32 total, u32 headerPages);
  // Ends a running backup: the stream, bitmap and buffer go.
  void endFullBackup();
  // For a close: waits while a running backup copies pages and abandons
  // it once it stalls (see startFullBackup).
  void endBackupBeforeClose();
  int prepareLogicalFilesForBackup(int maxLogicalFile);
  // Deletes the prepared logical files never handed out (close of a
  // backup-kind file).
  int cleanupAfterBackup();
  // The name of the catalog for messages, from the database link; "???".
  void getDatabaseName(CXString* name);
  // Writes and drops every cached page of the file (before repair and
  // compress move pages). REQUIRES: the write lock is held.
  int releaseAllCachedPages();
  void emptyIDListPool();
  // Byte access split at page boundaries: whole pages go straight to the
  // paged file, partial ones through a page buffer.
  int accessBytes(void* buffer, u64 offset, u32 length, bool write);

  const int m_kind;
  const tPhysicalFileEnvironment m_environment;
  int m_temporary = 0;
  int m_writable = 0;
  int m_open = 0;
  std::atomic<int> m_closed{0};
  std::atomic<int> m_immediateShutdown{0};
  int m_repairing = 0;
  CSuperPage m_super;
  CPagedFile m_paged;
  std::unique_ptr<CFileCache> m_cache;

  CCommonReadWriteLock m_rwLock;
  std::atomic<pthread_t> m_writer{};
  std::atomic<int> m_hasWriter{0};
  int m_writeDepth = 0;
  // The writer's held-back writes (IHeldBackWrites.h), in the order given.
  std::vector<CHeldBackWrite*> m_heldBack;
  CCommonSimpleLock m_readersLock;
  std::map<pthread_t, int> m_readers;

  std::atomic<int> m_writtenSinceFlush{0};
  unsigned m_flushCountdown = 0;
  double m_lastDeferral = 0;
  int m_flushAllImmediately = 0;
  int m_commitEveryWrite = 0;
  // The thread whose commits wait (none: a null ID), and whether one of its
  // unlocks left a commit that was due.
  std::atomic<pthread_t> m_deferringThread{};
  std::atomic<int> m_commitDeferred{0};
  std::atomic<unsigned> m_fullFlushes{0};

  CCommonSimpleLock m_liveLock;
  std::vector<CLogicalFile*> m_liveFiles;

  CCommonSimpleLock m_poolLock;
  std::vector<COrvanTarget*> m_idListPool;

  CInterfacePtr<IDBMisc> m_dbLink;

  // The full backup, guarded by its lock; running is read without it.
  CCommonSimpleLock m_backupLock;
  std::atomic<int> m_backupRunning{0};
  CInterfacePtr<IDataStream> m_backupStream;
  u32 m_backupTotal = 0;
  std::vector<u8> m_backupBitmap;
  u32 m_backupCursor = 0;
  std::vector<u8> m_backupBuffer;
  // The error of the first copy that failed: the image lacks that page.
  unsigned m_backupCopyError = 0;
  // Set when a close abandoned the backup, until the next start.
  int m_backupAbandoned = 0;
  // Pages copied into images, counted so that a close sees a backup move.
  std::atomic<u32> m_backupCopies{0};

  // The table of a backup-kind file's logical files, by number.
  std::vector<CLogFilesBackupEntry> m_backupEntries;
};

#endif  // CPHYSICAL_FILE_H
