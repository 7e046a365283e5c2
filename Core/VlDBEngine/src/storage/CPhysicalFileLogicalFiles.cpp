// The physical file as a set of logical files (CPhysicalFile.h): the
// logical-file manager, the live logical-file objects, the page-cache
// operations by logical file, memory figures and the pool of temporary
// record-ID lists.

#include <algorithm>

#include "storage/CFileCache.h"
#include "storage/CLogicalFile.h"
#include "storage/CPhysicalFile.h"
#include "IIDList.h"
#include "ILFileBase.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

// A static inside a function exists from its first use, so the class may be set during static
// initialization. Until it is set, getTempFileIDList fails with kdbeErrInternal.
tFileIDListClass& fileIDListClass() {
  static tFileIDListClass listClass = {nullptr, nullptr};
  return listClass;
}

// Holds a write lock of `file` and releases it with the operation's result.
class CWriteLockScope {
 public:
  // The lock may be refused: test locked() before any work, as the destructor unlocks only what
  // was taken.
  explicit CWriteLockScope(CPhysicalFile* file) : m_file(file), m_locked(file->writeLock()) {}
  // Without a call of finish the result stays 0, so an early return is unlocked as a failed write:
  // it is reported and not flushed.
  ~CWriteLockScope() {
    if (m_locked) m_file->writeUnlock(m_result, __FILE__, __LINE__);
  }
  int locked() const { return m_locked; }
  // Hands the result back so that a method can return it in the same statement. The unlock follows
  // when the scope ends, so a flush that fails there does not change what the method returns.
  int finish(int result) { return m_result = result; }

 private:
  CPhysicalFile* m_file;
  int m_locked;
  int m_result = 0;
};

// The reading counterpart, which has no result to pass on.
class CReadLockScope {
 public:
  explicit CReadLockScope(CPhysicalFile* file) : m_file(file), m_locked(file->readLock()) {}
  ~CReadLockScope() {
    if (m_locked) m_file->readUnlock();
  }
  int locked() const { return m_locked; }

 private:
  CPhysicalFile* m_file;
  int m_locked;
};

}  // namespace

void dbeSetFileIDListClass(const tFileIDListClass& listClass) { fileIDListClass() = listClass; }

// The caller holds the read or the write lock. Number 0 is refused because it holds the free pages
// (getFreeDBSpace), and numbers whose logical file is free are refused as well.
int CPhysicalFile::requireLogicalFile(int lf) {
  // Starts as free, so that only a clear answer from the super record lets the number pass.
  int isFree = 1;
  if (lf < 1 || !m_super.isLoaded() || !m_super.isLogicalFileFree(lf, &isFree) || isFree) {
    return uerNoError(kdbeErrOutOfRange);
  }
  return 1;
}

// ---- Live logical-file objects

CLogicalFile* CPhysicalFile::findLogicalFileObject(int lf) {
  // The pointer comes back without a reference added, and the list lock is no longer held by then.
  // Callers use it at once or query an interface to keep the object.
  CLogicalFile* found = nullptr;
  if (!m_liveLock.lock()) return nullptr;
  for (CLogicalFile* file : m_liveFiles) {
    if (file->getLFileNumber() == lf) found = file;
  }
  m_liveLock.unlock();
  return found;
}

// Takes the object off the list without releasing it, as the list owns no reference. An object
// that is not on the list changes nothing.
void CPhysicalFile::unlinkLogicalFile(CLogicalFile* file) {
  if (!m_liveLock.lock()) return;
  m_liveFiles.erase(std::remove(m_liveFiles.begin(), m_liveFiles.end(), file), m_liveFiles.end());
  m_liveLock.unlock();
}

// Does not check that the logical file exists, nor that it has no live object yet: both are up to
// the caller.
int CPhysicalFile::newLogicalFileObject(int lf, ILogicalFile** out) {
  CLogicalFile* file = new (std::nothrow) CLogicalFile;
  if (!file) return uerNoError(kdbeErrOutOfMemory);
  // Set up completely before it joins the live list, where other threads can find it.
  file->setLFile(lf);
  file->setIFileCache(&m_xIFileCache);
  file->setILFMgr(&m_xILogicalFileMgr);
  file->setPhysFile(this);
  file->setPageSize(kPageSize);
  file->setSwapped(m_super.isSwapped());
  if (!m_liveLock.lock()) {
    file->ExternalRelease();
    return 0;
  }
  m_liveFiles.insert(m_liveFiles.begin(), file);
  m_liveLock.unlock();
  const bool answered = !comFailed(file->ExternalQueryInterface(IID_ILogicalFile, reinterpret_cast<void**>(out)));
  // Drops the reference from creation, leaving the caller's interface as the owner. If the query
  // failed, this was the last one and the object goes.
  file->ExternalRelease();
  return answered ? 1 : uerNoError(kdbeErrNoInterface);
}

// ---- The logical-file manager

int CPhysicalFile::get(int lf, ILogicalFile** out) {
  {
    // The lock covers only the check and is released before the object is looked up or made.
    CReadLockScope lock(this);
    if (!lock.locked() || !requireLogicalFile(lf)) return 0;
  }
  // A live object is shared: a second get of 7, while the first is in use, returns an interface of
  // the same object, with its flush and priority settings.
  if (CLogicalFile* live = findLogicalFileObject(lf)) {
    return comFailed(live->ExternalQueryInterface(IID_ILogicalFile, reinterpret_cast<void**>(out)))
               ? uerNoError(kdbeErrNoInterface)
               : 1;
  }
  return newLogicalFileObject(lf, out);
}

int CPhysicalFile::create(int* lf, ILogicalFile** out) {
  CWriteLockScope lock(this);
  if (!lock.locked()) return 0;
  // Keeps the super record from being flushed while it is being changed. It is resumed on failure
  // too, and before the unlock, which would otherwise skip its flush.
  m_super.suppressFlushing();
  int result = requireOpen() && m_super.createLogicalFile(lf);
  m_super.resumeFlushing();
  // `lf` is valid only after the creation succeeded, which the short circuit ensures.
  result = result && newLogicalFileObject(*lf, out);
  return lock.finish(result);
}

int CPhysicalFile::remove(int lf) {
  if (lf < 1) return uerNoError(kdbeErrOutOfRange);
  CWriteLockScope lock(this);
  if (!lock.locked()) return 0;
  // Those still holding the object keep it, marked as deleted. Off the list, it cannot be found by
  // a later get, even if the number is used again.
  if (CLogicalFile* live = findLogicalFileObject(lf)) {
    live->setDeleted();
    unlinkLogicalFile(live);
  }
  // Its pages go to the free list: cached copies must never be written
  // over them by a later flush.
  return lock.finish(requireLogicalFile(lf) && discardCachedPagesFrom(lf, 0) && m_super.deleteLogicalFile(lf));
}

int CPhysicalFile::countLogicalFiles(int* count) {
  CReadLockScope lock(this);
  return lock.locked() && m_super.countLogicalFiles(count);
}

int CPhysicalFile::isLFileFree(int lf, int* isFree) {
  CReadLockScope lock(this);
  return lock.locked() && m_super.isLogicalFileFree(lf, isFree);
}

// Cached pages past the new end are discarded before the super record changes the size: setting 6
// pages drops page 6 and all after it. Kept, they could be flushed over pages that no longer
// belong to this logical file.
int CPhysicalFile::setSize(int lf, unsigned pages) {
  if (lf < 1) return uerNoError(kdbeErrOutOfRange);
  CWriteLockScope lock(this);
  if (!lock.locked()) return 0;
  return lock.finish(requireLogicalFile(lf) && discardCachedPagesFrom(lf, pages) && m_super.setLFileSize(lf, pages));
}

int CPhysicalFile::getSize(int lf, unsigned* pages) {
  if (lf < 1) return uerNoError(kdbeErrOutOfRange);
  CReadLockScope lock(this);
  if (!lock.locked()) return 0;
  // Starts as not free, unlike in requireLogicalFile: if the super record gives no answer, the
  // call goes on to getLogicalFileSize, which gives the result.
  int isFree = 0;
  if (m_super.isLoaded() && m_super.isLogicalFileFree(lf, &isFree) && isFree) {
    // Callers ask whether a logical file they once recorded still exists.
    *pages = kNoLogicalFileSize;
    // A free number is a valid answer here, so callers must compare the size with
    // kNoLogicalFileSize before they calculate with it.
    return 1;
  }
  return getLogicalFileSize(lf, pages);
}

// The setting lives in the object, so it needs a live one and is gone with it: a number that
// exists but is not in use fails with kdbeErrOutOfRange.
int CPhysicalFile::setFlushImmediately(int lf, int on) {
  CLogicalFile* live = lf < 1 ? nullptr : findLogicalFileObject(lf);
  if (!live) return uerNoError(kdbeErrOutOfRange);
  live->setFlushImmediately(on);
  return 1;
}

int CPhysicalFile::setLowPriority(int lf, int on) {
  CLogicalFile* live = lf < 1 ? nullptr : findLogicalFileObject(lf);
  if (!live) return uerNoError(kdbeErrOutOfRange);
  live->setLowPriority(on);
  return 1;
}

int CPhysicalFile::setFlushImmediatelyAll(int on) {
  // flushAtUnlock reads this: when set, the outermost write unlock flushes the whole file instead
  // of selected logical files.
  m_flushAllImmediately = on;
  return 1;
}

int CPhysicalFile::getPageSize(int* bytes) {
  *bytes = int(kPageSize);
  return 1;
}

// Either output may be null when the caller needs only the other.
int CPhysicalFile::getDBVersion(unsigned* version, unsigned* minor) {
  u32 v = 0, m = 0;
  if (!m_super.getDBVersion(&v, &m)) return 0;
  if (version) *version = v;
  if (minor) *minor = m;
  return 1;
}

// ---- The page cache by logical file

int CPhysicalFile::requireCache() { return m_cache ? 1 : uerNoError(kdbeErrInternal); }

// Page access cannot work without a cache, so its absence is an error here and in the three
// methods below.
int CPhysicalFile::getPage(int lf, unsigned page, tPageAccess access, int lowPriority, CCachePage** result) {
  return requireCache() && m_cache->getPage(lf, page, access, lowPriority, result);
}

int CPhysicalFile::releasePage(int lf, unsigned page, int* wasCached) {
  return requireCache() && m_cache->releasePage(lf, page, wasCached);
}

int CPhysicalFile::flushPage(int lf, unsigned page) {
  return requireCache() && m_cache->flushPage(lf, page, nullptr);
}

int CPhysicalFile::discardPage(int lf, unsigned page, int* wasCached) {
  return requireCache() && m_cache->discardPage(lf, page, wasCached);
}

// No cache means nothing to discard, which is success: remove and setSize depend on that to go on.
// The two flush methods below follow the same rule.
int CPhysicalFile::discardCachedPagesFrom(int lf, unsigned first) {
  return m_cache ? m_cache->discardPagesFrom(lf, first) : 1;
}

int CPhysicalFile::flushAllPages(int lf) { return m_cache ? m_cache->flushAllPages(lf, nullptr) : 1; }

int CPhysicalFile::flushAndReleaseCachePage(int lf, u32 index) {
  return m_cache ? m_cache->flushAndReleaseCachePage(lf, index) : 1;
}

// ---- Memory figures

int CPhysicalFile::getMemoryUsage(IIDList* logicalFiles, unsigned* cacheKB, unsigned* fileCacheKB,
                                  unsigned* totalKB, unsigned* largestKB) {
  constexpr unsigned kKBPerPage = kPageSize / 1024;
  // Room for the structures' own bookkeeping beside their pages.
  constexpr unsigned kExtraPages = 8;
  CReadLockScope lock(this);
  if (!lock.locked()) return 0;
  if (!requireCache()) return 0;
  unsigned pages = 0;
  if (!m_cache->getMemoryUsage(cacheKB, &pages)) return 0;
  *fileCacheKB = pages * kKBPerPage;
  // Summed in 64 bits, so that many large files cannot wrap the page count.
  unsigned long long total = 0, largest = 0;
  int count = 0;
  // A null list is allowed and counts as empty, which leaves just the extra pages in both figures.
  if (logicalFiles && comFailed(logicalFiles->countIDs(&count))) return 0;
  // For files of 10 and 30 pages the total is 40 + 8 = 48 pages and the largest 30 + 8 = 38, each
  // then turned into KB.
  for (int i = 0; i < count; ++i) {
    int lf = 0, got = 0;
    if (comFailed(logicalFiles->getIDs(i, 1, &lf, &got)) || got != 1) return 0;
    unsigned size = 0;
    if (!getLogicalFileSize(lf, &size)) return 0;
    total += size;
    largest = std::max<unsigned long long>(largest, size);
  }
  *totalKB = unsigned((total + kExtraPages) * kKBPerPage);
  *largestKB = unsigned((largest + kExtraPages) * kKBPerPage);
  return 1;
}

int CPhysicalFile::getFreeDBSpace(unsigned* kb) {
  // Logical file 0 is made of the free pages, so its size is the free space.
  CReadLockScope lock(this);
  if (!lock.locked()) return 0;
  *kb = m_super.getLFileSize(0) * (kPageSize / 1024);
  return 1;
}

// ---- The ID-list pool

int CPhysicalFile::getTempFileIDList(IIDList** out) {
  *out = nullptr;
  if (!m_poolLock.lock()) return 0;
  COrvanTarget* pooled = nullptr;
  if (!m_idListPool.empty()) {
    // Taken out under the lock, so that two callers cannot receive the same list.
    pooled = m_idListPool.front();
    m_idListPool.erase(m_idListPool.begin());
  }
  m_poolLock.unlock();
  if (pooled) {
    if (comFailed(pooled->ExternalQueryInterface(IID_IIDList, reinterpret_cast<void**>(out)))) {
      return uerNoError(kdbeErrNoInterface);
    }
    // Emptied on the way out, as recycleFileIDList puts lists back with their old IDs.
    return comFailed((*out)->removeAllIDs()) ? 0 : 1;
  }
  const tFileIDListClass& listClass = fileIDListClass();
  if (!listClass.create) return uerNoError(kdbeErrInternal);
  COrvanTarget* list = listClass.create(this);
  if (!list) return uerNoError(kdbeErrOutOfMemory);
  CInterfacePtr<ILFileBase> base;
  int result = !comFailed(list->ExternalQueryInterface(IID_ILFileBase, reinterpret_cast<void**>(&base)));
  if (!result) uerNoError(kdbeErrNoInterface);
  int lf = 0;
  if (result) {
    m_super.suppressFlushing();
    // removeOnRelease ties the logical file to the list, so that a temporary list leaves no
    // logical file behind when it is destroyed.
    result = !comFailed(base->create(&m_xILogicalFileMgr, &lf)) && !comFailed(base->removeOnRelease());
    m_super.resumeFlushing();
  }
  if (result && comFailed(list->ExternalQueryInterface(IID_IIDList, reinterpret_cast<void**>(out)))) {
    result = uerNoError(kdbeErrNoInterface);
  }
  // Released before the list is, so that on failure the release below is the final one.
  base = nullptr;
  // A list that was only half set up must be destroyed, not pooled, or a later caller would be
  // given it.
  if (!result && listClass.preventRecycling) listClass.preventRecycling(list);
  list->ExternalRelease();
  return result;
}

// Takes a list whose last reference is gone. The pool holds it as a bare pointer until
// getTempFileIDList hands it out again or emptyIDListPool destroys it.
void CPhysicalFile::recycleFileIDList(COrvanTarget* list) {
  if (!m_poolLock.lock()) {
    // Without the pool the list is destroyed instead; barred first, its
    // final release cannot hand it back here again.
    const tFileIDListClass& listClass = fileIDListClass();
    if (listClass.preventRecycling) listClass.preventRecycling(list);
    list->OnFinalRelease();
    return;
  }
  // Put in front, where getTempFileIDList takes from, so the list used last is used again first.
  m_idListPool.insert(m_idListPool.begin(), list);
  m_poolLock.unlock();
}

// Keeps the pool from holding a pointer to a list that is going away. A list that is not pooled is
// no error.
void CPhysicalFile::unlinkFileIDList(COrvanTarget* list) {
  if (!m_poolLock.lock()) return;
  m_idListPool.erase(std::remove(m_idListPool.begin(), m_idListPool.end(), list), m_idListPool.end());
  m_poolLock.unlock();
}

unsigned CPhysicalFile::countPooledIDLists() {
  if (!m_poolLock.lock()) return 0;
  const unsigned pooled = unsigned(m_idListPool.size());
  m_poolLock.unlock();
  return pooled;
}

// The lock is given back before each list is destroyed, because that work calls into the list's
// own code and removes a logical file. The pool is therefore looked at afresh in each round, and
// lists recycled meanwhile are destroyed too.
void CPhysicalFile::emptyIDListPool() {
  for (;;) {
    if (!m_poolLock.lock()) return;
    if (m_idListPool.empty()) {
      m_poolLock.unlock();
      return;
    }
    COrvanTarget* list = m_idListPool.front();
    m_idListPool.erase(m_idListPool.begin());
    m_poolLock.unlock();
    // Barred from coming back, the list is destroyed and removes its
    // logical file.
    const tFileIDListClass& listClass = fileIDListClass();
    if (listClass.preventRecycling) listClass.preventRecycling(list);
    list->OnFinalRelease();
  }
}
