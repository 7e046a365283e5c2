// The budget of page memory (CCacheResourceMgr.h).

#include "storage/CCacheResourceMgr.h"

#include "storage/CCachePage.h"
#include "CCthLockGuard.h"
#include "storage/CGlobalCache.h"
#include "ommMemory.h"
#include "uerErrors.h"

typedef CCthLockGuard<CCommonSimpleLock> tGuard;

namespace {

constexpr long long kMiB = 0x100000;
// Free memory at or below this counts as short.
constexpr long long kLowFreeMemory = 0xFFFFFF;
// A limit may be exceeded by this much before buffers must go back.
constexpr long long kReleaseSlack = 0x20000;
constexpr double kFiguresInterval = 0.02;
constexpr double kCacheSizeInterval = 10.0;
constexpr double kIdleInterval = 0.47;

}  // namespace

CCacheResourceMgr* CCacheResourceMgr::getInstance() {
  static CCacheResourceMgr instance;
  return &instance;
}

CCacheResourceMgr::CCacheResourceMgr() : m_globalCache(CGlobalCache::getInstance()) {
  ommInstallPurgeProc(memPurgeProc, this);
}

CCacheResourceMgr::~CCacheResourceMgr() { ommRemovePurgeProc(memPurgeProc, this); }

int CCacheResourceMgr::tryAllocPageBuffer(unsigned size, unsigned char** buffer) {
  *buffer = nullptr;
  // A refusal is no error: the caller recycles a buffer instead.
  CuerSilentScope silent;
  if (!haveFreeMem()) return 0;
  void* block = nullptr;
  if (!ommNewPtr(size, &block)) return 0;
  {
    tGuard guard(m_lock);
    m_allocated += size;
  }
  *buffer = static_cast<unsigned char*>(block);
  return 1;
}

void CCacheResourceMgr::releasePageBuffer(unsigned char* buffer, unsigned size) {
  {
    tGuard guard(m_lock);
    m_allocated -= size;
  }
  ommDisposePtr(buffer);
}

long long CCacheResourceMgr::allocatedBytes() {
  tGuard guard(m_lock);
  return m_allocated;
}

int CCacheResourceMgr::currentSizeInK(unsigned* kb) {
  *kb = unsigned(allocatedBytes() / 1024);
  return 1;
}

void CCacheResourceMgr::refreshSystemFigures(double now) {
  if (m_figuresRead && now - m_lastCallTime <= kFiguresInterval) return;
  tSystemMemoryFigures figures;
  cacheEnvironment().readSystemMemory(&figures);
  if (figures.physicalKnown) m_totalPhysMem = figures.physicalBytes;
  if (figures.virtualKnown) {
    m_totalVirtualMem = figures.totalBytes;
    m_freeVirtualMem = figures.freeBytes;
  }
  m_figuresRead = 1;
  m_lastCallTime = now;
}

tBudgetFigures CCacheResourceMgr::currentFigures() {
  tBudgetFigures figures;
  {
    tGuard guard(m_figuresLock);
    refreshSystemFigures(cacheEnvironment().now());
    figures.physical = m_totalPhysMem;
    figures.totalVirtual = m_totalVirtualMem;
    figures.freeVirtual = m_freeVirtualMem;
  }
  figures.allocated = allocatedBytes();
  return figures;
}

unsigned CCacheResourceMgr::cacheSizeMB() {
  tGuard guard(m_figuresLock);
  const double now = cacheEnvironment().now();
  if (!m_cacheSizeRead || now - m_lastCacheSizeUpdate > kCacheSizeInterval) {
    m_cacheSize = cacheEnvironment().maxCacheSizeMB();
    m_cacheSizeRead = 1;
    m_lastCacheSizeUpdate = now;
  }
  return m_cacheSize;
}

unsigned getCacheSize() { return CCacheResourceMgr::getInstance()->cacheSizeMB(); }

int CCacheResourceMgr::memoryStateOf(const tBudgetFigures& figures) {
  const long long used = figures.totalVirtual - figures.freeVirtual;
  if (figures.allocated < kFloor) return kMemoryPlentiful;
  if (figures.allocated < figures.physical - 16 * kMiB && figures.physical > used &&
      figures.freeVirtual > kLowFreeMemory)
    return kMemoryPlentiful;
  if (figures.allocated <= kFloor) return kMemoryNormal;
  if (double(used) > 1.2 * double(figures.physical)) return kMemoryShort;
  if (figures.freeVirtual <= kLowFreeMemory) return kMemoryShort;
  return kMemoryNormal;
}

int CCacheResourceMgr::haveFreeMemOf(long long allocated, unsigned cacheSizeMB, int memoryState) {
  if (cacheSizeMB == 0) {
    return memoryState == kMemoryPlentiful && allocated < kDefaultCacheSizeMB * kMiB ? 1 : 0;
  }
  return allocated < cacheSizeMB * kMiB && memoryState != kMemoryShort ? 1 : 0;
}

int CCacheResourceMgr::mustReleaseMemOf(long long allocated, unsigned cacheSizeMB, int memoryState) {
  if (allocated < kFloor) return 0;
  if (memoryState == kMemoryShort) return 1;
  const long long limit = (cacheSizeMB != 0 ? cacheSizeMB : kDefaultCacheSizeMB) * kMiB;
  return allocated > limit + kReleaseSlack ? 1 : 0;
}

int CCacheResourceMgr::memoryState() { return memoryStateOf(currentFigures()); }

int CCacheResourceMgr::haveFreeMem() {
  const unsigned cacheSize = cacheSizeMB();
  const tBudgetFigures figures = currentFigures();
  return haveFreeMemOf(figures.allocated, cacheSize, memoryStateOf(figures));
}

int CCacheResourceMgr::mustReleaseMem() {
  const unsigned cacheSize = cacheSizeMB();
  const tBudgetFigures figures = currentFigures();
  return mustReleaseMemOf(figures.allocated, cacheSize, memoryStateOf(figures));
}

int CCacheResourceMgr::purgeSomePageBuffers(int n) {
  for (; n > 0 && allocatedBytes() > kFloor; --n)
    if (!m_globalCache->freeCachePage()) return 0;
  return 1;
}

int CCacheResourceMgr::memPurgeProc(u32 bytesNeeded, unsigned char** block, void* context) {
  (void)block;
  CCacheResourceMgr* budget = static_cast<CCacheResourceMgr*>(context);
  const long long kbBefore = budget->allocatedBytes() / 1024;
  const int buffers = int((u64(bytesNeeded) + CCachePage::kPageSize - 1) / CCachePage::kPageSize);
  if (!budget->purgeSomePageBuffers(buffers)) return 0;
  return int((kbBefore - budget->allocatedBytes() / 1024) * 1024);
}

int CCacheResourceMgr::doIdle() {
  const double now = cacheEnvironment().now();
  {
    tGuard guard(m_figuresLock);
    if (!m_idleStarted) {
      m_idleStarted = 1;
      m_nextCallTime = now;
    }
    if (now < m_nextCallTime) return 1;
  }
  // The next idle step looks again at once while memory must go back.
  if (mustReleaseMem()) return m_globalCache->freeCachePage();
  tGuard guard(m_figuresLock);
  m_nextCallTime = now + kIdleInterval;
  return 1;
}

void CCacheResourceMgr::setEnvironment(const tCacheEnvironment& environment) {
  {
    tGuard guard(m_figuresLock);
    setCacheEnvironment(environment);
    m_figuresRead = 0;
    m_totalPhysMem = m_totalVirtualMem = m_freeVirtualMem = 0;
    m_cacheSizeRead = 0;
    m_idleStarted = 0;
  }
  m_globalCache->forgetDirtyTime();
}
