// The interfaces of a physical file of the catalog engine: one engine file
// on disk (a catalog, a backup-kind copy of one or a temporary file) made of
// 32768-byte pages that hold numbered logical files.
//
// - IPhysicalFile: open, create, close, journaling, maintenance, flushing
//   and the file's read/write lock.
// - ILogicalFileMgr: the file as a set of numbered logical files (1 and up;
//   0 holds the free pages), handed out as ILogicalFile (ILogicalFile.h).
// - IFileCache: the file's cached pages by logical file and page number.
// - IInterrupt: a cancellation probe for long operations.
//
// The engine module (VlDBEngine) makes physical files; a physical file
// created by class ID is a catalog-kind file. Every operation returns 0 on
// success and kcomFailure with the error recorded in the calling thread,
// unless its comment says otherwise. The slot order below is the
// interfaces' contract.

#ifndef I_PHYSICAL_FILE_H
#define I_PHYSICAL_FILE_H

#include "IUnknown.h"

class CCachePage;
class CXString;
class IFileRef;
class IIDList;
class ILogicalFile;
class IProgress;

// How a page is used: read, written, or new (the caller overwrites the
// whole page, so it is not loaded).
enum tPageAccess : int { kPageAccessRead = 0, kPageAccessWrite = 1, kPageAccessNew = 2 };

// The byte order of a file: the host's, or swapped.
typedef int tByteOrderState;
constexpr tByteOrderState kByteOrderHost = 0;
constexpr tByteOrderState kByteOrderSwapped = 1;

// The size ILogicalFileMgr::getSize answers for a logical file that does
// not exist.
constexpr unsigned kNoLogicalFileSize = 0xFFFFFFFFu;

// {F0E1F5CF-27B3-11D2-8CAD-0000C000CDD3}
inline constexpr _GUID CLSID_CPhysicalFile = {
    0xF0E1F5CF, 0x27B3, 0x11D2, {0x8C, 0xAD, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {F0E1F5C0-27B3-11D2-8CAD-0000C000CDD3}
inline constexpr _GUID IID_IPhysicalFile = {
    0xF0E1F5C0, 0x27B3, 0x11D2, {0x8C, 0xAD, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {48EC782A-31F1-11D2-8CB0-0000C000CDD3}
inline constexpr _GUID IID_ILogicalFileMgr = {
    0x48EC782A, 0x31F1, 0x11D2, {0x8C, 0xB0, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {DEB143B2-5E89-11D2-A72D-0000C000CDD3}
inline constexpr _GUID IID_IFileCache = {
    0xDEB143B2, 0x5E89, 0x11D2, {0xA7, 0x2D, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {4AF746D1-9F3E-11D3-9AB7-0080C78984A7}
inline constexpr _GUID IID_IInterrupt = {
    0x4AF746D1, 0x9F3E, 0x11D3, {0x9A, 0xB7, 0x00, 0x80, 0xC7, 0x89, 0x84, 0xA7}};

class IPhysicalFile : public IUnknown {
 public:
  virtual tResultCode isReadOnly(int* readOnly) = 0;
  // Clears the needs-repair mark of a catalog that does not journal.
  virtual tResultCode clearDirty() = 0;
  virtual tResultCode getFileRef(IFileRef** file) = 0;
  // Opens an existing file. A file already open elsewhere (in this process
  // or another) fails with error 2010. *needsRepair (may be null): whether
  // the file was left changed without a clean close.
  virtual tResultCode open(IFileRef* file, int* needsRepair) = 0;
  // Creates a new, empty file at the reference's path.
  virtual tResultCode create(IFileRef* file) = 0;
  // Creates a temporary file, removed when it closes.
  virtual tResultCode createTemp() = 0;
  virtual tResultCode createAsBackupFile(IFileRef* file, tByteOrderState byteOrder, int maxLogicalFile) = 0;
  virtual tResultCode isBackupFile(int* isBackup) = 0;
  // Writes what is cached and closes. With `markNeedsRepair`, the file
  // keeps the needs-repair mark. Later closes do nothing.
  virtual tResultCode close(int markNeedsRepair) = 0;
  // Makes the interrupt probe fail from now on.
  virtual tResultCode prepareForImmediateShutdown() = 0;
  // Switches the redo journal on or off; the choice is kept in the file.
  virtual tResultCode useJournaling(int on) = 0;
  virtual tResultCode usesJournaling(int* on) = 0;
  virtual tResultCode beginTransaction() = 0;
  virtual tResultCode endTransaction() = 0;
  // Passes a damage report to the catalog that owns the file.
  virtual tResultCode notifyDBDamaged(const char* sourceFile, int line) = 0;
  // Not a result code: 0 when the file is temporary, 1 when it is not.
  virtual tResultCode isTempFile() = 0;
  virtual tResultCode makeBackupPhysFile(IFileRef* file, IPhysicalFile** backup) = 0;
  virtual tResultCode startFullBackup(IFileRef* destination, IProgress* progress) = 0;
  virtual tResultCode finishFullBackup(IFileRef* destination, IProgress* progress) = 0;
  virtual tResultCode repair() = 0;
  virtual tResultCode compress() = 0;
  virtual tResultCode migrate() = 0;
  // Idle work: deferred commits and background flushing. *unused is not
  // written.
  virtual tResultCode doIdle(int* unused) = 0;
  virtual tResultCode getMemoryUsage(IIDList* logicalFiles, unsigned* cacheKB, unsigned* fileCacheKB,
                                     unsigned* totalKB, unsigned* largestKB) = 0;
  virtual tResultCode getFreeDBSpace(unsigned* kb) = 0;
  // setFlushing(0) suppresses flushing (nested), setFlushing(1) takes one
  // suppression back; getFlushing: 1 when writable and not suppressed.
  virtual tResultCode setFlushing(int on) = 0;
  virtual tResultCode getFlushing(int* on) = 0;
  virtual tResultCode flush() = 0;
  virtual tResultCode getByteOrderState(tByteOrderState* state) = 0;
  // The file's read/write lock: the writer may read and write again
  // freely; tryReadLock fails, recording nothing, while another thread
  // writes. writeUnlock with success 0 reports the failed write in the
  // system log and skips the flush; writeUnlock fails, with the error,
  // when the flush or commit it made failed (the lock is released all the
  // same, and the changes stay for a later commit).
  virtual tResultCode readLock() = 0;
  virtual tResultCode tryReadLock() = 0;
  virtual tResultCode readUnlock() = 0;
  virtual tResultCode writeLock() = 0;
  virtual tResultCode writeUnlock(int success, const char* sourceFile, int line) = 0;
  // *locked 1 while any thread holds the read or the write lock, else 0:
  // for checks that an operation let go of every lock it took.
  virtual tResultCode isLocked(int* locked) = 0;
  virtual tResultCode startRepairing() = 0;
  virtual tResultCode endRepairing() = 0;
  virtual tResultCode getFileSize(unsigned long long* bytes) = 0;
  // On: every outermost write unlock commits what its section wrote (a
  // journaled file's commit, or the flush of every page without a
  // journal), whatever the commit granularity says, so that a change is on
  // disk when the call that made it returns. For a server that answers a
  // client's change only once it would survive a crash. Not kept in the
  // file; off when the file is opened.
  virtual tResultCode setCommitEveryWrite(int on) = 0;
  // On: a commit due at an outermost write unlock of the calling thread
  // waits until the thread switches this off, which makes it then, once
  // for all the sections that deferred it; the unlocks of other threads
  // commit as before (and with them what this thread wrote). One thread
  // at a time: another's on is refused (8017); off from a thread that
  // does not defer changes nothing. Off fails when the commit it makes
  // fails; when another thread's unlock took this thread's sections into
  // a commit that failed, off makes that commit again.
  virtual tResultCode deferCommitsOfThread(int on) = 0;

 protected:
  ~IPhysicalFile() = default;
};

class ILogicalFileMgr : public IUnknown {
 public:
  virtual tResultCode get(int lf, ILogicalFile** file) = 0;
  virtual tResultCode create(int* lf, ILogicalFile** file) = 0;
  virtual tResultCode remove(int lf) = 0;
  virtual tResultCode countLogicalFiles(int* count) = 0;
  virtual tResultCode isLFileFree(int lf, int* isFree) = 0;
  // Sizes in pages. getSize answers kNoLogicalFileSize for a free slot.
  virtual tResultCode setSize(int lf, unsigned pages) = 0;
  virtual tResultCode getSize(int lf, unsigned* pages) = 0;
  // Flags of a logical file that has a live object.
  virtual tResultCode setFlushImmediately(int lf, int on) = 0;
  virtual tResultCode setLowPriority(int lf, int on) = 0;
  virtual tResultCode setFlushImmediatelyAll(int on) = 0;
  // An empty temporary record-ID list kept in a logical file of this file.
  virtual tResultCode getTempFileIDList(IIDList** list) = 0;
  virtual tResultCode getPageSize(int* bytes) = 0;
  // Either pointer may be null.
  virtual tResultCode getDBVersion(unsigned* version, unsigned* minor) = 0;

 protected:
  ~ILogicalFileMgr() = default;
};

class IFileCache : public IUnknown {
 public:
  // The page with one reference for the caller, who releases it.
  virtual tResultCode getPage(int lf, unsigned page, tPageAccess access, int lowPriority, CCachePage** result) = 0;
  virtual tResultCode releasePage(int lf, unsigned page, int* wasCached) = 0;
  virtual tResultCode flushPage(int lf, unsigned page) = 0;
  virtual tResultCode discardPage(int lf, unsigned page, int* wasCached) = 0;
  virtual tResultCode flushAllPages(int lf) = 0;

 protected:
  ~IFileCache() = default;
};

class IInterrupt : public IUnknown {
 public:
  // Fails with engine error 8068 once the file closed or is shutting down.
  virtual tResultCode checkNotInterrupted() = 0;

 protected:
  ~IInterrupt() = default;
};

#endif  // I_PHYSICAL_FILE_H
