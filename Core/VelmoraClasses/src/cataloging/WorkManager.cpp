// The work manager of a cataloging run, its queue entries and its threads
// (WorkManager.h).

#include "WorkManager.h"

#include <unistd.h>

#include <algorithm>
#include <new>

#include "CCthLockGuard.h"
#include "CPrefs.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// How long a thread that found nothing to do waits before it asks again.
constexpr unsigned kIdleSleepMs = 250;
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

CCatalogingThread::CCatalogingThread(CCatalogingSteps* cataloger)
    : CCthThread("CatalogerThread"), m_cataloger(cataloger) {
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
    m_working = 0;
    sleepMilliSecs(kIdleSleepMs);
    m_working = 1;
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
  int done = 1;
  for (unsigned i = threadCount(); i > 0; --i) {
    CCatalogingThread* const thread = new (std::nothrow) CCatalogingThread(cataloger);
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
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked() || m_stopped) return 0;
  return m_queue.add(
      CAssetQueueEntry(access, second, item, parentVirtualItemID, relation, containerCopied, catalogID));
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
  if (!guard.locked() || m_stopped || m_queue.isEmpty()) return 0;
  return m_queue.remove(0, entry);
}

int CWorkManager::getQueueSize(unsigned* size) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *size = m_queue.size();
  return 1;
}

int CWorkManager::isWorking(int* working) {
  *working = 0;
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_queue.isEmpty()) {
    *working = 1;
    return 1;
  }
  CStdSet<CCatalogingThread*>::CIterator it;
  CCatalogingThread* thread = nullptr;
  if (!m_threads.iterator(&it)) return 0;
  while (!*working && it.next(&thread)) thread->isWorking(working);
  return 1;
}

bool CWorkManager::isRunThread_locked(CCthThread* thread) const {
  CCatalogingThread* const own = dynamic_cast<CCatalogingThread*>(thread);
  return own && m_threads.contains(own);
}

int CWorkManager::stopWorking() {
  CStdSet<CCatalogingThread*> ending;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    m_queue.clear();
    m_stopped = 1;
    CStdSet<CCatalogingThread*>::CIterator it;
    CCatalogingThread* thread = nullptr;
    if (m_threads.iterator(&it))
      while (it.next(&thread)) thread->stop();
    // A run thread that joined the others could meet one of them joining
    // it; they all end after their step and wait for a caller outside.
    if (isRunThread_locked(cthGetCurrentThread())) return 1;
    ending = m_threads;
    m_threads.clear();
  }
  CStdSet<CCatalogingThread*>::CIterator it;
  CCatalogingThread* thread = nullptr;
  if (!ending.iterator(&it)) return 0;
  while (it.next(&thread)) delete thread;
  return 1;
}
