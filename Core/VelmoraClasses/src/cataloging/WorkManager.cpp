// The work manager of a cataloging run, its queue entries and its threads
// (WorkManager.h).

#include "WorkManager.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <new>

#include "CCthLockGuard.h"
#include "CHeapGiveBack.h"
#include "CPrefs.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The longest a thread that found the queue empty rests before it asks
// again; an added entry or the stop ends the rest sooner.
constexpr unsigned kIdleRestMs = 250;
// The upper bound of the preference "CatalogerThreads".
constexpr unsigned kMaximumThreads = 32;

template <class T>
void handOut(T* value, T** out) {
  if (!out) return;
  if (value) value->AddRef();
  *out = value;
}

}  // namespace

CAssetQueueEntry::CAssetQueueEntry(IAssetAccess* access, IAssetAccess* second, CItem* item, int parentVirtualItemID,
                                   const _GUID& relation, int containerCopied, int catalogID)
    : m_access(access),
      m_second(second),
      m_item(item),
      m_parentVirtualItemID(parentVirtualItemID),
      m_relation(relation),
      m_containerCopied(containerCopied),
      m_catalogID(catalogID) {}

int CAssetQueueEntry::getData(IAssetAccess** access, IAssetAccess** second, CItem** item, int* parentVirtualItemID,
                              _GUID* relation, int* containerCopied, int* catalogID) const {
  handOut<IAssetAccess>(m_access, access);
  handOut<IAssetAccess>(m_second, second);
  handOut<CItem>(m_item, item);
  if (parentVirtualItemID) *parentVirtualItemID = m_parentVirtualItemID;
  if (relation) *relation = m_relation;
  if (containerCopied) *containerCopied = m_containerCopied;
  if (catalogID) *catalogID = m_catalogID;
  return 1;
}

CCatalogingThread::CCatalogingThread(CCatalogingSteps* cataloger, CWorkManager* manager)
    : CCthThread("CatalogerThread"), m_cataloger(cataloger), m_manager(manager) {
  m_cataloger->AddRef();
}

CCatalogingThread::~CCatalogingThread() {
  stop();
  join(kcthWaitForever);
  m_workCollections.clear();
  m_cataloger->Release();
}

void CCatalogingThread::run() {
  // A thread that has ended never counts as busy, or the run would never
  // be complete.
  if (!uerBeginCollectingErrors()) {
    m_working = 0;
    return;
  }
  while (!shouldStop()) {
    if (m_cataloger->processNextAsset(this)) continue;
    m_manager->restUntilWork(&m_working, kIdleRestMs);
  }
  // The run's errors were handed to its error list asset by asset; what is
  // left here is not shown.
  const int show = uerSetShow(kuerShowNever);
  uerEndCollectingErrors();
  uerSetShow(show);
  m_working = 0;
}

int CCatalogingThread::isWorking(int* working) {
  *working = m_working;
  return 1;
}

int CCatalogingThread::getWorkItemCollection(int catalogID, CItemCollection** collection) {
  *collection = nullptr;
  if (m_workCollections.get(catalogID, collection) && *collection) return 1;
  CInterfacePtr<CItemCollection> shared;
  CInterfacePtr<CItemCollection> copy;
  if (!m_cataloger->getCatalogEntryCollection(catalogID, &shared) || !shared->clone(&copy) ||
      !m_workCollections.put(catalogID, copy)) {
    return 0;
  }
  *collection = copy.detach();
  return 1;
}

// Looks at the heaps once a period of kCatalogingRun until it is stopped.
class CHeapGiveBackThread final : public CCthThread {
 public:
  CHeapGiveBackThread() : CCthThread("HeapGiveBack") {}
  ~CHeapGiveBackThread() override {
    stop();
    join(kcthWaitForever);
  }

  void run() override {
    constexpr unsigned kPeriodMs = unsigned(CHeapGiveBack::kCatalogingRun.periodSeconds * 1000);
    while (!shouldStop()) {
      const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
      m_heaps.look(std::chrono::duration<double>(sinceEpoch).count());
      sleepMilliSecs(kPeriodMs);
    }
  }

 private:
  CHeapGiveBack m_heaps{CHeapGiveBack::kCatalogingRun};
};

CWorkManager::CWorkManager() = default;

CWorkManager::~CWorkManager() { stopWorking(); }

unsigned CWorkManager::threadCount() {
  const char* key = nullptr;
  const unsigned configured =
      CPrefs::getConfigInfo("CatalogerThreads", &key, nullptr, nullptr) ? CPrefs().getPrefInteger(key, 0) : 0;
  if (configured != 0) return std::min(configured, kMaximumThreads);
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  return processors < 2 ? 1 : unsigned(processors);
}

int CWorkManager::startWorking(CCatalogingSteps* cataloger) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  CHeapGiveBack::giveBackLargeBlocksWhenFreed();
  // A run without it keeps more memory, nothing else.
  if (!m_heapGiveBack) {
    m_heapGiveBack.reset(new (std::nothrow) CHeapGiveBackThread);
    if (m_heapGiveBack && !m_heapGiveBack->start()) m_heapGiveBack.reset();
  }
  int done = 1;
  for (unsigned i = threadCount(); i > 0; --i) {
    CCatalogingThread* const thread = new (std::nothrow) CCatalogingThread(cataloger, this);
    if (!thread) return uerNoError(kOutOfMemory);
    // A thread that never runs would count as busy for ever.
    if (!m_threads.add(thread) || !thread->start()) {
      m_threads.remove(thread);
      delete thread;
      done = 0;
    }
  }
  return done;
}

int CWorkManager::addAsset(IAssetAccess* access, IAssetAccess* second, CItem* item, int parentVirtualItemID,
                           const _GUID& relation, int containerCopied, int catalogID) {
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked() || m_stopped) return 0;
    try {
      m_queue.emplace_back(access, second, item, parentVirtualItemID, relation, containerCopied, catalogID);
    } catch (const std::bad_alloc&) {
      return uerNoError(kOutOfMemory);
    }
  }
  m_workAdded.signal();
  return 1;
}

int CWorkManager::addAsset(IAssetAccess* access, int parentVirtualItemID, const _GUID& relation,
                           int containerCopied, int catalogID) {
  return addAsset(access, nullptr, nullptr, parentVirtualItemID, relation, containerCopied, catalogID);
}

int CWorkManager::addAsset(IAssetAccess* access, int catalogID) {
  return addAsset(access, -1, ID_AssetRelationContains, 0, catalogID);
}

int CWorkManager::getNextAsset(CAssetQueueEntry* entry) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked() || m_stopped || m_queue.empty()) return 0;
  *entry = std::move(m_queue.front());
  m_queue.pop_front();
  return 1;
}

int CWorkManager::getQueueSize(unsigned* size) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *size = unsigned(m_queue.size());
  return 1;
}

int CWorkManager::isWorking(int* working) {
  *working = 0;
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_queue.empty()) {
    *working = 1;
    return 1;
  }
  CStdSet<CCatalogingThread*>::CIterator it;
  CCatalogingThread* thread = nullptr;
  if (!m_threads.iterator(&it)) return 0;
  while (!*working && it.next(&thread)) thread->isWorking(working);
  return 1;
}

void CWorkManager::restUntilWork(std::atomic<int>* working, unsigned ms) {
  // Read before the look at the queue: an entry added after the look still
  // ends the rest at once.
  const uint64_t seen = m_workAdded.current();
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked() || m_stopped || !m_queue.empty()) return;
    *working = 0;
  }
  if (m_idleNotice) m_idleNotice->signal();
  m_workAdded.waitPast(seen, ms);
  *working = 1;
}

bool CWorkManager::isRunThread_locked(CCthThread* thread) const {
  CCatalogingThread* const own = dynamic_cast<CCatalogingThread*>(thread);
  return own && m_threads.contains(own);
}

int CWorkManager::stopWorking() {
  CStdSet<CCatalogingThread*> ending;
  std::unique_ptr<CHeapGiveBackThread> giveBack;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    m_queue.clear();
    m_stopped = 1;
    CStdSet<CCatalogingThread*>::CIterator it;
    CCatalogingThread* thread = nullptr;
    if (m_threads.iterator(&it))
      while (it.next(&thread)) thread->stop();
    if (m_heapGiveBack) m_heapGiveBack->stop();
    m_workAdded.signal();
    // A run thread that joined the others could meet one of them joining
    // it; they all end after their step and wait for a caller outside.
    if (isRunThread_locked(cthGetCurrentThread())) return 1;
    ending = m_threads;
    m_threads.clear();
    giveBack = std::move(m_heapGiveBack);
  }
  // Joined outside the lock, as the run's threads are.
  giveBack.reset();
  CStdSet<CCatalogingThread*>::CIterator it;
  CCatalogingThread* thread = nullptr;
  if (!ending.iterator(&it)) return 0;
  while (it.next(&thread)) delete thread;
  return 1;
}
