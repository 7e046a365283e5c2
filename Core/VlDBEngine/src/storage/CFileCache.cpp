// The page cache of one physical file (CFileCache.h).

#include "storage/CFileCache.h"

#include <new>

#include "storage/CCacheResourceMgr.h"
#include "storage/CCachedPhysicalFile.h"
#include "CCthLockGuard.h"
#include "CCthThread.h"
#include "storage/CGlobalCache.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// Keeps the cached pages of one physical file in tables, one per logical file and indexed by page
// number, and makes a table slot and its page on the first request. getPage hands out referenced
// pages; the flush and release calls write or drop them, and unlink a page from the global cache's
// lists first so that its walkers no longer meet it. m_lock guards the tables, the part-read notes
// and the registration flag. flushPage and flushAllPages reference a page under that lock and
// write it after letting go, while the release path writes with the lock held.
typedef CCthLockGuard<CCommonSimpleLock> tGuard;

namespace {

constexpr unsigned kBackupPollMs = 5;
constexpr int kIdleFlushPages = 8;

}  // namespace

CFileCache::CFileCache(CCachedPhysicalFile* file) : m_file(file) {}

CFileCache::~CFileCache() {
  while (m_file->isFullBackupInProgress()) CCthThread::sleepMilliSecs(kBackupPollMs);
  // removeAllPages stops at the first page it cannot release and leaves the tables in place, so
  // the second walk still finds that page and those after it and drops them with discard set.
  if (!removeAllPages()) {
    // The pages cannot outlive the file whose pages they are.
    tGuard guard(m_lock);
    for (std::vector<CCachePage*>& table : m_tables)
      for (CCachePage*& slot : table)
        if (slot) releaseSlot(&slot, 1);
  }
  unregisterPhysicalFile();
}

CCachePage** CFileCache::slotOf(int logicalFile, unsigned page) {
  if (logicalFile < 0 || unsigned(logicalFile) >= m_tables.size()) return nullptr;
  std::vector<CCachePage*>& table = m_tables[unsigned(logicalFile)];
  return page < table.size() ? &table[page] : nullptr;
}

// A new table is sized from the file, so that later requests seldom resize it: with 10 pages in
// the file and page 3 asked for, slots goes from 4 to 11. Page 20 of the same file gets 21 slots.
// The address handed back points into the vector, so it holds only until the next resize and must
// be used under the same hold of the lock.
int CFileCache::makeSlot(int logicalFile, unsigned page, CCachePage*** slot) {
  if (logicalFile < 0) return uerNoError(kdbeErrOutOfRange);
  try {
    if (unsigned(logicalFile) >= m_tables.size()) m_tables.resize(unsigned(logicalFile) + 1);
    std::vector<CCachePage*>& table = m_tables[unsigned(logicalFile)];
    size_t slots = size_t(page) + 1;
    if (table.empty()) {
      unsigned filePages = 0;
      if (!m_file->getLogicalFileSize(logicalFile, &filePages)) return 0;
      if (filePages >= slots) slots = size_t(filePages) + 1;
    }
    // The table only grows here, so cached pages keep their index; a null slot means that the page
    // is not cached.
    if (table.size() < slots) table.resize(slots, nullptr);
    *slot = &table[page];
    return 1;
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
}

int CFileCache::getPage(int logicalFile, unsigned page, tPageAccess access, int lowPriority, CCachePage** result) {
  *result = nullptr;
  {
    tGuard guard(m_lock);
    if (!guard.locked()) return 0;
    CCachePage** slot = slotOf(logicalFile, page);
    if (!slot && !makeSlot(logicalFile, page, &slot)) return 0;
    if (!*slot) {
      *slot = new (std::nothrow) CCachePage(m_file, logicalFile, page, lowPriority);
      if (!*slot) return uerNoError(kdbeErrOutOfMemory);
    }
    // Preparing the page under the lock keeps a release on another thread from deleting it between
    // the lookup and the reference it gains here. On failure the page object stays in its slot,
    // and the next request tries it again instead of making a new one.
    if (!(*slot)->prepareForAccess(access)) return 0;
    *result = *slot;
    // What assurePhysicalFileRegistered would find, under the lock held here.
    if (m_registered) return 1;
  }
  // This runs after the guard's scope has ended, because the call takes m_lock itself.
  if (assurePhysicalFileRegistered()) return 1;
  // A failed call hands out no reference.
  (*result)->Release();
  *result = nullptr;
  return 0;
}

int CFileCache::getPageIfCachedOrAgain(int logicalFile, unsigned page, int lowPriority, CCachePage** result) {
  *result = nullptr;
  {
    tGuard guard(m_lock);
    if (!guard.locked()) return 0;
    CCachePage** const slot = slotOf(logicalFile, page);
    if (slot && *slot && (*slot)->referenceIfBuffered()) {
      *result = *slot;
      return 1;
    }
    // The first ask for an unbuffered page 7 is noted and succeeds with *result null; a second ask
    // that still finds the note goes on to getPage and loads the page whole.
    if (!notePartRead(logicalFile, page)) return 1;
  }
  return getPage(logicalFile, page, kPageAccessRead, lowPriority, result);
}

int CFileCache::notePartRead(int logicalFile, unsigned page) {
  for (tPartRead& noted : m_partReads) {
    if (noted.logicalFile == logicalFile && noted.page == page) {
      // No real logical file has the number -1, so the note is used up and a later ask for this
      // page counts as a first one again.
      noted.logicalFile = -1;
      return 1;
    }
  }
  m_partReads[m_nextPartRead] = tPartRead{logicalFile, page};
  // The notes form a ring: after index 15 comes 0, so a new note replaces the one written longest
  // ago.
  m_nextPartRead = (m_nextPartRead + 1) % kRecentPartReads;
  return 0;
}

int CFileCache::releaseSlot(CCachePage** slot, int discard) {
  CCachePage* page = *slot;
  // Once the flag is cleared, the flush below finds no changes to write.
  if (discard) page->clearDirtyFlag();
  // The global lists link the page object itself, so it must leave them before the delete below.
  if (!CGlobalCache::getInstance()->removePageFromLists(page)) return 0;
  if (!page->flush()) {
    // The page stays with its changes.
    page->assignToCleanOrDirtyList();
    return 0;
  }
  *slot = nullptr;
  delete page;
  return 1;
}

int CFileCache::releaseLocked(int logicalFile, unsigned page, int discard, int* wasCached) {
  CCachePage** slot = slotOf(logicalFile, page);
  const int cached = slot && *slot ? 1 : 0;
  // Set before the release is tried, so the caller learns that the page was cached even when its
  // write fails.
  if (wasCached) *wasCached = cached;
  return cached ? releaseSlot(slot, discard) : 1;
}

int CFileCache::releasePage(int logicalFile, unsigned page, int* wasCached) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  return releaseLocked(logicalFile, page, 0, wasCached);
}

int CFileCache::discardPage(int logicalFile, unsigned page, int* wasCached) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  return releaseLocked(logicalFile, page, 1, wasCached);
}

int CFileCache::flushAndReleaseCachePage(int logicalFile, unsigned page) {
  return releasePage(logicalFile, page, nullptr);
}

// The page is held by a reference of its own while it is written outside
// the file-cache lock, so that no buffer recycling takes it meanwhile; the
// release hands it back to the global lists.
int CFileCache::flushPage(int logicalFile, unsigned page, int* done) {
  if (done) *done = 0;
  CCachePage* cached = nullptr;
  {
    tGuard guard(m_lock);
    if (!guard.locked()) return 0;
    CCachePage** slot = slotOf(logicalFile, page);
    cached = slot ? *slot : nullptr;
    if (cached) {
      // Unlinking and referencing share one hold of m_lock, because releasePage on another thread
      // could otherwise delete the page between the lookup and the AddRef.
      if (!CGlobalCache::getInstance()->removePageFromLists(cached)) return 0;
      cached->AddRef();
    }
  }
  const int flushed = cached ? cached->flush() : 1;
  if (cached) cached->Release();
  if (done) *done = flushed;
  return flushed;
}

CCachePage* CFileCache::takeNextDirtyPage(int logicalFile, size_t* next) {
  if (logicalFile < 0 || unsigned(logicalFile) >= m_tables.size()) return nullptr;
  const std::vector<CCachePage*>& table = m_tables[unsigned(logicalFile)];
  for (; *next < table.size(); ++*next) {
    CCachePage* page = table[*next];
    if (page && page->isDirty()) {
      if (!CGlobalCache::getInstance()->removePageFromLists(page)) return nullptr;
      page->AddRef();
      // Stepping past the page taken lets the pass move on even when that page is dirtied again at
      // once.
      ++*next;
      return page;
    }
  }
  return nullptr;
}

int CFileCache::flushAllPages(int logicalFile, int* finished) {
  if (finished) *finished = 0;
  int succeeded = 1;
  // Passes over the file's pages, each resuming after the page it wrote
  // last, until one writes nothing: a write that dirtied a page already
  // passed is caught by the next pass, and a commit with a few dirty pages
  // among many costs two passes, not one per page.
  for (int wrote = 1; succeeded && wrote;) {
    wrote = 0;
    for (size_t next = 0; succeeded;) {
      CCachePage* page = nullptr;
      {
        // The lock is taken anew for each page, so other threads can use the cache while a page is
        // being written.
        tGuard guard(m_lock);
        if (!guard.locked()) return 0;
        page = takeNextDirtyPage(logicalFile, &next);
      }
      if (!page) break;
      succeeded = page->flush();
      page->Release();
      wrote = 1;
    }
  }
  if (finished) *finished = 1;
  return succeeded;
}

int CFileCache::flushAllLogicalFiles() {
  size_t count = 0;
  {
    tGuard guard(m_lock);
    if (!guard.locked()) return 0;
    count = m_tables.size();
  }
  // Tables made after the count was read are not visited. If the tables were cleared meanwhile,
  // flushAllPages finds the number out of range and succeeds without writing.
  for (size_t lf = 0; lf < count; ++lf) {
    if (!flushAllPages(int(lf), nullptr)) return 0;
  }
  return 1;
}

int CFileCache::discardPagesFrom(int logicalFile, unsigned first) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (logicalFile < 0 || unsigned(logicalFile) >= m_tables.size()) return 1;
  std::vector<CCachePage*>& table = m_tables[unsigned(logicalFile)];
  for (size_t page = first; page < table.size(); ++page) {
    if (table[page] && !releaseSlot(&table[page], 1)) return 0;
  }
  return 1;
}

int CFileCache::removeAllPages() {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  for (std::vector<CCachePage*>& table : m_tables)
    for (CCachePage*& slot : table)
      if (slot && !releaseSlot(&slot, 0)) return 0;
  // Reached only when every slot is null; an earlier return keeps the tables, and with them the
  // only path from this cache to the remaining pages.
  m_tables.clear();
  return 1;
}

int CFileCache::getMemoryUsage(unsigned* cacheKB, unsigned* pages) {
  CCacheResourceMgr::getInstance()->currentSizeInK(cacheKB);
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  unsigned withBuffer = 0;
  for (const std::vector<CCachePage*>& table : m_tables)
    for (CCachePage* page : table)
      if (page && page->hasPageBuffer()) ++withBuffer;
  *pages = withBuffer;
  return 1;
}

int CFileCache::doIdleFlush(int* allFlushed) {
  if (!CGlobalCache::getInstance()->flushSomePages(m_file, kIdleFlushPages, allFlushed)) return 0;
  return CCacheResourceMgr::getInstance()->doIdle();
}

int CFileCache::assurePhysicalFileRegistered() {
  {
    tGuard guard(m_lock);
    if (!guard.locked()) return 0;
    if (m_registered) return 1;
    // Set under the lock but before the registration itself, so that of several threads obtaining
    // the first page only one registers the file.
    m_registered = 1;
  }
  return CGlobalCache::getInstance()->registerPhysicalFile(m_file);
}

int CFileCache::unregisterPhysicalFile() {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_registered) return 1;
  if (!CGlobalCache::getInstance()->unregisterPhysicalFile(m_file)) return 0;
  // Cleared only after the global cache has dropped the file, so a failed attempt can be repeated.
  m_registered = 0;
  return 1;
}
