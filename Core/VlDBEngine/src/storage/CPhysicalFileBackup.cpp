// The physical file's maintenance (CPhysicalFile.h): the full backup with
// its copy-before-write, backup-kind files with their prepared logical
// files, and repair, compress and migrate under the write lock. The page
// layout work is the super record's (CSuperPageMaintenance.cpp).
//
// Lock order: the file's read/write lock, then the backup lock, then the
// paged file's own locks. The backup lock is never held while calling into
// the page cache.

#include <bit>
#include <chrono>
#include <string>
#include <new>

#include "CCthLockGuard.h"
#include "storage/CFileCache.h"
#include "storage/CLogicalFile.h"
#include "storage/CPhysicalFile.h"
#include "storage/CReportClock.h"
#include "CCthThread.h"
#include "CXString.h"
#include "common/EngineEvents.h"
#include "common/EngineStrings.h"
#include "IDatabase.h"
#include "IFileRef.h"
#include "ILogicalFile.h"
#include "IProgress.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCommonSimpleLock> tGuard;

// How often a close looks at a running backup.
constexpr unsigned kBackupPollMs = 5;

// The highest bit of a byte stands for its lowest page: page 10 is in byte 1 under the mask 0x20,
// since 10 % 8 is 2 and 0x80 >> 2 is 0x20.
u8 pageBit(u32 page) { return u8(0x80 >> (page % 8)); }

}  // namespace

// ---- Full backup

int CPhysicalFile::isFullBackupInProgress() { return m_backupRunning; }

// Nothing is range-checked here: the page must be below m_backupTotal, as the bitmap has no bytes
// beyond it and is empty when no backup runs.
int CPhysicalFile::isPageBackedUp(u32 page) const { return (m_backupBitmap[page / 8] & pageBit(page)) ? 1 : 0; }

void CPhysicalFile::getDatabaseName(CXString* name) {
  CuerSilentScope silent;
  CInterfacePtr<IDatabase> database;
  if (!m_dbLink || comFailed(m_dbLink->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&database))) ||
      comFailed(database->getName(name))) {
    *name = "???";
  }
}

// The caller holds the backup lock and has checked that the page is in range and not copied yet.
// The page goes to its own offset in the image, page times kPageSize, so pages may be copied in
// any order.
int CPhysicalFile::copyPageToBackupLocked(u32 page) {
  // Done also when the copy fails: the backup reports the failure once and
  // does not try the page again.
  m_backupBitmap[page / 8] |= pageBit(page);
  // Counts attempts, failed ones too. endBackupBeforeClose compares only whether the number moved,
  // to tell a working backup from a stalled one.
  ++m_backupCopies;
  const int copied = m_paged.readPage(page, m_backupBuffer.data()) &&
                     !comFailed(m_backupStream->setPos(u64(page) * kPageSize)) &&
                     !comFailed(m_backupStream->write(m_backupBuffer.data(), kPageSize));
  // The image now lacks the page whoever asked for the copy: the backup
  // must not end as a success.
  if (!copied && !m_backupCopyError) {
    // Only the first failure is kept. The fallback makes the value nonzero in each case, because
    // finishFullBackup takes 0 to mean that no copy failed.
    uerGetError(&m_backupCopyError);
    if (!m_backupCopyError) m_backupCopyError = kdbeErrInternal;
  }
  return copied;
}

// Saves the old image of a page, so it has to run before the page is overwritten in the paged
// file. Having nothing to copy counts as success, and 0 means the copy was needed and could not be
// made.
int CPhysicalFile::copyPageToBackup(u32 page) {
  if (!m_backupRunning) return 1;
  tGuard guard(m_backupLock);
  if (!guard.locked()) return 0;
  // The running flag is read again because the backup may have ended while this thread waited for
  // the lock. Pages from m_backupTotal on were added after the start and are no part of the image.
  if (!m_backupRunning || page >= m_backupTotal || isPageBackedUp(page)) return 1;
  return copyPageToBackupLocked(page);
}

// Called for success, failure and abandonment alike. m_backupAbandoned is left alone, since
// finishFullBackup still has to read it after a close has ended the backup.
void CPhysicalFile::endFullBackup() {
  tGuard guard(m_backupLock);
  m_backupStream = nullptr;
  // Assigning a new vector gives the memory back, which clear() would not do.
  m_backupBitmap = std::vector<u8>();
  m_backupBuffer = std::vector<u8>();
  m_backupTotal = 0;
  m_backupCursor = 0;
  m_backupCopyError = 0;
  // Cleared last, so that a thread polling the flag without the lock sees the end only after the
  // stream is released.
  m_backupRunning = 0;
}

// The caller holds the backup lock, and the read lock too, so that no page changes between the
// count in `total` and the moment copy-before-write begins.
int CPhysicalFile::startBitmap(u32 total, u32 headerPages) {
  try {
    // Rounded up to whole bytes, so 17 pages take 3 bytes. The sum is made in 64 bits because
    // total + 7 could wrap in 32.
    m_backupBitmap.assign((u64(total) + 7) / 8, 0);
    m_backupBuffer.resize(kPageSize);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  // The header pages are in the image already.
  for (u32 page = 0; page < headerPages && page < total; ++page) m_backupBitmap[page / 8] |= pageBit(page);
  m_backupTotal = total;
  m_backupCursor = 0;
  m_backupAbandoned = 0;
  // Set once the bitmap and buffer are ready: from here on copyPageToBackup acts on page writes.
  m_backupRunning = 1;
  return 1;
}

// Waits as long as the backup keeps copying, however slow it is, and gives up only after
// kStalledBackupMs without a new page. The clock is a steady one, so a change of the system time
// cannot shorten or stretch the wait.
void CPhysicalFile::endBackupBeforeClose() {
  typedef std::chrono::steady_clock tClock;
  u32 seen = m_backupCopies;
  tClock::time_point moved = tClock::now();
  while (m_backupRunning) {
    if (m_backupCopies != seen) {
      seen = m_backupCopies;
      moved = tClock::now();
    } else if (tClock::now() - moved >= std::chrono::milliseconds(kStalledBackupMs)) {
      break;
    }
    CCthThread::sleepMilliSecs(kBackupPollMs);
  }
  // The backup ended by itself during the wait, so there is nothing to report or to tear down.
  if (!m_backupRunning) return;
  CXString name;
  getDatabaseName(&name);
  const std::string why =
      " was abandoned at close: it copied no page for " + std::to_string(kStalledBackupMs / 1000) + " seconds";
  dbeReportFailedWrite(CXString("The full backup of ") + name + why.c_str());
  {
    tGuard guard(m_backupLock);
    // Set before the backup is ended. The finishing thread then finds no running backup, which
    // backupNextPage answers with done, and only this flag turns that into kdbeErrInterrupted
    // instead of success for a partial image.
    m_backupAbandoned = 1;
  }
  endFullBackup();
}

// Writes the first part of the image and switches copy-before-write on. The remaining pages are
// left to finishFullBackup.
int CPhysicalFile::startFullBackup(IFileRef* destination, IProgress* progress) {
  if (!destination) return uerNoError(kdbeErrNoObject);
  {
    tGuard guard(m_backupLock);
    if (!guard.locked()) return 0;
    // The stream marks the backup as taken from the moment it is opened, well before
    // m_backupRunning is set, so a second start is refused during the preparation too.
    if (m_backupStream) {
      CXString name;
      getDatabaseName(&name);
      return uerNoErrorParam(kdbeErrBackupRunning, &name);
    }
    if (comFailed(destination->openFile(kFileAccessOwnReadWrite, &m_backupStream))) return 0;
  }
  // Held until the bitmap is set up. A writer let in earlier could change a page that nobody would
  // then save for the image.
  int result = readLock();
  if (result) {
    u32 total = 0;
    m_super.getNumPages(&total);
    if (progress) {
      CXString caption;
      caption.loadRsrc(getModuleRsrcFile(), kdbeStrBackingUpCatalog, 0);
      result = !comFailed(progress->setString(caption)) && !comFailed(progress->setValue(0)) &&
               !comFailed(progress->setMaxValue(total));
    }
    // Flushed first, because the copy is read from the paged file and would miss what is only in
    // the cache.
    result = result && flush() && m_super.copyAndResizeFile(m_backupStream, progress, nullptr);
    if (result) {
      u32 headerPages = 0;
      m_super.getNumSuperPages(&headerPages);
      tGuard guard(m_backupLock);
      result = guard.locked() && startBitmap(total, headerPages);
    }
    readUnlock();
  }
  // Also releases the stream, without which each later start would be refused as already running.
  if (!result) endFullBackup();
  return result;
}

// Copies at most one page per call and gives both locks back, so writers get their turn between
// pages. The read lock is taken first, as the lock order demands, and keeps the page from changing
// while it is read.
int CPhysicalFile::backupNextPage(int* done) {
  *done = 0;
  if (!readLock()) return 0;
  int result = 1;
  {
    tGuard guard(m_backupLock);
    if (!guard.locked()) {
      result = 0;
    } else if (!m_backupRunning) {
      *done = 1;
    } else {
      // Pages before the cursor are all done, so the search never goes back. With the cursor at 3
      // and pages 3 and 4 already saved by writers, page 5 is copied next.
      u32 page = m_backupCursor;
      while (page < m_backupTotal && isPageBackedUp(page)) ++page;
      if (page >= m_backupTotal) {
        *done = 1;
      } else {
        m_backupCursor = page;
        result = copyPageToBackupLocked(page);
      }
    }
  }
  readUnlock();
  return result;
}

// Counts header pages and pages saved by writers as well, so progress may jump between two
// reports. The spare bits of the last byte stay 0, as pages beyond the total are never marked.
unsigned CPhysicalFile::numberOfPagesAlreadyBackedUp() {
  tGuard guard(m_backupLock);
  unsigned pages = 0;
  if (guard.locked() && m_backupRunning) {
    for (u8 byte : m_backupBitmap) pages += unsigned(std::popcount(byte));
  }
  return pages;
}

int CPhysicalFile::finishFullBackup(IFileRef*, IProgress* progress) {
  int result = !progress || !comFailed(progress->setValue(numberOfPagesAlreadyBackedUp()));
  CReportClock clock;
  int done = 0, canceled = 0;
  while (result && !done && !canceled) {
    // A file that shuts down stops its backup, which a close waits for.
    result = checkNotInterrupted() && backupNextPage(&done);
    if (result && progress && clock.due()) {
      result = !comFailed(progress->setValue(numberOfPagesAlreadyBackedUp())) &&
               !comFailed(progress->getCanceled(&canceled));
    }
  }
  unsigned copyError = 0;
  {
    tGuard guard(m_backupLock);
    // Read before endFullBackup clears it. A copy error goes before the abandonment, being the
    // more exact cause.
    copyError = m_backupCopyError ? m_backupCopyError : m_backupAbandoned ? unsigned(kdbeErrInterrupted) : 0;
    m_backupAbandoned = 0;
  }
  endFullBackup();
  // A failure of the loop itself keeps its own error. A copy failed on behalf of a writer shows
  // only here, because the loop skips that page as done.
  if (result && copyError) return uerNoError(copyError);
  return result;
}

// ---- Backup-kind files

int CPhysicalFile::makeBackupPhysFile(IFileRef* destination, IPhysicalFile** backup) {
  *backup = nullptr;
  int maxLogicalFile = 0;
  if (!readLock()) return 0;
  m_super.getMaxLogicalFile(&maxLogicalFile);
  readUnlock();
  CPhysicalFile* file = new (std::nothrow) CPhysicalFile(kEngineFileBackup, m_environment);
  if (!file) return uerNoError(kdbeErrOutOfMemory);
  // The caller's interface holds a reference of its own, so the release below drops only the one
  // from creation. When preparation fails, releasing `backup` destroys the object.
  int result = !comFailed(file->ExternalQueryInterface(IID_IPhysicalFile, reinterpret_cast<void**>(backup)));
  if (!result) uerNoError(kdbeErrNoInterface);
  tByteOrderState byteOrder = kByteOrderHost;
  getByteOrderState(&byteOrder);
  result = result && file->createAsBackupFile(destination, byteOrder, maxLogicalFile);
  file->ExternalRelease();
  if (!result && *backup) {
    (*backup)->Release();
    *backup = nullptr;
  }
  return result;
}

int CPhysicalFile::createAsBackupFile(IFileRef* file, tByteOrderState byteOrder, int maxLogicalFile) {
  if (m_kind != kEngineFileBackup || maxLogicalFile < 0) return uerNoError(kdbeErrOutOfRange);
  if (!file) return uerNoError(kdbeErrNoObject);
  if (comFailed(file->createFile())) return 0;
  // Flushing is resumed whether or not initFile succeeds, so the two calls stay paired.
  m_super.suppressFlushing();
  int result = initFile(file, byteOrder);
  m_super.resumeFlushing();
  result = result && prepareLogicalFilesForBackup(maxLogicalFile);
  if (!result) discardNewFile(file);
  return result;
}

int CPhysicalFile::prepareLogicalFilesForBackup(int maxLogicalFile) {
  // Every write to a backup is flushed at once.
  m_flushAllImmediately = 1;
  try {
    // Indexed by logical file number, hence one entry more than the highest number: a maximum of
    // 12 gives 13 entries, and entry 0 is never handed out.
    m_backupEntries.assign(size_t(maxLogicalFile) + 1, CLogFilesBackupEntry{0, 0});
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  if (!writeLock()) return 0;
  const int result = m_super.prepareLogicalFilesForBackup(m_backupEntries.data(), maxLogicalFile + 1);
  writeUnlock(result, __FILE__, __LINE__);
  // An empty list makes cleanupAfterBackup do nothing and getLogicalFileForBackup_lf refuse each
  // number.
  if (!result) m_backupEntries.clear();
  return result;
}

int CPhysicalFile::getLogicalFileForBackup_lf(int lf, ILogicalFile** file) {
  {
    tGuard guard(m_backupLock);
    if (!guard.locked()) return 0;
    if (m_kind != kEngineFileBackup || lf < 1 || size_t(lf) >= m_backupEntries.size() ||
        !m_backupEntries[lf].prepared || m_backupEntries[lf].handedOut) {
      return uerNoError(kdbeErrOutOfRange);
    }
    // Marked under the lock, so that two threads asking for the same number cannot both get it.
    m_backupEntries[lf].handedOut = 1;
  }
  return newLogicalFileObject(lf, file);
}

int CPhysicalFile::backupLogicalFile_lf(ILogicalFile* source, int lf, IInterrupt* interrupt, IProgress* progress,
                                        int* canceled) {
  if (canceled) *canceled = 0;
  CInterfacePtr<ILogicalFile> target;
  unsigned pages = 0;
  int pageSize = 0;
  if (!getLogicalFileForBackup_lf(lf, &target) || comFailed(source->getSize(&pages)) ||
      comFailed(source->getPageSize(&pageSize))) {
    return 0;
  }
  if (pageSize <= 0) return uerNoError(kdbeErrOutOfRange);
  std::vector<unsigned char> buffer;
  try {
    buffer.resize(size_t(pageSize));
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  CReportClock clock;
  u64 copied = 0;
  for (unsigned page = 0; page < pages; ++page) {
    if (interrupt && comFailed(interrupt->checkNotInterrupted())) return 0;
    // Computed in 64 bits, as the product can pass 4 GB although both factors fit in 32.
    const u64 offset = u64(page) * unsigned(pageSize);
    // The source is read before the lock is taken, so the backup file is locked only for the write
    // of one page.
    if (comFailed(source->readBytes(buffer.data(), offset, pageSize)) || !writeLock()) return 0;
    const int written = !comFailed(target->writeBytes(buffer.data(), offset, pageSize));
    writeUnlock(written, __FILE__, __LINE__);
    if (!written) return 0;
    // Bytes since the last report, not the total, because addValue is given an increment.
    copied += unsigned(pageSize);
    if (progress && clock.due()) {
      if (comFailed(progress->addValue(copied))) return 0;
      copied = 0;
      if (canceled && (comFailed(progress->getCanceled(canceled)))) return 0;
      // A cancel is no failure: the result is 1 and the caller must look at `canceled`.
      if (canceled && *canceled) return 1;
    }
  }
  return 1;
}

// May be called more than once, since the entries are dropped even if the cleanup fails. A file
// that is closed, read-only or without a loaded super record only loses its list.
int CPhysicalFile::cleanupAfterBackup() {
  if (m_backupEntries.empty()) return 1;
  int result = 1;
  if (m_open && m_writable && m_super.isLoaded()) {
    result = writeLock();
    if (result) {
      result = m_super.cleanupAfterBackup(m_backupEntries.data(), int(m_backupEntries.size()));
      writeUnlock(result, __FILE__, __LINE__);
    }
  }
  m_backupEntries.clear();
  return result;
}

// ---- Repair, compress, migrate

int CPhysicalFile::releaseAllCachedPages() { return m_cache ? m_cache->removeAllPages() : 1; }

namespace {

// Runs `operation` of the super record under the write lock of `file`,
// which it releases with the result.
template <class Operation>
int underWriteLock(CPhysicalFile* file, Operation operation) {
  if (!file->writeLock()) return 0;
  const int result = operation();
  // A result of 0 makes the unlock report a failed write and skip the flush.
  file->writeUnlock(result, __FILE__, __LINE__);
  return result;
}

}  // namespace

int CPhysicalFile::repair() {
  // The cache is emptied before the super record reworks the pages, so that no cached copy from
  // the old layout is left to be used afterwards.
  return underWriteLock(this, [this] { return requireOpen() && releaseAllCachedPages() && m_super.repair(); });
}

int CPhysicalFile::compress() {
  return underWriteLock(this, [this] { return requireOpen() && releaseAllCachedPages() && m_super.compress(); });
}

int CPhysicalFile::migrate() {
  return underWriteLock(this, [this] { return requireOpen() && m_super.migrate(); });
}
