// CGlobalCache: the process's lists of cached pages with a buffer, one for
// clean and one for dirty pages, over every open physical file. A page
// stays listed while it is used, so that taking it again costs no move; the
// walkers below pass over referenced pages. A page that needs a buffer
// takes the buffer of the least recently released unused page
// (getCachePage), and the dirty pages of a file are written in the
// background in the order in which they were released (flushSomePages).
//
// The front of a list holds the most recently released pages, the tail the
// oldest and the low-priority ones; recycling and background flushing walk
// from the tail. Results: 1 on success, 0 with the error raised. Any thread
// may call; the lock comes after a file cache's and a page's locks, and
// page locks are taken inside it only by try-lock.

#ifndef CGLOBAL_CACHE_H
#define CGLOBAL_CACHE_H

#include "storage/CPageListLink.h"
#include "CStdVector.h"
#include "storage/CommonLocks.h"

class CCachePage;
class CCachedPhysicalFile;

enum tPageListType : int { kDirtyPageList = 0, kCleanPageList = 1 };
enum tPageListInsertLoc : int { kListFront = 0, kListTail = 1 };

class CGlobalCache {
 public:
  // The process's global cache, made on first use.
  static CGlobalCache* getInstance();

  CGlobalCache(const CGlobalCache&) = delete;
  CGlobalCache& operator=(const CGlobalCache&) = delete;

  // The files that have pages in the cache; each is listed once.
  int registerPhysicalFile(CCachedPhysicalFile* file);
  int unregisterPhysicalFile(CCachedPhysicalFile* file);
  int isPhysicalFileRegistered(CCachedPhysicalFile* file);

  // Moves `page` into a list. A page of a file that is not temporary
  // entering the dirty list, other than the page being flushed in the
  // background, counts as fresh dirtiness (see flushSomePages).
  int assignPageToList(CCachePage* page, tPageListType list, tPageListInsertLoc where);
  // Takes `page` out of the lists; nothing when it is in none.
  int removePageFromLists(CCachePage* page);

  // Takes the buffer of an unused page: the oldest clean one that gives it
  // up, else the oldest dirty one, which is written first. When none does,
  // a multi-threaded process looks again for a bounded number of times,
  // pausing without the lock between two looks, so that other threads can
  // release pages; then, as at once in a single-threaded process, error
  // 1000. The page that gave its buffer leaves its list.
  int getCachePage(unsigned char** buffer);
  // Takes a buffer as getCachePage and gives it back to the budget.
  int freeCachePage();

  // Writes up to `maxPages` of the oldest dirty pages of `file`, unless a
  // page of a file that is not temporary became dirty (or lost its buffer)
  // 0.2 s ago or later. When no dirty page of the file is left (temporary
  // files' pages aside), tells the file (clearDirty) and sets *allFlushed.
  int flushSomePages(CCachedPhysicalFile* file, int maxPages, int* allFlushed);
  // The oldest page of `file` in the dirty list that does not belong to a
  // temporary file, or null.
  int peekAtNonTempDirtyPage(CCachedPhysicalFile* file, CCachePage** page, int* found);

  // Forgets the last dirtying, whose time was read from an earlier clock.
  void forgetDirtyTime();

 private:
  CGlobalCache() = default;

  // REQUIRE: the lock is held (lastDirtyTime takes it).
  CCachePage* takeBufferFromList(CPageListLink* list, unsigned char** buffer);
  CCachePage* peekLocked(CCachedPhysicalFile* file);
  void noteDirtying();
  double lastDirtyTime();

  CPageListLink m_cleanList;
  CPageListLink m_dirtyList;
  CCommonSimpleLock m_lock;
  CStdVector<CCachedPhysicalFile*> m_physicalFiles;
  double m_lastDirtyTime = 0;
  CCachePage* m_pageBeingFlushed = nullptr;
};

#endif  // CGLOBAL_CACHE_H
