// CFileCache: the page cache of one physical file. For each logical file a
// table indexed by page number holds the file's cached pages
// (CCachePage.h). A page that nobody references stays in its table and in
// the global cache's lists (CGlobalCache.h), so that it is found again
// without a search even after it lost its buffer to another page.
//
// Results: 1 on success, 0 with the engine error raised. Any thread may
// call. Lock order: the file-cache lock, then a page's locks, then the
// global cache's lock; pages are written outside the file-cache lock
// wherever the operation allows.

#ifndef CFILE_CACHE_H
#define CFILE_CACHE_H

#include <vector>

#include "storage/CCachePage.h"
#include "storage/CommonLocks.h"

class CCachedPhysicalFile;

class CFileCache {
 public:
  explicit CFileCache(CCachedPhysicalFile* file);
  // Waits while a full backup of the file runs, then writes and drops
  // every page (a page whose write fails is dropped with its changes), and
  // unregisters the file from the global cache.
  ~CFileCache();
  CFileCache(const CFileCache&) = delete;
  CFileCache& operator=(const CFileCache&) = delete;

  // Page `page` of `logicalFile`, ready for `access`, with one reference
  // for the caller, who must Release it. A low-priority page is the first
  // to lose its buffer once unused. The first page obtained registers the
  // file with the global cache.
  int getPage(int logicalFile, unsigned page, tPageAccess access, int lowPriority, CCachePage** result);
  // For a reader that can do with part of a page read from the file: the
  // page as getPage gives it for reading when it holds its buffer, or when
  // it was asked for this way among the last kRecentPartReads such asks
  // (it is then loaded whole); else *result null, the ask noted, and the
  // page left as it is, so that the reader's part comes from the file.
  int getPageIfCachedOrAgain(int logicalFile, unsigned page, int lowPriority, CCachePage** result);

  // Writes the page if it is dirty and drops it from the cache; a failed
  // write fails the call and keeps the page. *wasCached (may be null) tells
  // whether the page was cached; an uncached page succeeds.
  // REQUIRES: nobody references the page.
  int releasePage(int logicalFile, unsigned page, int* wasCached);
  // As releasePage, but the page's changes are dropped, not written.
  int discardPage(int logicalFile, unsigned page, int* wasCached);
  int flushAndReleaseCachePage(int logicalFile, unsigned page);

  // Writes the page if it is dirty and hands it back to the global lists.
  // *done (may be null) is 1 when the page was not cached or was written.
  int flushPage(int logicalFile, unsigned page, int* done);
  // Writes every dirty page of `logicalFile`; the first failed write ends
  // the work with 0. *finished (may be null) is 1 once the work has ended.
  int flushAllPages(int logicalFile, int* finished);
  // flushAllPages of every logical file that has cached pages, whether or
  // not an object of it is still held: a commit then carries every write
  // made before it.
  int flushAllLogicalFiles();
  // Drops the cached pages of `logicalFile` from `first` on without writing
  // them, once those pages no longer belong to it (it shrank or was
  // removed), so that no later flush writes them over pages that someone
  // else may now hold.
  // REQUIRES: nobody references those pages.
  int discardPagesFrom(int logicalFile, unsigned first);
  // Releases every page of every logical file as releasePage does; the
  // first failure stops the work and keeps the rest.
  int removeAllPages();

  // The budget's whole allocated total in KB, and how many of this file's
  // pages hold a buffer.
  int getMemoryUsage(unsigned* cacheKB, unsigned* pages);
  // One idle step: background flushing of up to 8 of the file's pages, then
  // the budget's idle step. *allFlushed: no dirty page of the file is left.
  int doIdleFlush(int* allFlushed);

  // Registration of the file with the global cache: tried once, on the
  // first page obtained; undone when the file closes.
  int assurePhysicalFileRegistered();
  int unregisterPhysicalFile();

 private:
  // REQUIRE: the file-cache lock is held.
  CCachePage** slotOf(int logicalFile, unsigned page);
  int makeSlot(int logicalFile, unsigned page, CCachePage*** slot);
  int releaseLocked(int logicalFile, unsigned page, int discard, int* wasCached);
  int releaseSlot(CCachePage** slot, int discard);
  // The first dirty page of `logicalFile` at or after the index *next,
  // out of the global lists and referenced; *next: the index after it.
  CCachePage* takeNextDirtyPage(int logicalFile, size_t* next);

  // The last pages that getPageIfCachedOrAgain left uncached, the oldest
  // overwritten first (file-cache lock held).
  struct tPartRead {
    int logicalFile = -1;
    unsigned page = 0;
  };
  static constexpr unsigned kRecentPartReads = 16;
  // Forgets `page` of `logicalFile` when it is among them and answers 1; else
  // notes it and answers 0.
  int notePartRead(int logicalFile, unsigned page);

  CCachedPhysicalFile* m_file;
  tPartRead m_partReads[kRecentPartReads];
  unsigned m_nextPartRead = 0;
  int m_registered = 0;
  CCommonSimpleLock m_lock;
  std::vector<std::vector<CCachePage*>> m_tables;
};

#endif  // CFILE_CACHE_H
