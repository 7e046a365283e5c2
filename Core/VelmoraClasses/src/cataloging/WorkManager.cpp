// The work manager of a cataloging run, its queue entries and its threads
// (WorkManager.h).

#include "WorkManager.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "CCthLockGuard.h"
#include "CHeapGiveBack.h"
#include "CPrefs.h"
#include "assetrefs/AssetAccessSupport.h"
#include "osuSystem.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The longest a thread that found the queue empty rests before it asks
// again; an added entry or the stop ends the rest sooner.
constexpr unsigned kIdleRestMs = 250;
// The upper bound of the preference "CatalogerThreads".
constexpr unsigned kMaximumThreads = 32;
// How far into the queue a thread looks for an entry of a kind that does
// not wait for another process.
constexpr size_t kPassOverWindow = 256;

// The longest a thread back from a wait for another process waits for a
// turn before it reads beyond the turns.
constexpr unsigned kTakeBackMs = 1000;

// The entry the calling run thread took last, for the kind of its wait.
thread_local CAssetQueueEntry* t_taken = nullptr;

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

const std::string& CAssetQueueEntry::kind() {
  if (m_kind) return *m_kind;
  CXString extension;
  unsigned short* units = nullptr;
  if (m_access) takeStoreText(m_access->getFileNameExtension(&units), &units, &extension);
  extension.toLower();
  m_kind = extension.getUTF8String();
  return *m_kind;
}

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
  CCthOutsideWait::listenOnThisThread(this);
  while (!shouldStop()) {
    if (!m_manager->takeTurn(kIdleRestMs)) continue;
    const int read = m_cataloger->processNextAsset(this);
    m_manager->giveTurn();
    if (read) continue;
    m_manager->restUntilWork(&m_working, kIdleRestMs);
  }
  CCthOutsideWait::listenOnThisThread(nullptr);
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

void CCatalogingThread::outsideWaitBegins() { m_manager->lendTurn(); }

void CCatalogingThread::outsideWaitEnds() { m_manager->takeTurnBack(); }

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

unsigned CWorkManager::spareThreadCount(unsigned turns) {
  // A third of the turns keeps a browser's few tabs fed; each thread more
  // would hold a page waiting for a tab, and its own heap.
  return turns > 1 ? (turns + 2) / 3 : 0;
}

unsigned CWorkManager::turnCount() {
  const char* key = nullptr;
  const unsigned configured =
      CPrefs::getConfigInfo("CatalogerThreads", &key, nullptr, nullptr) ? CPrefs().getPrefInteger(key, 0) : 0;
  if (configured != 0) return std::min(configured, kMaximumThreads);
  // The processors the run may use, not those the machine has: a process
  // held to a few by its affinity (taskset, a container's CPU set) would
  // otherwise read on more threads than it has processors.
  const int processors = osuGetNumberOfProcessors();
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
  const unsigned turns = turnCount();
  m_spareThreads = spareThreadCount(turns);
  m_turns.add(turns);
  int done = 1;
  for (unsigned i = turns + m_spareThreads; i > 0; --i) {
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
  auto taken = m_queue.begin();
  // A run without spare threads reads in the queue's order.
  if (m_spareThreads > 0 && !m_waitingKinds.empty() && m_waitingOutside.load() >= m_spareThreads) {
    const auto end = m_queue.begin() + std::ptrdiff_t(std::min(m_queue.size(), kPassOverWindow));
    const auto other = std::find_if(m_queue.begin(), end,
                                    [this](CAssetQueueEntry& queued) { return !m_waitingKinds.count(queued.kind()); });
    if (other != end) taken = other;
  }
  *entry = std::move(*taken);
  m_queue.erase(taken);
  t_taken = entry;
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

bool CWorkManager::takeTurn(unsigned ms) { return m_turns.take(ms); }

void CWorkManager::giveTurn() {
  t_taken = nullptr;
  m_turns.give();
}

void CWorkManager::lendTurn() {
  if (t_taken) {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    // Unlearnt, the kind only costs the run the reordering.
    if (guard.locked()) {
      try {
        m_waitingKinds.insert(t_taken->kind());
      } catch (const std::bad_alloc&) {
      }
    }
  }
  ++m_waitingOutside;
  m_turns.give();
}

void CWorkManager::takeTurnBack() {
  m_turns.takeBack(kTakeBackMs);
  --m_waitingOutside;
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
    // Threads waiting for a turn see the stop at once.
    m_turns.add(unsigned(m_threads.size()));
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
