// CCacheResourceMgr: the process's budget of page memory. It counts the
// bytes of page buffers allocated for every open physical file, decides
// from the maximum cache size and the system's memory state whether another
// buffer may be allocated (haveFreeMem) or buffers must be given back
// (mustReleaseMem), frees buffers when the base library's memory manager
// runs short (memPurgeProc, installed for the life of the budget), and
// gives back one buffer per idle step while memory is tight (doIdle).
//
// The system's figures are read at most every 0.02 s and the maximum cache
// size at most every 10 s, from the environment in force
// (CacheEnvironment.h); figures that cannot be read keep their last good
// values. The budget's lock guards the allocated total only and is never
// held while calling out. Any thread may call, also from inside the memory
// manager's purge.

#ifndef CCACHE_RESOURCE_MGR_H
#define CCACHE_RESOURCE_MGR_H

#include "storage/CacheEnvironment.h"
#include "storage/CommonLocks.h"
#include "OrvanTypes.h"

class CGlobalCache;

// The memory state: whether memory is short, normal or plentiful.
enum tMemoryState : int { kMemoryShort = 0, kMemoryNormal = 1, kMemoryPlentiful = 2 };

// What the budget's decisions weigh, in bytes.
struct tBudgetFigures {
  long long allocated = 0;     // page buffers allocated through the budget
  long long physical = 0;      // the machine's physical memory
  long long totalVirtual = 0;  // the system's total memory
  long long freeVirtual = 0;   // the system's free memory
};

class CCacheResourceMgr {
 public:
  // Below this total the budget never asks for memory back: 8 MiB.
  static constexpr long long kFloor = 0x800000;
  // The bound of the total when no maximum cache size is set, in MB. Page
  // memory is not the system's spare memory to fill: without a bound the
  // cache of a bulk add grows to the size of the whole catalog, while the
  // work of an add touches a small part of it.
  static constexpr unsigned kDefaultCacheSizeMB = 32;

  // The process's budget, made on first use.
  static CCacheResourceMgr* getInstance();
  ~CCacheResourceMgr();
  CCacheResourceMgr(const CCacheResourceMgr&) = delete;
  CCacheResourceMgr& operator=(const CCacheResourceMgr&) = delete;

  // Allocates `size` bytes and counts them when haveFreeMem allows; a
  // refusal raises no error. 1 when *buffer holds a new block.
  int tryAllocPageBuffer(unsigned size, unsigned char** buffer);
  // Uncounts and frees a block of `size` bytes from tryAllocPageBuffer.
  void releasePageBuffer(unsigned char* buffer, unsigned size);

  // The decisions over the current figures (see the static forms).
  int memoryState();
  int haveFreeMem();
  int mustReleaseMem();

  // Frees up to `n` buffers of unused pages while the total is above the
  // floor; fails at the first buffer that cannot be freed.
  int purgeSomePageBuffers(int n);
  // The memory manager's purge: frees (bytesNeeded + 32767) / 32768
  // buffers. `context` is the budget. The memory freed in bytes, counted in
  // whole KB, or 0 when the purge failed.
  static int memPurgeProc(u32 bytesNeeded, unsigned char** block, void* context);

  // One idle step: frees one buffer while mustReleaseMem, else looks again
  // 0.47 s later. 0 only when a buffer had to be freed and none could be.
  int doIdle();

  // The allocated total in KB.
  int currentSizeInK(unsigned* kb);
  long long allocatedBytes();

  // The maximum cache size in MB (0: no fixed limit), read anew when more
  // than 10 s have passed since the last read.
  unsigned cacheSizeMB();

  // Puts `environment` in force and forgets every figure and time read
  // under the one before. REQUIRES: no other thread uses the cache.
  void setEnvironment(const tCacheEnvironment& environment);

  // 2 while the total is below the floor, or well below physical memory
  // with little paging and more than 16 MiB free; 0 when the system uses
  // more than 1.2 x physical memory or has 16 MiB or less free; else 1.
  static int memoryStateOf(const tBudgetFigures& figures);
  // Without a size limit: only while memory is plentiful and the total is
  // below kDefaultCacheSizeMB. With one: while the total is below it and
  // memory is not short.
  static int haveFreeMemOf(long long allocated, unsigned cacheSizeMB, int memoryState);
  // Never below the floor. Otherwise while memory is short or the total
  // exceeds the limit (without one, kDefaultCacheSizeMB) by more than
  // 128 KB.
  static int mustReleaseMemOf(long long allocated, unsigned cacheSizeMB, int memoryState);

 private:
  CCacheResourceMgr();

  tBudgetFigures currentFigures();
  void refreshSystemFigures(double now);

  CCommonSimpleLock m_lock;
  long long m_allocated = 0;
  CGlobalCache* m_globalCache;

  // Guards the figures and times below.
  CCommonSimpleLock m_figuresLock;
  int m_figuresRead = 0;
  double m_lastCallTime = 0;
  long long m_totalPhysMem = 0;
  long long m_totalVirtualMem = 0;
  long long m_freeVirtualMem = 0;
  int m_cacheSizeRead = 0;
  double m_lastCacheSizeUpdate = 0;
  unsigned m_cacheSize = 0;
  int m_idleStarted = 0;
  double m_nextCallTime = 0;
};

// The maximum page-cache size in MB; 0: no fixed limit.
unsigned getCacheSize();

#endif  // CCACHE_RESOURCE_MGR_H
