// The physical file (CPhysicalFile.h): opening, creating and closing, the
// journal and the needs-repair mark, flushing and byte access. Relies on the
// super record (CSuperPage.h), the paged file (CPagedFile.h), the page cache
// (CFileCache.h) and the file references of OrvanComponents.

#include "storage/CPhysicalFile.h"

#include <cstring>

#include "CCthThread.h"
#include "CPrefs.h"
#include "CXString.h"
#include "IDatabase.h"
#include "IFileRef.h"
#include "ModuleIdentity.h"
#include "common/CachedPreference.h"
#include "common/EngineEvents.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "storage/CFileCache.h"
#include "storage/CLogicalFile.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr char kJournalGranularity[] = "JournalGranularity";

// Read at every outermost write lock.
unsigned preferredJournalGranularity() {
  static CCachedPreference granularity(kJournalGranularity, 10);
  return granularity.value();
}

// The product's name stands for the application in temporary file names.
CXString temporaryFilePrefix() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  updGetInfo(&info, &isSet);
  return CXString(isSet && info && info->productName[0] ? info->productName : "Velmora");
}

}  // namespace

tPhysicalFileEnvironment defaultPhysicalFileEnvironment() {
  tPhysicalFileEnvironment environment;
  environment.now = [] { return oiuCurrentPreciseTime(); };
  environment.journalGranularity = preferredJournalGranularity;
  environment.reportFailedWrite = dbeReportFailedWrite;
  return environment;
}

CPhysicalFile::CPhysicalFile(int kind, const tPhysicalFileEnvironment& environment)
    : m_kind(kind),
      m_environment(environment),
      m_super(kind),
      m_paged(environment.journalTimings),
      m_cache(std::make_unique<CFileCache>(this)) {
  increaseModuleUsage(__FILE__, __LINE__);
  m_super.setPhysFile(this);
}

CPhysicalFile::~CPhysicalFile() {
  close(0);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CPhysicalFile::OnFinalRelease() {
  close(0);
  COrvanTarget::OnFinalRelease();
}

// ---- Opening and creating

int CPhysicalFile::fileOpen(IFileRef* file) {
  m_super.setPhysFile(this);
  if (m_open) return 1;
  if (!file) return uerNoError(kdbeErrNoObject);
  if (!m_temporary) {
    int isOpen = 0;
    if (comFailed(file->fileIsOpen(&isOpen))) return 0;
    if (isOpen) {
      CXString name("???");
      file->getFileName(&name);
      return uerNoErrorParam(kdbeErrFileInUse, &name);
    }
  }
  int may = 0;
  if (comFailed(file->mayOpenForWrite(&may))) return 0;
  m_writable = may ? 1 : 0;
  if (!m_paged.open(file, m_writable, kPageSize)) return 0;
  m_open = 1;
  return 1;
}

int CPhysicalFile::initialRead(int* needsRepair) {
  if (!m_super.load() || !checkReadOnlyJournal() || !checkFileConsistency()) return 0;
  if (needsRepair) *needsRepair = (m_super.getFlags() & CSuperPage::kFlagNeedsRepair) ? 1 : 0;
  // The first outermost write unlock after opening commits.
  m_flushCountdown = 0;
  m_commitEveryWrite = 0;
  return 1;
}

int CPhysicalFile::checkFileConsistency() {
  if (!readLock()) return 0;
  const int result = m_super.checkSuperPageRec() && m_super.checkFileMaps();
  readUnlock();
  return result;
}

int CPhysicalFile::checkReadOnlyJournal() {
  if (m_writable || !(m_super.getFlags() & CSuperPage::kFlagJournaled)) return 1;
  int pending = 0;
  if (!m_paged.redoFilesExist(&pending)) return 0;
  return pending ? dbeRaiseForFile(this, kdbeErrReadOnly) : 1;
}

int CPhysicalFile::open(IFileRef* file, int* needsRepair) {
  if (fileOpen(file) && initialRead(needsRepair)) return 1;
  // Nothing of a file that could not be opened is written back.
  m_writable = 0;
  close(0);
  return 0;
}

int CPhysicalFile::initFile(IFileRef* file, tByteOrderState byteOrder) {
  m_super.setToDefaults(byteOrder);
  return fileOpen(file) && m_super.initialWrite() && initialRead(nullptr);
}

void CPhysicalFile::discardNewFile(IFileRef* file) {
  m_paged.close();
  m_open = 0;
  if (file) file->deleteFile();
}

int CPhysicalFile::create(IFileRef* file) {
  if (!file) return uerNoError(kdbeErrNoObject);
  if (comFailed(file->createFile())) return 0;
  m_super.suppressFlushing();
  const int result = initFile(file, kByteOrderHost);
  m_super.resumeFlushing();
  if (!result) discardNewFile(file);
  return result;
}

int CPhysicalFile::createTemp() {
  CInterfacePtr<IFileRef> file;
  const CXString prefix = temporaryFilePrefix();
  if (comFailed(createFileRefInstance(&file)) || comFailed(file->createAsTempFile(&prefix))) return 0;
  // A temporary file is never flushed for durability; its pages are
  // written only when the cache needs their memory.
  m_super.suppressFlushing();
  m_temporary = 1;
  const int made = initFile(file, kByteOrderHost);
  // The open stream keeps the file; without its name in the folder nothing
  // is left behind when the process ends without closing it (killed, or
  // crashed), nor when the file could not be set up.
  file->deleteFile();
  if (made) return 1;
  m_paged.close();
  m_open = 0;
  return 0;
}

// ---- Closing

int CPhysicalFile::close(int markNeedsRepair) {
  if (m_closed) return 1;
  // A writer closing inside its session commits what it held back; any
  // other closer leaves it to its owners, who write into a file that is
  // open or drop what they hold.
  if (isWriter()) writeHeldBack();
  m_heldBack.clear();
  endBackupBeforeClose();
  int result = cleanupAfterBackup();
  emptyIDListPool();
  if (m_cache) {
    result = m_cache->removeAllPages() && result;
    result = m_cache->unregisterPhysicalFile() && result;
    m_cache.reset();
  }
  if (m_open && m_writable && m_super.isLoaded()) {
    u8 flags = m_super.getFlags();
    if (markNeedsRepair) {
      flags |= CSuperPage::kFlagNeedsRepair;
    } else if (result) {
      flags &= u8(~CSuperPage::kFlagNeedsRepair);
    }
    m_super.setFlags(flags);
    result = m_super.flush() && result;
  }
  if (m_open) result = m_paged.close() && result;
  m_open = 0;
  m_dbLink = nullptr;
  m_closed = 1;
  return result;
}

int CPhysicalFile::prepareForImmediateShutdown() {
  m_immediateShutdown = 1;
  return 1;
}

int CPhysicalFile::checkNotInterrupted() {
  if (m_closed || m_immediateShutdown) return uerNoError(kdbeErrInterrupted);
  return 1;
}

// ---- State

int CPhysicalFile::isReadOnly(int* readOnly) {
  *readOnly = m_writable ? 0 : 1;
  return 1;
}

int CPhysicalFile::getFileRef(IFileRef** file) { return m_paged.getIFileRef(file); }

int CPhysicalFile::isBackupFile(int* isBackup) {
  *isBackup = m_kind == kEngineFileBackup ? 1 : 0;
  return 1;
}

int CPhysicalFile::isTempFile() { return m_temporary ? 0 : 1; }

int CPhysicalFile::isRepairing(int* repairing) {
  *repairing = m_repairing;
  return 1;
}

int CPhysicalFile::startRepairing() {
  m_repairing = 1;
  return 1;
}

int CPhysicalFile::endRepairing() {
  m_repairing = 0;
  return 1;
}

int CPhysicalFile::getByteOrderState(tByteOrderState* state) {
  *state = m_super.isSwapped() ? kByteOrderSwapped : kByteOrderHost;
  return 1;
}

void CPhysicalFile::getName(CXString* name) {
  CInterfacePtr<IFileRef> file;
  CuerSilentScope silent;
  if (!m_paged.getIFileRef(&file) || comFailed(file->getFileName(name))) *name = "???";
}

int CPhysicalFile::getFileSize(u64* bytes) {
  unsigned pages = 0;
  if (!m_paged.getSize(&pages)) return 0;
  *bytes = u64(pages) * kPageSize;
  return 1;
}

int CPhysicalFile::getFileSize(unsigned long long* bytes) {
  u64 size = 0;
  if (!getFileSize(&size)) return 0;
  *bytes = size;
  return 1;
}

int CPhysicalFile::setFileSize(u64 bytes) {
  const unsigned pages = unsigned(bytes / kPageSize);
  // Pages cut off the file during a full backup go into the image first.
  unsigned current = 0;
  if (m_backupRunning && !m_paged.getSize(&current)) return 0;
  for (unsigned page = pages; m_backupRunning && page < current; ++page) {
    if (!copyPageToBackup(page)) return 0;
  }
  return m_paged.setSize(pages);
}

int CPhysicalFile::sync() { return m_paged.usesJournaling() ? 1 : m_paged.flush(); }

int CPhysicalFile::setIDBMisc(IDBMisc* link) {
  m_dbLink = link;
  return 1;
}

int CPhysicalFile::notifyDBDamaged(const char* sourceFile, int line) {
  if (!m_dbLink) return 1;
  return comFailed(m_dbLink->notifyDBDamaged(sourceFile, line)) ? 0 : 1;
}

// ---- Journal and needs-repair mark

int CPhysicalFile::switchPagedJournal(int on) {
  // A journal that would take the file outside what its record allows, or
  // leave it another size than its record says, is damaged. A temporary
  // file never writes its record, so only the bounds hold for it.
  tPageBounds bounds;
  m_super.getPageBounds(&bounds.least, &bounds.most);
  m_paged.setPageBounds(bounds);
  m_paged.setRecordCheck(m_kind == kEngineFileTemporary ? nullptr : &m_super);
  return m_paged.useJournaling(on);
}

int CPhysicalFile::useJournaling(int on) {
  // While the record loads, it only switches the paged file to the journal
  // that the record names.
  if (!m_super.isLoaded()) return switchPagedJournal(on);
  if ((m_paged.usesJournaling() ? 1 : 0) == (on ? 1 : 0)) return 1;
  if (!on) {
    if (!m_paged.useJournaling(0)) return 0;
    m_super.setFlags(u8(m_super.getFlags() & ~CSuperPage::kFlagJournaled));
    return 1;
  }
  if (!m_writable) return dbeRaiseForFile(this, kdbeErrReadOnly);
  if (m_cache && !m_cache->removeAllPages()) return 0;
  m_super.setFlags(u8(m_super.getFlags() & ~CSuperPage::kFlagNeedsRepair));
  // What was written directly reaches the disk before the flag, which must
  // never stand over data that a crash lost. Without a write since the file
  // was opened, made or last flushed, nothing is unforced but a new file's
  // header page, which the flag's own write and sync carry whole.
  if (m_writtenSinceFlush && !flush()) return 0;
  // The flag is on disk before the first journaled write: a crash after a
  // commit then finds the journal at the next open.
  const u8 without = m_super.getFlags();
  m_super.setFlags(u8(without | CSuperPage::kFlagJournaled));
  if (m_super.flushRec() && m_paged.flush() && switchPagedJournal(1)) return 1;
  m_super.setFlags(without);
  CuerSilentScope keepFirstError;
  if (m_super.flushRec()) m_paged.flush();
  return 0;
}

int CPhysicalFile::usesJournaling(int* on) {
  *on = m_paged.usesJournaling() ? 1 : 0;
  return 1;
}

int CPhysicalFile::setDirty() {
  if (m_kind != kEngineFileCatalog || m_paged.usesJournaling() || !m_super.isLoaded()) return 1;
  m_super.setFlags(u8(m_super.getFlags() | CSuperPage::kFlagNeedsRepair));
  return 1;
}

int CPhysicalFile::clearDirty() {
  if (m_kind != kEngineFileCatalog || m_paged.usesJournaling() || !m_super.isLoaded()) return 1;
  m_super.setFlags(u8(m_super.getFlags() & ~CSuperPage::kFlagNeedsRepair));
  return 1;
}

// ---- Flushing

int CPhysicalFile::flush() {
  if (!requireOpen()) return 0;
  // A writer's flush before its unlock commits what it held back as well.
  if (isWriter() && !writeHeldBack()) return 0;
  // Every dirty page, not only those of live objects: a write made through
  // an object released before the flush belongs to this commit as well.
  if (!m_super.flush() || (m_cache && !m_cache->flushAllLogicalFiles()) || !m_paged.flush()) return 0;
  m_writtenSinceFlush = 0;
  ++m_fullFlushes;
  return 1;
}

int CPhysicalFile::flushSelectedLogicalFiles() { return m_super.flush() && flushImmediateLogicalFiles(); }

int CPhysicalFile::flushImmediateLogicalFiles() {
  std::vector<int> numbers;
  if (!m_liveLock.lock()) return 0;
  for (CLogicalFile* file : m_liveFiles) {
    if (file->getFlushImmediately()) numbers.push_back(file->getLFileNumber());
  }
  m_liveLock.unlock();
  for (int lf : numbers) {
    if (!flushAllPages(lf)) return 0;
  }
  return 1;
}

int CPhysicalFile::setFlushing(int on) {
  if (on) {
    m_super.resumeFlushing();
  } else {
    m_super.suppressFlushing();
  }
  return 1;
}

int CPhysicalFile::setCommitEveryWrite(int on) {
  if (!writeLock()) return 0;
  m_commitEveryWrite = on ? 1 : 0;
  // The sections deferred so far commit with the next unlock.
  if (m_commitEveryWrite) m_flushCountdown = 0;
  return writeUnlock(1, __FILE__, __LINE__);
}

int CPhysicalFile::deferCommitsOfThread(int on) {
  const pthread_t self = cthGetCurrentThreadID();
  if (on) {
    pthread_t none{};
    if (m_deferringThread.compare_exchange_strong(none, self) || pthread_equal(none, self)) return 1;
    return uerNoError(kdbeErrLockFailed);
  }
  if (!pthread_equal(m_deferringThread.load(), self)) return 1;
  // Under the write lock, so that an unlock of another thread that is
  // making the due commit has ended, and has left it due if it failed.
  if (!writeLock()) return 0;
  m_deferringThread.store(pthread_t());
  // An empty section: its unlock finds the commit due and makes it.
  if (m_commitDeferred) return writeUnlock(1, __FILE__, __LINE__);
  if (--m_writeDepth > 0) return 1;
  return releaseWriteLock();
}

int CPhysicalFile::getFlushing(int* on) {
  *on = m_writable && !m_super.isFlushingSuppressed() ? 1 : 0;
  return 1;
}

// ---- Byte and page access

int CPhysicalFile::requireOpen() { return m_open ? 1 : uerNoError(kdbeErrFileNotOpen); }

int CPhysicalFile::accessBytes(void* buffer, u64 offset, u32 length, bool write) {
  if (!requireOpen()) return 0;
  u64 size = 0;
  if (!getFileSize(&size)) return 0;
  if (offset > size || length > size - offset) return dbeRaiseForFile(this, kdbeErrFileDamaged);
  std::vector<unsigned char> pageBuffer;
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    const u32 page = u32(offset / kPageSize);
    const u32 start = u32(offset % kPageSize);
    const u32 piece = std::min<u32>(length, kPageSize - start);
    if (piece == kPageSize) {
      if (!(write ? writePhysicalPage(bytes, page) : m_paged.readPage(page, bytes))) return 0;
    } else {
      pageBuffer.resize(kPageSize);
      if (!m_paged.readPage(page, pageBuffer.data())) return 0;
      if (write) {
        memcpy(pageBuffer.data() + start, bytes, piece);
        if (!writePhysicalPage(pageBuffer.data(), page)) return 0;
      } else {
        memcpy(bytes, pageBuffer.data() + start, piece);
      }
    }
    bytes += piece;
    offset += piece;
    length -= piece;
  }
  return 1;
}

int CPhysicalFile::readBytes(void* buffer, u64 offset, u32 length) {
  return accessBytes(buffer, offset, length, false);
}

int CPhysicalFile::writeBytes(const void* buffer, u64 offset, u32 length) {
  return accessBytes(const_cast<void*>(buffer), offset, length, true);
}

int CPhysicalFile::readPhysicalPage(void* buffer, u32 page) { return requireOpen() && m_paged.readPage(page, buffer); }

int CPhysicalFile::writePhysicalPage(const void* buffer, u32 page) {
  return requireOpen() && copyPageToBackup(page) && m_paged.writePage(page, buffer);
}

int CPhysicalFile::getPhysPage(int lf, u32 index, u32* page) {
  int isFree = 1;
  if (!m_super.isLogicalFileFree(lf, &isFree)) return 0;
  if (isFree) return 1;
  const u32 found = m_super.getPhysPageNumber(lf, index);
  u32 pageCount = 0;
  m_super.getNumPages(&pageCount);
  // A missing entry reads as 0, inside the header area.
  if (m_super.contains(found) || found >= pageCount) return dbeRaiseForFile(this, kdbeErrFileDamaged);
  *page = found;
  return 1;
}

int CPhysicalFile::readLogicalFilePage(unsigned char* buffer, int lf, unsigned index) {
  u32 page = 0;
  if (!requireOpen() || !getPhysPage(lf, index, &page)) return 0;
  if (page == 0) return dbeRaiseForFile(this, kdbeErrFileDamaged);
  return m_paged.readPage(page, buffer);
}

int CPhysicalFile::readLogicalFilePart(unsigned char* buffer, int lf, unsigned index, unsigned offset,
                                       unsigned count) {
  u32 page = 0;
  if (!requireOpen() || !getPhysPage(lf, index, &page)) return 0;
  if (page == 0) return dbeRaiseForFile(this, kdbeErrFileDamaged);
  return m_paged.readPart(page, offset, count, buffer);
}

int CPhysicalFile::writeLogicalFilePage(const unsigned char* buffer, int lf, unsigned index) {
  u32 page = 0;
  if (!requireOpen() || !getPhysPage(lf, index, &page)) return 0;
  if (page == 0) return dbeRaiseForFile(this, kdbeErrFileDamaged);
  return writePhysicalPage(buffer, page);
}

void CPhysicalFile::notePageBeforeChange(const unsigned char* buffer, int lf, unsigned index) {
  CuerSilentScope silent;
  u32 page = 0;
  if (m_open && getPhysPage(lf, index, &page) && page != 0) m_paged.notePageBeforeChange(page, buffer);
}

int CPhysicalFile::getLogicalFileSize(int lf, unsigned* pages) {
  if (!requireLogicalFile(lf)) return 0;
  *pages = m_super.getLFileSize(lf);
  return 1;
}
