// The global cache of unused pages (CGlobalCache.h).

#include "storage/CGlobalCache.h"

#include "storage/CCachePage.h"
#include "storage/CCacheResourceMgr.h"
#include "storage/CCachedPhysicalFile.h"
#include "CCthLockGuard.h"
#include "CCthThread.h"
#include "storage/CFileCache.h"
#include "storage/CacheEnvironment.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// Links buffered pages of all physical files into a clean and a dirty ring and serves two users
// from their tails: getCachePage, which takes a buffer away from an unused page, and
// flushSomePages, which writes old dirty pages once dirtying has paused. One lock guards both
// rings, the file list, the last dirtying time and the mark of the page being flushed. The
// background flush drops this lock before it calls into a file or a file cache, because the
// file-cache lock has to be taken first.
typedef CCthLockGuard<CCommonSimpleLock> tGuard;

namespace {

// Writing is deferred while pages are still being dirtied.
constexpr double kFlushQuietSeconds = 0.2;

}  // namespace

CGlobalCache* CGlobalCache::getInstance() {
  static CGlobalCache instance;
  return &instance;
}

int CGlobalCache::registerPhysicalFile(CCachedPhysicalFile* file) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  // Checking and adding under one hold of the lock keeps a file from being listed twice.
  if (m_physicalFiles.contains(file)) return 1;
  return m_physicalFiles.add(file);
}

int CGlobalCache::unregisterPhysicalFile(CCachedPhysicalFile* file) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  int removed = 0;
  return m_physicalFiles.removeValue(file, &removed);
}

int CGlobalCache::isPhysicalFileRegistered(CCachedPhysicalFile* file) {
  tGuard guard(m_lock);
  return guard.locked() && m_physicalFiles.contains(file) ? 1 : 0;
}

void CGlobalCache::noteDirtying() { m_lastDirtyTime = cacheEnvironment().now(); }

int CGlobalCache::assignPageToList(CCachePage* page, tPageListType list, tPageListInsertLoc where) {
  // Asked outside the lock, and only where the answer counts.
  const int freshDirt = list == kDirtyPageList && !page->isFromTempFile();
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  // Unlinking first makes this a move, whichever list the page was in.
  page->unlink();
  CPageListLink* head = list == kDirtyPageList ? &m_dirtyList : &m_cleanList;
  // The list is a ring through its head: inserting after the head makes the page the first, and
  // inserting after head->m_previous makes it the last.
  page->insertAfter(where == kListFront ? head : head->m_previous);
  if (freshDirt && page != m_pageBeingFlushed) noteDirtying();
  return 1;
}

int CGlobalCache::removePageFromLists(CCachePage* page) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  page->unlink();
  return 1;
}

CCachePage* CGlobalCache::takeBufferFromList(CPageListLink* list, unsigned char** buffer) {
  for (CPageListLink* link = list->m_previous; link != list; link = link->m_previous) {
    CCachePage* page = static_cast<CCachePage*>(link);
    // A page that refuses is passed over and stays listed; the page that gives its buffer is
    // unlinked by the caller.
    if (page->tryToReleasePageBuffer(buffer)) return page;
  }
  return nullptr;
}

int CGlobalCache::getCachePage(unsigned char** buffer) {
  *buffer = nullptr;
  const tCacheEnvironment& environment = cacheEnvironment();
  // In a single-threaded process nobody could release a page during a pause, so there is one look
  // only. With 3 retries there are 4 looks and 3 pauses.
  const unsigned retries = environment.isMultiThreaded() ? environment.searchRetries : 0;
  for (unsigned pass = 0;; ++pass) {
    {
      tGuard guard(m_lock);
      if (!guard.locked()) return 0;
      CCachePage* page = takeBufferFromList(&m_cleanList, buffer);
      // Dirty pages come second because taking a buffer from one costs a write.
      if (!page) page = takeBufferFromList(&m_dirtyList, buffer);
      if (page) {
        if (!page->isFromTempFile()) noteDirtying();
        page->unlink();
        return 1;
      }
    }
    if (pass >= retries) break;
    // Other threads may release pages meanwhile.
    CCthThread::sleepMilliSecs(environment.searchPauseMs);
  }
  return uerNoError(kdbeErrOutOfMemory);
}

int CGlobalCache::freeCachePage() {
  unsigned char* buffer = nullptr;
  if (!getCachePage(&buffer)) return 0;
  CCacheResourceMgr::getInstance()->releasePageBuffer(buffer, CCachePage::kPageSize);
  return 1;
}

CCachePage* CGlobalCache::peekLocked(CCachedPhysicalFile* file) {
  for (CPageListLink* link = m_dirtyList.m_previous; link != &m_dirtyList; link = link->m_previous) {
    CCachePage* page = static_cast<CCachePage*>(link);
    // A referenced page may be changing; its last Release lists it anew.
    if (page->getPhysicalFile() == file && !page->isFromTempFile() && !page->isReferenced()) return page;
  }
  return nullptr;
}

int CGlobalCache::peekAtNonTempDirtyPage(CCachedPhysicalFile* file, CCachePage** page, int* found) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  *page = peekLocked(file);
  *found = *page ? 1 : 0;
  return 1;
}

int CGlobalCache::flushSomePages(CCachedPhysicalFile* file, int maxPages, int* allFlushed) {
  *allFlushed = 0;
  // With the last dirtying at 9.9 and the clock at 10.0, only 0.1 s has passed, so the call
  // succeeds with *allFlushed still 0 and writes nothing.
  if (cacheEnvironment().now() - lastDirtyTime() <= kFlushQuietSeconds) return 1;
  int succeeded = 1;
  while (succeeded && maxPages > 0 && !*allFlushed) {
    tGuard guard(m_lock);
    if (!guard.locked()) return 0;
    CCachePage* page = peekLocked(file);
    if (!page) {
      guard.unlock();
      succeeded = file->clearDirty();
      *allFlushed = 1;
      break;
    }
    // The page's identity is copied under the lock because the page may be dropped once the lock
    // is released; flushPage then looks it up again by number and succeeds if it is gone.
    const int logicalFile = page->getLFileNumber();
    const unsigned pageNumber = page->getLPageNumber();
    CFileCache* fileCache = page->peekIFileCache();
    // Its return to a list is no new dirtiness.
    m_pageBeingFlushed = page;
    guard.unlock();
    int done = 0;
    succeeded = fileCache->flushPage(logicalFile, pageNumber, &done);
    if (succeeded) --maxPages;
  }
  tGuard guard(m_lock);
  // Cleared on the way out of the loop, so that a later dirtying of the same page counts as fresh
  // again.
  m_pageBeingFlushed = nullptr;
  return succeeded;
}

double CGlobalCache::lastDirtyTime() {
  tGuard guard(m_lock);
  return m_lastDirtyTime;
}

void CGlobalCache::forgetDirtyTime() {
  tGuard guard(m_lock);
  m_lastDirtyTime = 0;
}
